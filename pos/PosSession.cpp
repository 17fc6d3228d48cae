#include "PosSession.h"

#include "Clock.h"
#include "DocNumber.h"
#include "TSysSetCls.h"
#include "TypedNumber.h"

namespace tp::pos {

PosSession::NewSaleResult PosSession::newSale()
{
    NewSaleResult r;
    r.billNo = tp::nextDocumentNumber(tp::DocKind::Sale, tp::Clock::now());
    MemberLookupResult lookup;
    lookup.fieldText = walkInMemberId();
    // The cart is emptied right after, so it is not repriced for the walk-in member.
    if (!attempt(walkInMemberId(), MemberQuery::Programmatic, lookup, false)) {
        m_member = MemberState();
        lookup.outcome = MemberLookupResult::Failed;
        lookup.fieldText = walkInMemberId();
        lookup.panel = MemberPanel();
        lookup.panel.edtFindMem = walkInMemberId();
        lookup.panelChanged = true;
    }
    r.lookup = lookup;
    m_billNo = r.billNo;
    m_cart.clear();
    return r;
}

bool PosSession::attempt(const QString& text, MemberQuery kind, MemberLookupResult& out, bool reprice)
{
    m_refusedWalkIn = false;
    const QList<MemberRow> rows = findMembers(text, kind);
    if (rows.isEmpty()) {
        out.messages << PosMessage::error(QStringLiteral("没有此会员信息！"));
        return false;
    }
    if (rows.size() > 1) {
        out.outcome = MemberLookupResult::OpenPicker;
        out.pickerText = text;
        return true;
    }
    const MemberRow& row = rows.first();
    if (row.state != QStringLiteral("正常")) {
        m_refusedWalkIn = row.memid.trimmed() == walkInMemberId();
        out.messages << PosMessage::error(QStringLiteral("此会员状态为%1，不能继续！").arg(row.state));
        return false;
    }
    // A birthday that is no date stops here, before anything of the member is taken over.
    out.messages << memberNotices(row);
    out.panel = panelFor(row);
    out.panelChanged = true;
    out.fieldText = row.memid;
    m_member = stateFor(row);
    out.outcome = MemberLookupResult::Found;
    if (reprice && !m_cart.isEmpty()) {
        repriceCart(m_cart, m_member.rebates(), PricingRules::fromSettings());
        out.cartRepriced = true;
    }
    return true;
}

MemberLookupResult PosSession::lookupMember(const QString& fieldText, MemberQuery kind)
{
    MemberLookupResult r;
    r.fieldText = fieldText;
    if (attempt(fieldText, kind, r, true))
        return r;
    // Refused: the walk-in member instead - once. When the walk-in member itself is the
    // one refused, or cannot be loaded, there is nothing to fall back to.
    const bool wasWalkIn = m_refusedWalkIn || fieldText.trimmed() == walkInMemberId();
    if (!wasWalkIn && attempt(walkInMemberId(), MemberQuery::Programmatic, r, true)) {
        r.outcome = MemberLookupResult::FellBack;
        return r;
    }
    m_member = MemberState();
    r.outcome = MemberLookupResult::Failed;
    r.fieldText = walkInMemberId();
    r.panel = MemberPanel();
    r.panel.edtFindMem = walkInMemberId();
    r.panelChanged = true;
    return r;
}

bool PosSession::namesMember(const QString& fieldText) const
{
    return m_member.valid && fieldText.trimmed().compare(m_member.memid, Qt::CaseInsensitive) == 0;
}

PosSession::MemberCheck PosSession::ensureMember(const QString& fieldText)
{
    MemberCheck c;
    if (namesMember(fieldText)) {
        c.ok = true;
        return c;
    }
    c.lookedUp = true;
    c.lookup = lookupMember(fieldText, MemberQuery::Typed);
    c.ok = c.lookup.outcome == MemberLookupResult::Found;
    return c;
}

GoodsEntryResult PosSession::enterGoods(const QString& fieldText, GoodsQuery kind)
{
    return tp::pos::enterGoods(m_cart, fieldText, kind, m_member.rebates(), PricingRules::fromSettings(),
                               SysSet && SysSet->bgoodsmerger);
}

HotKeyResult PosSession::lineHotKey(int currentRow, QChar key, const QString& fieldText)
{
    return applyLineHotKey(m_cart, currentRow, key, fieldText);
}

bool PosSession::billFits(CheckoutResult& r) const
{
    // Lines that each fit can still add up to a bill no money column holds exactly.
    if (tp::isAdmissibleNumber(m_cart.billTotal()))
        return true;
    r.messages << PosMessage::error(QStringLiteral("帐单金额超出范围，不能结帐！"));
    r.focus = CheckoutResult::GoodsField;
    return false;
}

void PosSession::refuseMemberForCheckout(CheckoutResult& r)
{
    r.messages << PosMessage::error(QStringLiteral("会员不存在，请选择会员！"));
    r.memberLookedUp = true;
    r.lookup = lookupMember(walkInMemberId(), MemberQuery::Programmatic);
    r.messages << r.lookup.messages;
    r.focus = CheckoutResult::MemberField;
}

bool PosSession::checkMemberForCheckout(const QString& memberFieldText, CheckoutResult& r)
{
    // A blank field names no member (looking it up would match every member).
    if (memberFieldText.trimmed().isEmpty()) {
        refuseMemberForCheckout(r);
        return false;
    }
    const MemberCheck mc = ensureMember(memberFieldText);
    if (mc.lookedUp) {
        r.memberLookedUp = true;
        r.lookup = mc.lookup;
        r.messages << mc.lookup.messages;
    }
    if (!mc.ok)
        r.focus = CheckoutResult::MemberField;
    return mc.ok;
}

CheckoutResult PosSession::checkout(const QString& memberFieldText, bool isReturn)
{
    CheckoutResult r;
    if (!checkMemberForCheckout(memberFieldText, r))
        return r;
    if (!MemberExistsActive(m_member.memid)) {
        refuseMemberForCheckout(r);
        return r;
    }
    if (m_cart.isEmpty()) {
        r.messages << PosMessage::error(QStringLiteral("没有要结帐的数据！"));
        r.focus = CheckoutResult::GoodsField;
        return r;
    }
    if (!isReturn) {
        const StockCheckResult sc = CheckCartStock(m_cart, SysSet && SysSet->bzerosale);
        if (!sc.ok) {
            r.messages << sc.messages;
            r.stockRow = sc.row;
            return r;
        }
    }
    if (!billFits(r))
        return r;
    r.openSettlement = true;
    r.billMoney = m_cart.billTotal();
    return r;
}

CheckoutResult PosSession::checkoutFromGoodsField(const QString& memberFieldText)
{
    CheckoutResult r;
    if (!checkMemberForCheckout(memberFieldText, r))
        return r;
    const StockCheckResult sc = CheckCartStock(m_cart, SysSet && SysSet->bzerosale);
    if (!sc.ok) {
        r.messages << sc.messages;
        r.stockRow = sc.row;
        return r;
    }
    if (!billFits(r))
        return r;
    r.openSettlement = true;
    r.billMoney = m_cart.billTotal();
    return r;
}

SettlementResult PosSession::settle(const QString& memberFieldText, Reckoning& reckoning, const PayMode& selected,
                                    const QString& remark)
{
    SettlementResult res;
    res.isReturn = reckoning.isReturn();
    if (reckoning.settled())
        return res;
    // The dialog was opened for the member looked up; a different member means other
    // prices and another card, so the checkout starts again.
    if (!namesMember(memberFieldText) || reckoning.member().memid != m_member.memid) {
        const MemberCheck mc = ensureMember(memberFieldText);
        res.messages << mc.lookup.messages;
        res.memberChanged = true;
        return res;
    }
    const Reckoning::Confirm c = reckoning.confirm(selected);
    res.messages << c.messages;
    if (!c.ok)
        return res;

    SettlementRequest req;
    req.billNo = m_billNo;
    req.cart = &m_cart;
    req.member = &m_member;
    req.reckoning = &reckoning;
    req.remark = remark;
    const PosMessages before = res.messages;
    res = writeSettlement(req);
    res.messages = before + res.messages;
    if (res.committed) {
        reckoning.markSettled();
        m_billNo = res.billNo;
        m_lastBill = {res.billMoney, res.received, res.discount, res.change};
    }
    return res;
}

} // namespace tp::pos
