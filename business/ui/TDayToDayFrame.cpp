#include "TDayToDayFrame.h"

#include "TDayRemindFrm.h"
#include "TDuiHuanFrm.h"
#include "TEdtIOMoneyFrm.h"
#include "TGoodsAxtionMngFrm.h"
#include "TInOutMoneyRepFrm.h"
#include "TPGMoneyMngFrm.h"
#include "TRemindMngFrm.h"

#include <QToolButton>

TDayToDayFrame::TDayToDayFrame(QWidget* parent) : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("DayToDayFrame1"));
    // Left column first, then the right one.
    QFrame* inner = addButtonPanel(QStringLiteral("Panel2"), {
                                                                 {"fcImageBtn8", "销售收款", 101},
                                                                 {"fcImageBtn1", "采购付款", 102},
                                                                 {"fcImageBtn2", "其它收入", 103},
                                                                 {"fcImageBtn3", "其它支出", 104},
                                                                 {"fcImageBtn4", "积分兑换商品", 105},
                                                                 {"fcImageBtn5", "收支查询", 106},
                                                                 {"fcImageBtn6", "提醒管理", 107},
                                                                 {"fcImageBtn7", "商品促销活动管理", 111},
                                                                 {"fcImageBtn9", "今日提醒", 0},
                                                             });
    inner->setAutoFillBackground(true);
    inner->setStyleSheet(QStringLiteral("QToolButton:hover { color: yellow; }"));

    const auto wire = [this](const char* name, void (TDayToDayFrame::*slot)()) {
        connect(pageButton(QLatin1String(name)), &QToolButton::clicked, this, slot);
    };
    wire("fcImageBtn8", &TDayToDayFrame::fcImageBtn8Click);
    wire("fcImageBtn1", &TDayToDayFrame::fcImageBtn1Click);
    wire("fcImageBtn2", &TDayToDayFrame::fcImageBtn2Click);
    wire("fcImageBtn3", &TDayToDayFrame::fcImageBtn3Click);
    wire("fcImageBtn4", &TDayToDayFrame::fcImageBtn4Click);
    wire("fcImageBtn5", &TDayToDayFrame::fcImageBtn5Click);
    wire("fcImageBtn6", &TDayToDayFrame::fcImageBtn6Click);
    wire("fcImageBtn7", &TDayToDayFrame::fcImageBtn7Click);
    wire("fcImageBtn9", &TDayToDayFrame::fcImageBtn9Click);
}

void TDayToDayFrame::fcImageBtn8Click() {}

void TDayToDayFrame::fcImageBtn1Click() {}

void TDayToDayFrame::fcImageBtn2Click()
{
    TEdtIOMoneyFrm::ShowEdtIOMoney(0, window());
}

void TDayToDayFrame::fcImageBtn3Click()
{
    TEdtIOMoneyFrm::ShowEdtIOMoney(1, window());
}

void TDayToDayFrame::fcImageBtn4Click()
{
    TDuiHuanFrm::ShowDuiHuan(window());
}

void TDayToDayFrame::fcImageBtn5Click() {}

void TDayToDayFrame::fcImageBtn6Click()
{
    ShowRemindMng(window());
}

void TDayToDayFrame::fcImageBtn7Click()
{
    ShowGoodsActionMng(window());
}

void TDayToDayFrame::fcImageBtn9Click()
{
    ShowDayRemind(window());
}
