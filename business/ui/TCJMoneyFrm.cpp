/*
 * Runs the dialog that settles one open document, either money due from a customer or money owed
 * to a supplier. The constructor builds the widgets, FormShow words them for the mode and loads
 * the document's date, bill and open amount, and the OK click passes the entered day, amount and
 * discount to settleDocument. The outcome of that call decides whether the dialog closes. The mode
 * number is cast straight to SettleMode, so both must keep the same values.
 */
#include "TCJMoneyFrm.h"

#include "BusinessUi.h"
#include "Clock.h"
#include "Settlements.h"
#include "ShowOutcome.h"
#include "TATCurrencyEdit.h"
#include "TZemLabeledEdit.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace tp::business;
using tp::business::ui::named;

namespace
{
// The form row uses the edit's own label, so a later setCaption, as FormShow does for the party,
// changes the text shown in the form.
TZemLabeledEdit* readOnlyEdit(QWidget* parent, const char* name, const QString& caption, QFormLayout* form)
{
    auto* e = TZemLabeledEdit::create(parent, name, caption);
    e->setReadOnly(true);
    form->addRow(e->EditLabel(), e);
    return e;
}
} // namespace

// openLabel, dayLabel and amountLabel start without text because their wording depends on the
// mode; FormShow fills them in.
TCJMoneyFrm::TCJMoneyFrm(int mode, const QString& transcode, const QString& partyId, const QString& partyName,
                         QWidget* parent)
    : TBaseFrm(parent), m_mode(mode), m_transcode(transcode), m_partyId(partyId), m_partyName(partyName)
{
    setObjectName(QStringLiteral("CJMoneyFrm"));
    setProperty("tag", mode);
    auto* docBox = new QGroupBox(QStringLiteral("单据信息"), this);
    auto* docForm = new QFormLayout(docBox);
    numberEdit = readOnlyEdit(docBox, "LabeledEdit1", QStringLiteral("业务单号："), docForm);
    dateEdit = readOnlyEdit(docBox, "LabeledEdit2", QStringLiteral("欠款日期："), docForm);
    partyEdit = readOnlyEdit(docBox, "LabeledEdit3", QStringLiteral("客户名称："), docForm);
    billEdit = named<TATCurrencyEdit>(docBox, "ATCurrencyEdit1");
    billEdit->setReadOnly(true);
    docForm->addRow(QStringLiteral("帐单金额："), billEdit);
    openEdit = named<TATCurrencyEdit>(docBox, "ATCurrencyEdit4");
    openEdit->setReadOnly(true);
    openLabel = new QLabel(docBox);
    docForm->addRow(openLabel, openEdit);

    dayPicker = ui::datePicker(this, "DateTimePicker1");
    amountEdit = named<TATCurrencyEdit>(this, "ATCurrencyEdit5");
    discountEdit = named<TATCurrencyEdit>(this, "ATCurrencyEdit2");
    dayLabel = new QLabel(this);
    amountLabel = new QLabel(this);
    discountLabel = new QLabel(QStringLiteral("优惠金额："), this);
    auto* form = new QFormLayout();
    form->addRow(dayLabel, dayPicker);
    form->addRow(amountLabel, amountEdit);
    form->addRow(discountLabel, discountEdit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(docBox);
    layout->addLayout(form);
    // confirmCancelRow sets okButton, so the connect below has to come after it.
    layout->addLayout(confirmCancelRow(QStringLiteral("确定"), okButton));
    setEnterKeyNext({amountEdit, discountEdit});
    resize(380, 360);
    connect(okButton, &QPushButton::clicked, this, &TCJMoneyFrm::BitBtn1Click);
}

void TCJMoneyFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // A spontaneous show event comes from the window system, for example on restoring a minimised
    // window; reloading then would reset the day the user picked.
    if (!event->spontaneous())
        FormShow();
}

void TCJMoneyFrm::FormShow()
{
    const bool receivable = m_mode == 0;
    setWindowTitle(receivable ? QStringLiteral("应收款冲减") : QStringLiteral("应付款冲减"));
    partyEdit->setCaption(receivable ? QStringLiteral("客户名称：") : QStringLiteral("供 应 商："));
    openLabel->setText(receivable ? QStringLiteral("未收金额：") : QStringLiteral("未付金额："));
    dayLabel->setText(receivable ? QStringLiteral("收款日期：") : QStringLiteral("付款日期："));
    amountLabel->setText(receivable ? QStringLiteral("本次收款：") : QStringLiteral("本次付款："));
    // The discount can be entered in receivable mode alone; in mode 1 both the field and its label
    // are greyed.
    discountEdit->setEnabled(receivable);
    discountLabel->setEnabled(receivable);
    dayPicker->setDate(tp::Clock::today());
    numberEdit->setText(m_transcode);
    partyEdit->setText(m_partyName);
    const OpenDocument d = openDocument(tp::currentShop().db, SettleMode(m_mode), m_transcode);
    dateEdit->setText(d.day);
    billEdit->setValue(d.bill);
    openEdit->setValue(d.open);
    amountEdit->setFocus();
}

void TCJMoneyFrm::BitBtn1Click()
{
    // No amount is checked here: the values go on as entered, and a refusal comes back in the
    // outcome.
    const tp::Outcome outcome = settleDocument(tp::currentShop(), SettleMode(m_mode), m_transcode, m_partyId,
                                               dayPicker->date(), amountEdit->value(), discountEdit->value());
    if (!tp::showOutcome(this, outcome))
        return;
    accept();
}
