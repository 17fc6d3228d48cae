#pragma once

#include "TBaseFrm.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class TATCurrencyEdit;
class TZemLabeledEdit;

// "应收款冲减" (mode 0) / "应付款冲减" (mode 1): settles one open document. Closes with OK
// only after a settlement that committed; a refusal or a database error is shown and the
// dialog stays open.
class TCJMoneyFrm : public TBaseFrm
{
    Q_OBJECT
public:
    TCJMoneyFrm(int mode, const QString& transcode, const QString& partyId, const QString& partyName,
                QWidget* parent = nullptr);

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    int m_mode;
    QString m_transcode;
    QString m_partyId;
    QString m_partyName;
    TZemLabeledEdit* numberEdit = nullptr;
    TZemLabeledEdit* dateEdit = nullptr;
    TZemLabeledEdit* partyEdit = nullptr;
    TATCurrencyEdit* billEdit = nullptr;
    TATCurrencyEdit* openEdit = nullptr;
    QLabel* openLabel = nullptr;
    QLabel* dayLabel = nullptr;
    QDateEdit* dayPicker = nullptr;
    QLabel* amountLabel = nullptr;
    TATCurrencyEdit* amountEdit = nullptr;
    QLabel* discountLabel = nullptr;
    TATCurrencyEdit* discountEdit = nullptr;
    QPushButton* okButton = nullptr;
};
