#include "TStatisticalFrame.h"

#include "ApplyRights.h"
#include "TDayReportFrm.h"
#include "TLookSaleFrm.h"

#include <QGridLayout>
#include <QToolButton>
#include <QVBoxLayout>

TStatisticalFrame::TStatisticalFrame(QWidget* parent) : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("StatisticalFrame1"));
    struct B {
        const char* name;
        const char* caption;
        int right;
    };
    const B buttons[] = {
        {"fcImageBtn8", "销售单查询", 401},    {"fcImageBtn1", "采购单查询", 402},
        {"fcImageBtn2", "会员充值查询", 413},  {"fcImageBtn3", "商品销售统计", 403},
        {"fcImageBtn10", "商品采购统计", 404}, {"fcImageBtn7", "商品销售明细", 405},
        {"fcImageBtn4", "商品采购明细", 406},  {"fcImageBtn6", "商品兑换查询", 407},
        {"fcImageBtn5", "营业统计", 408},      {"fcImageBtn9", "商品综合统计", 409},
    };
    auto* inner = new QFrame(this);
    inner->setObjectName(QStringLiteral("Panel1"));
    tp::setTag(inner, 99);
    inner->setAutoFillBackground(true);
    QPalette pal = inner->palette();
    pal.setColor(QPalette::Window, QColor(0xE8, 0xEF, 0xE9));
    inner->setPalette(pal);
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
            &TStatisticalFrame::fcImageBtn8Click);
    connect(button(QStringLiteral("fcImageBtn1")), &QToolButton::clicked, this,
            &TStatisticalFrame::fcImageBtn1Click);
    connect(button(QStringLiteral("fcImageBtn5")), &QToolButton::clicked, this,
            &TStatisticalFrame::fcImageBtn5Click);
}

QToolButton* TStatisticalFrame::button(const QString& name) const
{
    return findChild<QToolButton*>(name);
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
