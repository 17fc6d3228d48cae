/*
 * Drives the income and expense query, the settlement log and the receipt and payment manager as a
 * user would, by setting fields and clicking buttons found by object name. Each test builds a
 * ListShop, writes bills or cost records through it, opens a window and compares grid rows,
 * footers and button states. Windows are opened after the data and the rights are in place.
 * Dialogs opened by a click are served by a handler that is registered before that click.
 */
#include "AppGlobals.h"
#include "DailyFixture.h"
#include "DataGrid.h"
#include "IncomeExpense.h"
#include "Report.h"
#include "Settlements.h"
#include "TATCurrencyEdit.h"
#include "TInOutMoneyRepFrm.h"
#include "TPGMoneyMngFrm.h"
#include "TZemLabeledEdit.h"
#include "ThkfkLogFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using tp::test::findNamed;
using tp::test::business::DailyShop;
using namespace tp::business;

namespace
{
// Sets up the global operator state as well as the database. CurOperId and RightsList outlive the
// object, so a test that removes a right relies on the next ListShop to load the full list again.
struct ListShop : DailyShop {
    tp::test::MsgBoxRecorder boxes;
    ListShop()
    {
        CurOperId = QStringLiteral("007");
        // The rights are stored as one text with a right per line, separated by CR LF. They are
        // taken from operator 000, although the current operator is 007.
        RightsList = db().scalar(QStringLiteral("select rights from operinfo where operid='000'"))
                         .toString()
                         .split(QStringLiteral("\r\n"));
        // The directory must exist first, since QFile::copy does not create missing directories.
        // TP_SOURCE_DIR has to point at the source tree for the template to be found.
        QDir().mkpath(dir.file(QStringLiteral("report")));
        QFile::copy(qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/report/moneyinoutrpt.fr3"),
                    dir.file(QStringLiteral("report/moneyinoutrpt.fr3")));
    }
};

QString pdfText(const tp::Report& report, const QString& path)
{
    // The text is read back from the exported file, so the checks cover what the report really
    // prints and not just the values handed to it.
    report.exportPdf(path);
    return tp::test::pdfText(path, false);
}

// Returns one field of the rows in grid order, as text, so a test can check content, order and row
// count in a single comparison. A number such as 500.0 becomes "500".
QStringList column(tp::DataGrid* g, const char* field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, QLatin1String(field)).toString();
    return out;
}
} // namespace

class TestDailyLists : public QObject
{
    Q_OBJECT
private slots:
    void incomeExpenseQueryPrintsItsDates();
    void settlementLogRightsAndModes();
    void managerSettlesAndRefreshes();
};

void TestDailyLists::incomeExpenseQueryPrintsItsDates()
{
    ListShop s;
    QStringList history;
    // Two records fall on 12 May and one on 2 April. The first listing must show only the two, and
    // the wider period must add the third.
    for (const auto& [mode, day, money] : {std::tuple{CostMode::Income, QDate(2024, 5, 12), 30.0},
                                           std::tuple{CostMode::Expense, QDate(2024, 5, 12), 12.5},
                                           std::tuple{CostMode::Income, QDate(2024, 4, 2), 7.0}})
        QVERIFY(saveCostRecord(s.shop, s.dir.path(), mode, day, money, QStringLiteral("备注"), history).ok);

    auto f = makeInOutMoneyRep(nullptr);
    f->show();
    QCOMPARE(f->windowTitle(), QStringLiteral("收支查询"));
    tp::DataGrid* grid = f->grid();
    QCOMPARE(grid->rowCount(), 2); // today only
    QCOMPARE(grid->footerText(grid->columnIndex(QStringLiteral("inmoney"))), QStringLiteral("￥30.00"));
    QCOMPARE(grid->footerText(grid->columnIndex(QStringLiteral("outmoney"))), QStringLiteral("￥12.50"));
    // expense rows pink, the others white
    const QAbstractItemModel* shown = grid->view()->model();
    // The row number is used both for the grid's values and for the model behind its view, so the
    // colour is checked against the type of that same row.
    for (int r = 0; r < grid->rowCount(); ++r) {
        const bool expense = grid->value(r, QStringLiteral("inout")).toString() == QStringLiteral("支出");
        QCOMPARE(shown->index(r, 0).data(Qt::BackgroundRole).value<QColor>(),
                 expense ? QColor(250, 163, 237) : QColor(Qt::white));
    }
    // Choosing a period is not enough to change the list; the query runs on the button. Index 5 is
    // the open-ended period, as the dates 1900-01-01 and 9999-12-31 in the report below show.
    findNamed<QComboBox>(f.get(), "ComboBox1")->setCurrentIndex(5);
    findNamed<QPushButton>(f.get(), "BitBtn1")->click();
    QCOMPARE(grid->rowCount(), 3);

    tp::Report report;
    QVERIFY(f->prepareReport(report));
    const QString text = pdfText(report, s.dir.file(QStringLiteral("io.pdf")));
    // The income total is now 30 + 7 = 37, while the expense stays at 12.50. The two outer dates
    // prove that the report prints the bounds of the query and not those of the data.
    for (const char* t : {"收支查询报表", "1900-01-01", "9999-12-31", "2024-04-02", "￥12.50", "￥37.00"})
        QVERIFY2(text.contains(QString::fromUtf8(t)), qPrintable(text));

    // an empty result: export and print do nothing
    findNamed<QComboBox>(f.get(), "ComboBox1")->setCurrentIndex(4); // last year
    findNamed<QPushButton>(f.get(), "BitBtn1")->click();
    QCOMPARE(grid->rowCount(), 0);
    // The script is created before the clicks so that it sees any file or print dialog they might
    // open.
    tp::test::DialogScript dialogs;
    findNamed<QToolButton>(f.get(), "ToolButton5")->click();
    findNamed<QToolButton>(f.get(), "ToolButton6")->click();
    QVERIFY(dialogs.calls().isEmpty());
    // The recorder is never cleared in this test, so this also shows that no message box came up
    // in the earlier steps.
    QVERIFY(s.boxes.calls().isEmpty());
}

void TestDailyLists::settlementLogRightsAndModes()
{
    ListShop s;
    // A sale is stored with a positive amount and a purchase with a negative one. The settlements
    // below are given as positive amounts in both modes, and the log shows them as positive too.
    s.bill("XS01", "销售出库", "2024-05-01 10:00:00", "1001", 100, 0);
    s.bill("CG01", "采购入库", "2024-05-01 10:00:00", "S01", -100, 0);
    QVERIFY(settleDocument(s.shop, SettleMode::Receivable, "XS01", "1001", QDate(2024, 5, 12), 30, 0).ok);
    QVERIFY(settleDocument(s.shop, SettleMode::Payable, "CG01", "S01", QDate(2024, 5, 12), 40, 0).ok);
    // The right is removed before the windows are built. It turns off ToolButton5 in both modes
    // and must leave ToolButton6 enabled.
    RightsList.removeAll(QStringLiteral("411"));
    for (int mode : {0, 1}) {
        tp::QueryListFrm f(hkfkLogDescription(mode));
        f.show();
        // Both settlements are in the same database, so a single row per mode shows that each log
        // keeps to its own kind.
        QCOMPARE(column(f.grid(), "transcode"), QStringList{mode == 0 ? "XS01" : "CG01"});
        QCOMPARE(f.grid()->footerText(f.grid()->columnIndex(QStringLiteral("arrear"))),
                 mode == 0 ? QStringLiteral("￥30.00") : QStringLiteral("￥40.00"));
        QCOMPARE(f.grid()->footerText(0), QStringLiteral("合计：1条记录"));
        QCOMPARE(f.grid()->frozenColumns(), 2);
        QVERIFY(!findNamed<QToolButton>(&f, "ToolButton5")->isEnabled());
        QVERIFY(findNamed<QToolButton>(&f, "ToolButton6")->isEnabled());
        // The search text takes effect only on the button click; no partner matches it, so the
        // grid becomes empty.
        findNamed<TZemLabeledEdit>(&f, "ZemLabeledEdit1")->setText(QStringLiteral("nobody"));
        findNamed<QPushButton>(&f, "BitBtn1")->click();
        QCOMPARE(f.grid()->rowCount(), 0);
    }
}

void TestDailyLists::managerSettlesAndRefreshes()
{
    ListShop s;
    s.bill("XS01", "销售出库", "2024-05-01 10:00:00", "1001", 100, 40);
    s.bill("XS02", "销售出库", "2024-05-02 10:00:00", "1002", 50, 0);
    s.bill("CG01", "采购入库", "2024-05-01 10:00:00", "S01", -500, 0);
    {
        // The payment mode gets its own block, so this window is gone before the one for receipts
        // opens.
        TPGMoneyMngFrm f(1);
        f.show();
        QCOMPARE(f.windowTitle(), QStringLiteral("采购付款管理"));
        QCOMPARE(f.grid()->column(0).title, QStringLiteral("供应商编号"));
        QCOMPARE(f.grid()->column(5).title, QStringLiteral("应付金额"));
        QCOMPARE(findNamed<QToolButton>(&f, "ToolButton8")->text(), QStringLiteral("汇总付款"));
        // The stored amount is -500 with nothing paid; the list shows the open amount without the
        // sign.
        QCOMPARE(column(f.grid(), "qmoney"), QStringList{"500"});
    }
    TPGMoneyMngFrm f(0);
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("销售收款管理"));
    // The later bill comes first. The open amounts are 50 for XS02 and 100 - 40 = 60 for XS01,
    // which makes the footer total of 110.
    QCOMPARE(column(f.grid(), "transcode"), (QStringList{"XS02", "XS01"}));
    QCOMPARE(f.grid()->footerText(1), QStringLiteral("2条记录"));
    QCOMPARE(f.grid()->footerText(f.grid()->columnIndex(QStringLiteral("qmoney"))),
             QStringLiteral("￥110.00"));

    auto* search = findNamed<TZemLabeledEdit>(&f, "LabeledEdit1");
    search->setText(QStringLiteral("李"));
    // The same text finds nothing with the box checked and finds XS02 once it is cleared, so the
    // check box changes how the text is matched.
    findNamed<QCheckBox>(&f, "CheckBox1")->setChecked(true);
    findNamed<QPushButton>(&f, "BitBtn1")->click();
    QCOMPARE(f.grid()->rowCount(), 0);
    findNamed<QCheckBox>(&f, "CheckBox1")->setChecked(false);
    findNamed<QPushButton>(&f, "BitBtn1")->click();
    QCOMPARE(column(f.grid(), "transcode"), QStringList{"XS02"});

    // a settlement of the current row: the search is dropped and the list read again
    tp::test::whenModal([&](QWidget* d) {
        QCOMPARE(d->windowTitle(), QStringLiteral("应收款冲减"));
        findNamed<TATCurrencyEdit>(d, "ATCurrencyEdit5")->setValue(50);
        findNamed<QPushButton>(d, "BitBtn1")->click();
    });
    findNamed<QToolButton>(&f, "ToolButton5")->click();
    QCOMPARE(search->text(), QString());
    QCOMPARE(column(f.grid(), "transcode"), QStringList{"XS01"});

    // a settlement that fails keeps the list as it was
    s.db().exec(QStringLiteral(
        "create trigger refuse before insert on dueinfo begin select raise(abort,'写入失败'); end"));
    tp::test::whenModal([&](QWidget* d) {
        findNamed<TATCurrencyEdit>(d, "ATCurrencyEdit5")->setValue(10);
        findNamed<QPushButton>(d, "BitBtn1")->click();
        // In a lambda a failed QVERIFY marks the test as failed but returns only from the lambda,
        // so the lines after the click still run.
        QVERIFY(d->isVisible());
    });
    findNamed<QToolButton>(&f, "ToolButton5")->click();
    QVERIFY(s.boxes.lastText().contains(QStringLiteral("写入失败")));
    // XS01 still owes 100 - 40 = 60; the 10 entered in the failed attempt has not been taken off.
    QCOMPARE(column(f.grid(), "qmoney"), QStringList{"60"});
}

QTEST_MAIN(TestDailyLists)
#include "test_daily_lists.moc"
