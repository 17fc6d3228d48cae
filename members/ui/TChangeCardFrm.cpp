/*
 * Looks up a member by card number, then moves that member to a new number with a new password.
 * The look-up part runs through CardLookupFrm, which calls findCard and clearMember and holds the
 * member id. Confirming reads that id together with the three entry fields, checks them, asks the
 * user and only then makes the change. The dialog closes only after a successful change; a
 * refusal, an error or a "no" leaves it open with the input intact.
 */
#include "TChangeCardFrm.h"

#include "ApplyRights.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "ShowOutcome.h"
#include "TZemLabeledEdit.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::members;

TChangeCardFrm::TChangeCardFrm(QWidget* parent) : CardLookupFrm(parent)
{
    setObjectName(QStringLiteral("ChangeCardFrm"));
    setWindowTitle(QStringLiteral("会员换卡"));

    auto* memberBox = new QGroupBox(QStringLiteral("会员信息"), this);
    auto* memberForm = new QFormLayout(memberBox);
    findEdit = TZemLabeledEdit::create(memberBox, "edtFindOut", QStringLiteral("会员卡号："));
    tp::setTag(findEdit, 1);
    pickButton = new QToolButton(memberBox);
    pickButton->setObjectName(QStringLiteral("SpeedButton1"));
    pickButton->setText(QStringLiteral("..."));
    // Without a focus policy, a click on the button leaves the focus where it was.
    pickButton->setFocusPolicy(Qt::NoFocus);
    auto* findRow = new QHBoxLayout();
    findRow->addWidget(findEdit, 1);
    findRow->addWidget(pickButton);
    memberForm->addRow(findEdit->EditLabel(), findRow);
    nameEdit = TZemLabeledEdit::create(memberBox, "edtmnameout", QStringLiteral("会员姓名："));
    documentKindEdit = TZemLabeledEdit::create(memberBox, "edtCardtype", QStringLiteral("证件类型："));
    documentNumberEdit = TZemLabeledEdit::create(memberBox, "edtCardID", QStringLiteral("证件编号："));
    for (TZemLabeledEdit* e : {nameEdit, documentKindEdit, documentNumberEdit}) {
        e->setReadOnly(true);
        e->setDisableFocus(true);
        memberForm->addRow(e->EditLabel(), e);
    }

    auto* newBox = new QGroupBox(QStringLiteral("会员换卡"), this);
    auto* newForm = new QFormLayout(newBox);
    newIdEdit = TZemLabeledEdit::create(newBox, "edtFindIn", QStringLiteral("新卡卡号："));
    passwordEdit = TZemLabeledEdit::create(newBox, "edtnewpsw", QStringLiteral(" 新卡密码："));
    passwordAgainEdit = TZemLabeledEdit::create(newBox, "edtpsw2", QStringLiteral("密码确认："));
    for (TZemLabeledEdit* e : {newIdEdit, passwordEdit, passwordAgainEdit}) {
        tp::setTag(e, 2);
        // The password fields get the same filter as the new card number, so the dropped
        // characters cannot be typed into a password either. findEdit is not in this loop because
        // addCardField filters it.
        filterCardNumber(e);
        newForm->addRow(e->EditLabel(), e);
    }
    passwordEdit->setEchoMode(QLineEdit::Password);
    passwordAgainEdit->setEchoMode(QLineEdit::Password);

    QPushButton* ok = nullptr;
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("确定"), ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memberBox);
    layout->addWidget(newBox);
    layout->addLayout(buttons);

    // After a successful look-up the focus jumps to the new card number, past the read-only member
    // fields.
    addCardField(findEdit, pickButton, newIdEdit);
    setEnterKeyNext({newIdEdit, passwordEdit, passwordAgainEdit});
    connect(ok, &QPushButton::clicked, this, &TChangeCardFrm::BitBtn1Click);
}

void TChangeCardFrm::ShowChangeCard(QWidget* parent)
{
    TChangeCardFrm frm(parent);
    frm.exec();
}

TChangeCardFrm::Lookup TChangeCardFrm::findCard(int, const QString& text)
{
    const CardChangeMember m = lookupCardChangeMember(tp::currentShop(), text);
    if (!m.outcome.ok) {
        // The walk-in member's id is cleared for another one.
        if (m.outcome.text == QStringLiteral("系统默认记录不能操作！"))
            findEdit->clear();
        return {m.outcome, QString()};
    }
    // Shows the stored id in place of the text entered. As setText does not emit textEdited, the
    // base does not take this for the user typing over the card.
    findEdit->setText(m.memid);
    nameEdit->setText(m.mname);
    documentKindEdit->setText(m.cardtype);
    documentNumberEdit->setText(m.cardid);
    return {tp::Outcome::done(), m.memid};
}

// findEdit is left alone on purpose: the base calls this while the user is typing over a found
// card, and clearing it would wipe the new text.
void TChangeCardFrm::clearMember(int)
{
    for (TZemLabeledEdit* e : {nameEdit, documentKindEdit, documentNumberEdit})
        e->clear();
}

void TChangeCardFrm::BitBtn1Click()
{
    // One snapshot serves the check, the question and the change, so what is written is what was
    // checked and confirmed. memberId() is empty when no look-up succeeded; checkCardChange is
    // left to judge that.
    const CardChangeInput in{memberId(), newIdEdit->text(), passwordEdit->text(), passwordAgainEdit->text()};
    tp::Outcome o;
    if (!guarded(this, [&] { o = checkCardChange(tp::currentShop(), in); }) || !tp::showOutcome(this, o))
        return;
    // The question names whom it is about: the member found and both card numbers.
    if (!tp::MsgBox::question(this, cardChangeQuestion(nameEdit->text(), in.oldId, in.newId)))
        return;
    if (!guarded(this, [&] { o = changeCard(tp::currentShop(), in); }) || !tp::showOutcome(this, o))
        return;
    emit saved(in.newId.trimmed());
    accept();
}
