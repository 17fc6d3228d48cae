#pragma once

#include "TBaseFrm.h"

class QComboBox;
class QLabel;
class QPushButton;
class TZemLabeledEdit;
class TZemNumEdit;
namespace tp
{
class RecordsetModel;
}

// "会员积分增减": adds points to a member or takes them away, with a reason; the window
// clears itself after each change and stays open.
class TJFChangeFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TJFChangeFrm(QWidget* parent = nullptr);
    static void ShowJFChange(QWidget* parent = nullptr);

public slots:
    void Button1Click(); // search
    void Button2Click(); // apply
    void memberChosen(int row);

private:
    TZemLabeledEdit* searchEdit;
    QPushButton* searchButton;
    QComboBox* memberChoice;
    tp::RecordsetModel* matches;
    TZemLabeledEdit* memberIdEdit;
    TZemLabeledEdit* memberNameEdit;
    TZemLabeledEdit* documentKindEdit;
    TZemLabeledEdit* documentNumberEdit;
    QLabel* pointsPanel;
    TZemNumEdit* changeEdit;
    TZemLabeledEdit* reasonEdit;
};
