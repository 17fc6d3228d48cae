#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The account dialog: the gateway account name and password of this user.
class TUserInfoSetFrm : public QDialog
{
    Q_OBJECT
public:
    explicit TUserInfoSetFrm(QWidget* parent = nullptr);

public slots:
    void FormShow();
    void Button1Click();
    void Label1Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* registerLabel = nullptr;     // Label1
    QLineEdit* nameEdit = nullptr;       // edtUsername
    QLineEdit* passwordEdit = nullptr;   // edtpsw
    QPushButton* saveButton = nullptr;   // Button1
    QPushButton* cancelButton = nullptr; // Button2
};
