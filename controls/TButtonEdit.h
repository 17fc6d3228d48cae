#pragma once

#include <QLineEdit>
#include <QPixmap>

class QToolButton;

// A single-line edit with a button at its right edge (lookups and pickers). The text
// never runs under the button; a click on it raises buttonClick() (sender: the edit).
class TButtonEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(TButtonKind ButtonKind READ buttonKind WRITE setButtonKind)
    Q_PROPERTY(QPixmap ButtonPic READ buttonPic WRITE setButtonPic)
    Q_PROPERTY(bool ButtonFlat READ buttonFlat WRITE setButtonFlat)
    Q_PROPERTY(QString ButtonHint READ buttonHint WRITE setButtonHint)
    Q_PROPERTY(bool ButtonVisible READ buttonVisible WRITE setButtonVisible)
    Q_PROPERTY(int ButtonWidth READ buttonWidth WRITE setButtonWidth)

public:
    enum TButtonKind {
        bkCustom,
        bkLookup,
        bkDropDown,
        bkCalendar,
        bkAccept,
        bkReject,
        bkFolder,
        bkFind,
        bkSearch
    };
    Q_ENUM(TButtonKind)

    explicit TButtonEdit(QWidget* parent = nullptr);

    TButtonKind buttonKind() const { return m_kind; }
    void setButtonKind(TButtonKind kind);
    QPixmap buttonPic() const { return m_pic; }
    void setButtonPic(const QPixmap& pic);
    bool buttonFlat() const;
    void setButtonFlat(bool flat);
    QString buttonHint() const;
    void setButtonHint(const QString& hint);
    bool buttonVisible() const { return m_buttonVisible; }
    void setButtonVisible(bool visible);
    int buttonWidth() const;
    void setButtonWidth(int width);
    QToolButton* button() const { return m_button; }

    QSize sizeHint() const override;

signals:
    void buttonClick();

protected:
    // Fires buttonClick(); the button's click handler.
    virtual void ButtonClick();
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutButton();

    QToolButton* m_button = nullptr;
    TButtonKind m_kind = bkLookup;
    QPixmap m_pic;
    bool m_buttonVisible = true;
};
