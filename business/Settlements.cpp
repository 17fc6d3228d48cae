/*
 * Lists documents that still have an open amount and books money against them, for customers
 * (receivable) and suppliers (payable). The list, the party total and the lump sum are built on
 * one select, openSelect, so they agree on what counts as open. settleDocument rereads a single
 * document and settles it up to its open amount, while settleLumpSum spreads one amount over a
 * party's documents, oldest day first. Both book through bookSettlement inside a transaction.
 * Purchase amounts are stored negative, so settleSign turns them positive when read and negative
 * again when written. The last two queries read the settlement rows back.
 */
#include "Settlements.h"

#include "Clock.h"
#include "DateFilter.h"
#include "DbError.h"
#include "TypedNumber.h"

#include <QDateTime>

namespace tp::business
{

namespace
{

// The open documents of a mode joined with their party, before any search: the columns of
// the list, and the type pattern bound first.
QString openSelect(SettleMode mode)
{
    // The inner join drops documents whose party is gone. The statement ends inside its where
    // clause, so callers append further tests with " and ", and their values must follow the type
    // pattern in the parameter list.
    if (mode == SettleMode::Receivable)
        return QStringLiteral(
                   "select T2.mname as mname,T2.jianma as jianma,T1.transcode as transcode,"
                   "substr(T1.transdate,1,10) as transdate,T1.transtype as transtype,T1.csid as csid,"
                   "T1.transmoney as transmoney,round(T1.transmoney-T1.factmoney-T1.yhmoney,4) as "
                   "qmoney,T1.remark as remark from transinfo T1 join memberinfo T2 on "
                   "T1.csid=T2.memid where T1.transtype like :tt and ") +
               openCondition();
    return QStringLiteral(
               "select T2.Supplier as mname,T2.jianma as jianma,T1.transcode as transcode,"
               "substr(T1.transdate,1,10) as transdate,T1.transtype as transtype,T1.csid as csid,"
               "-1*T1.transmoney as transmoney,-1*round(T1.transmoney-T1.factmoney-T1.yhmoney,4) as "
               "qmoney,T1.remark as remark from transinfo T1 join Supplierinfo T2 on "
               "T1.csid=T2.Supplierid where T1.transtype like :tt and ") +
           openCondition();
}

// The wildcards on both sides let one pattern match both types of a mode, such as "销售出库" and
// "销售退货".
QString typePattern(SettleMode mode)
{
    return mode == SettleMode::Receivable ? QStringLiteral("%销售%") : QStringLiteral("%采购%");
}

QString partyName(SettleMode mode)
{
    return mode == SettleMode::Receivable ? QStringLiteral("T2.mname") : QStringLiteral("T2.Supplier");
}

// The chosen day gets the current time of day, so settlements booked on the same day can still be
// told apart by their time.
QString dueMoment(const QDate& day)
{
    return momentText(QDateTime(day, Clock::now().time()));
}

// The rows of one settlement of `settled` (and `discount`) on a document, in the caller's
// transaction.
void bookSettlement(const Shop& shop, SettleMode mode, const QString& transcode, const QString& partyId,
                    const QString& when, double settled, double discount)
{
    // Worked case for a payable: a document stored as transmoney -500 with nothing paid is open at
    // 500. Settling 200 gives money -200, factmoney becomes -200, and the open amount then reads
    // -1*(-500+200) = 300.
    const double s = settleSign(mode);
    const double money = roundMoney(s * settled);
    shop.db.exec(QStringLiteral("insert into dueinfo(duetype,transcode,csid,duedate,arrear,repay,operid) "
                                "values(:dt,:tc,:csid,:dd,:arr,:rp,:opid)"),
                 {mode == SettleMode::Receivable ? QStringLiteral("应收款") : QStringLiteral("应付款"),
                  transcode, partyId, when, money, 0.0, shop.operatorId});
    // The payment also goes in as a pay-mode row, because the takings and pay-mode reports sum
    // trans_money_list rather than dueinfo.
    shop.db.exec(
        QStringLiteral("insert into trans_money_list(transcode,paymode,paymoney) values(:tc,:mt,:im)"),
        {transcode, QStringLiteral("PM001"), money});
    // Both columns are raised in the database rather than overwritten, so earlier part payments
    // stay counted. The discount reduces the open amount through yhmoney and is not part of the
    // money booked above.
    shop.db.exec(
        QStringLiteral("update transinfo set factmoney=round(factmoney+:fm,4),yhmoney=round(yhmoney+:yh,4) "
                       "where transcode=:tc"),
        {money, roundMoney(s * discount), transcode});
}

} // namespace

double settleSign(SettleMode mode)
{
    return mode == SettleMode::Receivable ? 1.0 : -1.0;
}

// Expects the document table under the alias T1. Rounding to four decimals keeps a floating-point
// residue, as in 0.1+0.2-0.3, from leaving a paid document open. The test is for "not zero", so
// negative open amounts are listed too.
QString openCondition()
{
    return QStringLiteral("round(T1.transmoney-T1.factmoney-T1.yhmoney,4)<>0");
}

// With `exact` the text is still compared by "like", only without added wildcards, so the whole
// field must match and a "%" in the text keeps its special meaning. An empty text lists everything
// only when `exact` is off.
Statement openDocumentsQuery(SettleMode mode, const QString& text, bool exact)
{
    Statement st{openSelect(mode), {typePattern(mode)}};
    if (!exact && text.isEmpty())
        return st;
    const QString value = exact ? text : QLatin1Char('%') + text + QLatin1Char('%');
    st.sql +=
        QStringLiteral(" and (T1.csid like :csid or %1 like :cn or T1.transcode like :tc or T2.jianma like "
                       ":jm)")
            .arg(partyName(mode));
    st.params << value << value << value << value;
    return st;
}

// Looks the document up by number alone; `mode` only decides the sign of the amounts. The caller
// must check `found` before using them.
OpenDocument openDocument(Connection& db, SettleMode mode, const QString& transcode)
{
    OpenDocument d;
    const Recordset rs =
        db.query(QStringLiteral("select transdate,transmoney,factmoney,yhmoney from transinfo "
                                "where transcode=:tc"),
                 {transcode});
    if (rs.rowCount() == 0)
        return d;
    const double s = settleSign(mode);
    d.found = true;
    d.transcode = transcode;
    d.day = rs.str(QStringLiteral("transdate")).left(10);
    d.bill = roundMoney(s * rs.num(QStringLiteral("transmoney")));
    d.open = roundMoney(s * (rs.num(QStringLiteral("transmoney")) - rs.num(QStringLiteral("factmoney")) -
                             rs.num(QStringLiteral("yhmoney"))));
    return d;
}

// Caps a settlement at the open amount when both have the same sign: typed 100 against open 80
// gives 80, typed -100 against open -80 gives -80. A smaller amount, or one of the opposite sign,
// is returned as typed.
double settledAmount(double typed, double open)
{
    const bool sameSign = (typed > 0 && open > 0) || (typed < 0 && open < 0);
    return sameSign && std::abs(typed) >= std::abs(open) ? open : typed;
}

Outcome settleDocument(const Shop& shop, SettleMode mode, const QString& transcode, const QString& partyId,
                       const QDate& day, double amount, double discount)
{
    // Discounts exist for receivables only; clearing the value first keeps it out of the checks
    // below.
    if (mode != SettleMode::Receivable)
        discount = 0;
    if (!isAdmissibleNumber(amount) || !isAdmissibleNumber(discount))
        return Outcome::refuse(QStringLiteral("请填写冲减金额！"), QStringLiteral("ATCurrencyEdit5"));
    // Rounding comes before the zero test, so an amount that rounds to nothing is refused. A
    // discount alone, with amount 0, is accepted.
    amount = roundMoney(amount);
    discount = roundMoney(discount);
    if (isZeroMoney(amount) && isZeroMoney(discount))
        return Outcome::refuse(QStringLiteral("请填写冲减金额！"), QStringLiteral("ATCurrencyEdit5"));
    Outcome result = Outcome::done();
    try {
        inTransaction(shop.db, [&] {
            // The open amount as it stands now: another till may have settled or deleted the
            // document since the list was read.
            const OpenDocument d = openDocument(shop.db, mode, transcode);
            // Both refusals in here return before anything is written and reach the caller through
            // `result`.
            if (!d.found) {
                result = Outcome::refuse(QStringLiteral("此单据已不存在！"));
                return;
            }
            if (isZeroMoney(d.open)) {
                result = Outcome::refuse(QStringLiteral("此单据已经结清，不能再冲减！"));
                return;
            }
            bookSettlement(shop, mode, transcode, partyId, dueMoment(day), settledAmount(amount, d.open),
                           discount);
        });
    } catch (const DbError& e) {
        return Outcome::refuse(e.message(), QStringLiteral("ATCurrencyEdit5"));
    }
    return result;
}

// The text must match the whole id or name, as no wildcards are added. If several parties match,
// the one with the lowest id is taken. The total is the sum of its open documents, with negative
// ones subtracting.
PartyTotal findParty(Connection& db, SettleMode mode, const QString& text)
{
    const Recordset rs = db.query(
        QStringLiteral("select csid,mname,total(qmoney) as qm from (") + openSelect(mode) +
            QStringLiteral(
                " and (T1.csid like :csid or %1 like :cn)) group by csid,mname order by csid,mname limit 1")
                .arg(partyName(mode)),
        {typePattern(mode), text, text});
    PartyTotal p;
    if (rs.rowCount() == 0)
        return p;
    p.id = rs.str(QStringLiteral("csid"));
    p.name = rs.str(QStringLiteral("mname"));
    p.total = roundMoney(rs.num(QStringLiteral("qm")));
    return p;
}

Outcome checkLumpSum(const QString& partyId, double amount)
{
    if (partyId.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("请先查找汇总对象！"), QStringLiteral("LabeledEdit1"));
    if (!isAdmissibleNumber(amount) || isZeroMoney(amount))
        return Outcome::refuse(QStringLiteral("请填写金额！"), QStringLiteral("ATCurrencyEdit2"));
    return Outcome::done();
}

// An empty result means there is nothing to ask: the amount covers the total. For a total of 500,
// an amount of 500 asks nothing and 499 returns the question.
QString lumpSumQuestion(SettleMode mode, double amount, double total)
{
    if (roundMoney(amount) >= roundMoney(total))
        return {};
    return (mode == SettleMode::Receivable ? QStringLiteral("本次收款") : QStringLiteral("本次付款")) +
           QStringLiteral("金额小于总额，是否继续？");
}

Outcome settleLumpSum(const Shop& shop, SettleMode mode, const QString& partyId, const QDate& day,
                      double amount)
{
    // The check is repeated here, so the function does not depend on the caller having run
    // checkLumpSum first.
    const Outcome checked = checkLumpSum(partyId, amount);
    if (!checked)
        return checked;
    try {
        bool none = false;
        inTransaction(shop.db, [&] {
            // Documents of one day keep the table's order.
            const Recordset docs = shop.db.query(
                QStringLiteral("select transcode,qmoney from (") + openSelect(mode) +
                    QStringLiteral(" and T1.csid=:csid order by substr(T1.transdate,1,10),T1.rowid)"),
                {typePattern(mode), partyId});
            if (docs.rowCount() == 0) {
                none = true;
                return;
            }
            // Taken once, so every row of this lump sum carries the same moment.
            const QString when = dueMoment(day);
            double remaining = roundMoney(amount);
            for (docs.first(); !docs.eof() && !isZeroMoney(remaining); docs.next()) {
                const double open = docs.num(QStringLiteral("qmoney"));
                // With 120 against open amounts of 100 and 50, the first takes 100 and the second
                // the remaining 20, which ends the loop. A negative open amount is taken whole and
                // adds to what remains: 70 against -30 and 100 becomes 100 after the first
                // document and settles the second fully.
                const double pay = remaining < open ? remaining : open;
                remaining = roundMoney(remaining - pay);
                bookSettlement(shop, mode, docs.str(QStringLiteral("transcode")), partyId, when, pay, 0);
            }
        });
        if (none)
            return Outcome::refuse(QStringLiteral("没有记录！"));
    } catch (const DbError& e) {
        return Outcome::refuse(e.message());
    }
    return Outcome::done();
}

// Amounts come back as stored, without the sign change that settlementLogQuery applies for
// payables.
Statement settlementHistoryQuery(const QString& transcode)
{
    return {QStringLiteral(
                "select T1.rowid as rid,substr(T1.duedate,1,10) as duedate,T1.arrear as cjmoney,"
                "T2.opername as opername from dueinfo T1 join operinfo T2 on T1.operid=T2.operid where "
                "T1.transcode=:tc"),
            {transcode}};
}

Statement settlementLogQuery(SettleMode mode, const QDate& from, const QDate& to, const QString& text)
{
    // The lo/hi pair bounds the whole date text and first/last test its day part exactly, as in
    // the reports' day filter. The values are listed in the order of their markers: four for the
    // days, then the pattern three times.
    const DayRange r = dayRange(from, to, 10);
    const bool receivable = mode == SettleMode::Receivable;
    const QString like = QLatin1Char('%') + text.trimmed() + QLatin1Char('%');
    return {QStringLiteral(
                "select T1.rowid as rid,T1.transcode as transcode,T1.csid as csid,T1.duedate as duedate,"
                "%1 as arrear,%2 as csname,T3.opername as opername from dueinfo T1 join %3 T2 on "
                "T1.csid=T2.%4 join operinfo T3 on T1.operid=T3.operid where T1.duedate>=:lo and "
                "T1.duedate<:hi and substr(T1.duedate,1,10)>=:d1 and substr(T1.duedate,1,10)<=:d2 and "
                "(T1.transcode like :tc or T1.csid like :cid or %2 like :mn)")
                .arg(receivable ? QStringLiteral("T1.arrear") : QStringLiteral("-1*T1.arrear"),
                     partyName(mode),
                     receivable ? QStringLiteral("memberinfo") : QStringLiteral("Supplierinfo"),
                     receivable ? QStringLiteral("memid") : QStringLiteral("Supplierid")),
            {r.lo, r.hi, r.first, r.last, like, like, like}};
}

} // namespace tp::business
