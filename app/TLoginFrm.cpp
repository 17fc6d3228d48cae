/*
 * Lets an operator log in, and locks the running program behind that operator's password. The
 * login dialog fills its list when first shown; its button looks the chosen operator up again,
 * hands id, name and password to tp::loginOperator, and accepts once that succeeds. The lock
 * window sends accept and reject through done(), which goes on only after FormCloseQuery has
 * matched the password against CurOperId. ShowLockScreen hides the other windows, runs the lock
 * until it ends as accepted, then shows them again.
 */
#include "TLoginFrm.h"

#include "AppGlobals.h"
#include "MsgBox.h"
#include "OperatorLogin.h"
#include "QueryRoutines.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

TLoginFrm::TLoginFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("LoginFrm"));
    setWindowTitle(QStringLiteral("操作员登录"));

    auto* banner = new QLabel(QStringLiteral("VeltroTavelo 商业管理系统"), this);
    banner->setAlignment(Qt::AlignCenter);
    banner->setFixedHeight(64);
    banner->setStyleSheet(
        QStringLiteral("QLabel { color: white; font-size: 20px; font-weight: bold; "
                       "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2b5d8a, "
                       "stop:1 #7fb2d9); }"));

    operatorBox = new QComboBox(this);
    operatorBox->setObjectName(QStringLiteral("ComboBox1"));
    operatorBox->setEditable(false);
    passwordEdit = new QLineEdit(this);
    passwordEdit->setObjectName(QStringLiteral("Edit1"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    auto* hint = new QLabel(QStringLiteral("初始用户：系统管理员，密码为空"), this);
    hint->setEnabled(false);

    loginButton = new QPushButton(QStringLiteral("登录"), this);
    loginButton->setObjectName(QStringLiteral("BitBtn1"));
    cancelButton = new QPushButton(QStringLiteral("取消"), this);
    cancelButton->setObjectName(QStringLiteral("BitBtn2"));
    connect(loginButton, &QPushButton::clicked, this, &TLoginFrm::BitBtn1Click);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout();
    grid->addWidget(new QLabel(QStringLiteral("操作员名称："), this), 0, 0);
    grid->addWidget(operatorBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("操作员密码："), this), 1, 0);
    grid->addWidget(passwordEdit, 1, 1);
    grid->addWidget(hint, 2, 1);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(loginButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->addWidget(banner);
    auto* body = new QVBoxLayout();
    body->setContentsMargins(24, 12, 24, 0);
    body->addLayout(grid);
    body->addLayout(buttons);
    layout->addLayout(body);
    setFixedSize(380, 230);
    setEnterKeyNext({operatorBox, passwordEdit});
}

// Loads the list on the first show only, so showing the dialog again keeps the choice. The cursor
// goes to the password, as an operator is already selected when the list has one.
void TLoginFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    if (!m_loaded)
        LoadLoginOperators();
    passwordEdit->setFocus();
}

// Can be called again: the old entries are cleared first and the first operator becomes the
// choice. With no operators the index stays at -1, which BitBtn1Click answers with a message.
void TLoginFrm::LoadLoginOperators()
{
    m_loaded = true;
    operatorBox->clear();
    for (const tp::LoginEntry& e : tp::loadLoginOperators())
        operatorBox->addItem(e.operName, e.operId);
    if (operatorBox->count() > 0)
        operatorBox->setCurrentIndex(0);
}

void TLoginFrm::BitBtn1Click()
{
    if (operatorBox->currentIndex() < 0) {
        tp::MsgBox::error(this, QStringLiteral("请选择操作员！"));
        return;
    }
    const QString id = operatorBox->currentData().toString();
    const QString name = operatorBox->currentText();
    // The list may be older than the table, so the operator is looked up again; with no row found,
    // the list is reloaded and the dialog stays open for another choice.
    if (!OpenQuery(QStringLiteral("select operid from operinfo where operid=:wid"), {id})) {
        tp::MsgBox::error(this, QStringLiteral("该操作员已不存在！"));
        LoadLoginOperators();
        return;
    }
    // On failure the dialog stays open with the chosen operator and the typed text as they were.
    if (!tp::loginOperator(id, name, passwordEdit->text(), m_whileChecking,
                           m_logLater ? tp::LoginLog::ByCaller : tp::LoginLog::Now)) {
        tp::MsgBox::error(this, QStringLiteral("对不起，密码错误！"));
        passwordEdit->setFocus();
        return;
    }
    setWindowTitle(QStringLiteral("正在登录....."));
    accept();
}

TLockSysFrm::TLockSysFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("LockSysFrm"));
    setWindowTitle(QStringLiteral("系统锁屏"));
    // A frameless window over the whole screen: the sale behind it cannot be read, and
    // there is no minimise or close box; only the password opens it.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    // The selectors match the object names set on the window and on the panel; rename one and its
    // colours are lost unless the selector follows.
    setStyleSheet(QStringLiteral("#LockSysFrm { background-color: #1f3a55; }"
                                 " #lockPanel { background-color: #ecf0f4; border: 1px solid #8aa4bd; }"));

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("lockPanel"));
    auto* title = new QLabel(QStringLiteral("系统处于锁定状态!"), panel);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("QLabel { font-size: 20px; font-weight: bold; color: #2b5d8a; }"));
    passwordEdit = new QLineEdit(panel);
    passwordEdit->setObjectName(QStringLiteral("LabeledEdit1"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    unlockButton = new QPushButton(QStringLiteral("解锁"), panel);
    unlockButton->setObjectName(QStringLiteral("BitBtn1"));
    unlockButton->setDefault(true);
    connect(unlockButton, &QPushButton::clicked, this, &QDialog::accept);

    auto* row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("请输入密码："), panel));
    row->addWidget(passwordEdit, 1);
    row->addWidget(unlockButton);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addWidget(title);
    layout->addSpacing(16);
    layout->addLayout(row);
    panel->setFixedSize(420, 160);

    auto* outer = new QGridLayout(this);
    outer->addWidget(panel, 0, 0, Qt::AlignCenter);
    passwordEdit->setFocus();
}

// The password is checked before closingWithOk is looked at, so a wrong one shows the message
// however the close began. The result is true only for a right password with an accepting close:
// Escape with the right password still returns false.
bool TLockSysFrm::FormCloseQuery(bool closingWithOk)
{
    if (!tp::checkOperatorPassword(CurOperId, passwordEdit->text())) {
        tp::MsgBox::error(this, QStringLiteral("操作员密码输入不正确！"), QStringLiteral("注意"));
        return false;
    }
    return closingWithOk;
}

// QDialog's accept() and reject() both end here. Returning without calling the base leaves the
// window open and exec() running.
void TLockSysFrm::done(int result)
{
    if (!FormCloseQuery(result == QDialog::Accepted))
        return;
    TBaseFrm::done(result);
}

void TLockSysFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Over the whole screen, not centred on the main window as other dialogs are.
    if (QScreen* s = screen())
        setGeometry(s->geometry());
    passwordEdit->setFocus();
}

// The restore waits for a zero timer, so it runs after this event has been handled; with this
// window as its context, the timer call is dropped if the window is destroyed first.
void TLockSysFrm::changeEvent(QEvent* event)
{
    TBaseFrm::changeEvent(event);
    // Minimised through the window manager's menu: shown again at once, over everything.
    if (event->type() == QEvent::WindowStateChange && isMinimized())
        QTimer::singleShot(0, this, [this] {
            setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
            show();
            raise();
            activateWindow();
        });
}

void TLockSysFrm::closeEvent(QCloseEvent* event)
{
    // The close box goes through the same check and never unlocks.
    FormCloseQuery(false);
    event->ignore();
}

void ShowLockScreen()
{
    TLockSysFrm frm(nullptr);
    // Cover the screen the program is on.
    if (QWidget* window = QApplication::activeWindow())
        frm.setScreen(window->screen());
    // Nothing of the program's other windows shows while it is locked, whatever the window
    // manager does with the lock: they are hidden until it opens.
    QList<QPointer<QWidget>> hidden;
    // Minimised and already hidden windows are left out, so the loop at the end does not bring up
    // what was not on view.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &frm && w->isVisible() && !w->isMinimized()) {
            // A QPointer turns null when its window is destroyed, hence the test before showing it
            // again.
            hidden << w;
            w->hide();
        }
    // Hidden by anything but the password, the lock shows again.
    do {
        frm.setWindowState(Qt::WindowFullScreen);
        // exec() also returns when the window is merely hidden. It resets the result at its start,
        // so a hide leaves it other than Accepted and the loop runs the lock again.
        frm.exec();
    } while (frm.result() != QDialog::Accepted);
    for (const QPointer<QWidget>& w : hidden)
        if (w)
            w->show();
}
