#pragma once

#include <QLineEdit>

#include <functional>

// Edit for quantities, counts, percentages, points and rebates: the text is the value,
// an integer, a fixed-point or a hexadecimal number by ValueType. Up and Down step the
// value, typing is limited to characters that can form such a number, and a range
// keeps the value between MinValue and MaxValue (no range while they are equal).
// `changed()` is the control's change event: raised for every change of the text, by
// the user or from code, once per step, and when the range rule moves a value.
// The edit holds numbers below tp::kNumberLimit in magnitude: a key, a paste or a drop that
// would take the text beyond it is refused with a beep and the message "数值太大！".
class TZemNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(TValueType ValueType READ valueType WRITE setValueType)
    Q_PROPERTY(double Value READ value WRITE setValue)
    Q_PROPERTY(int Decimal READ decimal WRITE setDecimal)
    Q_PROPERTY(double Increment READ increment WRITE setIncrement)
    Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(bool ArrowKeys READ arrowKeys WRITE setArrowKeys)
    Q_PROPERTY(bool EditorEnabled READ editorEnabled WRITE setEditorEnabled)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool AutoSelect READ autoSelect WRITE setAutoSelect)
    Q_PROPERTY(bool DisableFocus READ disableFocus WRITE setDisableFocus)

public:
    enum TValueType { vtInteger, vtFloat, vtHex };
    Q_ENUM(TValueType)

    explicit TZemNumEdit(QWidget* parent = nullptr);

    TValueType valueType() const { return m_valueType; }
    void setValueType(TValueType type);
    double value() const;
    void setValue(double value);
    // Value truncated to an integer; 0 for a value the edit cannot hold (beyond
    // tp::kNumberLimit, only ever set by the program: the logic is given value() and refuses it).
    qint64 TruncValue() const;
    // Whether the text is a number the edit holds (or no number, which reads as 0).
    bool holdsValue() const;
    bool holdsText(const QString& text) const;
    static QString tooLargeMessage();
    int decimal() const { return m_decimal; }
    void setDecimal(int decimals);
    double increment() const { return m_increment; }
    void setIncrement(double increment) { m_increment = increment; }
    double minValue() const { return m_minValue; }
    void setMinValue(double v) { m_minValue = v; }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double v) { m_maxValue = v; }
    bool arrowKeys() const { return m_arrowKeys; }
    void setArrowKeys(bool on) { m_arrowKeys = on; }
    bool editorEnabled() const { return m_editorEnabled; }
    void setEditorEnabled(bool on);
    // ReadOnly: no typing, pasting, cutting or stepping (a step only beeps).
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    bool autoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on) { m_autoSelect = on; }
    bool disableFocus() const { return m_disableFocus; }
    void setDisableFocus(bool on);

    // The keystroke check for a typed character; it may move the caret or overwrite a
    // decimal itself and then drop the key (returning true with key set to 0).
    virtual bool AcceptsChar(QChar& key);
    virtual void StepUp();
    virtual void StepDown();

    QSize minimumSizeHint() const override;

signals:
    void changed();
    void topClick();    // after a step up
    void bottomClick(); // after a step down

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double applyRange(double x);
    bool rangeWouldChange(double x) const;
    void writeText(const QString& text);
    void step(double delta);
    void updateEditWindow();
    void handleKey(QKeyEvent* event);
    // Runs a change by the user; one refused for its size is said when it is over.
    void userEdit(const std::function<void()>& edit);

    TValueType m_valueType = vtInteger;
    int m_decimal = 2;
    double m_increment = 1;
    double m_minValue = 0;
    double m_maxValue = 0;
    bool m_arrowKeys = true;
    bool m_editorEnabled = true;
    bool m_readOnly = false;
    bool m_autoSelect = true;
    bool m_disableFocus = false;
    bool m_changing = false;
    bool m_userEdit = false;
    bool m_refusedTooLarge = false;
    QString m_lastText;
    Qt::FocusPolicy m_focusPolicy = Qt::StrongFocus;
};
