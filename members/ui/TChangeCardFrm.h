#pragma once

#include "CardLookupFrm.h"
#include "MemberMoves.h"

class QToolButton;
class TZemLabeledEdit;

// Gives a member a new card number and password; closes after the change.
class TChangeCardFrm : public tp::members::CardLookupFrm
{
    Q_OBJECT
public:
    explicit TChangeCardFrm(QWidget* parent = nullptr);
    static void ShowChangeCard(QWidget* parent = nullptr);

public slots:
    void BitBtn1Click();

signals:
    // After a change, with the new id: the list that opened the dialog refreshes.
    void saved(const QString& memid);

protected:
    Lookup findCard(int field, const QString& text) override;
    void clearMember(int field) override;

private:
    TZemLabeledEdit* findEdit;
    QToolButton* pickButton;
    TZemLabeledEdit* nameEdit;
    TZemLabeledEdit* documentKindEdit;
    TZemLabeledEdit* documentNumberEdit;
    TZemLabeledEdit* newIdEdit;
    TZemLabeledEdit* passwordEdit;
    TZemLabeledEdit* passwordAgainEdit;
};
