/*
 * Exercises a grid that shows a memory table or a recordset, together with its export and its
 * printed report. A source model feeds the grid, which keeps its own sort order, column layout and
 * footers, so the tests tell source rows from shown rows throughout. Edits and cursor moves travel
 * both ways between table and grid. Most tests build the table, then the columns, then join them
 * with setSourceModel, and the output tests read the written files back to compare their contents.
 */
#include "DataGrid.h"
#include "ExportGrid.h"
#include "IniFile.h"
#include "MemTable.h"
#include "RecordsetModel.h"
#include "TestSupport.h"
#include "WorkbookReader.h"

#include <QHeaderView>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace tp;

namespace
{
// The field type decides the default look: totalmoney is Currency, so its cells and its footer
// show ￥ although cartColumns gives it no format.
void cartFields(MemTable& t)
{
    t.setFields({{"goodsid", FieldType::Text, 30},
                 {"goodsname", FieldType::Text, 50},
                 {"amount", FieldType::Float},
                 {"totalmoney", FieldType::Currency},
                 {"isFree", FieldType::Boolean}});
}

// append() makes the new row current and setValue writes to the current row, so the append has to
// come first. The added row is still current on return.
void addLine(MemTable& t, const QString& id, double amount, double money, bool free = false)
{
    t.append();
    t.setValue("goodsid", id);
    t.setValue("goodsname", QStringLiteral("商品") + id);
    t.setValue("amount", amount);
    t.setValue("totalmoney", money);
    t.setValue("isFree", free);
}

void cartColumns(DataGrid& g)
{
    // Column numbers in the tests follow this order: goodsid 0, goodsname 1, amount 2, totalmoney
    // 3. isFree gets no column here, though the table holds it.
    g.addColumn("goodsid", "商品编号");
    g.setColumnFooter("goodsid", FooterKind::Text, "合计：");
    g.addColumn("goodsname", "商品名称");
    // The 0 in the footer text is the place for the count: three rows give 3种商品.
    g.setColumnFooter("goodsname", FooterKind::Count, "0种商品");
    g.addColumn("amount", "数量");
    g.setColumnFooter("amount", FooterKind::Sum);
    g.addColumn("totalmoney", "小计");
    g.setColumnFooter("totalmoney", FooterKind::Sum);
}

QStringList shownIds(const DataGrid& g)
{
    QStringList ids;
    // Rows are read in the order shown, so a result that differs from the order of the addLine
    // calls comes from sorting.
    for (int r = 0; r < g.rowCount(); ++r)
        ids << g.value(r, "goodsid").toString();
    return ids;
}

DataGridColumn col(const QString& field, const QString& title, int width, const QString& format = {},
                   FooterKind footer = FooterKind::None, const QString& footerText = {})
{
    DataGridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    c.displayFormat = format;
    c.footer = footer;
    c.footerText = footerText;
    return c;
}

Recordset members()
{
    // The ids and integral values are picked so that text order and number order differ, and the
    // balances add up to 1214.625, right on a rounding edge.
    return Recordset(
        {"memid", "mname", "balance", "integral"},
        {{"M10", "张三", 1234.5, 10.0}, {"M9", "李四", -20.0, 9.0}, {"M100", "王五", 0.125, 100.0}});
}
} // namespace

class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void footerFollowsEditsAndSorting();
    void currentRowFollowsTheTable();
    void recordsetFormatsSortsAndMovesTheCursor();
    void defaultWidthsComeFromTheFieldsBeforeRows();
    void layoutSurvivesSaveAndReload();
    void cellHookColoursRows();
    void editingFollowsReadOnlySettings();
    void frozenColumnsAndRowNumbers();
    void exportWritesRowsAsShown();
    void printsRowsAndFootersOnPages();
    void printedColumnsFitTheirContent();
};

void TestDataGrid::footerFollowsEditsAndSorting()
{
    MemTable cart;
    cartFields(cart);
    DataGrid g;
    cartColumns(g);
    g.setSourceModel(&cart);
    QVERIFY(g.footerVisible());
    // Footers are filled before there are any rows: the count is 0 and an empty currency sum shows
    // as ￥0.00.
    QCOMPARE(g.footerText(0), QStringLiteral("合计："));
    QCOMPARE(g.footerText(1), QStringLiteral("0种商品"));
    QCOMPARE(g.footerText(3), QStringLiteral("￥0.00"));

    addLine(cart, "G1", 2, 7.1);
    addLine(cart, "G2", 1.5, 0.2);
    addLine(cart, "G3", 1, 12);
    QCOMPARE(g.rowCount(), 3);
    QCOMPARE(g.footerText(1), QStringLiteral("3种商品"));
    // The amounts 2, 1.5 and 1 give 4.5, and the money 7.1, 0.2 and 12 gives 19.30.
    QCOMPARE(g.footerText(2), QStringLiteral("4.5"));
    QCOMPARE(g.footerText(3), QStringLiteral("￥19.30"));
    QCOMPARE(g.columnSum("totalmoney"), 19.3);
    QCOMPARE(g.displayText(0, 3), QStringLiteral("￥7.10"));

    // Sorting by a title click reorders the rows shown, not the table, and keeps the sums.
    QTableView* v = g.view();
    // Emitting the header's signal stands in for a mouse click, so the grid need not be shown. The
    // first click sorts upwards, a second on the same column turns the order round.
    v->horizontalHeader()->sectionClicked(3);
    QCOMPARE(shownIds(g), QStringList({"G2", "G1", "G3"}));
    v->horizontalHeader()->sectionClicked(3);
    QCOMPARE(g.sortOrder(), Qt::DescendingOrder);
    QCOMPARE(shownIds(g), QStringList({"G3", "G1", "G2"}));
    QCOMPARE(g.footerText(3), QStringLiteral("￥19.30"));

    // An edit of the sorted value moves the row and changes the sum.
    cart.setRecNo(1); // G2
    // setValue writes to the table's current row, which setRecNo has just moved to index 1 in
    // table order. The sum becomes 7.1 + 100 + 12 = 119.10.
    cart.setValue("totalmoney", 100);
    QCOMPARE(shownIds(g), QStringList({"G2", "G3", "G1"}));
    QCOMPARE(g.footerText(3), QStringLiteral("￥119.10"));

    // Appended and deleted rows count at once, in sort order.
    addLine(cart, "G4", -1, -50);
    // The -50 goes to the end of the descending order and takes the sum from 119.10 to 69.10,
    // while the amount falls from 4.5 to 3.5.
    QCOMPARE(shownIds(g), QStringList({"G2", "G3", "G1", "G4"}));
    QCOMPARE(g.footerText(1), QStringLiteral("4种商品"));
    QCOMPARE(g.footerText(2), QStringLiteral("3.5"));
    QCOMPARE(g.footerText(3), QStringLiteral("￥69.10"));
    cart.locate("goodsid", "G3");
    // deleteCurrent acts on the row that locate has just found. Taking away the 12 of G3 leaves
    // 57.10.
    cart.deleteCurrent();
    QCOMPARE(shownIds(g), QStringList({"G2", "G1", "G4"}));
    QCOMPARE(g.footerText(3), QStringLiteral("￥57.10"));
    cart.clear();
    QCOMPARE(g.footerText(1), QStringLiteral("0种商品"));
    QCOMPARE(g.footerText(3), QStringLiteral("￥0.00"));
}

void TestDataGrid::currentRowFollowsTheTable()
{
    MemTable cart;
    cartFields(cart);
    DataGrid g;
    cartColumns(g);
    g.setSourceModel(&cart);
    // -1 means that there is no current row, as with an empty table.
    QCOMPARE(g.currentSourceRow(), -1);
    addLine(cart, "B", 1, 2);
    addLine(cart, "A", 1, 3);
    addLine(cart, "C", 1, 1);
    QCOMPARE(g.currentSourceRow(), 2); // the appended row
    QCOMPARE(g.currentValue("goodsid").toString(), QStringLiteral("C"));

    // The table holds B, A, C and the grid now shows A, B, C. The current row stays with its
    // record and not with its place in the view.
    g.sortByColumn(0, Qt::AscendingOrder);
    QCOMPARE(g.currentValue("goodsid").toString(), QStringLiteral("C"));
    QCOMPARE(g.view()->currentIndex().row(), 2);

    // Moving in the grid moves the table's current row, and the other way round.
    QSignalSpy spy(&g, &DataGrid::currentRowChanged);
    // Shown row 0 is A, which is row 1 of the table; the signal reports that table row.
    g.view()->setCurrentIndex(g.view()->model()->index(0, 1));
    QCOMPARE(cart.str("goodsid"), QStringLiteral("A"));
    QCOMPARE(spy.last().at(0).toInt(), 1);
    // B is row 0 of the table but row 1 in the grid, so the move has to be mapped through the sort
    // order.
    cart.locate("goodsid", "B");
    QCOMPARE(g.view()->currentIndex().row(), 1);
    QCOMPARE(g.currentValue("goodsid").toString(), QStringLiteral("B"));
}

void TestDataGrid::recordsetFormatsSortsAndMovesTheCursor()
{
    RecordsetModel model;
    Recordset rs = members();
    model.setRecordset(rs);
    DataGrid g;
    // A footer text serves as the number format of the sum, as "0.0" does for integral. Without
    // one the column's display format is used, which is why the balance has two decimals and no
    // grouping comma.
    g.setColumns({
        col("memid", "会员编号", 100, {}, FooterKind::Count, "共：0个记录"),
        col("mname", "会员姓名", 80),
        col("balance", "卡内余额", 70, "￥0.00", FooterKind::Sum),
        col("integral", "当前积分", 60, {}, FooterKind::Sum, "0.0"),
    });
    g.setSourceModel(&model);
    QCOMPARE(g.footerText(0), QStringLiteral("共：3个记录"));
    QCOMPARE(g.footerText(2), QStringLiteral("￥1214.63")); // 1214.625 rounds half away from zero
    QCOMPARE(g.footerText(3), QStringLiteral("119.0"));
    QCOMPARE(g.displayText(1, 2), QStringLiteral("-￥20.00"));
    QCOMPARE(g.view()->model()->data(g.view()->model()->index(0, 2), Qt::TextAlignmentRole).toInt() &
                 Qt::AlignRight,
             int(Qt::AlignRight));

    // Numbers sort by value, text without regard to case.
    g.sortByColumn(3, Qt::AscendingOrder);
    // As numbers the order is 9, 10, 100. As text, 10 and 100 would come before 9 and M9 would not
    // be first.
    QCOMPARE(g.value(0, "memid").toString(), QStringLiteral("M9"));
    QCOMPARE(g.value(2, "memid").toString(), QStringLiteral("M100"));
    g.sortByColumn(0, Qt::DescendingOrder);
    // memid is text: "M9" is greater than "M10" and "M100" because 9 is compared with 1, so it
    // leads the descending order.
    QCOMPARE(g.value(0, "memid").toString(), QStringLiteral("M9"));

    // The recordset's cursor is the grid's current row.
    g.view()->setCurrentIndex(g.view()->model()->index(1, 0));
    // Both sides have to name the same record: rs was handed to the model, and its cursor moves
    // along when the grid's current row changes.
    QCOMPARE(rs.str("memid"), g.value(1, "memid").toString());

    // A new result set replaces the rows; the sums follow.
    model.setRecordset(Recordset({"memid", "mname", "balance", "integral"}, {{"X", "甲", 5.0, 1.0}}));
    QCOMPARE(g.rowCount(), 1);
    QCOMPARE(g.footerText(0), QStringLiteral("共：1个记录"));
    QCOMPARE(g.footerText(2), QStringLiteral("￥5.00"));
    // An empty Recordset without any fields is accepted too and brings the count back to 0.
    model.setRecordset(Recordset());
    QCOMPARE(g.footerText(0), QStringLiteral("共：0个记录"));
}

// A memory table's columns are sized from their fields before rows come: a date and time shows its
// stored form whole, a barcode its 13 digits, and rows appended later change no width.
void TestDataGrid::defaultWidthsComeFromTheFieldsBeforeRows()
{
    // No columns are added here, so the grid makes them from the table's three fields, and the
    // widths can only come from the field definitions.
    MemTable t;
    t.setFields(
        {{"barcode", FieldType::Text, 20}, {"filltime", FieldType::DateTime}, {"num", FieldType::Float}});
    DataGrid g;
    g.setSourceModel(&t);
    const QFontMetrics cells(g.font());
    QVERIFY(g.view()->columnWidth(0) > cells.horizontalAdvance(QStringLiteral("6901234567890")));
    QVERIFY(g.view()->columnWidth(1) > cells.horizontalAdvance(QStringLiteral("2026-12-31 23:59:59")));
    // The widths are noted while the table is still empty and compared after a row has been filled
    // in.
    const int widths[] = {g.view()->columnWidth(0), g.view()->columnWidth(1), g.view()->columnWidth(2)};
    t.append();
    t.setValue("barcode", QStringLiteral("6901234567890"));
    t.setValue("filltime", QStringLiteral("2026-12-31 23:59:59"));
    for (int c = 0; c < 3; ++c)
        QCOMPARE(g.view()->columnWidth(c), widths[c]);
}

void TestDataGrid::layoutSurvivesSaveAndReload()
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("GridLayout.ini"));
    // An entry in another section shows that saving a layout replaces only the section it names.
    ini.writeString("Other", "keep", "1");
    MemTable cart;
    cartFields(cart);
    {
        DataGrid g;
        cartColumns(g);
        g.setSourceModel(&cart);
        // Moving column 3 to the front pushes goodsid from 0 to 1, so the width set next on
        // section 1 belongs to goodsid.
        g.moveColumn(3, 0);                                  // totalmoney first
        g.view()->horizontalHeader()->resizeSection(1, 155); // goodsid
        QCOMPARE(g.column(1).field, QStringLiteral("goodsid"));
        g.saveLayout(ini, "MemMngDBGridEh1");
        g.saveLayout(ini, "MemMngDBGridEh1"); // saving again replaces the section
    }
    // Two saves of a four-column grid still leave two keys in the section, so saving does not pile
    // up entries.
    QCOMPARE(ini.readSection("MemMngDBGridEh1").size(), 2);
    QCOMPARE(ini.readString("Other", "keep", ""), QStringLiteral("1"));

    // A second IniFile on the same path is used for reading, so the test does not lean on what the
    // first object holds in memory.
    IniFile reread(dir.filePath("GridLayout.ini"));
    DataGrid full;
    cartColumns(full);
    full.setSourceModel(&cart);
    full.restoreLayout(reread, "MemMngDBGridEh1");
    QStringList order;
    for (int c = 0; c < full.columnCount(); ++c)
        order << full.column(c).field;
    QCOMPARE(order, QStringList({"totalmoney", "goodsid", "goodsname", "amount"}));
    QCOMPARE(full.view()->columnWidth(1), 155);
    QCOMPARE(full.footerText(0), QStringLiteral("￥0.00")); // footers travel with their columns

    DataGrid orderOnly;
    cartColumns(orderOnly);
    orderOnly.setSourceModel(&cart);
    // This is the width of goodsid while it is still column 0. After the restore it is column 1
    // and must have kept this width, not the saved 155.
    const int defaultWidth = orderOnly.view()->columnWidth(0);
    orderOnly.restoreLayout(reread, "MemMngDBGridEh1", DataGrid::LayoutOrder);
    QCOMPARE(orderOnly.column(1).field, QStringLiteral("goodsid"));
    QCOMPARE(orderOnly.view()->columnWidth(1), defaultWidth);

    // A missing section leaves the layout.
    DataGrid untouched;
    cartColumns(untouched);
    // Restoring from a section that does not exist is no error and changes nothing.
    untouched.restoreLayout(reread, "NoSuchSection");
    QCOMPARE(untouched.column(0).field, QStringLiteral("goodsid"));
}

void TestDataGrid::cellHookColoursRows()
{
    MemTable cart;
    cartFields(cart);
    addLine(cart, "G1", 1, 5);
    addLine(cart, "G2", 1, 0, true);
    DataGrid g;
    cartColumns(g);
    g.setSourceModel(&cart);
    // The hook keeps a reference to cart, so the table must outlive the grid; it is declared first
    // and therefore destroyed last. Changing p is how the hook sets the look of a cell.
    g.setCellParamsHook([&cart](int row, const QString&, CellParams& p) {
        if (cart.value(row, "isFree").toBool())
            p.foreground = Qt::red;
    });
    g.sortByColumn(0, Qt::DescendingOrder); // the hook gets source rows, whatever the order
    QAbstractItemModel* m = g.view()->model();
    for (int c = 0; c < g.columnCount(); ++c) {
        // Descending order shows G2, table row 1, in shown row 0. If the hook were given shown
        // rows, the red would land on G1.
        QCOMPARE(m->data(m->index(0, c), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        QCOMPARE(m->data(m->index(1, c), Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    }
}

void TestDataGrid::editingFollowsReadOnlySettings()
{
    MemTable cart;
    cartFields(cart);
    addLine(cart, "G1", 1, 5);
    DataGrid g;
    cartColumns(g);
    g.addColumn("isFree", "赠送");
    g.setSourceModel(&cart);
    QAbstractItemModel* m = g.view()->model();
    // The grid starts read-only: the edit flag is absent and a direct setData is refused as well,
    // so the flag is not the only barrier.
    QVERIFY(!(m->flags(m->index(0, 2)) & Qt::ItemIsEditable));
    QVERIFY(!m->setData(m->index(0, 2), 9));

    g.setReadOnly(false);
    QVERIFY(!(m->flags(m->index(0, 2)) & Qt::ItemIsEditable)); // columns are read-only unless opened
    QVector<DataGridColumn> cols;
    // setColumns replaces the whole set, so each column is copied with its title and footer and
    // only readOnly is changed before they are handed back.
    for (int c = 0; c < g.columnCount(); ++c) {
        DataGridColumn col = g.column(c);
        col.readOnly = col.field != "amount" && col.field != "isFree" && col.field != "totalmoney";
        cols << col;
    }
    g.setColumns(cols);
    // The model pointer taken earlier is still used after setColumns, so the new columns have to
    // appear in the same model object.
    QVERIFY(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
    // A text is accepted for a Currency field and stored with four decimals, 2.34567 becoming
    // 2.3457. The footer then rounds that to ￥2.35.
    QVERIFY(m->setData(m->index(0, 3), "2.34567"));
    QCOMPARE(cart.num("totalmoney"), 2.3457);
    QCOMPARE(g.footerText(3), QStringLiteral("￥2.35"));
    // A Boolean field shows as a check box and is ticked through it.
    QVERIFY(m->flags(m->index(0, 4)) & Qt::ItemIsUserCheckable);
    QCOMPARE(m->data(m->index(0, 4), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The tick arrives under Qt::CheckStateRole and not the edit role, and the table receives a
    // plain true.
    QVERIFY(m->setData(m->index(0, 4), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(cart.flag("isFree"), true);
}

void TestDataGrid::frozenColumnsAndRowNumbers()
{
    MemTable cart;
    cartFields(cart);
    addLine(cart, "G1", 1, 5);
    addLine(cart, "G2", 2, 6);
    DataGrid g;
    cartColumns(g);
    g.setSourceModel(&cart);
    g.setFrozenColumns(2);
    g.setRowNumbersVisible(true);
    g.resize(300, 200);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));

    // The frozen columns are drawn by a second table view that is a child of the main one; it
    // shows columns 0 and 1 and hides the rest.
    auto* frozen = g.view()->findChild<QTableView*>();
    QVERIFY(frozen);
    QVERIFY(frozen->isVisible());
    QVERIFY(!frozen->isColumnHidden(0));
    QVERIFY(!frozen->isColumnHidden(1));
    QVERIFY(frozen->isColumnHidden(2));
    QCOMPARE(frozen->width(), g.view()->columnWidth(0) + g.view()->columnWidth(1));
    // Both views share one selection model, so the current row and the selection cannot drift
    // apart between them.
    QCOMPARE(frozen->selectionModel(), g.view()->selectionModel());
    // The main view is scrolled fully to the right, and the frozen one has to stay at 0 to keep
    // its columns in sight.
    g.view()->horizontalScrollBar()->setValue(g.view()->horizontalScrollBar()->maximum());
    QCOMPARE(frozen->horizontalScrollBar()->value(), 0);

    QVERIFY(g.view()->verticalHeader()->isVisible());
    // Row numbers start at 1, so row index 1 carries the number 2.
    QCOMPARE(g.view()->model()->headerData(1, Qt::Vertical).toInt(), 2);
    QCOMPARE(g.view()->selectionBehavior(), QAbstractItemView::SelectRows);

    g.setFrozenColumns(0);
    QVERIFY(!frozen->isVisible());
}

void TestDataGrid::exportWritesRowsAsShown()
{
    QTemporaryDir dir;
    MemTable cart;
    cartFields(cart);
    addLine(cart, "G1", 2, 7.1);
    addLine(cart, "G2", -1.5, -0.2);
    DataGrid g;
    cartColumns(g);
    // The hidden goodsname column has to be missing from the exports as well, which follow the
    // view and not the table.
    g.setColumnVisible("goodsname", false);
    g.setSourceModel(&cart);
    g.sortByColumn(0, Qt::DescendingOrder);

    tp::test::DialogScript dialogs;
    // The script answers the next file dialog with a name and the number of the chosen filter: 2
    // gives text, 1 a workbook and 3 a page. A name without an extension gets the one that belongs
    // to the filter.
    dialogs.answerNext(dir.filePath("list"), 2);
    QCOMPARE(ExportGrid(&g), dir.filePath("list.txt"));
    QFile txt(dir.filePath("list.txt"));
    QVERIFY(txt.open(QIODevice::ReadOnly));
    // The first three bytes are skipped before decoding. Rows come in the shown order, G2 before
    // G1, with money in its display format and lines ending in \r\n.
    QCOMPARE(QString::fromUtf8(txt.readAll().mid(3)),
             QStringLiteral("商品编号\t数量\t小计\r\nG2\t-1.5\t-￥0.20\r\nG1\t2\t￥7.10\r\n"));

    dialogs.answerNext(dir.filePath("list.XLS"), 1);
    // An extension already present is kept as typed, capitals included, and no second one is
    // added.
    QCOMPARE(ExportGrid(&g), dir.filePath("list.XLS"));
    const WorkbookTable t = WorkbookReader(dir.filePath("list.XLS")).readFirstSheet();
    QCOMPARE(t.titles, QStringList({"商品编号", "数量", "小计"}));
    // The workbook holds the number -0.2 and not the text -￥0.20, so the cell can still be
    // calculated with.
    QCOMPARE(t.cell(0, "小计").number(), -0.2);
    QCOMPARE(t.cell(1, "商品编号").text(), QStringLiteral("G1"));

    dialogs.answerNext(dir.filePath("page"), 3);
    QCOMPARE(ExportGrid(&g), dir.filePath("page.htm"));
    QVERIFY(QFile::exists(dir.filePath("page.htm")));

    dialogs.cancelNext();
    // A cancelled dialog is told from a failure by its result: cancelling returns an empty string,
    // while a target that cannot be written throws ExportError, as below.
    QCOMPARE(ExportGrid(&g), QString());
    QVERIFY(!QFile::exists(dir.filePath("cancelled.txt")) && !QFile::exists(dir.filePath("cancelled.htm")));

    dialogs.answerNext(dir.filePath("missing/folder/x"), 3);
    QVERIFY_THROWS_EXCEPTION(ExportError, ExportGrid(&g));
}

void TestDataGrid::printsRowsAndFootersOnPages()
{
    MemTable cart;
    cartFields(cart);
    DataGrid g;
    cartColumns(g);
    g.setSourceModel(&cart);
    // The numbers are padded to three digits, G001 to G120, and 120 rows of 2.5 give the footer
    // sum of ￥300.00.
    for (int i = 1; i <= 120; ++i)
        addLine(cart, QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0')), 1, 2.5);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("grid.pdf");
    g.printReport(QStringLiteral("商品基础资料")).exportPdf(pdf);
    QProcess p;
    // The test needs the pdftotext program on the search path. The final "-" sends the text to
    // standard output, and -layout keeps the words in their places on the page.
    p.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished(20000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(text.contains(QStringLiteral("商品基础资料")));
    QVERIFY(text.contains(QStringLiteral("商品编号")));
    QVERIFY(text.contains(QStringLiteral("G001")) && text.contains(QStringLiteral("G120")));
    QVERIFY(text.contains(QStringLiteral("120种商品")));
    QVERIFY(text.contains(QStringLiteral("￥300.00")));
    QVERIFY(text.contains(QStringLiteral("共3页")) || text.contains(QStringLiteral("共4页")));
    // Each page label carries one 第, so equal counts mean that the column titles are repeated on
    // each page.
    QCOMPARE(text.count(QStringLiteral("商品编号")),
             text.count(QStringLiteral("第"))); // titles on every page
    // Page 1 reads the title before the column titles; page 2 starts with the column titles.
    const QString first = text.section(QLatin1Char('\f'), 0, 0);
    // pdftotext ends each page with a form feed, so section 0 is the first page and section 1 the
    // second.
    QVERIFY(first.indexOf(QStringLiteral("商品基础资料")) >= 0);
    QVERIFY(first.indexOf(QStringLiteral("商品基础资料")) < first.indexOf(QStringLiteral("商品编号")));
    const QString second = text.section(QLatin1Char('\f'), 1, 1).trimmed();
    QVERIFY2(second.startsWith(QStringLiteral("商品编号")), qPrintable(second.left(60)));
}

// The printed list sizes its columns from their titles and texts, not from the screen: a
// 13-digit barcode and a date print whole in narrow screen columns, a name too long for the
// page is cut with "…", money prints in its format.
void TestDataGrid::printedColumnsFitTheirContent()
{
    MemTable t;
    t.setFields({{"barcode", FieldType::Text, 20},
                 {"goodsname", FieldType::Text, 200},
                 {"indate", FieldType::Text, 10},
                 {"inprice", FieldType::Currency},
                 {"saleprice", FieldType::Currency}});
    DataGrid g;
    // All screen columns are 30 wide, too narrow for a barcode or a date, so a layout taken from
    // the screen would cut them.
    g.setColumns({col("barcode", "商品条码", 30), col("goodsname", "商品名称", 30), col("indate", "日期", 30),
                  col("inprice", "进价", 30), col("saleprice", "售价", 30)});
    g.setSourceModel(&t);
    // Twelve repeats of six characters make a 72-character name, long enough to be cut on the
    // page.
    const QString longName = QStringLiteral("超长商品名称").repeated(12);
    t.append();
    t.setValue("barcode", "6901234567892");
    t.setValue("goodsname", longName);
    t.setValue("indate", "2026-12-17");
    t.setValue("inprice", 18.4);
    t.setValue("saleprice", 13.63);
    t.append();
    t.setValue("barcode", "6901234567893");
    t.setValue("goodsname", "绿茶");
    t.setValue("indate", "2026-12-18");
    t.setValue("inprice", 5.0);
    t.setValue("saleprice", 7.0);

    // prepare() lays the pages out in memory, so texts and rectangles can be checked before any
    // PDF is written.
    const ReportDocument doc = g.printReport(QStringLiteral("商品基础资料")).prepare();
    QStringList texts = doc.texts();
    QVERIFY(texts.contains(QStringLiteral("6901234567892")));
    QVERIFY(texts.contains(QStringLiteral("2026-12-17")));
    QVERIFY(texts.contains(QStringLiteral("￥18.40")) && texts.contains(QStringLiteral("￥13.63")));
    QVERIFY(texts.contains(QStringLiteral("绿茶")));
    const auto cut = std::find_if(texts.cbegin(), texts.cend(), [](const QString& s) {
        return s.startsWith(QStringLiteral("超长商品名称")) && s.endsWith(QChar(0x2026));
    });
    // The iterator is dereferenced further down, so the test has to stop here if no shortened name
    // was found.
    QVERIFY2(cut != texts.cend(), qPrintable(texts.join(QLatin1Char('|'))));
    // The cut name takes what the page has left: the page is filled, nothing runs past it.
    const ReportPageOut& page = doc.pages.first();
    // The largest right edge of all items on the first page marks how far the table reaches.
    double right = 0;
    for (const ReportItem& it : page.items)
        right = qMax(right, it.rect.right());
    // The right margin is 10. Columns may pass it by 0.01 at most and fall short of it by 0.5 at
    // most, so the name column takes up the width the others leave.
    QVERIFY(right <= page.size.width() - 10 + 0.01);
    QVERIFY(right >= page.size.width() - 10 - 0.5);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("fit.pdf");
    doc.exportPdf(pdf);
    const QString text = test::pdfText(pdf);
    // The PDF comes from the same prepared document, so it must contain the very string that was
    // cut during layout.
    QVERIFY2(text.contains(QStringLiteral("6901234567892")) && text.contains(*cut), qPrintable(text));
}

QTEST_MAIN(TestDataGrid)
#include "test_datagrid.moc"
