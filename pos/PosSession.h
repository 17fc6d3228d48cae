#pragma once

#include "GoodsEntry.h"
#include "MemberLookup.h"
#include "Outcome.h"
#include "Reckoning.h"
#include "SaleCart.h"
#include "SettlementWriter.h"
#include "UserMessage.h"

#include <QDateTime>
#include <QString>

namespace tp::pos
{

// The outcome of a member lookup, for the form to show: the messages in order, the new
// text of the member field and the member boxes, and where the focus goes.
struct MemberLookupResult {
    // Done: the member is shown and priced; focus the goods field. Refused (its messages say
    // why): focus and select the member field, where the walk-in member stands in when
    // `fellBack`; without it no member is loaded and checkout is refused. Until the lookup
    // ends it is a refusal without a member.
    tp::Outcome outcome = tp::Outcome::refuse(QString(), memberFieldName());
    bool fellBack = false;
    bool openPicker = false; // several members match: open the member picker with `pickerText`
    QString fieldText;       // new text of edtFindMem (unchanged when openPicker)
    MemberPanel panel;       // new member boxes, when panelChanged
    bool panelChanged = false;
    QString pickerText;
    bool cartRepriced = false;
};

// The outcome of the checkout checks.
struct CheckoutResult {
    // Done: all checks passed, open the settlement for `billMoney`. Its messages are every
    // message, lookup messages included, in order; its focus memberFieldName() or goodsFieldName().
    tp::Outcome outcome = tp::Outcome::refuse(QString());
    double billMoney = 0;
    bool memberLookedUp = false; // `lookup` ran: apply its field text and panel
    MemberLookupResult lookup;
    int stockRow = -1; // the line that failed the stock check
};

struct LastBill {
    double atceSBillMoney = 0;
    double atceSPay = 0;
    double atceSYH = 0;
    double atceSZL = 0;
};

// The state of the cashier page without its widgets (each step takes the shop it works on): the cart, the
// member looked up, the bill number and the last bill. The page's slots call these and show what comes back.
//
// The member that pricing, checkout, settlement and hanging use is the member of the last
// completed lookup. When the member field's text no longer names that member, the
// operations that act on the member look it up again first (as Enter would) and stop
// when that fails, so card type, balance and points never come from another member.
class PosSession
{
public:
    SaleCart& cart() { return m_cart; }
    const SaleCart& cart() const { return m_cart; }
    const SaleMember& member() const { return m_member; }
    QString billNo() const { return m_billNo; }
    const LastBill& lastBill() const { return m_lastBill; }
    // The last bill belongs to data that was replaced (a restore): its figures go.
    void forgetLastBill() { m_lastBill = {}; }

    // A new sale: the walk-in member, the next bill number, an empty cart.
    struct NewSaleResult {
        QString billNo;
        MemberLookupResult lookup;
    };
    NewSaleResult newSale(const tp::Shop& shop);
    // Esc: the form asks "确定取消当前消费吗？" first when the cart holds lines.
    bool cancelNeedsQuestion() const { return !m_cart.isEmpty(); }
    void cancelSale() { m_cart.clear(); }

    // Enter in the member field (Typed) or an exact id set by the program (Programmatic).
    // A refused member falls back to the walk-in member once; when that one cannot be loaded
    // either, its message is shown once and the lookup stops with no member.
    MemberLookupResult lookupMember(const tp::Shop& shop, const QString& fieldText, MemberMatch kind);

    // Before an operation that acts on the member: answers whether `fieldText` names the
    // member looked up, looking it up again first when it does not. `lookup` then holds
    // what the form shows.
    struct MemberCheck {
        bool ok = false;
        bool lookedUp = false;
        MemberLookupResult lookup;
    };
    MemberCheck ensureMember(const tp::Shop& shop, const QString& fieldText);

    // Enter in the goods field.
    GoodsEntryResult enterGoods(const tp::Shop& shop, const QString& fieldText, GoodsMatch kind);
    // "*", "+", "/" after a number on the current line.
    HotKeyResult lineHotKey(const tp::Shop& shop, int currentRow, QChar key, const QString& fieldText);

    // The checks of "结帐收款"/"退货结帐".
    CheckoutResult checkout(const tp::Shop& shop, const QString& memberFieldText, bool isReturn);
    // Enter in a blank goods field with lines in the cart: stock check, then the settlement.
    CheckoutResult checkoutFromGoodsField(const tp::Shop& shop, const QString& memberFieldText);

    // The settlement dialog's OK: the pending amount, the coverage check, the member check
    // and the write. On success the last-bill figures are set; the cart still holds the
    // settled lines, so the caller prints, opens the drawer, and then calls newSale().
    SettlementResult settle(const tp::Shop& shop, const QString& memberFieldText, Reckoning& reckoning,
                            const PayMode& selected, const QString& remark);

private:
    bool attempt(const tp::Shop& shop, const QString& text, MemberMatch kind, MemberLookupResult& out,
                 bool reprice);
    // The member check both checkouts start with; false (with `r` filled) stops them.
    bool checkMemberForCheckout(const tp::Shop& shop, const QString& memberFieldText, CheckoutResult& r);
    // "会员不存在，请选择会员！" and the walk-in member in its place.
    void refuseMemberForCheckout(const tp::Shop& shop, CheckoutResult& r);
    // False, with the refusal in `r`, for a bill total beyond what money columns hold.
    bool billFits(CheckoutResult& r) const;
    bool namesMember(const QString& fieldText) const;

    SaleCart m_cart;
    SaleMember m_member;
    QString m_billNo;
    LastBill m_lastBill;
    bool m_refusedWalkIn = false; // the last attempt refused the walk-in member itself
};

} // namespace tp::pos
