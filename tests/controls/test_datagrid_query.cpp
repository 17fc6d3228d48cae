#include "DataGrid.h"
#include "QueryModel.h"
#include "Shop.h"
#include "TestSupport.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace tp;

// The grid over a query model: it shows the model's rows without holding them, sorts and sums
// through the database, and keeps its own API.

namespace
{

const int Rows = 5000;
const QString Sql =
    QStringLiteral("SELECT d.rowid AS lineid, d.goodsid AS goodsid, d.num AS num, d.nmoney AS nmoney "
                   "FROM transdetail d WHERE d.transcode = :code");

void fill(Connection& db)
{
    inTransaction(db, [&] {
        for (int n = 0; n < Rows; ++n)
            db.exec(
                QStringLiteral(
                    "INSERT INTO transdetail (transcode, goodsid, num, nmoney) VALUES ('T1', :g, :n, :m)"),
                {QStringLiteral("商品%1").arg((n * 37) % 1000), double(n % 7), (n % 101) * 0.35});
    });
}

void columns(DataGrid& g)
{
    g.addColumn("goodsid", "商品编号");
    g.setColumnFooter("goodsid", FooterKind::Count, "共：0个记录");
    g.addColumn("num", "数量");
    g.setColumnFooter("num", FooterKind::Sum);
    g.addColumn("nmoney", "金额");
    g.setColumnDisplayFormat("nmoney", "￥0.00");
    g.setColumnFooter("nmoney", FooterKind::Sum);
    g.addColumn("remark", "备注"); // a column the query does not have
}

// A query model that counts the values asked of it.
class CountingModel : public QueryModel
{
public:
    using QueryModel::QueryModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        ++reads;
        return QueryModel::data(index, role);
    }
    mutable int reads = 0;
};

} // namespace

class TestDataGridQuery : public QObject
{
    Q_OBJECT
private slots:
    void showsCountsAndSumsWithoutHoldingRows();
    void titleClickSortsInTheDatabase();
    void defaultWidthsFitDatesAndBarcodesWithoutReadingRows();
};

void TestDataGridQuery::showsCountsAndSumsWithoutHoldingRows()
{
    test::TestProgramDir dir;
    fill(dir.db());
    QueryModel model(dir.db());
    model.setMoneyFields({QStringLiteral("nmoney")});
    model.setQuery(Sql, {QStringLiteral("T1")}, QStringLiteral("lineid"));
    model.setMaxPages(4);

    DataGrid grid;
    columns(grid);
    grid.setSourceModel(&model);
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    QCOMPARE(grid.rowCount(), Rows);
    const double money = dir.db().scalar(QStringLiteral("SELECT total(nmoney) FROM transdetail")).toDouble();
    QCOMPARE(grid.footerText(0), QStringLiteral("共：5000个记录"));
    QCOMPARE(grid.footerText(1), QStringLiteral("14995")); // 714 weeks of 0..6, then 0 and 1
    QCOMPARE(grid.footerText(2), QStringLiteral("￥%1").arg(roundMoney(money), 0, 'f', 2));
    QCOMPARE(grid.columnSum(QStringLiteral("nmoney")), roundMoney(money));

    // To the end and back: only the pages shown are read.
    grid.view()->scrollToBottom();
    QApplication::processEvents();
    grid.setCurrentSourceRow(Rows - 1);
    QCOMPARE(grid.currentSourceRow(), Rows - 1);
    QCOMPARE(grid.currentValue(QStringLiteral("nmoney")).toDouble(), ((Rows - 1) % 101) * 0.35);
    QCOMPARE(grid.displayText(Rows - 1, 2), QStringLiteral("￥%1").arg(((Rows - 1) % 101) * 0.35, 0, 'f', 2));
    grid.view()->scrollToTop();
    QApplication::processEvents();
    QVERIFY(model.pagesKept() <= 4);
    QCOMPARE(grid.value(0, QStringLiteral("goodsid")).toString(), QStringLiteral("商品0"));
    QVERIFY(!grid.value(0, QStringLiteral("remark")).isValid());
}

void TestDataGridQuery::titleClickSortsInTheDatabase()
{
    test::TestProgramDir dir;
    fill(dir.db());
    QueryModel model(dir.db());
    model.setQuery(Sql, {QStringLiteral("T1")}, QStringLiteral("lineid"));
    DataGrid grid;
    columns(grid);
    grid.setSourceModel(&model);

    auto plainIds = [&](const QString& orderBy) {
        const Recordset rs = dir.db().query(
            QStringLiteral("SELECT * FROM (%1) ORDER BY %2").arg(Sql, orderBy), {QStringLiteral("T1")});
        QVariantList ids;
        for (int r = 0; r < rs.rowCount(); ++r)
            ids << rs.value(r, 0);
        return ids;
    };
    auto gridIds = [&] {
        QVariantList ids;
        for (int r = 0; r < grid.rowCount(); ++r)
            ids << grid.value(r, QStringLiteral("lineid"));
        return ids;
    };

    QHeaderView* header = grid.view()->horizontalHeader();
    emit header->sectionClicked(2); // 金额, ascending
    QCOMPARE(model.sortField(), QStringLiteral("nmoney"));
    QCOMPARE(grid.sortColumn(), 2);
    QCOMPARE(gridIds(), plainIds(QStringLiteral("nmoney, lineid")));
    emit header->sectionClicked(2); // again: descending
    QCOMPARE(grid.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(gridIds(), plainIds(QStringLiteral("nmoney DESC, lineid DESC")));
    emit header->sectionClicked(0); // Chinese text
    QCOMPARE(gridIds(), plainIds(QStringLiteral("goodsid, lineid")));

    // The grid's column that the query lacks leaves the order as it was.
    emit header->sectionClicked(3);
    QCOMPARE(model.sortField(), QStringLiteral("goodsid"));
    QCOMPARE(grid.sortColumn(), 0);
    // Sorting does not change the footers.
    QCOMPARE(grid.footerText(0), QStringLiteral("共：5000个记录"));

    grid.clearSort();
    QVERIFY(model.sortField().isEmpty());
    QCOMPARE(grid.sortColumn(), -1);
    QCOMPARE(gridIds(), plainIds(QStringLiteral("lineid")));
}

// A column without a set width shows its title, a 13-digit barcode and a 10-character date whole
// in the grid's font, sized from the fields' names before any row is read; a width the user chose
// stays through a refresh.
void TestDataGridQuery::defaultWidthsFitDatesAndBarcodesWithoutReadingRows()
{
    test::TestProgramDir dir;
    fill(dir.db());
    CountingModel model(dir.db());
    model.setQuery(QStringLiteral("SELECT d.rowid AS lineid, d.goodsid AS barcode, d.transcode AS transdate, "
                                  "d.num AS autoupdate FROM transdetail d WHERE d.transcode = :code"),
                   {QStringLiteral("T1")}, QStringLiteral("lineid"));
    DataGrid grid;
    grid.addColumn("barcode", "条码");
    grid.addColumn("transdate", "日期");
    grid.addColumn("autoupdate", "自动升级会员级别");
    grid.setSourceModel(&model);
    grid.sortByColumn(1, Qt::DescendingOrder);
    QCOMPARE(model.reads, 0);

    const QFontMetrics cells(grid.font());
    const QFontMetrics titles(grid.view()->horizontalHeader()->font());
    QTableView* v = grid.view();
    QVERIFY(v->columnWidth(0) > cells.horizontalAdvance(QStringLiteral("6901234567890")));
    QVERIFY(v->columnWidth(1) > cells.horizontalAdvance(QStringLiteral("2026-12-31")));
    QVERIFY(v->columnWidth(2) > titles.horizontalAdvance(QStringLiteral("自动升级会员级别")));
    QVERIFY(v->columnWidth(2) <
            titles.horizontalAdvance(QStringLiteral("自动升级会员级别")) + 40); // not a date

    v->setColumnWidth(1, 30);
    model.refresh();
    grid.clearSort();
    QCOMPARE(v->columnWidth(1), 30);
    QCOMPARE(grid.column(1).width, 30);
}

QTEST_MAIN(TestDataGridQuery)
#include "test_datagrid_query.moc"
