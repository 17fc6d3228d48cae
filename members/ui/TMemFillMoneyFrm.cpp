#include "TMemFillMoneyFrm.h"

#include "DisplayFormat.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "TATCurrencyEdit.h"
#include "TZemLabeledEdit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::members;

TMemFillMoneyFrm::TMemFillMoneyFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("MemFillMoneyFrm"));
    setWindowTitle(QStringLiteral("会员充值"));
    findEdit = TZemLabeledEdit::create(this, "edtFind", QStringLiteral("会员卡号："));
    pickButton = new QToolButton(this);
    pickButton->setObjectName(QStringLiteral("SpeedButton1"));
    pickButton->setText(QStringLiteral("...."));
    pickButton->setFocusPolicy(Qt::NoFocus);
    auto* findRow = new QHBoxLayout();
    findRow->addWidget(findEdit->EditLabel());
    findRow->addWidget(findEdit, 1);
    findRow->addWidget(pickButton);

    auto* box = new QGroupBox(QStringLiteral("会员信息"), this);
    box->setEnabled(false);
    auto* form = new QFormLayout(box);
    memberIdEdit = TZemLabeledEdit::create(box, "edtMemid", QStringLiteral("会员卡号："));
    memberNameEdit = TZemLabeledEdit::create(box, "edtMname", QStringLiteral("会员姓名："));
    balanceEdit = TZemLabeledEdit::create(box, "edtBalance", QStringLiteral("卡内余额："));
    schemeEdit = TZemLabeledEdit::create(box, "edtMethod", QStringLiteral("优惠方式："));
    schemeRemarkEdit = TZemLabeledEdit::create(box, "edtRemark", QStringLiteral("优惠说明："));
    for (TZemLabeledEdit* e : {memberIdEdit, memberNameEdit, balanceEdit, schemeEdit, schemeRemarkEdit}) {
        e->setDisableFocus(true);
        form->addRow(e->EditLabel(), e);
    }
    amountEdit = new TATCurrencyEdit(this);
    amountEdit->setObjectName(QStringLiteral("atceFill"));
    auto* amountRow = new QHBoxLayout();
    amountRow->addWidget(new QLabel(QStringLiteral("充值金额："), this));
    amountRow->addWidget(amountEdit, 1);

    QPushButton* ok = nullptr;
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("充值"), ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(box);
    layout->addLayout(amountRow);
    layout->addLayout(buttons);

    filterCardNumber(findEdit);
    setEnterKeyNext({amountEdit});
    connect(pickButton, &QToolButton::clicked, this, &TMemFillMoneyFrm::SpeedButton1Click);
    connect(ok, &QPushButton::clicked, this, &TMemFillMoneyFrm::BitBtn1Click);
}

void TMemFillMoneyFrm::ShowMemFillMoney(QWidget* parent)
{
    TMemFillMoneyFrm frm(parent);
    frm.exec();
}

bool TMemFillMoneyFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == findEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lookup();
            return true;
        }
    }
    return TBaseFrm::eventFilter(watched, event);
}

void TMemFillMoneyFrm::lookup()
{
    guarded(this, [&] {
        const RechargeMember m = lookupRechargeMember(tp::currentShop(), findEdit->text());
        if (!m.outcome.ok) {
            showOutcome(this, m.outcome);
            return;
        }
        m_member = m;
        memberIdEdit->setText(m.memid);
        memberNameEdit->setText(m.mname);
        balanceEdit->setText(tp::formatNumber(QStringLiteral("￥0.00"), m.balance));
        balanceEdit->setToolTip(QString::number(m.balance, 'g', 15));
        schemeEdit->setText(m.yhname);
        schemeRemarkEdit->setText(m.yhremark);
        amountEdit->setFocus();
    });
}

void TMemFillMoneyFrm::SpeedButton1Click()
{
    if (const std::optional<QString> id = pickMember(this, findEdit->text())) {
        findEdit->setText(*id);
        lookup();
    }
}

void TMemFillMoneyFrm::BitBtn1Click()
{
    RechargeMember member = m_member;
    member.memid = memberIdEdit->text();
    const RechargeResult r = recharge(tp::currentShop(), member, amountEdit->value());
    if (!r.outcome.ok) {
        showOutcome(this, r.outcome);
        return;
    }
    tp::MsgBox::information(this, r.outcome.message);
    ClearControls(this);
    m_member = RechargeMember();
    if (OwnerList)
        QMetaObject::invokeMethod(OwnerList, "RefreshMemberList", Q_ARG(QString, QString()));
}
