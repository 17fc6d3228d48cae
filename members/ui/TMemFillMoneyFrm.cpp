/*
 * Recharges a member's card in a modal dialog that stays open for the next one. findCard keeps the
 * whole look-up result in m_member as well as showing it, because recharge needs that record and
 * not just the id. BitBtn1Click combines the record with the id kept by the base class and the
 * typed amount. After a success the form and the member are cleared, then saved is emitted.
 */
#include "TMemFillMoneyFrm.h"

#include "DisplayFormat.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "ShowOutcome.h"
#include "TATCurrencyEdit.h"
#include "TZemLabeledEdit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::members;

TMemFillMoneyFrm::TMemFillMoneyFrm(QWidget* parent) : CardLookupFrm(parent)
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
    // Disabling the box disables the edits in it, so the member's data can be read but not
    // changed.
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

    addCardField(findEdit, pickButton, amountEdit);
    setEnterKeyNext({amountEdit});
    connect(ok, &QPushButton::clicked, this, &TMemFillMoneyFrm::BitBtn1Click);
}

void TMemFillMoneyFrm::ShowMemFillMoney(QWidget* parent)
{
    TMemFillMoneyFrm frm(parent);
    frm.exec();
}

// On success stores the record and shows it; on a refusal returns an empty id and leaves m_member
// and the fields as they are.
TMemFillMoneyFrm::Lookup TMemFillMoneyFrm::findCard(int, const QString& text)
{
    const RechargeMember m = lookupRechargeMember(tp::currentShop(), text);
    if (!m.outcome.ok)
        return {m.outcome, QString()};
    m_member = m;
    memberIdEdit->setText(m.memid);
    memberNameEdit->setText(m.mname);
    balanceEdit->setText(tp::formatNumber(QStringLiteral("￥0.00"), m.balance));
    // The tooltip gives up to 15 significant digits, so a balance of 1234.567 can be read there in
    // full.
    balanceEdit->setToolTip(QString::number(m.balance, 'g', 15));
    schemeEdit->setText(m.yhname);
    schemeRemarkEdit->setText(m.yhremark);
    return {tp::Outcome::done(), m.memid};
}

// The stored record goes together with the fields, so no later recharge can start from the data of
// a member no longer shown.
void TMemFillMoneyFrm::clearMember(int)
{
    m_member = RechargeMember();
    for (TZemLabeledEdit* e : {memberIdEdit, memberNameEdit, balanceEdit, schemeEdit, schemeRemarkEdit})
        e->clear();
    // clear() empties the text but not the tooltip, which would still show the former balance.
    balanceEdit->setToolTip(QString());
}

void TMemFillMoneyFrm::BitBtn1Click()
{
    // A copy, so the id is still at hand for saved after the form and the kept member have been
    // cleared.
    RechargeMember member = m_member;
    // The id kept by the base class decides who is recharged, whatever the stored record holds.
    member.memid = memberId();
    const RechargeResult r = recharge(tp::currentShop(), member, amountEdit->value());
    if (!r.outcome.ok) {
        tp::showOutcome(this, r.outcome);
        // Nothing is cleared on a refusal, so the amount can be corrected and sent again.
        return;
    }
    tp::MsgBox::information(this, r.outcome.text);
    ClearControls(this);
    forgetMember();
    // Comes last, when the form is already empty and ready for the next card.
    emit saved(member.memid);
}
