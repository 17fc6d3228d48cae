/*
 * Builds the statistics page as a single button panel from the given list and gives it a pale
 * green background.
 */
#include "TStatisticalFrame.h"

TStatisticalFrame::TStatisticalFrame(const QList<PageButton>& buttons, QWidget* parent) : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("StatisticalFrame1"));
    QFrame* inner = addButtonPanel(QStringLiteral("Panel1"), buttons);
    // Without this a plain child widget would not paint its own Window colour.
    inner->setAutoFillBackground(true);
    QPalette pal = inner->palette();
    pal.setColor(QPalette::Window, QColor(0xE8, 0xEF, 0xE9));
    inner->setPalette(pal);
}
