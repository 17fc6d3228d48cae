/*
 * Builds one SQL statement that totals sales, returns, purchases, purchase returns, line costs,
 * income and expense, and recharges per day or month, and answers the report's print variables.
 * Seven selects, one per source, fill the same eleven columns, with 0 where a source has nothing
 * to add. An outer select groups them by period and derives ml, ly, sml and qk from the sums.
 * Nothing is run here: the text is handed back with its values in marker order.
 */
#include "BusinessStats.h"

#include "Clock.h"
#include "DateFilter.h"

namespace tp::business
{

Statement businessStatsQuery(StatsPeriod period, const QDate& from, const QDate& to)
{
    // The period is a cut of the date text, so a month report takes in whole months: 2024-01-15 to
    // 2024-03-02 gives the bounds 2024-01 and 2024-03, and a sale of 3 January is counted.
    const int width = period == StatsPeriod::Day ? 10 : 7;
    const DayRange r = dayRange(from, to, width);
    QVariantList params;
    int n = 0;
    // The filter of one source on its own date column, with markers of their own.
    const auto where = [&](const QString& column) {
        // Call this once per source, just as that source's text is appended: the values are added
        // in the order the markers will stand in the statement.
        ++n;
        params << r.lo << r.hi << r.first << r.last;
        return QStringLiteral(
                   " %1>=:lo%2 and %1<:hi%2 and substr(%1,1,%3)>=:d1_%2 and substr(%1,1,%3)<=:d2_%2")
            .arg(column)
            .arg(n)
            .arg(width);
    };
    const QString w = QString::number(width);
    const QString day = QStringLiteral("substr(transdate,1,%1) as transdate").arg(width);
    // With xs 100, xt 20, yh 5, cb 60 and fc 75 a period gets ml 15, ly 75, sml 20 and qk 0.
    QString sql = QStringLiteral(
        "select tb1.*,(xs-xt-yh-cb) as ml,(xs-xt-yh) as ly,(xs-xt-cb) as sml,(xs-xt-yh-fc) as qk from"
        " (select transdate,sum(cg) as cg,sum(ct) as ct,sum(xs) as xs,sum(xt) as xt,"
        "sum(inmoney) as inmoney,sum(outmoney) as outmoney,sum(yhmoney) as yh,sum(cb) as cb,"
        "sum(cz) as cz,sum(fc) as fc from (");
    // This first select names the columns; the later ones are matched to it by position, so a new
    // column must go in at the same place in all of them. They are joined with "union all" because
    // a plain union would merge two equal sales of one day.
    sql += QStringLiteral(
               "select %1,0 as cg,0 as ct,transmoney as xs,0 as xt,0 as inmoney,0 as outmoney,yhmoney,"
               "0 as cb,0 as cz,factmoney as fc from transinfo where transtype='销售出库' and")
               .arg(day) +
           where(QStringLiteral("transdate"));
    sql += QStringLiteral(" union all select %1,0,0,0,-1*transmoney,0,0,yhmoney,0,0,factmoney from transinfo"
                          " where transtype='销售退货' and")
               .arg(day) +
           where(QStringLiteral("transdate"));
    sql += QStringLiteral(" union all select %1,-1*transmoney,0,0,0,0,0,0,0,0,0 from transinfo"
                          " where transtype='采购入库' and")
               .arg(day) +
           where(QStringLiteral("transdate"));
    sql += QStringLiteral(" union all select %1,0,transmoney,0,0,0,0,0,0,0,0 from transinfo"
                          " where transtype='采购退货' and")
               .arg(day) +
           where(QStringLiteral("transdate"));
    // The lines of sales and returns: the prefix range on the type is the pattern '销售%'
    // in a form the type index can use.
    sql += QStringLiteral(" union all select substr(t2.transdate,1,%1),0,0,0,0,0,0,0,-1*(num*goodscost),0,0"
                          " from transinfo t2 cross join transdetail t1 on t1.transcode=t2.transcode"
                          " where t2.transtype in ('销售出库','销售退货') and t2.transtype like '销售%' and")
               .arg(w) +
           where(QStringLiteral("t2.transdate"));
    sql += QStringLiteral(
               " union all select substr(eventdate,1,%1),0,0,0,0,inmoney,outmoney,0,0,0,0 from costinfo"
               " where")
               .arg(w) +
           where(QStringLiteral("eventdate"));
    sql +=
        QStringLiteral(" union all select substr(filltime,1,%1),0,0,0,0,0,0,0,0,fillmoney,0 from memfilllog"
                       " where")
            .arg(w) +
        where(QStringLiteral("filltime"));
    sql += QStringLiteral(") group by transdate) as tb1");
    return {sql, params};
}

QVariant businessStatsPrintValue(StatsPeriod period, const QDate& from, const QDate& to, const QString& name)
{
    const auto is = [&](const char* n) {
        return name.compare(QString::fromUtf8(n), Qt::CaseInsensitive) == 0;
    };
    const bool day = period == StatsPeriod::Day;
    if (is("报表名称"))
        return day ? QStringLiteral("日营业报表") : QStringLiteral("月营业报表");
    if (is("开始日期"))
        return dayText(from);
    if (is("结束日期"))
        return dayText(to);
    if (is("日月"))
        return day ? QStringLiteral("日期") : QStringLiteral("月份");
    return {};
}

} // namespace tp::business
