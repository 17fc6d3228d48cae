/*
 * Builds the queries behind the lists of sale and purchase bills, deletes a bill together with
 * what hangs on it, and collects the data for receipts and printed forms. Both kinds of bill share
 * transinfo and transdetail and differ in the text of transtype and in their signs: a sale is
 * stored with positive money and negative quantities, a purchase the other way round, and returns
 * reverse their own kind. The queries and the receipt turn these signs for display, so a change to
 * the stored signs touches all of them. The list and line queries only return SQL with its values;
 * deletion and receipt work on the shop's connection themselves.
 */
#include "BillQuery.h"
#include "SearchText.h"

#include "ChineseCapitals.h"
#include "Clock.h"
#include "Connection.h"
#include "DateFilter.h"
#include "DbError.h"

namespace tp::business
{

namespace
{

// Blanks around the typed text are dropped first, so they don't become part of what is searched
// for.
QString like(const QString& text)
{
    return containsPattern(text.trimmed());
}

// The result is matched with LIKE. Kinds 1 and 2 give a full type name without a wildcard, so just
// that type matches. Any other kind gives a prefix: for sales, 销售% finds both 销售出库 and 销售退货.
QString typePattern(BillMode mode, int kind)
{
    const bool sale = mode == BillMode::Sale;
    switch (kind) {
    case 1:
        return sale ? QStringLiteral("销售出库") : QStringLiteral("采购入库");
    case 2:
        return sale ? QStringLiteral("销售退货") : QStringLiteral("采购退货");
    default:
        return sale ? QStringLiteral("销售%") : QStringLiteral("采购%");
    }
}

} // namespace

// The values are bound by position, in the order the placeholders appear in the text: type, the
// two range ends, the two days, the party three times, the bill number. The tables are joined by
// equality, so a bill whose party or operator has no row of its own is not listed.
Statement billListQuery(const BillFilter& f)
{
    // The day filter compares the first ten characters of the date; the range on the whole
    // date text selects a superset of the same rows and lets the date index serve it.
    const DayRange r = dayRange(f.from, f.to, 10);
    // Shared by both branches and placed before the party conditions in each, which keeps one
    // order of values right for both. The t1 prefix makes the conditions use the stored date, not
    // the ten-character transdate that the purchase query selects.
    const QString common =
        QStringLiteral(" and transtype like :tt"
                       " and t1.transdate>=:lo and t1.transdate<:hi"
                       " and substr(t1.transdate,1,10)>=:D1 and substr(t1.transdate,1,10)<=:D2");
    QString sql;
    if (f.mode == BillMode::Sale) {
        sql =
            QStringLiteral(
                "select transcode,transdate,transtype,mname,transmoney,factmoney,yhmoney,t1.remark,opername,"
                "t1.operid,csid from transinfo t1,memberinfo t2,operinfo t3"
                " where t1.operid=t3.operid and t1.csid=t2.memid") +
            common +
            QStringLiteral(
                " and (memid like :cid or mname like :cn or jianma like :jm) and transcode like :tc");
    } else {
        // Supplier is returned as mname, so both modes name the party column alike. Purchase money
        // is stored negative: a purchase of 500 is held as -500 and listed as 500, and a purchase
        // return comes out negative.
        sql = QStringLiteral(
                  "select transcode,substr(transdate,1,10) as transdate,transtype,Supplier as mname,"
                  "(-1*transmoney) as transmoney,-1*factmoney as factmoney,yhmoney,t1.remark,opername,csid"
                  " from transinfo t1,Supplierinfo t2,operinfo t3"
                  " where t1.operid=t3.operid and t1.csid=t2.Supplierid") +
              common +
              QStringLiteral(" and (Supplierid like :cid or Supplier like :cn or t2.jianma like :jm) and "
                             "transcode like :tc");
    }
    // One search text serves three columns: a bill is found when the party's number, name or
    // jianma matches.
    const QString party = like(f.party);
    return {sql,
            {typePattern(f.mode, f.kind), r.lo, r.hi, r.first, r.last, party, party, party, like(f.billNo)}};
}

QString billListOrder(BillMode mode)
{
    // Sales come newest first; for purchases no order is named.
    return mode == BillMode::Sale ? QStringLiteral("transdate desc") : QString();
}

// Only the column stored negative is turned. Three pieces sold are held as num -3 and shown as 3;
// goods bought for 30 are held as nmoney -30 and shown as 30. The lines of a return therefore show
// that column negative. The price column is called saleprice for sales and goodsprice for
// purchases, so readers must ask by mode.
Statement billLinesQuery(BillMode mode, const QString& transcode)
{
    if (mode == BillMode::Sale)
        return {
            QStringLiteral("select t2.rowid as rid,t1.goodsid,goodsname,unit,goodsprice as saleprice,rebate,"
                           "reprice,-1*num as num,nmoney,spec,isfree from goodsinfo t1,transdetail t2"
                           " where t1.goodsid=t2.goodsid and transcode=:tc"),
            {transcode}};
    return {QStringLiteral("select t2.rowid as rid,t1.goodsid,goodsname,unit,goodsprice,rebate,reprice,num,"
                           "-1*nmoney as nmoney,spec"
                           " from goodsinfo t1,transdetail t2 where t1.goodsid=t2.goodsid and transcode=:tc"),
            {transcode}};
}

// A bill is open while something remains after payment and discount: 100 - 60 - 10 leaves 30 and
// is open, 100 - 90 - 10 leaves 0 and is settled. isZeroMoney makes the comparison, since sums of
// doubles seldom hit zero exactly.
bool billIsOpen(double transmoney, double factmoney, double yhmoney)
{
    return !isZeroMoney(transmoney - factmoney - yhmoney);
}

Outcome deleteBill(const Shop& shop, const QString& transcode, const QString& reason)
{
    // Blanks alone don't count as a reason; the text itself is logged as it was typed.
    if (reason.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("没有填写删除原因，不能删除！"));
    Connection& db = shop.db;
    Outcome result;
    try {
        inTransaction(db, [&] {
            // A bill deleted meanwhile (another window, another till) is not deleted again.
            if (db.query(QStringLiteral("select transcode from transinfo where transcode=:tc"), {transcode})
                    .rowCount() == 0) {
                // The return leaves only the lambda, so the refusal travels out through result.
                // Nothing has been written by then.
                result = Outcome::refuse(QStringLiteral("此单据已不存在！"));
                return;
            }
            // The member is the document's own (read before it goes): a card change moves the
            // documents to the new id while the points rows keep the old one.
            const QVariant member =
                transcode.isEmpty()
                    ? QVariant()
                    : db.scalar(QStringLiteral("select csid from transinfo where transcode=:tc"),
                                {transcode});
            const QVariantList tc{transcode};
            db.exec(QStringLiteral("delete from transinfo where transcode=:tc"), tc);
            db.exec(QStringLiteral("delete from transdetail where transcode=:tc"), tc);
            db.exec(QStringLiteral("delete from dueinfo where transcode=:tc"), tc);
            db.exec(QStringLiteral("delete from trans_money_list where transcode=:tc"), tc);
            // Rows without a number are openings, recharges, introductions and exchanges of
            // every member: never a document's.
            if (!transcode.isEmpty()) {
                // The count tells whether there are rows at all, because total() gives 0 for none
                // as well as for changes that cancel out. With rows of 10 and 5 points, ig is 15
                // and the member's integral falls from 115 to 100; a negative sum gives points
                // back. Without a member only the log rows go.
                const Recordset rs = db.query(QStringLiteral("select count(*) as n,total(cintegral) as ig "
                                                             "from integralchangelog where transcode=:tc"),
                                              tc);
                if (rs.num(QStringLiteral("n")) > 0) {
                    if (!member.isNull())
                        db.exec(
                            QStringLiteral("update memberinfo set integral=integral-:ig where memid=:mid"),
                            {rs.num(QStringLiteral("ig")), member});
                    db.exec(QStringLiteral("delete from integralchangelog where transcode=:tc"), tc);
                }
            }
            // Written in the same transaction as the deletions. Both texts go into one arg call,
            // so a %1 or %2 typed in the reason stays as it is.
            db.exec(
                QStringLiteral(
                    "insert into syslog(eventdate,eventtype,eventcontent,operid) values(:ed,:et,:ec,:op)"),
                {Clock::nowText(), QStringLiteral("删除单据"),
                 QStringLiteral("单据编号【%1】,删除原因：%2").arg(transcode, reason), shop.operatorId});
        });
    } catch (const DbError& e) {
        // A database error reaches the caller as a refusal with its message, not as an exception.
        return Outcome::refuse(e.message());
    }
    return result;
}

// Members, operators, goods and payment modes are joined with left joins: a bill still gives a
// receipt when one of those rows is gone, with the names left blank.
BillReceipt billReceipt(const Shop& shop, const QString& transcode)
{
    BillReceipt r;
    Connection& db = shop.db;
    const Recordset head = db.query(
        QStringLiteral("select transtype,csid,mname,t1.operid,opername,transmoney,factmoney,yhmoney,t1.remark"
                       " from transinfo t1 left join memberinfo t2 on t1.csid=t2.memid"
                       " left join operinfo t3 on t1.operid=t3.operid where transcode=:tc"),
        {transcode});
    if (head.rowCount() == 0)
        return r;
    r.found = true;
    r.billNo = transcode;
    // Every later sign depends on this character in the type: 销售退货 has it, 销售出库 does not.
    r.isReturn = head.str(QStringLiteral("transtype")).contains(QStringLiteral("退"));
    // A return is stored with negative amounts and positive quantities; the receipt shows
    // both positive, as the till printed it.
    const double sign = r.isReturn ? -1 : 1;
    r.memberId = head.str(QStringLiteral("csid"));
    r.memberName = head.str(QStringLiteral("mname"));
    r.operatorShown = shop.settings.bDisOperName ? head.str(QStringLiteral("opername"))
                                                 : head.str(QStringLiteral("operid"));
    r.billMoney = roundMoney(sign * head.num(QStringLiteral("transmoney")));
    r.discount = roundMoney(sign * head.num(QStringLiteral("yhmoney")));
    r.received = roundMoney(sign * head.num(QStringLiteral("factmoney")));
    r.remark = head.str(QStringLiteral("remark"));
    // The callback reads the columns by position, so the select list and the indexes below must
    // change together. Ordering by rowid fixes the order of the lines.
    db.forEachRow(
        QStringLiteral("select t2.goodsid,goodsname,unit,spec,goodsprice,rebate,reprice,num,nmoney,isfree"
                       " from transdetail t2 left join goodsinfo t1 on t1.goodsid=t2.goodsid"
                       " where transcode=:tc order by t2.rowid"),
        {transcode}, [&](const QVariantList& v) {
            BillReceiptLine l;
            l.goodsid = v[0].toString();
            l.goodsname = v[1].toString();
            l.unit = v[2].toString();
            l.spec = v[3].toString();
            l.saleprice = v[4].toDouble();
            l.rebate = v[5].toDouble();
            l.reprice = v[6].toDouble();
            // a sale line's quantity is stored negative, a return line's positive
            l.amount = -sign * v[7].toDouble();
            // For a return line stored as quantity 2 and money -50, sign is -1, so amount becomes
            // 2 and totalmoney 50.
            l.totalmoney = sign * v[8].toDouble();
            l.isfree = v[9].toInt() != 0;
            r.lines << l;
            return true;
        });
    db.forEachRow(
        QStringLiteral(
            "select t2.paymode,paymoney,t1.paymode from trans_money_list t1"
            " left join paymodeinfo t2 on t1.paymode=t2.pmid where transcode=:tc order by t1.rowid"),
        {transcode}, [&](const QVariantList& v) {
            // The stored payment code goes along as the last value, so a payment can be told even
            // when its mode has no name.
            r.payList << BillReceiptPay{v[0].toString(), sign * v[1].toDouble(), v[2].toString()};
            return true;
        });
    return r;
}

// Names must match exactly here; an unknown one gives an invalid QVariant.
QVariant billListPrintValue(BillMode mode, const QDate& from, const QDate& to, const QString& name)
{
    if (name == QStringLiteral("报表标题"))
        return mode == BillMode::Sale ? QStringLiteral("销售单统计") : QStringLiteral("采购单统计");
    if (name == QStringLiteral("开始日期"))
        return dayText(from);
    if (name == QStringLiteral("结束日期"))
        return dayText(to);
    return {};
}

// Answers from the listed row alone, without a query. Unlike the list's values, names are compared
// without regard to case, and an unknown name again gives an invalid QVariant.
QVariant purchaseDocumentValue(const ListedBill& b, const QString& name)
{
    const auto is = [&](const char* n) {
        return name.compare(QString::fromUtf8(n), Qt::CaseInsensitive) == 0;
    };
    if (is("单据名称"))
        return b.transtype;
    if (is("单据编号"))
        return b.transcode;
    if (is("供应商编号"))
        return b.csid;
    if (is("供应商名称"))
        return b.mname;
    if (is("开单日期"))
        return b.transdate;
    if (is("操作员"))
        return b.opername;
    if (is("大写合计")) // a purchase return is listed negative; its capitals are of the amount itself
        return MoneyToChineseCapitals(roundMoney(qAbs(b.transmoney)));
    if (is("备注信息"))
        return b.remark;
    return {};
}

} // namespace tp::business
