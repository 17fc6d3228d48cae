#pragma once

#include "TBaseFrm.h"

class QComboBox;
class QDateEdit;
class QLabel;
class TATCurrencyEdit;

// "其它费用收入" (mode 0) / "其它费用支出" (mode 1): books one record at a time and stays
// open for the next; the remark is offered again from the mode's history file.
class TEdtIOMoneyFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TEdtIOMoneyFrm(int mode, QWidget* parent = nullptr);

    static void ShowEdtIOMoney(int mode, QWidget* parent);

signals:
    void saved(int id);

public slots:
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();

    int m_mode;
    QStringList m_history;
    QDateEdit* dayPicker = nullptr;
    QLabel* amountLabel = nullptr;
    TATCurrencyEdit* amountEdit = nullptr;
    QComboBox* remarkBox = nullptr;
    QPushButton* okButton = nullptr;
};
