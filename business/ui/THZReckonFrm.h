#pragma once

#include "TBaseFrm.h"

class QDateEdit;
class QGroupBox;
class QLabel;
class TATCurrencyEdit;
class TZemLabeledEdit;

// "汇总收款" (mode 0) / "汇总付款" (mode 1): finds a member or supplier with its total open
// amount and spreads one amount over its open documents, oldest first. Closes with OK only
// after a settlement that committed.
class THZReckonFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit THZReckonFrm(int mode, QWidget* parent = nullptr);

    static int ShowHZReckon(int mode, QWidget* parent);

public slots:
    void BitBtn1Click(); // find
    void BitBtn2Click(); // settle

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    int m_mode;
    TZemLabeledEdit* searchEdit = nullptr;
    QPushButton* findButton = nullptr;
    QGroupBox* partyBox = nullptr;
    TZemLabeledEdit* partyIdEdit = nullptr;
    TZemLabeledEdit* partyNameEdit = nullptr;
    QLabel* totalLabel = nullptr;
    TATCurrencyEdit* totalEdit = nullptr;
    QLabel* dayLabel = nullptr;
    QDateEdit* dayPicker = nullptr;
    QLabel* amountLabel = nullptr;
    TATCurrencyEdit* amountEdit = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;
};
