/*
 * Runs the report queries of tp::business against one small shop database and compares the rows
 * with expected text. A query function returns a statement (SQL and parameters), and the helpers
 * wrap that SQL as a subselect to order it, sum it or ask SQLite for its plan. The data-driven
 * tests feed one function from a table of filters and rows. All tests share the shop built in
 * initTestCase, so a test that writes holds a Scratch, whose transaction is rolled back at its
 * end. Several tests compute the same figures in two ways and demand equal results.
 */
#include "BusinessStats.h"
#include "Connection.h"
#include "CoreRoutines.h"
#include "GoodsSummary.h"
#include "ReportFixture.h"
#include "ReportQueries.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::business;

namespace
{

// Makes a field comparable as text. Numbers go through roundMoney, so a unit price of 50/11
// appears as 4.5455. QString::number writes at most six significant digits, so expected figures
// with more digits than that would not appear in full.
QString cell(const QVariant& v)
{
    // Only real numeric types are rounded. Ids such as "007" arrive as text and keep their leading
    // zeros, and a null text looks the same as an empty one.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
        v.typeId() == QMetaType::Int) {
        // A sum such as 10 − 10 or a rounded tiny negative can be minus zero, which would print as
        // "-0"; the comparison with 0 turns it into a plain 0.
        const double d = tp::roundMoney(v.toDouble());
        return QString::number(d == 0 ? 0 : d);
    }
    return v.toString();
}

// The rows of a statement in the given order, each the listed fields joined by "|".
QStringList rowsOf(tp::Connection& db, const tp::Statement& st, const QString& order,
                   const QStringList& fields)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the statement's own
    // SQL would not be replaced. The wrapping adds no placeholder, which lets st.params bind
    // unchanged.
    const tp::Recordset rs =
        db.query(QStringLiteral("select * from (%1) order by %2").arg(st.sql, order), st.params);
    QStringList out;
    for (rs.first(); !rs.eof(); rs.next()) {
        QStringList cells;
        for (const QString& f : fields)
            cells << cell(rs.value(f));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// The footer sums of the listed fields, "field=sum" joined by ",".
QString sumsOf(tp::Connection& db, const tp::Statement& st, const QStringList& fields)
{
    // total() is used because it gives 0 for no rows where sum() gives null, so an empty report
    // still yields "cnum=0". The sums run over the same SQL as the rows, so both must agree on the
    // filters.
    QStringList terms;
    for (const QString& f : fields)
        terms << QStringLiteral("total(%1) as %1").arg(f);
    const tp::Recordset rs =
        db.query(QStringLiteral("select %1 from (%2)").arg(terms.join(QLatin1Char(',')), st.sql), st.params);
    QStringList out;
    // An aggregate without "group by" has exactly one row, also over an empty report, so the
    // fields are read without a loop or an end check.
    for (const QString& f : fields)
        out << f + QLatin1Char('=') + cell(rs.value(f));
    return out.join(QLatin1Char(','));
}

// Every line of the query plan of a statement.
QStringList planOf(tp::Connection& db, const tp::Statement& st)
{
    // SQLite only describes how it would run the statement. The parameters are still passed, as
    // the SQL keeps its placeholders.
    const tp::Recordset plan = db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + st.sql, st.params);
    QStringList lines;
    for (plan.first(); !plan.eof(); plan.next())
        lines << plan.str(QStringLiteral("detail"));
    return lines;
}

// No table of documents, lines, payments, recharges or exchanges is read whole.
void verifyIndexed(tp::Connection& db, const tp::Statement& st)
{
    // QVERIFY2 returns from this helper alone: the test is marked as failed, but the caller goes
    // on with its next statement.
    const QStringList lines = planOf(db, st);
    if (qEnvironmentVariableIsSet("TP_SHOW_PLANS"))
        qInfo().noquote() << lines.join(QStringLiteral("\n")) << "\n";
    // A plan line is refused when it scans a listed table without naming an index: "SCAN TABLE
    // transdetail AS t1" fails, while a scan "USING COVERING INDEX" passes. The space after the
    // name keeps a longer table name from matching, and the second test catches a line that ends
    // with the name. The check rests on SQLite's wording "SCAN TABLE".
    for (const QString& l : lines)
        for (const char* t : {"transinfo", "transdetail", "trans_money_list", "memfilllog", "changegoodslog"})
            QVERIFY2(!(l.startsWith(QStringLiteral("SCAN TABLE ") + QLatin1String(t) + QLatin1Char(' ')) &&
                       !l.contains(QStringLiteral("INDEX"))) &&
                         l != QStringLiteral("SCAN TABLE ") + QLatin1String(t),
                     qPrintable(lines.join(QStringLiteral(" | "))));
}

// The filters of the goods reports that every table sets ("?" a party named without an id).
GoodsReportFilter goodsFilter(int mode, const QDate& from, const QDate& to, int kind, const QString& party,
                              const QString& text)
{
    // The party sets two fields. "" leaves both empty, so there is no party filter; "1002" gives a
    // name and that id; "?" gives a name with an empty id, for which the reports must list
    // nothing.
    GoodsReportFilter f;
    f.mode = BillMode(mode);
    f.from = from;
    f.to = to;
    f.kind = kind;
    // The name is the same for every party, so the rows expected for different parties can differ
    // only through the id.
    f.partyText = party.isEmpty() ? QString() : QStringLiteral("名称");
    f.partyId = party == QLatin1String("?") ? QString() : party;
    f.text = text;
    return f;
}

// Both ends of a range count as whole days, so May and June meet without a gap or an overlap.
const QDate kMay1(2024, 5, 1), kMay31(2024, 5, 31), kJun1(2024, 6, 1), kJun30(2024, 6, 30);
// This exact pair is the range "所有". It still has a lower end: a document of 1899-12-31 is
// expected to stay out.
const QDate kAllFrom(1900, 1, 1), kAllTo(9999, 12, 31);

// Changes made by one test, undone when it ends however it ends.
struct Scratch {
    // A reference, so the connection must outlive the Scratch. Code under test that uses this same
    // connection sees the uncommitted rows.
    tp::Connection& db;
    explicit Scratch(tp::Connection& c) : db(c) { db.begin(); }
    // A failing QCOMPARE returns from the test at once, so the rollback sits in the destructor.
    // Without it the added rows would reach the later tests that share the shop. The check skips
    // the rollback when the transaction has already ended.
    ~Scratch()
    {
        if (db.inTransaction())
            db.rollback();
    }
};

// Owns the program directory and, through it, the connection. The member dir is built before the
// constructor body runs, so the database is there to be filled.
struct Shop {
    tp::test::TestProgramDir dir;
    Shop() { tp::test::business::fillReportShop(dir.db()); }
    tp::Connection& db() { return dir.db(); }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills
// the table for the slot of the same name, which then runs once for each row. initTestCase runs
// before them all and cleanupTestCase after them.
class TestReports : public QObject
{
    Q_OBJECT
    // The shop of the tests that only read (the others make their own).
    std::unique_ptr<Shop> m_shop;
    // Valid only between initTestCase and cleanupTestCase, while m_shop is set.
    tp::Connection& db() { return m_shop->db(); }

private slots:
    void initTestCase() { m_shop = std::make_unique<Shop>(); }
    void cleanupTestCase() { m_shop.reset(); }
    void recharges_data();
    void recharges();
    void goodsSummary_data();
    void goodsSummary();
    void goodsSummaryOfZeroQuantityShowsTheAmount();
    void goodsSummaryEqualsSalesLessReturns();
    void typedPartyResolvesOnlyToItsOneMatch_data();
    void typedPartyResolvesOnlyToItsOneMatch();
    void goodsDetails_data();
    void goodsDetails();
    void exchanges_data();
    void exchanges();
    void stockSummary_data();
    void stockSummary();
    void stockSummaryKeepsTheHistoryAndMatchesTheLines();
    void takings();
    void takingsOfOneSaleWithDiscountAndDebt();
    void payModes();
    void everyStatementReadsThroughIndexes();
    void everyDayGivesTheRowsOfACoveringRange();
    void printValues();
};

void TestReports::recharges_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");
    // The fields stand in the order that recharges() asks for: filltime, memid, mname, fillmoney,
    // addmoney, opername.
    const QString row = "2024-05-12 11:00:00|1002|李四|200|0|系统管理员";
    // the recharge of member 9999, who is gone, is never listed
    QTest::newRow("empty text: every member") << kMay1 << kMay31 << "" << QStringList{row};
    QTest::newRow("by short code, trimmed") << kMay1 << kMay31 << " ls " << QStringList{row};
    // "100" is part of both 1001 and 1002, but only 1002 has a recharge. The range is a single day
    // and the recharge was made at 11:00, so the end date must reach to the end of its day.
    QTest::newRow("by card number") << QDate(2024, 5, 12) << QDate(2024, 5, 12) << "100" << QStringList{row};
    // 张三 is a known member without a recharge, so the text must filter rather than be ignored.
    QTest::newRow("another member") << kMay1 << kMay31 << "张三" << QStringList{};
    QTest::newRow("days without recharges") << kJun1 << kJun30 << "" << QStringList{};
    QTest::newRow("all") << kAllFrom << kAllTo << "" << QStringList{row};
}

// Each row is checked through the complete row list, so a recharge too many fails as well as a
// missing one.
void TestReports::recharges()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    const tp::Statement st = rechargeStatsQuery(from, to, text);
    QCOMPARE(
        rowsOf(db(), st, "filltime", {"filltime", "memid", "mname", "fillmoney", "addmoney", "opername"}),
        rows);
}

// Fills the filters and expected rows for goodsSummary(). Mode 0 is sales and 1 purchases; kind 0
// takes everything, 1 only the sales or purchases themselves and 2 only their returns.
void TestReports::goodsSummary_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("oper");
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("hasChildren");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows"); // goodsid|category|cnum|cmoney|lr|reprice
    QTest::addColumn<QString>("sums");

    // 10 May: 10 可乐 sold and returned (quantity, amount and profit 0), a gift 薯片 (cost 3);
    // 11 May: 2 毛巾 for 40 at cost 12.
    const QString g1 = "G1|碳酸饮料|0|0|0|0", g2 = "G2|饮料|1|0|-3|0", g3 = "G3|日用品|2|40|16|20";
    // reprice is the amount divided by the quantity: 40 / 2 = 20 for G3. G3's profit is 40 − 2 ×
    // 12 = 16, and the sum of lr is 0 − 3 + 16 = 13.
    QTest::newRow("sales of May") << 0 << kMay1 << kMay31 << 0 << ""
                                  << ""
                                  << "" << false << "" << QStringList{g1, g2, g3} << "cnum=3,cmoney=40,lr=13";
    // Without the return G1 shows its full sale: 10 for 100 with a profit of 40. The next row
    // holds the same figures with a minus sign, and the two together give the zeros of g1.
    QTest::newRow("sales only") << 0 << kMay1 << kMay31 << 1 << ""
                                << ""
                                << "" << false << "" << QStringList{"G1|碳酸饮料|10|100|40|10", g2, g3}
                                << "cnum=13,cmoney=140,lr=53";
    // Quantity, amount and profit are negative for a return, yet the unit price stays positive:
    // −100 / −10 = 10.
    QTest::newRow("returns only") << 0 << kMay1 << kMay31 << 2 << ""
                                  << ""
                                  << "" << false << "" << QStringList{"G1|碳酸饮料|-10|-100|-40|10"}
                                  << "cnum=-10,cmoney=-100,lr=-40";
    // With hasChildren set, G01 also brings in G1, whose category is G0101. The same id without
    // the flag, two rows below, finds only G2.
    QTest::newRow("parent category with its children")
        << 0 << kMay1 << kMay31 << 0 << ""
        << ""
        << "G01" << true << "" << QStringList{g1, g2} << "cnum=1,cmoney=0,lr=-3";
    QTest::newRow("leaf category") << 0 << kMay1 << kMay31 << 0 << ""
                                   << ""
                                   << "G0101" << false << "" << QStringList{g1} << "cnum=0,cmoney=0,lr=0";
    QTest::newRow("a parent chosen as a leaf holds only its own goods")
        << 0 << kMay1 << kMay31 << 0 << ""
        << ""
        << "G01" << false << "" << QStringList{g2} << "cnum=1,cmoney=0,lr=-3";
    // "_" matches any one character in an SQL LIKE, so an unescaped "G_1" would also find the
    // goods of G01.
    QTest::newRow("a '_' in a category id stands for itself")
        << 0 << kMay1 << kMay31 << 0 << ""
        << ""
        << "G_1" << true << "" << QStringList{} << "cnum=0,cmoney=0,lr=0";
    QTest::newRow("member") << 0 << kMay1 << kMay31 << 0 << "1002"
                            << ""
                            << "" << false << "" << QStringList{g3} << "cnum=2,cmoney=40,lr=16";
    QTest::newRow("operator") << 0 << kMay1 << kMay31 << 0 << ""
                              << "007"
                              << "" << false << "" << QStringList{g1, g2} << "cnum=1,cmoney=0,lr=-3";
    QTest::newRow("barcode") << 0 << kMay1 << kMay31 << 0 << ""
                             << ""
                             << "" << false << "6903" << QStringList{g3} << "cnum=2,cmoney=40,lr=16";
    QTest::newRow("short code") << 0 << kMay1 << kMay31 << 0 << ""
                                << ""
                                << "" << false << " sp " << QStringList{g2} << "cnum=1,cmoney=0,lr=-3";
    // The bills of 10 May were made at 09:15 and 15:00. Comparing their times with the bare end
    // date would lose both.
    QTest::newRow("whole days by the time of day")
        << 0 << QDate(2024, 5, 10) << QDate(2024, 5, 10) << 0 << ""
        << ""
        << "" << false << "" << QStringList{g1, g2} << "cnum=1,cmoney=0,lr=-3";
    // 50 bought for 300 less 10 sent back for 60 leaves 40 for 240, or 6 each. Purchases show a
    // profit of 0.
    QTest::newRow("purchases of May")
        << 1 << kMay1 << kMay31 << 0 << ""
        << ""
        << "" << false << "" << QStringList{"G1|碳酸饮料|40|240|0|6"} << "cnum=40,cmoney=240,lr=0";
    QTest::newRow("purchase returns of the supplier")
        << 1 << kMay1 << kMay31 << 2 << "S01"
        << ""
        << "" << false << "" << QStringList{"G1|碳酸饮料|-10|-60|0|6"} << "cnum=-10,cmoney=-60,lr=0";
    QTest::newRow("another supplier") << 1 << kMay1 << kMay31 << 0 << "S02"
                                      << ""
                                      << "" << false << "" << QStringList{} << "cnum=0,cmoney=0,lr=0";
    // a name typed but never picked: no id to filter by, nothing listed
    QTest::newRow("a name without its id") << 0 << kMay1 << kMay31 << 0 << "?"
                                           << ""
                                           << "" << false << "" << QStringList{} << "cnum=0,cmoney=0,lr=0";
    // June adds 10 薯片 for 50 at a cost of 3 each: the quantity is 1 + 10 = 11, the profit −3 + 20
    // = 17 and the price 50 / 11 = 4.5455.
    QTest::newRow("all dates") << 0 << kAllFrom << kAllTo << 0 << ""
                               << ""
                               << "" << false << "" << QStringList{g1, "G2|饮料|11|50|17|4.5455", g3}
                               << "cnum=13,cmoney=90,lr=33";
}

void TestReports::goodsSummary()
{
    QFETCH(int, mode);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, kind);
    QFETCH(QString, party);
    QFETCH(QString, oper);
    QFETCH(QString, category);
    QFETCH(bool, hasChildren);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(QString, sums);
    // goodsFilter() sets what both goods reports share; operator and category are set here because
    // the table for the details has no columns for them.
    GoodsReportFilter f = goodsFilter(mode, from, to, kind, party, text);
    f.operatorId = oper;
    f.categoryId = category;
    f.categoryHasChildren = hasChildren;
    const tp::Statement st = goodsSaleSummaryQuery(f);
    QCOMPARE(rowsOf(db(), st, "goodsid", {"goodsid", "category", "cnum", "cmoney", "lr", "reprice"}), rows);
    QCOMPARE(sumsOf(db(), st, {"cnum", "cmoney", "lr"}), sums);
}

void TestReports::goodsSummaryOfZeroQuantityShowsTheAmount()
{
    // The added line lives in the shared shop only until this function returns.
    Scratch shop(db());
    // a line of no quantity (a charge on its own): listed in the summary, left out of the details
    tp::test::business::addLine(shop.db, "XS0003", "G4", 0, 0, 1, 0, 0, 5);
    // Mode and kind keep their defaults, which must select sales of every kind for the line on
    // XS0003 to be found.
    GoodsReportFilter f;
    f.from = kMay1;
    f.to = kMay31;
    f.text = "G4";
    // With a quantity of 0 there is nothing to divide by, so reprice shows the amount itself, 5.
    QCOMPARE(rowsOf(shop.db, goodsSaleSummaryQuery(f), "goodsid", {"goodsid", "cnum", "cmoney", "reprice"}),
             QStringList{"G4|0|5|5"});
    QCOMPARE(rowsOf(shop.db, goodsSaleDetailsQuery(f), "lineid", {"goodsid"}), QStringList{});
}

// Checks two independent reports against each other: the amounts of the goods summary must equal
// sales less returns in the business statistics, for a month and for all dates. For May the goods
// side is 40.
void TestReports::goodsSummaryEqualsSalesLessReturns()
{
    for (const auto& [from, to] : {std::pair{kMay1, kMay31}, {kJun1, kJun30}, {kAllFrom, kAllTo}}) {
        GoodsReportFilter f;
        f.from = from;
        f.to = to;
        // The query function is called twice, once for the SQL and once for the parameters. This
        // works only while f stays the same between the calls, as the two parts must belong
        // together.
        const double amount =
            db().query(
                    QStringLiteral("select total(cmoney) as m from (%1)").arg(goodsSaleSummaryQuery(f).sql),
                    goodsSaleSummaryQuery(f).params)
                .num("m");
        const tp::Statement stats = businessStatsQuery(StatsPeriod::Day, from, to);
        const double takings =
            db().query(QStringLiteral("select total(xs)-total(xt) as m from (%1)").arg(stats.sql),
                       stats.params)
                .num("m");
        // Both sides add floating-point amounts in a different grouping, so they are rounded
        // before the exact comparison.
        QCOMPARE(tp::roundMoney(amount), tp::roundMoney(takings));
    }
}

void TestReports::goodsDetails_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("party");
    QTest::addColumn<bool>("gifts");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows"); // transcode|transdate|goodsid|cnum|cmoney|mname|opername|isfree
    QTest::addColumn<QString>("sums");

    // A sale and its return are separate lines here, where the summary nets them to zero.
    // transdate carries the day without the time.
    const QString s1 = "XS0001|2024-05-10|G1|10|100|张三|王五|0",
                  gift = "XS0001|2024-05-10|G2|1|0|张三|王五|1",
                  r1 = "XS0002|2024-05-10|G1|-10|-100|张三|王五|0",
                  s3 = "XS0003|2024-05-11|G3|2|40|李四|系统管理员|0";
    // The footer adds signed lines: 10 + 1 − 10 + 2 = 3 pieces and 100 + 0 − 100 + 40 = 40.
    QTest::newRow("sale lines of May") << 0 << kMay1 << kMay31 << 0 << "" << false << ""
                                       << QStringList{s1, gift, r1, s3} << "cnum=3,cmoney=40";
    QTest::newRow("gifts") << 0 << kMay1 << kMay31 << 0 << "" << true << "" << QStringList{gift}
                           << "cnum=1,cmoney=0";
    // Part of a bill number is enough: "0002" finds XS0002.
    QTest::newRow("by bill number") << 0 << kMay1 << kMay31 << 0 << "" << false << "0002" << QStringList{r1}
                                    << "cnum=-10,cmoney=-100";
    QTest::newRow("by goods name") << 0 << kMay1 << kMay31 << 0 << "" << false << "毛巾" << QStringList{s3}
                                   << "cnum=2,cmoney=40";
    QTest::newRow("member") << 0 << kMay1 << kMay31 << 0 << "1001" << false << "" << QStringList{s1, gift, r1}
                            << "cnum=1,cmoney=0";
    QTest::newRow("returns") << 0 << kMay1 << kMay31 << 2 << "" << false << "" << QStringList{r1}
                             << "cnum=-10,cmoney=-100";
    // For purchases the mname column carries the supplier's name, and the goods sent back count as
    // −10.
    QTest::newRow("purchase lines") << 1 << kMay1 << kMay31 << 0 << "" << false << ""
                                    << QStringList{"CG0001|2024-05-11|G1|50|300|宏达批发|系统管理员|0",
                                                   "CT0001|2024-05-11|G1|-10|-60|宏达批发|系统管理员|0"}
                                    << "cnum=40,cmoney=240";
    QTest::newRow("June") << 0 << kJun1 << kJun30 << 0 << "" << false << ""
                          << QStringList{"XS0004|2024-06-02|G2|10|50|李四|王五|0"} << "cnum=10,cmoney=50";
}

void TestReports::goodsDetails()
{
    QFETCH(int, mode);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, kind);
    QFETCH(QString, party);
    QFETCH(bool, gifts);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(QString, sums);
    GoodsReportFilter f = goodsFilter(mode, from, to, kind, party, text);
    f.giftsOnly = gifts;
    const tp::Statement st = goodsSaleDetailsQuery(f);
    // Ordering by lineid gives the lines a fixed order even where several share one bill and day.
    QCOMPARE(rowsOf(db(), st, "lineid",
                    {"transcode", "transdate", "goodsid", "cnum", "cmoney", "mname", "opername", "isfree"}),
             rows);
    QCOMPARE(sumsOf(db(), st, {"cnum", "cmoney"}), sums);
}

void TestReports::exchanges_data()
{
    // The number is cast to ExchangeSearch in exchanges(): 0 ignores the text, 1 searches members
    // and 2 searches goods.
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>(
        "rows"); // changedate|memid|mname|goodsid|goodsname|cgnum|cgintegral|opername

    const QString cup = "2024-05-12 14:00:00|1001|张三|DH01|保温杯|1|20|系统管理员",
                  ok = "2024-05-12 15:00:00|1002|李四|DH02|O'K杯|2|30|王五";
    // the exchange of DH09, no longer in the catalogue, is never listed
    QTest::newRow("all") << 0 << "whatever" << QStringList{cup, ok};
    QTest::newRow("member, empty text") << 1 << "" << QStringList{cup, ok};
    QTest::newRow("member by name") << 1 << "张" << QStringList{cup};
    QTest::newRow("member by short code") << 1 << "ls" << QStringList{ok};
    QTest::newRow("goods by name") << 2 << "保温" << QStringList{cup};
    // The quote belongs to the goods name O'K杯. The text must reach SQLite as a value, since a
    // quote pasted into the SQL would end the literal early.
    QTest::newRow("a quote in the text") << 2 << "O'K" << QStringList{ok};
    // The whole text is looked for as it stands and no goods name contains it. Read as SQL, its
    // condition would be true for each row and list both exchanges.
    QTest::newRow("a quote that closes the text") << 2 << "' or '1'='1" << QStringList{};
}

void TestReports::exchanges()
{
    QFETCH(int, by);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    const tp::Statement st = exchangeQuery(kMay1, kMay31, ExchangeSearch(by), text);
    QCOMPARE(
        rowsOf(db(), st, "changedate",
               {"changedate", "memid", "mname", "goodsid", "goodsname", "cgnum", "cgintegral", "opername"}),
        rows);
    // The same search in June must find nothing, which shows that the dates apply with each kind
    // of search, also when the text is ignored.
    QCOMPARE(rowsOf(db(), exchangeQuery(kJun1, kJun30, ExchangeSearch(by), text), "changedate", {"memid"}),
             QStringList{});
}

// The ct figures keep their minus sign while xs and xt are written as positive numbers. qm does
// not depend on the range: G2 shows −13 in the first row although its sale of 10 in June lies
// after the end date.
void TestReports::stockSummary_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows"); // goodsid|qc|cr|ct|xs|xt|qm

    // Stock: 可乐 40 (−10 +10 +50 −10), 薯片 −13 (gift −1, stock-taking −2, sale −10), 毛巾 −2; 纸巾 has no
    // line.
    QTest::newRow("from 11 May: the stock-taking moves only qm")
        << QDate(2024, 5, 11) << kMay31 << ""
        << "" << QStringList{"G1|0|50|-10|0|0|40", "G2|-1|0|0|0|0|-13", "G3|0|0|0|2|0|-2", "G4|0|0|0|0|0|0"};
    // For G2 the sales are 1 + 10 = 11, and the stock-taking of −2 makes up the rest of −13.
    QTest::newRow("所有: no opening stock")
        << kAllFrom << kAllTo << ""
        << ""
        << QStringList{"G1|0|50|-10|10|10|40", "G2|0|0|0|11|0|-13", "G3|0|0|0|2|0|-2", "G4|0|0|0|0|0|0"};
    // What happened before 1 June moves into qc: −3 for G2 is the gift of 1 and the stock-taking
    // of 2.
    QTest::newRow("June") << kJun1 << kJun30 << ""
                          << ""
                          << QStringList{"G1|40|0|0|0|0|40", "G2|-3|0|0|10|0|-13", "G3|-2|0|0|0|0|-2",
                                         "G4|0|0|0|0|0|0"};
    QTest::newRow("one day") << QDate(2024, 5, 10) << QDate(2024, 5, 10) << ""
                             << ""
                             << QStringList{"G1|0|0|0|10|10|40", "G2|0|0|0|1|0|-13", "G3|0|0|0|0|0|-2",
                                            "G4|0|0|0|0|0|0"};
    QTest::newRow("parent category") << kAllFrom << kAllTo << "G01"
                                     << "" << QStringList{"G1|0|50|-10|10|10|40", "G2|0|0|0|11|0|-13"};
    QTest::newRow("a '_' in a category id stands for itself") << kAllFrom << kAllTo << "G_1"
                                                              << "" << QStringList{};
    // G4 has no line at all and is still listed, with zeros.
    QTest::newRow("barcode") << kMay1 << kMay31 << ""
                             << "6904" << QStringList{"G4|0|0|0|0|0|0"};
}

void TestReports::stockSummary()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, category);
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    // The values follow the order of the struct's members, text before category, while the table
    // has category first. Both are strings, so swapping them would compile and quietly filter by
    // the wrong one.
    GoodsSummaryFilter f{from, to, text, category, true};
    GoodsSummary summary(db());
    const QStringList fields{"goodsid", "qc", "cr", "ct", "xs", "xt", "qm"};
    // The rows come from GoodsSummary and from the direct query, and both must equal the same
    // expected list.
    QCOMPARE(rowsOf(db(), summary.statement(f), "goodsid", fields), rows);
    QCOMPARE(rowsOf(db(), goodsSummaryDirectQuery(f), "goodsid", fields), rows);
}

void TestReports::stockSummaryKeepsTheHistoryAndMatchesTheLines()
{
    Scratch shop(db());
    // One object serves all the ranges below, because the history it keeps between statements is
    // what is being tested. A new object for each range would sum the history each time.
    GoodsSummary summary(shop.db);
    const QStringList fields{"goodsid", "gcid", "goodsname", "qc", "cr", "ct", "xs", "xt", "qm"};
    const QList<std::pair<QDate, QDate>> ranges{{kAllFrom, kAllTo},
                                                {kMay1, kMay31},
                                                {QDate(2024, 5, 11), QDate(2024, 5, 11)},
                                                {kJun1, kJun30},
                                                {QDate(2024, 6, 30), kMay1}, // reversed: nothing moves
                                                {QDate(2024, 5, 12), kAllTo},
                                                {kAllFrom, QDate(2024, 5, 10)}};
    // True only for the first range, the one call in the loop that may sum the history.
    bool first = true;
    for (const auto& [from, to] : ranges) {
        const GoodsSummaryFilter f{from, to, QString(), QString(), false};
        // The statement must be made before the counters are read, as they describe the latest
        // call.
        const QStringList ours = rowsOf(shop.db, summary.statement(f), "goodsid", fields);
        // the history is summed once; later queries read only the documents on one side
        QCOMPARE(summary.historyDocuments() > 0, first);
        QVERIFY(summary.dayDocuments() <= 7);
        first = false;
        // The kept history must not change a figure: the direct query works without it and has to
        // give the same rows.
        QCOMPARE(ours, rowsOf(shop.db, goodsSummaryDirectQuery(f), "goodsid", fields));
        // G1 to G4 are listed for each range, also the reversed one, so the comparison above can't
        // pass on two empty lists.
        QCOMPARE(ours.size(), 4);
    }
    // qm is the stock of every goods item
    const tp::Recordset rs =
        shop.db.query(summary.statement({kMay1, kMay31, QString(), QString(), false}).sql + " order by 1",
                      summary.statement({kMay1, kMay31, QString(), QString(), false}).params);
    // CheckStockQty puts the stock of one goods item into the variable passed to it, which gives a
    // third way to reach qm.
    for (rs.first(); !rs.eof(); rs.next()) {
        double stock = 0;
        CheckStockQty(shop.db, rs.str("goodsid"), stock, 0);
        QCOMPARE(rs.num("qm"), stock);
    }
    // after documents change, a reset sums the history again
    tp::test::business::addBill(shop.db, "CG0002", "采购入库", "2024-06-10 08:00:00", "S01", "000", -60, 0, 0,
                                1);
    tp::test::business::addLine(shop.db, "CG0002", "G4", 6, 0, 1, 6, 10, -60);
    // Without the reset the object would go on using the history it summed before CG0002 existed.
    summary.reset();
    const GoodsSummaryFilter june{kJun1, kJun30, "G4", QString(), false};
    // The bill of 10 June lies inside the range, so its 10 pieces appear in cr and qm while qc
    // stays 0.
    QCOMPARE(rowsOf(shop.db, summary.statement(june), "goodsid", {"goodsid", "qc", "cr", "qm"}),
             QStringList{"G4|0|10|10"});
}

void TestReports::takings()
{
    // The expected lists with several entries stand in parentheses because QCOMPARE is a macro,
    // and commas inside braces alone would split its arguments.
    const QStringList fields{"operid", "opername", "totalmoney"};
    // May: 000 took the sale of 40 and the recharges of 200 and 50; 王五's sale of 95 was
    // returned the same day; 赵六 took nothing.
    QCOMPARE(rowsOf(db(), operatorTakingsQuery(kMay1, kMay31), "operid", fields),
             (QStringList{"000|系统管理员|290", "007|王五|0", "008|赵六|0"}));
    // 王五's 50 is 20 paid at the sale and 30 settled later. Operators who took nothing are listed
    // with 0.
    QCOMPARE(rowsOf(db(), operatorTakingsQuery(kJun1, kJun30), "operid", fields),
             (QStringList{"000|系统管理员|0", "007|王五|50", "008|赵六|0"}));

    const QStringList detail{"transdate", "pmid", "paymode", "paymoney"};
    // branch comes first, so the rows group by kind before date: payments, open amounts,
    // discounts, then recharges.
    const QString order = "branch,transdate,pmid";
    QCOMPARE(
        rowsOf(db(), operatorTakingsDetailQuery(kMay1, kMay31, "000"), order, detail),
        (QStringList{"2024-05-11|PM002|会员卡|40", "2024-05-11||结帐优惠|0", "2024-05-12||会员充值|250"}));
    // the sale and its return: the day's cash, open amounts and discounts go back to 0
    QCOMPARE(rowsOf(db(), operatorTakingsDetailQuery(kMay1, kMay31, "007"), order, detail),
             (QStringList{"2024-05-10|PM001|现金|0", "2024-05-10||客户欠款|0", "2024-05-10||结帐优惠|0"}));
    // a sale paid in full without discount: no open amount, a discount of 0; the settlement
    // booked on the sale's number counts on its day
    QCOMPARE(rowsOf(db(), operatorTakingsDetailQuery(kJun1, kJun30, "007"), order, detail),
             (QStringList{"2024-06-02|PM001|现金|50", "2024-06-02||结帐优惠|0"}));
    // 赵六 has a row of 0 in the totals but no line in the detail.
    QCOMPARE(rowsOf(db(), operatorTakingsDetailQuery(kMay1, kMay31, "008"), order, detail), QStringList{});
}

void TestReports::takingsOfOneSaleWithDiscountAndDebt()
{
    Scratch shop(db());
    // This name hides the member function db() for the rest of the test, so the calls below use
    // the connection held by the Scratch.
    auto& db = shop.db;
    // 100 with 5 off, 90 paid; and a sale whose paid amount differs by less than money can hold
    tp::test::business::addBill(db, "XS0005", "销售出库", "2024-07-01 09:00:00", "1001", "008", 100, 90, 5,
                                -1);
    db.exec("insert into trans_money_list(transcode,paymode,paymoney) values('XS0005','PM003',90)");
    tp::test::business::addBill(db, "XS0006", "销售出库", "2024-07-02 09:00:00", "1001", "008", 50.00001, 50,
                                0, -1);
    db.exec("insert into trans_money_list(transcode,paymode,paymoney) values('XS0006','PM001',50)");
    const QDate jul1(2024, 7, 1), jul31(2024, 7, 31);
    // The first sale leaves 100 − 90 − 5 = 5 open. The second would leave 0.00001, which must not
    // produce a line of its own. Both have a discount line, even when it is 0.
    QCOMPARE(rowsOf(db, operatorTakingsDetailQuery(jul1, jul31, "008"), "branch,transdate,pmid",
                    {"transdate", "paymode", "paymoney"}),
             (QStringList{"2024-07-01|银行卡|90", "2024-07-02|现金|50", "2024-07-01|客户欠款|5",
                          "2024-07-01|结帐优惠|5", "2024-07-02|结帐优惠|0"}));
    // 145 is 95 (100 less 5 off) plus 50, although only 140 was paid. 008 has the highest id, so
    // it stands last.
    QCOMPARE(rowsOf(db, operatorTakingsQuery(jul1, jul31), "operid", {"operid", "totalmoney"}).last(),
             QStringLiteral("008|145"));
}

void TestReports::payModes()
{
    const QStringList fields{"pmid", "paymode", "smoney"};
    // May: the sale's 90 and the return's −90 in cash, the recharges of 200 and 50 (the
    // member of the second is gone) under PM001; 40 by card; the bank card unused.
    QCOMPARE(rowsOf(db(), payModeStatsQuery(kMay1, kMay31), "pmid", fields),
             (QStringList{"PM001|现金|250", "PM002|会员卡|40", "PM003|银行卡|0"}));
    // June: 20 at the sale and the settlement of 30 on the sale's number
    QCOMPARE(rowsOf(db(), payModeStatsQuery(kJun1, kJun30), "pmid", fields),
             (QStringList{"PM001|现金|50", "PM002|会员卡|0", "PM003|银行卡|0"}));

    // A recharge shows 会员充值 in place of a bill number. The order by rowkey after transdate settles
    // the order of rows with equal times.
    const QStringList detail{"transdate", "transcode", "paymoney", "memid", "mname"};
    // These rows add up to 200 while the total above is 250: the recharge of 50 whose member is
    // gone counts in the total but has no row here.
    QCOMPARE(
        rowsOf(db(), payModeDetailQuery(kMay1, kMay31, "PM001"), "transdate,rowkey", detail),
        (QStringList{"2024-05-10 09:15:00|XS0001|90|1001|张三", "2024-05-10 15:00:00|XS0002|-90|1001|张三",
                     "2024-05-12 11:00:00|会员充值|200|1002|李四"}));
    QCOMPARE(rowsOf(db(), payModeDetailQuery(kMay1, kMay31, "PM002"), "transdate,rowkey", detail),
             (QStringList{"2024-05-11 10:00:00|XS0003|40|1002|李四"}));
    QCOMPARE(rowsOf(db(), payModeDetailQuery(kMay1, kMay31, "PM003"), "transdate,rowkey", detail),
             QStringList{});
}

void TestReports::everyStatementReadsThroughIndexes()
{
    // this-> is needed because the new variable's name already hides the member function in its
    // own initializer.
    auto& db = this->db();
    GoodsReportFilter f;
    f.from = kMay1;
    f.to = kMay31;
    GoodsReportFilter p = f;
    p.mode = BillMode::Purchase;
    p.kind = 1;
    GoodsSummary summary(db);
    // The dates are those of May on purpose: the range of all dates reads some reports in row
    // order without a date index and would not meet this check.
    for (const tp::Statement& st :
         {rechargeStatsQuery(kMay1, kMay31, "x"), goodsSaleSummaryQuery(f), goodsSaleSummaryQuery(p),
          goodsSaleDetailsQuery(f), goodsSaleDetailsQuery(p),
          exchangeQuery(kMay1, kMay31, ExchangeSearch::Member, "x"), operatorTakingsQuery(kMay1, kMay31),
          operatorTakingsDetailQuery(kMay1, kMay31, "007"), payModeStatsQuery(kMay1, kMay31),
          payModeDetailQuery(kMay1, kMay31, "PM001"), summary.statement({kMay1, kMay31, "", "", false})})
        verifyIndexed(db, st);
    // a page of the details far down the list is read by the lines' row ids
    const tp::Statement details = goodsSaleDetailsQuery(f);
    // The parameters are bound by position. The two row ids stand after the whole inner statement
    // in the SQL, so their values must come last in the list.
    const QString page = planOf(db, {"select * from (" + details.sql + ") where lineid in (:k1,:k2)",
                                     details.params + QVariantList{1, 2}})
                             .join(QStringLiteral(" | "));
    // This holds only while lineid is the row id of transdetail and SQLite can carry the outer
    // condition into the inner select. Otherwise each page would first read all the lines of the
    // report.
    QVERIFY2(page.contains("SEARCH TABLE transdetail AS t1 USING INTEGER PRIMARY KEY"), qPrintable(page));
    // the operator's own documents are found by the operator
    QVERIFY(
        planOf(db, operatorTakingsDetailQuery(kMay1, kMay31, "007")).join(' ').contains("ix_transinfo_oper"));
}

void TestReports::everyDayGivesTheRowsOfACoveringRange()
{
    // "所有" reads the goods details, the takings and the pay modes another way (in the lines' or
    // payments' own order, no date index): the rows are those of a range that holds every
    // document, also of the documents and lines the reports leave out.
    Scratch shop(db());
    auto& db = shop.db;
    using tp::test::business::addBill;
    using tp::test::business::addLine;
    // The rows from here on each break one condition of the reports or, like XS0104 and the
    // recharge of 008, meet them all, so that a condition dropped from either way of reading shows
    // up as a difference.
    addBill(db, "XS0101", "销售出库", "1899-12-31 23:59:59", "1001", "007", 10, 10, 0, -1); // before 1900
    addLine(db, "XS0101", "G1", 6, 10, 1, 10, -1, 10);
    db.exec("insert into trans_money_list(transcode,paymode,paymoney) values('XS0101','PM001',10)");
    addBill(db, "XS0102", "销售出库", "2024-07-01 00:00:00", "4444", "007", 20, 20, 0, -1); // member gone
    addLine(db, "XS0102", "G1", 6, 10, 1, 10, -2, 20);
    db.exec("insert into trans_money_list(transcode,paymode,paymoney) values('XS0102','PM003',20)");
    addBill(db, "XS0103", "销售出库", "2024-07-01 23:59:59", "1002", "066", 5, 5, 1, -1); // operator gone
    addLine(db, "XS0103", "G2", 3, 5, 1, 5, -1, 5);
    addLine(db, "XS0103", "G3", 12, 20, 1, 20, 0, 0); // quantity 0
    addLine(db, "XS0199", "G2", 3, 5, 1, 5, -4, 20);  // no document
    db.exec("insert into trans_money_list(transcode,paymode,paymoney) values('XS0199','PM002',7)");
    addBill(db, "XS0104", "销售退货", "2024-07-02 08:00:00", "1002", "000", -5, -5, 0, 1);
    addLine(db, "XS0104", "G2", 3, 5, 1, 5, 1, -5);
    db.exec("insert into trans_money_list(transcode,paymode,paymoney) values('XS0104','PM001',-5)");
    db.exec("insert into memfilllog(memid,filltime,fillmoney,addmoney,operid) "
            "values('1001','2024-07-03 10:00:00',80,0,'008')");

    // This end date covers every document but is not the special kAllTo, so the queries built with
    // it take the ordinary path by date.
    const QDate wideTo(2100, 12, 31);
    GoodsReportFilter every = goodsFilter(0, kAllFrom, kAllTo, 0, "", "");
    GoodsReportFilter wide = goodsFilter(0, kAllFrom, wideTo, 0, "", "");
    const QStringList lineFields{"lineid", "transcode", "transdate", "goodsid", "cnum", "cmoney", "mname"};
    // Rows are compared with their lineid, so the same figures taken from a different line would
    // not pass.
    const QStringList lines = rowsOf(db, goodsSaleDetailsQuery(every), "lineid", lineFields);
    QCOMPARE(lines, rowsOf(db, goodsSaleDetailsQuery(wide), "lineid", lineFields));
    // Equal lists could share the same mistake, so this pins down which bills belong: the return
    // XS0104 is in; the bills from before 1900, of the missing member and of the missing operator
    // are out.
    QVERIFY(lines.join(' ').contains("XS0104") && !lines.join(' ').contains("XS0101") &&
            !lines.join(' ').contains("XS0102") && !lines.join(' ').contains("XS0103"));
    for (int kind : {1, 2}) {
        every.kind = wide.kind = kind;
        QCOMPARE(rowsOf(db, goodsSaleDetailsQuery(every), "lineid", lineFields),
                 rowsOf(db, goodsSaleDetailsQuery(wide), "lineid", lineFields));
    }
    // The kind goes back to 0, or the operator filter would be tried on returns alone.
    every.kind = wide.kind = 0;
    every.operatorId = wide.operatorId = "007";
    QCOMPARE(rowsOf(db, goodsSaleDetailsQuery(every), "lineid", lineFields),
             rowsOf(db, goodsSaleDetailsQuery(wide), "lineid", lineFields));
    QCOMPARE(rowsOf(db, operatorTakingsQuery(kAllFrom, kAllTo), "operid", {"operid", "totalmoney"}),
             rowsOf(db, operatorTakingsQuery(kAllFrom, wideTo), "operid", {"operid", "totalmoney"}));
    // 000 has 290 less the return of 5. 007 has 50 plus the 20 of XS0102, which counts here
    // although its member is gone. 008 has the recharge of 80. The missing operator 066 has no
    // row.
    QCOMPARE(rowsOf(db, operatorTakingsQuery(kAllFrom, kAllTo), "operid", {"operid", "totalmoney"}),
             (QStringList{"000|285", "007|70", "008|80"}));
    QCOMPARE(rowsOf(db, payModeStatsQuery(kAllFrom, kAllTo), "pmid", {"pmid", "smoney"}),
             rowsOf(db, payModeStatsQuery(kAllFrom, wideTo), "pmid", {"pmid", "smoney"}));
    // Cash is 250 + 50 − 5 + 80 = 375, without the 10 from 1899. The 7 booked on XS0199 is left
    // out of PM002 because that number has no document, and PM003 holds the 20 of XS0102.
    QCOMPARE(rowsOf(db, payModeStatsQuery(kAllFrom, kAllTo), "pmid", {"pmid", "smoney"}),
             (QStringList{"PM001|375", "PM002|40", "PM003|20"}));

    // The first page of every day's sale lines comes without sorting them all.
    const tp::Statement st = goodsSaleDetailsQuery(goodsFilter(0, kAllFrom, kAllTo, 0, "", ""));
    // With transdetail as the outer loop the lines already come in lineid order, so SQLite can
    // stop after 200. "TEMP B-TREE" in the plan would mean that it collects and sorts them all
    // first.
    const QString plan =
        planOf(db, {"select * from (" + st.sql + ") order by lineid limit 200", st.params}).join(" | ");
    QVERIFY2(plan.startsWith("SCAN TABLE transdetail AS t1") && !plan.contains("TEMP B-TREE"),
             qPrintable(plan));
}

// Fills the typed texts for the party lookup. "100" fits both 1001 and 1002 and so finds no one; 王
// fits only an operator, who is not a member.
void TestReports::typedPartyResolvesOnlyToItsOneMatch_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found"); // "id|name"; empty: none or several
    QTest::newRow("member by name") << 0 << " 张三 "
                                    << "1001|张三";
    QTest::newRow("member by short code, any case") << 0 << "ls"
                                                    << "1002|李四";
    QTest::newRow("two members") << 0 << "100"
                                 << "";
    QTest::newRow("no member") << 0 << "王"
                               << "";
    QTest::newRow("supplier by name") << 1 << "宏达"
                                      << "S01|宏达批发";
    QTest::newRow("a member is no supplier") << 1 << "张三"
                                             << "";
}

void TestReports::typedPartyResolvesOnlyToItsOneMatch()
{
    QFETCH(int, mode);
    QFETCH(QString, typed);
    QFETCH(QString, found);
    // This is the program's own tp::Shop, a different type from the fixture's Shop above; it is
    // built here on the fixture's connection.
    const tp::Shop shop{db(), {}, QStringLiteral("000")};
    // Starting from "old" exposes a lookup that reports a match without filling in both values.
    QString id = QStringLiteral("old"), name = QStringLiteral("old");
    const bool one = uniqueParty(shop, BillMode(mode), typed, id, name);
    QCOMPARE(one, !found.isEmpty());
    // The id and name are compared only after a match; what they hold otherwise is not checked.
    QCOMPARE(one ? id + QLatin1Char('|') + name : QString(), found);
}

// Each call asks for one named field of a print form. The mode chooses the wording, such as 供应商
// for purchases and 客户 for sales.
void TestReports::printValues()
{
    const QDate from(2024, 5, 1), to(2024, 5, 31);
    QCOMPARE(goodsSaleSummaryPrintValue(BillMode::Sale, from, to, "", "报表名称").toString(),
             QString("商品销售报表"));
    QCOMPARE(goodsSaleSummaryPrintValue(BillMode::Purchase, from, to, "", "报表名称").toString(),
             QString("商品采购报表"));
    // A party of blanks counts as none, so the line stays empty instead of showing a label without
    // a name.
    QCOMPARE(goodsSaleSummaryPrintValue(BillMode::Sale, from, to, " ", "说明").toString(), QString());
    QCOMPARE(goodsSaleSummaryPrintValue(BillMode::Purchase, from, to, "宏达批发", "说明").toString(),
             QString("供应商：宏达批发"));
    QCOMPARE(goodsSaleSummaryPrintValue(BillMode::Sale, from, to, "张三", "说明").toString(),
             QString("客户：张三"));
    QCOMPARE(goodsSaleDetailsPrintValue(BillMode::Purchase, from, to, "编号").toString(),
             QString("供货商编号"));
    QCOMPARE(goodsSaleDetailsPrintValue(BillMode::Sale, from, to, "报表标题").toString(),
             QString("销售明细统计"));
    QCOMPARE(goodsSaleDetailsPrintValue(BillMode::Sale, from, to, "名称").toString(), QString("会员名称"));
    QCOMPARE(dateRangePrintValue(from, to, "开始日期").toString(), QString("2024-05-01"));
    QCOMPARE(dateRangePrintValue(from, to, "结束日期").toString(), QString("2024-05-31"));
    // An unknown field gives an invalid QVariant. The test uses isValid() because toString() would
    // give the same empty text for an invalid value and an empty one.
    QVERIFY(!dateRangePrintValue(from, to, "x").isValid());
}

// Supplies a main() with a QCoreApplication, so the tests run without a display. The .moc include
// after it is needed because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestReports)
#include "test_reports.moc"
