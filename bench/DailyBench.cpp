// Times the lists of open sales, open purchases and a month of income and expense, and the lookup
// of a party by its number, each against SQL written by hand. The program's side goes through
// openList or findParty, the baseline through statements prepared beforehand and bound again in
// each run; pairedMedians gives the two medians kept in a Line. After the cases come the query
// plans and then the table, whose lines are also recorded. The macro stands before the SQLCipher
// header because that header tests it.
#define SQLITE_HAS_CODEC 1
#include "DailyBench.h"

#include "BenchTools.h"
#include "IncomeExpense.h"
#include "QueryModel.h"
#include "RawStatement.h"
#include "Settlements.h"
#include "Shop.h"

#include <sqlcipher/sqlite3.h>

#include <cstdio>
#include <tuple>
#include <vector>

namespace tp::bench
{

namespace
{

// The cases start with just the name, so `target` keeps its default of 2. `rows` is for the
// printed table and is not recorded.
struct Line {
    QString name;
    double ours = 0, base = 0, target = 2;
    qint64 rows = 0;
};

// A list as its window opens it: the query model's count and sums, then its first page.
qint64 openList(Connection& db, const Statement& st, const QString& key,
                const QList<QueryModel::SortKey>& order, const QStringList& money)
{
    QueryModel m(db);
    m.setMoneyFields(money);
    m.setQuery(st.sql, st.params, key, order);
    // Reads one page, or the whole result when it is shorter, while the returned value is the full
    // count: with a page of 100, a result of 1200 has 100 rows read and returns 1200.
    for (int r = 0; r < qMin(m.pageSize(), m.rowCount()); ++r)
        m.rowValues(r);
    return m.rowCount();
}

// The hand-written count and sums, then the first page, read column by column.
void readAll(Raw& count, Raw& page)
{
    count.run();
    page.each([](sqlite3_stmt* st) {
        // Each column is fetched, numbers as text too, because SQLite hands out a value just when
        // asked; without this the baseline would step over the rows without reading them. The
        // values are dropped.
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_text(st, c);
    });
}

// The medians of ours and the baseline timed in turn, as a pair.
std::pair<double, double> pairedMedians(int runs, const std::function<void()>& ours,
                                        const std::function<void()>& base)
{
    const PairedMedians m = paired(runs, ours, base);
    return {m.ours, m.base};
}

// The plan of a statement, one line, for the table's notes.
QString planOf(Connection& db, const Statement& st)
{
    QStringList lines;
    // EXPLAIN QUERY PLAN does not run the statement itself; it gives a row per step of the plan,
    // whose fourth column is the readable text.
    db.forEachRow(QStringLiteral("EXPLAIN QUERY PLAN ") + st.sql, st.params, [&](const QVariantList& row) {
        lines << row.value(3).toString();
        return true;
    });
    return lines.join(QStringLiteral(" | "));
}

} // namespace

void benchDaily(const Shop& shop, const QDate& today, bool small)
{
    using namespace tp::business;
    sqlite3* db = shop.db.handle();
    // The machine is shared: enough runs that the medians hold.
    const int runs = small ? 51 : 31;
    const QByteArray pageLimit = " limit " + QByteArray::number(QueryModel(shop.db).pageSize());
    std::vector<Line> out;

    // --- the open documents of receivables and of payables, no search ------------------------
    {
        struct Case {
            const char* name;
            SettleMode mode;
            QByteArray from, sign, type;
        };
        // The sign goes in front of the money expressions: with "-", a purchase stored as -500 is
        // listed as 500. It does not change which documents are open, since that test is just for
        // a rest other than 0.
        const Case cases[] = {
            {"open sales of members (count, sum, first page)", SettleMode::Receivable,
             "transinfo t1 join memberinfo t2 on t2.memid=t1.csid", "", "%销售%"},
            {"open purchases of suppliers (count, sum, first page)", SettleMode::Payable,
             "transinfo t1 join Supplierinfo t2 on t2.Supplierid=t1.csid", "-", "%采购%"},
        };
        for (const Case& c : cases) {
            Line l{QString::fromUtf8(c.name)};
            // The rounding keeps settled bills out: 100.1 - 100 - 0.1 leaves a tiny rest in
            // floating point, which is not 0 until rounded to 4 places. The listed and summed rest
            // use the same rounded expression.
            const QByteArray where =
                " where t1.transtype like ?1 and round(t1.transmoney-t1.factmoney-t1.yhmoney,4)<>0";
            Raw count(db, "select count(*),total(" + c.sign + "t1.transmoney)," + "total(" + c.sign +
                              "round(t1.transmoney-t1.factmoney-t1.yhmoney,4)) from " + c.from + where);
            Raw page(db, "select " +
                             QByteArray(c.mode == SettleMode::Receivable ? "t2.mname" : "t2.Supplier") +
                             ",t2.jianma,t1.transcode,substr(t1.transdate,1,10) as d,t1.transtype,t1.csid," +
                             c.sign + "t1.transmoney," + c.sign +
                             "round(t1.transmoney-t1.factmoney-t1.yhmoney,4),t1.remark from " + c.from +
                             where + " order by d desc,t1.transcode" + pageLimit);
            const QString type = QString::fromUtf8(c.type);
            std::tie(l.ours, l.base) = pairedMedians(
                runs,
                [&] {
                    l.rows = openList(shop.db, openDocumentsQuery(c.mode, QString(), false),
                                      QStringLiteral("transcode"),
                                      {{QStringLiteral("transdate"), Qt::DescendingOrder}},
                                      {QStringLiteral("transmoney"), QStringLiteral("qmoney")});
                },
                [&] {
                    count.text(1, type);
                    page.text(1, type);
                    readAll(count, page);
                });
            out.push_back(l);
        }
    }

    // --- the lump-sum find: a member with open sales, by card number ---------------------------
    {
        QStringList members;
        shop.db.forEachRow(QStringLiteral("select distinct csid from transinfo T1 join memberinfo T2 on "
                                          "T1.csid=T2.memid where transtype like '%销售%' and ") +
                               openCondition() + QStringLiteral(" order by csid limit 50"),
                           {}, [&](const QVariantList& row) {
                               members << row.value(0).toString();
                               return true;
                           });
        // One timing covers a lookup for each of these members, up to 50, so the printed time is
        // for the whole round and not for one lookup.
        Line l{QStringLiteral("lump-sum find by card number (%1 members)").arg(members.size())};
        // The same result by hand: the open sales of the members whose id or name is like the
        // text, summed per member, the first by id.
        Raw find(
            db,
            "select t1.csid,t2.mname,total(round(t1.transmoney-t1.factmoney-t1.yhmoney,4)) from transinfo "
            "t1 join memberinfo t2 on t2.memid=t1.csid where t1.transtype like '%销售%' and "
            "round(t1.transmoney-t1.factmoney-t1.yhmoney,4)<>0 and (t1.csid like ?1 or t2.mname like ?1) "
            "group by t1.csid,t2.mname order by t1.csid limit 1");
        std::tie(l.ours, l.base) = pairedMedians(
            runs,
            [&] {
                for (const QString& m : members)
                    findParty(shop.db, SettleMode::Receivable, m);
            },
            [&] {
                // No wildcard is added to the bound text, so a plain number has to match the whole
                // id or name, not a part of it.
                for (const QString& m : members)
                    find.text(1, m).run();
            });
        l.rows = members.size();
        out.push_back(l);
    }

    // --- a month of the income and expense query -----------------------------------------------
    {
        const QDate last = today.addMonths(-1);
        const QDate from(last.year(), last.month(), 1), to(last.year(), last.month(), last.daysInMonth());
        Line l{QStringLiteral("income and expense, one month (count, sums, first page)")};
        const QByteArray where =
            " from costinfo t1 join operinfo t2 on t2.operid=t1.operid where t1.eventdate>=?1 "
            "and t1.eventdate<?2";
        Raw count(db, "select count(*),total(t1.inmoney),total(t1.outmoney)" + where);
        Raw page(db, "select t1.id,substr(t1.eventdate,1,10),t1.inmoney,t1.outmoney,t1.operid,t1.remark,"
                     "t2.opername,t1.inout" +
                         where + " order by t1.id" + pageLimit);
        // The upper end is the first day of the next month and is itself left out: for May the
        // range is "2024-05-01" up to "2024-06-01", and "2024-05-31 18:20" still sorts below that.
        const QString lo = from.toString(QStringLiteral("yyyy-MM-dd")),
                      hi = to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
        std::tie(l.ours, l.base) = pairedMedians(
            runs,
            [&] {
                l.rows = openList(shop.db, incomeExpenseQuery(from, to), QStringLiteral("id"), {},
                                  {QStringLiteral("inmoney"), QStringLiteral("outmoney")});
            },
            [&] {
                count.text(1, lo).text(2, hi);
                page.text(1, lo).text(2, hi);
                readAll(count, page);
            });
        out.push_back(l);
    }

    // The plan shown for the lump-sum find is that of the open documents with the search text x,
    // wrapped in an outer select; findParty itself is not called here. The sql and the params come
    // from two calls with the same arguments, since they must fit each other.
    std::printf(
        "\nplans:\n  open sales: %s\n  lump-sum find: %s\n  income and expense: %s\n",
        qPrintable(planOf(shop.db, openDocumentsQuery(SettleMode::Receivable, QString(), false))),
        qPrintable(
            planOf(shop.db, {QStringLiteral("select * from (") +
                                 openDocumentsQuery(SettleMode::Receivable, QStringLiteral("x"), false).sql +
                                 QLatin1Char(')'),
                             openDocumentsQuery(SettleMode::Receivable, QStringLiteral("x"), false).params})),
        qPrintable(planOf(shop.db, incomeExpenseQuery(today, today))));
    std::printf("\n%-58s %8s %12s %12s %8s %8s\n", "daily business", "rows", "ours (us)", "base (us)",
                "ratio", "target");
    for (const Line& l : out) {
        // A ratio of exactly 2 passes; 900 against 400 gives 2.25 and is marked OVER.
        std::printf("%-58s %8lld %12.0f %12.0f %8.2f %8.1f%s\n", qPrintable(l.name), l.rows, l.ours, l.base,
                    l.ours / l.base, l.target, l.ours / l.base > l.target ? "  OVER" : "");
        record({l.name, l.ours, l.base, QStringLiteral("hand-written SQL for the same rows, prepared once"),
                l.target});
    }
}

} // namespace tp::bench
