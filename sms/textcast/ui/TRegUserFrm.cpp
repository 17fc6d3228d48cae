/*
 * Builds the registration form and sends its fields to the gateway. A click on the register button
 * first runs a local check, then the gateway call, and turns the numeric result into an outcome
 * for the user. Only a successful outcome closes the dialog as accepted; after a failed check, a
 * refusal or an exception it stays open with the entries intact.
 */
#include "TRegUserFrm.h"

#include "BusyButtons.h"
#include "MsgBox.h"
#include "ShowOutcome.h"
#include "SmsGateway.h"
#include "SmsModule.h"
#include "SmsTexts.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TRegUserFrm::TRegUserFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RegUserFrm"));
    setWindowTitle(QStringLiteral("短信帐号注册"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("帐号注册"), this);
    auto* grid = new QGridLayout(group);
    // Puts the caption in column 0, the edit in column 1 and a non-empty note in column 2, and
    // returns the edit so that the caller can keep the pointer. The name becomes the edit's object
    // name.
    auto addRow = [&](int row, const QString& caption, const char* name, const QString& note) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QLatin1String(name));
        grid->addWidget(new QLabel(caption, group), row, 0);
        grid->addWidget(edit, row, 1);
        if (!note.isEmpty())
            grid->addWidget(new QLabel(note, group), row, 2);
        return edit;
    };
    nameEdit = addRow(0, QStringLiteral("账号名称："), "edtUserName",
                      QStringLiteral("（说明：账户名称不能有中文）"));
    passwordEdit =
        addRow(1, QStringLiteral("账号密码："), "edtPsw", QStringLiteral("（说明：密码长度不能少于6位）"));
    confirmationEdit = addRow(2, QStringLiteral("密码确认："), "edtPsw2", QString());
    mobileEdit = addRow(3, QStringLiteral("手机号码："), "edtMobile",
                        QStringLiteral("（说明：填写真实有效的手机号码）"));
    emailEdit =
        addRow(4, QStringLiteral("电子邮箱："), "edtEmail", QStringLiteral("（说明：由于账户密码找回）"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    confirmationEdit->setEchoMode(QLineEdit::Password);
    root->addWidget(group);
    auto* row = new QHBoxLayout;
    registerButton = new TButton(QStringLiteral("注册"), this);
    registerButton->setObjectName(QStringLiteral("Button1"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a field would
    // press one. With it off for both buttons, Enter neither registers nor cancels.
    registerButton->setAutoDefault(false);
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("Button2"));
    cancelButton->setAutoDefault(false);
    row->addStretch();
    row->addWidget(registerButton);
    row->addWidget(cancelButton);
    root->addLayout(row);
    connect(registerButton, &QPushButton::clicked, this, &TRegUserFrm::Button1Click);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TRegUserFrm::Button1Click()
{
    if (registerButton->CheckBusy())
        return;
    // Lives until the method returns, so it also spans the message boxes shown below.
    tp::sms::BusyMark busy(registerButton);
    const tp::Outcome check =
        tp::sms::checkRegistration(nameEdit->text(), passwordEdit->text(), confirmationEdit->text(),
                                   mobileEdit->text(), emailEdit->text());
    if (!check.ok) {
        tp::showOutcome(this, check);
        return;
    }
    // Settings are read and the gateway created inside the try, so a failure there is reported
    // like one from the call itself.
    try {
        const auto gateway =
            tp::GetSendWebSericeSoap(tp::sms::SmsModule::instance().store().gatewaySettings());
        // Name, mobile and email go out trimmed, the password exactly as typed: " ab " as a name
        // is sent as "ab", as a password with both spaces. The check above got all the texts
        // untrimmed.
        const int result = gateway->RegUser(nameEdit->text().trimmed(), passwordEdit->text(),
                                            mobileEdit->text().trimmed(), emailEdit->text().trimmed());
        const tp::Outcome outcome = tp::sms::registrationOutcome(result);
        tp::showOutcome(this, outcome);
        if (outcome.ok)
            accept();
    } catch (const std::exception& e) {
        tp::MsgBox::error(this, QString::fromUtf8(e.what()));
    }
}
