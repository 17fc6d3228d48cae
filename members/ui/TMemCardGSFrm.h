/*
 * A modal dialog in two steps: findCard fills the read-only member fields, then BitBtn1Click gives
 * the state chosen in stateCombo to the member the base class keeps.
 */
#pragma once

#include "CardLookupFrm.h"

class QComboBox;
class QToolButton;
class TZemLabeledEdit;

// Looks a member up by card number and sets the card's state.
class TMemCardGSFrm : public tp::members::CardLookupFrm
{
    Q_OBJECT
public:
    explicit TMemCardGSFrm(QWidget* parent = nullptr);
    static void ShowMemCardGS(QWidget* parent = nullptr);

public slots:
    void BitBtn1Click();

protected:
    Lookup findCard(int field, const QString& text) override;
    void clearMember(int field) override;

private:
    TZemLabeledEdit* findEdit;
    TZemLabeledEdit* memberIdEdit;
    TZemLabeledEdit* memberNameEdit;
    // The state read at the look-up, shown for comparison and not saved.
    TZemLabeledEdit* stateEdit;
    QComboBox* stateCombo;
};
