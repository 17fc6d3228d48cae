/*
 * Exercises the main window through simulated key presses and close requests, checking which page,
 * window or dialog a key reaches and what happens to the database at exit. Each test builds a
 * TestShop, which supplies a program folder, two goods, a signed-in operator and recorders for
 * message boxes and dialogs. Settings and hotkey.dat are prepared first, and only then does open()
 * create the window. Results are read back from the cart, the pick counter, the recorded messages
 * and the files in the backup folder.
 */
#include "../pos/PosFixture.h"

#include "AppGlobals.h"
#include "DataGrid.h"
#include "IniFile.h"
#include "TBaseFrm.h"
#include "TDM.h"
#include "TExitHintFrm.h"
#include "TForm1.h"
#include "TLoginFrm.h"
#include "TPosSaleFrame.h"
#include "TSysSetCls.h"
#include "TZemLabeledEdit.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace tp;
using namespace tp::test::pos;

namespace
{

// Each line pairs a key code with an action number and ends in CRLF. A failed QVERIFY returns from
// this helper only, so the calling test carries on.
void writeHotkeys(const test::TestProgramDir& dir, const QByteArray& lines)
{
    QFile f(dir.file("hotkey.dat"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(lines);
}

// Members are destroyed in reverse order, so the window goes before the recorders, the clock and
// the program folder it works with.
struct TestShop {
    test::TestProgramDir dir;
    // The backup name is derived from this moment: 2024-03-05 14:07:09 becomes
    // 20240305140709.dbbak.
    test::FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    test::MsgBoxRecorder boxes;
    test::DialogScript dialogs;
    std::unique_ptr<TForm1> w;
    int goodsPicks = 0;

    TestShop()
    {
        // The operator is set directly because no login dialog runs here; the rights come from
        // that operator's own row, one per CRLF-separated line.
        CurOperId = "000";
        CurOperName = "系统管理员";
        RightsList =
            dir.db().scalar("select rights from operinfo where operid='000'").toString().split("\r\n");
        addGoods(dir.db(), goods("6901", "可乐", 3.5, 2));
        addGoods(dir.db(), goods("6902", "面包", 12, 8));
        SysSet->bRunRemind = false;
    }
    // Activating the window gives the later key presses a focus widget to go to.
    void open()
    {
        w = std::make_unique<TForm1>();
        w->show();
        QApplication::setActiveWindow(w.get());
        // The callback only counts goods pickers; returning nullopt supplies no answer of its own.
        dialogs.answerWith([this](const DialogCall& call) -> Dialogs::Answer {
            if (call.kind == DialogKind::Picker && call.caption == QLatin1String("SelGoodsFrm"))
                ++goodsPicks;
            return std::nullopt;
        });
        // Drops anything recorded while opening, since tests compare exact message counts.
        boxes.clear();
    }
    TPosSaleFrame* pos() { return w->posSaleFrame(); }
    // A key as the operator presses it: to the control that has the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // With no focused control the key goes to the window itself, so the target is never null.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        QTest::keyClick(target, key, mods);
    }
    void enterGoods(const QString& code)
    {
        pos()->findChild<TZemLabeledEdit*>("edtFindGoods")->setText(code);
        QTest::keyClick(pos()->findChild<TZemLabeledEdit*>("edtFindGoods"), Qt::Key_Return);
    }
    QWidget* goodsField()
    {
        auto* field = pos()->findChild<TZemLabeledEdit*>("edtFindGoods");
        return field->findChild<QLineEdit*>() ? field->findChild<QLineEdit*>() : field;
    }
};

} // namespace

class TestMainWindowKeys : public QObject
{
    Q_OBJECT
private slots:
    void fixedKeysOnTheCashierPage();
    void hotkeysRespectThePage();
    void keysOfAModalDialogStayThere();
    void closingFollowsTheExitSetting_data();
    void closingFollowsTheExitSetting();
    void backupOnExitThatFailsSaysWhy();
};

void TestMainWindowKeys::fixedKeysOnTheCashierPage()
{
    TestShop s;
    s.open();
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key_F2);
    // Focus may sit on the labelled edit or on an editor inside it, so both are accepted.
    QVERIFY(s.pos()->findChild<TZemLabeledEdit*>("edtFindMem")->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == s.pos()->findChild<TZemLabeledEdit*>("edtFindMem"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QWidget* goods = QApplication::focusWidget();
    QVERIFY(goods == s.pos()->findChild<TZemLabeledEdit*>("edtFindGoods") ||
            s.pos()->findChild<TZemLabeledEdit*>("edtFindGoods")->isAncestorOf(goods));

    s.enterGoods("6901");
    s.enterGoods("6902");
    QCOMPARE(s.pos()->cart().count(), 2);
    // Lines count from 0: after two different goods the last one entered, index 1, is current.
    QCOMPARE(s.pos()->currentLine(), 1);
    // Up with the goods field focused moves the cart's current line.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QCOMPARE(s.pos()->currentLine(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QCOMPARE(s.pos()->currentLine(), 1);

    // Delete asks first; No keeps the line, Yes removes it.
    s.boxes.setNextAnswer(QMessageBox::No);
    // The prompt appears while this key is being handled, so its answer has to be set beforehand.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QCOMPARE(s.boxes.lastText(), QStringLiteral("确定删除选择的商品吗？"));
    QCOMPARE(s.pos()->cart().count(), 2);
    s.boxes.setNextAnswer(QMessageBox::Yes);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    QCOMPARE(s.pos()->cart().count(), 1);

    // Off the cashier page Delete asks nothing.
    s.boxes.clear();
    tp::test::mainPageButton(s.w.get(), "fcImageBtn5")->click();
    // Focus moves to the button so that Delete isn't sent to the goods field. One line is still in
    // the cart, so there would be something to delete.
    tp::test::mainPageButton(s.w.get(), "fcImageBtn5")->setFocus();
    s.press(Qt::Key_Delete);
    QCOMPARE(s.boxes.calls().size(), 0);
}

void TestMainWindowKeys::hotkeysRespectThePage()
{
    TestShop s;
    // F3 (114) opens the goods picker, F8 (119) the drawer; Ctrl+F6 (16501) is saved with a
    // modifier and never fires, neither as Ctrl+F6 nor as F6.
    writeHotkeys(s.dir, "114=9\r\n119=4\r\n123=7\r\n16501=9\r\n");
    s.open();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    QCOMPARE(s.goodsPicks, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier);
    // Both key codes in question would show up here: 16501 maps to the same action 9 as F3, so a
    // firing would raise the count to 2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    QCOMPARE(s.goodsPicks, 1);

    tp::test::mainPageButton(s.w.get(), "fcImageBtn5")->click(); // the statistics page
    tp::test::mainPageButton(s.w.get(), "fcImageBtn5")->setFocus();
    s.press(Qt::Key_F3);
    QCOMPARE(s.goodsPicks, 1);
    // The drawer works on every page: with the drawer off it says so.
    s.boxes.clear();
    s.press(Qt::Key_F8);
    QCOMPARE(s.boxes.texts(), QStringList{"钱箱功能没有启用！"});
    // So does the lock screen, which opens with the operator's password.
    int locks = 0;
    // The lock screen blocks inside press(), so this is queued first and requeues itself until
    // that dialog is the active modal one. It is a std::function because it has to refer to
    // itself.
    std::function<void()> unlock = [&] {
        auto* lock = qobject_cast<TLockSysFrm*>(QApplication::activeModalWidget());
        if (!lock) {
            QTimer::singleShot(0, unlock);
            return;
        }
        ++locks;
        lock->findChild<QPushButton*>("BitBtn1")->click();
    };
    QTimer::singleShot(0, unlock);
    s.press(Qt::Key_F12);
    QCOMPARE(locks, 1);
}

void TestMainWindowKeys::keysOfAModalDialogStayThere()
{
    TestShop s;
    writeHotkeys(s.dir, "114=9\r\n");
    s.open();
    TBaseFrm dlg(s.w.get());
    auto* edit = new QLineEdit(&dlg);
    Q_UNUSED(edit);
    // Armed before exec(), which blocks. The key goes to the dialog's focused control, and the
    // count must stay 0 although the same mapping opens the picker from the cashier page.
    test::whenModal([](QWidget* d) { QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F3); });
    dlg.exec();
    QCOMPARE(s.goodsPicks, 0);
}

// Qt Test runs this first and then the test once per row. The answer is 0 as a filler for hints 0
// and 1, where no prompt is answered.
void TestMainWindowKeys::closingFollowsTheExitSetting_data()
{
    QTest::addColumn<int>("hint");
    QTest::addColumn<int>("answer"); // the exit prompt's result, for hint 2
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("backedUp");
    QTest::newRow("silent backup") << 0 << 0 << true << true;
    QTest::newRow("close") << 1 << 0 << true << false;
    QTest::newRow("ask: back up and exit") << 2 << int(TExitHintFrm::BackupAndExit) << true << true;
    QTest::newRow("ask: exit without backup") << 2 << int(TExitHintFrm::ExitWithoutBackup) << true << false;
    QTest::newRow("ask: cancel") << 2 << int(TExitHintFrm::Cancel) << false << false;
}

void TestMainWindowKeys::closingFollowsTheExitSetting()
{
    QFETCH(int, hint);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(bool, backedUp);
    TestShop s;
    // Both settings are in place before the window exists, and the backup folder is not created
    // here.
    SysSet->iExitHint = hint;
    SysSet->sBackPath = s.dir.file("backup");
    s.open();
    if (hint == 2)
        test::whenModal([answer](QWidget* d) {
            auto* prompt = qobject_cast<TExitHintFrm*>(d);
            QVERIFY(prompt);
            // The prompt must show the configured backup folder; done() then ends it with the
            // row's result code.
            QCOMPARE(prompt->findChild<QLineEdit*>("LabeledEdit1")->text(), SysSet->sBackPath);
            prompt->done(answer);
        });
    // close() returns false when the window refuses the close event, which is what Cancel must
    // cause.
    QCOMPARE(s.w->close(), closes);
    const QStringList backups = QDir(s.dir.file("backup")).entryList({"*.dbbak"});
    // A missing folder lists as empty, so rows without a backup count 0 files.
    QCOMPARE(backups.size(), backedUp ? 1 : 0);
    if (backedUp) {
        QCOMPARE(backups.first(), QStringLiteral("20240305140709.dbbak"));
        QCOMPARE(QFileInfo(s.dir.file("backup/" + backups.first())).size(), QFileInfo(s.dir.dbPath()).size());
        QVERIFY(!DM->ADOConnection1.isOpen()); // the backup on exit does not reopen it
    } else if (!closes) {
        // After Cancel the shop goes on working, so its connection must still be open.
        QVERIFY(DM->ADOConnection1.isOpen());
    }
}

void TestMainWindowKeys::backupOnExitThatFailsSaysWhy()
{
    TestShop s;
    // Bytes become kilobytes and are then halved: a 1,048,576-byte database gives a size of 512,
    // too small for a full copy.
    test::SmallFilesystem fs(int(QFileInfo(s.dir.dbPath()).size() / 1024 / 2)); // half the database
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.whyNot()));
    SysSet->iExitHint = 0;
    SysSet->sBackPath = fs.path() + "backup";
    s.open();
    // A failed backup is reported but doesn't keep the window open.
    QVERIFY(s.w->close());
    QCOMPARE(s.boxes.calls().size(), 1);
    QVERIFY2(s.boxes.lastText().startsWith(QStringLiteral("数据备份失败：")), qPrintable(s.boxes.lastText()));
    QVERIFY2(s.boxes.lastText().contains(QStringLiteral("磁盘空间已满")), qPrintable(s.boxes.lastText()));
    // Hidden files are listed too, so a leftover temporary copy would also fail the test.
    QCOMPARE(QDir(fs.path() + "backup").entryList(QDir::Files | QDir::Hidden),
             QStringList()); // no part of a copy
}

QTEST_MAIN(TestMainWindowKeys)
#include "test_mainwindow_keys.moc"
