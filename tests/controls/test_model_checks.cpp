/*
 * These four Qt Test cases attach a QAbstractItemModelTester to a source model and, in the grid
 * cases, a second one to the model behind the grid's view. Each tester is in place before the rows
 * arrive, so the filling itself is watched. The testers report straight to Qt Test, so a broken
 * signal fails a case even at a step with no QCOMPARE after it. The database cases share the Sql
 * statement and addLines(), and readAll() forces the models to answer for every cell after a
 * change.
 */
#include "DataGrid.h"
#include "MemTable.h"
#include "QueryModel.h"
#include "RecordsetModel.h"
#include "Shop.h"
#include "TestSupport.h"

#include <QAbstractItemModelTester>
#include <QTableView>
#include <QtTest>

using namespace tp;

// Qt's model checker over the list models and the grid's own model while they are filled,
// sorted, refreshed and read page by page: every signal must match what the model answers.

namespace
{

const QString Sql = QStringLiteral("SELECT d.rowid AS lineid, d.goodsid AS goodsid, d.num AS num, "
                                   "d.nmoney AS nmoney FROM transdetail d WHERE d.transcode = :code");

// The range is half open, so addLines(0, 700) followed by addLines(700, 760) leaves 760 lines with
// no n used twice.
void addLines(Connection& db, int from, int to)
{
    inTransaction(db, [&] {
        // 37 and 100 share no factor, so any hundred consecutive n give each goods number once, in
        // scattered order. Seven hundred lines therefore hold every number seven times, which
        // gives the sorts ties to deal with.
        for (int n = from; n < to; ++n)
            db.exec(QStringLiteral("INSERT INTO transdetail (transcode, goodsid, num, nmoney) "
                                   "VALUES ('T1', :g, :n, :m)"),
                    {QStringLiteral("商品%1").arg((n * 37) % 100), double(n % 7), (n % 101) * 0.35});
    });
}

// Reads every row through the model, page after page, as a view scrolling to the end does.
void readAll(QAbstractItemModel& m)
{
    for (int r = 0; r < m.rowCount(); ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            m.data(m.index(r, c));
}

using Tester = QAbstractItemModelTester;
constexpr auto Failures = QAbstractItemModelTester::FailureReportingMode::QtTest;

} // namespace

class TestModelChecks : public QObject
{
    Q_OBJECT
private slots:
    void queryModel();
    void gridOverAQueryModel();
    void gridOverAMemoryTable();
    void gridOverARecordset();
};

void TestModelChecks::queryModel()
{
    // The model works on dir's connection, so dir is declared first: locals are destroyed in
    // reverse order, and the model goes before it.
    test::TestProgramDir dir;
    addLines(dir.db(), 0, 700);
    QueryModel m(dir.db());
    m.setPageSize(50);
    // Three pages of 50 hold 150 of the 700 rows, so reading all 14 pages must push earlier ones
    // out.
    m.setMaxPages(3);
    Tester tester(&m, Failures);
    m.setQuery(Sql, {QStringLiteral("T1")}, QStringLiteral("lineid"));
    QCOMPARE(m.rowCount(), 700);
    readAll(m); // pages read and dropped
    QVERIFY(m.pagesKept() <= 3);
    QVERIFY(m.setSort(QStringLiteral("nmoney"), Qt::DescendingOrder));
    readAll(m);
    m.sort(m.fieldColumn(QStringLiteral("goodsid")), Qt::AscendingOrder);
    readAll(m);
    QVERIFY(!m.setSort(QStringLiteral("nosuchfield"), Qt::AscendingOrder));
    // These rows go in behind the model's back; the new count is expected only after refresh().
    addLines(dir.db(), 700, 760);
    m.refresh();
    QCOMPARE(m.rowCount(), 760);
    readAll(m);
    dir.db().exec(QStringLiteral("DELETE FROM transdetail"));
    m.refresh();
    QCOMPARE(m.rowCount(), 0);
    m.setQuery(Sql, {QStringLiteral("T2")}, QStringLiteral("lineid"));
    QCOMPARE(m.rowCount(), 0);
}

void TestModelChecks::gridOverAQueryModel()
{
    test::TestProgramDir dir;
    addLines(dir.db(), 0, 300);
    QueryModel m(dir.db());
    m.setPageSize(40);
    // Two pages of 40 cover 80 of the 300 rows, so the grid reads through a source that cannot
    // hold them all.
    m.setMaxPages(2);
    Tester sourceTester(&m, Failures);
    DataGrid g;
    g.addColumn("goodsid", "商品编号");
    g.addColumn("nmoney", "金额");
    g.setColumnDisplayFormat("nmoney", "￥0.00");
    g.addColumn("remark", "备注"); // the query has no such field
    Tester gridTester(g.view()->model(), Failures);
    // The source is attached while it has no query yet, so the grid has to follow the reset that
    // setQuery() brings.
    g.setSourceModel(&m);
    m.setQuery(Sql, {QStringLiteral("T1")}, QStringLiteral("lineid"));
    QCOMPARE(g.rowCount(), 300);
    readAll(*g.view()->model());
    g.sortByColumn(1, Qt::DescendingOrder);
    readAll(*g.view()->model());
    addLines(dir.db(), 300, 320);
    m.refresh();
    QCOMPARE(g.rowCount(), 320);
    g.moveColumn(0, 1);
    g.setColumnVisible("remark", false);
    g.clearSort();
    readAll(*g.view()->model());
    g.setSourceModel(nullptr);
    QCOMPARE(g.rowCount(), 0);
}

void TestModelChecks::gridOverAMemoryTable()
{
    MemTable t;
    t.setFields({{"goodsid", FieldType::Text, 30},
                 {"amount", FieldType::Float},
                 {"totalmoney", FieldType::Currency},
                 {"isFree", FieldType::Boolean}});
    Tester tableTester(&t, Failures);
    DataGrid g;
    Tester gridTester(g.view()->model(), Failures);
    g.setSourceModel(&t); // every field shown
    for (int i = 0; i < 30; ++i) {
        t.append();
        t.setValue("goodsid", QStringLiteral("G%1").arg(30 - i));
        t.setValue("amount", double(i % 4));
        t.setValue("totalmoney", i * 1.5);
        t.setValue("isFree", i % 5 == 0);
    }
    g.sortByColumn(1, Qt::AscendingOrder);
    t.setRecNo(3);
    t.setValue("amount", 99.0); // moves the row in the sorted grid
    t.setRecNo(0);
    t.deleteCurrent();
    // The grid is opened for editing before the next line writes the isFree check box, column 3,
    // through the grid's model rather than the table.
    g.setReadOnly(false);
    g.view()->model()->setData(g.view()->model()->index(0, 3), Qt::Checked, Qt::CheckStateRole);
    readAll(*g.view()->model());
    g.setColumns({});
    t.clear();
    QCOMPARE(g.rowCount(), 0);
}

void TestModelChecks::gridOverARecordset()
{
    RecordsetModel m;
    Tester sourceTester(&m, Failures);
    m.setRecordset(Recordset({"memid", "mname", "balance"},
                             {{"M10", "张三", 1234.5}, {"M9", "李四", -20.0}, {"M100", "王五", 0.125}}));
    DataGrid g;
    Tester gridTester(g.view()->model(), Failures);
    g.addColumn("mname", "姓名");
    g.addColumn("balance", "余额");
    g.setSourceModel(&m);
    g.sortByColumn(1, Qt::DescendingOrder);
    // Descending balances run 1234.5, 0.125, -20, so M10 comes first. The memid field is no column
    // of the grid, yet value() still answers for it.
    QCOMPARE(g.value(0, "memid").toString(), QStringLiteral("M10"));
    // Source row 2 is M100, which the sort has put at grid row 1; the call takes the source's
    // numbering, not the grid's.
    g.setCurrentSourceRow(2);
    readAll(*g.view()->model());
    m.setRecordset(Recordset());
    QCOMPARE(g.rowCount(), 0);
}

QTEST_MAIN(TestModelChecks)
#include "test_model_checks.moc"
