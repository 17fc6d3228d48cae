#pragma once

#include "CardLookupFrm.h"
#include "MemberCards.h"

class QToolButton;
class TATCurrencyEdit;
class TZemLabeledEdit;

// Loads money onto a stored-value card; stays open for the next recharge. Each recharge is
// reported by saved(memid).
class TMemFillMoneyFrm : public tp::members::CardLookupFrm
{
    Q_OBJECT
public:
    explicit TMemFillMoneyFrm(QWidget* parent = nullptr);
    static void ShowMemFillMoney(QWidget* parent = nullptr);

signals:
    void saved(const QString& id);

public slots:
    void BitBtn1Click();

protected:
    Lookup findCard(int field, const QString& text) override;
    void clearMember(int field) override;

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
