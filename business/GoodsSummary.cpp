/*
 * Computes stock and movement quantities per goods item, either from kept sums or straight from
 * the document lines. The class sums the whole history once into one temporary table, then for
 * each filter fills a second one with the correction that the chosen days need, and answers a
 * select that joins both to goodsinfo. Which documents are read for the correction depends on
 * which side of the from-day holds fewer. The sums stay in use until reset() is called, so it must
 * follow a change of documents. The direct query needs no such state and shares the goods filter.
 */
#include "GoodsSummary.h"

#include "Clock.h"
#include "Connection.h"
#include "DateFilter.h"
#include "DbError.h"
#include "SearchText.h"

#include <atomic>

namespace tp::business
{

namespace
{

QString like(const QString& text)
{
    return containsPattern(text.trimmed());
}

// A category with children matches by prefix: id 01 gives the pattern 01%, which takes in 01 and
// 0102. The literal part goes through likeLiteral, which is why the filter names an escape
// character for gcid.
QString categoryPattern(const GoodsSummaryFilter& f)
{
    if (f.categoryId.isEmpty())
        return QStringLiteral("%");
    return f.categoryHasChildren ? likeLiteral(f.categoryId) + QStringLiteral("%")
                                 : likeLiteral(f.categoryId);
}

// The goods filter of both forms, on goodsinfo `g`.
const QString kGoodsFilter = QStringLiteral(
    " where (g.goodsid like :gid or g.goodsname like :gn or g.gjianma like :jm or g.barcode like :bc)"
    " and g.isingoods=1 and g.gcid like :cid escape '\\'");

// The values follow the marker order of kGoodsFilter, which closes both statements, so this must
// be called after the other parameters are in the list.
void addGoodsParams(const GoodsSummaryFilter& f, QVariantList& params)
{
    const QString p = like(f.text);
    params << p << p << p << p << categoryPattern(f);
}

// A line's quantity when its document is of `type`, else 0.
QString ofType(const char* type, const QString& extra = QString())
{
    return QStringLiteral("total(case when t2.transtype='%1'%2 then t1.num else 0 end)")
        .arg(QString::fromUtf8(type), extra);
}

// Numbers the temporary tables, so that two objects on one connection don't share or drop each
// other's sums.
std::atomic<int> g_tables{0};

} // namespace

GoodsSummary::GoodsSummary(Connection& db) : m_db(db)
{
    const int n = ++g_tables;
    m_all = QStringLiteral("temp.tp_goods_history_%1").arg(n);
    m_delta = QStringLiteral("temp.tp_goods_days_%1").arg(n);
    for (const QString& t : {m_all, m_delta})
        m_db.exec(QStringLiteral("create table if not exists %1(goodsid text collate nocase primary key,"
                                 "qc real,cr real,ct real,xs real,xt real,qm real) without rowid")
                      .arg(t));
}

// An exception leaving a destructor would end the program, so a failed drop is swallowed. The
// Connection object must still exist here, open or closed, as m_db is a reference to it.
GoodsSummary::~GoodsSummary()
{
    try {
        for (const QString& t : {m_all, m_delta})
            m_db.exec(QStringLiteral("drop table if exists %1").arg(t));
    } catch (const DbError&) {
        // the connection closed first: its temporary tables went with it
    }
}

// Refills the history table from scratch. m_summed is set last: if a step throws, it stays false
// and the next statement() starts again with the delete.
void GoodsSummary::sumHistory()
{
    m_db.exec(QStringLiteral("delete from %1").arg(m_all));
    // One pass over the lines in goods order (the covering goods index), each document found
    // by its number.
    m_db.exec(
        QStringLiteral("insert into %1(goodsid,qc,cr,ct,xs,xt,qm) select t1.goodsid,0,%2,%3,%4,%5,"
                       "total(t1.num) from transdetail t1,transinfo t2 where t1.transcode=t2.transcode"
                       " group by t1.goodsid")
            .arg(m_all, ofType("采购入库"), ofType("采购退货"), ofType("销售出库"), ofType("销售退货")));
    m_documents = m_db.scalar(QStringLiteral("select count(*) from transinfo")).toLongLong();
    m_historyDocs = m_documents;
    m_summed = true;
}

// The answered statement reads the temporary tables when it is run, so run it before the next
// call, which refills the days' table, and while this object lives.
Statement GoodsSummary::statement(const GoodsSummaryFilter& f)
{
    // Stays 0 when the kept sums are used; sumHistory() sets it otherwise.
    m_historyDocs = 0;
    if (!m_summed)
        sumHistory();
    const DayRange r = dayRange(f.from, f.to, 10);
    // Documents before the from-day and after the to-day, counted on the date index.
    const qint64 before =
        m_db.scalar(QStringLiteral("select count(*) from transinfo where transdate<:f"), {r.first})
            .toLongLong();
    const qint64 after =
        m_db.scalar(QStringLiteral("select count(*) from transinfo where transdate>=:h"), {r.hi})
            .toLongLong();
    const qint64 inRange = m_documents - before - after;
    m_db.exec(QStringLiteral("delete from %1").arg(m_delta));
    // A date's first ten characters lie in first..last exactly when the date lies in lo..hi
    // (see DayRange); before the from-day is below `first`.
    const QString inDays = QStringLiteral(" and t2.transdate<:hi%1");
    // One way reads inRange + after documents, the other before + after, so comparing inRange with
    // before is enough. Of 1000 documents with 900 before and 20 after, 80 lie in range and 100
    // are read instead of 920. With reversed days a document can be both before the from-day and
    // after the to-day, and the union of the other branch would count it twice.
    const bool fromDayOn = inRange <= before; // reversed days (to before from) come here too
    // Example for the first branch: with a stock of 50 and lines from the from-day on that add up
    // to -30, the table holds qc 30 and the statement shows 50 + 30 = 80.
    if (fromDayOn) {
        // qc: the stock less every line from the from-day on; movements: the lines of the days.
        m_db.exec(
            QStringLiteral("insert into %1(goodsid,qc,cr,ct,xs,xt,qm) select t1.goodsid,0-total(t1.num),"
                           "%2,%3,%4,%5,0 from transinfo t2 cross join transdetail t1"
                           " on t1.transcode=t2.transcode where t2.transdate>=:lo group by t1.goodsid")
                .arg(m_delta, ofType("采购入库", inDays.arg(1)), ofType("采购退货", inDays.arg(2)),
                     ofType("销售出库", inDays.arg(3)), ofType("销售退货", inDays.arg(4))),
            {r.hi, r.hi, r.hi, r.hi, r.first});
        m_dayDocs = qMax<qint64>(0, inRange) + after;
    } else {
        // qc: the lines before the from-day; movements: the history less the lines outside the days.
        m_db.exec(
            QStringLiteral(
                "insert into %1(goodsid,qc,cr,ct,xs,xt,qm) select t1.goodsid,"
                "total(case when t2.transdate<:f then t1.num else 0 end),"
                "0-%2,0-%3,0-%4,0-%5,0 from (select transcode,transdate,transtype from transinfo"
                " where transdate<:lo union all select transcode,transdate,transtype from transinfo"
                " where transdate>=:hi) t2 cross join transdetail t1 on t1.transcode=t2.transcode"
                " group by t1.goodsid")
                .arg(m_delta, ofType("采购入库"), ofType("采购退货"), ofType("销售出库"), ofType("销售退货")),
            {r.first, r.first, r.hi});
        // Here the movements are stored negated: if the history has cr 200 and the documents
        // outside the days 150, the table holds -150 and the sum below gives 50.
        m_dayDocs = before + after;
    }
    const QString q = QStringLiteral("ifnull(a.%1,0)");
    const QString d = QStringLiteral("ifnull(d.%1,0)");
    // After the first branch the days' table holds the movements themselves; after the second they
    // must be added to the history's. The ifnull covers goods without lines, for which the left
    // joins find no row.
    const auto movement = [&](const char* c) {
        const QString col = QLatin1String(c);
        return fromDayOn ? d.arg(col) : q.arg(col) + QLatin1Char('+') + d.arg(col);
    };
    // The brackets around %4 matter: it can be a sum of two terms, and without them only the first
    // would change sign. Rounding to 6 decimals removes the floating-point residue of adding and
    // subtracting sums.
    QString sql =
        QStringLiteral("select g.goodsid as goodsid,g.gcid as gcid,g.goodsname as goodsname,"
                       "round(%1,6) as qc,round(%2,6) as cr,round(%3,6) as ct,round(0-(%4),6) as xs,"
                       "round(%5,6) as xt,round(ifnull(a.qm,0),6) as qm"
                       " from goodsinfo g left join %6 a on a.goodsid=g.goodsid"
                       " left join %7 d on d.goodsid=g.goodsid")
            .arg(fromDayOn ? q.arg(QStringLiteral("qm")) + QLatin1Char('+') + d.arg(QStringLiteral("qc"))
                           : d.arg(QStringLiteral("qc")),
                 movement("cr"), movement("ct"), movement("xs"), movement("xt"), m_all, m_delta);
    sql += kGoodsFilter;
    QVariantList params;
    addGoodsParams(f, params);
    return {sql, params};
}

Statement goodsSummaryDirectQuery(const GoodsSummaryFilter& f)
{
    const DayRange r = dayRange(f.from, f.to, 10);
    // Each use gets its own marker pair, such as :cra and :crb, hence the four first/last pairs
    // that follow the single value for :D1.
    const QString inDays =
        QStringLiteral(" and substr(t2.transdate,1,10)>=:%1a and substr(t2.transdate,1,10)<=:%1b");
    QVariantList params{r.first};
    for (int i = 0; i < 4; ++i)
        params << r.first << r.last;
    QString sql =
        QStringLiteral("select g.goodsid as goodsid,g.gcid as gcid,g.goodsname as goodsname,"
                       "round(ifnull(s.qc,0),6) as qc,round(ifnull(s.cr,0),6) as cr,"
                       "round(ifnull(s.ct,0),6) as ct,round(0-ifnull(s.xs,0),6) as xs,"
                       "round(ifnull(s.xt,0),6) as xt,round(ifnull(s.qm,0),6) as qm"
                       " from goodsinfo g left join (select t1.goodsid as goodsid,"
                       "total(case when substr(t2.transdate,1,10)<:D1 then t1.num else 0 end) as qc,"
                       "%1 as cr,%2 as ct,%3 as xs,%4 as xt,total(t1.num) as qm"
                       " from transdetail t1,transinfo t2 where t1.transcode=t2.transcode"
                       " group by t1.goodsid) s on s.goodsid=g.goodsid")
            .arg(ofType("采购入库", inDays.arg(QStringLiteral("cr"))),
                 ofType("采购退货", inDays.arg(QStringLiteral("ct"))),
                 ofType("销售出库", inDays.arg(QStringLiteral("xs"))),
                 ofType("销售退货", inDays.arg(QStringLiteral("xt"))));
    sql += kGoodsFilter;
    addGoodsParams(f, params);
    return {sql, params};
}

} // namespace tp::business
