#include "ReportQueries.h"

#include "Clock.h"
#include "DateFilter.h"
#include "SearchText.h"

namespace tp::business
{

namespace
{

QString like(const QString& text)
{
    return containsPattern(text.trimmed());
}

bool is(const QString& name, const char* n)
{
    return name.compare(QString::fromUtf8(n), Qt::CaseInsensitive) == 0;
}

// The day filter on the first ten characters of `column`, as a range on the whole text that
// the column's index serves (see DayRange) and the exact prefix test; four markers named
// after `tag`. `indexed` false keeps the column's index out of it (the same rows: for days
// that take in every row, where a scan is cheaper than a walk of the index).
QString dayFilter(const QString& column, const QString& tag, const QDate& from, const QDate& to,
                  QVariantList& params, bool indexed = true)
{
    const DayRange r = dayRange(from, to, 10);
    params << r.lo << r.hi << r.first << r.last;
    return QStringLiteral("%3%1>=:lo%2 and %3%1<:hi%2 and substr(%1,1,10)>=:d1%2 and substr(%1,1,10)<=:d2%2")
        .arg(column, tag, indexed ? QString() : QStringLiteral("+"));
}

// The two document types of a mode and kind (all, sales or purchases, returns); a single
// kind names its type twice.
QVariantList documentTypes(BillMode mode, int kind)
{
    const bool sale = mode == BillMode::Sale;
    const QString in = sale ? QStringLiteral("销售出库") : QStringLiteral("采购入库");
    const QString back = sale ? QStringLiteral("销售退货") : QStringLiteral("采购退货");
    if (kind == 1)
        return {in, in};
    if (kind == 2)
        return {back, back};
    return {in, back};
}

// The recharges of the days as one more branch of a union, with the given columns.
QString rechargeBranch(const QString& columns, const QDate& from, const QDate& to, QVariantList& params)
{
    return QStringLiteral(" union all select %1 from memfilllog where ").arg(columns) +
           dayFilter(QStringLiteral("filltime"), QStringLiteral("f"), from, to, params,
                     !spansEveryDay(from, to));
}

const QString kSaleTypes = QStringLiteral("('销售出库','销售退货')");

// The category pattern: the node with every category below it, a leaf alone, or all.
QString categoryPattern(const GoodsReportFilter& f)
{
    if (f.categoryId.isEmpty())
        return QStringLiteral("%");
    return f.categoryHasChildren ? likeLiteral(f.categoryId) + QStringLiteral("%")
                                 : likeLiteral(f.categoryId);
}

// The filters on the documents of the goods reports, on the header `t2`; the whole date
// text lies between the from-day's first and the to-day's last second.
QString documentFilter(const GoodsReportFilter& f, QVariantList& params, bool linesFirst = false)
{
    params << documentTypes(f.mode, f.kind)
           << (f.partyText.trimmed().isEmpty() ? QStringLiteral("%") : likeLiteral(f.partyId))
           << (f.operatorId.isEmpty() ? QStringLiteral("%") : likeLiteral(f.operatorId))
           << f.from.toString(QStringLiteral("yyyy-MM-dd 00:00:00"))
           << f.to.toString(QStringLiteral("yyyy-MM-dd 23:59:59"));
    return QStringLiteral(
               "t2.transtype in (:ta,:tb) and t2.csid like :csid escape '\\' and t2.operid like :opid escape "
               "'\\' and %1t2.transdate>=:D1 and %1t2.transdate<=:D2")
        .arg(linesFirst ? QStringLiteral("+") : QString());
}

// Whether the lines of the goods details are best read in their own order, each finding its
// document by its number: over every day, of the sales (nearly every line) of any party and
// operator. A range of days, the purchases, the returns or one party's or operator's
// documents are fewer: those are found first, and only their lines read.
bool detailLinesFirst(const GoodsReportFilter& f)
{
    return f.mode == BillMode::Sale && f.kind != 2 && f.partyText.trimmed().isEmpty() &&
           f.operatorId.isEmpty() && spansEveryDay(f.from, f.to);
}

} // namespace

Statement rechargeStatsQuery(const QDate& from, const QDate& to, const QString& text)
{
    QVariantList params;
    QString sql = QStringLiteral(
        "select t1.rowid as fillid,t1.memid as memid,t1.filltime as filltime,t1.fillmoney as fillmoney,"
        "t1.addmoney as addmoney,t1.operid as operid,mname,opername"
        " from memfilllog t1,memberinfo t2,operinfo t3"
        " where t1.memid=t2.memid and t1.operid=t3.operid and ");
    // No text: every member's (the id of a joined member is never NULL, so "%" holds for each).
    if (!text.trimmed().isEmpty()) {
        const QString p = like(text);
        params << p << p << p;
        sql += QStringLiteral("(t2.memid like :cid or mname like :cn or t2.jianma like :jm) and ");
    }
    sql += dayFilter(QStringLiteral("t1.filltime"), QStringLiteral("f"), from, to, params);
    return {sql, params};
}

Statement goodsSaleSummaryQuery(const GoodsReportFilter& f)
{
    const bool sale = f.mode == BillMode::Sale;
    QVariantList params;
    QString sql =
        QStringLiteral("select t3.goodsid as goodsid,goodsname,category,t3.unit as unit,spec,"
                       "t4.cmoney/(case when t4.cnum=0 then 1 else t4.cnum end) as reprice,t4.cnum as cnum,"
                       "t4.cmoney as cmoney,t4.lr as lr from goodsinfo t3,(select t1.goodsid as goodsid,");
    sql += sale ? QStringLiteral("total(-1*num) as cnum,total(nmoney) as cmoney,"
                                 "total(nmoney-(-1*num*goodscost)) as lr")
                : QStringLiteral("total(num) as cnum,-1*total(nmoney) as cmoney,0 as lr");
    sql += QStringLiteral(" from transinfo t2 cross join transdetail t1 on t1.transcode=t2.transcode where ");
    sql += documentFilter(f, params);
    sql += QStringLiteral(
        " group by t1.goodsid) as t4,goodscategory t5"
        " where t3.goodsid=t4.goodsid and t3.gcid=t5.categoryid and t3.gcid like :cid escape '\\'"
        " and (t3.goodsid like :gdid or goodsname like :gn or gjianma like :jm"
        " or barcode like :bc)");
    const QString p = like(f.text);
    params << categoryPattern(f) << p << p << p << p;
    return {sql, params};
}

Statement goodsSaleDetailsQuery(const GoodsReportFilter& f)
{
    const bool sale = f.mode == BillMode::Sale;
    QVariantList params;
    // The lines are found from their documents (date index), in their own order (every sale of
    // every day: the list's first page then needs no sort) or, for a page of the list, by
    // their row ids; never from the goods ("+" keeps the goods index of the lines out).
    const bool linesFirst = detailLinesFirst(f);
    QString sql = QStringLiteral(
        "select t1.rowid as lineid,goodsname,"
        "case when t1.isfree<>0 then goodsname||'  (赠送)' else goodsname end as shownname,"
        "category,t3.unit as unit,spec,t1.transcode as transcode,transtype,opername,isfree,csid,");
    sql += sale ? QStringLiteral("mname") : QStringLiteral("Supplier as mname");
    sql += QStringLiteral(
        ",substr(transdate,1,10) as transdate,t1.goodsid as goodsid,goodscost,goodsprice,reprice,"
        "t1.rebate as rebate,");
    sql += sale ? QStringLiteral("-1*num as cnum,nmoney as cmoney,")
                : QStringLiteral("num as cnum,-1*nmoney as cmoney,");
    // Read in their own order, the lines meet each of the others by its key, in this order.
    sql += linesFirst
               ? QStringLiteral("mb1.mobile as mobile from transdetail t1 cross join transinfo t2 cross "
                                "join goodsinfo t3 cross join goodscategory t5 cross join operinfo tb1 "
                                "cross join ")
               : QStringLiteral("mb1.mobile as mobile from transdetail t1,transinfo t2,operinfo tb1,"
                                "goodsinfo t3,goodscategory t5,");
    sql += sale ? QStringLiteral("memberinfo mb1 where t2.csid=mb1.memid")
                : QStringLiteral("Supplierinfo mb1 where t2.csid=mb1.Supplierid");
    sql += QStringLiteral(" and t1.transcode=t2.transcode and t2.operid=tb1.operid and t3.goodsid=+t1.goodsid"
                          " and t3.gcid=t5.categoryid and t1.num<>0 and ");
    sql += documentFilter(f, params, linesFirst);
    if (sale && f.giftsOnly)
        sql += QStringLiteral(" and isfree<>0");
    sql +=
        QStringLiteral(" and t3.gcid like :cid escape '\\' and (t3.goodsid like :gdid or goodsname like :gn"
                       " or gjianma like :jm or barcode like :bc or t1.transcode like :tcs)");
    const QString p = like(f.text);
    params << categoryPattern(f) << p << p << p << p << p;
    return {sql, params};
}

bool uniqueParty(const Shop& shop, BillMode mode, const QString& text, QString& id, QString& name)
{
    const QString sql =
        mode == BillMode::Sale
            ? QStringLiteral("select memid,mname from memberinfo"
                             " where memid like :cid or mname like :cn or jianma like :jm limit 2")
            : QStringLiteral("select Supplierid,Supplier from Supplierinfo"
                             " where Supplierid like :cid or Supplier like :cn or jianma like :jm limit 2");
    const QString p = like(text);
    int found = 0;
    shop.db.forEachRow(sql, {p, p, p}, [&](const QVariantList& row) {
        if (++found == 1) {
            id = row.at(0).toString();
            name = row.at(1).toString();
        }
        return true;
    });
    if (found != 1) {
        id.clear();
        name.clear();
    }
    return found == 1;
}

QVariant goodsSaleSummaryPrintValue(BillMode mode, const QDate& from, const QDate& to,
                                    const QString& partyText, const QString& name)
{
    const bool sale = mode == BillMode::Sale;
    if (is(name, "报表名称"))
        return sale ? QStringLiteral("商品销售报表") : QStringLiteral("商品采购报表");
    if (is(name, "说明")) {
        if (partyText.trimmed().isEmpty())
            return QString();
        return (sale ? QStringLiteral("客户：") : QStringLiteral("供应商：")) + partyText;
    }
    return dateRangePrintValue(from, to, name);
}

QVariant goodsSaleDetailsPrintValue(BillMode mode, const QDate& from, const QDate& to, const QString& name)
{
    const bool sale = mode == BillMode::Sale;
    if (is(name, "报表标题"))
        return sale ? QStringLiteral("销售明细统计") : QStringLiteral("采购明细统计");
    if (is(name, "编号"))
        return sale ? QStringLiteral("会员编号") : QStringLiteral("供货商编号");
    if (is(name, "名称"))
        return sale ? QStringLiteral("会员名称") : QStringLiteral("供货商名称");
    return dateRangePrintValue(from, to, name);
}

Statement exchangeQuery(const QDate& from, const QDate& to, ExchangeSearch by, const QString& text)
{
    QVariantList params;
    QString sql = QStringLiteral(
        "select t1.rowid as logid,t1.goodsid as goodsid,t1.memid as memid,t1.changedate as changedate,"
        "t1.cgintegral as cgintegral,t1.cgnum as cgnum,t1.operid as operid,goodsname,unit,spec,opername,mname"
        " from changegoodslog t1,changegoodsinfo t2,memberinfo t3,operinfo t4"
        " where t1.goodsid=t2.goodsid and t1.memid=t3.memid and t1.operid=t4.operid and ");
    sql += dayFilter(QStringLiteral("t1.changedate"), QStringLiteral("c"), from, to, params);
    // The search text is a bound value: a quote in it is only a character to find.
    const QString p = containsPattern(text);
    if (by == ExchangeSearch::Member) {
        sql += QStringLiteral(" and (t3.memid like :p1 or mname like :p2 or t3.jianma like :p3)");
        params << p << p << p;
    } else if (by == ExchangeSearch::Goods) {
        sql += QStringLiteral(" and (t2.goodsid like :p1 or goodsname like :p2)");
        params << p << p;
    }
    return {sql, params};
}

Statement operatorTakingsQuery(const QDate& from, const QDate& to)
{
    QVariantList params;
    // Each operator sums their own documents, found by the operator (the type keeps out of the
    // index: the sales are nearly every document), and their recharges. Over every day no date
    // index is walked: its rows would be read one by one.
    const bool indexed = !spansEveryDay(from, to);
    QString sql = QStringLiteral(
        "select o.operid as operid,o.opername as opername,(select total(transmoney-yhmoney) from transinfo t"
        " where t.operid=o.operid and +t.transtype in ");
    sql += kSaleTypes + QStringLiteral(" and ");
    sql += dayFilter(QStringLiteral("t.transdate"), QStringLiteral("t"), from, to, params, indexed);
    sql += QStringLiteral(")+(select total(fillmoney) from memfilllog f where f.operid=o.operid and ");
    sql += dayFilter(QStringLiteral("f.filltime"), QStringLiteral("f"), from, to, params, indexed);
    sql += QStringLiteral(") as totalmoney from operinfo o");
    return {sql, params};
}

Statement operatorTakingsDetailQuery(const QDate& from, const QDate& to, const QString& operatorId)
{
    QVariantList params;
    const auto branch = [&](int n, const QString& select, const QString& from_, const QString& dateColumn,
                            const QString& where, const QString& groupBy, const QString& key) {
        QString s = QStringLiteral("select '%1|'||%2 as rowkey,%1 as branch,%3 from %4 where ")
                        .arg(n)
                        .arg(key, select, from_);
        s += dayFilter(dateColumn, QStringLiteral("b%1").arg(n), from, to, params);
        s += QStringLiteral(" and %1=:op%2")
                 .arg(n == 4 ? QStringLiteral("operid") : QStringLiteral("t1.operid"))
                 .arg(n);
        params << operatorId;
        s += where + QStringLiteral(" group by ") + groupBy;
        return s;
    };
    const QString day = QStringLiteral("substr(t1.transdate,1,10)");
    QString sql =
        QStringLiteral("select tb1.rowkey as rowkey,tb1.branch as branch,tb1.transdate as transdate,"
                       "tb1.pmid as pmid,tb1.paymoney as paymoney,tb2.paymode as paymode from (");
    sql +=
        branch(1, QStringLiteral("%1 as transdate,t2.paymode as pmid,total(paymoney) as paymoney").arg(day),
               QStringLiteral("transinfo t1,trans_money_list t2"), QStringLiteral("t1.transdate"),
               QStringLiteral(" and t1.transtype in ") + kSaleTypes +
                   QStringLiteral(" and t1.transcode=t2.transcode"),
               day + QStringLiteral(",t2.paymode"), day + QStringLiteral("||'|'||t2.paymode"));
    sql += QStringLiteral(") as tb1,paymodeinfo tb2 where tb2.pmid=tb1.pmid");
    // An amount differs from the paid amount when the difference is not zero as money.
    sql += QStringLiteral(" union all ") +
           branch(2,
                  QStringLiteral("%1 as transdate,'' as pmid,total(transmoney-factmoney-yhmoney) as paymoney,"
                                 "'客户欠款' as paymode")
                      .arg(day),
                  QStringLiteral("transinfo t1"), QStringLiteral("t1.transdate"),
                  QStringLiteral(" and t1.transtype in ") + kSaleTypes +
                      QStringLiteral(" and round(transmoney-factmoney,4)<>0"),
                  day, day);
    sql +=
        QStringLiteral(" union all ") +
        branch(3,
               QStringLiteral("%1 as transdate,'' as pmid,total(yhmoney) as paymoney,'结帐优惠' as paymode")
                   .arg(day),
               QStringLiteral("transinfo t1"), QStringLiteral("t1.transdate"),
               QStringLiteral(" and t1.transtype in ") + kSaleTypes, day, day);
    sql += QStringLiteral(" union all ") +
           branch(4,
                  QStringLiteral("substr(filltime,1,10) as transdate,'' as pmid,total(fillmoney) as paymoney,"
                                 "'会员充值' as paymode"),
                  QStringLiteral("memfilllog"), QStringLiteral("filltime"), QString(),
                  QStringLiteral("substr(filltime,1,10)"), QStringLiteral("substr(filltime,1,10)"));
    return {sql, params};
}

Statement payModeStatsQuery(const QDate& from, const QDate& to)
{
    QVariantList params{QStringLiteral("X%")};
    // The documents of the days by the date index, then their payments; over every day the
    // payments in their own order, each meeting its document by its number.
    const bool every = spansEveryDay(from, to);
    QString sql = QStringLiteral(
        "select t1.pmid as pmid,t1.paymode as paymode,ifnull(t2.summoney,0) as smoney from paymodeinfo t1"
        " left join (select pid,total(paymoney) as summoney from (select tm1.paymode as pid,paymoney from ");
    sql += every ? QStringLiteral("trans_money_list tm1 cross join transinfo tm2")
                 : QStringLiteral("transinfo tm2 cross join trans_money_list tm1");
    sql += QStringLiteral(" on tm1.transcode=tm2.transcode where +tm1.transcode like :tc and ");
    sql += dayFilter(QStringLiteral("tm2.transdate"), QStringLiteral("t"), from, to, params, !every);
    sql += rechargeBranch(QStringLiteral("'PM001' as pid,fillmoney as paymoney"), from, to, params);
    sql += QStringLiteral(") as tb group by pid) as t2 on t1.pmid=t2.pid");
    return {sql, params};
}

Statement payModeDetailQuery(const QDate& from, const QDate& to, const QString& pmid)
{
    QVariantList params;
    QString sql = QStringLiteral(
        "select 'T'||t1.rowid as rowkey,transdate,t1.transcode as transcode,paymoney,memid,mname"
        " from transinfo t2 cross join trans_money_list t1 on t1.transcode=t2.transcode,memberinfo t3"
        " where t2.csid=t3.memid and t2.transtype in ");
    sql += kSaleTypes + QStringLiteral(" and ");
    sql += dayFilter(QStringLiteral("t2.transdate"), QStringLiteral("t"), from, to, params);
    sql += QStringLiteral(" and t1.paymode=:P1");
    params << pmid;
    if (pmid.compare(QStringLiteral("PM001"), Qt::CaseInsensitive) == 0) {
        sql += QStringLiteral(" union all select 'F'||t1.rowid as rowkey,filltime as transdate,"
                              "'会员充值' as transcode,fillmoney as paymoney,t1.memid as memid,mname"
                              " from memfilllog t1,memberinfo t2 where t1.memid=t2.memid and ");
        sql += dayFilter(QStringLiteral("t1.filltime"), QStringLiteral("f"), from, to, params);
    }
    return {sql, params};
}

QVariant dateRangePrintValue(const QDate& from, const QDate& to, const QString& name)
{
    if (is(name, "开始日期"))
        return dayText(from);
    if (is(name, "结束日期"))
        return dayText(to);
    return {};
}

} // namespace tp::business
