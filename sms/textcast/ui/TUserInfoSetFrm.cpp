/*
 * Lets the user view and change the gateway account name and password. Showing the window runs
 * FormShow, which reads the stored account into the shared SmsModule and from there fills the two
 * fields. Saving goes the other way: Button1Click puts the typed values into the module, writes
 * them to the store and closes the dialog once that succeeds. The registration label opens
 * TRegUserFrm, but just while the module holds no account name, so FormShow has to run before the
 * label is clicked.
 */
#include "TUserInfoSetFrm.h"

#include "MsgBox.h"
#include "SafeFile.h"
#include "SmsModule.h"
#include "TRegUserFrm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TUserInfoSetFrm::TUserInfoSetFrm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("UserInfoSetFrm"));
    setWindowTitle(QStringLiteral("帐号设置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                   Qt::WindowTitleHint);
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    nameEdit = new QLineEdit(this);
    nameEdit->setObjectName(QStringLiteral("edtUsername"));
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("edtpsw"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("用户帐号："), nameEdit);
    form->addRow(QStringLiteral("用户密码："), passwordEdit);
    root->addLayout(form);
    auto* row = new QHBoxLayout;
    registerLabel = new QLabel(QStringLiteral("点击注册新帐号"), this);
    registerLabel->setObjectName(QStringLiteral("Label1"));
    registerLabel->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so its mouse events are caught in eventFilter.
    registerLabel->installEventFilter(this);
    saveButton = new QPushButton(QStringLiteral("保存"), this);
    saveButton->setObjectName(QStringLiteral("Button1"));
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("Button2"));
    row->addWidget(registerLabel);
    row->addStretch();
    row->addWidget(saveButton);
    row->addWidget(cancelButton);
    root->addLayout(row);
    connect(saveButton, &QPushButton::clicked, this, &TUserInfoSetFrm::Button1Click);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void TUserInfoSetFrm::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance after minimizing;
    // reloading then would overwrite what the user has typed.
    if (!e->spontaneous())
        FormShow();
}

bool TUserInfoSetFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == registerLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TUserInfoSetFrm::FormShow()
{
    tp::sms::SmsModule& module = tp::sms::SmsModule::instance();
    const tp::sms::SmsAccount stored = module.store().read();
    module.account.name = stored.name;
    module.account.password = stored.password;
    nameEdit->setText(stored.name);
    passwordEdit->setText(stored.password);
}

void TUserInfoSetFrm::Button1Click()
{
    tp::sms::SmsModule& module = tp::sms::SmsModule::instance();
    // The name loses its outer blanks, the password is kept as typed: " abc " is saved as "abc"
    // for a name but stays " abc " for a password.
    module.account.name = nameEdit->text().trimmed();
    module.account.password = passwordEdit->text();
    try {
        module.store().writeAccount(module.account.name, module.account.password);
    } catch (const tp::FileWriteError& e) {
        tp::MsgBox::error(this, e.message());
        // The dialog stays open with the typed text, so the user can try again.
        return;
    }
    tp::MsgBox::information(this, QStringLiteral("保存完成！"));
    accept();
}

void TUserInfoSetFrm::Label1Click()
{
    // The check looks at the module's account, not at the name field: a name typed but not saved
    // doesn't block registration.
    if (!tp::sms::SmsModule::instance().account.name.isEmpty()) {
        tp::MsgBox::information(this, QStringLiteral("已经注册帐号，不能重复注册！"));
        return;
    }
    TRegUserFrm reg(this);
    reg.exec();
}
