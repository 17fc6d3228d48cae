#pragma once

#include "MemberCards.h"
#include "TBaseFrm.h"

class QToolButton;
class TATCurrencyEdit;
class TZemLabeledEdit;

// Loads money onto a stored-value card; stays open for the next recharge.
class TMemFillMoneyFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TMemFillMoneyFrm(QWidget* parent = nullptr);
    static void ShowMemFillMoney(QWidget* parent = nullptr);

public slots:
    void lookup();
    void SpeedButton1Click();
    void BitBtn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TZemLabeledEdit* findEdit;
    QToolButton* pickButton;
    TZemLabeledEdit* memberIdEdit;
    TZemLabeledEdit* memberNameEdit;
    TZemLabeledEdit* balanceEdit;
    TZemLabeledEdit* schemeEdit;
    TZemLabeledEdit* schemeRemarkEdit;
    TATCurrencyEdit* amountEdit;
    tp::members::RechargeMember m_member; // the last successful look-up
};
