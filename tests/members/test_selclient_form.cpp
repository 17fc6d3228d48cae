/*
 * Checks the member picker dialog as a user would drive it, with real key and mouse events against
 * a database filled for the test. Each test makes its own program directory, adds three members to
 * it, puts a text in the search field, and then reads the grid, the focus or the dialog result.
 * The dialog finds its data without being handed a connection, so the directory has to exist
 * before the dialog is built. Key tests depend on the window being active, since keys go to the
 * widget that has the focus.
 */
#include "DataGrid.h"
#include "PickerControls.h"
#include "TSelClientFrm.h"
#include "TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using tp::test::pickerCancelButton;
using tp::test::pickerChooseButton;
using tp::test::pickerGrid;
using tp::test::pickerModel;
using tp::test::pickerMoreLabel;
using tp::test::pickerSearchEdit;

namespace
{

// The values fill :a, :b and :c in list order. The other columns are the same for each member, so
// a search can tell them apart only by id, name or short code.
void addMember(tp::Connection& db, const QString& id, const QString& name, const QString& jianma)
{
    db.exec(QStringLiteral("insert into memberinfo(memid,mcid,mlid,mname,jianma,sex,state,balance,isdef) "
                           "values(:a,'01','MV01',:b,:c,'男','正常',0,0)"),
            {id, name, jianma});
}

// The ids overlap on purpose: "1002" is also the tail of "11002", while "1234" shares only its
// first digit, so a search for 1002 must give two rows.
void addMembers(tp::Connection& db)
{
    addMember(db, "1002", "李四", "LS");
    addMember(db, "11002", "王五", "WW");
    addMember(db, "1234", "张三", "ZS");
}

// QVERIFY returns from this helper alone: on a timeout the test is marked failed, but the calling
// test runs on.
void showActive(QDialog& dlg)
{
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
}

// Keeps the row order of the grid, so comparing the list checks the sorting as well as the
// matches.
QStringList gridIds(const TSelClientFrm& dlg)
{
    QStringList out;
    for (int r = 0; r < pickerGrid(&dlg)->rowCount(); ++r)
        out << pickerGrid(&dlg)->value(r, QStringLiteral("memid")).toString();
    return out;
}

// The key goes to whatever has the focus, not to a named widget, so a test also proves where the
// focus went. Without an active window there may be no focus widget to send to.
void typeKey(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

// visualRect answers in viewport coordinates, which is why the clicks go to the viewport and not
// to the view. For a row that does not exist the index is invalid and the rectangle empty, so the
// click lands on the viewport with no row under it.
void doubleClick(QTableView* view, int row)
{
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestSelClientForm : public QObject
{
    Q_OBJECT
private slots:
    void searchAsTyped();
    void blankTextListsEveryMember();
    void choosing_data();
    void choosing();
    void emptyGridKeepsTheDialogOpen();
};

void TestSelClientForm::searchAsTyped()
{
    // Declared before the dialog, so it is destroyed after it and the database outlives the
    // window.
    tp::test::TestProgramDir dir;
    addMembers(dir.db());
    TSelClientFrm dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("选择客户"));
    // Set before the window is shown: the first listing must already be filtered by it.
    pickerSearchEdit(&dlg)->setText(QStringLiteral("1002"));
    showActive(dlg);
    QCOMPARE(gridIds(dlg), QStringList({"1002", "11002"}));
    QCOMPARE(pickerGrid(&dlg)->footerText(0), QStringLiteral("共：2个记录"));
    QCOMPARE(pickerGrid(&dlg)->frozenColumns(), 3);

    // A text that finds nothing, then typing searches again at once.
    pickerSearchEdit(&dlg)->setText(QStringLiteral("zz"));
    // Read with no wait after setText, so the search has to run within the text change itself.
    QCOMPARE(pickerGrid(&dlg)->rowCount(), 0);
    QCOMPARE(pickerGrid(&dlg)->footerText(0), QStringLiteral("共：0个记录"));
    pickerSearchEdit(&dlg)->clear();
    pickerSearchEdit(&dlg)->setFocus();
    // Lower case "z" finds 1234 through its code ZS, so the match ignores case.
    QTest::keyClicks(pickerSearchEdit(&dlg), QStringLiteral("z"));
    QCOMPARE(gridIds(dlg), QStringList{"1234"}); // 张三, ZS
    // Enter moves to the grid without choosing.
    typeKey(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), pickerGrid(&dlg)->view());
    QVERIFY(dlg.isVisible());
}

void TestSelClientForm::blankTextListsEveryMember()
{
    tp::test::TestProgramDir dir;
    addMembers(dir.db());
    TSelClientFrm dlg;
    pickerSearchEdit(&dlg)->setText(QStringLiteral("   "));
    showActive(dlg);
    // Ids sort as text, not as numbers: 11002 comes before 1234 because its second character is
    // smaller. Member 000 was not added here; it is in the new database already.
    QCOMPARE(gridIds(dlg), QStringList({"000", "1002", "11002", "1234"}));
    QVERIFY(pickerMoreLabel(&dlg)->isHidden());
}

void TestSelClientForm::choosing_data()
{
    // The word selects a branch in choosing(); one that matches no branch there closes the window.
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Enter in the grid") << "enter" << true;
    QTest::newRow("double click") << "dblclick" << true;
    QTest::newRow("选择") << "ok" << true;
    QTest::newRow("Esc") << "esc" << false;
    QTest::newRow("取消") << "cancel" << false;
    QTest::newRow("window closed") << "close" << false;
}

void TestSelClientForm::choosing()
{
    QFETCH(QString, way);
    QFETCH(bool, accepted);
    tp::test::TestProgramDir dir;
    addMembers(dir.db());
    TSelClientFrm dlg;
    pickerSearchEdit(&dlg)->setText(QStringLiteral("1002"));
    // Queued before exec(), which blocks until the dialog ends; the steps then run inside the
    // dialog's own event loop.
    QTimer::singleShot(0, &dlg, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // From the search field to the second row with the arrow keys.
        pickerSearchEdit(&dlg)->setFocus();
        typeKey(Qt::Key_Down);
        typeKey(Qt::Key_Down);
        // Row 1 is 11002, because the search for 1002 lists the exact id in row 0. The ids checked
        // at the end rest on this.
        QCOMPARE(pickerGrid(&dlg)->currentSourceRow(), 1);
        QTableView* view = pickerGrid(&dlg)->view();
        if (way == "enter")
            typeKey(Qt::Key_Return);
        else if (way == "dblclick")
            doubleClick(view, 1);
        else if (way == "ok")
            QTest::mouseClick(pickerChooseButton(&dlg), Qt::LeftButton);
        else if (way == "esc")
            typeKey(Qt::Key_Escape);
        else if (way == "cancel")
            QTest::mouseClick(pickerCancelButton(&dlg), Qt::LeftButton);
        else
            dlg.close();
        // reject() must come before QFAIL, which leaves the lambda at once; otherwise exec() would
        // wait on for the timer below.
        if (dlg.isVisible()) {
            dlg.reject();
            QFAIL("the dialog is still open");
        }
    });
    QTimer::singleShot(10000, &dlg, &QDialog::reject); // a failed step above must not hang the test
    const int result = dlg.exec();
    QCOMPARE(result == QDialog::Accepted, accepted);
    if (accepted) {
        QCOMPARE(dlg.selectedMemberId(), QStringLiteral("11002"));
        QCOMPARE(dlg.selectedMemberName(), QStringLiteral("王五"));
    }
}

void TestSelClientForm::emptyGridKeepsTheDialogOpen()
{
    tp::test::TestProgramDir dir;
    addMembers(dir.db());
    TSelClientFrm dlg;
    // None of the members has this character in the name, so the grid starts empty.
    pickerSearchEdit(&dlg)->setText(QStringLiteral("钱"));
    showActive(dlg);
    QCOMPARE(pickerGrid(&dlg)->rowCount(), 0);
    QTest::mouseClick(pickerChooseButton(&dlg), Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    pickerGrid(&dlg)->view()->setFocus();
    typeKey(Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    doubleClick(pickerGrid(&dlg)->view(), 0);
    QVERIFY(dlg.isVisible());
    // The arrow keys have no grid rows to go to.
    pickerSearchEdit(&dlg)->setFocus();
    typeKey(Qt::Key_Down);
    // The focus must stay in the search field, so the user can go on typing after a search without
    // matches.
    QCOMPARE(QApplication::focusWidget(), pickerSearchEdit(&dlg));
    QCOMPARE(dlg.selectedMemberId(), QString());
}

// The class with Q_OBJECT lives in this source file, so its moc output has to be included after
// it.
QTEST_MAIN(TestSelClientForm)
#include "test_selclient_form.moc"
