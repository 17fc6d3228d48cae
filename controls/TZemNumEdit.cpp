/*
 * Holds a number as text in integer, decimal or hexadecimal form: value() parses it and setValue()
 * limits, formats and writes it. Typed characters pass AcceptsChar first, and a validator then
 * refuses numbers that are too large, however they were entered. The user's input handlers run
 * inside userEdit, which collects such a refusal and reports it once the edit is over. The range
 * is not enforced while typing, only by setValue and on leaving the field.
 */
#include "TZemNumEdit.h"
#include "DisableFocus.h"

#include "ControlBeep.h"
#include "EnterKey.h"
#include "MsgBox.h"
#include "NumberFormat.h"
#include "TypedNumber.h"

#include <QKeyEvent>
#include <QRegularExpression>
#include <QValidator>

#include <algorithm>
#include <cmath>

namespace
{

// Whole numbers up to this magnitude convert to qint64 and back exactly enough.
constexpr double kWholeRange = 9.0e18;

// Ties go to the even neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4. The
// clamp keeps the conversion to qint64 defined, and infinities and NaN give 0.
qint64 roundHalfEven(double x)
{
    if (!std::isfinite(x))
        return 0;
    return qint64(std::nearbyint(std::clamp(x, -kWholeRange, kWholeRange)));
}

// A number in any of the edit's forms (sign, digits, a decimal point, an exponent).
const QRegularExpression& numberPattern()
{
    // Accepts "5.", ".5" and "1e3", but not unfinished texts such as "-" or "1e".
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    return number;
}

// Refuses a change by the user (typing, pasting, dropping) that makes the text a number the
// edit cannot hold: beyond tp::kNumberLimit in magnitude. Everything else is left to the
// keystroke check.
class NumberLimitValidator : public QValidator
{
public:
    NumberLimitValidator(TZemNumEdit* edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString& input, int&) const override
    {
        // Kept for the inputRejected handler, which cannot tell by itself why a text was refused.
        // Half-typed texts count as acceptable, so typing can go on.
        m_tooLarge = !m_edit->holdsText(input);
        return m_tooLarge ? Invalid : Acceptable;
    }
    mutable bool m_tooLarge = false;

private:
    TZemNumEdit* m_edit;
};

// Takes ASCII digits only, while QChar::isDigit also accepts those of other scripts.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

TZemNumEdit::TZemNumEdit(QWidget* parent) : QLineEdit(parent)
{
    tp::setTakesEnter(this); // Enter completes the number
    // Written before textChanged is connected, so the initial 0 raises no changed().
    QLineEdit::setText(QStringLiteral("0"));
    m_lastText = text();
    m_focusPolicy = focusPolicy();
    auto* limit = new NumberLimitValidator(this);
    setValidator(limit);
    // The refusal is said once the user's change is over; the program's own writes are
    // never refused here (the logic checks what it is given).
    connect(this, &QLineEdit::inputRejected, this, [this, limit] {
        if (limit->m_tooLarge && m_userEdit)
            m_refusedTooLarge = true;
        limit->m_tooLarge = false;
    });
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t == m_lastText)
            return;
        // Updated even while signals are muted, so that the next comparison is against the text
        // really shown.
        m_lastText = t;
        if (!m_changing)
            emit changed();
    });
}

// Parses the text on each call; no number is stored beside it. Unreadable integer or decimal text
// gives 0.
double TZemNumEdit::value() const
{
    const QString t = text();
    bool ok = false;
    switch (m_valueType) {
    case vtInteger: {
        const qint64 v = t.trimmed().toLongLong(&ok);
        if (ok)
            return double(v);
        // A whole number too long for 64 bits is still that number, not 0: the form's check
        // refuses it by its size.
        static const QRegularExpression whole(QStringLiteral(R"(^\s*[+-]?\d+\s*$)"));
        return whole.match(t).hasMatch() ? t.trimmed().toDouble() : 0.0;
    }
    case vtFloat: {
        if (!numberPattern().match(t).hasMatch())
            return 0.0;
        const double v = t.trimmed().toDouble(&ok);
        return ok && std::isfinite(v) ? v : 0.0;
    }
    case vtHex: {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
        // Tested first because toLongLong in base 16 would also take a sign or a 0x prefix.
        if (hex.match(t).hasMatch()) {
            const qint64 v = t.toLongLong(&ok, 16);
            if (ok)
                return double(v);
        }
        // Unreadable hex text, an empty one included, falls back to the lower bound instead of 0.
        return std::trunc(m_minValue);
    }
    }
    return 0.0;
}

void TZemNumEdit::setValue(double x)
{
    x = applyRange(x);
    switch (m_valueType) {
    case vtInteger:
        // Beyond 64 bits the whole number is written as a double's digits: read back, it is
        // the same figure, which no check mistakes for a small one.
        if (std::isfinite(x) && std::fabs(x) >= kWholeRange)
            writeText(QString::number(std::nearbyint(x), 'f', 0));
        else
            writeText(QString::number(roundHalfEven(x)));
        break;
    case vtFloat:
        writeText(tp::fixedText(x, m_decimal, 15));
        break;
    case vtHex: {
        const qint64 v = roundHalfEven(x);
        // Hex text has no sign, so a negative is written as its low 32 bits: -1 becomes FFFFFFFF.
        writeText(v < 0 ? QString::number(quint32(qint32(v)), 16).toUpper()
                        : QString::number(v, 16).toUpper());
        break;
    }
    }
}

qint64 TZemNumEdit::TruncValue() const
{
    const double v = value();
    // The size is checked before the cast, and a number beyond the limit gives 0. Truncation goes
    // towards zero, so -2.7 gives -2.
    return tp::isAdmissibleNumber(v) ? qint64(std::trunc(v)) : 0;
}

bool TZemNumEdit::holdsValue() const
{
    return holdsText(text());
}

bool TZemNumEdit::holdsText(const QString& t) const
{
    if (m_valueType == vtHex) {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
        bool ok = false;
        const qint64 v = t.toLongLong(&ok, 16);
        // Text that is not hex passes, since it forms no number. Sixteen F digits overflow the
        // signed 64-bit parse and count as too large.
        return !hex.match(t).hasMatch() || (ok && tp::isAdmissibleNumber(double(v)));
    }
    // Only a text that forms a number can be too large; the rest reads as 0.
    if (!numberPattern().match(t).hasMatch())
        return true;
    return tp::isAdmissibleNumber(t.trimmed().toDouble());
}

QString TZemNumEdit::tooLargeMessage()
{
    return QStringLiteral("数值太大！");
}

// Equal bounds mean no range. With 0 to 10, a 12 comes back as 10, and changed() goes out before
// setValue writes the text.
double TZemNumEdit::applyRange(double x)
{
    if (m_minValue == m_maxValue)
        return x;
    if (x < m_minValue) {
        emit changed();
        return m_minValue;
    }
    if (x > m_maxValue) {
        emit changed();
        return m_maxValue;
    }
    return x;
}

// The test of applyRange without its signal, so that leaving the field can ask first.
bool TZemNumEdit::rangeWouldChange(double x) const
{
    return m_minValue != m_maxValue && (x < m_minValue || x > m_maxValue);
}

void TZemNumEdit::writeText(const QString& t)
{
    // QLineEdit::setText drops the undo history, selection and modified mark, so an equal text is
    // not written again.
    if (t != text())
        QLineEdit::setText(t);
}

void TZemNumEdit::setValueType(TValueType type)
{
    if (type == m_valueType)
        return;
    const double v = value(); // read in the old type, written in the new one
    m_valueType = type;
    setValue(v);
    if (m_valueType == vtInteger || m_valueType == vtHex) {
        // Whole-number types need a whole step: 2.5 becomes 2, while 0.5 rounds to 0 and is raised
        // to 1 so that stepping still moves.
        m_increment = double(roundHalfEven(m_increment));
        if (m_increment == 0)
            m_increment = 1;
    }
}

void TZemNumEdit::setDecimal(int decimals)
{
    if (decimals == m_decimal)
        return;
    m_decimal = qBound(0, decimals, 255);
    setValue(value());
}

void TZemNumEdit::setEditorEnabled(bool on)
{
    m_editorEnabled = on;
    updateEditWindow();
}

void TZemNumEdit::setReadOnly(bool on)
{
    m_readOnly = on;
    updateEditWindow();
}

void TZemNumEdit::updateEditWindow()
{
    // Either flag blocks typing, but StepUp and StepDown look only at m_readOnly, so a disabled
    // editor can still be stepped.
    QLineEdit::setReadOnly(m_readOnly || !m_editorEnabled);
}

void TZemNumEdit::setDisableFocus(bool on)
{
    if (on == m_disableFocus)
        return;
    m_disableFocus = on;
    tp::applyDisableFocus(this, on, m_focusPolicy);
}

// False refuses the key. True lets it through, unless the key was set to null, which tells
// handleKey that the work is already done here.
bool TZemNumEdit::AcceptsChar(QChar& key)
{
    QString allowed = QStringLiteral("+-0123456789");
    const QString t = text();
    // the caret is where the selection starts, as typing replaces the selection
    const int s = hasSelectedText() ? selectionStart() : cursorPosition();
    if (m_valueType == vtHex)
        allowed += QStringLiteral("ABCDEFabcdef");
    if (m_valueType == vtFloat) {
        const int sep = t.indexOf(u'.'); // 0-based; P = sep + 1
        if (sep < 0) {
            allowed += u'.';
        } else if (t.size() - sep - 1 >= m_decimal) {
            const int p = sep + 1;
            // A point typed before the existing one just moves the caret past it.
            if (key == u'.' && s < p) {
                setCursorPosition(p);
                key = QChar(0);
                return true;
            }
            if (s < p && isDigit(key))
                return true;
            if (isDigit(key)) {
                // With the decimals full, a digit overwrites instead of being inserted. For two
                // decimals, 9 typed in "12.34" with the caret at 3 gives "12.94" and caret 4; at
                // caret 5 it is swallowed. The enclosing test guarantees that the position exists.
                if (s < p + m_decimal && m_editorEnabled && !m_readOnly) {
                    QString nt = t;
                    nt[s] = key;
                    QLineEdit::setText(nt);
                    // Needed because setText clears the modified mark.
                    setModified(true);
                    setCursorPosition(s + 1);
                }
                key = QChar(0);
                return true;
            }
        }
        if (!t.contains(u'e', Qt::CaseInsensitive))
            allowed += QStringLiteral("Ee");
    }
    bool ok = allowed.contains(key) || key.unicode() < 32;
    // With the editor off, Backspace and printable characters are refused, while other control
    // characters such as Enter still pass.
    if (ok && !m_editorEnabled && (key == u'\b' || key.unicode() >= 32))
        ok = false;
    return ok;
}

void TZemNumEdit::StepUp()
{
    if (m_readOnly) {
        tp::controlBeep();
        return;
    }
    step(m_increment);
    // Sent after the step, so a slot reads the new value.
    emit topClick();
}

void TZemNumEdit::StepDown()
{
    if (m_readOnly) {
        tp::controlBeep();
        return;
    }
    step(-m_increment);
    emit bottomClick();
}

void TZemNumEdit::step(double delta)
{
    // Mutes the textChanged handler, as the step announces its own result below. A step that
    // leaves the text as it was is neither marked as modified nor announced there.
    m_changing = true;
    const QString before = text();
    setValue(value() + delta);
    m_changing = false;
    if (text().compare(before, Qt::CaseInsensitive) != 0) {
        setModified(true);
        emit changed();
    }
}

void TZemNumEdit::userEdit(const std::function<void()>& edit)
{
    // Edits can nest; only the outermost one reports, when no handler is still working on the
    // text.
    const bool outer = !m_userEdit;
    m_userEdit = true;
    edit();
    if (!outer)
        return;
    m_userEdit = false;
    if (m_refusedTooLarge) {
        // Cleared before the box opens, because the box runs its own event loop and further edits
        // may come in meanwhile.
        m_refusedTooLarge = false;
        tp::controlBeep();
        tp::MsgBox::error(this, tooLargeMessage());
    }
}

void TZemNumEdit::keyPressEvent(QKeyEvent* event)
{
    userEdit([&] { handleKey(event); });
}

void TZemNumEdit::inputMethodEvent(QInputMethodEvent* event)
{
    userEdit([&] { QLineEdit::inputMethodEvent(event); });
}

void TZemNumEdit::dropEvent(QDropEvent* event)
{
    userEdit([&] { QLineEdit::dropEvent(event); });
}

void TZemNumEdit::contextMenuEvent(QContextMenuEvent* event)
{
    userEdit([&] { QLineEdit::contextMenuEvent(event); });
}

void TZemNumEdit::mouseReleaseEvent(QMouseEvent* event)
{
    userEdit([&] { QLineEdit::mouseReleaseEvent(event); }); // the selection pasted by the middle button
}

void TZemNumEdit::handleKey(QKeyEvent* event)
{
    const int key = event->key();
    // Shift is left out on purpose of this test, so capitals such as E are still checked.
    // Shortcuts like paste skip the character check and meet only the validator.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (m_arrowKeys && plain && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        if (key == Qt::Key_Up)
            StepUp();
        else
            StepDown();
        event->accept();
        return;
    }
    if (!m_editorEnabled &&
        (key == Qt::Key_Delete || event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))) {
        event->accept();
        return;
    }
    const QString t = event->text();
    // Delete can carry the character 0x7f as its text; it goes to the base class as an editing
    // key.
    if (plain && t.size() == 1 && t[0] != QChar(0x7f)) {
        QChar k = t[0];
        if (!AcceptsChar(k)) {
            tp::controlBeep();
            event->accept();
            return;
        }
        if (k.isNull()) { // handled by the check itself
            event->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        event->accept(); // Enter ends here and never reaches a default button
}

void TZemNumEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A click places the caret itself, so the selection is left alone.
    if (event->reason() == Qt::MouseFocusReason)
        return;
    if (m_autoSelect)
        selectAll();
    else
        deselect();
}

void TZemNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // Switching windows or opening a menu does not count as leaving, so a half-typed number stays
    // untouched.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    const double v = value();
    // Asking first keeps a value within range from being reformatted.
    if (rangeWouldChange(v))
        setValue(v);
    if (m_valueType == vtFloat) {
        const QString t = text();
        const int dot = t.indexOf(u'.');
        const int count = dot < 0 ? t.size() : t.size() - dot - 1;
        if (count > m_decimal) {
            // Builds a positive and a negative section: two decimals give "0.00;-0.00". A text
            // such as 1.239, with three digits after the point, is rewritten by it.
            const QString f = QStringLiteral("0.") + QString(m_decimal, u'0');
            writeText(tp::formatNumber(f + QStringLiteral(";-") + f, value()));
        }
    }
}

QSize TZemNumEdit::minimumSizeHint() const
{
    QSize s = QLineEdit::minimumSizeHint();
    s.setHeight(std::max(s.height(), fontMetrics().height() + 4 + 1));
    return s;
}
