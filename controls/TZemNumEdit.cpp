#include "TZemNumEdit.h"
#include "DisableFocus.h"

#include "ControlBeep.h"
#include "EnterKey.h"
#include "NumberFormat.h"

#include <QKeyEvent>
#include <QRegularExpression>

#include <cmath>

namespace
{

qint64 roundHalfEven(double x)
{
    return qint64(std::nearbyint(x));
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

TZemNumEdit::TZemNumEdit(QWidget* parent) : QLineEdit(parent)
{
    tp::setTakesEnter(this); // Enter completes the number
    QLineEdit::setText(QStringLiteral("0"));
    m_lastText = text();
    m_focusPolicy = focusPolicy();
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t == m_lastText)
            return;
        m_lastText = t;
        if (!m_changing)
            emit changed();
    });
}

double TZemNumEdit::value() const
{
    const QString t = text();
    bool ok = false;
    switch (m_valueType) {
    case vtInteger: {
        const qint64 v = t.trimmed().toLongLong(&ok);
        return ok ? double(v) : 0.0;
    }
    case vtFloat: {
        static const QRegularExpression number(
            QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
        if (!number.match(t).hasMatch())
            return 0.0;
        const double v = t.trimmed().toDouble(&ok);
        return ok && std::isfinite(v) ? v : 0.0;
    }
    case vtHex: {
        static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]+$"));
        if (hex.match(t).hasMatch()) {
            const qint64 v = t.toLongLong(&ok, 16);
            if (ok)
                return double(v);
        }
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
        writeText(QString::number(roundHalfEven(x)));
        break;
    case vtFloat:
        writeText(tp::fixedText(x, m_decimal, 15));
        break;
    case vtHex: {
        const qint64 v = roundHalfEven(x);
        writeText(v < 0 ? QString::number(quint32(qint32(v)), 16).toUpper()
                        : QString::number(v, 16).toUpper());
        break;
    }
    }
}

qint64 TZemNumEdit::TruncValue() const
{
    return qint64(std::trunc(value()));
}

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

bool TZemNumEdit::rangeWouldChange(double x) const
{
    return m_minValue != m_maxValue && (x < m_minValue || x > m_maxValue);
}

void TZemNumEdit::writeText(const QString& t)
{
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
    QLineEdit::setReadOnly(m_readOnly || !m_editorEnabled);
}

void TZemNumEdit::setDisableFocus(bool on)
{
    if (on == m_disableFocus)
        return;
    m_disableFocus = on;
    tp::applyDisableFocus(this, on, m_focusPolicy);
}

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
            if (key == u'.' && s < p) {
                setCursorPosition(p);
                key = QChar(0);
                return true;
            }
            if (s < p && isDigit(key))
                return true;
            if (isDigit(key)) {
                if (s < p + m_decimal && m_editorEnabled && !m_readOnly) {
                    QString nt = t;
                    nt[s] = key;
                    QLineEdit::setText(nt);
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
    m_changing = true;
    const QString before = text();
    setValue(value() + delta);
    m_changing = false;
    if (text().compare(before, Qt::CaseInsensitive) != 0) {
        setModified(true);
        emit changed();
    }
}

void TZemNumEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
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
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    const double v = value();
    if (rangeWouldChange(v))
        setValue(v);
    if (m_valueType == vtFloat) {
        const QString t = text();
        const int dot = t.indexOf(u'.');
        const int count = dot < 0 ? t.size() : t.size() - dot - 1;
        if (count > m_decimal) {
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
