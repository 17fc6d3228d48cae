/*
 * Collects or pays one lump sum against the open amount of a member or supplier. A search fills
 * the read-only party fields and the total, the user enters a date and an amount, and confirming
 * passes through a check, an optional question and the settlement itself. Each of these can stop
 * the process and leave the form open with its entries. The party id shown on the form is the link
 * between search and settlement, so a settlement acts on the party found last.
 */
#include "THZReckonFrm.h"

#include "BusinessUi.h"
#include "Clock.h"
#include "MsgBox.h"
#include "Settlements.h"
#include "ShowOutcome.h"
#include "TATCurrencyEdit.h"
#include "TZemLabeledEdit.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace tp::business;
using tp::business::ui::named;

THZReckonFrm::THZReckonFrm(int mode, QWidget* parent) : TBaseFrm(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("HZReckonFrm"));
    setProperty("tag", mode);
    searchEdit = TZemLabeledEdit::create(this, "LabeledEdit1", QStringLiteral("请输入要查找的编号、名称："));
    findButton = named<QPushButton>(this, "BitBtn1", QStringLiteral("查找"));
    auto* searchRow = new QHBoxLayout();
    searchRow->addWidget(searchEdit->EditLabel());
    searchRow->addWidget(searchEdit, 1);
    searchRow->addWidget(findButton);

    partyBox = new QGroupBox(this);
    auto* partyForm = new QFormLayout(partyBox);
    partyIdEdit = TZemLabeledEdit::create(partyBox, "ZemLabeledEdit1", QStringLiteral("编    号："));
    partyNameEdit = TZemLabeledEdit::create(partyBox, "ZemLabeledEdit2", QString());
    // Both fields are read-only because BitBtn2Click settles for whatever id stands here; only a
    // search may change it.
    for (TZemLabeledEdit* e : {partyIdEdit, partyNameEdit}) {
        e->setReadOnly(true);
        partyForm->addRow(e->EditLabel(), e);
    }
    totalEdit = named<TATCurrencyEdit>(partyBox, "ATCurrencyEdit1");
    totalEdit->setReadOnly(true);
    totalLabel = new QLabel(partyBox);
    partyForm->addRow(totalLabel, totalEdit);

    dayPicker = ui::datePicker(this, "DateTimePicker1");
    amountEdit = named<TATCurrencyEdit>(this, "ATCurrencyEdit2");
    dayLabel = new QLabel(this);
    amountLabel = new QLabel(this);
    auto* form = new QFormLayout();
    form->addRow(dayLabel, dayPicker);
    form->addRow(amountLabel, amountEdit);

    okButton = named<QPushButton>(this, "BitBtn2", QStringLiteral("确定"));
    cancelButton = named<QPushButton>(this, "BitBtn3", QStringLiteral("取消"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(partyBox);
    layout->addLayout(form);
    layout->addLayout(buttons);
    resize(420, 320);

    // Typed text is turned to upper case as it comes.
    connect(searchEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited fires for typing but not for setText, so the replacement does not call this
        // again. setText moves the cursor to the end, hence the saved position: a letter typed
        // into the middle of the text leaves the cursor right after it.
        const int pos = searchEdit->cursorPosition();
        searchEdit->setText(text.toUpper());
        searchEdit->setCursorPosition(pos);
    });
    connect(searchEdit, &QLineEdit::returnPressed, findButton, &QPushButton::click);
    connect(amountEdit, &TATCurrencyEdit::returnPressed, okButton, [this] { okButton->setFocus(); });
    connect(findButton, &QPushButton::clicked, this, &THZReckonFrm::BitBtn1Click);
    connect(okButton, &QPushButton::clicked, this, &THZReckonFrm::BitBtn2Click);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void THZReckonFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Mode 0 gives the member and receipt wording, any other value the supplier and payment wording.
// Of the inputs only the date is set, to today.
void THZReckonFrm::FormShow()
{
    const bool receivable = m_mode == 0;
    setWindowTitle(receivable ? QStringLiteral("汇总收款") : QStringLiteral("汇总付款"));
    partyBox->setTitle(receivable ? QStringLiteral("会员信息") : QStringLiteral("供货商信息"));
    partyNameEdit->setCaption(receivable ? QStringLiteral("会员名称：") : QStringLiteral("供 货 商："));
    totalLabel->setText(receivable ? QStringLiteral("应收总额：") : QStringLiteral("应付总额："));
    dayLabel->setText(receivable ? QStringLiteral("收款日期：") : QStringLiteral("付款日期："));
    amountLabel->setText(receivable ? QStringLiteral("本次收款：") : QStringLiteral("本次付款："));
    dayPicker->setDate(tp::Clock::today());
}

void THZReckonFrm::BitBtn1Click()
{
    // Trimming is for this test alone, so blanks do not count as a search; findParty gets the text
    // as typed.
    if (searchEdit->text().trimmed().isEmpty()) {
        tp::showOutcome(
            this, tp::Outcome::refuse(QStringLiteral("请填写查找内容！"), QStringLiteral("LabeledEdit1")));
        return;
    }
    // No party found empties the fields, so that "确定" asks for a search first.
    const PartyTotal p = findParty(tp::currentShop().db, SettleMode(m_mode), searchEdit->text());
    partyIdEdit->setText(p.id);
    partyNameEdit->setText(p.name);
    totalEdit->setValue(p.total);
    amountEdit->setFocus();
}

void THZReckonFrm::BitBtn2Click()
{
    const QString partyId = partyIdEdit->text();
    // The amount is read once, so the check, the question and the settlement work with the same
    // figure.
    const double amount = amountEdit->value();
    if (!tp::showOutcome(this, checkLumpSum(partyId, amount)))
        return;
    // An empty question means there is nothing to confirm, and the settlement goes ahead without
    // asking.
    const QString question = lumpSumQuestion(SettleMode(m_mode), amount, totalEdit->value());
    if (!question.isEmpty() && !tp::MsgBox::question(this, question))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const tp::Outcome outcome =
        settleLumpSum(tp::currentShop(), SettleMode(m_mode), partyId.trimmed(), dayPicker->date(), amount);
    // Restored before showOutcome, so that a message box does not appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (!tp::showOutcome(this, outcome))
        return;
    // Reached only after a successful outcome; ShowHZReckon then returns Accepted, while the
    // cancel button makes it return Rejected.
    accept();
}

int THZReckonFrm::ShowHZReckon(int mode, QWidget* parent)
{
    THZReckonFrm f(mode, parent);
    return f.exec();
}
