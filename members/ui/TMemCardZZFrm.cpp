/*
 * Transfers an amount from one member's card to another's in a modal dialog. The source and the
 * target each have their own card field and display fields, held in m_sides under the same index
 * that the base class uses for the card field. findCard and clearMember therefore work on one side
 * at a time, and BitBtn1Click takes both ids from the base class. A successful transfer emits
 * saved with the source's id and closes the dialog.
 */
#include "TMemCardZZFrm.h"

#include "ApplyRights.h"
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
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::members;

TMemCardZZFrm::TMemCardZZFrm(QWidget* parent) : CardLookupFrm(parent)
{
    setObjectName(QStringLiteral("MemCardZZFrm"));
    setWindowTitle(QStringLiteral("会员卡卡间转帐"));
    // sideBox fills the Side it is given, so both calls must come before addCardField uses the
    // findEdit pointers.
    QWidget* source = sideBox(m_sides[Source], QStringLiteral("转出会员信息"), "edtFindOut", 1,
                              "SpeedButton1", "edtmemidout", "edtmnameout", "edtBalanceout");
    QWidget* target = sideBox(m_sides[Target], QStringLiteral("转入会员信息"), "edtFindIn", 2, "SpeedButton2",
                              "edtmemidin", "edtmnamein", "edtbalancein");
    // sideBox returns just the box, so its pick button is fetched by name; the name here must
    // equal the one passed above, or the pointer is null.
    pickButtons[Source] = source->findChild<QToolButton*>(QStringLiteral("SpeedButton1"));
    pickButtons[Target] = target->findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
    auto* sides = new QHBoxLayout();
    sides->addWidget(source);
    sides->addWidget(target);

    amountEdit = new TATCurrencyEdit(this);
    amountEdit->setObjectName(QStringLiteral("atceMoney"));
    auto* amountRow = new QHBoxLayout();
    amountRow->addWidget(new QLabel(QStringLiteral("转出金额："), this));
    amountRow->addWidget(amountEdit, 1);

    QPushButton* ok = nullptr;
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("确定"), ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(sides);
    layout->addLayout(amountRow);
    layout->addLayout(buttons);

    // The order of these two calls sets the field indexes: the source must come first to be 0 and
    // the target second to be 1, as findCard uses the index directly on m_sides.
    addCardField(m_sides[Source].findEdit, pickButtons[Source], m_sides[Target].findEdit);
    addCardField(m_sides[Target].findEdit, pickButtons[Target], amountEdit);
    setEnterKeyNext({amountEdit});
    connect(ok, &QPushButton::clicked, this, &TMemCardZZFrm::BitBtn1Click);
}

// Builds one side and stores its edits in the Side passed in. The widgets are children of the box,
// and the box is a child of the dialog, so they are deleted with it; Side owns nothing.
QWidget* TMemCardZZFrm::sideBox(Side& side, const QString& title, const char* findName, int tag,
                                const char* pickName, const char* idName, const char* nameName,
                                const char* balanceName)
{
    auto* box = new QGroupBox(title, this);
    auto* form = new QFormLayout(box);
    side.findEdit = TZemLabeledEdit::create(box, findName, QStringLiteral("会员卡号："));
    tp::setTag(side.findEdit, tag);
    auto* pick = new QToolButton(box);
    pick->setObjectName(QLatin1String(pickName));
    pick->setText(QStringLiteral("..."));
    pick->setFocusPolicy(Qt::NoFocus);
    auto* findRow = new QHBoxLayout();
    findRow->addWidget(side.findEdit, 1);
    findRow->addWidget(pick);
    form->addRow(side.findEdit->EditLabel(), findRow);
    side.idEdit = TZemLabeledEdit::create(box, idName, QStringLiteral("会员卡号："));
    side.nameEdit = TZemLabeledEdit::create(box, nameName, QStringLiteral("会员姓名："));
    side.balanceEdit = TZemLabeledEdit::create(box, balanceName, QStringLiteral("卡内余额："));
    for (TZemLabeledEdit* e : {side.idEdit, side.nameEdit, side.balanceEdit}) {
        e->setReadOnly(true);
        e->setDisableFocus(true);
        form->addRow(e->EditLabel(), e);
    }
    return box;
}

void TMemCardZZFrm::ShowMemCardZZ(QWidget* parent)
{
    TMemCardZZFrm frm(parent);
    frm.exec();
}

// Fills only the side whose card was looked up. The object name of its find field goes along with
// the text: "edtFindOut" for field 0, "edtFindIn" for field 1. A refusal returns before the
// display fields change.
TMemCardZZFrm::Lookup TMemCardZZFrm::findCard(int field, const QString& text)
{
    const Side& side = m_sides[field];
    const TransferMember m = lookupTransferMember(tp::currentShop(), text, side.findEdit->objectName());
    if (!m.outcome.ok)
        return {m.outcome, QString()};
    side.idEdit->setText(m.memid);
    side.nameEdit->setText(m.mname);
    // Display text only; the transfer does not read the balance back from here.
    side.balanceEdit->setText(tp::formatNumber(QStringLiteral("￥0.00"), m.balance));
    return {tp::Outcome::done(), m.memid};
}

void TMemCardZZFrm::clearMember(int field)
{
    const Side& side = m_sides[field];
    for (TZemLabeledEdit* e : {side.idEdit, side.nameEdit, side.balanceEdit})
        e->clear();
}

void TMemCardZZFrm::BitBtn1Click()
{
    // Held in a local so that the transfer and the signal use the same id.
    const QString from = memberId(Source);
    tp::Outcome o;
    // A failed run stops here, and a refused transfer at the check below; in both cases the dialog
    // stays open with its input.
    if (!guarded(this, [&] {
            o = transferBalance(tp::currentShop(), from, memberId(Target), amountEdit->value());
        }))
        return;
    if (!tp::showOutcome(this, o))
        return;
    // Emitted while the dialog is still open, and only after the outcome has been accepted, so a
    // listener reloads balances that have already moved.
    emit saved(from);
    accept();
}
