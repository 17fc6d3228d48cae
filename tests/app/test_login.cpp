/*
 * Works the login dialog, the lock screen and the shift change through their own controls, found
 * by object name, and checks results, messages and the current operator. Each test makes its
 * program directory first and prepares the operators in its database before a window is built.
 * CurOperId, CurOperName and RightsList outlive a test, so a test that depends on them sets them
 * itself. Modal windows are handled in callbacks registered before the call that opens them.
 */
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "TForm1.h"
#include "TLoginFrm.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace tp;

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void loginListAndMessages();
    void lockScreenOnlyOpensWithThePassword();
    void lockScreenCoversTheMainWindow();
    void shiftChange();
};

void TestLogin::loginListAndMessages()
{
    test::TestProgramDir dir;
    dir.db().execScript(
        "insert into operinfo(operid,opername,isoper,psw,rights) values('001','张三',1,'abc','101');"
        "insert into operinfo(operid,opername,isoper,psw,rights) values('002','李四',0,'','');");
    test::MsgBoxRecorder boxes;
    TLoginFrm frm;
    frm.show();
    QCOMPARE(frm.windowTitle(), QStringLiteral("操作员登录"));
    // Two rows were added to the administrator's, yet the count is 2: the operator with isoper 0
    // is left out of the list.
    QCOMPARE(frm.findChild<QComboBox*>("ComboBox1")->count(), 2);
    QCOMPARE(frm.findChild<QComboBox*>("ComboBox1")->currentText(), QStringLiteral("系统管理员"));
    frm.findChild<QComboBox*>("ComboBox1")->setCurrentIndex(1);
    frm.findChild<QLineEdit*>("Edit1")->setText("bad");
    frm.findChild<QPushButton*>("BitBtn1")->click();
    QCOMPARE(boxes.texts(), QStringList{"对不起，密码错误！"});
    QCOMPARE(boxes.calls().first().icon, MsgIcon::Error);
    // A result of 0 is also what an unfinished dialog has, so it is the visibility that shows the
    // wrong password left the login open.
    QVERIFY(frm.isVisible());
    QCOMPARE(frm.result(), 0);
    frm.findChild<QLineEdit*>("Edit1")->setText("abc");
    frm.findChild<QPushButton*>("BitBtn1")->click();
    QCOMPARE(frm.result(), int(QDialog::Accepted));
    QCOMPARE(frm.windowTitle(), QStringLiteral("正在登录....."));
    QCOMPARE(CurOperId, QStringLiteral("001"));
    QCOMPARE(CurOperName, QStringLiteral("张三"));
    QCOMPARE(dir.db().scalar("select eventcontent from syslog").toString(), QStringLiteral("【张三】登录！"));

    // Esc cancels.
    TLoginFrm again;
    again.show();
    QTest::keyClick(again.findChild<QLineEdit*>("Edit1"), Qt::Key_Escape);
    QCOMPARE(again.result(), int(QDialog::Rejected));
}

// The ways out are tried in turn: Esc with an empty field brings the error box, Esc and the close
// box with the right password do nothing, and the button accepts. The box count must still be 1
// after the second Esc, which shows that it is ignored without a message.
void TestLogin::lockScreenOnlyOpensWithThePassword()
{
    test::TestProgramDir dir;
    // Relies on a new database already holding operator 000; only the password changes.
    dir.db().exec("update operinfo set psw='pw' where operid='000'");
    CurOperId = "000";
    test::MsgBoxRecorder boxes;
    TLockSysFrm frm;
    frm.show();
    QTest::keyClick(frm.findChild<QLineEdit*>("LabeledEdit1"), Qt::Key_Escape);
    QVERIFY(frm.isVisible());
    QCOMPARE(boxes.calls().size(), 1);
    QCOMPARE(boxes.calls().first().text, QStringLiteral("操作员密码输入不正确！"));
    QCOMPARE(boxes.calls().first().caption, QStringLiteral("注意"));
    frm.findChild<QLineEdit*>("LabeledEdit1")->setText("pw");
    QTest::keyClick(frm.findChild<QLineEdit*>("LabeledEdit1"),
                    Qt::Key_Escape); // the right password with Esc does nothing
    QVERIFY(frm.isVisible());
    QCOMPARE(boxes.calls().size(), 1);
    frm.close(); // nor does the close box
    QVERIFY(frm.isVisible());
    frm.findChild<QPushButton*>("BitBtn1")->click();
    QVERIFY(!frm.isVisible());
    QCOMPARE(frm.result(), int(QDialog::Accepted));
}

void TestLogin::lockScreenCoversTheMainWindow()
{
    test::TestProgramDir dir;
    dir.db().exec("update operinfo set psw='pw' where operid='000'");
    CurOperId = "000";
    CurOperName = "系统管理员";
    // The rights are stored as one text with a CRLF between ids, so they are split into the list
    // that the rights checks use.
    RightsList = dir.db().scalar("select rights from operinfo where operid='000'").toString().split("\r\n");
    TForm1 w;
    w.showMaximized();
    // The lock is compared with this window's frame below, so the window has to be on screen
    // first.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Set on the callback's last line. A QVERIFY that fails inside the lambda leaves only the
    // lambda, and without a modal window it never runs; both leave this false.
    bool checked = false;
    test::whenModal([&](QWidget* dlg) {
        auto* lock = qobject_cast<TLockSysFrm*>(dlg);
        QVERIFY(lock);
        const Qt::WindowFlags f = lock->windowFlags();
        QVERIFY(!(f & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(f & Qt::WindowCloseButtonHint));
        QVERIFY(f & Qt::FramelessWindowHint);
        // frameGeometry includes the title bar and borders, so the lock must cover those as well
        // as the contents.
        QVERIFY(lock->geometry().contains(w.frameGeometry()));
        // Whatever the window manager does (its menu's minimise), the lock stays shown and
        // nothing of the main window shows until the password opens it.
        QVERIFY(!w.isVisible());
        // Adds the minimised bit to the present state, as a window manager would. The restore may
        // come with a later event, hence the QTRY_VERIFY, which keeps events running while it
        // waits.
        lock->setWindowState(lock->windowState() | Qt::WindowMinimized);
        QTRY_VERIFY(!lock->isMinimized());
        QVERIFY(lock->isVisible());
        QVERIFY(!w.isVisible());
        lock->findChild<QLineEdit*>("LabeledEdit1")->setText("pw");
        lock->findChild<QPushButton*>("BitBtn1")->click();
        checked = true;
    });
    // Returns after the callback has unlocked the screen; the main window must then be back, still
    // maximised.
    ShowLockScreen();
    QVERIFY(checked);
    QVERIFY(w.isVisible());
    QVERIFY(w.isMaximized());
}

void TestLogin::shiftChange()
{
    test::TestProgramDir dir;
    dir.db().execScript(
        "insert into operinfo(operid,opername,isoper,psw,rights) values('001','张三',1,'','101');");
    CurOperId = "000";
    CurOperName = "系统管理员";
    RightsList = dir.db().scalar("select rights from operinfo where operid='000'").toString().split("\r\n");
    TForm1 w;
    w.show();
    // Leaving the cashier page first makes both outcomes visible: a cancelled login stays on the
    // goods page, a completed one moves back.
    tp::test::mainPageButton(&w, "fcImageBtn4")->click();
    QVERIFY(w.command("系统设置")->isEnabled());
    // No answer is set for the question, and the shift change goes on to the login, so the
    // recorder's default lets it proceed.
    test::MsgBoxRecorder boxes;

    // A cancelled login keeps the previous operator.
    test::whenModal([](QWidget* dlg) { static_cast<QDialog*>(dlg)->reject(); });
    w.N25Click();
    QVERIFY(w.isVisible());
    QCOMPARE(w.statusPanel(0)->text(), QStringLiteral("当前操作员：系统管理员"));
    QCOMPARE(w.currentPage(), TForm1::GoodsPage);

    // A new operator without right 501 loses "系统设置" and lands on the cashier page.
    test::whenModal([](QWidget* dlg) {
        auto* login = qobject_cast<TLoginFrm*>(dlg);
        login->findChild<QComboBox*>("ComboBox1")
            ->setCurrentIndex(login->findChild<QComboBox*>("ComboBox1")->findData("001"));
        // This operator's stored password is empty, so an empty field is the right one.
        login->findChild<QLineEdit*>("Edit1")->clear();
        login->findChild<QPushButton*>("BitBtn1")->click();
    });
    w.N25Click();
    QCOMPARE(CurOperId, QStringLiteral("001"));
    QCOMPARE(w.statusPanel(0)->text(), QStringLiteral("当前操作员：张三"));
    QVERIFY(!w.command("系统设置")->isEnabled());
    // The new operator holds right 101 alone, so this command must be free of any right; otherwise
    // nobody could hand over the shift.
    QVERIFY(w.command("操作员交班")->isEnabled());
    QCOMPARE(w.currentPage(), TForm1::PosPage);
    // One question for each N25Click and no error box, so the empty password was accepted.
    QCOMPARE(boxes.calls().size(), 2); // the two questions "确定交班吗？"
    QCOMPARE(boxes.calls().first().text, QStringLiteral("确定交班吗？"));
}

QTEST_MAIN(TestLogin)
#include "test_login.moc"
