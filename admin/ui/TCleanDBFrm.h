#pragma once

#include "TBaseFrm.h"

class QCheckBox;

// Empties the database for a fresh start, by the chosen scopes, in one transaction.
class TCleanDBFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TCleanDBFrm(QWidget* parent = nullptr);

public slots:
    void BitBtn1Click();
    void CheckBox2Click();

private:
    QCheckBox* pointsCheck = nullptr;   // CheckBox3
    QCheckBox* businessCheck = nullptr; // CheckBox1
    QCheckBox* allCheck = nullptr;      // CheckBox2
    QPushButton* runButton = nullptr;   // BitBtn1
};
