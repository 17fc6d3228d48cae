#pragma once

#include "TBaseFrm.h"

class QComboBox;
class QToolButton;
class TZemLabeledEdit;

// Looks a member up by card number and sets the card's state.
class TMemCardGSFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TMemCardGSFrm(QWidget* parent = nullptr);
    static void ShowMemCardGS(QWidget* parent = nullptr);

public slots:
    void lookup();
    void SpeedButton1Click();
    void BitBtn1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TZemLabeledEdit* findEdit;
    TZemLabeledEdit* memberIdEdit;
    TZemLabeledEdit* memberNameEdit;
    TZemLabeledEdit* stateEdit;
    QComboBox* stateCombo;
};
