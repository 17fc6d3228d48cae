#pragma once

#include "TBaseFrame.h"

// The queries-and-statistics page of the main window: one button per query or report, each
// carrying the right id that the main window's ApplyRights checks. The main window's
// "查询统计" menu clicks these buttons. The buttons of reports not built yet do nothing.
class TStatisticalFrame : public TBaseFrame
{
    Q_OBJECT
public:
    explicit TStatisticalFrame(QWidget* parent = nullptr);

public slots:
    void fcImageBtn8Click(); // 销售单查询
    void fcImageBtn1Click(); // 采购单查询
    void fcImageBtn5Click(); // 营业统计
};
