// Times the bill list, the lines of one bill, a deletion and the business statistics as the
// program runs them, each beside SQL written by hand on the same connection. A section prepares
// its baseline statements outside the timed part, runs both sides in turn and appends their
// medians to one list, which the last loop prints and records. The sections share the database, so
// their order matters: the deletions, when wanted, really remove bills, and the statistics after
// them are computed without those. The macro stands before the SQLCipher header because that
// header tests it.
#define SQLITE_HAS_CODEC 1
#include "BillsBench.h"

#include "BenchTools.h"

#include "BillQuery.h"
#include "BusinessStats.h"
#include "Clock.h"
#include "Connection.h"
#include "QueryModel.h"
#include "RawStatement.h"
#include "Recordset.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace tp::bench
{

namespace
{

using namespace tp::business;

// One row of the results: two medians in microseconds and, in `target`, the highest ratio
// ours/base that still passes. `name` and `baseline` are plain pointers that own nothing, so they
// must point to text that outlives the list; here they get string literals.
struct Line {
    const char* name;
    double ours, base, target;
    const char* baseline = nullptr; // what the baseline is, when not the usual words
};

// The QString is a copy, which is needed because SQLite's buffer is gone at the next step. A NULL
// column gives a null pointer with 0 bytes and so an empty string.
QString textAt(sqlite3_stmt* st, int c)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                             sqlite3_column_bytes(st, c));
}

// One listed bill and one bill line, as the bill window shows them.
struct BillRow {
    // The members follow the order of the columns in `listColumns`, because the baseline fills the
    // struct by position: columns 0 to 3 are texts, 4 to 6 numbers, 7 to 10 texts. A column added
    // to the select must be added here at the same place.
    QString transcode, transdate, transtype, mname;
    double transmoney, factmoney, yhmoney;
    QString remark, opername, operid, csid;
};
struct BillLineRow {
    QString goodsid, goodsname, unit;
    double saleprice, rebate, reprice, num, nmoney;
    QString spec;
    int isfree;
};
struct StatsRow {
    QString period;
    // The columns after the period in the hand-written statistics: ten sums, then four differences
    // made from them. The loop that fills this reads columns 1 to 14, so both counts must change
    // together.
    double v[14];
};

// The medians of ours and the baseline timed in turn go to `l`.
void paired(int runs, const std::function<void()>& ours, const std::function<void()>& base, Line& l)
{
    // The full name is needed: inside this unnamed namespace plain `paired` finds the
    // four-argument function itself, which hides the three-argument one of BenchTools.h.
    const PairedMedians m = tp::bench::paired(runs, ours, base);
    l.ours = m.ours;
    l.base = m.base;
}

} // namespace

void benchBills(const Shop& shop, const QDate& today, bool small)
{
    // The baseline runs on the same connection as the program's statements; a second one would
    // have a page cache of its own, and the two timings would not compare.
    sqlite3* db = shop.db.handle();
    const int runs = small ? 9 : 7;
    std::vector<Line> out;
    // The whole calendar month before `today`. addMonths stops at the last day of a shorter month,
    // so 31 March gives a day in February, and the range is 1 February to its 28th or 29th.
    const QDate lastMonth = today.addMonths(-1);
    const QDate monthFrom(lastMonth.year(), lastMonth.month(), 1);
    const QDate monthTo(lastMonth.year(), lastMonth.month(), lastMonth.daysInMonth());
    // The highest code point, put after a day or a month to form an upper end that is itself left
    // out: "2024-05-31 18:20" sorts below "2024-05-31" followed by it, so the times of the last
    // day stay inside the range.
    const QString hi = QStringLiteral("\U0010FFFF");

    // --- the bill list: count and sums of the whole result, then its first page ---------------
    {
        const char* listColumns = "select transcode,transdate,transtype,mname,transmoney,factmoney,yhmoney,"
                                  "t1.remark,opername,t1.operid,csid from transinfo t1 join memberinfo t2 on "
                                  "t2.memid=t1.csid join operinfo t3 on t3.operid=t1.operid ";
        const QByteArray rangeWhere =
            "where transtype in ('销售出库','销售退货') and transdate>=?1 and transdate<?2";
        struct Case {
            const char* name;
            QDate from, to;
        };
        const Case cases[] = {
            {"bill list, one month (count, sums, first page)", monthFrom, monthTo},
            {"bill list, \"所有\" (count, sums, first page)", QDate(1900, 1, 1), QDate(9999, 12, 31)}};
        for (const Case& c : cases) {
            if (!caseWanted(QString::fromUtf8(c.name)))
                continue;
            Line l{c.name, 0, 0, 2.0,
                   "hand-written SQL, prepared once: count and sums through the type and date index, the "
                   "first page by the date index in the list's order (+transtype)"};
            const int pageSize = QueryModel(shop.db).pageSize();
            const auto ours = [&] {
                const Statement st = billListQuery({BillMode::Sale, c.from, c.to, QString(), QString(), 0});
                // A new model in each run, so that nothing a model holds is carried over from the
                // run before.
                QueryModel m(shop.db);
                m.setMoneyFields(
                    {QStringLiteral("transmoney"), QStringLiteral("factmoney"), QStringLiteral("yhmoney")});
                m.setSumFields(
                    {QStringLiteral("transmoney"), QStringLiteral("factmoney"), QStringLiteral("yhmoney")});
                m.setQuery(st.sql, st.params, QStringLiteral("transcode"),
                           {{QStringLiteral("transdate"), Qt::DescendingOrder}});
                for (int r = 0; r < qMin(pageSize, m.rowCount()); ++r)
                    m.rowValues(r);
                m.sum(QStringLiteral("transmoney"));
            };
            // "所有" keeps the (widest) date range: it lets the date index serve the page's order.
            const QByteArray& where = rangeWhere;
            Raw count(db,
                      QByteArray("select count(*),total(transmoney),total(factmoney),total(yhmoney) from "
                                 "transinfo t1 join memberinfo t2 on t2.memid=t1.csid join operinfo t3 on "
                                 "t3.operid=t1.operid ") +
                          where);
            // The page walks the date index in the list's order ("+transtype": the type index would
            // give both types' rows out of order, and every row of the range would be sorted).
            QByteArray pageWhere = where;
            pageWhere.replace("where transtype", "where +transtype");
            Raw page(db, QByteArray(listColumns) + pageWhere +
                             " order by transdate desc, transcode desc limit " +
                             QByteArray::number(pageSize));
            const QString from = dayText(c.from), to = dayText(c.to) + hi;
            std::vector<BillRow> rows;
            rows.reserve(size_t(pageSize));
            const auto base = [&] {
                qint64 n = 0;
                double sums[3];
                // An aggregate without group by gives exactly one row, also when no bill matches:
                // then the count is 0 and total() gives 0.0, where sum() would give NULL.
                count.text(1, from).text(2, to).each([&](sqlite3_stmt* st) {
                    n = sqlite3_column_int64(st, 0);
                    for (int k = 0; k < 3; ++k)
                        sums[k] = sqlite3_column_double(st, k + 1);
                });
                rows.clear();
                page.text(1, from).text(2, to).each([&](sqlite3_stmt* st) {
                    rows.push_back({textAt(st, 0), textAt(st, 1), textAt(st, 2), textAt(st, 3),
                                    sqlite3_column_double(st, 4), sqlite3_column_double(st, 5),
                                    sqlite3_column_double(st, 6), textAt(st, 7), textAt(st, 8), textAt(st, 9),
                                    textAt(st, 10)});
                });
                (void)n;
                (void)sums;
            };
            paired(runs, ours, base, l);
            out.push_back(l);
        }
    }

    // --- the lines of one bill ------------------------------------------------------------------
    // A bill picked in the list: ours runs the logic's statement through the connection (the
    // kept statement, its values as QVariants); by hand the same rows are read from a statement
    // prepared once into plain values. Both read the same bills' lines, alternating which goes
    // first, after one pass that brings their pages into the cache: the figure is the cost of
    // a statement, not of the first decryption of a page. The cold case (each read on a bill
    // nobody read before) is timed on its own below.
    QStringList bills;
    shop.db.forEachRow(
        QStringLiteral("select transcode from transinfo where transtype='销售出库' and transdate>=:d "
                       "order by transdate limit 4000"),
        {dayText(monthFrom)}, [&](const QVariantList& v) {
            bills << v[0].toString();
            return true;
        });
    if (caseWanted(QStringLiteral("lines of one bill"))) {
        const auto ours = [&](const QString& bill) {
            const Statement st = billLinesQuery(BillMode::Sale, bill);
            shop.db.forEachRow(st.sql, st.params, [](const QVariantList&) { return true; });
        };
        Raw lines(db, "select t1.goodsid,goodsname,unit,goodsprice as saleprice,rebate,reprice,-num,nmoney,"
                      "spec,isfree from transdetail t2 join goodsinfo t1 on t1.goodsid=t2.goodsid "
                      "where transcode=?1");
        std::vector<BillLineRow> rows;
        const auto base = [&](const QString& bill) {
            rows.clear();
            lines.text(1, bill).each([&](sqlite3_stmt* st) {
                rows.push_back({textAt(st, 0), textAt(st, 1), textAt(st, 2), sqlite3_column_double(st, 3),
                                sqlite3_column_double(st, 4), sqlite3_column_double(st, 5),
                                sqlite3_column_double(st, 6), sqlite3_column_double(st, 7), textAt(st, 8),
                                sqlite3_column_int(st, 9)});
            });
        };
        const auto timed = timedMicros;
        // Cold: bills taken far apart, ours and the baseline on neighbouring ones in turn.
        std::vector<double> oursCold, baseCold;
        // Spreads about 400 pairs over the list. With 4000 bills the step is 10 and the pairs are
        // 0 and 5, 10 and 15, up to 3990 and 3995. With few bills the step is held at 1, as 0
        // would keep the loop from ending.
        const int step = std::max<int>(1, int(bills.size()) / 400);
        for (int i = 0, k = 0; i + step / 2 + 1 < bills.size(); i += step, ++k) {
            const QString& a = bills.at(i);
            // The second side gets another bill, because the first read brings the pages of `a`
            // into the cache. The max keeps the two apart when step / 2 is 0, and the loop
            // condition keeps this index inside the list.
            const QString& b = bills.at(i + std::max(1, step / 2));
            if (k % 2) {
                oursCold.push_back(timed([&] { ours(a); }));
                baseCold.push_back(timed([&] { base(b); }));
            } else {
                baseCold.push_back(timed([&] { base(a); }));
                oursCold.push_back(timed([&] { ours(b); }));
            }
        }
        const int n = small ? 200 : 400;
        for (int i = 0; i < n; ++i)
            base(bills.at(i));
        std::vector<double> oursWarm, baseWarm;
        // Five passes over the same n bills, 1000 or 2000 timings a side. Adding rep to i swaps
        // the order for a bill from pass to pass: bill 0 starts with the baseline in pass 0 and
        // with ours in pass 1, so neither side gains from coming second.
        for (int rep = 0; rep < 5; ++rep)
            for (int i = 0; i < n; ++i) {
                const QString& bill = bills.at(i);
                if ((i + rep) % 2) {
                    oursWarm.push_back(timed([&] { ours(bill); }));
                    baseWarm.push_back(timed([&] { base(bill); }));
                } else {
                    baseWarm.push_back(timed([&] { base(bill); }));
                    oursWarm.push_back(timed([&] { ours(bill); }));
                }
            }
        out.push_back({"lines of one bill", median(oursWarm), median(baseWarm), 2.0});
        out.push_back(
            {"lines of one bill, first read (pages not cached)", median(oursCold), median(baseCold), 2.0});
    }

    // --- one deletion (synchronous=FULL): alternate ours and the baseline on the oldest sales ---
    if (caseWanted(QStringLiteral("delete one bill"))) {
        // Up to 60 sales make 30 pairs, so 30 deletions a side. A bill can be deleted just once,
        // which is why the two sides take neighbouring bills instead of the same one.
        QStringList victims;
        shop.db.forEachRow(QStringLiteral("select transcode from transinfo where transtype='销售出库' "
                                          "order by transdate limit 60"),
                           {}, [&](const QVariantList& v) {
                               victims << v[0].toString();
                               return true;
                           });
        Raw delInfo(db, "delete from transinfo where transcode=?1");
        Raw delLines(db, "delete from transdetail where transcode=?1");
        Raw delDue(db, "delete from dueinfo where transcode=?1");
        Raw delPay(db, "delete from trans_money_list where transcode=?1");
        Raw points(db, "select total(cintegral) from integralchangelog where transcode=?1");
        Raw lower(db, "update memberinfo set integral=integral-?2 where memid=?1");
        Raw delPoints(db, "delete from integralchangelog where transcode=?1");
        Raw log(db,
                "insert into syslog(eventdate,eventtype,eventcontent,operid) values(?1,'删除单据',?2,'000')");
        Raw csidOf(db, "select csid from transinfo where transcode=?1");
        const auto byHand = [&](const QString& code) {
            // One transaction around the statements, so that they are synced by one commit instead
            // of one each. IMMEDIATE takes the write lock here, not at the first delete.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            // Read first, because the next statement deletes the row that holds it, and the points
            // are taken from this member afterwards.
            const QString csid = csidOf.text(1, code).texts().value(0);
            delInfo.text(1, code).run();
            delLines.text(1, code).run();
            delDue.text(1, code).run();
            delPay.text(1, code).run();
            const double p = points.text(1, code).first();
            // A bill with 12 points lowers the member's integral by 12 and then loses its rows in
            // the points log; the sum is read before those rows go. A bill without such rows has a
            // total() of 0.0, not NULL, and both writes are left out.
            if (p != 0) {
                lower.text(1, csid).real(2, p).run();
                delPoints.text(1, code).run();
            }
            log.text(1, Clock::nowText()).text(2, code).run();
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        };
        std::vector<double> ours, base;
        for (int i = 0; i + 1 < victims.size(); i += 2) {
            const QString& a = victims.at(i);
            const QString& b = victims.at(i + 1);
            const auto mine = [&](const QString& code) {
                return timedMicros([&] { deleteBill(shop, code, QStringLiteral("测试")); });
            };
            // i moves by two, so i / 2 numbers the pairs: pair 0 deletes victim 0 by hand and
            // victim 1 by ours, pair 1 deletes victim 2 by ours and victim 3 by hand.
            if ((i / 2) % 2) {
                ours.push_back(mine(a));
                base.push_back(timedMicros([&] { byHand(b); }));
            } else {
                base.push_back(timedMicros([&] { byHand(a); }));
                ours.push_back(mine(b));
            }
        }
        out.push_back({"delete one bill (synchronous=FULL)", median(ours), median(base), 1.5});
    }

    // --- business statistics -------------------------------------------------------------------
    {
        // By hand: every source summed per period on its own, then the periods merged.
        const char* statsBase =
            "select p,sum(cg),sum(ct),sum(xs),sum(xt),sum(inm),sum(outm),sum(yh),sum(cb),sum(cz),sum(fc),"
            "sum(xs)-sum(xt)-sum(yh)-sum(cb),sum(xs)-sum(xt)-sum(yh),sum(xs)-sum(xt)-sum(cb),"
            "sum(xs)-sum(xt)-sum(yh)-sum(fc) from ("
            "select substr(transdate,1,?3) p,"
            "total(case when transtype='采购入库' then -transmoney end) cg,"
            "total(case when transtype='采购退货' then transmoney end) ct,"
            "total(case when transtype='销售出库' then transmoney end) xs,"
            "total(case when transtype='销售退货' then -transmoney end) xt,0 inm,0 outm,"
            "total(case when transtype in ('销售出库','销售退货') then yhmoney end) yh,0 cb,0 cz,"
            "total(case when transtype in ('销售出库','销售退货') then factmoney end) fc "
            "from transinfo where transdate>=?1 and transdate<?2 group by 1 "
            "union all select substr(t2.transdate,1,?3),0,0,0,0,0,0,0,total(-num*goodscost),0,0 "
            "from transinfo t2 join transdetail t1 on t1.transcode=t2.transcode "
            "where t2.transtype in ('销售出库','销售退货') and t2.transdate>=?1 and t2.transdate<?2 group by "
            "1 "
            "union all select substr(eventdate,1,?3),0,0,0,0,total(inmoney),total(outmoney),0,0,0,0 from "
            "costinfo "
            "where eventdate>=?1 and eventdate<?2 group by 1 "
            "union all select substr(filltime,1,?3),0,0,0,0,0,0,0,0,total(fillmoney),0 from memfilllog "
            "where filltime>=?1 and filltime<?2 group by 1) group by p";
        struct Case {
            const char* name;
            StatsPeriod period;
            QDate from, to;
        };
        const Case cases[] = {{"business statistics by day, one month", StatsPeriod::Day, monthFrom, monthTo},
                              {"business statistics by month, one year", StatsPeriod::Month,
                               QDate(today.year() - 1, 1, 1), QDate(today.year() - 1, 12, 31)}};
        // Prepared once for both cases, since the length of the period is bound as ?3. Each branch
        // of the union fills its own columns and puts 0 in the others; summing bills and their
        // lines in one join would count a bill's money once per line. With xs 500, xt 50, yh 10,
        // cb 300 and fc 400 the last four columns are 140, 440, 150 and 40.
        Raw stats(db, statsBase);
        std::vector<StatsRow> rows;
        // Ours as the statistics window reads it: the query model over the statement, keyed and
        // ordered by the period, its rows and the sums of its twelve footers.
        const QStringList sums{QStringLiteral("cg"),       QStringLiteral("ct"),      QStringLiteral("xs"),
                               QStringLiteral("xt"),       QStringLiteral("yh"),      QStringLiteral("ly"),
                               QStringLiteral("ml"),       QStringLiteral("fc"),      QStringLiteral("qk"),
                               QStringLiteral("outmoney"), QStringLiteral("inmoney"), QStringLiteral("cz")};
        for (const Case& c : cases) {
            if (!caseWanted(QString::fromUtf8(c.name)))
                continue;
            Line l{c.name, 0, 0, 2.0};
            const auto ours = [&] {
                const Statement st = businessStatsQuery(c.period, c.from, c.to);
                QueryModel m(shop.db);
                m.setMoneyFields(sums);
                m.setQuery(st.sql, st.params, QStringLiteral("transdate"), {{QStringLiteral("transdate")}});
                for (int r = 0; r < m.rowCount(); ++r)
                    m.rowValues(r);
                for (const QString& f : sums)
                    m.sum(f);
            };
            const bool day = c.period == StatsPeriod::Day;
            // For months the bounds are cut to year and month: "2023-01" sorts below "2023-01-01",
            // and "2023-12" with `hi` after it sorts above "2023-12-31 23:59", so January and
            // December are whole.
            const QString from = day ? dayText(c.from) : c.from.toString(QStringLiteral("yyyy-MM"));
            const QString to = (day ? dayText(c.to) : c.to.toString(QStringLiteral("yyyy-MM"))) + hi;
            const auto base = [&] {
                rows.clear();
                // The third value is the number of characters that make the group: 10 of
                // "2024-05-31 18:20" give the day, 7 give "2024-05".
                stats.text(1, from).text(2, to).integer(3, day ? 10 : 7).each([&](sqlite3_stmt* st) {
                    StatsRow r{textAt(st, 0), {}};
                    for (int k = 0; k < 14; ++k)
                        r.v[k] = sqlite3_column_double(st, k + 1);
                    rows.push_back(r);
                });
            };
            paired(runs, ours, base, l);
            out.push_back(l);
        }
    }

    std::printf("\n%-52s %12s %12s %8s %8s\n", "bill query and business statistics", "ours (us)", "base (us)",
                "ratio", "target");
    for (const Line& l : out) {
        // Equality passes: 300 against 200 is 1.50 and meets a target of 1.5, while 302 is 1.51
        // and MISSED. The test uses the unrounded ratio, so a printed value equal to the target
        // can still be missed.
        std::printf("%-52s %12.0f %12.0f %8.2f %8.1f%s\n", l.name, l.ours, l.base, l.ours / l.base, l.target,
                    l.ours / l.base <= l.target ? "" : "  MISSED");
        // The five values fill TableCase in order, so the unit keeps its default of µs, which fits
        // the timings, and the limit stays 0. A null `baseline` selects the usual wording.
        record({QString::fromUtf8(l.name), l.ours, l.base,
                l.baseline
                    ? QString::fromUtf8(l.baseline)
                    : QStringLiteral("hand-written SQL for the same rows (count and sums, first page), "
                                     "prepared once"),
                l.target});
    }
}

} // namespace tp::bench
