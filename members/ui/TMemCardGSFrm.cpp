#include "TMemCardGSFrm.h"

#include "MemberCards.h"
#include "MemberUi.h"
#include "MsgBox.h"
#include "TZemLabeledEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::members;

namespace
{
TZemLabeledEdit* labelled(QWidget* parent, const char* name, const QString& caption)
{
    auto* e = new TZemLabeledEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setCaption(caption);
    return e;
}
} // namespace

TMemCardGSFrm::TMemCardGSFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("MemCardGSFrm"));
    setWindowTitle(QStringLiteral("会员卡状态设置"));
    findEdit = labelled(this, "edtfind", QStringLiteral("会员卡号："));
    auto* pick = new QToolButton(this);
    pick->setObjectName(QStringLiteral("SpeedButton1"));
    pick->setText(QStringLiteral("..."));
    pick->setFocusPolicy(Qt::NoFocus);
    auto* findRow = new QHBoxLayout();
    findRow->addWidget(findEdit->EditLabel());
    findRow->addWidget(findEdit, 1);
    findRow->addWidget(pick);

    auto* box = new QGroupBox(QStringLiteral("会员信息"), this);
    auto* form = new QFormLayout(box);
    memberIdEdit = labelled(box, "edtMemid", QStringLiteral("会员卡号："));
    memberNameEdit = labelled(box, "edtmname", QStringLiteral("会员名称："));
    stateEdit = labelled(box, "edtState", QStringLiteral("当前状态："));
    for (TZemLabeledEdit* e : {memberIdEdit, memberNameEdit, stateEdit}) {
        e->setReadOnly(true);
        e->setDisableFocus(true);
        form->addRow(e->EditLabel(), e);
    }
    stateCombo = new QComboBox(this);
    stateCombo->setObjectName(QStringLiteral("cmbState"));
    stateCombo->addItems(cardStates());
    auto* stateRow = new QHBoxLayout();
    stateRow->addWidget(new QLabel(QStringLiteral("状    态："), this));
    stateRow->addWidget(stateCombo, 1);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addWidget(box);
    layout->addLayout(stateRow);
    layout->addLayout(buttons);

    filterCardNumber(findEdit);
    setEnterKeyNext({stateCombo});
    connect(pick, &QToolButton::clicked, this, &TMemCardGSFrm::SpeedButton1Click);
    connect(ok, &QPushButton::clicked, this, &TMemCardGSFrm::BitBtn1Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TMemCardGSFrm::ShowMemCardGS(QWidget* parent)
{
    TMemCardGSFrm frm(parent);
    frm.exec();
}

bool TMemCardGSFrm::eventFilter(QObject* watched, QEvent* event)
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

void TMemCardGSFrm::lookup()
{
    guarded(this, [&] {
        const CardStateMember m = lookupCardState(tp::currentShop(), findEdit->text());
        // A failed look-up clears the member shown, so "确定" never acts on an earlier one.
        memberIdEdit->setText(m.memid);
        memberNameEdit->setText(m.mname);
        stateEdit->setText(m.state);
        if (!m.outcome.ok) {
            showOutcome(this, m.outcome);
            return;
        }
        stateCombo->setFocus();
    });
}

void TMemCardGSFrm::SpeedButton1Click()
{
    if (const std::optional<QString> id = pickMember(this, findEdit->text())) {
        findEdit->setText(*id);
        lookup();
    }
}

void TMemCardGSFrm::BitBtn1Click()
{
    if (!tp::MsgBox::question(this, QStringLiteral("确定更改状态吗？")))
        return;
    guarded(this, [&] {
        const Outcome o = setCardState(tp::currentShop(), memberIdEdit->text(), stateCombo->currentText());
        if (!o.ok) {
            showOutcome(this, o);
            return;
        }
        tp::MsgBox::information(this, QStringLiteral("更改完成！"));
        accept();
    });
}
