/*
 * Parks the cart as a hung bill in tmptransinfo (heads) and tmptransdetail (lines) and brings it
 * back later. hangBill settles the member first, then writes head and lines in one transaction and
 * empties the cart; recallHungBill reads and deletes them in one transaction, then refills the
 * cart. Both clear the cart only after their transaction has ended, so a database error in it
 * leaves the lines in place. LoadHungBills and SearchHungBills list the bills with the keys that
 * recallHungBill takes.
 */
#include "HungBills.h"
#include "SearchText.h"

#include "Clock.h"
#include "Connection.h"
#include "DbError.h"
#include "DocNumber.h"
#include "QueryRoutines.h"
#include "Shop.h"

namespace tp::pos
{

namespace
{

QString errorText(const std::exception& e)
{
    if (auto* db = dynamic_cast<const tp::DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

// The walk-in member in place of one that cannot be hung for.
void refuseMember(const tp::Shop& shop, PosSession& session, HangResult& r)
{
    r.outcome.messages << tp::UserMessage::error(QStringLiteral("会员不存在，请选择会员！"));
    r.memberLookedUp = true;
    // The bill is not hung for the walk-in member by itself: hangBill returns after this, so
    // hanging takes a second call.
    r.lookup = session.lookupMember(shop, walkInMemberId(), MemberMatch::Programmatic);
    r.outcome.messages << r.lookup.outcome.messages;
    r.outcome.focus = memberFieldName();
}

// Raised inside the recall's transaction when the hung bill is no longer there.
struct HungBillGone {
};

// Queries that use this list must call tmptransdetail T1; the plain names after "as" are the ones
// linesOf reads.
const char* const kLineColumns = "T1.goodsid as goodsid, T1.goodsname as goodsname, T1.unit as unit, "
                                 "T1.spec as spec, T1.inprice as inprice, T1.saleprice as saleprice, "
                                 "T1.rebate as rebate, T1.amount as amount, T1.totalmoney as totalmoney, "
                                 "T1.isingoods as isingoods, T1.reprice as reprice, T1.isfree as isfree";

QVector<SaleLine> linesOf(const tp::Recordset& rs)
{
    QVector<SaleLine> lines;
    if (!rs)
        return lines;
    for (rs.first(); !rs.eof(); rs.next()) {
        SaleLine l;
        l.goodsid = rs.str(QStringLiteral("goodsid"));
        l.goodsname = rs.str(QStringLiteral("goodsname"));
        l.unit = rs.str(QStringLiteral("unit"));
        l.spec = rs.str(QStringLiteral("spec"));
        l.inprice = rs.num(QStringLiteral("inprice"));
        l.saleprice = rs.num(QStringLiteral("saleprice"));
        l.rebate = rs.num(QStringLiteral("rebate"));
        l.amount = rs.num(QStringLiteral("amount"));
        l.totalmoney = rs.num(QStringLiteral("totalmoney"));
        l.isIngoods = rs.flag(QStringLiteral("isingoods"));
        l.reprice = rs.num(QStringLiteral("reprice"));
        l.isFree = rs.flag(QStringLiteral("isfree"));
        // Not stored: such a line earns points by amount and has no lowest price.
        l.integral = 0;
        l.lowestprice = 0;
        lines << l;
    }
    return lines;
}

} // namespace

HangResult hangBill(const tp::Shop& shop, PosSession& session, const QString& memberFieldText)
{
    HangResult r;
    if (session.cart().isEmpty()) {
        r.outcome.messages << tp::UserMessage::error(QStringLiteral("没有要挂单数据！"));
        return r;
    }
    if (memberFieldText.trimmed().isEmpty()) {
        refuseMember(shop, session, r);
        return r;
    }
    // The field text can be looked up anew here, so the session's member is read after this call
    // and not before.
    const PosSession::MemberCheck mc = session.ensureMember(shop, memberFieldText);
    if (mc.lookedUp) {
        r.memberLookedUp = true;
        r.lookup = mc.lookup;
        r.outcome.messages << mc.lookup.outcome.messages;
    }
    if (!mc.ok) {
        r.outcome.focus = memberFieldName();
        return r;
    }
    // Asked of the database itself, because ensureMember can pass without a lookup and the session
    // may hold an outdated member.
    if (!MemberExistsActive(shop.db, session.member().memid)) {
        refuseMember(shop, session, r);
        return r;
    }

    const QString memid = session.member().memid;
    // One time serves both the number and the head row, so the two cannot fall on different days
    // around midnight.
    const QDateTime now = tp::Clock::now();
    const SaleCart& cart = session.cart();
    QString code;
    try {
        tp::inTransaction(shop.db, [&] {
            code = tp::nextDocumentNumber(shop.db, tp::DocKind::HungBill, now);
            // transdate is stored as text with zero-padded fields, largest first, so sorting the
            // text sorts by time; the lists and the recall of a member's bills rely on that.
            tp::execQuery(
                shop.db,
                QStringLiteral("insert into tmptransinfo(transcode,transdate,csid) values(:tc,:ts,:csid)"),
                {code, now.toString(QStringLiteral("yy-MM-dd HH:mm:ss")), memid});
            // Written in cart order, which the recall restores by sorting on rowid. Prices and
            // totals are rounded to money, while rebate and amount are stored as they are.
            for (const SaleLine& l : cart.lines()) {
                tp::execQuery(
                    shop.db,
                    QStringLiteral("insert into tmptransdetail(transcode,goodsid,goodsname,unit,spec,inprice,"
                                   "saleprice,rebate,amount,totalmoney,isingoods,reprice,isfree) "
                                   "values(:ts,:gid,:gn,:un,:spc,:ip,:sp,:rb,:num,:tm,:ing,:rep,:isfree)"),
                    {code, l.goodsid, l.goodsname, l.unit, l.spec, tp::roundMoney(l.inprice),
                     tp::roundMoney(l.saleprice), l.rebate, l.amount, tp::roundMoney(l.totalmoney),
                     l.isIngoods ? 1 : 0, tp::roundMoney(l.reprice), l.isFree ? 1 : 0});
            }
        });
    } catch (const std::exception& e) {
        r.outcome.messages << tp::UserMessage::error(errorText(e));
        return r;
    }
    // Must stay behind the transaction: if the cart were cleared earlier, a failed insert would
    // lose the sale.
    session.cart().clear();
    r.outcome.ok = true;
    r.transcode = code;
    return r;
}

RecallResult recallHungBill(const tp::Shop& shop, PosSession& session, const QString& pickedKey,
                            bool allOfMember)
{
    RecallResult r;
    QVector<SaleLine> lines;
    QString csid;
    try {
        tp::inTransaction(shop.db, [&] {
            // pickedKey is a member id in this branch and a bill number in the other.
            if (allOfMember) {
                csid = pickedKey;
                // The member's bills are joined into one list, the oldest bill first and each in
                // its own line order.
                lines =
                    linesOf(tp::openQuery(shop.db,
                                          QStringLiteral("select %1 from tmptransdetail T1, tmptransinfo T2 "
                                                         "where T1.transcode=T2.transcode and T2.csid=:cc "
                                                         "order by T2.transdate, T2.transcode, T1.rowid")
                                              .arg(QLatin1String(kLineColumns)),
                                          {pickedKey}));
                // The lines go before the heads, since the subquery finds their bills through the
                // heads.
                tp::execQuery(shop.db,
                              QStringLiteral("delete from tmptransdetail where transcode in "
                                             "(select transcode from tmptransinfo where csid=:cc)"),
                              {pickedKey});
                // No head deleted means the member has nothing hung any more; the throw then ends
                // the transaction.
                if (tp::execQuery(shop.db, QStringLiteral("delete from tmptransinfo where csid=:tc"),
                                  {pickedKey}) == 0)
                    throw HungBillGone();
            } else {
                const tp::Recordset head = tp::openQuery(
                    shop.db, QStringLiteral("select csid from tmptransinfo where transcode=:tc"),
                    {pickedKey});
                if (!head)
                    throw HungBillGone();
                csid = head.str(QStringLiteral("csid"));
                lines = linesOf(tp::openQuery(
                    shop.db,
                    QStringLiteral(
                        "select %1 from tmptransdetail T1 where T1.transcode=:tc order by T1.rowid")
                        .arg(QLatin1String(kLineColumns)),
                    {pickedKey}));
                // The head row decides: unless exactly one is deleted the recall is given up, so
                // that a bill already taken is not handed out again.
                if (tp::execQuery(shop.db, QStringLiteral("delete from tmptransinfo where transcode=:tc"),
                                  {pickedKey}) != 1)
                    throw HungBillGone();
                tp::execQuery(shop.db, QStringLiteral("delete from tmptransdetail where transcode=:td"),
                              {pickedKey});
            }
        });
    } catch (const HungBillGone&) {
        // HungBillGone does not derive from std::exception, so the handler below would not catch
        // it.
        r.outcome.text = QStringLiteral("该挂单已不存在！");
        return r;
    } catch (const std::exception& e) {
        r.outcome.text = errorText(e);
        return r;
    }

    // The hung rows are gone: from here on the lines must reach the cart whatever happens.
    r.outcome.ok = true;
    r.memberId = csid;
    // Lines still in the cart are dropped, so a caller that wants to keep them must hang them
    // first.
    session.cart().clear();
    try {
        r.lookup = session.lookupMember(shop, csid, MemberMatch::Programmatic);
        r.outcome.messages = r.lookup.outcome.messages;
    } catch (const std::exception& e) {
        // A failed member lookup becomes a message; the outcome stays ok and the lines are still
        // restored, with the figures they were hung with.
        r.outcome.messages << UserMessage::error(errorText(e));
    }
    for (const SaleLine& l : lines)
        session.cart().append(l);
    r.lines = int(lines.size());
    return r;
}

// Bills are listed through their member, the newest first: one whose csid has no row in memberinfo
// does not appear.
tp::Recordset LoadHungBills(tp::Connection& db)
{
    // With its fields also when empty.
    return db.query(
        QStringLiteral("select T1.transcode as transcode, T1.transdate as transdate, T1.csid as csid, "
                       "T2.mname as mname from tmptransinfo T1, memberinfo T2 where T1.csid=T2.memid "
                       "order by T1.transdate desc, T1.transcode desc"),
        {});
}

// Looks in the member's id and name, not in the bill number; the one pattern is bound to both.
tp::Recordset SearchHungBills(tp::Connection& db, const QString& text)
{
    const QString pattern = containsPattern(text);
    return db.query(
        QStringLiteral("select T1.transcode as transcode, T1.transdate as transdate, T1.csid as csid, "
                       "T2.mname as mname from tmptransinfo T1, memberinfo T2 where T1.csid=T2.memid "
                       "and (T2.memid like :mid or T2.mname like :mn) "
                       "order by T1.transdate desc, T1.transcode desc"),
        {pattern, pattern});
}

} // namespace tp::pos
