#pragma once

#include "TBaseFrame.h"

// The queries-and-statistics page of the main window: one button per query or report, given
// by the main window's command table with its right id and opener. The main window's
// "查询统计" menu clicks these buttons.
class TStatisticalFrame : public TBaseFrame
{
    Q_OBJECT
public:
    explicit TStatisticalFrame(const QList<PageButton>& buttons, QWidget* parent = nullptr);
};
