#pragma once

#include <QLineEdit>

// An edit for editing in place over another control: no frame and no tab stop, its text inset
// 2 pixels on every side. Placed over a rectangle it shows there and takes the focus (an empty
// rectangle hides it); Enter hides it.
class TInternalEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TInternalEdit(QWidget* parent = nullptr);

    void placeOver(const QRect& rect);
    // Clears the selection and puts the caret after the last character.
    void deselectToEnd();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
};
