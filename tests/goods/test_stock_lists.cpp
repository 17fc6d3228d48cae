/*
 * Checks the windows that list current stock, stock warnings and stock-taking results, from
 * opening them to exporting and printing. A test builds Shop, whose few goods have stocks that can
 * be worked out by hand, opens a window and compares the goods ids and sums in its model. Changing
 * a combo box leaves the rows alone; the query button, a click on a category or typing in the
 * search box runs the list. Reports are taken from the window, written as PDF and read back as
 * text.
 */
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "CategoryTrees.h"
#include "DataGrid.h"
#include "QueryListFrm.h"
#include "Report.h"
#include "Shop.h"
#include "StockLists.h"
#include "StockTaking.h"
#include "TForm1.h"
#include "TGoodsMngFrame.h"
#include "TZemLabeledEdit.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace
{

// Fixes the day a stock-taking number carries, the day the stock-taking list opens with and the
// year its date preset selects.
const QDateTime kNow(QDate(2026, 12, 17), QTime(10, 30, 15));

// Writes the report to the given path and returns the text read back from that file, so the real
// output is checked and not only the report's data.
QString pdfText(const tp::Report& report, const QString& pdf)
{
    report.exportPdf(pdf);
    return tp::test::pdfText(pdf);
}

// Categories G01 > G0101; G02. Goods: A G0101 stock 10 at cost 2 (lower limit 12), B G0101 stock
// -3 at cost 4, C G02 stock 0, D G02 no lines (lower limit 5, upper 0), E G02 stock 8 (upper 8).
struct Shop {
    // The members are destroyed in reverse order, so the database outlives the clock and the
    // recorder. Tests declare Shop before their windows for the same reason.
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock{kNow};
    tp::test::MsgBoxRecorder boxes;

    Shop()
    {
        CurOperId = QStringLiteral("007");
        // 219 is the export right and 220 the print right; the toolbar buttons carry these numbers
        // as their tags.
        RightsList = QStringList{"219", "220", "311", "312", "317", "414"};
        auto& db = dir.db();
        db.exec("insert into goodscategory(categoryid,category,parentid) values('G01','食品','0'),"
                "('G0101','饮料','G01'),('G02','日用','0')");
        db.exec("insert into goodsinfo(goodsid,goodsname,gjianma,barcode,gcid,unit,costprice,minnum,maxnum,"
                "isingoods,isstop) values('A','甲饮料','JYL','6901','G0101','瓶',2,12,0,1,0),"
                "('B','乙果汁','YGZ','6902','G0101','瓶',4,0,0,1,0),('C','丙毛巾','BMJ','6903','G02','条',1,"
                "0,0,1,0),"
                "('D','丁牙膏','DYG','6904','G02','支',3,5,0,1,0),('E','戊香皂','WXZ','6905','G02','块',1,0,"
                "8,1,0)");
        // Gives a movement a document of its own, numbered CG202611010001 onwards. C gets +2 and
        // -2, so it has lines but no stock, while D has no lines at all; the lists treat the two
        // differently.
        int n = 0;
        for (const auto& [id, num] : std::initializer_list<std::pair<const char*, double>>{
                 {"A", 10}, {"B", -3}, {"C", 2}, {"C", -2}, {"E", 8}}) {
            const QString code = QStringLiteral("CG2026110100%1").arg(++n, 2, 10, QLatin1Char('0'));
            // The header belongs to the stock figure too: a detail line whose transinfo row is
            // missing is not counted.
            db.exec("insert into transinfo(transcode,transtype,transdate) values(:c,'采购入库','2026-11-01 "
                    "09:00:00')",
                    {code});
            db.exec("insert into transdetail(transcode,goodsid,num) values(:c,:g,:n)", {code, id, num});
        }
        // The folder must exist before the templates are copied, since QFile::copy does not create
        // it.
        QDir().mkpath(dir.file(QStringLiteral("report")));
        for (const char* t :
             {"curstoragerpt.fr3", "storageworningrpt.fr3", "otherstoragebdrpt.fr3", "storagepdrpt.fr3"})
            QFile::copy(qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/report/") + t,
                        dir.file(QStringLiteral("report/") + t));
    }
};

// Sorting makes the comparison independent of the row order in the window. Repeated ids are kept,
// so a goods listed twice would show up as a difference.
QStringList ids(const tp::QueryListFrm& frm, const char* field = "goodsid")
{
    QStringList out;
    for (int r = 0; r < frm.model()->rowCount(); ++r)
        out << frm.model()->fieldValue(r, field).toString();
    out.sort();
    return out;
}

// Walks the tree through its levels and matches the category id stored in column 0, not the
// visible name. An unknown id ends the program, so the result is never null.
QTreeWidgetItem* node(QTreeWidget* tree, const QString& id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, CategoryIdRole).toString() == id)
            return *it;
    qFatal("no node");
}

// setCurrentItem() does not emit itemClicked, so the signal is sent by hand. The node is made
// current first, as a real click would do.
void clickNode(QTreeWidget* tree, QTreeWidgetItem* item)
{
    tree->setCurrentItem(item);
    emit tree->itemClicked(item, 0);
}

} // namespace

class TestStockLists : public QObject
{
    Q_OBJECT
private slots:
    void pageButtonsAndMenuCommandsOpenTheWindows();
    void currentStock();
    void exportAndPrintFollowTheirRights();
    void warnings();
    void stockTakingQuery();
};

void TestStockLists::pageButtonsAndMenuCommandsOpenTheWindows()
{
    Shop s;
    TForm1 w;
    ApplyRights(&w);
    // The rights are applied to the main window before its page is used, because a button or
    // command left disabled would open nothing.
    auto* page = qobject_cast<TGoodsMngFrame*>(w.pageFrame(TForm1::GoodsPage));
    QVERIFY(page);
    // Current stock and warnings are reached both from a page button and from the menu, and both
    // ways must show the same title. Menu captions and titles can differ: 库存报警 opens 库存预警报表.
    const QList<std::pair<std::function<void()>, QString>> cases{
        {[&] { page->findChild<QToolButton*>(QStringLiteral("fcImageBtn7"))->click(); }, "当前库存查询"},
        {[&] { page->findChild<QToolButton*>(QStringLiteral("fcImageBtn10"))->click(); }, "库存预警报表"},
        {[&] { w.command(QStringLiteral("当前库存查询"))->trigger(); }, "当前库存查询"},
        {[&] { w.command(QStringLiteral("库存报警"))->trigger(); }, "库存预警报表"},
        {[&] { w.command(QStringLiteral("库存盘点"))->trigger(); }, "库存盘点"},
        {[&] { w.command(QStringLiteral("库存盘点查询"))->trigger(); }, "库存盘点报表"},
    };
    for (const auto& [click, title] : cases) {
        QString seen;
        // Registered anew for a case and before the click, which blocks until the window is
        // closed; an opener that does nothing leaves seen empty.
        tp::test::whenModal([&](QWidget* dlg) { seen = dlg->windowTitle(); });
        click();
        QCOMPARE(seen, title);
    }
}

void TestStockLists::currentStock()
{
    Shop s;
    tp::QueryListFrm frm(curStorageDescription());
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    QCOMPARE(frm.windowTitle(), QStringLiteral("当前库存查询"));
    // The window lists goods at opening, with the first filter entry active: A has 10 and E has 8,
    // while B is negative and C is at zero.
    QCOMPARE(ids(frm), QStringList({"A", "E"})); // "显示库存大于零商品"
    auto* filter = tp::test::findNamed<QComboBox>(&frm, "ComboBox1");
    filter->setCurrentIndex(3); // "显示所有商品": at the next run
    QCOMPARE(ids(frm), QStringList({"A", "E"}));
    tp::test::findNamed<QPushButton>(&frm, "BitBtn1")->click();
    QCOMPARE(ids(frm), QStringList({"A", "B", "C", "E"})); // D has no line
    tp::DataGrid* grid = frm.grid();
    QCOMPARE(grid->footerText(grid->columnIndex("goodsname")), QStringLiteral("4个品种"));
    // 10 - 3 + 0 + 8 = 15; the negative stock of B lowers the total.
    QCOMPARE(frm.model()->sum("sumnum"), 15.0);
    // Stock times cost price: A 10 × 2, B -3 × 4, C 0 × 1 and E 8 × 1, together 16.
    QCOMPARE(frm.model()->sum("kcmoney"), 20 - 12 + 0 + 8.0);
    // A leaf node takes its own goods; "查询" lists every category again, the node staying chosen.
    auto* tree = tp::test::findNamed<QTreeWidget>(&frm, "TV1");
    clickNode(tree, node(tree, "G0101"));
    QCOMPARE(ids(frm), QStringList({"A", "B"}));
    // G01 has no goods of its own; A and B come from its sub-category G0101.
    clickNode(tree, node(tree, "G01"));
    QCOMPARE(ids(frm), QStringList({"A", "B"}));
    tp::test::findNamed<QPushButton>(&frm, "BitBtn1")->click();
    QCOMPARE(ids(frm).size(), 4);
    QCOMPARE(tree->currentItem()->data(0, CategoryIdRole).toString(), QStringLiteral("G01"));
    // Entry 2 lets negative stock through, and only the name of B, 乙果汁, contains the search text.
    // Return runs the list at once.
    filter->setCurrentIndex(2);
    auto* search = tp::test::findNamed<TZemLabeledEdit>(&frm, "LabeledEdit1");
    search->setText(QStringLiteral("果"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(ids(frm), QStringList({"B"}));

    filter->setCurrentIndex(3);
    search->clear();
    // The filter and the emptied search box take effect only with this run, which the report needs
    // in order to show all four goods and the totals 15.0 and 16.00.
    tp::test::findNamed<QPushButton>(&frm, "BitBtn1")->click();
    tp::Report report;
    QVERIFY(frm.prepareReport(report));
    const QString text = pdfText(report, s.dir.file("stock.pdf"));
    for (const QString& want : {QStringLiteral("当前库存报表"), QStringLiteral("甲饮料"),
                                QStringLiteral("乙果汁"), QStringLiteral("-3.0"), QStringLiteral("-12.00"),
                                QStringLiteral("15.0"), QStringLiteral("16.00"), QStringLiteral("饮料")})
        QVERIFY2(text.contains(want), qPrintable(want + " in\n" + text));
    frm.hide();
}

void TestStockLists::exportAndPrintFollowTheirRights()
{
    Shop s;
    // A pass takes away one of the two rights and expects just the matching button to be disabled,
    // so a mix-up of the two would be noticed. The window is made after the list is changed.
    for (const char* right : {"219", "220"}) {
        RightsList = QStringList{"219", "220"};
        RightsList.removeAll(QLatin1String(right));
        TStorageWorningFrm frm;
        frm.show();
        QVERIFY(QTest::qWaitForWindowActive(&frm));
        auto* exportButton = frm.findChild<QToolButton*>("ToolButton1");
        auto* printButton = frm.findChild<QToolButton*>("ToolButton2");
        QCOMPARE(tp::tagOf(exportButton), 219);
        QCOMPARE(tp::tagOf(printButton), 220);
        QCOMPARE(exportButton->isEnabled(), QLatin1String(right) != QLatin1String("219"));
        QCOMPARE(printButton->isEnabled(), QLatin1String(right) != QLatin1String("220"));
        frm.hide();
    }
    // The last pass left out 220, so the full pair is restored before the export part.
    RightsList = QStringList{"219", "220"};
    tp::QueryListFrm frm(curStorageDescription());
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    tp::test::DialogScript dialogs;
    // The queued answer gives a name without extension and the number of the file type: 1, 2 and 3
    // lead to stock.xls, stock.txt and stock.htm. Only the presence of content is checked, not the
    // content.
    for (int kind = 1; kind <= 3; ++kind) {
        dialogs.answerNext(s.dir.file("stock"), kind);
        frm.findChild<QToolButton*>("ToolButton1")->click();
    }
    for (const char* ext : {"xls", "txt", "htm"})
        QVERIFY2(QFileInfo(s.dir.file(QStringLiteral("stock.") + ext)).size() > 0, ext);
    frm.hide();
}

void TestStockLists::warnings()
{
    Shop s;
    TStorageWorningFrm frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    QCOMPARE(frm.windowTitle(), QStringLiteral("库存预警报表"));
    // B at -3 and C at 0 are missing although both are at or below their lower limit of 0: a limit
    // of 0 means no warning.
    QCOMPARE(ids(frm), QStringList({"A", "D"})); // A 10 <= 12; D without lines counts 0 <= 5
    tp::DataGrid* grid = frm.grid();
    // The column is looked up by its field name because its title changes with the warning kind.
    // The part of the title before "|" stays the same.
    const int limit = grid->columnIndex("yjsl");
    QCOMPARE(grid->column(limit).title, QStringLiteral("库存信息|库存下限"));
    // The other kind retitles the column at once; the rows follow at the next run.
    tp::test::findNamed<QComboBox>(&frm, "ComboBox1")->setCurrentIndex(1);
    QCOMPARE(grid->column(limit).title, QStringLiteral("库存信息|库存上限"));
    QCOMPARE(ids(frm), QStringList({"A", "D"}));
    tp::Report report;
    // Taken between the change of kind and the next run, so headings and rows differ on purpose:
    // the texts already name the upper limit, while the rows are still D and A, the latter with
    // its lower limit 12.0.
    QVERIFY(frm.prepareReport(report));
    const QString text = pdfText(report, s.dir.file("warn.pdf"));
    for (const QString& want : {QStringLiteral("库存预警报表"), QStringLiteral("预警类型：超限预警"),
                                QStringLiteral("库存上限"), QStringLiteral("丁牙膏"), QStringLiteral("12.0")})
        QVERIFY2(text.contains(want), qPrintable(want + " in\n" + text));
    tp::test::findNamed<QPushButton>(&frm, "BitBtn1")->click();
    QCOMPARE(ids(frm), QStringList({"E"})); // 8 >= 8
    // A category takes its sub-categories; typing lists every category again.
    tp::test::findNamed<QComboBox>(&frm, "ComboBox1")->setCurrentIndex(0);
    auto* tree = tp::test::findNamed<QTreeWidget>(&frm, "TV1");
    // The click runs the list, now for lower limits again. D is left out because it belongs to
    // G02.
    clickNode(tree, node(tree, "G01"));
    QCOMPARE(ids(frm), QStringList({"A"}));
    auto* search = tp::test::findNamed<TZemLabeledEdit>(&frm, "LabeledEdit1");
    // The short codes JYL of A and DYG of D both contain Y, and D is back because typing drops the
    // chosen category. QTRY_COMPARE keeps checking for a while, so the list may follow the keys
    // with a delay.
    QTest::keyClicks(search, QStringLiteral("Y"));
    QTRY_COMPARE(ids(frm), QStringList({"A", "D"}));
    frm.hide();
}

void TestStockLists::stockTakingQuery()
{
    Shop s;
    tp::Shop shop = tp::currentShop();
    // Builds a count line from the book stock, the counted quantity and the price. The difference
    // is count minus book, so 10 and 8 give -2.
    auto line = [](const char* id, double book, double count, double price) {
        tp::goods::CountLine l;
        l.goodsid = QLatin1String(id);
        l.sumnum = book;
        l.pdcount = count;
        l.saleprice = price;
        return l;
    };
    {
        // Lives only in this block and dates one stock-taking 5 March, which puts PD20260305 into
        // its number. C is counted 4 against a book stock of 0, a gain of 4 at 1.
        tp::test::FixedClock earlier(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        QVERIFY(tp::goods::saveStockTaking(shop, {line("C", 0, 4, 1)}, false).outcome.ok);
    }
    // Back to the fixed day before the window is made: its first list covers just that day, so C
    // from March is missing.
    tp::test::FixedClock now(kNow);
    QVERIFY(tp::goods::saveStockTaking(shop, {line("A", 10, 8, 3), line("E", 8, 10, 3)}, false).outcome.ok);
    TQtKcBdRptFrm frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    QCOMPARE(frm.windowTitle(), QStringLiteral("库存盘点报表"));
    QCOMPARE(ids(frm), QStringList({"A", "E"}));
    // Amounts are summed without their sign, whereas the quantities -2 and +2 cancel out in the
    // sum that follows.
    QCOMPARE(frm.model()->sum("summoney"), 12.0); // a loss and a gain of 2 at 3: 6.00 each
    QCOMPARE(frm.model()->sum("num"), 0.0);
    // A preset changes the dates without running the list.
    tp::test::findNamed<QComboBox>(&frm, "ComboBox1")->setCurrentIndex(3); // "当年"
    // The preset starts at 1 January; the end, 31 December, is checked through the printed report
    // below.
    QCOMPARE(tp::test::findNamed<QDateEdit>(&frm, "DateTimePicker1")->date(), QDate(2026, 1, 1));
    QCOMPARE(ids(frm), QStringList({"A", "E"}));
    tp::test::findNamed<QPushButton>(&frm, "BitBtn1")->click();
    // The wider range now takes in the March document, which brings C into the list.
    QCOMPARE(ids(frm), QStringList({"A", "C", "E"}));
    // Typing runs the list with the text (the number too); "汇总" runs without it, the text staying.
    auto* search = tp::test::findNamed<TZemLabeledEdit>(&frm, "LabeledEdit1");
    // No goods has this text in its id or name; it is the beginning of the March document's
    // number, so only C remains.
    QTest::keyClicks(search, QStringLiteral("PD20260305"));
    QTRY_COMPARE(ids(frm), QStringList({"C"}));
    tp::test::findNamed<QPushButton>(&frm, "BitBtn1")->click();
    QCOMPARE(ids(frm), QStringList({"A", "C", "E"}));
    QCOMPARE(search->text(), QStringLiteral("PD20260305"));
    tp::Report report;
    // The report follows the last run, which ignored the search text, so it covers the whole year:
    // 6.00 for A, 6.00 for E and 4.00 for C make 16.00. Its printed heading differs from the
    // window title.
    QVERIFY(frm.prepareReport(report));
    const QString text = pdfText(report, s.dir.file("pd.pdf"));
    for (const QString& want :
         {QStringLiteral("其它库存变动报表"), QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"),
          QStringLiteral("PD202612170001"), QStringLiteral("库存盘点"), QStringLiteral("戊香皂"),
          QStringLiteral("-2"), QStringLiteral("6.00"), QStringLiteral("16.00"),
          QStringLiteral("第1页 共1页")})
        QVERIFY2(text.contains(want), qPrintable(want + " in\n" + text));
    frm.hide();
}

// Creates the QApplication that the windows need. The moc file is included below because the test
// class is declared in this source file.
QTEST_MAIN(TestStockLists)
#include "test_stock_lists.moc"
