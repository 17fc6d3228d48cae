/*
 * Runs the main sending window: recipients are listed, ticked and copied into a phone list, which
 * is then submitted with the message through one gateway object. Account data lives in the shared
 * SmsModule; FormShow() loads it from the store on each showing, and the balance and submit
 * handlers read it from there. Rows from the recipient source and from the import form both go
 * through appendRecipient(). The edited signature is written back once when the window closes, by
 * done() or, failing that, by the destructor.
 */
#include "TSendSMSFrm.h"

#include "BusyButtons.h"
#include "DesktopPrograms.h"
#include "MsgBox.h"
#include "SafeFile.h"
#include "ShowOutcome.h"
#include "SmsModule.h"
#include "SmsTexts.h"
#include "TAEditPanel.h"
#include "TImportFrm.h"
#include "TUserInfoSetFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// Returns the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <typename W> W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

TToolButton* toolButton(QToolBar* bar, const char* name, const QString& caption)
{
    auto* b = named(new TToolButton(bar), name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
}

} // namespace

TSendSMSFrm::TSendSMSFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SendSMSFrm"));
    setWindowTitle(QStringLiteral("VeltroTavelo短信群发系统"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    auto* root = new QVBoxLayout(this);

    auto* bar = new QToolBar(this);
    accountButton = toolButton(bar, "ToolButton1", QStringLiteral("帐号设置"));
    balanceButton = toolButton(bar, "ToolButton2", QStringLiteral("余额查询"));
    rechargeButton = toolButton(bar, "ToolButton3", QStringLiteral("帐号充值"));
    submitButton = toolButton(bar, "ToolButton4", QStringLiteral("提交短信"));
    closeButton = toolButton(bar, "ToolButton5", QStringLiteral("退出"));
    auto* rechargeMenu = new QMenu(rechargeButton);
    // One slot serves all amounts and tells them apart by the tag property: 50 gives the caption
    // 充值50元, the object name N50 and tag 50. N5001Click depends on that tag.
    for (int yuan : {10, 50, 100, 200, 500}) {
        QAction* a = rechargeMenu->addAction(QStringLiteral("充值%1元").arg(yuan));
        a->setObjectName(QStringLiteral("N%1").arg(yuan));
        a->setProperty("tag", yuan);
        connect(a, &QAction::triggered, this, &TSendSMSFrm::N5001Click);
    }
    rechargeButton->setMenu(rechargeMenu);
    // InstantPopup opens the menu on a press, so the button needs no clicked handler of its own.
    rechargeButton->setPopupMode(QToolButton::InstantPopup);
    root->addWidget(bar);

    auto* panels = new QHBoxLayout;
    accountPanel = named(new TAEditPanel(this), "AEditPanel2");
    accountPanel->setLabelCaption(QStringLiteral("帐号名称："));
    balancePanel = named(new TAEditPanel(this), "AEditPanel1");
    balancePanel->setLabelCaption(QStringLiteral("帐号余额："));
    panels->addWidget(accountPanel);
    panels->addWidget(balancePanel);
    root->addLayout(panels);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* filter = new QGroupBox(QStringLiteral("过滤选项"), this);
    auto* filterRow = new QHBoxLayout(filter);
    queryCombo = named(new QComboBox(filter), "ComboBox1");
    // Placeholders until the first showing: FormShow clears them and takes the names from the
    // recipient source.
    queryCombo->addItems({QStringLiteral("所有会员"), QStringLiteral("今天生日会员")});
    filterRow->addWidget(queryCombo);
    left->addWidget(filter);
    auto* listBar = new QHBoxLayout;
    addToListButton = named(new QToolButton(this), "SpeedButton2");
    addToListButton->setText(QStringLiteral("添加到发送列表"));
    importButton = named(new QToolButton(this), "SpeedButton3");
    importButton->setText(QStringLiteral("导入从EXCEL"));
    selectAllBox = named(new QCheckBox(QStringLiteral("全选"), this), "CheckBox2");
    listBar->addWidget(addToListButton);
    listBar->addWidget(importButton);
    listBar->addStretch();
    listBar->addWidget(selectAllBox);
    left->addLayout(listBar);
    recipientList = named(new QListWidget(this), "CheckListBox1");
    recipientList->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    left->addWidget(recipientList, 1);
    body->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    messageGroup = named(new QGroupBox(QStringLiteral("短信内容（当前字数：0个）"), this), "GroupBox1");
    auto* messageBox = new QVBoxLayout(messageGroup);
    messageEdit = named(new QPlainTextEdit(messageGroup), "Memo1");
    messageBox->addWidget(messageEdit, 1);
    auto* timeRow = new QHBoxLayout;
    timedBox = named(new QCheckBox(QStringLiteral("定时发送"), messageGroup), "CheckBox1");
    sendDateEdit = named(new QDateTimeEdit(messageGroup), "DateTimePicker1");
    sendDateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    sendDateEdit->setCalendarPopup(true);
    sendTimeEdit = named(new QTimeEdit(messageGroup), "DateTimePicker2");
    sendTimeEdit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    timeRow->addWidget(timedBox);
    timeRow->addWidget(sendDateEdit);
    timeRow->addWidget(sendTimeEdit);
    timeRow->addStretch();
    messageBox->addLayout(timeRow);
    auto* signRow = new QHBoxLayout;
    signRow->addWidget(new QLabel(QStringLiteral("签名："), messageGroup));
    signatureEdit = named(new QLineEdit(messageGroup), "LabeledEdit1");
    signRow->addWidget(signatureEdit, 1);
    messageBox->addLayout(signRow);
    auto* phraseRow = new QHBoxLayout;
    phraseRow->addWidget(new QLabel(QStringLiteral("常用短语："), messageGroup));
    phrasesCombo = named(new QComboBox(messageGroup), "ComboBox2");
    editPhrasesButton = named(new QToolButton(messageGroup), "SpeedButton1");
    editPhrasesButton->setText(QStringLiteral("编辑"));
    phraseRow->addWidget(phrasesCombo, 1);
    phraseRow->addWidget(editPhrasesButton);
    messageBox->addLayout(phraseRow);
    right->addWidget(messageGroup, 1);
    auto* phoneGroup =
        new QGroupBox(QStringLiteral("手机号码（最多1000个手机号码，手机号码间用英文“,”分隔）"), this);
    auto* phoneBox = new QVBoxLayout(phoneGroup);
    phoneListEdit = named(new QPlainTextEdit(phoneGroup), "Memo2");
    phoneBox->addWidget(phoneListEdit);
    right->addWidget(phoneGroup, 1);
    body->addLayout(right, 1);
    root->addLayout(body, 1);
    resize(860, 560);

    // activated and clicked fire on user action only. FormShow can therefore refill the combo box
    // without loading the list twice, as currentIndexChanged would.
    connect(queryCombo, &QComboBox::activated, this, &TSendSMSFrm::ComboBox1Change);
    connect(selectAllBox, &QCheckBox::clicked, this, &TSendSMSFrm::CheckBox2Click);
    connect(addToListButton, &QToolButton::clicked, this, &TSendSMSFrm::SpeedButton2Click);
    connect(importButton, &QToolButton::clicked, this, &TSendSMSFrm::SpeedButton3Click);
    connect(messageEdit, &QPlainTextEdit::textChanged, this, &TSendSMSFrm::Memo1Change);
    connect(sendTimeEdit, &QTimeEdit::timeChanged, this, &TSendSMSFrm::DateTimePicker2Change);
    connect(accountButton, &QToolButton::clicked, this, &TSendSMSFrm::ToolButton1Click);
    connect(balanceButton, &QToolButton::clicked, this, &TSendSMSFrm::ToolButton2Click);
    connect(submitButton, &QToolButton::clicked, this, &TSendSMSFrm::ToolButton4Click);
    connect(closeButton, &QToolButton::clicked, this, &TSendSMSFrm::ToolButton5Click);

    // Read once: the gateway object and the payment page base serve all later handlers of this
    // window.
    const tp::GatewaySettings gateway = tp::sms::SmsModule::instance().store().gatewaySettings();
    m_gateway = tp::GetSendWebSericeSoap(gateway);
    m_payPageBase = gateway.payPageBase;
}

// A destructor is noexcept by default, so an exception leaving it would end the program. After a
// normal close done() has already run FormDestroy, and this call returns at once.
TSendSMSFrm::~TSendSMSFrm()
{
    try {
        FormDestroy();
    } catch (...) {
    }
}

void TSendSMSFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. Skipping them keeps the user's choices, which FormShow would reset.
    if (!e->spontaneous())
        FormShow();
}

void TSendSMSFrm::FormShow()
{
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    const QDateTime now = QDateTime::currentDateTime();
    sendDateEdit->setDateTime(now);
    {
        // Without the blocker setTime would run DateTimePicker2Change, although the date edit
        // already holds this moment.
        const QSignalBlocker block(sendTimeEdit);
        sendTimeEdit->setTime(now.time());
    }
    queryCombo->clear();
    if (tp::sms::RecipientSource* source = tp::sms::SmsModule::instance().recipientSource())
        queryCombo->addItems(source->queryNames());
    // Matches the LoadData(0) that follows. Without a recipient source both the combo box and the
    // list end up empty.
    queryCombo->setCurrentIndex(0);
    LoadData(0);
    tp::sms::SmsModule& module = tp::sms::SmsModule::instance();
    // Replaces the shared account with what is stored, before the captions are filled from it.
    // Later handlers use this copy, not the store.
    module.account = module.store().read();
    accountPanel->setLabValueCaption(module.account.name);
    signatureEdit->setText(module.account.signature);
    // Re-arms FormDestroy, so a window shown again can save its signature again.
    m_signatureWritten = false;
}

// Rebuilds the list from the source's rows for the query index. Clearing drops imported recipients
// and all ticks too. Updates are off meanwhile, so the list does not repaint for each row.
void TSendSMSFrm::LoadData(int index)
{
    QVector<tp::sms::RecipientItem> rows;
    if (tp::sms::RecipientSource* source = tp::sms::SmsModule::instance().recipientSource())
        rows = source->rows(index);
    recipientList->setUpdatesEnabled(false);
    recipientList->clear();
    for (const tp::sms::RecipientItem& r : rows)
        appendRecipient(r.mobile, r.name);
    recipientList->setUpdatesEnabled(true);
}

// Passing the list to the item's constructor appends the item and gives the list ownership. The
// bare mobile number is kept under Qt::UserRole, so SpeedButton2Click need not parse it out of the
// display text. Duplicates are not looked for: adding a number twice gives two rows.
void TSendSMSFrm::appendRecipient(const QString& mobile, const QString& name)
{
    auto* item = new QListWidgetItem(tp::sms::recipientItemText(mobile, name), recipientList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, mobile);
}

void TSendSMSFrm::ComboBox1Change(int index)
{
    LoadData(index);
}

// Covers the rows present now, imported ones included; rows added later start unticked whatever
// this box shows.
void TSendSMSFrm::CheckBox2Click(bool checked)
{
    for (int i = 0; i < recipientList->count(); ++i)
        recipientList->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Collects the ticked numbers in list order and replaces the whole phone text, so numbers typed
// there by hand are lost.
void TSendSMSFrm::SpeedButton2Click()
{
    QStringList numbers;
    for (int i = 0; i < recipientList->count(); ++i)
        if (recipientList->item(i)->checkState() == Qt::Checked)
            numbers << recipientList->item(i)->data(Qt::UserRole).toString();
    phoneListEdit->setPlainText(tp::sms::joinPhones(numbers));
}

void TSendSMSFrm::SpeedButton3Click()
{
    // exec() blocks until the form closes, so the captured this outlives the callback. Each
    // imported contact becomes an unticked row after the existing ones.
    TImportFrm import(this,
                      [this](const QString& mobile, const QString& name) { appendRecipient(mobile, name); });
    import.exec();
}

void TSendSMSFrm::Memo1Change()
{
    messageGroup->setTitle(tp::sms::messageCountCaption(messageEdit->toPlainText()));
}

// Copies the chosen time into the date edit, which displays only the date but holds both.
// Submission reads the moment from that edit alone: picking 08:30:00 here makes it 08:30:00 on the
// date already selected.
void TSendSMSFrm::DateTimePicker2Change()
{
    sendDateEdit->setDateTime(QDateTime(sendDateEdit->date(), sendTimeEdit->time()));
}

void TSendSMSFrm::ToolButton1Click()
{
    TUserInfoSetFrm dialog(this);
    // Only the name needs refreshing: the balance and submit handlers take name and password from
    // the shared account at the time of the click.
    if (dialog.exec() == QDialog::Accepted)
        accountPanel->setLabValueCaption(tp::sms::SmsModule::instance().account.name);
}

void TSendSMSFrm::ToolButton2Click()
{
    if (balanceButton->CheckBusy())
        return;
    tp::sms::BusyMark busy(balanceButton);
    const tp::sms::SmsAccount& account = tp::sms::SmsModule::instance().account;
    try {
        const QString answer = m_gateway->GetSmsNum(account.name, account.password);
        // The gateway's answer is both the status and the balance text: it is judged first and
        // shown as it stands if accepted. On a refusal or an exception the panel keeps its earlier
        // balance.
        const tp::Outcome outcome = tp::sms::balanceOutcome(answer);
        if (!outcome.ok)
            tp::showOutcome(this, outcome);
        else
            balancePanel->setLabValueCaption(answer);
    } catch (const std::exception& e) {
        tp::MsgBox::error(this, QString::fromUtf8(e.what()));
    }
}

void TSendSMSFrm::N5001Click()
{
    // sender() is null when the slot is called directly and not by a signal; the amount is then 0
    // and goes to payPageAddress like any other.
    const int yuan = sender() ? sender()->property("tag").toInt() : 0;
    const tp::sms::PayPage page =
        tp::sms::payPageAddress(m_payPageBase, accountPanel->LabValueCaption(), yuan);
    if (!page.outcome.ok) {
        tp::showOutcome(this, page.outcome);
        return;
    }
    // FullyEncoded percent-encodes characters such as Chinese ones, so an account name in the
    // address reaches the desktop in plain ASCII.
    tp::openWithDesktop(page.url.toString(QUrl::FullyEncoded));
}

void TSendSMSFrm::ToolButton4Click()
{
    if (submitButton->CheckBusy())
        return;
    tp::sms::BusyMark busy(submitButton);
    const QString message = messageEdit->toPlainText();
    const QString phones = phoneListEdit->toPlainText();
    // Must pass before anything is sent; a refusal leaves message, phones and signature as typed
    // for correction. The same three texts then go into the request.
    const tp::Outcome check = tp::sms::checkSubmission(message, phones, signatureEdit->text());
    if (!check.ok) {
        tp::showOutcome(this, check);
        return;
    }
    // The date edit's moment is passed even when timed sending is off; the checkbox state goes
    // with it to tell the two cases apart.
    const tp::sms::SendRequest r = tp::sms::sendRequest(message, phones, signatureEdit->text(),
                                                        timedBox->isChecked(), sendDateEdit->dateTime());
    const tp::sms::SmsAccount& account = tp::sms::SmsModule::instance().account;
    try {
        const int result =
            m_gateway->SendMsg(r.phones, r.msg, account.name, account.password, r.ds, r.sendtime, r.tongdao);
        tp::MsgBox::information(this, tp::sms::sendResultText(result));
    } catch (const std::exception& e) {
        tp::MsgBox::error(this, QString::fromUtf8(e.what()));
    }
}

void TSendSMSFrm::ToolButton5Click()
{
    close();
}

// Accepting, rejecting and close() all end here, since QDialog turns a close event into reject().
// A failed write of the signature is reported, but the window still closes.
void TSendSMSFrm::done(int result)
{
    try {
        FormDestroy();
    } catch (const tp::FileWriteError& e) {
        tp::MsgBox::error(this, e.message());
    }
    QDialog::done(result);
}

void TSendSMSFrm::FormDestroy()
{
    if (m_signatureWritten)
        return;
    // Set before the write, so a write that fails in done() is not tried again by the destructor.
    m_signatureWritten = true;
    tp::sms::SmsModule& module = tp::sms::SmsModule::instance();
    const QString edited = signatureEdit->text().trimmed();
    if (!tp::sms::signatureNeedsWrite(module.account.signature, edited))
        return;
    module.store().writeSignature(edited);
    // Follows the write, so if that throws, the shared account keeps the signature that was
    // loaded.
    module.account.signature = edited;
}
