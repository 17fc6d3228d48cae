/*
 * Drives the bill list, business statistics and statistics page windows the way a user does:
 * choosing presets, pressing buttons, clicking rows and answering dialogs. Each test builds a
 * WindowShop first, since the windows read the globals, clock and database it sets up, and then
 * finds controls by object name. Printing is checked by exporting the prepared report to PDF and
 * searching its text. Modal dialogs block the call that opens them, so their answers are arranged
 * beforehand.
 */
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "BusinessFixture.h"
#include "CommandTable.h"
#include "DataGrid.h"
#include "PickerControls.h"
#include "Report.h"
#include "TDayReportFrm.h"
#include "TForm1.h"
#include "TLookSaleFrm.h"
#include "TSelSupplierFrm.h"
#include "TStatisticalFrame.h"
#include "TSysSetCls.h"
#include "TestSupport.h"
#include "WindowShop.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <array>
#include <new>

namespace
{
using tp::test::business::pdfText;
using tp::test::business::WindowShop;

// Gives null if the form has no grid of that name, and callers use the result unchecked, so
// renaming a grid in a form means changing its name here.
tp::DataGrid* grid(QWidget* w, const char* name)
{
    return w->findChild<tp::DataGrid*>(QLatin1String(name));
}

// Chooses "所有" in the preset list and presses the query button.
void queryAll(QWidget* w, const char* list, int allIndex, const char* button)
{
    // The preset only sets the dates; the list is filled by the button. Hence the index goes
    // first.
    w->findChild<QComboBox*>(QLatin1String(list))->setCurrentIndex(allIndex);
    w->findChild<QPushButton*>(QLatin1String(button))->click();
}

// Moves to the bill and clicks it (which loads its lines).
void select(TLookSaleFrm& f, const QString& code)
{
    // Rows are searched as shown, but the current row is set by its position in the source, so
    // sourceRow has to translate between them. If no row has the code, the current row stays and
    // its lines are loaded instead.
    tp::DataGrid* g = grid(&f, "DBGridEh2");
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, QStringLiteral("transcode")).toString() == code)
            g->setCurrentSourceRow(g->sourceRow(r));
    f.DBGridEh2CellClick();
}

// Follows the order shown on screen, so comparisons check the sorting as well as the content.
QStringList codes(tp::DataGrid* g)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, QStringLiteral("transcode")).toString();
    return out;
}
} // namespace

// The slots share the process-wide operator and rights globals. Building a WindowShop sets them
// again, which keeps one test's changes from reaching the next.
class TestBillsWindows : public QObject
{
    Q_OBJECT
private slots:
    void saleBillsListPrintAndReprint();
    void deletionAsksConfirmsAndNeedsAReason();
    void aClickOrAKeyOnTheCurrentBillLoadsItsLines();
    void eventsWhileTheWindowIsBuiltAreSafe();
    void purchaseDocumentPrints();
    void businessStatisticsPrintsEachTabsDates();
    void statisticsPageFollowsRightsAndTheMenuReachesIt();
};

// Follows the sale list through printing: first the list itself, then the receipt of a return and
// of a sale, each after its bill was selected.
void TestBillsWindows::saleBillsListPrintAndReprint()
{
    WindowShop s;
    TLookSaleFrm f(0);
    f.show();
    tp::DataGrid* bills = grid(&f, "DBGridEh2");
    QCOMPARE(bills->rowCount(), 0); // today has no bill
    queryAll(&f, "ComboBox1", 5, "BitBtn1");
    QCOMPARE(codes(bills), (QStringList{"XS0004", "XS0003", "XS0002", "XS0001"}));
    // With the preset of all dates the date field is locked, because the range no longer comes
    // from it.
    QVERIFY(!f.findChild<QWidget*>(QStringLiteral("DateTimePicker1"))->isEnabled());

    tp::Report list;
    QVERIFY(f.prepareListReport(list));
    const QString listText = pdfText(list, s.dir.file(QStringLiteral("list.pdf")));
    for (const char* t : {"销售单统计", "1900-01-01", "9999-12-31", "XS0004", "老客户", "王五"})
        QVERIFY2(listText.contains(QString::fromUtf8(t)), qPrintable(listText));

    select(f, QStringLiteral("XS0002"));
    QCOMPARE(grid(&f, "DBGridEh1")->rowCount(), 1);
    tp::Report ret;
    QVERIFY(f.prepareReceiptReport(ret));
    const QString retText = pdfText(ret, s.dir.file(QStringLiteral("return.pdf")));
    // a return reprints as the till prints it: marked, positive, with capitals of 95
    for (const char* t : {"XS0002(退货)", "玖拾伍元整", "100.00", "90.00", "王五", "张三"})
        QVERIFY2(retText.contains(QString::fromUtf8(t)), qPrintable(retText));
    // Needed beside the checks above, because a search for "100.00" would also succeed on
    // "-100.00".
    QVERIFY2(!retText.contains(QStringLiteral("-100")), qPrintable(retText));

    select(f, QStringLiteral("XS0001"));
    tp::Report sale;
    QVERIFY(f.prepareReceiptReport(sale));
    const QString saleText = pdfText(sale, s.dir.file(QStringLiteral("sale.pdf")));
    for (const char* t : {"XS0001", "玖拾伍元整", "可乐", "薯片", "现金", "老客户"})
        QVERIFY2(saleText.contains(QString::fromUtf8(t)), qPrintable(saleText));
    // Counterpart to the return: the same template must leave the mark out for an ordinary sale.
    QVERIFY(!saleText.contains(QStringLiteral("退货")));
}

// After a query the first bill is current with no lines shown: a click on one of its cells, or
// any key in the list, shows its lines.
void TestBillsWindows::aClickOrAKeyOnTheCurrentBillLoadsItsLines()
{
    WindowShop s;
    TLookSaleFrm f(0);
    f.show();
    // Real mouse and key events follow, and they need a window that is on screen with its cells
    // laid out.
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    tp::DataGrid* bills = grid(&f, "DBGridEh2");
    tp::DataGrid* lines = grid(&f, "DBGridEh1");
    queryAll(&f, "ComboBox1", 5, "BitBtn1");
    QCOMPARE(bills->currentValue(QStringLiteral("transcode")).toString(), QStringLiteral("XS0004"));
    QCOMPARE(lines->rowCount(), 0);
    QTableView* view = bills->view();
    // Row 0 is already current, so the click changes no selection; the lines must load from the
    // click itself and not from a change of row. The event goes to the viewport, which is where an
    // item view receives mouse input.
    const QRect cell = view->visualRect(view->model()->index(0, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(lines->rowCount() > 0);

    // Querying again empties the lines, which gives the key press the same starting point as the
    // click had.
    queryAll(&f, "ComboBox1", 5, "BitBtn1");
    QCOMPARE(lines->rowCount(), 0);
    view->setFocus();
    // Home need not lead to another bill, so this shows that the key alone is enough to load the
    // lines.
    QTest::keyClick(view, Qt::Key_Home);
    QVERIFY(lines->rowCount() > 0);
}

// The form filters the application's events from its first line on: its own title change comes
// before its lists exist. Built in zeroed memory (as a fresh heap block is), it opens and works.
void TestBillsWindows::eventsWhileTheWindowIsBuiltAreSafe()
{
    WindowShop s;
    // An array of bytes has no alignment of its own that would suit the form, hence the alignas.
    alignas(TLookSaleFrm) std::array<unsigned char, sizeof(TLookSaleFrm)> memory{};
    auto* f = new (memory.data()) TLookSaleFrm(0);
    f->show();
    queryAll(f, "ComboBox1", 5, "BitBtn1");
    QCOMPARE(grid(f, "DBGridEh2")->rowCount(), 4);
    // An object made by placement new is not destroyed automatically. The destructor has to run
    // here, while the memory and the shop declared above still exist.
    f->~TLookSaleFrm();
}

// Goes through three attempts on XS0003: declined at the question, stopped by a blank reason, and
// carried out. The first two must leave all four bills in the list.
void TestBillsWindows::deletionAsksConfirmsAndNeedsAReason()
{
    WindowShop s;
    TLookSaleFrm f(0);
    f.show();
    queryAll(&f, "ComboBox1", 5, "BitBtn1");
    tp::DataGrid* bills = grid(&f, "DBGridEh2");
    auto* del = f.findChild<QToolButton*>(QStringLiteral("ToolButton1"));
    select(f, QStringLiteral("XS0003"));

    // This answer serves one box only; the later attempts get past the question without setting
    // another.
    s.boxes.setNextAnswer(QMessageBox::No);
    del->click();
    QCOMPARE(s.boxes.lastText(), QStringLiteral("确定要删除此单据吗？"));
    QCOMPARE(bills->rowCount(), 4);

    QStringList asked;
    tp::test::DialogScript dialogs;
    dialogs.answerNext(QStringLiteral("   "));
    // Forgets the first attempt's box, so that the text read below belongs to this one.
    s.boxes.clear();
    del->click();
    for (const tp::DialogCall& call : dialogs.calls())
        asked << call.caption + QLatin1Char('/') + call.prompt;
    // Comparing the whole list also proves that the reason was asked once, and not already during
    // the declined attempt.
    QCOMPARE(asked, QStringList{"删除单据/请输入删除原因："});
    QCOMPARE(s.boxes.lastText(), QStringLiteral("没有填写删除原因，不能删除！"));
    QCOMPARE(s.boxes.calls().last().icon, tp::MsgIcon::Error);
    QCOMPARE(bills->rowCount(), 4);

    dialogs.answerNext(QStringLiteral("录错"));
    del->click();
    // The list must refresh after the deletion without the query button being pressed again.
    QCOMPARE(codes(bills), (QStringList{"XS0004", "XS0002", "XS0001"}));
    // XS0003 was this member's sale, and its 40 points go with it, from 40 to 0.
    QCOMPARE(
        s.dir.db().scalar(QStringLiteral("select integral from memberinfo where memid='1002'")).toDouble(),
        0.0);
}

// The form built with 1 lists purchase documents. Each is printed with its own title and total in
// capitals: 300 for the purchase, and 60 without a sign for the return.
void TestBillsWindows::purchaseDocumentPrints()
{
    WindowShop s;
    TLookSaleFrm f(1);
    f.show();
    queryAll(&f, "ComboBox1", 5, "BitBtn1");
    tp::DataGrid* bills = grid(&f, "DBGridEh2");
    QCOMPARE(bills->rowCount(), 2);
    for (const char* code : {"CG0001", "CT0001"}) {
        select(f, QLatin1String(code));
        tp::Report doc;
        QVERIFY(f.preparePurchaseReport(doc));
        const QString text = pdfText(doc, s.dir.file(QStringLiteral("doc.pdf")));
        const bool isReturn = qstrcmp(code, "CT0001") == 0;
        for (const QString& t : {QString::fromLatin1(code), QStringLiteral("宏达批发"), QStringLiteral("S01"),
                                 QStringLiteral("2024-05-11"), QStringLiteral("系统管理员"),
                                 isReturn ? QStringLiteral("采购退货") : QStringLiteral("采购入库"),
                                 isReturn ? QStringLiteral("陆拾元整") : QStringLiteral("叁佰元整")})
            QVERIFY2(text.contains(t), qPrintable(text));
    }
    tp::Report list;
    QVERIFY(f.prepareListReport(list));
    QVERIFY(pdfText(list, s.dir.file(QStringLiteral("list.pdf"))).contains(QStringLiteral("采购单统计")));

    // In purchase mode the party button picks a supplier.
    bool picked = false;
    // Registered before the click, as ButtonEdit1Click does not return until the picker is closed.
    // A QVERIFY that fails in here leaves only the lambda, so picked stays false and the check
    // after the call stops the test.
    tp::test::whenModal([&](QWidget* dlg) {
        auto* picker = qobject_cast<TSelSupplierFrm*>(dlg);
        QVERIFY(picker);
        QVERIFY(tp::test::pickerGrid(picker)->rowCount() > 0);
        QTest::mouseClick(tp::test::pickerChooseButton(picker), Qt::LeftButton);
        picked = true;
    });
    f.ButtonEdit1Click();
    QVERIFY(picked);
    QCOMPARE(f.findChild<QLineEdit*>(QStringLiteral("ButtonEdit1"))->text(), QStringLiteral("宏达批发"));
}

// The two tabs keep separate dates and grids, and prepareReport works for the tab in front. The
// day tab is set to all dates first, so that its range would show up if the month report took the
// wrong one.
void TestBillsWindows::businessStatisticsPrintsEachTabsDates()
{
    WindowShop s;
    TDayReportFrm f;
    f.show();
    QCOMPARE(grid(&f, "DBGridEh1")->rowCount(), 0); // nothing runs on show
    queryAll(&f, "ComboBox1", 5, "BitBtn1");
    QCOMPARE(grid(&f, "DBGridEh1")->rowCount(), 4);
    tp::Report day;
    QVERIFY(f.prepareReport(day));
    const QString dayText = pdfText(day, s.dir.file(QStringLiteral("day.pdf")));
    for (const char* t : {"日营业报表", "日期", "1900-01-01", "2024-05-10", "2024-06-02", "200.00"})
        QVERIFY2(dayText.contains(QString::fromUtf8(t)), qPrintable(dayText));

    f.findChild<QTabWidget*>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
    tp::Report none;
    QVERIFY(!f.prepareReport(none));                               // the month grid is still empty
    f.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click(); // this month: May 2024
    tp::Report month;
    QVERIFY(f.prepareReport(month));
    const QString monthText = pdfText(month, s.dir.file(QStringLiteral("month.pdf")));
    for (const char* t : {"月营业报表", "月份", "2024-05-01", "2024-05-31", "2024-05", "140.00"})
        QVERIFY2(monthText.contains(QString::fromUtf8(t)), qPrintable(monthText));
    // Neither the day tab's start date nor the June business may appear: the month tab covers May
    // only.
    QVERIFY2(!monthText.contains(QStringLiteral("1900-01-01")), qPrintable(monthText));
    QVERIFY2(!monthText.contains(QStringLiteral("2024-06")), qPrintable(monthText));
}

// Checks two ways into the statistics: the page's buttons, enabled by right, and the main window's
// menu.
void TestBillsWindows::statisticsPageFollowsRightsAndTheMenuReachesIt()
{
    WindowShop s;
    // Taken out before ApplyRights runs. Of the ten buttons, just fcImageBtn2 depends on it and
    // must be disabled; the others prove that one missing right does not lock more.
    RightsList.removeAll(QStringLiteral("413"));
    TStatisticalFrame page(tp::pageButtons(tp::Page::Statistical));
    ApplyRights(&page);
    const char* buttons[] = {"fcImageBtn8", "fcImageBtn1", "fcImageBtn2", "fcImageBtn3", "fcImageBtn10",
                             "fcImageBtn7", "fcImageBtn4", "fcImageBtn6", "fcImageBtn5", "fcImageBtn9"};
    for (const char* b : buttons) {
        QToolButton* button = page.findChild<QToolButton*>(QLatin1String(b));
        QVERIFY(button);
        QCOMPARE(button->isEnabled(), qstrcmp(b, "fcImageBtn2") != 0);
    }

    SysSet->bRunRemind = false;
    TForm1 w;
    w.show();
    QAction* command = nullptr;
    // Menu and command are found by their visible text, so rewording either means changing it
    // here.
    for (QAction* a : w.menuBar()->actions())
        if (a->text() == QStringLiteral("查询统计"))
            for (QAction* c : a->menu()->actions())
                if (c->text() == QStringLiteral("采购单查询"))
                    command = c;
    QVERIFY(command);
    QString opened;
    int mode = -1;
    // Set up before the trigger, which blocks while the window is open. The callback notes what
    // was opened and rejects it, so that the trigger can return.
    tp::test::whenModal([&](QWidget* d) {
        opened = d->objectName();
        if (auto* f = qobject_cast<TLookSaleFrm*>(d))
            mode = f->mode();
        static_cast<QDialog*>(d)->reject();
    });
    command->trigger();
    QCOMPARE(opened, QStringLiteral("LookSaleFrm"));
    // Sale and purchase lists share one form class, so the name alone would not show which was
    // opened. A mode still at -1 would mean the window was of another class.
    QCOMPARE(mode, 1);
}

// Starts a full application with widget support, which the forms need.
QTEST_MAIN(TestBillsWindows)
#include "test_bills_windows.moc"
