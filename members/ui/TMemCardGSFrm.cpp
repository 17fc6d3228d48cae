/*
 * Sets the state of a member's card in a modal dialog. A look-up through findCard fills the
 * read-only fields and hands the member's id to the base class; BitBtn1Click then asks for
 * confirmation and applies the state picked in the combo box to that id. The dialog closes after a
 * successful change and stays open after a refusal.
 */
#include "TMemCardGSFrm.h"

#include "MemberCards.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "ShowOutcome.h"
#include "TZemLabeledEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::members;

TMemCardGSFrm::TMemCardGSFrm(QWidget* parent) : CardLookupFrm(parent)
{
    setObjectName(QStringLiteral("MemCardGSFrm"));
    setWindowTitle(QStringLiteral("会员卡状态设置"));
    findEdit = TZemLabeledEdit::create(this, "edtfind", QStringLiteral("会员卡号："));
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    pick->setText(QStringLiteral("..."));
    // Without a focus policy a click on the button leaves the focus where it was.
    pick->setFocusPolicy(Qt::NoFocus);
    auto* findRow = new QHBoxLayout();
    findRow->addWidget(findEdit->EditLabel());
    findRow->addWidget(findEdit, 1);
    findRow->addWidget(pick);

    auto* box = new QGroupBox(QStringLiteral("会员信息"), this);
    auto* form = new QFormLayout(box);
    memberIdEdit = TZemLabeledEdit::create(box, "edtMemid", QStringLiteral("会员卡号："));
    memberNameEdit = TZemLabeledEdit::create(box, "edtmname", QStringLiteral("会员名称："));
    stateEdit = TZemLabeledEdit::create(box, "edtState", QStringLiteral("当前状态："));
    for (TZemLabeledEdit* e : {memberIdEdit, memberNameEdit, stateEdit}) {
        e->setReadOnly(true);
        e->setDisableFocus(true);
        form->addRow(e->EditLabel(), e);
    }
    stateCombo = new QComboBox(this);
    stateCombo->setObjectName(QStringLiteral("cmbState"));
    // The texts offered are the values saved: BitBtn1Click passes the chosen text itself to
    // setCardState.
    stateCombo->addItems(cardStates());
    auto* stateRow = new QHBoxLayout();
    stateRow->addWidget(new QLabel(QStringLiteral("状    态："), this));
    stateRow->addWidget(stateCombo, 1);

    QPushButton* ok = nullptr;
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("确定"), ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(box);
    layout->addLayout(stateRow);
    layout->addLayout(buttons);

    addCardField(findEdit, pick, stateCombo);
    setEnterKeyNext({stateCombo});
    connect(ok, &QPushButton::clicked, this, &TMemCardGSFrm::BitBtn1Click);
}

void TMemCardGSFrm::ShowMemCardGS(QWidget* parent)
{
    TMemCardGSFrm frm(parent);
    frm.exec();
}

// A refused look-up returns its outcome with an empty id before any field is touched. On success
// the current state goes to stateEdit only; the combo box keeps its own choice.
TMemCardGSFrm::Lookup TMemCardGSFrm::findCard(int, const QString& text)
{
    const CardStateMember m = lookupCardState(tp::currentShop(), text);
    if (!m.outcome.ok)
        return {m.outcome, QString()};
    memberIdEdit->setText(m.memid);
    memberNameEdit->setText(m.mname);
    stateEdit->setText(m.state);
    return {tp::Outcome::done(), m.memid};
}

void TMemCardGSFrm::clearMember(int)
{
    for (TZemLabeledEdit* e : {memberIdEdit, memberNameEdit, stateEdit})
        e->clear();
}

// Asks first, so a "no" changes nothing. The id is the one kept from the look-up, not the text in
// the card field.
void TMemCardGSFrm::BitBtn1Click()
{
    if (!tp::MsgBox::question(this, QStringLiteral("确定更改状态吗？")))
        return;
    guarded(this, [&] {
        const tp::Outcome o = setCardState(tp::currentShop(), memberId(), stateCombo->currentText());
        if (!o.ok) {
            tp::showOutcome(this, o);
            // Leaves only the lambda; accept() is not reached, so the dialog stays open for
            // another choice.
            return;
        }
        tp::MsgBox::information(this, QStringLiteral("更改完成！"));
        accept();
    });
}
