/*
 * Exercises the daily business page and the dialogs reached from it: reminders, other income and
 * expense, and single and lump-sum settlements. Each test starts with a WindowShop, which sets the
 * database and the global operator state, then works the widgets by object name and checks the
 * tables, message boxes or settings file afterwards. Modal dialogs are handled by registering a
 * callback with whenModal before the click that opens them. The failure cases use database
 * triggers or a read-only file system, and check that nothing was half written and the window can
 * be used again.
 */
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "CommandTable.h"
#include "DailyFixture.h"
#include "DataGrid.h"
#include "IniFile.h"
#include "TATCurrencyEdit.h"
#include "TCJMoneyFrm.h"
#include "TDayRemindFrm.h"
#include "TDayToDayFrame.h"
#include "TEditRemindFrm.h"
#include "TEdtIOMoneyFrm.h"
#include "TForm1.h"
#include "THZReckonFrm.h"
#include "TRemindMngFrm.h"
#include "TSysSetCls.h"
#include "TZemLabeledEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using tp::test::findNamed;
using tp::test::business::DailyShop;

namespace
{
// Reloads the operator and the rights for each test. These are globals, and pageRightsAndMenu cuts
// the rights down, so without this the tests after it would run with too few.
struct WindowShop : DailyShop {
    tp::test::MsgBoxRecorder boxes;
    WindowShop()
    {
        CurOperId = QStringLiteral("007");
        CurOperName = QStringLiteral("王五");
        RightsList = db().scalar(QStringLiteral("select rights from operinfo where operid='000'"))
                         .toString()
                         .split(QStringLiteral("\r\n"));
    }
};

// Looks for a command by its visible texts, first the menu and then the entry. The widget must
// really be a TForm1, as the cast is unchecked. It returns null if a caption is not found, and the
// callers use the result at once, so the texts must match the menu exactly.
QAction* menuCommand(QWidget* w, const QString& menu, const QString& caption)
{
    for (QAction* a : static_cast<TForm1*>(w)->menuBar()->actions())
        if (a->text() == menu)
            for (QAction* c : a->menu()->actions())
                if (c->text() == caption)
                    return c;
    return nullptr;
}
} // namespace

// Qt Test runs the slots in the order they are declared, so a new test belongs before the last
// one, which leaves a dialog callback behind.
class TestDailyWindows : public QObject
{
    Q_OBJECT
private slots:
    void pageRightsAndMenu();
    void dayRemindStepsAndSavesTheStartupSwitch();
    void dayRemindSwitchStaysWhenTheSaveFails();
    void reminderListAndEditor();
    void incomeEditorStaysOpenForTheNext();
    void singleSettlementDialog();
    void lumpSumDialogAsksAndKeepsOpenOnFailure();
    void settlementsAndQueryFromTheMenuAndThePage();
    // Last: it leaves a watch for a second opening armed.
    void dayRemindOpensOncePerRun();
};

void TestDailyWindows::pageRightsAndMenu()
{
    WindowShop s;
    RightsList.removeAll(QStringLiteral("101"));
    TDayToDayFrame page(tp::pageButtons(tp::Page::DayToDay));
    ApplyRights(&page);
    const char* buttons[] = {"fcImageBtn8", "fcImageBtn1", "fcImageBtn2", "fcImageBtn3", "fcImageBtn4",
                             "fcImageBtn5", "fcImageBtn6", "fcImageBtn7", "fcImageBtn9"};
    // The loop expects every button to be enabled except fcImageBtn8, the one that depends on
    // right 101. A right that switched off a second button would be noticed here.
    for (const char* b : buttons)
        QCOMPARE(findNamed<QToolButton>(&page, b)->isEnabled(), qstrcmp(b, "fcImageBtn8") != 0);
    QCOMPARE(findNamed<QToolButton>(&page, "fcImageBtn9")->property("tag").toInt(), 0);

    RightsList.clear(); // an operator without rights still has "今日提醒"
    // The main window is created after the list was emptied, so its commands start out without any
    // right.
    TForm1 w;
    w.show();
    QVERIFY(!menuCommand(&w, QStringLiteral("日常业务"), QStringLiteral("销售收款"))->isEnabled());
    QAction* today = menuCommand(&w, QStringLiteral("日常业务"), QStringLiteral("今日提醒"));
    QVERIFY(today->isEnabled());
    QString opened;
    // The callback runs while trigger() is still inside the modal dialog, so the name and title
    // have to be copied out before the dialog goes away.
    tp::test::whenModal([&](QWidget* d) { opened = d->objectName() + QLatin1Char('/') + d->windowTitle(); });
    today->trigger();
    QCOMPARE(opened, QStringLiteral("DayRemindFrm/每日提醒"));

    // the commands click the page's buttons: without the right, nothing opens
    RightsList = QStringList{QStringLiteral("103")};
    // The window was built with an empty rights list. Changing the global alone does not touch
    // existing buttons, so the rights have to be applied again before the command is used.
    ApplyRights(&w);
    // Emptied so that the text left by the reminder dialog is not taken for a result of the next
    // command.
    opened.clear();
    tp::test::whenModal([&](QWidget* d) { opened = d->windowTitle(); });
    menuCommand(&w, QStringLiteral("日常业务"), QStringLiteral("费用收入"))->trigger();
    QCOMPARE(opened, QStringLiteral("其它费用收入"));
}

void TestDailyWindows::dayRemindOpensOncePerRun()
{
    WindowShop s;
    // Switched on before the main window exists, since the reminder is to appear by itself when
    // that window is activated.
    SysSet->bRunRemind = true;
    // The counter is static and the callback captures nothing, because the second callback can
    // remain registered after this function has returned. A captured local would then be a
    // dangling reference.
    static int opened = 0;
    const std::function<void(QWidget*)> count = [](QWidget* d) {
        if (d->objectName() == QStringLiteral("DayRemindFrm"))
            ++opened;
    };
    tp::test::whenModal(count);
    TForm1 w;
    w.show();
    QApplication::setActiveWindow(&w);
    // Opening happens from the event loop after activation, so the test waits for the count. The
    // limit is long but is used up only on failure.
    QTRY_COMPARE_WITH_TIMEOUT(opened, 1, 60000);
    // activated again later (after another window): not again
    tp::test::whenModal(count);
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QApplication::setActiveWindow(&w);
    // Gives the event loop time to deliver an opening that was only queued. Without the wait the
    // count would still be 1 even if a second dialog were about to appear.
    QTest::qWait(50);
    QCOMPARE(opened, 1);
}

void TestDailyWindows::dayRemindStepsAndSavesTheStartupSwitch()
{
    WindowShop s;
    {
        // With no reminders in the table the window shows a fixed text instead of an empty box. It
        // is closed before the rows are added, and a new window then reads them.
        TDayRemindFrm f;
        f.show();
        QCOMPARE(findNamed<QPlainTextEdit>(&f, "Memo1")->toPlainText(), QStringLiteral("今日无提醒"));
    }
    // Both reminders are monthly and fall on the 12th, the day that counts as today in this shop,
    // so both are due.
    s.db().exec(
        QStringLiteral("insert into remind(content,category,month_day,operid) values('甲','每月',12,'007')"));
    s.db().exec(
        QStringLiteral("insert into remind(content,category,month_day,operid) values('乙','每月',12,'007')"));
    SysSet->bRunRemind = true;
    TDayRemindFrm f;
    f.show();
    auto* memo = findNamed<QPlainTextEdit>(&f, "Memo1");
    auto* prev = findNamed<QPushButton>(&f, "BitBtn1");
    auto* next = findNamed<QPushButton>(&f, "BitBtn2");
    QCOMPARE(memo->toPlainText(), QStringLiteral("甲"));
    // Both buttons start enabled even though the first reminder is shown. The attempt to go back
    // is what disables the previous button, and the text stays where it was.
    QVERIFY(prev->isEnabled() && next->isEnabled());
    prev->click();
    QVERIFY(!prev->isEnabled());
    QCOMPARE(memo->toPlainText(), QStringLiteral("甲"));
    // With two reminders the first click reaches the second one and the next click has nowhere to
    // go, after which the button is off.
    next->click();
    next->click();
    QCOMPARE(memo->toPlainText(), QStringLiteral("乙"));
    QVERIFY(!next->isEnabled());
    QVERIFY(memo->focusPolicy() == Qt::NoFocus);

    auto* box = findNamed<QCheckBox>(&f, "CheckBox1");
    QVERIFY(box->isChecked());
    box->click();
    QVERIFY(!SysSet->bRunRemind);
    // The file is read through a new IniFile object, so the value must have been written to disk
    // and not only changed in SysSet.
    tp::IniFile ini(AppPath + QStringLiteral("setup.ini"));
    QCOMPARE(ini.readString(QStringLiteral("setup"), QStringLiteral("bRunRemind"), QString()),
             QStringLiteral("0"));
}

// A switch the file cannot take goes back: box, settings object and file still agree.
void TestDailyWindows::dayRemindSwitchStaysWhenTheSaveFails()
{
    WindowShop s;
    tp::test::SmallFilesystem fs(256);
    // Mounting can be impossible on the machine that runs the test; it is then skipped with the
    // reason and not counted as failed.
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.whyNot()));
    const QByteArray before = "[setup]\nbRunRemind=1\n";
    // The order matters: the file is written first, then the path is switched, then SysSet reopens
    // it and loads the values. The form comes last because its check box takes its state from
    // SysSet.
    tp::test::writeFileBytes(fs.path() + "setup.ini", before);
    tp::setAppPath(fs.path());
    SysSet->reopen();
    SysSet->LoadSettings();
    TDayRemindFrm f;
    f.show();
    auto* box = findNamed<QCheckBox>(&f, "CheckBox1");
    QVERIFY(box->isChecked());
    // From here on a write to setup.ini must fail, while reading still works.
    QVERIFY(fs.setReadOnly(true));
    box->setChecked(false); // as a click leaves it, before the save
    // setChecked does not emit clicked, so the handler is called directly. This also lets the
    // exception reach the macro; Qt does not support throwing one out of a slot through its signal
    // delivery.
    QVERIFY_THROWS_EXCEPTION(std::exception, f.CheckBox1Click());
    QVERIFY(box->isChecked());
    QVERIFY(SysSet->bRunRemind);
    // The bytes are compared as a whole, so a truncated or partly rewritten file would fail as
    // well as a changed value.
    QCOMPARE(tp::test::readFileBytes(fs.path() + "setup.ini"), before);
    QVERIFY(fs.setReadOnly(false));
    // A real click this time, which toggles the box and then saves. It also shows that the failed
    // attempt left nothing behind that blocks the next save.
    box->click(); // once the file takes it, the switch holds
    QVERIFY(!box->isChecked() && !SysSet->bRunRemind);
    QCOMPARE(tp::IniFile(fs.path() + "setup.ini").readString("setup", "bRunRemind", QString()),
             QStringLiteral("0"));
}

void TestDailyWindows::reminderListAndEditor()
{
    WindowShop s;
    s.db().exec(
        QStringLiteral("insert into remind(content,category,month_day,operid) values('甲','每月',3,'007')"));
    TRemindMngFrm list;
    list.show();
    tp::DataGrid* grid = list.grid();
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->footerText(grid->columnIndex(QStringLiteral("content"))), QStringLiteral("共有：1条提醒"));

    // a new weekly reminder: the list refreshes and keeps it current
    tp::test::whenModal([&](QWidget* d) {
        const auto radios = d->findChildren<QRadioButton*>();
        // The second radio button selects the weekly kind, so the check box for a weekday can be
        // used. CheckBox7 ends up in the column week_7.
        radios.at(1)->click();
        findNamed<QCheckBox>(d, "CheckBox7")->setChecked(true);
        // The blanks around the text are deliberate: the list must show it trimmed.
        findNamed<QPlainTextEdit>(d, "Memo1")->setPlainText(QStringLiteral(" 乙 "));
        findNamed<QPushButton>(d, "BitBtn1")->click();
    });
    findNamed<QToolButton>(&list, "ToolButton1")->click();
    QCOMPARE(grid->rowCount(), 2);
    // The grid had one row before, so finding the new text as the current value shows that the
    // refresh moved to the saved reminder.
    QCOMPARE(grid->currentValue(QStringLiteral("content")).toString(), QStringLiteral("乙"));
    QCOMPARE(grid->currentValue(QStringLiteral("week_7")).toInt(), 1);

    // the editor in edit mode shows the kind's page; an empty content is refused
    grid->setCurrentSourceRow(0);
    QString page;
    tp::test::whenModal([&](QWidget* d) {
        // Read inside the callback because the dialog no longer exists for the test after the
        // click returns. The property is kept as text, hence the comparison with "2".
        page = findNamed<QWidget>(d, "Notebook1")->property("currentIndex").toString();
        // A text of blanks only must count as empty, and the refusal has to leave the dialog open
        // for a correction.
        findNamed<QPlainTextEdit>(d, "Memo1")->setPlainText(QStringLiteral("  "));
        findNamed<QPushButton>(d, "BitBtn1")->click();
        QVERIFY(d->isVisible());
    });
    findNamed<QToolButton>(&list, "ToolButton2")->click();
    QCOMPARE(page, QStringLiteral("2"));
    QCOMPARE(s.boxes.lastText(), QStringLiteral("请填写提醒内容！"));

    // The answer holds for one message box only. The second click on the same button is therefore
    // confirmed, and the row count falls from 2 to 1.
    s.boxes.setNextAnswer(QMessageBox::No);
    findNamed<QToolButton>(&list, "ToolButton3")->click();
    QCOMPARE(s.boxes.lastText(), QStringLiteral("是否确定删除您选择的提醒？"));
    QCOMPARE(s.boxes.calls().last().defaultButton, QMessageBox::No); // Enter keeps the reminder
    QCOMPARE(grid->rowCount(), 2);
    findNamed<QToolButton>(&list, "ToolButton3")->click();
    QCOMPARE(grid->rowCount(), 1);
}

void TestDailyWindows::incomeEditorStaysOpenForTheNext()
{
    WindowShop s;
    for (int mode : {0, 1}) {
        TEdtIOMoneyFrm f(mode);
        f.show();
        QCOMPARE(f.windowTitle(),
                 mode == 0 ? QStringLiteral("其它费用收入") : QStringLiteral("其它费用支出"));
        QCOMPARE(findNamed<QLabel>(&f, "Label2")->text(),
                 mode == 0 ? QStringLiteral("收入金额：") : QStringLiteral("支出金额："));
        auto* amount = findNamed<TATCurrencyEdit>(&f, "ATCurrencyEdit1");
        auto* remark = findNamed<QComboBox>(&f, "ComboBox1");
        s.boxes.clear();
        // The first click comes with an amount of zero and must be refused before anything is
        // written; the sum at the end would not add up otherwise.
        findNamed<QPushButton>(&f, "BitBtn1")->click();
        QCOMPARE(s.boxes.lastText(), QStringLiteral("请填写金额！"));
        amount->setValue(12.5);
        remark->setEditText(QStringLiteral("运费"));
        findNamed<QPushButton>(&f, "BitBtn1")->click();
        QCOMPARE(s.boxes.lastText(), QStringLiteral("操作完成！"));
        // Saving does not close this window: both fields are emptied so the next entry can follow
        // at once.
        QVERIFY(f.isVisible());
        QCOMPARE(amount->value(), 0.0);
        QCOMPARE(remark->currentText(), QString());
        // The remark just saved has joined the drop-down list for reuse, although the edit field
        // itself is empty again.
        QCOMPARE(remark->count(), 1);
    }
    // The factor of ten keeps the two columns apart: 12.5 + 10 * 12.5 = 137.5. Two entries in the
    // same column would give 25 or 250 instead.
    QCOMPARE(s.num(QStringLiteral("select total(inmoney)+10*total(outmoney) from costinfo")), 137.5);
}

void TestDailyWindows::singleSettlementDialog()
{
    WindowShop s;
    // A purchase is stored with negative amounts: 500 in total, of which 100 is already paid. The
    // dialog shows both figures without the sign, so the open amount reads 500 - 100 = 400.
    s.bill("CG01", "采购入库", "2024-05-01 08:00:00", "S01", -500, -100);
    {
        TCJMoneyFrm f(1, QStringLiteral("CG01"), QStringLiteral("S01"), QStringLiteral("宏达批发"));
        f.show();
        QCOMPARE(f.windowTitle(), QStringLiteral("应付款冲减"));
        QVERIFY(!findNamed<TATCurrencyEdit>(&f, "ATCurrencyEdit2")->isEnabled());
        QCOMPARE(findNamed<TATCurrencyEdit>(&f, "ATCurrencyEdit1")->value(), 500.0);
        QCOMPARE(findNamed<TATCurrencyEdit>(&f, "ATCurrencyEdit4")->value(), 400.0);
        QCOMPARE(findNamed<TZemLabeledEdit>(&f, "LabeledEdit2")->text(), QStringLiteral("2024-05-01"));
        QCOMPARE(findNamed<TZemLabeledEdit>(&f, "LabeledEdit3")->caption(), QStringLiteral("供 应 商："));
        // No amount has been entered yet, so the dialog asks for one and remains open.
        findNamed<QPushButton>(&f, "BitBtn1")->click();
        QCOMPARE(s.boxes.lastText(), QStringLiteral("请填写冲减金额！"));
        QVERIFY(f.isVisible());
        // a failing statement: shown, nothing written, the dialog stays open
        s.db().exec(QStringLiteral("create trigger refuse before insert on dueinfo begin select "
                                   "raise(abort,'写入失败'); end"));
        findNamed<TATCurrencyEdit>(&f, "ATCurrencyEdit5")->setValue(100);
        findNamed<QPushButton>(&f, "BitBtn1")->click();
        QVERIFY(s.boxes.lastText().contains(QStringLiteral("写入失败")));
        QVERIFY(f.isVisible());
        QCOMPARE(s.paid("CG01"), -100.0);
        // The trigger is dropped and nothing is typed again: the dialog still holds the 100, so a
        // second click is enough. The stored value goes from -100 to -200.
        s.db().exec(QStringLiteral("drop trigger refuse"));
        findNamed<QPushButton>(&f, "BitBtn1")->click();
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(s.paid("CG01"), -200.0);
    }
    TCJMoneyFrm f(0, QStringLiteral("CG01"), QStringLiteral("S01"), QString());
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("应收款冲减"));
    // ATCurrencyEdit2 can be used for receipts only; the payment mode above has it disabled.
    QVERIFY(findNamed<TATCurrencyEdit>(&f, "ATCurrencyEdit2")->isEnabled());
}

// "销售收款", "采购付款" and "收支查询" open their windows from the menu and from the page, and a
// settlement made there is written.
void TestDailyWindows::settlementsAndQueryFromTheMenuAndThePage()
{
    WindowShop s;
    // Without this the main window could open the daily reminder by itself, and that dialog would
    // take the callback meant for the settlement window.
    SysSet->bRunRemind = false;
    s.bill("XS01", "销售出库", "2024-05-01 10:00:00", "1001", 100, 40);
    s.bill("CG01", "采购入库", "2024-05-01 08:00:00", "S01", -500, -100);
    TForm1 w;
    w.show();
    QWidget* page = w.pageFrame(TForm1::DayToDayPage);
    // Both helpers wrap their click in the same std::function type, so menu commands and page
    // buttons can stand in one table. They hold on to the window and the page, which must outlive
    // the table.
    const auto menu = [&w](const char* caption) {
        return std::function<void()>([&w, caption] { w.command(QString::fromUtf8(caption))->trigger(); });
    };
    const auto button = [page](const char* name) {
        return std::function<void()>([page, name] { findNamed<QToolButton>(page, name)->click(); });
    };
    // The column paid is the running total stored in the bill after each step, so the order of the
    // rows matters. XS01 goes 40 + 20 = 60, then + 30 = 90; CG01 goes -100 - 150 = -250, then - 50
    // = -300.
    const struct {
        std::function<void()> open;
        int mode;
        const char* code;
        double amount;
        double paid;
    } settlements[] = {{menu("销售收款"), 0, "XS01", 20, 60},
                       {button("fcImageBtn8"), 0, "XS01", 30, 90},
                       {menu("采购付款"), 1, "CG01", 150, -250},
                       {button("fcImageBtn1"), 1, "CG01", 50, -300}};
    for (const auto& t : settlements) {
        QString title;
        // Starts at a value that is no mode, so a window that never opened fails the comparison
        // below.
        int mode = -1;
        tp::test::whenModal([&](QWidget* manager) {
            title = manager->windowTitle();
            mode = manager->property("tag").toInt();
            // The inner callback is registered from within the outer one, just before the click
            // that opens the second dialog. Registered earlier, it would compete with the outer
            // one for the manager window.
            tp::test::whenModal([&](QWidget* d) {
                findNamed<TATCurrencyEdit>(d, "ATCurrencyEdit5")->setValue(t.amount);
                findNamed<QPushButton>(d, "BitBtn1")->click();
            });
            findNamed<QToolButton>(manager, "ToolButton5")->click();
        });
        // Returns only after the manager and the dialog on top of it have closed, so the title,
        // the mode and the database can be checked directly.
        t.open();
        QCOMPARE(title, t.mode == 0 ? QStringLiteral("销售收款管理") : QStringLiteral("采购付款管理"));
        QCOMPARE(mode, t.mode);
        QCOMPARE(s.paid(t.code), t.paid);
    }
    // Four settlements have been made, and each one adds a single row to the log.
    QCOMPARE(s.rows("dueinfo"), 4);

    for (const std::function<void()>& open : {menu("收入支出查询"), button("fcImageBtn5")}) {
        QString opened;
        tp::test::whenModal([&](QWidget* d) { opened = d->objectName(); });
        open();
        QCOMPARE(opened, QStringLiteral("InOutMoneyRepFrm"));
    }
}

void TestDailyWindows::lumpSumDialogAsksAndKeepsOpenOnFailure()
{
    WindowShop s;
    s.bill("XS01", "销售出库", "2024-05-01 10:00:00", "1001", 100, 0);
    s.bill("XS02", "销售出库", "2024-05-03 10:00:00", "1001", 80, 0);
    THZReckonFrm f(0);
    f.show();
    QCOMPARE(f.windowTitle(), QStringLiteral("汇总收款"));
    auto* search = findNamed<TZemLabeledEdit>(&f, "LabeledEdit1");
    auto* ok = findNamed<QPushButton>(&f, "BitBtn2");
    // Confirming before a partner has been looked up is refused, and so is a lookup without text.
    // Both checks run before any amount is considered.
    ok->click();
    QCOMPARE(s.boxes.lastText(), QStringLiteral("请先查找汇总对象！"));
    findNamed<QPushButton>(&f, "BitBtn1")->click();
    QCOMPARE(s.boxes.lastText(), QStringLiteral("请填写查找内容！"));
    search->setText(QStringLiteral("1001"));
    findNamed<QPushButton>(&f, "BitBtn1")->click();
    QCOMPARE(findNamed<TZemLabeledEdit>(&f, "ZemLabeledEdit2")->text(), QStringLiteral("张三"));
    // The open amounts of both bills of customer 1001 are added: 100 + 80 = 180.
    QCOMPARE(findNamed<TATCurrencyEdit>(&f, "ATCurrencyEdit1")->value(), 180.0);
    // Less than the total, so the dialog has to ask before it goes on. Answering No must leave it
    // open with nothing written.
    findNamed<TATCurrencyEdit>(&f, "ATCurrencyEdit2")->setValue(150);
    s.boxes.clear();
    s.boxes.setNextAnswer(QMessageBox::No);
    ok->click();
    QCOMPARE(s.boxes.texts(), QStringList{"本次收款金额小于总额，是否继续？"});
    QVERIFY(f.isVisible());
    QCOMPARE(s.rows("dueinfo"), 0);

    // The trigger refuses only the update of XS02. The 150 covers XS01 in full and reaches XS02
    // with the rest, so the failure strikes a settlement that spans two bills. The empty dueinfo
    // table afterwards shows that no log row of the other bill was kept.
    s.db().exec(
        QStringLiteral("create trigger refuse before update on transinfo when new.transcode='XS02' begin "
                       "select raise(abort,'写入失败'); end"));
    ok->click(); // Yes
    QVERIFY(s.boxes.lastText().contains(QStringLiteral("写入失败")));
    QVERIFY(f.isVisible());
    QCOMPARE(s.rows("dueinfo"), 0);
    s.db().exec(QStringLiteral("drop trigger refuse"));
    // The amount of 150 is still in the field and the question is answered with Yes again, so the
    // same settlement now goes through.
    ok->click();
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    // The older bill is settled first: XS01 takes 100 of the 150 and leaves 50 for XS02, which
    // keeps 30 open.
    QCOMPARE(s.paid("XS02"), 50.0);
}

QTEST_MAIN(TestDailyWindows)
#include "test_daily_windows.moc"
