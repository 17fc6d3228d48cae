#include "Connection.h"
#include "GoodsEntry.h"
#include "GoodsIndex.h"
#include "LinePricing.h"
#include "MemberLookup.h"
#include "TestSupport.h"

#include <QtTest>

// The cashier's hot path reads through indexes only: no statement of a lookup, a stock check
// or a settlement scans a table that grows with the business.

class TestQueryPlans : public QObject
{
    Q_OBJECT
private slots:
    void hotPathUsesIndexes_data();
    void hotPathUsesIndexes();
    void typedSearchesScanOnlyTheNarrowIndex_data();
    void typedSearchesScanOnlyTheNarrowIndex();
};

void TestQueryPlans::typedSearchesScanOnlyTheNarrowIndex_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("params");
    QTest::addColumn<QString>("index");
    using tp::goods::GoodsFilter;
    for (GoodsFilter f : {GoodsFilter::All, GoodsFilter::NotStopped, GoodsFilter::NotStoppedStock}) {
        QTest::addRow("goods page %d", int(f)) << tp::goods::goodsMatchStatement(f) << 6 << "ix_goods_lookup";
        QTest::addRow("goods count %d", int(f)) << tp::goods::goodsCountStatement(f) << 5 << "ix_goods_lookup";
    }
    QTest::newRow("members") << tp::pos::memberSearchStatement() << 4 << "ix_member_search";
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
    for (int i = 0; i < params; ++i)
        values << QStringLiteral("%x%");
    const tp::Recordset plan = dir.db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, values);
    QStringList lines;
    for (plan.first(); !plan.eof(); plan.next())
        lines << plan.str(QStringLiteral("detail"));
    QVERIFY2(lines.first().contains(QStringLiteral("COVERING INDEX ") + index), qPrintable(lines.join(" | ")));
}

void TestQueryPlans::hotPathUsesIndexes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("params");
    const QString member = tp::pos::memberLookupStatement(tp::pos::MemberQuery::Programmatic);
    QTest::newRow("member by id") << member << 1;
    QTest::newRow("goods by id") << tp::pos::goodsWithPromotionSelect() + QStringLiteral("where G.goodsid=:cid") << 3;
    QTest::newRow("reprice info") << tp::pos::goodsWithPromotionSelect()
                                         + QStringLiteral("where G.goodsid in (:g0,:g1)")
                                  << 4;
    QTest::newRow("stock") << QStringLiteral(
        "select T2.goodsid as goodsid, ifnull(sum(T2.num),0) as sumnum from transdetail T2 "
        "inner join transinfo T3 on T2.transcode=T3.transcode where T2.goodsid in (:g0,:g1) group by T2.goodsid")
                           << 2;
    QTest::newRow("last purchase") << QStringLiteral(
        "select X.transdate as transdate from transinfo X where X.csid=:csid "
        "and X.transtype in ('销售出库','销售退货') order by X.transdate desc limit 1")
                                   << 1;
    QTest::newRow("bill number free") << QStringLiteral("select transcode from transinfo where transcode=:tc") << 1;
    QTest::newRow("spend bonus") << QStringLiteral(
        "select T2.summoney as summoney from memberinfo T1 inner join memyh T2 on T1.myhid=T2.yhid "
        "where T1.memid=:mid")
                                 << 1;
    QTest::newRow("member level") << QStringLiteral(
        "select levelid,updatepoint from memlevel where updatepoint<=:pts order by updatepoint desc, levelid limit 1")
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
    for (const QString& l : lines) {
        // memlevel and memtypeinfo are a handful of rows kept by the shop.
        const bool smallTable = l.contains(QLatin1String("memlevel")) || l.contains(QLatin1String("memtypeinfo"));
        QVERIFY2(!l.startsWith(QLatin1String("SCAN")) || smallTable, qPrintable(lines.join(QLatin1String(" | "))));
    }
    qInfo() << lines;
}

QTEST_MAIN(TestQueryPlans)
#include "test_queryplans.moc"
