// Times the report lists against hand-written SQL, over the whole of last month and over every
// day. For each range, the report's statement and one or more baseline statements go to fastestOf,
// which picks the quickest baseline, times both sides and appends a Line; list is the short form
// for a single baseline. Our side runs through showList and a new QueryModel, the baseline through
// readBaseline on a statement prepared beforehand. The table is printed and recorded after both
// ranges are done.
#define SQLITE_HAS_CODEC 1
#include "ReportsBench.h"

#include "BenchTools.h"
#include "Clock.h"
#include "Connection.h"
#include "GoodsSummary.h"
#include "QueryModel.h"
#include "RawStatement.h"
#include "ReportQueries.h"

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace tp::bench
{

namespace
{

using namespace tp::business;

// One row of the final table. The target is the highest ratio of ours to base that still passes,
// and both times are medians in microseconds.
struct Line {
    QString name;
    double ours = 0, base = 0, target = 2.0;
    qint64 rows = 0;
    QString baseline = {}; // empty: the hand-written SQL for the same rows
};

// One hand-written way to a list's rows: what it does (empty: the plain statement), and its SQL.
struct BaseWay {
    QString what;
    QByteArray sql;
};

// The window's work on a statement: the count and the sums its footers show over the whole
// result, and its first page.
qint64 showList(Connection& db, const Statement& st, const QString& key, const QString& order,
                const QStringList& sums)
{
    // A new model for each call, so no run finds rows that the model of an earlier run has read.
    QueryModel m(db);
    m.setSumFields(sums);
    m.setQuery(st.sql, st.params, key,
               order.isEmpty() ? QList<QueryModel::SortKey>{} : QList<QueryModel::SortKey>{{order}});
    // The row count bounds the loop as well, so a list shorter than a page is read only to its end
    // and an empty one not at all.
    for (int r = 0; r < qMin(m.pageSize(), m.rowCount()); ++r)
        m.rowValues(r);
    return m.rowCount();
}

// The hand-written statement read to its end in the list's order: the row count, the sums of
// its number columns and the first page's values, in one pass.
qint64 readBaseline(Raw& raw, const QStringList& params, int pageSize)
{
    // Parameters count from 0 and markers from 1: the first day goes to ?1 and the last to ?2. The
    // values stay bound in the statement between runs.
    for (int i = 0; i < params.size(); ++i)
        raw.text(i + 1, params.at(i));
    qint64 n = 0;
    std::vector<double> sums;
    std::vector<QByteArray> page;
    raw.each([&](sqlite3_stmt* st) {
        const int cols = sqlite3_column_count(st);
        // Allocates on the first row only; later rows have the same number of columns, so the sums
        // gathered so far are kept.
        sums.resize(size_t(cols));
        for (int c = 0; c < cols; ++c) {
            const int type = sqlite3_column_type(st, c);
            // Numbers are added up on every row, but other values are copied only while n, the
            // count of rows before this one, is below the page size. A NULL takes the second way
            // and becomes an empty entry. Sums and page are thrown away on return: gathering them
            // is the work to be timed.
            if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
                sums[size_t(c)] += sqlite3_column_double(st, c);
            else if (n < pageSize)
                page.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        }
        ++n;
    });
    return n;
}

} // namespace

// Gives each goods id in the exchange log an entry in changegoodsinfo, which the exchange baseline
// joins to; without an entry its log rows would drop out of that join. Ids already there are left
// as they are, so a second run adds nothing.
void addReportData(Connection& db)
{
    db.exec(QStringLiteral(
        "insert into "
        "changegoodsinfo(goodsid,goodsname,gjianma,barcode,unit,spec,inprice,curnum,cintegral,gremark)"
        " select distinct goodsid,'兑换礼品'||goodsid,'DHLP','','个','',0,1000,100,'' from changegoodslog"
        " where goodsid not in (select goodsid from changegoodsinfo)"));
}

void benchReports(const Shop& shop, const QDate& today, bool small)
{
    Connection& db = shop.db;
    addReportData(db);
    sqlite3* h = db.handle();
    // Taken from the model itself, so that the baseline copies as many rows as the model's page
    // holds.
    const int pageSize = QueryModel(db).pageSize();
    // Gives the whole previous calendar month. From 31 March 2024, addMonths(-1) lands on 29
    // February, as Qt moves a day the month lacks back to its last one; the range is then 1 to 29
    // February.
    const QDate lastMonth = today.addMonths(-1);
    const QDate monthFrom(lastMonth.year(), lastMonth.month(), 1);
    const QDate monthTo(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth());
    const QDate allFrom(1900, 1, 1), allTo(9999, 12, 31);
    // The highest code point. Put after a day's text it sorts behind any time of that day, so
    // "less than the bound" still takes in the last day whole.
    const QString top = QStringLiteral("\U0010FFFF");
    std::vector<Line> out;

    struct Range {
        const char* name;
        QDate from, to;
    };
    // The name ends up in the case names, and the first day tells the two ranges apart later on.
    const Range ranges[] = {{"month", monthFrom, monthTo}, {"所有", allFrom, allTo}};
    // "lo", "hi": the days as bounds of the date texts; "D1", "D2": whole days as times.
    const auto days = [&](const Range& r) { return QStringList{dayText(r.from), dayText(r.to) + top}; };
    // These bounds go with "<=" comparisons: the last one is the final second of the last day, so
    // that day is included.
    const auto times = [&](const Range& r) {
        return QStringList{r.from.toString(QStringLiteral("yyyy-MM-dd 00:00:00")),
                           r.to.toString(QStringLiteral("yyyy-MM-dd 23:59:59"))};
    };

    // One list: ours through the query model, the baseline one pass of a hand-written statement
    // (of several ways to the same rows, the fastest here: the one a good engineer would keep).
    const auto fastestOf = [&](const QString& name, const std::function<Statement()>& statement,
                               const QString& key, const QString& order, const QStringList& sums,
                               const std::vector<BaseWay>& ways, const QStringList& params, int runs) {
        // Comes before anything is prepared, so a case that is not wanted costs nothing and leaves
        // no line in the table.
        if (!caseWanted(name))
            return;
        Line l{name};
        std::vector<std::unique_ptr<Raw>> raws;
        // Prepared outside the timing, so the baseline pays only for running. Our side builds its
        // statement and sets up its model within each timed run.
        for (const BaseWay& w : ways)
            raws.push_back(std::make_unique<Raw>(h, w.sql));
        size_t best = 0;
        // A short trial: the ways take turns for three rounds, so a slow moment of the machine
        // does not fall on one way alone, and the medians are compared. Only a strictly smaller
        // median replaces the best so far: with 900, 700 and 700 the second way is taken. A single
        // way needs no trial.
        if (ways.size() > 1) {
            std::vector<std::vector<double>> t(ways.size());
            for (int round = 0; round < 3; ++round)
                for (size_t i = 0; i < ways.size(); ++i)
                    t[i].push_back(timedMicros([&] { readBaseline(*raws[i], params, pageSize); }));
            for (size_t i = 1; i < ways.size(); ++i)
                if (median(t[i]) < median(t[best]))
                    best = i;
            l.baseline = QStringLiteral("the fastest of %1 hand-written statements: %2")
                             .arg(ways.size())
                             .arg(ways[best].what);
        } else {
            // May stay empty; the record at the end then puts in a general description.
            l.baseline = ways.front().what;
        }
        // Besides being timed, this sets the row count, so the line must not be copied into out
        // before the timed runs are over.
        const auto ours = [&] { l.rows = showList(db, statement(), key, order, sums); };
        const auto base = [&] { readBaseline(*raws[best], params, pageSize); };
        const PairedMedians m = paired(runs, ours, base);
        l.ours = m.ours;
        l.base = m.base;
        out.push_back(l);
        std::printf("  %s: %lld rows\n", qPrintable(name), l.rows);
        std::fflush(stdout);
    };
    const auto list = [&](const QString& name, const std::function<Statement()>& statement,
                          const QString& key, const QString& order, const QStringList& sums,
                          const QByteArray& baseSql, const QStringList& params, int runs,
                          const QString& baseline = QString()) {
        // Wraps the one statement as a list of one way, which makes fastestOf skip its trial.
        std::vector<BaseWay> one(1);
        one.front().what = baseline;
        one.front().sql = baseSql;
        fastestOf(name, statement, key, order, sums, one, params, runs);
    };

    for (const Range& r : ranges) {
        const bool all = r.from == allFrom;
        // Fewer runs where each one reads more: 2 over every day, 3 over a month, and 7 on the
        // small shop. Short cases below set their own number.
        const int runs = small ? 7 : (all ? 2 : 3);
        const QString in = QStringLiteral(" (%1)").arg(QString::fromUtf8(r.name));

        // The time range is half open, which is why the upper bound comes from days and not from
        // times. The baseline sorts by time and then by rowid, so recharges of the same moment
        // have a fixed order. Being quick, the month gets 31 runs.
        list(
            "recharges" + in, [&] { return rechargeStatsQuery(r.from, r.to, QString()); }, "fillid",
            "filltime", {"fillmoney"},
            "select t1.rowid,t1.memid,filltime,fillmoney,addmoney,t1.operid,mname,opername from memfilllog t1"
            " join memberinfo t2 on t2.memid=t1.memid join operinfo t3 on t3.operid=t1.operid"
            " where filltime>=?1 and filltime<?2 order by filltime,t1.rowid",
            days(r), small ? 7 : (all ? 5 : 31));

        // Sales and purchases share one baseline text; only the sums and the document types
        // differ.
        for (BillMode mode : {BillMode::Sale, BillMode::Purchase}) {
            const bool sale = mode == BillMode::Sale;
            GoodsReportFilter f;
            f.mode = mode;
            f.from = r.from;
            f.to = r.to;
            // Sale lines hold their quantity as a negative number, so the signs are turned to show
            // positive figures. A sale of 3 with num -3, nmoney 30 and goodscost 8 gives n = 3, m
            // = 30 and lr = 30 + (-3 * 8) = 6. For purchases it is the money that is negated, and
            // lr is a constant 0 to keep the columns alike.
            const QByteArray sums =
                sale ? "total(-num) as n,total(nmoney) as m,total(nmoney+num*goodscost) as lr"
                     : "total(num) as n,-total(nmoney) as m,0 as lr";
            const QByteArray types = sale ? "('销售出库','销售退货')" : "('采购入库','采购退货')";
            // The fifth number column's neighbour is the average price, money over quantity: 30 /
            // 3 = 10. Where sales and returns cancel out to a quantity of 0, the divisor becomes
            // 1, since SQLite would answer NULL for a division by zero. The lines are summed per
            // goods item before the joins, so the names are looked up once per item.
            list(
                QString(sale ? "goods sales summary" : "goods purchase summary") + in,
                [f] { return goodsSaleSummaryQuery(f); }, "goodsid", "goodsid",
                sale ? QStringList{"cnum", "cmoney", "lr"} : QStringList{"cnum", "cmoney"},
                "select g.goodsid,goodsname,category,g.unit,spec,s.m/(case when s.n=0 then 1 else s.n "
                "end),s.n,s.m,"
                "s.lr from (select t1.goodsid as gid," +
                    sums +
                    " from transinfo t2 join transdetail t1 on t1.transcode=t2.transcode where transtype "
                    "in " +
                    types +
                    " and transdate>=?1 and transdate<=?2 group by t1.goodsid) s join goodsinfo g on "
                    "g.goodsid=s.gid"
                    " join goodscategory c on c.categoryid=g.gcid order by g.goodsid",
                times(r), runs);
        }

        GoodsReportFilter details;
        details.from = r.from;
        details.to = r.to;
        // Shared by both ways below, so that they answer the same columns and differ only in how
        // they reach the rows.
        const QByteArray detailColumns =
            "select "
            "t1.rowid,goodsname,category,g.unit,spec,t1.transcode,transtype,opername,isfree,csid,mname,"
            "substr(transdate,1,10),t1.goodsid,goodscost,goodsprice,reprice,t1.rebate,-num,nmoney,mb.mobile";
        // The lines come out document by document here, so the order by rowid needs a sort. The
        // plus before t1.goodsid keeps an index on that column out of the join, so goods are
        // looked up from the lines and not the other way round.
        const BaseWay detailDocsFirst{
            QStringLiteral("the documents of the days by the date index, their lines, sorted by line"),
            detailColumns +
                " from transinfo t2 join transdetail t1 on t1.transcode=t2.transcode join operinfo o on"
                " o.operid=t2.operid join memberinfo mb on mb.memid=t2.csid join goodsinfo g on "
                "g.goodsid=+t1.goodsid join goodscategory c on c.categoryid=g.gcid where transtype in "
                "('销售出库','销售退货') and transdate>=?1 and transdate<=?2 and num<>0 order by t1.rowid"};
        // Every day: nearly every line qualifies; read in their own order, no sort.
        const BaseWay detailLinesFirst{
            QStringLiteral("the lines in their own order (no sort), each with its document, goods, "
                           "category, operator and member by key"),
            detailColumns +
                " from transdetail t1 cross join transinfo t2 on t2.transcode=t1.transcode cross join "
                "goodsinfo g on g.goodsid=+t1.goodsid cross join goodscategory c on c.categoryid=g.gcid "
                "cross join operinfo o on o.operid=t2.operid cross join memberinfo mb on mb.memid=t2.csid"
                " where transtype in ('销售出库','销售退货') and +transdate>=?1 and +transdate<=?2 and "
                "num<>0 order by t1.rowid"};
        std::vector<BaseWay> detailWays;
        detailWays.reserve(2);
        detailWays.push_back(detailDocsFirst);
        // Reading every line pays only when nearly all qualify, so the month does not try it. In
        // that way "cross join" makes SQLite keep the tables in the written order, and the plus
        // before transdate keeps the date index out; otherwise the planner could turn back to
        // starting from the documents.
        if (all)
            detailWays.push_back(detailLinesFirst);
        // The baselines compare with "<=" and so take the bounds from times.
        fastestOf(
            "goods sales details" + in, [&] { return goodsSaleDetailsQuery(details); }, "lineid", "lineid",
            {"cnum", "cmoney"}, detailWays, times(r), runs);

        // A case of a millisecond: enough runs that the medians hold on a shared machine.
        list(
            "exchanges" + in, [&] { return exchangeQuery(r.from, r.to, ExchangeSearch::All, QString()); },
            "logid", "changedate", {"cgnum", "cgintegral"},
            "select t1.rowid,t1.goodsid,t1.memid,changedate,cgintegral,cgnum,t1.operid,goodsname,unit,spec,"
            "opername,mname from changegoodslog t1 join changegoodsinfo t2 on t2.goodsid=t1.goodsid join "
            "memberinfo"
            " t3 on t3.memid=t1.memid join operinfo t4 on t4.operid=t1.operid where changedate>=?1 and"
            " changedate<?2 order by changedate,t1.rowid",
            days(r), small ? 7 : (all ? 5 : 31));

        // The goods summary: the best by hand is one pass over every line for the sums of
        // every goods item, then the goods in order.
        const QByteArray summaryBase =
            "select "
            "g.goodsid,g.gcid,g.goodsname,ifnull(s.qc,0),ifnull(s.cr,0),ifnull(s.ct,0),0-ifnull(s.xs,0),"
            "ifnull(s.xt,0),ifnull(s.qm,0) from goodsinfo g left join (select t1.goodsid as gid,"
            "total(case when transdate<?1 then num else 0 end) as qc,"
            "total(case when transtype='采购入库' and transdate>=?1 and transdate<?2 then num else 0 end) as "
            "cr,"
            "total(case when transtype='采购退货' and transdate>=?1 and transdate<?2 then num else 0 end) as "
            "ct,"
            "total(case when transtype='销售出库' and transdate>=?1 and transdate<?2 then num else 0 end) as "
            "xs,"
            "total(case when transtype='销售退货' and transdate>=?1 and transdate<?2 then num else 0 end) as "
            "xt,"
            "total(num) as qm from transdetail t1 join transinfo t2 on t2.transcode=t1.transcode group by "
            "t1.goodsid)"
            " s on s.gid=g.goodsid where g.isingoods=1 order by g.goodsid";
        // How the baseline fills these columns, for an item with 10 in stock before the range,
        // then 5 bought and 3 sold within it: qc sums the lines before ?1 to 10, cr is 5, xs is 0
        // - (-3) = 3, and qm, the sum of all lines whatever their date, is 12. Lines after the
        // range would count in qm alone.
        const QStringList summarySums{"qc", "cr", "ct", "xs", "xt", "qm"};
        const GoodsSummaryFilter gs{r.from, r.to, QString(), QString(), false};
        // Held outside the lambda, so that the object still exists while showList reads the rows
        // of the statement it gave.
        std::unique_ptr<GoodsSummary> opened;
        list(
            "goods summary, first query of the window" + in,
            [&] {
                // a window opened anew: the history is summed
                opened.reset();
                // The reset above destroys the previous object first; assigning alone would build
                // the new one while the old one still lived.
                opened = std::make_unique<GoodsSummary>(db);
                return opened->statement(gs);
            },
            "goodsid", "goodsid", summarySums, summaryBase, days(r), 2);
        {
            GoodsSummary open(db);
            // An untimed first query over all days, so that every timed call below finds the
            // history already summed.
            open.statement({allFrom, allTo, QString(), QString(), false});
            // A later query of an open window: the window has summed the history once per goods
            // item and document type, and so has the baseline (the same totals, kept in a table of
            // its own, untimed). Both then read the documents of the smaller side of the range's
            // first day by the date index: those from that day on (a recent range: the opening
            // stock is the total less their lines), or those outside the range (a range over
            // most of the history: its movements are the totals less their lines).
            db.execScript(QStringLiteral(
                "drop table if exists temp.bench_gs_kept; create temp table bench_gs_kept(gid text primary "
                "key, cr real, ct real, xs real, xt real, qm real) without rowid; insert into bench_gs_kept "
                "select "
                "t1.goodsid,total(case when transtype='采购入库' then num else 0 end),"
                "total(case when transtype='采购退货' then num else 0 end),"
                "total(case when transtype='销售出库' then num else 0 end),"
                "total(case when transtype='销售退货' then num else 0 end),total(num) from transdetail t1 "
                "join transinfo t2 on t2.transcode=t1.transcode group by t1.goodsid"));
            // The opening stock is found backwards: with 12 in all and lines of 5 and -3 from the
            // first day on, af is 2 and the opening 12 - 2 = 10. The upper bound ?2 is tested
            // inside the sums and not in the where clause, because lines after the range must
            // still be taken off the total.
            const QByteArray fromDayOn =
                "select g.goodsid,g.gcid,g.goodsname,ifnull(k.qm,0)-ifnull(s.af,0),ifnull(s.cr,0),"
                "ifnull(s.ct,0),0-ifnull(s.xs,0),ifnull(s.xt,0),ifnull(k.qm,0) from goodsinfo g left join "
                "temp.bench_gs_kept k on k.gid=g.goodsid left join (select t1.goodsid as gid,total(num) as "
                "af,"
                "total(case when transtype='采购入库' and transdate<?2 then num else 0 end) as cr,"
                "total(case when transtype='采购退货' and transdate<?2 then num else 0 end) as ct,"
                "total(case when transtype='销售出库' and transdate<?2 then num else 0 end) as xs,"
                "total(case when transtype='销售退货' and transdate<?2 then num else 0 end) as xt "
                "from transinfo t2 join transdetail t1 on t1.transcode=t2.transcode where t2.transdate>=?1 "
                "group by t1.goodsid) s on s.gid=g.goodsid where g.isingoods=1 order by g.goodsid";
            // Here the movements are found by subtraction: 20 bought in all and 5 of them outside
            // the range leave 15 within it. The two halves of the union cannot share a document,
            // one ending before ?1 and the other starting at ?2, so "union all" counts none twice.
            // The cross join keeps those documents as the outer table, with their lines looked up
            // by code.
            const QByteArray outside =
                "select g.goodsid,g.gcid,g.goodsname,ifnull(s.qc,0),ifnull(k.cr,0)-ifnull(s.cr,0),"
                "ifnull(k.ct,0)-ifnull(s.ct,0),0-(ifnull(k.xs,0)-ifnull(s.xs,0)),ifnull(k.xt,0)-ifnull(s.xt,"
                "0),"
                "ifnull(k.qm,0) from goodsinfo g left join temp.bench_gs_kept k on k.gid=g.goodsid left join "
                "(select t1.goodsid as gid,total(case when transdate<?1 then num else 0 end) as qc,"
                "total(case when transtype='采购入库' then num else 0 end) as cr,"
                "total(case when transtype='采购退货' then num else 0 end) as ct,"
                "total(case when transtype='销售出库' then num else 0 end) as xs,"
                "total(case when transtype='销售退货' then num else 0 end) as xt from (select transcode,"
                "transdate,transtype from transinfo where transdate<?1 union all select transcode,transdate,"
                "transtype from transinfo where transdate>=?2) t2 cross join transdetail t1 on "
                "t1.transcode=t2.transcode group by t1.goodsid) s on s.gid=g.goodsid where g.isingoods=1 "
                "order by g.goodsid";
            // The kept table must exist by now, since the baseline is prepared against it inside
            // this call and a failed prepare ends the program. The same open object serves all
            // runs.
            list(
                "goods summary, later query of the window" + in, [&] { return open.statement(gs); },
                "goodsid", "goodsid", summarySums, all ? outside : fromDayOn, days(r), small ? 7 : 5,
                all ? QStringLiteral("each goods item's totals per document type kept once (untimed, as the "
                                     "window keeps them), then the lines of the documents outside the range "
                                     "by the date index (none here) taken off them")
                    : QStringLiteral(
                          "each goods item's totals per document type kept once (untimed, as the "
                          "window keeps them), then one pass over the lines from the range's first "
                          "day on by the date index"));
            // By now list has returned and its baseline statement is finalized, so nothing is
            // still reading the table. The next range builds it anew.
            db.execScript(QStringLiteral("drop table if exists temp.bench_gs_kept"));
        }

        // Over every day ("所有") no date index is walked: every row qualifies, and a scan reads
        // them in order where the index would look each one up.
        const QByteArray plus = all ? "+" : "";
        // Both ways answer every operator, including one without takings: total gives 0 over no
        // rows or only NULL, where sum would give NULL. A sale of 100 with yhmoney 10 and a
        // recharge of 50 make 90 + 50 = 140. Which way is quicker depends on the range and the
        // data, so the trial decides.
        fastestOf(
            "operator takings" + in, [&] { return operatorTakingsQuery(r.from, r.to); }, "operid", "operid",
            {"totalmoney"},
            {{all ? QStringLiteral("the sales and the recharges each in one scan, grouped by operator")
                  : QStringLiteral("the sales and the recharges of the days by the date indexes, grouped by "
                                   "operator"),
              "select o.operid,o.opername,total(t.m) from operinfo o left join (select operid,sum(m) as m "
              "from"
              " (select operid,transmoney-yhmoney as m from transinfo where " +
                  plus + "transtype in ('销售出库','销售退货') and " + plus + "transdate>=?1 and " + plus +
                  "transdate<?2 union all select operid,fillmoney from memfilllog where " + plus +
                  "filltime>=?1 and " + plus +
                  "filltime<?2) group by operid) t on t.operid=o.operid group by o.operid order by o.operid"},
             {QStringLiteral("each operator's sales by the operator index and recharges, summed apart"),
              "select o.operid,o.opername,(select total(transmoney-yhmoney) from transinfo t where "
              "t.operid=o.operid and +transtype in ('销售出库','销售退货') and " +
                  plus + "transdate>=?1 and " + plus +
                  "transdate<?2)+(select total(fillmoney) from memfilllog f where f.operid=o.operid and " +
                  plus + "filltime>=?1 and " + plus + "filltime<?2) from operinfo o order by o.operid"}},
            days(r), runs);
        // Four kinds of rows are put together, numbered 1 to 4 so that the final order keeps them
        // apart: payments by day and pay mode, what transmoney exceeds factmoney and yhmoney by,
        // yhmoney itself, and recharges. The second kind rounds the difference to 4 places before
        // testing it, so a tiny remainder of floating-point arithmetic makes no row. A document of
        // 100 with factmoney 90 and yhmoney 10 passes the test but adds 0 to its day.
        list(
            "operator takings, one operator's days" + in,
            [&] { return operatorTakingsDetailQuery(r.from, r.to, QStringLiteral("001")); }, "rowkey",
            "branch", {"paymoney"},
            "select 1,substr(transdate,1,10) as d,p.paymode,total(paymoney) from transinfo t join "
            "trans_money_list p"
            " on p.transcode=t.transcode where operid='001' and transtype in ('销售出库','销售退货') and"
            " transdate>=?1 and transdate<?2 group by d,p.paymode"
            " union all select 2,substr(transdate,1,10) as d,'',total(transmoney-factmoney-yhmoney) from "
            "transinfo"
            " where operid='001' and transtype in ('销售出库','销售退货') and transdate>=?1 and transdate<?2 "
            "and"
            " round(transmoney-factmoney,4)<>0 group by d"
            " union all select 3,substr(transdate,1,10) as d,'',total(yhmoney) from transinfo where "
            "operid='001'"
            " and transtype in ('销售出库','销售退货') and transdate>=?1 and transdate<?2 group by d"
            " union all select 4,substr(filltime,1,10) as d,'',total(fillmoney) from memfilllog where "
            "operid='001'"
            " and filltime>=?1 and filltime<?2 group by d order by 1,2,3",
            days(r), runs);
        // Recharges count wholly under PM001. This is appended to a select of payments, whose
        // column names pid and v hold for the whole union.
        const QByteArray recharges = " union all select 'PM001',fillmoney from memfilllog where " + plus +
                                     "filltime>=?1 and " + plus + "filltime<?2";
        // "+t.transcode": the code's prefix is tested on each row, not walked on the key index.
        const QByteArray docsFirst = "transinfo t cross join trans_money_list p on p.transcode=t.transcode";
        // The same join as above from the other end. Because SQLite does not reorder a cross join,
        // swapping the tables really changes the plan: the documents first can use the date index,
        // the payments first reads each payment and finds its document by key.
        const QByteArray paysFirst = "trans_money_list p cross join transinfo t on t.transcode=p.transcode";
        // Opens the where clause, so whatever follows must go on with "and", as the third way
        // below does to pick a single pay mode.
        const QByteArray payFilter =
            " where " + plus + "transdate>=?1 and " + plus + "transdate<?2 and +p.transcode like 'X%'";
        // All three ways keep a pay mode without payments and show it as 0, by ifnull over the
        // left join or by total over no rows. The third has no union to carry the recharges, so it
        // adds them in a case for PM001 and adds 0 for the rest: payments of 200 and recharges of
        // 50 give 250 there too.
        fastestOf(
            "pay modes" + in, [&] { return payModeStatsQuery(r.from, r.to); }, "pmid", "pmid", {"smoney"},
            {{all ? QStringLiteral(
                        "one scan of the documents with their payments by code, grouped by pay mode")
                  : QStringLiteral("the documents of the days by the date index with their payments by "
                                   "code, grouped by pay mode"),
              "select m.pmid,m.paymode,ifnull(s.v,0) from paymodeinfo m left join (select pid,total(v) as v "
              "from (select p.paymode as pid,paymoney as v from " +
                  docsFirst + payFilter + recharges + ") group by pid) s on s.pid=m.pmid order by m.pmid"},
             {QStringLiteral("one scan of the payments, each with its document by key, grouped by pay mode"),
              "select m.pmid,m.paymode,ifnull(s.v,0) from paymodeinfo m left join (select pid,total(v) as v "
              "from (select p.paymode as pid,paymoney as v from " +
                  paysFirst + payFilter + recharges + ") group by pid) s on s.pid=m.pmid order by m.pmid"},
             {QStringLiteral("each pay mode's payments summed apart (no grouping), the recharges beside"),
              "select m.pmid,m.paymode,(select total(paymoney) from " + (all ? paysFirst : docsFirst) +
                  payFilter +
                  " and p.paymode=m.pmid)+case when m.pmid='PM001' then (select total(fillmoney) from "
                  "memfilllog where " +
                  plus + "filltime>=?1 and " + plus +
                  "filltime<?2) else 0 end from paymodeinfo m order by m.pmid"}},
            days(r), runs);
        // Payments and recharges come from two tables whose rowids can coincide, so each key gets
        // a letter in front: payment 7 becomes T7 and recharge 7 becomes F7. The outer select
        // exists to sort the two together, by time and then by key.
        list(
            "pay modes, the payments of PM001" + in,
            [&] { return payModeDetailQuery(r.from, r.to, QStringLiteral("PM001")); }, "rowkey", "transdate",
            {"paymoney"},
            "select * from (select 'T'||p.rowid as k,transdate,p.transcode,paymoney,memid,mname from "
            "transinfo t"
            " join trans_money_list p on p.transcode=t.transcode join memberinfo m on m.memid=t.csid where"
            " transtype in ('销售出库','销售退货') and transdate>=?1 and transdate<?2 and p.paymode='PM001'"
            " union all select 'F'||f.rowid,filltime,'会员充值',fillmoney,f.memid,mname from memfilllog f "
            "join"
            " memberinfo m on m.memid=f.memid where filltime>=?1 and filltime<?2) order by 2,1",
            days(r), runs);
    }

    // Printed only now, so the table stays in one piece below the progress lines of the cases.
    std::printf("\n%-60s %8s %12s %12s %8s %8s\n", "reports", "rows", "ours (us)", "base (us)", "ratio",
                "target");
    for (const Line& l : out) {
        // With a target of 2.0, 1800 against 1000 is a ratio of 1.80 and passes, exactly 2.00
        // still passes, and 2.10 is marked. A missed target is only shown; the run goes on.
        std::printf("%-60s %8lld %12.0f %12.0f %8.2f %8.1f%s\n", qPrintable(l.name), l.rows, l.ours, l.base,
                    l.ours / l.base, l.target, l.ours / l.base <= l.target ? "" : "  MISSED");
        // An empty description means the case had one plain statement, so the general wording is
        // recorded for it.
        record({l.name, l.ours, l.base,
                l.baseline.isEmpty() ? QStringLiteral("hand-written SQL for the same rows, prepared once")
                                     : l.baseline,
                l.target});
    }
}

} // namespace tp::bench
