#pragma once

#include "TBaseFrame.h"

// The queries-and-statistics page of the main window: one button per query or report, each
// carrying the right id that the main window's ApplyRights checks. The main window's
// "查询统计" menu clicks these buttons.
class TStatisticalFrame : public TBaseFrame
{
    Q_OBJECT
public:
    explicit TStatisticalFrame(QWidget* parent = nullptr);

public slots:
    void fcImageBtn8Click();  // 销售单查询
    void fcImageBtn1Click();  // 采购单查询
    void fcImageBtn5Click();  // 营业统计
    void fcImageBtn2Click();  // 会员充值查询
    void fcImageBtn3Click();  // 商品销售统计
    void fcImageBtn10Click(); // 商品采购统计
    void fcImageBtn7Click();  // 商品销售明细
    void fcImageBtn4Click();  // 商品采购明细
    void fcImageBtn6Click();  // 商品兑换查询
    void fcImageBtn9Click();  // 商品综合统计
};
