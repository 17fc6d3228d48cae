/*
 * Builds the goods page as one panel holding the given buttons.
 */
#include "TGoodsMngFrame.h"

TGoodsMngFrame::TGoodsMngFrame(const QList<PageButton>& buttons, QWidget* parent) : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("GoodsMngFrame1"));
    addButtonPanel(QStringLiteral("Panel2"), buttons);
}
