// Times the program's stock lists and stock-takings against prepared hand-written SQL on the same
// open connection, and prints and records one row per case. Each case builds a statement or a call
// for the program's side and one or more hand-written ways for the other, then lets them run in
// turn and keeps both medians. Where there are several hand-written ways, a short trial picks the
// fastest first. The cases share the shop's data, so their order counts: the load fills the lines
// that the save changes, and the saved documents are deleted before the year's query reads
// stock-takings.
#define SQLITE_HAS_CODEC 1
#include "StockBench.h"

#include "BenchTools.h"
#include "Clock.h"
#include "Connection.h"
#include "QueryModel.h"
#include "RawStatement.h"
#include "StockQueries.h"
#include "StockTaking.h"

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace tp::bench
{

namespace
{

using namespace tp::goods;

// One row of the table: medians in microseconds, and the highest ratio of ours to base that still
// meets the target. A base left at 0 means the case did not run, and the row is neither printed
// nor recorded.
struct Line {
    std::string name;
    double ours, base, target;
    QString baseline = {}; // empty: the hand-written SQL for the same rows
};

// Copies the column out, since SQLite's pointer is good only until the next step or reset. Both
// calls answer for the UTF-8 form, so the order in which the arguments are evaluated does not
// matter. A NULL column gives a null pointer and 0 bytes, hence a null QString.
QString textAt(sqlite3_stmt* st, int c)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                             sqlite3_column_bytes(st, c));
}

// For a case that is not wanted neither function is called and l keeps its zeros. Callers
// therefore must not count on what ours leaves behind: the save below loads its own lines when the
// load was skipped.
void paired(int runs, const std::function<void()>& ours, const std::function<void()>& base, Line& l)
{
    if (!caseWanted(QString::fromStdString(l.name)))
        return; // left out of the table
    const PairedMedians m = tp::bench::paired(runs, ours, base);
    l.ours = m.ours;
    l.base = m.base;
}

// Of several hand-written ways to the same rows, the fastest here (medians of three, in turn):
// the one a good engineer would keep.
struct Candidate {
    QString what;
    std::function<void()> run;
};
// Answers an index into candidates, which must not be empty: with no entries it would still answer
// 0.
size_t fastest(const std::vector<Candidate>& candidates)
{
    std::vector<std::vector<double>> t(candidates.size());
    // The rounds are the outer loop, so a slow spell of the machine falls on all candidates rather
    // than on the three timings of one. With three timings the median also drops a single outlier,
    // such as a first run on a cold page cache.
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < candidates.size(); ++i)
            t[i].push_back(timedMicros(candidates[i].run));
    size_t best = 0;
    // The strict comparison keeps the earlier candidate on a tie.
    for (size_t i = 1; i < candidates.size(); ++i)
        if (median(t[i]) < median(t[best]))
            best = i;
    return best;
}

// A list window's open: the model's count and the sums its footers show, then the first page
// as the grid reads it, in the window's order.
void openList(Connection& db, const Statement& st, const QString& key, const QString& order,
              const QStringList& sums, const QStringList& money)
{
    // The model is built anew in each timed run, so its construction is part of the program's
    // time.
    QueryModel m(db);
    m.setMoneyFields(money);
    m.setSumFields(sums);
    m.setQuery(st.sql, st.params, key, {{order}});
    // The smaller of the two bounds keeps short lists from being read past their end: with pages
    // of 200 and 37 matches, rows 0 to 36 are read.
    for (int r = 0; r < qMin(m.pageSize(), m.rowCount()); ++r)
        m.rowValues(r);
}

// Where the hand-written side puts the rows it reads, so that its time includes converting and
// storing them. The fields are only slots: the warnings put the lower limit in kcmoney, and the
// year's query puts the document number in barcode and the date in spec.
struct StockRow {
    QString goodsid;
    double sumnum;
    QString category, goodsname, unit, barcode, spec;
    double kcmoney, costprice;
};

} // namespace

void benchStock(Shop& shop, const QDate& today, bool small)
{
    // The raw handle of the shop's own connection: both sides use the same page cache, and a
    // transaction begun on it also covers what goes through shop.db.
    sqlite3* db = shop.db.handle();
    const int runs = small ? 7 : 5;
    // Taken from a model, so the limit in the hand-written statements is the page that openList
    // reads.
    const int pageSize = QueryModel(shop.db).pageSize();
    std::vector<Line> out;

    // A category in the middle of the tree: one with children, below a top-level one.
    const QString category =
        shop.db
            .scalar(
                QStringLiteral("select T1.categoryid from goodscategory T1 where T1.parentid<>'0' and exists "
                               "(select 1 from goodscategory T2 where T2.parentid=T1.categoryid) order by "
                               "T1.categoryid limit 1"))
            .toString();

    // --- the current stock: count and sums, then the first page ----------------------------------
    {
        const QByteArray sums = "select T2.goodsid as goodsid, sum(T2.num) as sumnum from transdetail T2 "
                                "join transinfo T3 on T3.transcode=T2.transcode group by T2.goodsid";
        const QByteArray from = "from (" + sums +
                                ") TM join goodsinfo TB1 on TB1.goodsid=TM.goodsid join goodscategory TB2 on "
                                "TB2.categoryid=TB1.gcid where TB1.isingoods=1 ";
        // The extra condition is appended to the shared join, which already ends in a where
        // clause, so it has to start with "and". It is empty for all goods, and that statement
        // then has no parameters to bind.
        struct Case {
            std::string name;
            QString categoryId;
            QByteArray where;
        };
        const Case cases[] = {
            {"current stock, \"显示所有商品\" (count, sums, first page)", QString(), QByteArray()},
            {"current stock, category " + category.toStdString() + " and below", category,
             "and TB1.gcid>=?1 and TB1.gcid<?2"}};
        for (const Case& c : cases) {
            Line l{c.name, 0, 0, 2.0};
            // Built outside the timed function, so putting the SQL text together is not counted.
            const Statement st = currentStockQuery(QString(), c.categoryId, true, StockFilter::All);
            const auto ours = [&] {
                openList(shop.db, st, QStringLiteral("goodsid"), QStringLiteral("goodsid"),
                         {QStringLiteral("sumnum"), QStringLiteral("kcmoney")}, {QStringLiteral("kcmoney")});
            };
            Raw count(db,
                      "select count(*), total(TM.sumnum), total(TM.sumnum*TB1.costprice) " + from + c.where);
            Raw page(db, "select TM.goodsid, TM.sumnum, TB2.category, TB1.goodsname, TB1.unit, TB1.barcode, "
                         "TB1.spec, TM.sumnum*TB1.costprice, TB1.costprice " +
                             from + c.where + " order by TM.goodsid limit " + QByteArray::number(pageSize));
            // The category's goods first, each one's stock summed by the goods index of the lines;
            // count and sums read beside the page, in one pass.
            const QByteArray categoryFirst =
                "with TM as (select TB1.goodsid as goodsid, (select sum(T2.num) from transdetail T2 join "
                "transinfo T3 on T3.transcode=T2.transcode where T2.goodsid=TB1.goodsid) as sumnum from "
                "goodsinfo TB1 where TB1.isingoods=1 and TB1.gcid>=?1 and TB1.gcid<?2) "
                "select TM.goodsid, TM.sumnum, TB2.category, TB1.goodsname, TB1.unit, TB1.barcode, TB1.spec, "
                "TM.sumnum*TB1.costprice, TB1.costprice from TM join goodsinfo TB1 on TB1.goodsid=TM.goodsid "
                "join goodscategory TB2 on TB2.categoryid=TB1.gcid where TM.sumnum is not null order by "
                "TM.goodsid";
            // Every goods item's sums once, count, sums and page in one pass.
            Raw onePass(db, c.categoryId.isEmpty()
                                ? "select TM.goodsid, TM.sumnum, TB2.category, TB1.goodsname, TB1.unit, "
                                  "TB1.barcode, TB1.spec, TM.sumnum*TB1.costprice, TB1.costprice " +
                                      from + " order by TM.goodsid"
                                : categoryFirst);
            // A text range stands in for "starts with": for G01 the bounds are G01 and G01
            // followed by 0x7F. G0105 lies between them because '0' sorts below 0x7F, while G02 is
            // already greater at its third character.
            const QString upper = c.categoryId + QChar(0x7F); // above every id below the category
            std::vector<StockRow> rows;
            double total = 0; // the one-pass readers' count and sums, read beside the page
            // Serves both the statement with a limit and the one without. Rows past the page are
            // still stepped and summed, but their texts are not converted.
            const auto readPage = [&](Raw& r) {
                rows.clear();
                total = 0;
                r.each([&](sqlite3_stmt* s) {
                    // Quantity and stock value go into one figure, since only the cost of reading
                    // them matters here; the figure is not shown anywhere.
                    total += sqlite3_column_double(s, 1) + sqlite3_column_double(s, 7);
                    if (int(rows.size()) < pageSize)
                        rows.push_back({textAt(s, 0), sqlite3_column_double(s, 1), textAt(s, 2), textAt(s, 3),
                                        textAt(s, 4), textAt(s, 5), textAt(s, 6), sqlite3_column_double(s, 7),
                                        sqlite3_column_double(s, 8)});
                });
            };
            // Both ways must give the same rows. The grouped sums hold only goods that have
            // document lines; the category-first statement starts from the goods and gets a NULL
            // sum for one without lines, which its "is not null" drops.
            const std::vector<Candidate> candidates = {
                {c.categoryId.isEmpty()
                     ? QStringLiteral("two passes of every goods item's sums: count and sums, then the page")
                     : QStringLiteral(
                           "every goods item's sums, then the category's: count and sums, then the "
                           "page"),
                 [&] {
                     // Only the category's statements have ?1 and ?2.
                     if (!c.categoryId.isEmpty()) {
                         count.text(1, c.categoryId).text(2, upper);
                         page.text(1, c.categoryId).text(2, upper);
                     }
                     count.run();
                     readPage(page);
                 }},
                {c.categoryId.isEmpty()
                     ? QStringLiteral("one pass of every goods item's sums, the page kept and the rest "
                                      "counted and summed")
                     : QStringLiteral(
                           "the category's goods first, each one's stock by the lines' goods index, "
                           "one pass"),
                 [&] {
                     if (!c.categoryId.isEmpty())
                         onePass.text(1, c.categoryId).text(2, upper);
                     readPage(onePass);
                 }}};
            // The trial runs every candidate three times, so it is skipped for a case that is not
            // wanted; index 0 then only keeps candidates[best] valid.
            const size_t best = caseWanted(QString::fromStdString(l.name)) ? fastest(candidates) : 0;
            l.baseline =
                QStringLiteral("the fastest of two hand-written statements: ") + candidates[best].what;
            // The winner is timed afresh in turn with the program's side; its trial timings are
            // not used again.
            paired(runs, ours, candidates[best].run, l);
            out.push_back(l);
        }
    }

    // --- the stock warnings (lower limits) -------------------------------------------------------
    {
        Line l{"stock warnings, \"告急预警\" (count, sums, first page)", 0, 0, 2.0};
        const Statement st = stockWarningQuery(QString(), QString(), WarningKind::Low);
        const auto ours = [&] {
            openList(shop.db, st, QStringLiteral("goodsid"), QStringLiteral("goodsid"),
                     {QStringLiteral("sumnum")}, {});
        };
        // The left join keeps goods without any document line, and ifnull counts them as 0: with a
        // lower limit of 5 and no lines, 0<=5 puts the item on the list. The limited statement
        // below gets the same from total(), which answers 0 where sum() answers NULL.
        const QByteArray from =
            "from goodsinfo T1 left join (select T2.goodsid as goodsid, sum(T2.num) as sumnum from "
            "transdetail "
            "T2 join transinfo T3 on T3.transcode=T2.transcode group by T2.goodsid) T4 on "
            "T4.goodsid=T1.goodsid "
            "join goodscategory C on C.categoryid=T1.gcid where T1.isingoods=1 and T1.minnum>0 and "
            "ifnull(T4.sumnum,0)<=T1.minnum";
        Raw count(db, "select count(*), total(ifnull(T4.sumnum,0)) " + from);
        Raw page(db, "select T1.goodsid, T1.goodsname, T1.unit, C.category, T1.minnum, ifnull(T4.sumnum,0) " +
                         from + " order by T1.goodsid limit " + QByteArray::number(pageSize));
        Raw onePass(db,
                    "select T1.goodsid, T1.goodsname, T1.unit, C.category, T1.minnum, ifnull(T4.sumnum,0) " +
                        from + " order by T1.goodsid");
        // The goods with a lower limit first, each one's stock by the lines' goods index.
        Raw limited(db,
                    "with W as (select T1.goodsid as goodsid, (select total(T2.num) from transdetail T2 join "
                    "transinfo T3 on T3.transcode=T2.transcode where T2.goodsid=T1.goodsid) as sumnum from "
                    "goodsinfo T1 where T1.isingoods=1 and T1.minnum>0) select T1.goodsid, T1.goodsname, "
                    "T1.unit, C.category, T1.minnum, W.sumnum "
                    "from W join goodsinfo T1 on T1.goodsid=W.goodsid join goodscategory C on "
                    "C.categoryid=T1.gcid where W.sumnum<=T1.minnum order by T1.goodsid");
        std::vector<StockRow> rows;
        double total = 0; // the one-pass readers' count and sums, read beside the page
        const auto readPage = [&](Raw& r) {
            rows.clear();
            total = 0;
            r.each([&](sqlite3_stmt* s) {
                // Column 5 is the stock, the one field the window sums here; the lower limit in
                // column 4 is only stored.
                total += sqlite3_column_double(s, 5);
                if (int(rows.size()) < pageSize)
                    rows.push_back({textAt(s, 0), sqlite3_column_double(s, 5), textAt(s, 3), textAt(s, 1),
                                    textAt(s, 2), QString(), QString(), sqlite3_column_double(s, 4), 0});
            });
        };
        const std::vector<Candidate> candidates = {
            {QStringLiteral("two passes of the stock sums: count and sums, then the page"),
             [&] {
                 count.run();
                 readPage(page);
             }},
            {QStringLiteral("one pass of the stock sums, the page kept and the rest counted and summed"),
             [&] { readPage(onePass); }},
            {QStringLiteral("the goods with a lower limit first, each one's stock by the lines' goods index, "
                            "one pass"),
             [&] { readPage(limited); }}};
        const size_t best = caseWanted(QString::fromStdString(l.name)) ? fastest(candidates) : 0;
        l.baseline = QStringLiteral("the fastest of three hand-written statements: ") + candidates[best].what;
        paired(runs, ours, candidates[best].run, l);
        out.push_back(l);
    }

    // --- the stock-taking of all goods: the load, then a save with every goods item changed -------
    QList<CountLine> lines;
    {
        Line l{"stock-taking of all goods: load every goods item", 0, 0, 2.0};
        Raw all(db,
                "select T1.goodsid, T1.goodsname, T1.unit, T1.costprice, ifnull(T4.sumnum,0) from goodsinfo "
                "T1 left join (select T2.goodsid as goodsid, sum(T2.num) as sumnum from transdetail T2 join "
                "transinfo T3 on T3.transcode=T2.transcode group by T2.goodsid) T4 on T4.goodsid=T1.goodsid "
                "order by T1.goodsid");
        std::vector<CountLine> rows;
        const auto base = [&] {
            rows.clear();
            all.each([&](sqlite3_stmt* s) {
                CountLine c;
                c.goodsid = textAt(s, 0);
                c.goodsname = textAt(s, 1);
                c.unit = textAt(s, 2);
                // The line's saleprice carries the goods' costprice (column 3), and the save below
                // values the differences with it.
                c.saleprice = sqlite3_column_double(s, 3);
                c.sumnum = sqlite3_column_double(s, 4);
                // The counted quantity starts equal to the stock, so an untouched line has no
                // difference.
                c.pdcount = c.sumnum;
                rows.push_back(c);
            });
        };
        // Each run replaces lines, and the last result is what the save case works on.
        paired(
            runs, [&] { lines = loadAllCountLines(shop.db); }, base, l);
        out.push_back(l);
    }
    {
        // Needed when the load case was left out; loaded here, it is in nobody's timing.
        if (lines.isEmpty() && caseWanted(QStringLiteral("stock-taking of all goods: save")))
            lines = loadAllCountLines(shop.db);
        // The name holds the number of lines, so it can be made only once they are loaded.
        Line l{"stock-taking of all goods: save " + std::to_string(lines.size()) +
                   " changed lines (synchronous=FULL)",
               0, 0, 1.5};
        // Makes every line differ, and upwards: a stock of 12 is counted as 13, and one of -4 as
        // 0, a difference of 4.
        for (CountLine& c : lines)
            c.pdcount = c.sumnum < 0 ? 0 : c.sumnum + 1;
        QStringList saved;
        Raw header(db, "insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney,factmoney,"
                       "yhmoney,remark,inoutflag) values(?1,'库存盘点',?2,'',?3,0,0,0,'',1)");
        // ?3 is used twice, as goodscost and as reprice.
        Raw detail(
            db, "insert into transdetail(transcode,goodsid,goodscost,goodsprice,rebate,reprice,num,nmoney) "
                "values(?1,?2,?3,0,1,?3,?4,?5)");
        Raw taken(db, "select count(*) from transinfo where transcode like ?1");
        int n = 0;
        const auto base = [&] {
            // The write lock is taken before the day's documents are counted, so no other
            // connection can add one between the count and the insert. One transaction for all
            // lines also means one synced commit instead of one per line.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            const QString prefix = QStringLiteral("PDB") + today.toString(QStringLiteral("yyyyMMdd"));
            // The count grows by one with each document saved here and n by one more, so numbers
            // are not reused between runs: with none there yet, the first is 1, the next 1+1+1=3,
            // then 2+1+2=5.
            const QString code = prefix + QString::number(int(taken.text(1, prefix + '%').first()) + 1 + n++);
            header.text(1, code).text(2, Clock::nowText()).text(3, shop.operatorId).run();
            for (const CountLine& c : lines) {
                const double diff = c.pdcount - c.sumnum;
                if (diff == 0)
                    continue;
                // With the counts set above diff is positive, so the row stores minus the value:
                // one more at a cost of 3 gives num 1 and nmoney -3.
                const double value = diff * c.saleprice;
                detail.text(1, code)
                    .text(2, c.goodsid)
                    .real(3, c.saleprice)
                    .real(4, diff)
                    .real(5, diff > 0 ? -value : value)
                    .run();
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
            saved << code;
        };
        // The numbers from both sides are collected, because the removal below finds the documents
        // by them alone.
        const auto ours = [&] { saved << saveStockTaking(shop, lines, true).transcode; };
        paired(small ? 3 : 3, ours, base, l);
        out.push_back(l);
        // The shop as it was.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // These deletes run on the connection that holds the open transaction. They must come
        // before the next case, whose pattern PD% and date range would also match the documents
        // saved here.
        for (const QString& code : saved) {
            shop.db.exec(QStringLiteral("delete from transdetail where transcode=:c"), {code});
            shop.db.exec(QStringLiteral("delete from transinfo where transcode=:c"), {code});
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

    // --- the stock-taking query over a year ------------------------------------------------------
    {
        Line l{"stock-taking query, one year (count, sums, first page)", 0, 0, 2.0};
        const QDate from = today.addYears(-1);
        const Statement st = stockTakingQuery(from, today, QStringLiteral("%"));
        const auto ours = [&] {
            openList(shop.db, st, QStringLiteral("lineid"), QStringLiteral("transcode"),
                     {QStringLiteral("num"), QStringLiteral("summoney")}, {QStringLiteral("summoney")});
        };
        const QByteArray where =
            "from transinfo T2 join transdetail T1 on T1.transcode=T2.transcode join goodsinfo "
            "T3 on T3.goodsid=T1.goodsid where T2.transcode like 'PD%' and T2.transdate>=?1 and "
            "T2.transdate<?2";
        Raw count(db, "select count(*), total(T1.num), total(-T1.nmoney) " + where);
        // Lines of one document share their transcode, so rowid settles their order and the limit
        // cuts at a definite row.
        Raw page(db, "select T2.remark, T2.transtype, T3.goodsname, T3.unit, substr(T2.transdate,1,10), "
                     "T1.transcode, T1.goodsid, T1.goodscost, T1.num, -T1.nmoney " +
                         where + " order by T1.transcode, T1.rowid limit " + QByteArray::number(pageSize));
        const QString d1 = from.toString(QStringLiteral("yyyy-MM-dd"));
        // The upper bound is exclusive and a day ahead, because transdate is text with a time:
        // "2026-12-01 10:00:00" sorts above "2026-12-01" but below "2026-12-02", so today's
        // documents are included.
        const QString d2 = today.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        std::vector<StockRow> rows;
        const auto base = [&] {
            count.text(1, d1).text(2, d2).run();
            rows.clear();
            page.text(1, d1).text(2, d2).each([&](sqlite3_stmt* s) {
                rows.push_back({textAt(s, 6), sqlite3_column_double(s, 8), textAt(s, 1), textAt(s, 2),
                                textAt(s, 3), textAt(s, 5), textAt(s, 4), sqlite3_column_double(s, 9),
                                sqlite3_column_double(s, 7)});
            });
        };
        // There is one hand-written way here, so baseline stays empty and the general text is
        // recorded.
        paired(runs, ours, base, l);
        out.push_back(l);
    }

    std::printf("\n%-64s %12s %12s %8s %8s\n", "stock lists and stock-takings", "ours (us)", "base (us)",
                "ratio", "target");
    // Besides leaving out cases that did not run, the test keeps the ratio from dividing by 0. A
    // case at 300 against 200 has the ratio 1.50 and meets a target of 2.0; at 500 it would be
    // 2.50 and marked as over.
    for (const Line& l : out)
        if (l.base > 0) {
            std::printf("%-64s %12.0f %12.0f %8.2f %8.1f%s\n", l.name.c_str(), l.ours, l.base,
                        l.ours / l.base, l.target, l.ours / l.base <= l.target ? "" : "  (over)");
            record({QString::fromStdString(l.name), l.ours, l.base,
                    l.baseline.isEmpty() ? QStringLiteral("hand-written SQL for the same rows, prepared once")
                                         : l.baseline,
                    l.target});
        }
}

} // namespace tp::bench
