/*
 * Line edit for an amount, which lives both as the number m_value and as the edit's text. The text
 * is the plain number; without the focus the control paints the value in its display format
 * instead. Focus-in starts editing, key presses and pastes are checked before they stay, and
 * focus-out reads the text back, refuses what is not a number and emits exited(). Reading goes
 * through normalised(), textToFloat() and applyRange(), writing through ShowValueInEdit() and
 * setEditText(). m_formatting marks changes of the text that must not emit changed().
 */
#include "TATCurrencyEdit.h"
#include "DisableFocus.h"

#include "ControlBeep.h"
#include "CurrencyFormat.h"
#include "EnterKey.h"
#include "MsgBox.h"
#include "NumberFormat.h"
#include "TBaseFrm.h"
#include "TypedNumber.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionFrame>

#include <cmath>
#include <stdexcept>

namespace
{

const tp::CurrencyFormat& fmt()
{
    return tp::CurrencyFormat::system();
}

// Thrown inside the control when the text cannot be taken; each caller of reReadValue() catches
// it, so it does not reach the form.
struct EditError {
    QString message;
};

} // namespace

TATCurrencyEdit::TATCurrencyEdit(QWidget* parent) : QLineEdit(parent)
{
    tp::setTakesEnter(this); // Enter completes the amount
    m_displayFormat = BaseDisplayFormat();
    m_focusPolicy = focusPolicy();
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, &TATCurrencyEdit::onTextChanged);
    ShowValueInEdit();
    resize(width(), 21);
}

QString TATCurrencyEdit::BaseDisplayFormat() const
{
    return fmt().displayFormat(fmt().decimals);
}

QString TATCurrencyEdit::DecimalsDisplayFormat() const
{
    return fmt().displayFormat(m_decimalPlaces);
}

// Brings typed or pasted text to digits, sign, exponent and the system's decimal separator. With
// "," for thousands and "." for decimals, "1,234.50" becomes "1234.50"; where neither separator is
// ".", a "." counts as the decimal separator.
QString TATCurrencyEdit::normalised(QString t) const
{
    while (t.startsWith(u' '))
        t.remove(0, 1);
    while (t.endsWith(u' '))
        t.chop(1);
    const QChar dec = fmt().decimalSeparator;
    const QChar thou = fmt().thousandSeparator;
    if (dec != thou)
        t.remove(thou);
    if (dec != u'.' && thou != u'.')
        t.replace(u'.', dec);
    if (dec != u',' && thou != u',')
        t.replace(u',', dec);
    // An empty field reads as zero. A lone minus becomes "-0", so that it parses while a negative
    // number is being started.
    if (t.isEmpty())
        t = QStringLiteral("0");
    else if (t == QLatin1String("-"))
        t = QStringLiteral("-0");
    return t;
}

bool TATCurrencyEdit::textToFloat(const QString& text, double& out)
{
    QString t = text.left(63);
    const QChar dec = fmt().decimalSeparator;
    if (dec != u'.')
        t.replace(dec, u'.');
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Equal bounds mean no limit, and a maximum above the minimum clamps both ways. With the maximum
// below the minimum, a bound of 0 counts as not set: minimum 5 and maximum 0 raise 3 to 5 but
// leave 100 alone.
double TATCurrencyEdit::applyRange(double x) const
{
    const double mn = m_minValue, mx = m_maxValue;
    if (mn == mx)
        return x;
    if (mx > mn) {
        if (x < mn)
            return mn;
        if (x > mx)
            return mx;
        return x;
    }
    if (mx == 0)
        return x < mn ? mn : x;
    if (mn == 0)
        return x > mx ? mx : x;
    return x;
}

bool TATCurrencyEdit::outOfRange(double x) const
{
    return applyRange(x) != x;
}

void TATCurrencyEdit::reReadValue()
{
    double v = 0;
    if (!textToFloat(normalised(text()), v))
        throw EditError{QStringLiteral("'%1' is not a valid floating point value").arg(text())};
    m_value = applyRange(v);
}

// The text is the source, so each call parses it again and overwrites m_value. Text that is no
// number gives the minimum. Decimals that ShowValueInEdit() left out of the text are therefore
// gone after the next read.
double TATCurrencyEdit::value()
{
    try {
        reReadValue();
    } catch (const EditError&) {
        m_value = m_minValue;
    }
    return m_value;
}

void TATCurrencyEdit::setValue(double v)
{
    m_value = applyRange(v);
    ShowValueInEdit();
    update();
}

// Text that is no number is shown as it stands and m_value keeps its old number until the next
// read.
void TATCurrencyEdit::setText(const QString& t)
{
    double v = 0;
    if (!textToFloat(normalised(t), v)) {
        setEditText(t);
        update();
        return;
    }
    m_value = applyRange(v);
    ShowValueInEdit();
    update();
}

void TATCurrencyEdit::setMinValue(double v)
{
    if (v == m_minValue)
        return;
    m_minValue = v;
    // Reads the text again under the new bound and writes the clamped number back.
    setValue(value());
}

void TATCurrencyEdit::setMaxValue(double v)
{
    if (v == m_maxValue)
        return;
    m_maxValue = v;
    setValue(value());
}

void TATCurrencyEdit::setDecimalPlaces(int places)
{
    places = std::max(0, places);
    if (places == m_decimalPlaces)
        return;
    m_decimalPlaces = places;
    // Replaces any display format set before, so a format of one's own has to be set after the
    // decimal places.
    m_displayFormat = DecimalsDisplayFormat();
    ShowValueInEdit();
    update();
}

void TATCurrencyEdit::setDisplayFormat(const QString& format)
{
    if (format == m_displayFormat)
        return;
    m_displayFormat = format;
    update();
    ShowValueInEdit();
}

void TATCurrencyEdit::setDisplayAlignment(Qt::Alignment a)
{
    if (a == m_alignment)
        return;
    m_alignment = a;
    if (m_formatOnEditing)
        setAlignment(m_alignment | Qt::AlignVCenter);
    update();
}

void TATCurrencyEdit::setZeroEmpty(bool on)
{
    if (on == m_zeroEmpty)
        return;
    m_zeroEmpty = on;
    ShowValueInEdit();
}

void TATCurrencyEdit::setFormatOnEditing(bool on)
{
    if (on == m_formatOnEditing)
        return;
    m_formatOnEditing = on;
    // Without formatting while editing, the text being typed is left-aligned; m_alignment then
    // shows only in the painted text.
    setAlignment((on ? m_alignment : Qt::Alignment(Qt::AlignLeft)) | Qt::AlignVCenter);
    if (on && m_editing) {
        formatEditText();
    } else if (!on && m_editing) {
        // Takes over what was typed so far before the text is rewritten without group separators.
        try {
            reReadValue();
        } catch (const EditError&) {
            m_value = m_minValue;
        }
        ShowValueInEdit();
    }
}

void TATCurrencyEdit::setReadOnly(bool on)
{
    if (on == m_readOnly)
        return;
    m_readOnly = on;
    QLineEdit::setReadOnly(on);
}

void TATCurrencyEdit::setDisableFocus(bool on)
{
    if (on == m_disableFocus)
        return;
    m_disableFocus = on;
    tp::applyDisableFocus(this, on, m_focusPolicy);
}

// Writes m_value with optional decimals and no grouping, the format being "0.##" for two places.
// It does not read the text first, so typing not yet read is replaced.
void TATCurrencyEdit::ShowValueInEdit()
{
    QString f = QStringLiteral("0");
    if (m_decimalPlaces > 0)
        f += u'.' + QString(m_decimalPlaces, u'#');
    const QString t = (m_value == 0 && m_zeroEmpty)
                          ? QString()
                          : tp::formatNumber(f, m_value, fmt().decimalSeparator, fmt().thousandSeparator);
    setEditText(t);
}

void TATCurrencyEdit::setEditText(const QString& t)
{
    // QLineEdit::setText() moves the caret and clears the undo history, so an unchanged text is
    // left alone.
    if (t != text())
        QLineEdit::setText(t);
}

QString TATCurrencyEdit::PaintedText()
{
    const double v = value();
    if (m_displayFormat.isEmpty())
        return QString::number(v, 'g', QLocale::FloatingPointShortest);
    return tp::formatNumber(m_displayFormat, v, fmt().decimalSeparator, fmt().thousandSeparator);
}

// Builds the text as it would be after the key, replacing the selection if there is one, and tests
// that whole text.
bool TATCurrencyEdit::AcceptsChar(QChar key)
{
    QString t = text();
    if (hasSelectedText())
        t.replace(selectionStart(), selectedText().size(), key);
    else
        t.insert(cursorPosition(), key);
    const QString n = normalised(t);
    const QChar dec = fmt().decimalSeparator;
    const int p = n.indexOf(dec);
    if (p >= 0) {
        int e = n.indexOf(u'e', p + 1, Qt::CaseInsensitive);
        // Counts the decimals: in "1.234" the separator is at 1 and the size is 5, giving 3, which
        // two places refuse.
        const int count = e > p ? e - p : n.size() - p - 1;
        if (count > m_decimalPlaces)
            return false;
    }
    for (QChar c : n) {
        if (!(c == u'+' || c == u'-' || (c >= u'0' && c <= u'9') || c == u'e' || c == u'E' || c == dec))
            return false;
    }
    double v = 0;
    // Typing makes only numbers that money columns hold exactly: no 1e308.
    if (!textToFloat(n, v) || !tp::isAdmissibleNumber(v))
        return false;
    // A range without negatives refuses the minus at once, as "-0" has its sign bit set. Other
    // range limits wait, because with a minimum of 10 the 1 that starts 15 must pass.
    if (m_minValue >= 0 && m_maxValue > 0 && (v < 0 || (v == 0 && std::signbit(v))))
        return false;
    return true;
}

void TATCurrencyEdit::beep()
{
    if (m_beepOnError)
        tp::controlBeep();
}

void TATCurrencyEdit::keyPressEvent(QKeyEvent* event)
{
    // QLineEdit::paste() is not virtual, so the shortcut is caught here to reach the checked
    // paste().
    if (event->matches(QKeySequence::Paste)) {
        paste();
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Cut) && m_readOnly) {
        event->accept();
        return;
    }
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        TBaseFrm::dialogKey(this, key);
        QLineEdit::keyPressEvent(event); // returnPressed, the edit's own key-press
        event->accept();                 // and Enter ends here
        return;
    }
    if (key == Qt::Key_Escape) {
        // Typing alone does not change m_value, so this brings back the number last read or set.
        ShowValueInEdit();
        selectAll();
        event->accept();
        return;
    }
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString t = event->text();
    // Shortcuts and control characters such as Backspace are left to QLineEdit; only printable
    // characters are checked below.
    if (!plain || t.size() != 1 || t[0].unicode() < 32 || t[0].unicode() == 0x7f) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar k = t[0];
    if (k == u',' || k == u'.')
        k = fmt().decimalSeparator;
    event->accept();
    if (m_readOnly)
        return;
    if (!AcceptsChar(k)) {
        beep();
        return;
    }
    insert(QString(k));
}

// Lets the edit paste first, then judges the resulting text as a whole; a refused paste puts the
// previous text back.
void TATCurrencyEdit::paste()
{
    if (m_readOnly)
        return;
    const QString before = text();
    QLineEdit::paste();
    try {
        reReadValue();
        if (!tp::isAdmissibleNumber(m_value))
            throw EditError{QStringLiteral("'%1' is not a valid floating point value").arg(text())};
    } catch (const EditError&) {
        QLineEdit::setText(before);
        selectAll();
        if (focusPolicy() != Qt::NoFocus && isEnabled() && isVisible())
            setFocus();
        beep();
    }
}

void TATCurrencyEdit::onTextChanged()
{
    const QString t = text();
    if (t == m_lastText)
        return;
    // Remembered even while formatting, so a rewrite made by formatEditText() is not reported
    // again and one keystroke emits changed() once.
    m_lastText = t;
    if (m_formatting)
        return;
    if (m_formatOnEditing && m_editing)
        formatEditText();
    emit changed();
}

void TATCurrencyEdit::formatEditText()
{
    const QString t = text();
    if (t.isEmpty() || t == QLatin1String("-"))
        return;
    // The caret is kept by its distance from the end, since separators are inserted to its left:
    // at the end of "1234" it lands at the end of "1,234".
    const int fromEnd = t.size() - cursorPosition();
    QString n = normalised(t);
    QString sign;
    if (n.startsWith(u'-') || n.startsWith(u'+')) {
        sign = n.left(1);
        n.remove(0, 1);
    }
    int cut = n.size();
    const int dec = n.indexOf(fmt().decimalSeparator);
    const int e = n.indexOf(u'e', 0, Qt::CaseInsensitive);
    if (dec >= 0)
        cut = dec;
    if (e >= 0 && e < cut)
        cut = e;
    QString intPart = n.left(cut);
    const QString rest = n.mid(cut);
    if (m_displayFormat.contains(u',')) {
        // Works from the right so earlier positions stay valid: "1234567" gets separators at 4 and
        // then 1, giving "1,234,567".
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, fmt().thousandSeparator);
    }
    const QString out = sign + intPart + rest;
    const bool was = m_formatting;
    m_formatting = true;
    setEditText(out);
    m_formatting = was;
    if (m_editing && hasFocus())
        setCursorPosition(std::max(0, int(out.size()) - fromEnd));
}

void TATCurrencyEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (m_editing)
        return; // the window came back: still being edited
    m_editing = true;
    // Switching to the editing text is no change of the amount, so changed() stays silent.
    m_formatting = true;
    ShowValueInEdit();
    if (m_formatOnEditing)
        formatEditText();
    m_formatting = false;
    if (m_autoSelect && event->reason() != Qt::MouseFocusReason)
        selectAll();
    update();
}

void TATCurrencyEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return; // the window lost the focus, not the control
    if (!m_editing)
        return;
    try {
        // With the check on, a number out of range is refused; without it, reReadValue() clamps it
        // silently. Text that is no number is refused either way.
        if (m_checkOnExit) {
            double v = 0;
            if (!textToFloat(normalised(text()), v))
                throw EditError{QStringLiteral("'%1' is not a valid floating point value").arg(text())};
            if (outOfRange(v))
                throw EditError{QStringLiteral("Value must be between %1 and %2")
                                    .arg(QString::number(m_minValue, 'f', m_decimalPlaces),
                                         QString::number(m_maxValue, 'f', m_decimalPlaces))};
        }
        reReadValue();
    } catch (const EditError& e) {
        // m_editing is still set here, so the typed text stays for correction and exited() is not
        // emitted.
        selectAll();
        if (focusPolicy() != Qt::NoFocus && isEnabled() && isVisible())
            setFocus(Qt::OtherFocusReason);
        tp::MsgBox::error(this, e.message);
        return;
    }
    m_editing = false;
    ShowValueInEdit();
    setCursorPosition(0);
    update();
    emit exited();
}

void TATCurrencyEdit::paintEvent(QPaintEvent* event)
{
    if (m_editing) {
        QLineEdit::paintEvent(event);
        return;
    }
    // Draws frame and text itself, because the edit's own text is the plain number and not the
    // formatted one.
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this);
    const QMargins m = textMargins();
    r = r.marginsRemoved(m).adjusted(2, 0, -2, 0);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(r, Qt::Alignment(m_alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, PaintedText());
}

void TATCurrencyEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_disableFocus) {
        event->accept();
        return;
    }
    QMenu* menu = createStandardContextMenu();
    if (QAction* pasteAction = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // The standard action would call QLineEdit's paste and skip the checks, so it is connected
        // to this class's paste().
        pasteAction->disconnect();
        connect(pasteAction, &QAction::triggered, this, &TATCurrencyEdit::paste);
    }
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

QSize TATCurrencyEdit::sizeHint() const
{
    QSize s = QLineEdit::sizeHint();
    s.setHeight(std::max(21, minimumSizeHint().height()));
    return s;
}

QSize TATCurrencyEdit::minimumSizeHint() const
{
    QSize s = QLineEdit::minimumSizeHint();
    s.setHeight(fontMetrics().height() + 4 + 1);
    return s;
}
