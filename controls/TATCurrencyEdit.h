#pragma once

#include <QLineEdit>

// Edit for money. While it has the focus it shows the plain number (at most
// DecimalPlaces decimals, no separators) and takes only keystrokes that keep the text
// such a number; without the focus it paints the value in DisplayFormat (by default
// the program's currency format, "￥1,234.50"). Value can be kept inside a range:
// equal MinValue and MaxValue mean no range; MaxValue 0 below MinValue is a lower bound
// only, MinValue 0 above MaxValue an upper bound only.
// `changed()` is the control's change event, raised for every change of the text by the
// user and when Value or Text is written from code, but not for the control's own
// rewrite of the text when it is entered. `exited()` follows a successful exit.
class TATCurrencyEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(double Value READ value WRITE setValue)
    Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(int DecimalPlaces READ decimalPlaces WRITE setDecimalPlaces)
    Q_PROPERTY(QString DisplayFormat READ displayFormat WRITE setDisplayFormat)
    Q_PROPERTY(Qt::Alignment Alignment READ displayAlignment WRITE setDisplayAlignment)
    Q_PROPERTY(bool ZeroEmpty READ zeroEmpty WRITE setZeroEmpty)
    Q_PROPERTY(bool BeepOnError READ beepOnError WRITE setBeepOnError)
    Q_PROPERTY(bool CheckOnExit READ checkOnExit WRITE setCheckOnExit)
    Q_PROPERTY(bool FormatOnEditing READ formatOnEditing WRITE setFormatOnEditing)
    Q_PROPERTY(bool ReadOnly READ isReadOnly WRITE setReadOnly)
    Q_PROPERTY(bool AutoSelect READ autoSelect WRITE setAutoSelect)
    Q_PROPERTY(bool DisableFocus READ disableFocus WRITE setDisableFocus)

public:
    explicit TATCurrencyEdit(QWidget* parent = nullptr);

    // Reading re-reads the text; a text that is no number reads as MinValue.
    double value();
    void setValue(double value);
    // Writing the text converts it to the value (range applied) and shows that value;
    // a text that is no number is kept as it is (Value then reads MinValue).
    void setText(const QString& text);
    double minValue() const { return m_minValue; }
    void setMinValue(double v);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double v);
    int decimalPlaces() const { return m_decimalPlaces; }
    void setDecimalPlaces(int places);
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format);
    Qt::Alignment displayAlignment() const { return m_alignment; }
    void setDisplayAlignment(Qt::Alignment a);
    bool zeroEmpty() const { return m_zeroEmpty; }
    void setZeroEmpty(bool on);
    bool beepOnError() const { return m_beepOnError; }
    void setBeepOnError(bool on) { m_beepOnError = on; }
    bool checkOnExit() const { return m_checkOnExit; }
    void setCheckOnExit(bool on) { m_checkOnExit = on; }
    bool formatOnEditing() const { return m_formatOnEditing; }
    void setFormatOnEditing(bool on);
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    bool autoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on) { m_autoSelect = on; }
    bool disableFocus() const { return m_disableFocus; }
    void setDisableFocus(bool on);

    // The text painted while the control is not being edited.
    virtual QString PaintedText();
    // The keystroke check for a printable character.
    virtual bool AcceptsChar(QChar key);
    virtual QString BaseDisplayFormat() const;
    virtual QString DecimalsDisplayFormat() const;
    // Rewrites the edit text from Value.
    void ShowValueInEdit();

    // Pastes the clipboard, undone with a beep when the result is no number.
    void paste();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void changed();
    void exited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QString normalised(QString text) const;
    static bool textToFloat(const QString& text, double& out);
    double applyRange(double x) const;
    bool outOfRange(double x) const;
    void reReadValue(); // throws std::runtime_error on a text that is no number
    void formatEditText();
    void setEditText(const QString& text);
    void beep();
    void onTextChanged();

    double m_value = 0;
    double m_minValue = 0;
    double m_maxValue = 0;
    int m_decimalPlaces = 2;
    QString m_displayFormat;
    Qt::Alignment m_alignment = Qt::AlignRight;
    bool m_zeroEmpty = true;
    bool m_beepOnError = true;
    bool m_checkOnExit = false;
    bool m_formatOnEditing = false;
    bool m_readOnly = false;
    bool m_autoSelect = true;
    bool m_disableFocus = false;
    bool m_editing = false;
    bool m_formatting = false;
    QString m_lastText;
    Qt::FocusPolicy m_focusPolicy = Qt::StrongFocus;
};
