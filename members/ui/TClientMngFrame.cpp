#include "TClientMngFrame.h"

#include "ApplyRights.h"
#include "TChangeCardFrm.h"
#include "TMemCardGSFrm.h"
#include "TMemCardZZFrm.h"
#include "TMemFillMoneyFrm.h"
#include "TMemLevelSetFrm.h"
#include "TMemMngFrm.h"
#include "TMemYHFSFrm.h"
#include "TMemberEditFrm.h"

#include <QLabel>
#include <QResizeEvent>
#include <QToolButton>

TClientMngFrame::TClientMngFrame(QWidget* parent) : TBaseFrame(parent)
{
    setObjectName(QStringLiteral("ClientMngFrame1"));
    buttonPanel = new QFrame(this);
    buttonPanel->setObjectName(QStringLiteral("Panel2"));
    buttonPanel->setFixedSize(680, 450);
    buttonPanel->setAutoFillBackground(true);
    QPalette pal = buttonPanel->palette();
    pal.setColor(QPalette::Window, frameColor());
    buttonPanel->setPalette(pal);
    tp::setTag(buttonPanel, 99);

    auto* picture = new QLabel(QStringLiteral("会员管理"), buttonPanel);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setGeometry(240, 150, 200, 150);
    picture->setStyleSheet(QStringLiteral("QLabel { font-size: 24px; font-weight: bold; color: #2b5d8a; }"));

    struct B {
        const char* name;
        const char* caption;
        int tag;
        int column;
        int row;
        void (TClientMngFrame::*click)();
    };
    const B buttons[] = {
        {"fcImageBtn8", "添加会员", 201, 0, 0, &TClientMngFrame::fcImageBtn8Click},
        {"fcImageBtn1", "会员充值", 204, 0, 1, &TClientMngFrame::fcImageBtn1Click},
        {"fcImageBtn2", "会员卡状态设置", 205, 0, 2, &TClientMngFrame::fcImageBtn2Click},
        {"fcImageBtn3", "卡间转账", 206, 0, 3, &TClientMngFrame::fcImageBtn3Click},
        {"fcImageBtn4", "会员换卡", 207, 1, 0, &TClientMngFrame::fcImageBtn4Click},
        {"fcImageBtn5", "会员级别设置", 208, 1, 1, &TClientMngFrame::fcImageBtn5Click},
        {"fcImageBtn6", "优惠方式设置", 209, 1, 2, &TClientMngFrame::fcImageBtn6Click},
        {"fcImageBtn9", "会员资料管理", 210, 1, 3, &TClientMngFrame::fcImageBtn9Click},
    };
    for (const B& b : buttons) {
        auto* btn = new QToolButton(buttonPanel);
        btn->setObjectName(QLatin1String(b.name));
        btn->setText(QString::fromUtf8(b.caption));
        btn->setCursor(Qt::PointingHandCursor);
        btn->setGeometry(b.column == 0 ? 20 : 480, 20 + b.row * 105, 180, 90);
        // As every page's buttons: plain captions that light up yellow under the mouse.
        btn->setStyleSheet(
            QStringLiteral("QToolButton { font-size: 14px; } QToolButton:hover { color: yellow; }"));
        tp::setTag(btn, b.tag);
        if (b.click)
            connect(btn, &QToolButton::clicked, this, b.click);
    }
    buttonPanel->raise();
}

void TClientMngFrame::resizeEvent(QResizeEvent* event)
{
    TBaseFrame::resizeEvent(event);
    FrameResize();
}

void TClientMngFrame::FrameResize()
{
    buttonPanel->move((width() - buttonPanel->width()) / 2, (height() - buttonPanel->height()) / 2);
}

void TClientMngFrame::fcImageBtn8Click()
{
    TMemberEditFrm::ShowMemberEdit(0, window());
}

void TClientMngFrame::fcImageBtn1Click()
{
    TMemFillMoneyFrm::ShowMemFillMoney(window());
}

void TClientMngFrame::fcImageBtn2Click()
{
    TMemCardGSFrm::ShowMemCardGS(window());
}

void TClientMngFrame::fcImageBtn3Click()
{
    TMemCardZZFrm::ShowMemCardZZ(window());
}

void TClientMngFrame::fcImageBtn4Click()
{
    TChangeCardFrm::ShowChangeCard(window());
}

void TClientMngFrame::fcImageBtn5Click()
{
    TMemLevelSetFrm::ShowMemLevelSet(window());
}

void TClientMngFrame::fcImageBtn6Click()
{
    TMemYHFSFrm::ShowMemYHFS(window());
}

void TClientMngFrame::fcImageBtn9Click()
{
    TMemMngFrm::ShowMemMng(window());
}
