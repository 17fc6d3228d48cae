#pragma once

#include "CardLookupFrm.h"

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
// clears itself after each change and stays open. The search is the look-up: a change is
// applied only to the member it found, or the one chosen among its matches.
class TJFChangeFrm : public tp::members::CardLookupFrm
{
    Q_OBJECT
public:
    explicit TJFChangeFrm(QWidget* parent = nullptr);
    static void ShowJFChange(QWidget* parent = nullptr);

public slots:
    void Button1Click(); // search
    void Button2Click(); // apply
    void memberChosen(int row);

protected:
    Lookup findCard(int field, const QString& text) override;
    void clearMember(int field) override;

private:
    void showMatch(int row);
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
