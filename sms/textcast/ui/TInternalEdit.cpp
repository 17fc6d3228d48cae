/*
 * Hides and shows an in-place line edit as it is placed over a rectangle or finished with Enter.
 */
#include "TInternalEdit.h"

#include <QKeyEvent>

TInternalEdit::TInternalEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setFocusPolicy(Qt::ClickFocus);
    setTextMargins(2, 2, 2, 2);
    // An explicit hide keeps the edit invisible when its parent is shown, until placeOver shows
    // it.
    hide();
}

void TInternalEdit::placeOver(const QRect& rect)
{
    if (rect.isEmpty()) {
        hide();
        return;
    }
    setGeometry(rect);
    show();
    setFocus(Qt::OtherFocusReason);
}

void TInternalEdit::deselectToEnd()
{
    deselect();
    setCursorPosition(int(text().size()));
}

void TInternalEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // The base class never sees Enter, so returnPressed is not emitted.
        hide();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TInternalEdit::moveEvent(QMoveEvent* e)
{
    QLineEdit::moveEvent(e);
    update();
}
