#include "Connection.h"
#include "DbError.h"
#include "QueryModel.h"
#include "Shop.h"
#include "TestSupport.h"

#include <QtTest>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

using namespace tp;

// The query model on a shop of 100,000 sale lines: whatever it reads in pages, sorts or sums
// must equal the plain query over the whole result.

namespace
{

const int Lines = 100000;

const QString LinesSql = QStringLiteral(
    "SELECT d.rowid AS lineid, i.transdate AS transdate, d.goodsid AS goodsid, g.goodsname AS goodsname, "
    "d.num AS num, d.nmoney AS nmoney "
    "FROM transdetail d JOIN transinfo i ON i.transcode = d.transcode "
    "LEFT JOIN goodsinfo g ON g.goodsid = d.goodsid WHERE i.transdate >= :from");

// 1,000 goods with Chinese names, 20,000 sales over 200 days, five lines each in rowid order;
// amounts with many ties so the tie-breaker matters.
void fillShop(Connection& db)
{
    const QStringList words{QStringLiteral("牛奶"),   QStringLiteral("面包"), QStringLiteral("苹果"),
                            QStringLiteral("矿泉水"), QStringLiteral("饼干"), QStringLiteral("Apple"),
                            QStringLiteral("酸奶"),   QStringLiteral("啤酒")};
    inTransaction(db, [&] {
        for (int g = 0; g < 1000; ++g)
            db.exec(QStringLiteral("INSERT INTO goodsinfo (goodsid, goodsname) VALUES (:id, :name)"),
                    {QStringLiteral("G%1").arg(g, 4, 10, QLatin1Char('0')),
                     words.at(g % words.size()) + QString::number(g % 37)});
        db.exec(QStringLiteral(
                    "WITH RECURSIVE t(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM t WHERE n + 1 < :count) "
                    "INSERT INTO transinfo (transcode, transtype, transdate) "
                    "SELECT printf('XS%08d', n), 'XS', date('2026-01-01', '+' || (n % 200) || ' days') || ' "
                    "10:00:00' "
                    "FROM t"),
                {Lines / 5});
        db.exec(QStringLiteral(
                    "WITH RECURSIVE t(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM t WHERE n + 1 < :count) "
                    "INSERT INTO transdetail (transcode, goodsid, num, nmoney) "
                    "SELECT printf('XS%08d', n / 5), printf('G%04d', (n * 7919) % 1000), n % 9 + 1, "
                    "(n % 250) * 1.1 + 0.05 FROM t"),
                {Lines});
    });
}

QVector<QVariantList> plainRows(Connection& db, const QString& orderBy)
{
    const Recordset rs = db.query(QStringLiteral("SELECT * FROM (%1) ORDER BY %2").arg(LinesSql, orderBy),
                                  {QStringLiteral("2026-01-01")});
    QVector<QVariantList> rows;
    for (int r = 0; r < rs.rowCount(); ++r)
        rows << rs.row(r);
    return rows;
}

// Rows [first, first + count) of the model equal those of the plain query.
void compareSpan(const QueryModel& m, const QVector<QVariantList>& plain, int first, int count)
{
    for (int r = first; r < first + count && r < plain.size(); ++r)
        QCOMPARE(m.rowValues(r), plain.at(r));
}

} // namespace

class TestQueryModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void countAndPagesEqualThePlainQuery();
    void lastRowFirstKeepsFewPages();
    void sortEqualsOrderBy_data();
    void sortEqualsOrderBy();
    void sortRefusesAFieldOfItsOwnChoosing();
    void sumsEqualTheAggregate();
    void summedColumnsFollowTheirTypesNotTheFirstRow();
    void textKeysAndAnEmptyResult();
    void aResultOfOnePageCountsFromItsRows();
    void aGroupedListRunsItsGroupingOnce();
    void aListThatSumsNothingSortsOnlyItsFirstPage();
    void pagesNeverWalkTheWholeResult();
    void aFarPageIsReadWithoutAWholeScan();
    void farPagesEqualLimitOffset_data();
    void farPagesEqualLimitOffset();
    void pagesBeyondNullsAndTies();
    void forEachRowStreamsAndStops();
    void rowOfKeyFollowsTheOrder();

private:
    test::TestProgramDir* m_dir = nullptr;
    Connection& db() { return m_dir->db(); }
};

void TestQueryModel::initTestCase()
{
    m_dir = new test::TestProgramDir;
    fillShop(db());
}

void TestQueryModel::cleanupTestCase()
{
    delete m_dir;
}

void TestQueryModel::countAndPagesEqualThePlainQuery()
{
    QueryModel m(db());
    m.setQuery(LinesSql, {QStringLiteral("2026-01-01")}, QStringLiteral("lineid"),
               {{QStringLiteral("transdate"), Qt::AscendingOrder}});
    QCOMPARE(m.rowCount(), Lines);
    QCOMPARE(m.columnCount(), 6);
    QCOMPARE(m.pagesKept(), 1); // counting read the first page only

    const auto plain = plainRows(db(), QStringLiteral("transdate, lineid"));
    QCOMPARE(plain.size(), Lines);
    compareSpan(m, plain, 0, 450);               // the first pages, each beyond the one before
    compareSpan(m, plain, Lines / 2 - 100, 300); // the middle, from the nearer end, then beyond it
    compareSpan(m, plain, Lines - 250, 250);     // the end, by the reversed order
    compareSpan(m, plain, Lines / 2 - 700, 600); // backwards from a page read, before its first row
    QCOMPARE(m.index(Lines - 1, 3).data().toString(), plain.last().at(3).toString());
    QVERIFY(!m.index(Lines, 0).data().isValid());

    // A filter value is bound, never spliced: a quote in it is only a value.
    QueryModel none(db());
    none.setQuery(LinesSql, {QStringLiteral("2999' OR '1'='1")}, QStringLiteral("lineid"));
    QCOMPARE(none.rowCount(), 0);
}

void TestQueryModel::lastRowFirstKeepsFewPages()
{
    QueryModel m(db());
    m.setMaxPages(6);
    m.setQuery(LinesSql, {QStringLiteral("2026-01-01")}, QStringLiteral("lineid"),
               {{QStringLiteral("transdate"), Qt::DescendingOrder}});
    const auto plain = plainRows(db(), QStringLiteral("transdate DESC, lineid DESC"));
    compareSpan(m, plain, Lines - 1, 1);
    QCOMPARE(m.pagesKept(), 2); // the first, read with the count, and the last
    // A walk over every row keeps no more pages than allowed, and sees every row in order.
    for (int r = 0; r < Lines; r += 97)
        QCOMPARE(m.fieldValue(r, QStringLiteral("LINEID")), plain.at(r).at(0));
    QVERIFY(m.pagesKept() <= 6);
}

void TestQueryModel::sortEqualsOrderBy_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("orderBy");
    QTest::newRow("Chinese text") << "goodsname" << int(Qt::AscendingOrder) << "goodsname, lineid";
    QTest::newRow("Chinese text, descending")
        << "GoodsName" << int(Qt::DescendingOrder) << "goodsname DESC, lineid DESC";
    QTest::newRow("number") << "nmoney" << int(Qt::AscendingOrder) << "nmoney, lineid";
    QTest::newRow("number, descending") << "num" << int(Qt::DescendingOrder) << "num DESC, lineid DESC";
    QTest::newRow("date text") << "transdate" << int(Qt::DescendingOrder) << "transdate DESC, lineid DESC";
}

void TestQueryModel::sortEqualsOrderBy()
{
    QFETCH(QString, field);
    QFETCH(int, order);
    QFETCH(QString, orderBy);
    QueryModel m(db());
    m.setQuery(LinesSql, {QStringLiteral("2026-01-01")}, QStringLiteral("lineid"));
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    QVERIFY(m.setSort(field, Qt::SortOrder(order)));
    QCOMPARE(resets.count(), 1);
    QCOMPARE(m.rowCount(), Lines);
    const auto plain = plainRows(db(), orderBy);
    compareSpan(m, plain, 0, 300);
    compareSpan(m, plain, 61234, 300);
    compareSpan(m, plain, Lines - 300, 300);
    // Every key in place, not only the spans.
    for (int r = 0; r < Lines; r += 13)
        QCOMPARE(m.fieldValue(r, QStringLiteral("lineid")), plain.at(r).at(0));
}

void TestQueryModel::sortRefusesAFieldOfItsOwnChoosing()
{
    QueryModel m(db());
    m.setQuery(LinesSql, {QStringLiteral("2026-01-01")}, QStringLiteral("lineid"));
    QVERIFY(m.setSort(QStringLiteral("num"), Qt::AscendingOrder));
    const QVariantList first = m.rowValues(0);
    QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
    for (const QString& bad :
         {QStringLiteral("price"), QStringLiteral("d.num"), QStringLiteral("1"),
          QStringLiteral("num; DROP TABLE transdetail"), QStringLiteral("num\" DESC --")}) {
        QVERIFY2(!m.setSort(bad, Qt::DescendingOrder), qPrintable(bad));
    }
    QCOMPARE(resets.count(), 0);
    QCOMPARE(m.sortField(), QStringLiteral("num"));
    QCOMPARE(m.rowValues(0), first);
    QCOMPARE(db().scalar(QStringLiteral("SELECT count(*) FROM transdetail")).toInt(), Lines);

    // Key and default order must be columns of the result too.
    QueryModel bad(db());
    QVERIFY_THROWS_EXCEPTION(DbError,
                             bad.setQuery(LinesSql, {QStringLiteral("2026-01-01")}, QStringLiteral("rowid")));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             bad.setQuery(LinesSql, {QStringLiteral("2026-01-01")}, QStringLiteral("lineid"),
                                          {{QStringLiteral("price"), Qt::AscendingOrder}}));
}

void TestQueryModel::sumsEqualTheAggregate()
{
    QueryModel m(db());
    m.setQuery(LinesSql, {QStringLiteral("2026-03-01")}, QStringLiteral("lineid"));
    m.setMoneyFields({QStringLiteral("nmoney")});
    const Recordset agg =
        db().query(QStringLiteral("SELECT count(*), total(num), total(nmoney) FROM (%1)").arg(LinesSql),
                   {QStringLiteral("2026-03-01")});
    QCOMPARE(m.rowCount(), agg.value(0, 0).toInt());
    QVERIFY(m.rowCount() > 0 && m.rowCount() < Lines);
    QCOMPARE(m.sum(QStringLiteral("num")), roundDecimal(agg.value(0, 1).toDouble(), 10));
    QCOMPARE(m.sum(QStringLiteral("NMONEY")), roundMoney(agg.value(0, 2).toDouble()));
    QCOMPARE(m.sum(QStringLiteral("nosuchfield")), 0.0);
    // Text columns are not summed, so the names of the goods are never read for the count.
    QCOMPARE(m.sum(QStringLiteral("goodsname")), 0.0);
    QVERIFY(!m.aggregateSql().contains(QStringLiteral("total(\"goodsname\")")));
    QVERIFY(m.aggregateSql().contains(QStringLiteral("total(\"nmoney\")")));
    // Sorting keeps the sums; a refresh sees new rows.
    QVERIFY(m.setSort(QStringLiteral("nmoney"), Qt::DescendingOrder));
    QCOMPARE(m.sum(QStringLiteral("nmoney")), roundMoney(agg.value(0, 2).toDouble()));
    db().exec(QStringLiteral("INSERT INTO transinfo (transcode, transdate) VALUES ('XSNEW', '2026-12-01')"));
    db().exec(QStringLiteral(
        "INSERT INTO transdetail (transcode, goodsid, num, nmoney) VALUES ('XSNEW', 'G0001', 1, 0.1)"));
    m.refresh();
    QVERIFY(m.setSort(QStringLiteral("transdate"), Qt::DescendingOrder));
    const int count = m.rowCount();
    const double money = m.sum(QStringLiteral("nmoney"));
    const QString newest = m.fieldValue(0, QStringLiteral("transdate")).toString();
    db().exec(QStringLiteral("DELETE FROM transdetail WHERE transcode = 'XSNEW'"));
    db().exec(QStringLiteral("DELETE FROM transinfo WHERE transcode = 'XSNEW'"));
    QCOMPARE(count, agg.value(0, 0).toInt() + 1);
    QCOMPARE(money, roundMoney(agg.value(0, 2).toDouble() + 0.1));
    QCOMPARE(newest, QStringLiteral("2026-12-01"));
}

// Which columns are summed never depends on the first row: a money column whose first row holds
// a text (an old import's '') is summed, a text column of a left join whose first row is NULL is
// not; a caller may name the columns itself.
void TestQueryModel::summedColumnsFollowTheirTypesNotTheFirstRow()
{
    const QString sql = QStringLiteral(
        "SELECT g.goodsid AS goodsid, g.goodsname AS goodsname, d.goodsid AS linegoods, d.nmoney AS nmoney, "
        "d.num * 2 AS twice FROM goodsinfo g LEFT JOIN transdetail d ON d.goodsid = g.goodsid AND "
        "d.transcode = :tc WHERE g.goodsid IN ('G0001', 'G0002', 'G0003')");
    inTransaction(db(), [&] {
        db().exec(QStringLiteral("INSERT INTO transdetail (transcode, goodsid, num, nmoney) VALUES "
                                 "('XSSUM', 'G0001', 1, ''), ('XSSUM', 'G0003', 2, 5.5)"));
    });
    QueryModel m(db());
    m.setQuery(sql, {QStringLiteral("XSSUM")}, QStringLiteral("goodsid"));
    m.setMoneyFields({QStringLiteral("nmoney")});
    QCOMPARE(m.rowCount(), 3);
    QCOMPARE(m.sum(QStringLiteral("nmoney")), 5.5);
    QCOMPARE(m.sum(QStringLiteral("twice")), 6.0); // an expression: its type is unknown, it is summed
    QVERIFY2(!m.aggregateSql().contains(QStringLiteral("\"linegoods\"")), qPrintable(m.aggregateSql()));
    QVERIFY(!m.aggregateSql().contains(QStringLiteral("\"goodsname\"")));

    // Named by the caller: those columns and no other.
    QueryModel named(db());
    named.setSumFields({QStringLiteral("NMONEY")});
    named.setQuery(sql, {QStringLiteral("XSSUM")}, QStringLiteral("goodsid"));
    QCOMPARE(named.sum(QStringLiteral("nmoney")), 5.5);
    QCOMPARE(named.sum(QStringLiteral("twice")), 0.0);

    // An empty list sums nothing: the count pass names no column.
    QueryModel none(db());
    none.setSumFields({});
    none.setQuery(sql, {QStringLiteral("XSSUM")}, QStringLiteral("goodsid"));
    QCOMPARE(none.rowCount(), 3);
    QCOMPARE(none.sum(QStringLiteral("nmoney")), 0.0);
    QVERIFY2(!none.aggregateSql().contains(QStringLiteral("total(")), qPrintable(none.aggregateSql()));
    db().exec(QStringLiteral("DELETE FROM transdetail WHERE transcode = 'XSSUM'"));
}

void TestQueryModel::textKeysAndAnEmptyResult()
{
    const QString sql =
        QStringLiteral("SELECT transcode AS code, transdate AS day FROM transinfo WHERE transtype = :t");
    QueryModel m(db());
    m.setQuery(sql, {QStringLiteral("XS")}, QStringLiteral("code"),
               {{QStringLiteral("day"), Qt::DescendingOrder}});
    QCOMPARE(m.rowCount(), Lines / 5);
    const Recordset plain =
        db().query(sql + QStringLiteral(" ORDER BY transdate DESC, transcode DESC"), {QStringLiteral("XS")});
    for (int r : {0, 1, 9999, 19998, 19999})
        QCOMPARE(m.rowValues(r), plain.row(r));

    m.setQuery(sql, {QStringLiteral("none")}, QStringLiteral("code"));
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(m.columnCount(), 2);
    QVERIFY(m.rowValues(0).isEmpty());
    QCOMPARE(m.sum(QStringLiteral("day")), 0.0);
}

// A result that fits in one page is counted and summed from the page's rows, and so is one
// whose order the database sorts (it read the whole result for the first row): no aggregate
// runs, and the sums are total()'s (NULLs left out, a text by its leading number). A larger
// result in an index's order is counted by the aggregate.
void TestQueryModel::aResultOfOnePageCountsFromItsRows()
{
    db().exec(QStringLiteral("CREATE TABLE qm_small (id INTEGER PRIMARY KEY, v)"));
    db().exec(QStringLiteral(
        "WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t WHERE n < 51) "
        "INSERT INTO qm_small (id, v) SELECT n, CASE n % 4 WHEN 0 THEN NULL WHEN 1 THEN n * 0.1 "
        "WHEN 2 THEN ' 2.5kg' ELSE n END FROM t"));
    const QString sql = QStringLiteral("SELECT id AS lineid, v AS num FROM qm_small WHERE id <= :n");
    for (const QString& order : {QStringLiteral("lineid"), QStringLiteral("num")}) {
        for (int n : {0, 1, 49, 50, 51}) {
            QueryModel m(db());
            m.setPageSize(50);
            QStringList ran;
            db().setStatementObserver([&](const QString& s, const QVariantList&) { ran << s; });
            m.setQuery(sql, {n}, QStringLiteral("lineid"), {{order}});
            db().setStatementObserver({});
            const Recordset agg = db().query(
                QStringLiteral("SELECT count(*), total(num), total(lineid) FROM (%1)").arg(sql), {n});
            QCOMPARE(m.rowCount(), agg.value(0, 0).toInt());
            QCOMPARE(m.sum(QStringLiteral("num")), roundDecimal(agg.value(0, 1).toDouble(), 10));
            QCOMPARE(m.sum(QStringLiteral("lineid")), agg.value(0, 2).toDouble());
            const bool aggregated = !ran.filter(QStringLiteral("count(*)")).isEmpty();
            QCOMPARE(aggregated, n > 50 && order == QLatin1String("lineid"));
            const Recordset plain =
                db().query(QStringLiteral("SELECT * FROM (%1) ORDER BY %2, lineid").arg(sql, order), {n});
            for (int r = 0; r < plain.rowCount(); ++r)
                QCOMPARE(m.rowValues(r), plain.row(r));
        }
    }
    db().exec(QStringLiteral("DROP TABLE qm_small"));

    // An order an index serves with only its ties sorted (the date, then the line) gives its
    // first rows at once: it is counted by the aggregate, not read to its end.
    QueryModel m(db());
    QStringList ran;
    db().setStatementObserver([&](const QString& s, const QVariantList&) { ran << s; });
    m.setQuery(LinesSql, {QStringLiteral("2026-01-01")}, QStringLiteral("lineid"),
               {{QStringLiteral("transdate"), Qt::DescendingOrder}});
    db().setStatementObserver({});
    QCOMPARE(ran.filter(QStringLiteral("count(*)")).size(), 1);
    QCOMPARE(m.rowCount(), Lines);
    const Recordset agg = db().query(QStringLiteral("SELECT total(nmoney) FROM (%1)").arg(LinesSql),
                                     {QStringLiteral("2026-01-01")});
    QCOMPARE(m.sum(QStringLiteral("nmoney")), roundDecimal(agg.value(0, 0).toDouble(), 10));
    compareSpan(m, plainRows(db(), QStringLiteral("transdate DESC, lineid DESC")), 0, m.pageSize());
}

// A grouped report of a few rows (a total per operator, say) reads its lines once as it opens:
// learning its columns runs nothing of it.
void TestQueryModel::aGroupedListRunsItsGroupingOnce()
{
    static int reads = 0;
    const auto tick = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        ++reads;
        sqlite3_result_value(ctx, argv[0]);
    };
    QCOMPARE(
        sqlite3_create_function(db().handle(), "qm_tick", 1, SQLITE_UTF8, nullptr, tick, nullptr, nullptr),
        SQLITE_OK);
    const QString sql = QStringLiteral(
        "SELECT g.goodsid AS goodsid, ifnull(s.n, 0) AS n FROM goodsinfo g LEFT JOIN "
        "(SELECT goodsid, total(qm_tick(num)) AS n FROM transdetail WHERE rowid <= :last GROUP BY goodsid) s "
        "ON s.goodsid = g.goodsid WHERE g.goodsid <= :top");
    // A result within one page, and one of many pages (the stock warnings' shape): the grouped
    // sums are read once for the count, the sums and the first page.
    for (const char* top : {"G0004", "G0999"}) {
        reads = 0;
        QueryModel m(db());
        m.setQuery(sql, {1000, QString::fromLatin1(top)}, QStringLiteral("goodsid"),
                   {{QStringLiteral("goodsid")}});
        QVERIFY(m.rowCount() > 0);
        QCOMPARE(reads, 1000);
        const Recordset all = db().query(QStringLiteral("SELECT * FROM (%1) ORDER BY goodsid").arg(sql),
                                         {1000, QString::fromLatin1(top)});
        QCOMPARE(m.rowCount(), all.rowCount());
        for (int r = 0; r < m.rowCount(); ++r)
            QCOMPARE(m.rowValues(r), all.row(r));
    }
    sqlite3_create_function(db().handle(), "qm_tick", 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr);
}

// A plain list with nothing to sum, in an order the database must sort: the first page is
// asked for with its bound (the sort keeps only those rows), the count is taken apart, and
// both are what the whole result holds.
void TestQueryModel::aListThatSumsNothingSortsOnlyItsFirstPage()
{
    QList<QVariantList> limits;
    db().setStatementObserver([&](const QString& sql, const QVariantList& params) {
        if (sql.contains(QLatin1String("ORDER BY")) && !sql.startsWith(QLatin1String("EXPLAIN")))
            limits << params.mid(1);
    });
    QueryModel m(db());
    m.setSumFields({});
    m.setQuery(LinesSql, {QStringLiteral("2026-01-01")}, QStringLiteral("lineid"),
               {{QStringLiteral("goodsname"), Qt::DescendingOrder}});
    db().setStatementObserver({});
    QCOMPARE(m.rowCount(), Lines);
    QVERIFY(!limits.isEmpty());
    QCOMPARE(limits.first(), (QVariantList{m.pageSize() + 1, 0}));
    const auto plain = plainRows(db(), QStringLiteral("goodsname DESC, lineid DESC"));
    compareSpan(m, plain, 0, 250);
    compareSpan(m, plain, Lines - 50, 50);
}

// The last page is the reversed order's first rows, and a page next to one read starts at its
// edge through the index: no page steps over the rows before it.
void TestQueryModel::pagesNeverWalkTheWholeResult()
{
    for (const auto& [sortField, order] : {qMakePair(QString(), Qt::AscendingOrder),
                                           qMakePair(QStringLiteral("lineid"), Qt::DescendingOrder)}) {
        QueryModel m(db());
        m.setQuery(LinesSql, {QStringLiteral("2026-01-01")}, QStringLiteral("lineid"));
        if (!sortField.isEmpty())
            QVERIFY(m.setSort(sortField, order));
        QList<QPair<QString, QVariantList>> runs;
        db().setStatementObserver([&](const QString& sql, const QVariantList& params) {
            if (!sql.startsWith(QLatin1String("EXPLAIN")))
                runs << qMakePair(sql, params);
        });
        m.rowValues(Lines - 1);
        QCOMPARE(runs.size(), 1);
        QVERIFY2(runs.at(0).first.contains(QStringLiteral("OFFSET")), qPrintable(runs.at(0).first));
        QCOMPARE(runs.at(0).second.last().toInt(), 0); // the reversed order's first rows
        runs.clear();
        m.rowValues(Lines - m.pageSize() - 1); // the page before the last one
        db().setStatementObserver({});
        QVERIFY(!runs.isEmpty());
        for (const auto& [sql, params] : runs) {
            const Recordset plan = db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
            QString text;
            for (int r = 0; r < plan.rowCount(); ++r)
                text += plan.value(r, plan.fieldCount() - 1).toString() + QLatin1Char('\n');
            QVERIFY2(text.contains(QStringLiteral("SEARCH TABLE transdetail AS d USING INTEGER PRIMARY KEY")),
                     qPrintable(text));
        }
        const auto plain =
            plainRows(db(), sortField.isEmpty() ? QStringLiteral("lineid") : QStringLiteral("lineid DESC"));
        compareSpan(m, plain, Lines - 2 * m.pageSize(), 2 * m.pageSize());
    }
}

namespace
{
// The plan SQLite gives a statement the model ran, one line a step.
QString planOf(Connection& db, const QString& sql, const QVariantList& params)
{
    const Recordset plan = db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params);
    QString text;
    for (int r = 0; r < plan.rowCount(); ++r)
        text += plan.value(r, plan.fieldCount() - 1).toString() + QLatin1Char('\n');
    return text;
}
} // namespace

// A page far from the ends and from every page read, never by a sort of the whole result.
// The first far jump of an order an index serves (the key; the indexed date with its ties
// sorted as they come) walks the order's fields from the start up to the page, then seeks the
// page; every page that walk passed is one seek from then on, and a far page beyond it walks
// on from where the walk stopped. An order no index serves reads the keys of every row once
// (one sort), then every page is one lookup of its keys.
void TestQueryModel::aFarPageIsReadWithoutAWholeScan()
{
    struct Case {
        QString sort;
        QString orderBy;
        bool indexed;
    };
    for (const Case& c :
         {Case{QString(), QStringLiteral("lineid"), true},
          Case{QStringLiteral("transdate"), QStringLiteral("transdate DESC, lineid DESC"), true},
          Case{QStringLiteral("nmoney"), QStringLiteral("nmoney DESC, lineid DESC"), false}}) {
        QueryModel m(db());
        m.setQuery(LinesSql, {QStringLiteral("2026-01-01")}, QStringLiteral("lineid"));
        if (!c.sort.isEmpty())
            QVERIFY(m.setSort(c.sort, Qt::DescendingOrder));
        QList<QPair<QString, QVariantList>> runs;
        db().setStatementObserver([&](const QString& sql, const QVariantList& params) {
            if (!sql.startsWith(QLatin1String("EXPLAIN")))
                runs << qMakePair(sql, params);
        });
        // Stops observing also when a check fails.
        const auto unobserve = qScopeGuard([this] { db().setStatementObserver({}); });
        // The walks: the statements that read the order's fields and key alone.
        const auto walks = [&] {
            QList<QVariantList> out;
            for (const auto& [sql, params] : runs)
                if (!sql.startsWith(QLatin1String("SELECT *")))
                    out << params;
            return out;
        };
        const int middle = Lines / 2 - 300;
        m.rowValues(middle); // the first far jump
        QCOMPARE(walks().size(), 1);
        if (c.indexed) // the walk's LIMIT: up to the row before the page
            QCOMPARE(walks().at(0).last().toInt(), middle / m.pageSize() * m.pageSize());
        else // every key
            QCOMPARE(walks().at(0).size(), 1);
        runs.clear();
        const int far = Lines / 4 + 3 * m.pageSize() / 2;
        m.rowValues(far);
        QVERIFY(!runs.isEmpty());
        QVERIFY(walks().isEmpty());
        const int later = Lines - far;
        m.rowValues(later);
        if (c.indexed) { // walked on from the middle page's edge
            QVERIFY(!walks().isEmpty());
            QCOMPARE(walks().at(0).last().toInt(),
                     (later / m.pageSize() - middle / m.pageSize()) * m.pageSize());
        } else {
            QVERIFY(walks().isEmpty());
        }
        db().setStatementObserver({});
        for (const auto& [sql, params] : runs) {
            const QString plan = planOf(db(), sql, params);
            QVERIFY2(!sql.contains(QStringLiteral("OFFSET")), qPrintable(sql));
            QVERIFY2(!plan.contains(QStringLiteral("TEMP B-TREE FOR ORDER BY")), qPrintable(plan));
            if (!c.indexed)
                QVERIFY2(
                    plan.contains(QStringLiteral("SEARCH TABLE transdetail AS d USING INTEGER PRIMARY KEY")),
                    qPrintable(plan));
        }
        const auto plain = plainRows(db(), c.orderBy);
        compareSpan(m, plain, middle - 1, 2);
        compareSpan(m, plain, far - 1, 2);
        compareSpan(m, plain, later - 1, 2);
    }
}

// Far pages, read in any order after a first far jump, are exactly the rows LIMIT/OFFSET
// gives, over sort fields with ties and NULLs, both directions, number and text keys, an order
// an index serves and one it does not; and after the rows changed and the list was refreshed,
// what was walked before is not used.
void TestQueryModel::farPagesEqualLimitOffset_data()
{
    QTest::addColumn<QString>("keyType");
    QTest::addColumn<QString>("sort");
    QTest::addColumn<int>("order");
    QTest::newRow("indexed ties and NULLs, number key") << "INTEGER"
                                                        << "v" << int(Qt::AscendingOrder);
    QTest::newRow("indexed ties and NULLs, descending") << "INTEGER"
                                                        << "v" << int(Qt::DescendingOrder);
    QTest::newRow("indexed, text key, descending") << "TEXT"
                                                   << "v" << int(Qt::DescendingOrder);
    QTest::newRow("the key's own order, text key") << "TEXT"
                                                   << "" << int(Qt::AscendingOrder);
    QTest::newRow("no index, text key") << "TEXT"
                                        << "w" << int(Qt::AscendingOrder);
    QTest::newRow("no index, number key, descending") << "INTEGER"
                                                      << "w" << int(Qt::DescendingOrder);
}

void TestQueryModel::farPagesEqualLimitOffset()
{
    QFETCH(QString, keyType);
    QFETCH(QString, sort);
    QFETCH(int, order);
    db().exec(QStringLiteral("CREATE TABLE qm_far (k %1 PRIMARY KEY, v REAL, w TEXT)").arg(keyType));
    const auto drop = qScopeGuard([this] { db().exec(QStringLiteral("DROP TABLE qm_far")); });
    db().exec(QStringLiteral("CREATE INDEX ix_qm_far ON qm_far (v)"));
    // Keys not in the order of the rows' numbers; v with NULLs and long runs of ties; w unindexed.
    const QString key = keyType == QLatin1String("TEXT")
                            ? QStringLiteral("printf('K%05d', (n * 7919) % 100003)")
                            : QStringLiteral("(n * 7919) % 100003");
    const auto fill = [&](int from, int to) {
        db().exec(QStringLiteral(
                      "WITH RECURSIVE t(n) AS (SELECT :a UNION ALL SELECT n + 1 FROM t WHERE n < :b) "
                      "INSERT INTO qm_far (k, v, w) SELECT %1, CASE WHEN n % 7 = 0 THEN NULL ELSE n % 11 "
                      "END, CASE WHEN n % 13 = 0 THEN NULL ELSE 'w' || (n % 17) END FROM t")
                      .arg(key),
                  {from, to});
    };
    fill(1, 3000);
    const QString sql = QStringLiteral("SELECT k, v, w FROM qm_far WHERE k IS NOT NULL");
    const QString dir = order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString();
    const QString orderBy = sort.isEmpty() ? QStringLiteral("k") : QStringLiteral("%1%2, k%2").arg(sort, dir);
    QueryModel m(db());
    m.setPageSize(50);
    m.setMaxPages(3); // few pages kept: the pages read are seldom next to a kept one
    m.setQuery(sql, {}, QStringLiteral("k"));
    if (!sort.isEmpty())
        QVERIFY(m.setSort(sort, Qt::SortOrder(order)));
    const auto check = [&](const QList<int>& pages) {
        const int n = db().scalar(QStringLiteral("SELECT count(*) FROM (%1)").arg(sql)).toInt();
        QCOMPARE(m.rowCount(), n);
        for (int p : pages) {
            const Recordset plain = db().query(
                QStringLiteral("SELECT * FROM (%1) ORDER BY %2 LIMIT 50 OFFSET :o").arg(sql, orderBy),
                {p * 50});
            QVERIFY(plain.rowCount() > 0);
            for (int r = 0; r < plain.rowCount(); ++r)
                QCOMPARE(m.rowValues(p * 50 + r), plain.row(r));
        }
    };
    // The middle first, then a quarter, three quarters, and pages on both sides of each.
    check({30, 15, 45, 14, 44, 8, 52, 29, 31, 5, 59});
    // Rows come in before and among the ones walked: the refreshed list walks again.
    fill(3001, 3400);
    db().exec(QStringLiteral("DELETE FROM qm_far WHERE rowid % 5 = 0"));
    m.refresh();
    check({30, 15, 45, 8, 51, 54});
}

// Sort fields holding NULLs and ties: every page read beyond another's edge, forwards and
// backwards, equals the plain query, whatever the direction.
void TestQueryModel::pagesBeyondNullsAndTies()
{
    // An indexed sort field, so that every page is read beyond its neighbour's edge.
    db().exec(QStringLiteral("CREATE TABLE qm_ties (id INTEGER PRIMARY KEY, v REAL)"));
    db().exec(QStringLiteral("CREATE INDEX ix_qm_ties ON qm_ties (v)"));
    db().exec(
        QStringLiteral("WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t WHERE n < 3000) "
                       "INSERT INTO qm_ties (id, v) SELECT n, CASE WHEN n % 5 = 0 THEN NULL ELSE n % 9 END "
                       "FROM t"));
    const QString sql = QStringLiteral("SELECT id AS lineid, v AS num FROM qm_ties WHERE id > :min");
    const QVariantList params{QVariant(0)};
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        const QString dir = order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QString();
        const Recordset plain =
            db().query(QStringLiteral("SELECT * FROM (%1) ORDER BY num%2, lineid%2").arg(sql, dir), params);
        QueryModel forwards(db());
        QueryModel backwards(db());
        for (QueryModel* m : {&forwards, &backwards}) {
            m->setPageSize(50);
            m->setMaxPages(100);
            m->setQuery(sql, params, QStringLiteral("lineid"));
            QVERIFY(m->setSort(QStringLiteral("num"), order));
            QCOMPARE(m->rowCount(), plain.rowCount());
        }
        for (int r = 0; r < plain.rowCount(); ++r) // each page beyond the one before
            QCOMPARE(forwards.rowValues(r), plain.row(r));
        for (int r = plain.rowCount() - 1; r >= 0; --r) // from the end, each page before the one after
            QCOMPARE(backwards.rowValues(r), plain.row(r));
    }
    db().exec(QStringLiteral("DROP TABLE qm_ties"));
}

void TestQueryModel::forEachRowStreamsAndStops()
{
    QueryModel m(db());
    m.setQuery(LinesSql, {QStringLiteral("2026-01-01")}, QStringLiteral("lineid"));
    QVERIFY(m.setSort(QStringLiteral("nmoney"), Qt::AscendingOrder));
    const auto plain = plainRows(db(), QStringLiteral("nmoney, lineid"));
    int n = 0;
    bool same = true;
    QVERIFY(m.forEachRow([&](const QVariantList& row) {
        same = same && row == plain.at(n);
        ++n;
        return true;
    }));
    QVERIFY(same);
    QCOMPARE(n, Lines);
    QCOMPARE(m.pagesKept(), 0); // nothing kept

    n = 0;
    QVERIFY(!m.forEachRow([&](const QVariantList&) { return ++n < 10; }));
    QCOMPARE(n, 10);
    // The connection is usable after a stop.
    QCOMPARE(m.rowValues(3), plain.at(3));
}

QTEST_GUILESS_MAIN(TestQueryModel)
// The row of a key counts the rows before it in the model's order: across NULLs and ties, in
// either direction, sorted or in the default order; a key the result lacks has no row.
void TestQueryModel::rowOfKeyFollowsTheOrder()
{
    db().exec(QStringLiteral("CREATE TABLE qm_keys (id INTEGER PRIMARY KEY, v REAL)"));
    db().exec(
        QStringLiteral("WITH RECURSIVE t(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM t WHERE n < 400) "
                       "INSERT INTO qm_keys (id, v) SELECT n, CASE WHEN n % 5 = 0 THEN NULL ELSE n % 7 END "
                       "FROM t"));
    const QString sql = QStringLiteral("SELECT id AS lineid, v AS num FROM qm_keys WHERE id > :min");
    const QVariantList params{QVariant(10)};
    struct Case {
        QString sort;
        Qt::SortOrder order;
        QString orderBy;
    };
    for (const Case& c :
         {Case{QString(), Qt::AscendingOrder, QStringLiteral("lineid")},
          Case{QStringLiteral("num"), Qt::AscendingOrder, QStringLiteral("num, lineid")},
          Case{QStringLiteral("num"), Qt::DescendingOrder, QStringLiteral("num DESC, lineid DESC")}}) {
        QueryModel m(db());
        m.setQuery(sql, params, QStringLiteral("lineid"));
        if (!c.sort.isEmpty())
            QVERIFY(m.setSort(c.sort, c.order));
        const Recordset plain =
            db().query(QStringLiteral("SELECT * FROM (%1) ORDER BY %2").arg(sql, c.orderBy), params);
        for (int r = 0; r < plain.rowCount(); r += 7)
            QCOMPARE(m.rowOfKey(plain.value(r, 0)), r);
        QCOMPARE(m.rowOfKey(plain.value(plain.rowCount() - 1, 0)), plain.rowCount() - 1);
        QCOMPARE(m.rowOfKey(5), -1); // filtered out
        QCOMPARE(m.rowOfKey(QVariant()), -1);
    }
    db().exec(QStringLiteral("DROP TABLE qm_keys"));
}

#include "test_querymodel.moc"
