#include "TGoodsMngFrame.h"

#include "ApplyRights.h"
#include "StockLists.h"
#include "TChgGoodsMngFrm.h"
#include "TGoodsCPFrm.h"
#include "TGoodsEditFrm.h"
#include "TGoodsMngFrm.h"
#include "TGoodsTypeMngFrm.h"
#include "TStockFrm.h"
#include "TSupplierMngFrm.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

TGoodsMngFrame::TGoodsMngFrame(QWidget* parent) : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("GoodsMngFrame1"));
    addButtonPanel(QStringLiteral("Panel2"), {
                                                 {"fcImageBtn8", "添加商品", 301},
                                                 {"fcImageBtn1", "采购进货", 305},
                                                 {"fcImageBtn2", "采购退货", 306},
                                                 {"fcImageBtn3", "商品资料管理", 307},
                                                 {"fcImageBtn5", "商品类别设置", 308},
                                                 {"fcImageBtn11", "兑换商品管理", 310},
                                                 {"fcImageBtn10", "库存报警", 311},
                                                 {"fcImageBtn7", "当前库存查询", 312},
                                                 {"fcImageBtn6", "商品调价", 313},
                                                 {"fcImageBtn4", "供货商设置", 314},
                                             });

    connect(pageButton(QStringLiteral("fcImageBtn8")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn8Click);
    connect(pageButton(QStringLiteral("fcImageBtn3")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn3Click);
    connect(pageButton(QStringLiteral("fcImageBtn5")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn5Click);
    connect(pageButton(QStringLiteral("fcImageBtn11")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn11Click);
    connect(pageButton(QStringLiteral("fcImageBtn6")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn6Click);
    connect(pageButton(QStringLiteral("fcImageBtn1")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn1Click);
    connect(pageButton(QStringLiteral("fcImageBtn2")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn2Click);
    connect(pageButton(QStringLiteral("fcImageBtn4")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn4Click);
    connect(pageButton(QStringLiteral("fcImageBtn10")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn10Click);
    connect(pageButton(QStringLiteral("fcImageBtn7")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn7Click);
}

void TGoodsMngFrame::fcImageBtn8Click()
{
    ShowGoodsEdit(window());
}
void TGoodsMngFrame::fcImageBtn3Click()
{
    ShowGoodsMng(window());
}
void TGoodsMngFrame::fcImageBtn5Click()
{
    ShowGoodsTypeMng(window());
}
void TGoodsMngFrame::fcImageBtn11Click()
{
    ShowChgGoodsMng(window());
}
void TGoodsMngFrame::fcImageBtn6Click()
{
    ShowGoodsCP(window());
}
void TGoodsMngFrame::fcImageBtn1Click()
{
    TStockFrm::ShowStock(0, window());
}
void TGoodsMngFrame::fcImageBtn2Click()
{
    TStockFrm::ShowStock(1, window());
}
void TGoodsMngFrame::fcImageBtn4Click()
{
    ShowSupplierMng(window());
}
void TGoodsMngFrame::fcImageBtn10Click()
{
    ShowStorageWorning(window());
}
void TGoodsMngFrame::fcImageBtn7Click()
{
    ShowCurStorage(window());
}
