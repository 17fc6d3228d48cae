#include "TStatisticalFrame.h"

#include "ApplyRights.h"
#include "ReportWindows.h"
#include "TDayReportFrm.h"
#include "TLookSaleFrm.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

TStatisticalFrame::TStatisticalFrame(QWidget* parent) : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("StatisticalFrame1"));
    QFrame* inner = addButtonPanel(QStringLiteral("Panel1"), {
                                                                 {"fcImageBtn8", "销售单查询", 401},
                                                                 {"fcImageBtn1", "采购单查询", 402},
                                                                 {"fcImageBtn2", "会员充值查询", 413},
                                                                 {"fcImageBtn3", "商品销售统计", 403},
                                                                 {"fcImageBtn10", "商品采购统计", 404},
                                                                 {"fcImageBtn7", "商品销售明细", 405},
                                                                 {"fcImageBtn4", "商品采购明细", 406},
                                                                 {"fcImageBtn6", "商品兑换查询", 407},
                                                                 {"fcImageBtn5", "营业统计", 408},
                                                                 {"fcImageBtn9", "商品综合统计", 409},
                                                             });
    inner->setAutoFillBackground(true);
    QPalette pal = inner->palette();
    pal.setColor(QPalette::Window, QColor(0xE8, 0xEF, 0xE9));
    inner->setPalette(pal);

    connect(pageButton(QStringLiteral("fcImageBtn8")), &QToolButton::clicked, this,
            &TStatisticalFrame::fcImageBtn8Click);
    connect(pageButton(QStringLiteral("fcImageBtn1")), &QToolButton::clicked, this,
            &TStatisticalFrame::fcImageBtn1Click);
    connect(pageButton(QStringLiteral("fcImageBtn5")), &QToolButton::clicked, this,
            &TStatisticalFrame::fcImageBtn5Click);
    const std::pair<const char*, void (TStatisticalFrame::*)()> reports[] = {
        {"fcImageBtn2", &TStatisticalFrame::fcImageBtn2Click},
        {"fcImageBtn3", &TStatisticalFrame::fcImageBtn3Click},
        {"fcImageBtn10", &TStatisticalFrame::fcImageBtn10Click},
        {"fcImageBtn7", &TStatisticalFrame::fcImageBtn7Click},
        {"fcImageBtn4", &TStatisticalFrame::fcImageBtn4Click},
        {"fcImageBtn6", &TStatisticalFrame::fcImageBtn6Click},
        {"fcImageBtn9", &TStatisticalFrame::fcImageBtn9Click}};
    for (const auto& [name, slot] : reports)
        connect(pageButton(QLatin1String(name)), &QToolButton::clicked, this, slot);
}

void TStatisticalFrame::fcImageBtn8Click()
{
    TLookSaleFrm::ShowLookSale(0, window());
}

void TStatisticalFrame::fcImageBtn1Click()
{
    TLookSaleFrm::ShowLookSale(1, window());
}

void TStatisticalFrame::fcImageBtn5Click()
{
    ShowDayReport(window());
}

void TStatisticalFrame::fcImageBtn2Click()
{
    ShowFillMoneyFlood(window());
}

void TStatisticalFrame::fcImageBtn3Click()
{
    TGoodsSaleReportFrm::ShowGoodsSaleReport(0, window());
}

void TStatisticalFrame::fcImageBtn10Click()
{
    TGoodsSaleReportFrm::ShowGoodsSaleReport(1, window());
}

void TStatisticalFrame::fcImageBtn7Click()
{
    TStockSaleListFrm::ShowStockSaleList(0, window());
}

void TStatisticalFrame::fcImageBtn4Click()
{
    TStockSaleListFrm::ShowStockSaleList(1, window());
}

void TStatisticalFrame::fcImageBtn6Click()
{
    ShowDhQuery(window());
}

void TStatisticalFrame::fcImageBtn9Click()
{
    ShowWNStorageStat(window());
}
