#pragma once

#include "MemberLookup.h"
#include "Outcome.h"
#include "UserMessage.h"

#include <QList>
#include <QString>

namespace tp::pos
{

struct PayMode {
    QString pmid;
    QString paymode; // name; "现金" and "会员卡" are recognised by name
};

// One row of the pay list: the part of the payments in that mode that settles the bill.
struct PayRow {
    QString paymode;
    double paymoney = 0;
    QString pmid;
};

// The pay modes in the order of their ids.
QList<PayMode> LoadPayModes(tp::Connection& db);

// The figures of the settlement dialog, kept in step as the cashier works:
//   B bill, D discount, A amount being entered, R received, C change = R + A + D - B.
// The pay list's sum S never exceeds B - D: an amount that over-pays joins the list cut
// down by the change it causes. The list always holds what the document is paid:
// S = min(R, B - D) after every Enter and every deletion, so the document's factmoney
// equals the pay rows.
class Reckoning
{
public:
    // Opens for the bill of the cart and the member looked up, under the shop's settings.
    Reckoning(double billMoney, bool isReturn, const SaleMember& member, const tp::Settings& settings);

    bool isReturn() const { return m_isReturn; }
    const SaleMember& member() const { return m_member; }
    double billMoney() const { return m_billMoney; }
    double discount() const { return m_discount; }
    double amount() const { return m_amount; }
    double received() const { return m_received; }
    double change() const { return m_change; }
    const QList<PayRow>& payList() const { return m_rows; }
    double payListSum() const;
    // The pay mode preselected when the dialog opens: the second one for a member whose card
    // is not a discount card, else the first.
    int initialPayModeIndex(int payModeCount) const;

    // Value changes of the amount and the discount boxes; a value money columns cannot hold
    // changes nothing.
    void setAmount(double a);
    void setDiscount(double d);
    // Leaving the discount box: a refusal when D is below 0 or not below B.
    tp::UserMessages leaveDiscount() const;

    // Enter in the amount box with the selected pay mode: refusals come back as messages
    // and change nothing. A negative amount is refused on a bill of 0 or more.
    tp::UserMessages enter(const PayMode& mode);
    // Delete in the pay list: what was handed over in the row's pay mode leaves the amount
    // received; the other amounts stay and settle the bill again in the order entered.
    void deletePayRow(int row);

    // "此单欠款": checking it may be refused.
    bool creditEnabled() const { return m_creditEnabled; }
    bool credit() const { return m_credit; }
    tp::UserMessages setCredit(bool checked);
    // "打印小票"
    bool print() const { return m_print; }
    void setPrint(bool on) { m_print = on; }
    // "找零转充值": enabled by Enter with cash for a stored-value member when there is change.
    bool changeToCardEnabled() const { return m_changeToCardEnabled; }
    bool changeToCard() const { return m_changeToCard; }
    void setChangeToCard(bool on);

    // Settling steps before the write: a pending amount is entered with the selected mode
    // (its refusals are shown and settling goes on), then the bill must be covered unless it
    // is a credit sale. A refusal stops; its messages say why.
    tp::Outcome confirm(const PayMode& selected);

    // The document's paid part: min(R, B - D).
    double factMoney() const;

    // Set once the document is committed; a settled reckoning is never written again.
    bool settled() const { return m_settled; }
    void markSettled() { m_settled = true; }

private:
    // An amount as entered with its pay mode.
    struct Tender {
        PayMode mode;
        double amount = 0;
    };
    void changed();
    // Step 5 of Enter: the part of `a` that settles the bill joins the mode's row; R grows by `a`.
    void take(const PayMode& mode, double a);

    bool m_isReturn;
    SaleMember m_member;
    double m_billMoney = 0, m_discount = 0, m_amount = 0, m_received = 0, m_change = 0;
    QList<PayRow> m_rows;
    QList<Tender> m_tenders; // every amount entered that was taken, in order
    bool m_qkSale = false;
    bool m_changeToFill = false;
    bool m_creditEnabled = false;
    bool m_credit = false;
    bool m_print = false;
    bool m_changeToCardEnabled = false;
    bool m_changeToCard = false;
    bool m_settled = false;
};

} // namespace tp::pos
