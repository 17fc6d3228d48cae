/*
 * Asks SQLite for the query plans of the statements behind a sale and fails when a plan line walks
 * through a growing table. Two data-driven tests take single statements, bind filler values and
 * inspect the detail column of EXPLAIN QUERY PLAN. The third plays a sale through PosSession,
 * records the SQL reported by the connection, and explains the recorded statements once the sale
 * is over. Each test works on the database of its own TestProgramDir, so the plans depend on the
 * indexes that database is created with.
 */
#include "Connection.h"
#include "GoodsEntry.h"
#include "GoodsIndex.h"
#include "HungBills.h"
#include "LinePricing.h"
#include "MemberLookup.h"
#include "PosFixture.h"
#include "PosSession.h"
#include "QueryRoutines.h"
#include "TestSupport.h"

#include <QtTest>

// The cashier's hot path reads through indexes only: no statement of a lookup, a stock check
// or a settlement scans a table that grows with the business.

class TestQueryPlans : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls a slot ending in _data before the test of the same name and then runs that test
    // once for each row, so the two names have to stay paired.
    void hotPathUsesIndexes_data();
    void hotPathUsesIndexes();
    void typedSearchesScanOnlyTheNarrowIndex_data();
    void typedSearchesScanOnlyTheNarrowIndex();
    void statementsTheCashierRunsUseIndexes();
};

void TestQueryPlans::typedSearchesScanOnlyTheNarrowIndex_data()
{
    // params is the number of values to bind, so it has to follow the placeholders of the
    // statement. A page statement takes one value more than the count statement of the same
    // filter: 6 against 5 here, 5 against 4 for the entry columns.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("params");
    QTest::addColumn<QString>("index");
    using tp::goods::GoodsFilter;
    for (GoodsFilter f : {GoodsFilter::All, GoodsFilter::NotStopped, GoodsFilter::NotStoppedStock}) {
        // The filter's number goes into the row name, which keeps the names apart and shows in a
        // failure which filter lost its index.
        QTest::addRow("goods page %d", int(f)) << tp::goods::goodsMatchStatement(f) << 6 << "ix_goods_lookup";
        QTest::addRow("goods count %d", int(f))
            << tp::goods::goodsCountStatement(f) << 5 << "ix_goods_lookup";
    }
    using tp::goods::GoodsColumns;
    for (GoodsFilter f : {GoodsFilter::Active, GoodsFilter::ActiveStock}) {
        QTest::addRow("goods entry page %d", int(f))
            << tp::goods::goodsMatchStatement(f, GoodsColumns::Entry) << 5 << "ix_goods_lookup";
        QTest::addRow("goods entry count %d", int(f))
            << tp::goods::goodsCountStatement(f, GoodsColumns::Entry) << 4 << "ix_goods_lookup";
    }
    QTest::newRow("members") << tp::pos::memberSearchStatement() << 5 << "ix_member_search";
}

// A text that can stand anywhere in several columns cannot use an index to seek; the scan
// reads the narrow covering index instead of the rows.
void TestQueryPlans::typedSearchesScanOnlyTheNarrowIndex()
{
    QFETCH(QString, sql);
    QFETCH(int, params);
    QFETCH(QString, index);
    tp::test::TestProgramDir dir;
    QVariantList values;
    // The same text goes to every placeholder, whatever its column holds. EXPLAIN QUERY PLAN only
    // reports the plan and does not run the statement, so the values need not make sense.
    for (int i = 0; i < params; ++i)
        values << QStringLiteral("%x%");
    const tp::Recordset plan = dir.db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values);
    QStringList lines;
    for (plan.first(); !plan.eof(); plan.next())
        lines << plan.str(QStringLiteral("detail"));
    // Only the first plan line is checked. The word COVERING matters: a plan with a plain "USING
    // INDEX ix_goods_lookup" also fetches the table rows and fails here.
    QVERIFY2(lines.first().contains(QStringLiteral("COVERING INDEX ") + index),
             qPrintable(lines.join(" | ")));
}

void TestQueryPlans::hotPathUsesIndexes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("params");
    const QString member = tp::pos::memberLookupStatement(tp::pos::MemberMatch::Programmatic);
    QTest::newRow("member by id") << member << 1;
    // The select shared by this row and the next brings two placeholders of its own: 2 + 1 for
    // :cid gives 3, and 2 + 2 for :g0 and :g1 gives 4.
    QTest::newRow("goods by id") << tp::pos::goodsWithPromotionSelect() +
                                        QStringLiteral("where G.goodsid=:cid")
                                 << 3;
    QTest::newRow("reprice info") << tp::pos::goodsWithPromotionSelect() +
                                         QStringLiteral("where G.goodsid in (:g0,:g1)")
                                  << 4;
    // The statements from here on are written out as literals, so a change to a query elsewhere
    // does not reach them; they have to be kept in step by hand.
    QTest::newRow("stock")
        << QStringLiteral("select T2.goodsid as goodsid, ifnull(sum(T2.num),0) as sumnum from transdetail T2 "
                          "inner join transinfo T3 on T2.transcode=T3.transcode where T2.goodsid in "
                          "(:g0,:g1) group by T2.goodsid")
        << 2;
    // The test rejects only lines that start with SCAN, so a plan that finds the rows by index and
    // then sorts them for the order by still passes.
    QTest::newRow("last purchase")
        << QStringLiteral("select X.transdate as transdate from transinfo X where X.csid=:csid "
                          "and X.transtype in ('销售出库','销售退货') order by X.transdate desc limit 1")
        << 1;
    QTest::newRow("bill number free")
        << QStringLiteral("select transcode from transinfo where transcode=:tc") << 1;
    QTest::newRow("spend bonus")
        << QStringLiteral(
               "select T2.summoney as summoney from memberinfo T1 inner join memyh T2 on T1.myhid=T2.yhid "
               "where T1.memid=:mid")
        << 1;
    // Picks the highest threshold not above the points, with the lowest levelid on a tie. With
    // thresholds 0, 100 and 500, a member with 250 points gets the level at 100.
    QTest::newRow("member level") << QStringLiteral(
                                         "select levelid,updatepoint from memlevel where updatepoint<=:pts "
                                         "order by updatepoint desc, levelid limit 1")
                                  << 1;
}

void TestQueryPlans::hotPathUsesIndexes()
{
    QFETCH(QString, sql);
    QFETCH(int, params);
    tp::test::TestProgramDir dir;
    QVariantList values;
    for (int i = 0; i < params; ++i)
        values << QStringLiteral("x");
    tp::Recordset plan = dir.db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values);
    QStringList lines;
    for (plan.first(); !plan.eof(); plan.next())
        lines << plan.str(QStringLiteral("detail"));
    // Stricter than the typed searches: SQLite reports a walk through a covering index as SCAN
    // too, so that also fails here. Lines starting with SEARCH pass.
    for (const QString& l : lines) {
        // memlevel and memtypeinfo are a handful of rows kept by the shop.
        const bool smallTable =
            l.contains(QLatin1String("memlevel")) || l.contains(QLatin1String("memtypeinfo"));
        QVERIFY2(!l.startsWith(QLatin1String("SCAN")) || smallTable,
                 qPrintable(lines.join(QLatin1String(" | "))));
    }
}

// Every statement the cashier's logic runs for a sale from the first lookup to the settled
// document, a hung and recalled bill included, as recorded on the connection with its values.
void TestQueryPlans::statementsTheCashierRunsUseIndexes()
{
    using namespace tp::pos;
    using namespace tp::test::pos;
    tp::test::TestProgramDir dir;
    tp::Connection& db = dir.db();
    MemberSpec m;
    m.id = QStringLiteral("1001");
    m.name = QStringLiteral("张三");
    addMember(db, m);
    GoodsSpec a = goods(QStringLiteral("A"), QStringLiteral("甲"), 10, 6, 9);
    a.stockGoods = true;
    a.integral = 2;
    addGoods(db, a);
    addGoods(db, goods(QStringLiteral("B"), QStringLiteral("乙"), 25.5, 20));
    addDocument(db, QStringLiteral("JH01"), QStringLiteral("采购进货"), QStringLiteral("2024-01-02"),
                QString(), 0, 0, QStringLiteral("A"), 10);
    // The period runs from 2000 to 2099, so the promotion on B is in force on whatever day the
    // test runs.
    addPromotion(db, QStringLiteral("B"), QStringLiteral("2000-01-01"), QStringLiteral("2099-12-31"), 20,
                 true);

    QList<QPair<QString, QVariantList>> ran;
    // Installed after the fixture rows are written, so only statements of the sale are recorded.
    // The values are kept with the text because the plan query later needs one for each
    // placeholder.
    db.setStatementObserver([&](const QString& sql, const QVariantList& params) {
        ran.append({sql, params});
    });
    const tp::Shop shop = tp::currentShop();
    PosSession session;
    session.newSale(shop);
    QVERIFY(session.lookupMember(shop, QStringLiteral("张"), MemberMatch::Typed).outcome.ok);
    // One item is entered as typed text and the other by programmatic match, so the statements of
    // both ways are recorded.
    QCOMPARE(session.enterGoods(shop, QStringLiteral("甲"), GoodsMatch::Typed).step, GoodsEntryResult::Added);
    QCOMPARE(session.enterGoods(shop, QStringLiteral("B"), GoodsMatch::Programmatic).step,
             GoodsEntryResult::Added);
    QVERIFY(hangBill(shop, session, QStringLiteral("1001")).outcome.ok);
    const tp::Recordset hung = LoadHungBills(db);
    QVERIFY(SearchHungBills(db, QStringLiteral("张")));
    QVERIFY(recallHungBill(shop, session, hung.str(QStringLiteral("transcode")), false).outcome.ok);
    const CheckoutResult co = session.checkout(shop, QStringLiteral("1001"), false);
    QVERIFY(co.outcome.ok);
    Reckoning rk(co.billMoney, false, session.member(), shop.settings);
    const QList<PayMode> modes = LoadPayModes(db);
    // The whole bill is paid in one go with the first pay mode; the empty text returned by enter
    // means that the payment was taken.
    rk.setAmount(co.billMoney);
    QVERIFY(rk.enter(modes.first()).isEmpty());
    QVERIFY(session.settle(shop, QStringLiteral("1001"), rk, modes.first(), QString()).outcome.ok);
    // Must come before the loop below: its own EXPLAIN queries run on the same connection and
    // would otherwise be appended to ran while it is being iterated.
    db.setStatementObserver(nullptr);
    // Guards against an empty pass: if the observer recorded nothing, the loop below would have
    // nothing to check and the test would succeed.
    QVERIFY(ran.size() > 20);

    // Tables that stay a handful of rows whatever the shop's size (hung bills wait only until
    // they are recalled, and their list shows them all).
    const QStringList small{QStringLiteral("memlevel"), QStringLiteral("memtypeinfo"),
                            QStringLiteral("paymodeinfo"), QStringLiteral("memyh"),
                            QStringLiteral("tmptransinfo")};
    QSet<QString> seen;
    for (const auto& [sql, params] : ran) {
        // A text that ran several times is explained once, with the values of its first run.
        // Statements beginning with "insert into" are left out altogether.
        if (seen.contains(sql) || sql.startsWith(QLatin1String("insert into"), Qt::CaseInsensitive))
            continue;
        seen.insert(sql);
        const tp::Recordset plan = db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
        QStringList lines;
        for (plan.first(); !plan.eof(); plan.next())
            lines << plan.str(QStringLiteral("detail"));
        for (const QString& l : lines) {
            if (!l.startsWith(QLatin1String("SCAN")))
                continue;
            // The table name has to follow "SCAN TABLE " directly, so a small table mentioned
            // later in the line excuses nothing.
            const bool smallTable = std::any_of(small.begin(), small.end(), [&](const QString& t) {
                return l.startsWith(QStringLiteral("SCAN TABLE ") + t);
            });
            // The typed searches in the sale may walk through these two covering indexes, as the
            // test above expects of them.
            const bool narrowIndex = l.contains(QLatin1String("COVERING INDEX ix_goods_lookup")) ||
                                     l.contains(QLatin1String("COVERING INDEX ix_member_search"));
            QVERIFY2(smallTable || narrowIndex, qPrintable(sql + QStringLiteral("\n  ") + lines.join(" | ")));
        }
    }
}

QTEST_MAIN(TestQueryPlans)
#include "test_queryplans.moc"
