/*
 * Tests the main window's menu tags, enabling by rights, page switching, clock text and the
 * commands that answer with a message box. Except for the clock, each test makes a program
 * directory and then a new TForm1, which is not shown, so the checks read states such as isEnabled
 * and currentPage. Rights take effect through ApplyRights, which the tests call after changing
 * RightsList.
 */
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "Schema.h"
#include "TForm1.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

using namespace tp;

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void menusCarryTheirRights();
    void applyRightsGatesTaggedWidgetsAndActions();
    void pageButtonsSwitchPages();
    void statusClock();
    void sqlConsoleNeedsTheAdministratorPassword();
    void helpAndHomePageSayWhenNothingOpensThem();
};

void TestMainWindow::menusCarryTheirRights()
{
    test::TestProgramDir dir;
    TForm1 w;
    QCOMPARE(w.windowTitle(), QStringLiteral("VeltroTavelo--标准版 V8.7"));
    // Every tagged command's right id exists in the rights tree.
    const QStringList ids = Schema::rightIds();
    int tagged = 0;
    for (QAction* a : w.findChildren<QAction*>()) {
        const int tag = tagOf(a);
        // Tags up to 99 are no right ids, so only higher ones are counted and looked up.
        if (tag > 99) {
            ++tagged;
            QVERIFY2(ids.contains(QString::number(tag)), qPrintable(a->text()));
        }
    }
    // The loop cannot notice a command that lost its tag; this count can. It has to change along
    // with the number of tagged actions.
    QCOMPARE(tagged, 44);
    // Two commands are pinned to their ids, because swapped ids would both exist in the tree and
    // pass the loop.
    QCOMPARE(tagOf(w.command("备份数据库")), 505);
    QCOMPARE(tagOf(w.command("商品促销活动管理")), 111);
    QVERIFY(w.findChild<QAction*>("N25"));
}

void TestMainWindow::applyRightsGatesTaggedWidgetsAndActions()
{
    test::TestProgramDir dir;
    TForm1 w;
    // Sits inside a page, so it shows that ApplyRights reaches nested widgets as well as actions.
    // The page owns it.
    auto* gated = new QLineEdit(w.pageFrame(TForm1::PosPage));
    setTag(gated, 301);
    auto* skinFree = new QLineEdit(w.pageFrame(TForm1::PosPage));
    setTag(skinFree, 99);
    skinFree->setEnabled(false);

    RightsList = QStringList{};
    ApplyRights(&w);
    QVERIFY(!w.command("系统设置")->isEnabled());
    QVERIFY(!w.command("备份数据库")->isEnabled());
    // This command and the next two need no right and must survive an empty list.
    QVERIFY(w.command("修改密码")->isEnabled());
    QVERIFY(w.command("操作员交班")->isEnabled());
    QVERIFY(w.command("退出系统")->isEnabled());
    QVERIFY(!gated->isEnabled());
    QVERIFY(!skinFree->isEnabled()); // tags of 99 and below are never touched

    RightsList = QStringList{"501", " 505", "301"}; // blanks around an id do not match
    // Each call works the states out anew: 501 and 301 bring back what the empty list switched
    // off.
    ApplyRights(&w);
    QVERIFY(w.command("系统设置")->isEnabled());
    QVERIFY(!w.command("备份数据库")->isEnabled());
    QVERIFY(gated->isEnabled());
}

void TestMainWindow::pageButtonsSwitchPages()
{
    test::TestProgramDir dir;
    TForm1 w;
    QCOMPARE(w.currentPage(), TForm1::PosPage);
    QVERIFY(tp::test::mainPageButton(&w, "fcImageBtn1")->isChecked());
    tp::test::mainPageButton(&w, "fcImageBtn4")->click();
    QCOMPARE(w.currentPage(), TForm1::GoodsPage);
    // The bar buttons exclude each other, so choosing one page releases the button of the other.
    QVERIFY(!tp::test::mainPageButton(&w, "fcImageBtn1")->isChecked());
    tp::test::mainPageButton(&w, "fcImageBtn1")->click();
    QVERIFY(w.cashierPageShowing());
}

// The time is passed in, so the result depends neither on the real clock nor on a window. The
// lunar new year of 2024 fell on 10 February, which makes 5 March the 25th day of the first month.
void TestMainWindow::statusClock()
{
    QCOMPARE(TForm1::clockText(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))),
             QStringLiteral("2024-03-05 14:07:09 星期二 农历：正月廿五"));
    // Splitting at blanks gives date 0, time 1 and weekday 2, so this picks the weekday alone.
    QCOMPARE(TForm1::clockText(QDateTime(QDate(2024, 3, 10), QTime(0, 0, 0))).section(' ', 2, 2),
             QStringLiteral("星期天"));
}

void TestMainWindow::sqlConsoleNeedsTheAdministratorPassword()
{
    test::TestProgramDir dir;
    dir.db().exec("update operinfo set psw='secret' where operid='000'");
    TForm1 w;
    test::MsgBoxRecorder boxes;
    QString answer = "wrong";
    test::DialogScript dialogs;
    // The lambda holds answer by reference, so the later assignment changes the reply without a
    // new script. A dialog with another kind, caption or prompt gets no answer from it.
    dialogs.answerWith([&](const DialogCall& call) -> Dialogs::Answer {
        if (call.kind != DialogKind::Input || call.caption != "SQL命令执行" ||
            call.prompt != "请输入系统管理员密码")
            return std::nullopt;
        return DialogAnswer{answer};
    });
    w.SqlConsoleClick();
    QCOMPARE(boxes.texts(), QStringList{"系统管理员密码不正确！"});
    boxes.clear();
    answer = "secret";
    // With the right password a question follows; No stops the command there, before the console
    // opens.
    boxes.setNextAnswer(QMessageBox::No);
    w.SqlConsoleClick();
    // A single box with the question icon also shows that no password error came first.
    QCOMPARE(boxes.calls().size(), 1);
    QCOMPARE(boxes.calls().first().icon, MsgIcon::Question);
}

// Without a help file, or without a program that opens a web page (as here, offscreen), the
// commands say so on screen.
void TestMainWindow::helpAndHomePageSayWhenNothingOpensThem()
{
    test::TestProgramDir dir;
    TForm1 w;
    test::MsgBoxRecorder boxes;
    w.command("系统帮助")->trigger();
    QCOMPARE(boxes.calls().size(), 1);
    QVERIFY2(boxes.lastText().contains(QStringLiteral("help.chm")), qPrintable(boxes.lastText()));
    // Emptied so that the count of 1 below belongs to the second command alone.
    boxes.clear();
    w.command("软件主页")->trigger();
    QCOMPARE(boxes.calls().size(), 1);
    QVERIFY2(boxes.lastText().contains(QStringLiteral("https://")), qPrintable(boxes.lastText()));
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
