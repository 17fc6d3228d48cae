/*
 * Fills the page with one panel of the given buttons, whose text turns yellow under the mouse
 * pointer.
 */
#include "TDayToDayFrame.h"

TDayToDayFrame::TDayToDayFrame(const QList<PageButton>& buttons, QWidget* parent) : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("DayToDayFrame1"));
    QFrame* inner = addButtonPanel(QStringLiteral("Panel2"), buttons);
    inner->setAutoFillBackground(true);
    inner->setStyleSheet(QStringLiteral("QToolButton:hover { color: yellow; }"));
}
