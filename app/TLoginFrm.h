#pragma once

#include "TBaseFrm.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login dialog: choose an active operator, type the password.
class TLoginFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TLoginFrm(QWidget* parent = nullptr);

    void LoadLoginOperators();
    // Work of the caller's that the login does while it compares a typed password (on another
    // thread): the entry sequence builds the main window then.
    void setWhileChecking(std::function<void()> work) { m_whileChecking = std::move(work); }
    // The login's log row is left to the caller (tp::writeLoginLog), which writes it once the main
    // window shows.
    void setLogLater(bool later) { m_logLater = later; }

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QComboBox* operatorBox = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QPushButton* loginButton = nullptr;  // 登录
    QPushButton* cancelButton = nullptr; // 取消

    bool m_loaded = false;
    bool m_logLater = false;
    std::function<void()> m_whileChecking;
};

// The lock screen: stays until the current operator types their password and unlocks.
class TLockSysFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TLockSysFrm(QWidget* parent = nullptr);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QLineEdit* passwordEdit = nullptr;
    QPushButton* unlockButton = nullptr; // 解锁

    // The close check: the typed password must be the current operator's.
    bool FormCloseQuery(bool closingWithOk);
};

// Shows the lock screen modally; returns after a successful unlock.
void ShowLockScreen();
