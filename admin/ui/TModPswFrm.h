#pragma once

#include "TBaseFrm.h"

class TZemLabeledEdit;

// The logged-in operator changes their own password.
class TModPswFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TModPswFrm(QWidget* parent = nullptr);

public slots:
    void BitBtn1Click();

private:
    TZemLabeledEdit* operatorEdit = nullptr; // ZemLabeledEdit1
    TZemLabeledEdit* oldEdit = nullptr;      // LabeledEdit1
    TZemLabeledEdit* newEdit = nullptr;      // LabeledEdit2
    TZemLabeledEdit* confirmEdit = nullptr;  // LabeledEdit3
    QPushButton* okButton = nullptr;         // BitBtn1
};
