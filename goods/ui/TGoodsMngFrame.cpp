#include "TGoodsMngFrame.h"

#include "ApplyRights.h"
#include "TChgGoodsMngFrm.h"
#include "TGoodsCPFrm.h"
#include "TGoodsEditFrm.h"
#include "TGoodsMngFrm.h"
#include "TGoodsTypeMngFrm.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

TGoodsMngFrame::TGoodsMngFrame(QWidget* parent) : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("GoodsMngFrame1"));
    struct B {
        const char* name;
        const char* caption;
        int right;
    };
    const B buttons[] = {
        {"fcImageBtn8", "添加商品", 301},     {"fcImageBtn1", "采购进货", 305},
        {"fcImageBtn2", "采购退货", 306},     {"fcImageBtn3", "商品资料管理", 307},
        {"fcImageBtn5", "商品类别设置", 308}, {"fcImageBtn11", "兑换商品管理", 310},
        {"fcImageBtn10", "库存报警", 311},    {"fcImageBtn7", "当前库存查询", 312},
        {"fcImageBtn6", "商品调价", 313},     {"fcImageBtn4", "供货商设置", 314},
    };
    auto* inner = new QFrame(this);
    inner->setObjectName(QStringLiteral("Panel2"));
    tp::setTag(inner, 99);
    auto* grid = new QGridLayout(inner);
    grid->setSpacing(24);
    int i = 0;
    for (const B& b : buttons) {
        auto* btn = new QToolButton(inner);
        btn->setObjectName(QLatin1String(b.name));
        btn->setText(QString::fromUtf8(b.caption));
        tp::setTag(btn, b.right);
        btn->setFixedSize(132, 72);
        btn->setCursor(Qt::PointingHandCursor);
        // The caption lights up yellow while the mouse is over the button.
        btn->setStyleSheet(
            QStringLiteral("QToolButton { font-size: 14px; } QToolButton:hover { color: yellow; }"));
        grid->addWidget(btn, i / 4, i % 4);
        ++i;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(inner, 0, Qt::AlignHCenter);
    layout->addStretch(2);

    connect(button(QStringLiteral("fcImageBtn8")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn8Click);
    connect(button(QStringLiteral("fcImageBtn3")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn3Click);
    connect(button(QStringLiteral("fcImageBtn5")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn5Click);
    connect(button(QStringLiteral("fcImageBtn11")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn11Click);
    connect(button(QStringLiteral("fcImageBtn6")), &QToolButton::clicked, this,
            &TGoodsMngFrame::fcImageBtn6Click);
}

QToolButton* TGoodsMngFrame::button(const QString& name) const
{
    return findChild<QToolButton*>(name);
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
