/*
 * Carries a sale from member lookup to settled bill. A lookup sets m_member, whose rebates price
 * the cart, and both checkouts start by making sure the member field still names that member. A
 * passed checkout answers the bill total; settle() takes the Reckoning opened for it, checks the
 * member again, confirms the payment and hands bill number, cart and member to the settlement
 * writer. The cart still holds its lines after that, so newSale() has to follow before the next
 * sale.
 */
#include "PosSession.h"

#include "Clock.h"
#include "DocNumber.h"
#include "TypedNumber.h"

namespace tp::pos
{

PosSession::NewSaleResult PosSession::newSale(const tp::Shop& shop)
{
    NewSaleResult r;
    r.billNo = tp::nextDocumentNumber(shop.db, tp::DocKind::Sale, tp::Clock::now());
    MemberLookupResult lookup;
    lookup.fieldText = walkInMemberId();
    // The cart is emptied right after, so it is not repriced for the walk-in member.
    if (!attempt(shop, walkInMemberId(), MemberMatch::Programmatic, lookup, false)) {
        // The sale opens even without a walk-in member. m_member.valid is then false, so
        // namesMember() fails and a checkout looks the member up again before it goes on.
        m_member = SaleMember();
        lookup.fellBack = false;
        lookup.fieldText = walkInMemberId();
        lookup.panel = MemberPanel();
        lookup.panel.edtFindMem = walkInMemberId();
        lookup.panelChanged = true;
    }
    r.lookup = lookup;
    // Assigned only after the lookup: an exception from it, such as a birthday that is no date,
    // leaves the old bill number and cart in place.
    m_billNo = r.billNo;
    m_cart.clear();
    return r;
}

bool PosSession::attempt(const tp::Shop& shop, const QString& text, MemberMatch kind, MemberLookupResult& out,
                         bool reprice)
{
    // Cleared on each attempt, so the flag speaks of this one alone; lookupMember() reads it
    // before it tries the walk-in member.
    m_refusedWalkIn = false;
    const QList<MemberRow> rows = findMembers(shop.db, text, kind);
    if (rows.isEmpty()) {
        out.outcome.messages << tp::UserMessage::error(QStringLiteral("没有此会员信息！"));
        return false;
    }
    if (rows.size() > 1) {
        // True keeps lookupMember() from falling back, while outcome.ok stays false and m_member
        // stays as it was, so ensureMember() still stops a checkout.
        out.openPicker = true;
        out.outcome.focus.clear(); // the picker takes it
        out.pickerText = text;
        return true;
    }
    const MemberRow& row = rows.first();
    if (row.state != QStringLiteral("正常")) {
        // A typed name or mobile number may have found the walk-in member, so the id in the row
        // decides, not the text.
        m_refusedWalkIn = row.memid.trimmed() == walkInMemberId();
        out.outcome.messages << tp::UserMessage::error(
            QStringLiteral("此会员状态为%1，不能继续！").arg(row.state));
        return false;
    }
    // A birthday that is no date stops here, before anything of the member is taken over.
    out.outcome.messages << memberNotices(shop.settings, row);
    out.panel = panelFor(row);
    out.panelChanged = true;
    // The field now shows the id, whatever was typed, so namesMember() recognises it later without
    // another query.
    out.fieldText = row.memid;
    m_member = stateFor(shop.settings, row);
    out.outcome.ok = true;
    out.outcome.focus = goodsFieldName();
    if (reprice && !m_cart.isEmpty()) {
        repriceCart(shop.db, m_cart, m_member.rebates(), PricingRules::fromSettings(shop.settings));
        out.cartRepriced = true;
    }
    return true;
}

MemberLookupResult PosSession::lookupMember(const tp::Shop& shop, const QString& fieldText, MemberMatch kind)
{
    MemberLookupResult r;
    r.fieldText = fieldText;
    if (attempt(shop, fieldText, kind, r, true))
        return r;
    // Refused: the walk-in member instead - once. When the walk-in member itself is the
    // one refused, or cannot be loaded, there is nothing to fall back to.
    const bool wasWalkIn = m_refusedWalkIn || fieldText.trimmed() == walkInMemberId();
    if (!wasWalkIn && attempt(shop, walkInMemberId(), MemberMatch::Programmatic, r, true)) {
        // Still a refusal of the member typed: the walk-in member only stands in.
        r.outcome.ok = false;
        r.outcome.focus = memberFieldName();
        r.fellBack = true;
        r.openPicker = false;
        return r;
    }
    m_member = SaleMember();
    r.fieldText = walkInMemberId();
    r.panel = MemberPanel();
    r.panel.edtFindMem = walkInMemberId();
    r.panelChanged = true;
    return r;
}

bool PosSession::namesMember(const QString& fieldText) const
{
    // Only the id counts: for member "A01" the text " a01 " passes, while the member's name or
    // mobile number leads to a new lookup.
    return m_member.valid && fieldText.trimmed().compare(m_member.memid, Qt::CaseInsensitive) == 0;
}

PosSession::MemberCheck PosSession::ensureMember(const tp::Shop& shop, const QString& fieldText)
{
    MemberCheck c;
    if (namesMember(fieldText)) {
        c.ok = true;
        return c;
    }
    c.lookedUp = true;
    c.lookup = lookupMember(shop, fieldText, MemberMatch::Typed);
    c.ok = c.lookup.outcome.ok;
    return c;
}

GoodsEntryResult PosSession::enterGoods(const tp::Shop& shop, const QString& fieldText, GoodsMatch kind)
{
    // Qualified because the method's own name hides the free function here. With no member loaded
    // both rebates are 1.0.
    return tp::pos::enterGoods(shop.db, m_cart, fieldText, kind, m_member.rebates(),
                               PricingRules::fromSettings(shop.settings), shop.settings.bgoodsmerger);
}

HotKeyResult PosSession::lineHotKey(const tp::Shop& shop, int currentRow, QChar key, const QString& fieldText)
{
    return applyLineHotKey(shop, m_cart, currentRow, key, fieldText);
}

bool PosSession::billFits(CheckoutResult& r) const
{
    // Lines that each fit can still add up to a bill no money column holds exactly.
    if (tp::isAdmissibleNumber(m_cart.billTotal()))
        return true;
    r.outcome.messages << tp::UserMessage::error(QStringLiteral("帐单金额超出范围，不能结帐！"));
    r.outcome.focus = goodsFieldName();
    return false;
}

void PosSession::refuseMemberForCheckout(const tp::Shop& shop, CheckoutResult& r)
{
    r.outcome.messages << tp::UserMessage::error(QStringLiteral("会员不存在，请选择会员！"));
    r.memberLookedUp = true;
    // Loads the walk-in member and reprices the cart for it, but the checkout stays refused, so
    // the cashier has to start it again.
    r.lookup = lookupMember(shop, walkInMemberId(), MemberMatch::Programmatic);
    r.outcome.messages << r.lookup.outcome.messages;
    r.outcome.focus = memberFieldName();
}

bool PosSession::checkMemberForCheckout(const tp::Shop& shop, const QString& memberFieldText,
                                        CheckoutResult& r)
{
    // A blank field names no member (looking it up would match every member).
    if (memberFieldText.trimmed().isEmpty()) {
        refuseMemberForCheckout(shop, r);
        return false;
    }
    const MemberCheck mc = ensureMember(shop, memberFieldText);
    if (mc.lookedUp) {
        r.memberLookedUp = true;
        r.lookup = mc.lookup;
        r.outcome.messages << mc.lookup.outcome.messages;
    }
    if (!mc.ok)
        r.outcome.focus = memberFieldName();
    return mc.ok;
}

CheckoutResult PosSession::checkout(const tp::Shop& shop, const QString& memberFieldText, bool isReturn)
{
    CheckoutResult r;
    if (!checkMemberForCheckout(shop, memberFieldText, r))
        return r;
    // ensureMember() asks no database while the field names the loaded member, so a member deleted
    // or no longer active since the lookup is caught here.
    if (!MemberExistsActive(shop.db, m_member.memid)) {
        refuseMemberForCheckout(shop, r);
        return r;
    }
    if (m_cart.isEmpty()) {
        r.outcome.messages << tp::UserMessage::error(QStringLiteral("没有要结帐的数据！"));
        r.outcome.focus = goodsFieldName();
        return r;
    }
    // A return brings goods in rather than taking them out, so stock cannot stop it.
    if (!isReturn) {
        const StockCheckResult sc = CheckCartStock(shop.db, m_cart, shop.settings.bzerosale);
        if (!sc.ok) {
            r.outcome.messages << sc.messages;
            r.stockRow = sc.row;
            return r;
        }
    }
    if (!billFits(r))
        return r;
    r.outcome.ok = true;
    r.billMoney = m_cart.billTotal();
    return r;
}

CheckoutResult PosSession::checkoutFromGoodsField(const tp::Shop& shop, const QString& memberFieldText)
{
    CheckoutResult r;
    if (!checkMemberForCheckout(shop, memberFieldText, r))
        return r;
    const StockCheckResult sc = CheckCartStock(shop.db, m_cart, shop.settings.bzerosale);
    if (!sc.ok) {
        r.outcome.messages << sc.messages;
        r.stockRow = sc.row;
        return r;
    }
    if (!billFits(r))
        return r;
    r.outcome.ok = true;
    r.billMoney = m_cart.billTotal();
    return r;
}

SettlementResult PosSession::settle(const tp::Shop& shop, const QString& memberFieldText,
                                    Reckoning& reckoning, const PayMode& selected, const QString& remark)
{
    SettlementResult res;
    res.isReturn = reckoning.isReturn();
    if (reckoning.settled())
        return res;
    // The dialog was opened for the member looked up; a different member means other
    // prices and another card, so the checkout starts again.
    if (!namesMember(memberFieldText) || reckoning.member().memid != m_member.memid) {
        const MemberCheck mc = ensureMember(shop, memberFieldText);
        res.outcome.messages << mc.lookup.outcome.messages;
        res.memberChanged = true;
        return res;
    }
    // A pending amount that is accepted moves into the received sum and becomes 0, so after a
    // failed write a second OK does not enter it again.
    const tp::Outcome c = reckoning.confirm(selected);
    res.outcome.messages << c.messages;
    if (!c.ok)
        return res;

    SettlementRequest req;
    req.billNo = m_billNo;
    req.cart = &m_cart;
    req.member = &m_member;
    req.reckoning = &reckoning;
    req.remark = remark;
    // The result of writeSettlement() replaces res as a whole, so the earlier messages are kept
    // aside and put back in front.
    const tp::UserMessages before = res.outcome.messages;
    res = writeSettlement(shop, req);
    res.outcome.messages = before + res.outcome.messages;
    if (res.outcome.ok) {
        // Only a successful write closes the reckoning; after a failure it stays open for another
        // try.
        reckoning.markSettled();
        m_billNo = res.billNo;
        m_lastBill = {res.billMoney, res.received, res.discount, res.change};
    }
    return res;
}

} // namespace tp::pos
