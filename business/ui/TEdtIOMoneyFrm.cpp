/*
 * Books other income or other expense records one after another from a small modal form. The mode
 * given at construction picks the captions, the remark history and the kind of record, and
 * m_history carries the remarks from FormShow through the save and back into the drop-down list. A
 * successful save empties the inputs, announces the new id through saved() and leaves the form
 * open for the next record.
 */
#include "TEdtIOMoneyFrm.h"

#include "AppGlobals.h"
#include "BusinessUi.h"
#include "Clock.h"
#include "IncomeExpense.h"
#include "SafeFile.h"
#include "ShowOutcome.h"
#include "TATCurrencyEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace tp::business;
using tp::business::ui::named;

TEdtIOMoneyFrm::TEdtIOMoneyFrm(int mode, QWidget* parent) : TBaseFrm(parent), m_mode(mode)
{
    setObjectName(QStringLiteral("EdtIOMoneyFrm"));
    setProperty("tag", mode);
    dayPicker = ui::datePicker(this, "DateTimePicker1");
    amountLabel = named<QLabel>(this, "Label2");
    amountEdit = named<TATCurrencyEdit>(this, "ATCurrencyEdit1");
    remarkBox = named<QComboBox>(this, "ComboBox1");
    remarkBox->setEditable(true);
    // Enter in an editable combo box would otherwise add the typed text to the list; here the
    // entries come only from m_history.
    remarkBox->setInsertPolicy(QComboBox::NoInsert);
    remarkBox->setToolTip(QStringLiteral("在此添加说明信息，此说明信息会自动保存。"));
    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("日    期："), dayPicker);
    form->addRow(amountLabel, amountEdit);
    form->addRow(QStringLiteral("说明信息："), remarkBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(confirmCancelRow(QStringLiteral("确定"), okButton));
    setEnterKeyNext({dayPicker, amountEdit, remarkBox});
    resize(360, 180);
    connect(okButton, &QPushButton::clicked, this, &TEdtIOMoneyFrm::BitBtn1Click);
}

void TEdtIOMoneyFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running FormShow then would wipe a half-typed remark and reset the date.
    if (!event->spontaneous())
        FormShow();
}

void TEdtIOMoneyFrm::FormShow()
{
    setWindowTitle(m_mode == 0 ? QStringLiteral("其它费用收入") : QStringLiteral("其它费用支出"));
    amountLabel->setText(m_mode == 0 ? QStringLiteral("收入金额：") : QStringLiteral("支出金额："));
    dayPicker->setDate(tp::Clock::today());
    m_history = loadRemarkHistory(AppPath, CostMode(m_mode));
    remarkBox->clear();
    remarkBox->addItems(m_history);
    // Filling an empty combo box makes its first entry current, so the selection is taken back and
    // the remark starts blank.
    remarkBox->setCurrentIndex(-1);
    remarkBox->setEditText(QString());
}

void TEdtIOMoneyFrm::BitBtn1Click()
{
    const tp::Shop shop = tp::currentShop();
    tp::Outcome outcome;
    try {
        outcome = saveCostRecord(shop, AppPath, CostMode(m_mode), dayPicker->date(), amountEdit->value(),
                                 remarkBox->currentText(), m_history);
    } catch (const tp::FileWriteError& e) {
        // The record is booked; only the remark list could not be kept.
        outcome = tp::Outcome::refuse(e.message());
    }
    if (!tp::showOutcome(this, outcome))
        return;
    const int id = int(shop.db.lastInsertId());
    ClearControls(this);
    remarkBox->clear();
    remarkBox->addItems(m_history);
    remarkBox->setCurrentIndex(-1);
    remarkBox->setEditText(QString());
    amountEdit->setFocus();
    emit saved(id);
}

void TEdtIOMoneyFrm::ShowEdtIOMoney(int mode, QWidget* parent)
{
    TEdtIOMoneyFrm f(mode, parent);
    f.exec();
}
