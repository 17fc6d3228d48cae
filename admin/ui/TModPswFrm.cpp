/*
 * Lets the logged-in operator replace their own password. The constructor builds a read-only name
 * field and three masked fields, and the confirm button hands the three texts unchecked to
 * changePassword. The dialog closes as accepted only when showOutcome returns true; otherwise it
 * stays open with the input kept.
 */
#include "TModPswFrm.h"

#include "AppGlobals.h"
#include "Operators.h"
#include "QueryRoutines.h"
#include "Shop.h"
#include "ShowOutcome.h"
#include "TZemLabeledEdit.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>

TModPswFrm::TModPswFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("ModPswFrm"));
    setWindowTitle(QStringLiteral("修改密码"));
    operatorEdit = TZemLabeledEdit::create(this, "ZemLabeledEdit1", QStringLiteral("操 作 员："));
    operatorEdit->setDisableFocus(true);
    operatorEdit->setReadOnly(true);
    operatorEdit->setText(tp::currentOperator().name);
    oldEdit = TZemLabeledEdit::create(this, "LabeledEdit1", QStringLiteral("原始密码："));
    newEdit = TZemLabeledEdit::create(this, "LabeledEdit2", QStringLiteral("新 密 码："));
    confirmEdit = TZemLabeledEdit::create(this, "LabeledEdit3", QStringLiteral("密码确认："));
    auto* grid = new QGridLayout();
    int r = 0;
    for (TZemLabeledEdit* e : {operatorEdit, oldEdit, newEdit, confirmEdit}) {
        if (e != operatorEdit)
            e->setEchoMode(QLineEdit::Password);
        grid->addWidget(e->EditLabel(), r, 0);
        grid->addWidget(e, r++, 1);
    }
    QHBoxLayout* buttons = confirmCancelRow(QStringLiteral("确定"), okButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The Enter chain starts at the old password, since the name field is read-only and takes no
    // focus.
    setEnterKeyNext({oldEdit, newEdit, confirmEdit});
    connect(okButton, &QPushButton::clicked, this, &TModPswFrm::BitBtn1Click);
}

void TModPswFrm::BitBtn1Click()
{
    // The account is addressed by the current shop's operatorId, not by the name displayed, so the
    // text in operatorEdit has no influence on whose password changes.
    const tp::Shop shop = tp::currentShop();
    if (tp::showOutcome(this, tp::admin::changePassword(shop.db, shop.operatorId, oldEdit->text(),
                                                        newEdit->text(), confirmEdit->text())))
        accept();
}
