#pragma once

#include "TBaseFrame.h"

// The daily-business page of the main window: one button per daily-business window, each
// carrying the right id that the main window's ApplyRights checks ("今日提醒" none). The
// main window's "日常业务" menu clicks these buttons.
class TDayToDayFrame : public TBaseFrame
{
    Q_OBJECT
public:
    explicit TDayToDayFrame(QWidget* parent = nullptr);

public slots:
    void fcImageBtn8Click(); // 销售收款
    void fcImageBtn1Click(); // 采购付款
    void fcImageBtn2Click(); // 其它收入
    void fcImageBtn3Click(); // 其它支出
    void fcImageBtn4Click(); // 积分兑换商品
    void fcImageBtn5Click(); // 收支查询
    void fcImageBtn6Click(); // 提醒管理
    void fcImageBtn7Click(); // 商品促销活动管理
    void fcImageBtn9Click(); // 今日提醒
};
