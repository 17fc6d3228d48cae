#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TButton;

// The registration window: creates a new account at the gateway.
class TRegUserFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TRegUserFrm(QWidget* parent = nullptr);

public slots:
    void Button1Click();

private:
    QLineEdit* nameEdit = nullptr;         // edtUserName
    QLineEdit* passwordEdit = nullptr;     // edtPsw
    QLineEdit* confirmationEdit = nullptr; // edtPsw2
    QLineEdit* mobileEdit = nullptr;       // edtMobile
    QLineEdit* emailEdit = nullptr;        // edtEmail
    TButton* registerButton = nullptr;     // Button1
    QPushButton* cancelButton = nullptr;   // Button2
};
