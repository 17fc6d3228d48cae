#pragma once

#include "CardLookupFrm.h"
#include "MemberMoves.h"

class QToolButton;
class TATCurrencyEdit;
class TZemLabeledEdit;

// Moves stored value from one stored-value card to another; closes after a transfer.
class TMemCardZZFrm : public tp::members::CardLookupFrm
{
    Q_OBJECT
public:
    explicit TMemCardZZFrm(QWidget* parent = nullptr);
    static void ShowMemCardZZ(QWidget* parent = nullptr);

public slots:
    void BitBtn1Click();

signals:
    // After a transfer, with the source's id: the list that opened the dialog refreshes.
    void saved(const QString& memid);

protected:
    Lookup findCard(int field, const QString& text) override;
    void clearMember(int field) override;

private:
    enum { Source = 0, Target = 1 };
    struct Side {
        TZemLabeledEdit* findEdit = nullptr;
        TZemLabeledEdit* idEdit = nullptr;
        TZemLabeledEdit* nameEdit = nullptr;
        TZemLabeledEdit* balanceEdit = nullptr;
    };
    QWidget* sideBox(Side& side, const QString& title, const char* findName, int tag, const char* pickName,
                     const char* idName, const char* nameName, const char* balanceName);

    Side m_sides[2];
    QToolButton* pickButtons[2] = {};
    TATCurrencyEdit* amountEdit;
};
