/*
 * Checks the statement that businessStatsQuery builds for daily and monthly figures, the plan
 * SQLite picks for it, and the values businessStatsPrintValue gives to a printed report. The
 * data-driven test fills a shop database, runs the statement through summary and compares one line
 * of text per result row with the lines from periods_data. The plan test reads EXPLAIN QUERY PLAN
 * output instead of results, so it needs no shop data. No test depends on another, because each
 * one that uses a database opens its own program directory.
 */
#include "BusinessFixture.h"
#include "BusinessStats.h"
#include "Connection.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::business;

namespace
{
// The order here is the order of the cells in the expected texts, so moving a name means rewriting
// every row of periods_data. Values are read by name, which leaves the column order of the
// statement free.
const QStringList kColumns{"cg",  "ct", "xs", "xt",       "yh",      "ly", "ml",
                           "sml", "fc", "qk", "outmoney", "inmoney", "cz", "cb"};

// "period:col=value,…" for every row, with the columns that are not zero.
QStringList summary(tp::Connection& db, StatsPeriod period, const QDate& from, const QDate& to)
{
    const tp::Statement st = businessStatsQuery(period, from, to);
    // The sort is appended as text, so the built statement must end where an ORDER BY may follow
    // and must expose a column named transdate. Without it the row order would be left to SQLite
    // and the list comparison could fail at random.
    const tp::Recordset rs = db.query(st.sql + QStringLiteral(" order by transdate"), st.params);
    QStringList out;
    for (rs.first(); !rs.eof(); rs.next()) {
        QStringList cells;
        for (const QString& c : kColumns) {
            // Rounding comes before the test for zero, so a tiny remainder of floating-point sums
            // does not show up as a cell.
            const double v = tp::roundMoney(rs.num(c));
            if (v != 0)
                cells << c + QLatin1Char('=') + QString::number(v);
        }
        // A row whose columns are all zero still yields its date and a colon, so a superfluous row
        // cannot slip through the comparison.
        out << rs.str(QStringLiteral("transdate")) + QLatin1Char(':') + cells.join(QLatin1Char(','));
    }
    return out;
}
} // namespace

// Qt Test pairs periods_data with periods by the name suffix and runs periods once for each row
// added there.
class TestBusinessStats : public QObject
{
    Q_OBJECT
private slots:
    void periods_data();
    void periods();
    void eachSourceIsFilteredThroughAnIndex();
    void printVariables();
};

void TestBusinessStats::periods_data()
{
    QTest::addColumn<int>("period");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("rows");

    // 10 May: the sale of 100 with 5 off and 90 paid, and its full return: takings and the
    // open amount go back to 0; the gift's cost stays.
    const QString may10 = "2024-05-10:xs=100,xt=100,ml=-3,sml=-3,cb=3";
    // The figures hang together: sales of 40 less a cost of 24 give ml=16. On 10 May the same sum
    // is 100 - 100 - 3 = -3.
    const QString may11 = "2024-05-11:cg=300,ct=60,xs=40,ly=40,ml=16,sml=16,fc=40,inmoney=30,cb=24";
    const QString may12 = "2024-05-12:outmoney=12.5,cz=200"; // a recharge day
    const QString jun02 = "2024-06-02:xs=50,ly=50,ml=20,sml=20,fc=50,cb=30";
    QTest::newRow("one day") << 0 << QDate(2024, 5, 10) << QDate(2024, 5, 10) << QStringList{may10};
    QTest::newRow("bounds included, stock-taking left out")
        << 0 << QDate(2024, 5, 11) << QDate(2024, 5, 12) << QStringList{may11, may12};
    QTest::newRow("days without data give no row")
        << 0 << QDate(2024, 5, 13) << QDate(2024, 6, 1) << QStringList{};
    QTest::newRow("all days") << 0 << QDate(1900, 1, 1) << QDate(9999, 12, 31)
                              << QStringList{may10, may11, may12, jun02};
    // The month adds up its days: xs is 100 + 40 = 140, ml is -3 + 16 = 13 and cb is 3 + 24 = 27.
    // June has a single day with data, so its row is that day's text with the date cut to the
    // month.
    QTest::newRow("all months") << 1 << QDate(1900, 1, 1) << QDate(9999, 12, 31)
                                << QStringList{"2024-05:cg=300,ct=60,xs=140,xt=100,ly=40,ml=13,sml=13,fc=40,"
                                               "outmoney=12.5,inmoney=30,cz=200,cb=27",
                                               QString(jun02).replace(QStringLiteral("2024-06-02"),
                                                                      QStringLiteral("2024-06"))};
    // The start lies after the end as days, yet June is returned: in month mode only the year and
    // month of the bounds count.
    QTest::newRow("a month by any of its days")
        << 1 << QDate(2024, 6, 30) << QDate(2024, 6, 1)
        << QStringList{"2024-06:xs=50,ly=50,ml=20,sml=20,fc=50,cb=30"};
    // The only June data is on the 2nd, outside 15 to 20 June, so this row fails if the bounds are
    // applied as days.
    QTest::newRow("months from mid-month") << 1 << QDate(2024, 6, 15) << QDate(2024, 6, 20)
                                           << QStringList{"2024-06:xs=50,ly=50,ml=20,sml=20,fc=50,cb=30"};
}

void TestBusinessStats::periods()
{
    QFETCH(int, period);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, rows);
    tp::test::TestProgramDir dir;
    tp::test::business::fillBusinessShop(dir.db());
    // The period travels through the data table as a plain int and is cast back here; 0 selects
    // days and 1 months.
    QCOMPARE(summary(dir.db(), StatsPeriod(period), from, to), rows);
}

void TestBusinessStats::eachSourceIsFilteredThroughAnIndex()
{
    tp::test::TestProgramDir dir;
    for (StatsPeriod p : {StatsPeriod::Day, StatsPeriod::Month}) {
        const tp::Statement st = businessStatsQuery(p, QDate(2024, 5, 1), QDate(2024, 5, 31));
        // EXPLAIN QUERY PLAN returns the plan as rows without running the statement. The
        // parameters are still bound as for a real query.
        const tp::Recordset plan = dir.db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + st.sql, st.params);
        QStringList lines;
        for (plan.first(); !plan.eof(); plan.next())
            lines << plan.str(QStringLiteral("detail"));
        // A line fails if it starts with SCAN TABLE and names no INDEX; a scan that walks an index
        // passes. The whole plan is joined into the failure message, because one line rarely shows
        // which source is at fault.
        for (const QString& l : lines)
            QVERIFY2(!(l.startsWith(QStringLiteral("SCAN TABLE")) && !l.contains(QStringLiteral("INDEX"))),
                     qPrintable(lines.join(QStringLiteral(" | "))));
        // Each index must appear somewhere in the plan, in both periods. Renaming one in the
        // schema means changing it here too.
        for (const char* index :
             {"ix_transinfo_type", "ix_transdetail_code", "ix_costinfo_date", "ix_fill_time"})
            QVERIFY2(lines.join(QLatin1Char(' ')).contains(QLatin1String(index)),
                     qPrintable(lines.join(QStringLiteral(" | "))));
    }
}

void TestBusinessStats::printVariables()
{
    const QDate from(2024, 5, 1), to(2024, 5, 31);
    // each tab prints its own pickers' dates
    QCOMPARE(businessStatsPrintValue(StatsPeriod::Month, from, to, QStringLiteral("报表名称")).toString(),
             QStringLiteral("月营业报表"));
    QCOMPARE(businessStatsPrintValue(StatsPeriod::Month, from, to, QStringLiteral("日月")).toString(),
             QStringLiteral("月份"));
    QCOMPARE(businessStatsPrintValue(StatsPeriod::Month, from, to, QStringLiteral("开始日期")).toString(),
             QStringLiteral("2024-05-01"));
    QCOMPARE(businessStatsPrintValue(StatsPeriod::Day, from, to, QStringLiteral("结束日期")).toString(),
             QStringLiteral("2024-05-31"));
    QCOMPARE(businessStatsPrintValue(StatsPeriod::Day, from, to, QStringLiteral("报表名称")).toString(),
             QStringLiteral("日营业报表"));
    // An unknown name gives an invalid QVariant, which a caller can tell apart from a known
    // variable with an empty value.
    QVERIFY(!businessStatsPrintValue(StatsPeriod::Day, from, to, QStringLiteral("x")).isValid());
}

// The guiless main creates only a QCoreApplication, so no widget may be created in these tests.
QTEST_GUILESS_MAIN(TestBusinessStats)
#include "test_business_stats.moc"
