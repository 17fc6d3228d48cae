/*
 * Drives the report windows as a user would and checks their grids, their colours and the text of
 * the PDFs they print. Each test first makes a WindowShop, which supplies the filled database, a
 * folder for the files and a record of the message boxes. It then shows a window, finds the
 * controls by object name, sets them and runs the query; queryAll() comes before the rows are
 * read, as showing a window loads none. Clicking a row of the main grid, through selectRow(),
 * fills the detail grid where there is one. The last test opens the windows from the statistics
 * page and from the main menu.
 */
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "CommandTable.h"
#include "DataGrid.h"
#include "GoodsSummary.h"
#include "Report.h"
#include "ReportFixture.h"
#include "ReportWindows.h"
#include "Shop.h"
#include "TForm1.h"
#include "TStatisticalFrame.h"
#include "TSysSetCls.h"
#include "TestSupport.h"
#include "WindowShop.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace
{
using tp::test::business::pdfText;
using tp::test::business::WindowShop;

// Chooses "所有" and presses "汇总".
void queryAll(QWidget* w)
{
    // Index 5 is 所有 in the full preset list, so the window must offer that list; in the monthly
    // one it stands at 4. The preset is set before the click, so the query runs with the new
    // range.
    w->findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(5);
    w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
}

// Returns the texts of one field in the order shown, so the expected lists also fix the sorting.
// They are plain values: an amount reads 300 here, while print uses two decimals.
QStringList column(tp::DataGrid* g, const char* field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, QLatin1String(field)).toString();
    return out;
}

// Works on the row whose field equals the value; without a match nothing changes. The loop counts
// shown rows while setCurrentSourceRow takes a source row, hence sourceRow(r). Setting the current
// row is not a click, so the view's clicked signal is raised by hand for the detail grid to
// follow.
void selectRow(tp::DataGrid* g, const char* field, const QString& value)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->value(r, QLatin1String(field)).toString() == value) {
            g->setCurrentSourceRow(g->sourceRow(r));
            g->view()->clicked(g->view()->currentIndex());
        }
}

// QVERIFY2 returns from this helper only: the first missing part marks the test as failed, but the
// caller carries on. The message includes the whole text, to show what was printed instead.
void verifyContains(const QString& text, const QStringList& parts)
{
    for (const QString& p : parts)
        QVERIFY2(text.contains(p), qPrintable(p + QStringLiteral(" not in:\n") + text));
}

} // namespace

class TestReportWindows : public QObject
{
    Q_OBJECT
private slots:
    void templatesPrintTheirVariablesAndSums();
    void aMissingTemplateIsNamed();
    void detailsOfGiftsAreMarked();
    void theCustomerFieldFiltersByTheMemberItShows();
    void exchangesPrintTheRangeUnderTheTitle();
    void takingsFollowTheOperatorAndRights();
    void payModesListThePaymentsOfTheOneClicked();
    void pageButtonsAndMenuOpenTheReports();
};

void TestReportWindows::templatesPrintTheirVariablesAndSums()
{
    WindowShop s(tp::test::business::fillReportShop);
    // make is a function so that a window is created when its turn comes, not when the table is
    // built.
    struct Case {
        const char* name;
        std::function<tp::QueryListFrm*()> make;
        QStringList texts;
    };
    // The expected texts mix titles, rows and sums. For the recharges they include 1900-01-01 and
    // 9999-12-31, the range that queryAll() sets, which shows that it reaches the printed page.
    const Case cases[] = {
        {"recharges",
         [] { return new tp::QueryListFrm(fillMoneyFloodDescription()); },
         {"会员充值统计", "1900-01-01", "9999-12-31", "李四", "200.00"}},
        {"sales summary",
         [] { return new tp::QueryListFrm(goodsSaleReportDescription(0)); },
         {"商品销售报表", "毛巾", "90.00", "33.00"}},
        {"purchase summary",
         [] { return new tp::QueryListFrm(goodsSaleReportDescription(1)); },
         {"商品采购报表", "可乐", "240.00"}},
        {"sales details",
         [] { return new TStockSaleListFrm(0); },
         {"销售明细统计", "会员编号", "会员名称", "XS0004", "90.00"}},
        {"goods summary",
         [] {
             // The shared pointer lets the description keep the summary after this lambda has
             // returned.
             return new tp::QueryListFrm(wnStorageStatDescription(
                 std::make_shared<tp::business::GoodsSummary>(tp::currentShop().db)));
         },
         {"商品综合统计", "9999-12-31", "纸巾", "25.0", "23.0"}},
    };
    for (const Case& c : cases) {
        // Takes over the raw pointer, so each window is gone before the next case starts.
        std::unique_ptr<tp::QueryListFrm> f(c.make());
        f->show();
        queryAll(f.get());
        QVERIFY2(f->rowCount() > 0, c.name);
        tp::Report report;
        QVERIFY(f->prepareReport(report));
        const QString text = pdfText(report, s.dir.file(QStringLiteral("%1.pdf").arg(QLatin1String(c.name))));
        verifyContains(text, c.texts);
    }
}

void TestReportWindows::aMissingTemplateIsNamed()
{
    WindowShop s(tp::test::business::fillReportShop);
    // Removed from the test's own folder before the window is made. The query still runs without
    // the template; printing is what needs it.
    QFile::remove(s.dir.file(QStringLiteral("report/wnrpt.fr3")));
    tp::QueryListFrm f(
        wnStorageStatDescription(std::make_shared<tp::business::GoodsSummary>(tp::currentShop().db)));
    f.show();
    queryAll(&f);
    f.findChild<QToolButton*>(QStringLiteral("ToolButton2"))->click();
    // The message has to name the file, so that a user can tell which template is missing.
    QVERIFY2(s.boxes.lastText().contains(QStringLiteral("wnrpt.fr3")), qPrintable(s.boxes.lastText()));
}

void TestReportWindows::detailsOfGiftsAreMarked()
{
    WindowShop s(tp::test::business::fillReportShop);
    TStockSaleListFrm f(0);
    f.show();
    // The button is picked by position: findChildren lists children in order, so the choice for
    // gifts must stay the last in its group.
    f.findChild<QGroupBox*>(QStringLiteral("RadioGroup1"))
        ->findChildren<QRadioButton*>()
        .last()
        ->setChecked(true);
    queryAll(&f);
    QCOMPARE(column(f.grid(), "shownname"), QStringList{QStringLiteral("薯片  (赠送)")});
    // Asks the model for the background as the view does when it paints, so the colour is checked
    // without a screenshot.
    const QModelIndex cell = f.grid()->view()->model()->index(0, 0);
    QCOMPARE(f.grid()->view()->model()->data(cell, Qt::BackgroundRole).value<QBrush>().color(),
             QColor(0xFA, 0xA3, 0xED));

    TStockSaleListFrm purchases(1);
    purchases.show();
    // isVisible() is false for every child of a window not yet shown, so this check means
    // something only after show().
    QVERIFY(!purchases.findChild<QWidget*>(QStringLiteral("RadioGroup1"))->isVisible());
    queryAll(&purchases);
    QCOMPARE(column(purchases.grid(), "transcode"), (QStringList{"CG0001", "CT0001"}));
}

// The summary lists the goods of the member the customer field names: resolved at the run when
// typed, never the member taken before once the text names another, every member when empty.
void TestReportWindows::theCustomerFieldFiltersByTheMemberItShows()
{
    WindowShop s(tp::test::business::fillReportShop);
    tp::QueryListFrm f(goodsSaleReportDescription(0));
    f.show();
    auto* party = f.findChild<QLineEdit*>(QStringLiteral("ButtonEdit2"));
    auto* run = f.findChild<QPushButton*>(QStringLiteral("BitBtn1"));
    party->setFocus();
    // Types the code by key events, as a user would. The run must turn it into the member's name
    // before it filters.
    QTest::keyClicks(party, QStringLiteral("zs"));
    queryAll(&f);
    QCOMPARE(party->text(), QStringLiteral("张三"));
    QCOMPARE(column(f.grid(), "goodsid"), (QStringList{"G1", "G2"}));

    party->selectAll();
    // insert() replaces the selected text, so the field goes straight from one name to another.
    // The run has to look up the new name instead of keeping the member found before.
    party->insert(QStringLiteral("李四"));
    run->click();
    QCOMPARE(f.lastValues().partyId, QStringLiteral("1002"));
    QCOMPARE(column(f.grid(), "goodsid"), (QStringList{"G2", "G3"}));

    // An empty field lifts the filter: the result joins the goods of both lists above.
    party->clear();
    run->click();
    QCOMPARE(column(f.grid(), "goodsid"), (QStringList{"G1", "G2", "G3"}));
}

void TestReportWindows::exchangesPrintTheRangeUnderTheTitle()
{
    WindowShop s(tp::test::business::fillReportShop);
    TDhQueryFrm f;
    f.show();
    f.findChild<QRadioButton*>(QStringLiteral("RadioButton3"))->setChecked(true);
    // The apostrophe would end a text literal if it were pasted into the SQL as it is; it has to
    // be searched for as an ordinary character.
    f.findChild<QLineEdit*>(QStringLiteral("LabeledEdit1"))->setText(QStringLiteral("O'K"));
    queryAll(&f);
    QCOMPARE(column(f.grid(), "goodsid"), QStringList{QStringLiteral("DH02")});
    for (int i = 0; i < 2; ++i) {
        // each print takes the pickers as they stand
        if (i == 1) {
            // Index 1 is 当月. The shop's day lies in May 2024, hence the range from 2024-05-01 to
            // 2024-05-31 in the second print.
            f.findChild<QComboBox*>(QStringLiteral("ComboBox1"))->setCurrentIndex(1);
            f.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
            QCOMPARE(f.rowCount(), 1);
        }
        tp::Report report;
        QVERIFY(f.prepareGridReport(report));
        const QString text = pdfText(report, s.dir.file(QStringLiteral("dh%1.pdf").arg(i)));
        verifyContains(text, {QStringLiteral("商品兑换统计"), QStringLiteral("O'K杯"),
                              i == 0 ? QStringLiteral("统计日期：1900-01-01 至 9999-12-31")
                                     : QStringLiteral("统计日期：2024-05-01 至 2024-05-31")});
    }
}

void TestReportWindows::takingsFollowTheOperatorAndRights()
{
    WindowShop s(tp::test::business::fillReportShop);
    // Taken out before the form is made, so the form is built under the reduced rights. Without
    // 219 the first button is off while the second stays on.
    RightsList.removeAll(QStringLiteral("219"));
    {
        // The block destroys this form before the next right is removed and the other form is
        // made.
        TOperSaleRptFrm f;
        f.show();
        QVERIFY(!f.findChild<QToolButton*>(QStringLiteral("ToolButton1"))->isEnabled());
        QVERIFY(f.findChild<QToolButton*>(QStringLiteral("ToolButton2"))->isEnabled());
        queryAll(&f);
        QCOMPARE(column(f.grid(), "opername"), (QStringList{"系统管理员", "王五", "赵六"}));
        selectRow(f.grid(), "operid", QStringLiteral("007"));
        // The heading follows the row clicked: operator 007 is shown by name.
        QCOMPARE(f.detailGrid()->parentWidget()->property("title").toString(),
                 QStringLiteral("营业员【王五】销售明细"));
        QCOMPARE(column(f.detailGrid(), "paymode"),
                 (QStringList{"现金", "现金", "客户欠款", "结帐优惠", "结帐优惠"}));
        // Row 2 is the third line of the list above, 客户欠款, and a debt is marked by its background
        // colour.
        const QModelIndex debt = f.detailGrid()->view()->model()->index(2, 0);
        QCOMPARE(f.detailGrid()->view()->model()->data(debt, Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(0x99, 0xFF, 0xFF));
        tp::Report report = f.detailGrid()->printReport(QStringLiteral("营业员【王五】销售明细"));
        verifyContains(pdfText(report, s.dir.file(QStringLiteral("takings.pdf"))),
                       {QStringLiteral("营业员【王五】销售明细"), QStringLiteral("50.00")});
        // an idle operator: nothing in the detail
        selectRow(f.grid(), "operid", QStringLiteral("008"));
        // The rows of 007 must go: an operator without sales empties the detail grid instead of
        // leaving it as it was.
        QCOMPARE(f.detailGrid()->rowCount(), 0);
    }
    // Now both rights are missing, and in this other window both buttons are off.
    RightsList.removeAll(QStringLiteral("220"));
    TGetMethodtjFrm f;
    f.show();
    QVERIFY(!f.findChild<QToolButton*>(QStringLiteral("ToolButton1"))->isEnabled());
    QVERIFY(!f.findChild<QToolButton*>(QStringLiteral("ToolButton2"))->isEnabled());
}

void TestReportWindows::payModesListThePaymentsOfTheOneClicked()
{
    WindowShop s(tp::test::business::fillReportShop);
    TGetMethodtjFrm f;
    f.show();
    QCOMPARE(f.rowCount(), 0); // nothing runs on show
    queryAll(&f);
    QCOMPARE(column(f.grid(), "smoney"), (QStringList{"300", "40", "0"}));
    // The main query alone leaves the detail grid empty until a row is clicked.
    QCOMPARE(f.detailGrid()->rowCount(), 0);
    selectRow(f.grid(), "pmid", QStringLiteral("PM001"));
    // A recharge has no bill number and shows 会员充值 in its place. XS0004 comes twice, so the list
    // holds payments and not one line per bill.
    QCOMPARE(column(f.detailGrid(), "transcode"),
             (QStringList{"XS0001", "XS0002", "会员充值", "XS0004", "XS0004"}));
    selectRow(f.grid(), "pmid", QStringLiteral("PM003"));
    QCOMPARE(f.detailGrid()->rowCount(), 0);
    // The print adds a total the grid column does not hold: 300 + 40 + 0 = 340.00.
    tp::Report report = f.grid()->printReport(QStringLiteral("收款方式统计"));
    verifyContains(pdfText(report, s.dir.file(QStringLiteral("paymodes.pdf"))),
                   {QStringLiteral("收款方式统计"), QStringLiteral("现金"), QStringLiteral("340.00")});
}

void TestReportWindows::pageButtonsAndMenuOpenTheReports()
{
    WindowShop s(tp::test::business::fillReportShop);
    TStatisticalFrame page(tp::pageButtons(tp::Page::Statistical));
    struct Opened {
        QString name;
        // Stays -1 when no dialog comes up, so a window that failed to open cannot pass for one
        // with tag 0.
        int tag = -1;
    };
    // The reports open as modal dialogs, so click() returns only once the dialog is closed. The
    // handler is therefore set up first; it notes the name and the tag and rejects the dialog,
    // which lets click() return. The cast requires that what opens is a QDialog.
    const auto open = [](const std::function<void()>& click) {
        Opened o;
        tp::test::whenModal([&](QWidget* d) {
            o.name = d->objectName();
            o.tag = d->property("tag").toInt();
            static_cast<QDialog*>(d)->reject();
        });
        click();
        return o;
    };
    // Two buttons can open the same window; the tag tells them apart, with 0 for sales and 1 for
    // purchases.
    const struct {
        const char* button;
        const char* window;
        int tag;
    } buttons[] = {{"fcImageBtn2", "FillMoneyFloodFrm", 0},   {"fcImageBtn3", "GoodsSaleReportFrm", 0},
                   {"fcImageBtn10", "GoodsSaleReportFrm", 1}, {"fcImageBtn7", "StockSaleListFrm", 0},
                   {"fcImageBtn4", "StockSaleListFrm", 1},    {"fcImageBtn6", "DhQueryFrm", 0},
                   {"fcImageBtn9", "WNStorageStatFrm", 0}};
    for (const auto& b : buttons) {
        const Opened o = open([&] { page.findChild<QToolButton*>(QLatin1String(b.button))->click(); });
        QCOMPARE(o.name, QLatin1String(b.window));
        QCOMPARE(o.tag, b.tag);
    }

    // Cleared before the main window is constructed, so the window starts with the flag already
    // off.
    SysSet->bRunRemind = false;
    TForm1 w;
    w.show();
    QMenu* stat = nullptr;
    for (QAction* a : w.menuBar()->actions())
        if (a->text() == QStringLiteral("查询统计"))
            stat = a->menu();
    QVERIFY(stat);
    const auto command = [&](const QString& text) {
        for (QAction* c : stat->actions())
            if (c->text() == text)
                return c;
        // The cast gives this return the same type as the one in the loop; a bare nullptr would
        // not let the lambda's return type be deduced.
        return static_cast<QAction*>(nullptr);
    };
    QCOMPARE(open([&] { command(QStringLiteral("营业员销售统计"))->trigger(); }).name,
             QStringLiteral("OperSaleRptFrm"));
    QCOMPARE(open([&] { command(QStringLiteral("收款方式统计"))->trigger(); }).name,
             QStringLiteral("GetMethodtjFrm"));
    QCOMPARE(open([&] { command(QStringLiteral("商品综合统计"))->trigger(); }).name,
             QStringLiteral("WNStorageStatFrm"));
}

// The widgets need a QApplication, which QTEST_MAIN creates when QtWidgets is in use.
QTEST_MAIN(TestReportWindows)
#include "test_report_windows.moc"
