/*
 * Builds the SQL text and bound values of the stock lists; nothing is executed here. The values of
 * a tp::Statement stand in the order in which their placeholders first appear in its text, so
 * moving a clause means moving its values too. The current-stock and warning queries wrap the same
 * grouped sums and join goodsinfo and goodscategory around them. Those two turn the raw search
 * text into a LIKE pattern themselves, while the stock-taking query takes a finished pattern.
 */
#include "StockQueries.h"

#include "CategorySubtree.h"
#include "SearchText.h"

namespace tp::goods
{

namespace
{

// The summed lines of every goods item that has any, counting only lines whose document exists.
const char* const kStockSums =
    "select T2.goodsid as goodsid, sum(T2.num) as sumnum from transdetail T2 inner join transinfo T3 "
    "on T2.transcode=T3.transcode group by T2.goodsid";

// A stock compared at six decimals, so that lines such as 0.1 + 0.2 - 0.3 count as 0.
QString stockCondition(StockFilter filter)
{
    // A fragment opens with " and ", so it fits only behind an existing where clause, in a
    // statement that names its sums TM.
    switch (filter) {
    case StockFilter::Positive:
        return QStringLiteral(" and round(TM.sumnum,6)>0");
    case StockFilter::Zero:
        return QStringLiteral(" and round(TM.sumnum,6)=0");
    case StockFilter::Negative:
        return QStringLiteral(" and round(TM.sumnum,6)<0");
    case StockFilter::All:
        break;
    }
    return QString();
}

} // namespace

QString stockSumsStatement()
{
    return QLatin1String(kStockSums);
}

QString searchPattern(const QString& text)
{
    return containsPattern(text.trimmed());
}

tp::Statement currentStockQuery(const QString& search, const QString& categoryId, bool withSubcategories,
                                StockFilter filter)
{
    const QString p = searchPattern(search);
    tp::Statement s;
    // A category is applied inside the grouped sums: only the lines of its goods are summed
    // (found through the goods index of the lines), not every goods item's.
    QString sums = QLatin1String(kStockSums);
    if (!categoryId.isEmpty()) {
        const tp::Statement c = categoryCondition(QStringLiteral("gcid"), categoryId, withSubcategories);
        // Relies on " group by " occurring once in kStockSums. The unqualified gcid is unambiguous
        // because goodsinfo is the only table of the inner select.
        sums.replace(QStringLiteral(" group by "),
                     QStringLiteral(" where T2.goodsid in (select goodsid from goodsinfo where %1) group by ")
                         .arg(c.sql));
        // The category's values go in first because its condition sits inside the sums, ahead of
        // :igd and the four search placeholders.
        s.params += c.params;
    }
    // The inner join starts from the sums, so goods without lines are absent even under
    // StockFilter::Zero, which finds goods whose lines cancel out.
    s.sql =
        QStringLiteral("select TM.goodsid as goodsid, TM.sumnum as sumnum, TB2.category as category, "
                       "TB1.goodsname as goodsname, TB1.unit as unit, TB1.barcode as barcode, TB1.spec as "
                       "spec, TM.sumnum*TB1.costprice as kcmoney, TB1.costprice as costprice from (") +
        sums +
        QStringLiteral(") TM inner join goodsinfo TB1 on TB1.goodsid=TM.goodsid inner join goodscategory "
                       "TB2 on TB2.categoryid=TB1.gcid where TB1.isingoods=:igd and (TB1.goodsid like :gid "
                       "or TB1.goodsname like :gn or TB1.gjianma like :jm or TB1.barcode like :bc)");
    s.params += QVariantList{1, p, p, p, p};
    s.sql += stockCondition(filter);
    return s;
}

QString warningKindText(WarningKind kind)
{
    return kind == WarningKind::Low ? QStringLiteral("告急预警") : QStringLiteral("超限预警");
}

QString warningLimitTitle(WarningKind kind)
{
    return kind == WarningKind::Low ? QStringLiteral("库存下限") : QStringLiteral("库存上限");
}

tp::Statement stockWarningQuery(const QString& search, const QString& categoryId, WarningKind kind)
{
    const QString p = searchPattern(search);
    const bool low = kind == WarningKind::Low;
    tp::Statement s;
    // The left join keeps goods without lines and the case turns their missing sum into 0: with
    // minnum 5 such an item is listed as Low, since 0<=5. Rounding precedes the comparison, so a
    // sum of 9.9999999999 meets a maxnum of 10.
    s.sql = QStringLiteral("select TM.*, TM2.category as category, ") +
            (low ? QStringLiteral("TM.minnum") : QStringLiteral("TM.maxnum")) +
            QStringLiteral(" as yjsl from (select T1.*, case when T4.sumnum is null or T1.isingoods=0 then 0 "
                           "else round(T4.sumnum,6) end as sumnum from goodsinfo T1 left join (") +
            QLatin1String(kStockSums) +
            QStringLiteral(") T4 on T1.goodsid=T4.goodsid) TM inner join goodscategory TM2 on "
                           "TM.gcid=TM2.categoryid where ") +
            (low ? QStringLiteral("TM.sumnum<=TM.minnum and TM.minnum>0")
                 : QStringLiteral("TM.sumnum>=TM.maxnum and TM.maxnum>0")) +
            QStringLiteral(" and TM.isingoods=:igd and (TM.goodsid like :gid or TM.goodsname like :gn or "
                           "TM.gjianma like :jm or TM.barcode like :bc)");
    s.params = {1, p, p, p, p};
    if (!categoryId.isEmpty()) {
        const tp::Statement c = categoryCondition(QStringLiteral("TM.gcid"), categoryId, true);
        s.sql += QStringLiteral(" and ") + c.sql;
        // Here the category condition ends the statement, so its values follow the search values,
        // the reverse of currentStockQuery.
        s.params += c.params;
    }
    return s;
}

// The pattern is bound as it comes, once per like; without wildcards it would match whole values
// only. saveStockTaking writes nmoney as minus an absolute value, so -1*nmoney turns -7.5 into a
// summoney of 7.5.
tp::Statement stockTakingQuery(const QDate& from, const QDate& to, const QString& pattern)
{
    // Zero-padded year-month-day text sorts like the dates themselves, so comparing strings is
    // enough and both end days are included whatever the time of the document.
    const QString d1 = from.toString(QStringLiteral("yyyy-MM-dd"));
    const QString d2 = to.toString(QStringLiteral("yyyy-MM-dd"));
    // The number's prefix reads the stock-takings through the documents' key; the day of
    // transdate is compared as text.
    return {
        QStringLiteral(
            "select T2.remark as remark, T2.transtype as transtype, T3.goodsname as goodsname, T3.unit as "
            "unit, substr(T2.transdate,1,10) as transdate, T1.transcode as transcode, T1.goodsid as "
            "goodsid, T1.goodscost as goodscost, T1.goodsprice as goodsprice, T1.rebate as rebate, "
            "T1.reprice as reprice, T1.num as num, T1.nmoney as nmoney, T1.isfree as isfree, -1*T1.nmoney "
            "as summoney, T1.rowid as lineid from transinfo T2 inner join transdetail T1 on "
            "T1.transcode=T2.transcode inner join goodsinfo T3 on T1.goodsid=T3.goodsid where "
            "T2.transcode like 'PD%' and (substr(T2.transdate,1,10)>=:D1 and substr(T2.transdate,1,10)<=:D2) "
            "and (T3.goodsid like :gid or T3.goodsname like :gn or T3.gjianma like :jm or T3.barcode like "
            ":bc or T1.transcode like :tt)"),
        {d1, d2, pattern, pattern, pattern, pattern, pattern}};
}

} // namespace tp::goods
