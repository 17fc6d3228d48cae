/*
 * Drives the goods picker dialog as a user would, with real key presses and mouse clicks, and
 * checks the grid, the focus and the result of the dialog. Each test first makes its own
 * TestProgramDir and fills its database with addShop, and only then builds a TSelGoodsFrm;
 * settings the dialog should pick up have to be in place before it is shown. The free functions at
 * the top find widgets, send input and read the grid back. Key presses go to whichever widget has
 * the focus, so a test shows and activates the dialog before it types.
 */
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "DataGrid.h"
#include "IniFile.h"
#include "PickerControls.h"
#include "RecordsetModel.h"
#include "TSelGoodsFrm.h"
#include "TSysSetCls.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

using tp::test::pickerCancelButton;
using tp::test::pickerChooseButton;
using tp::test::pickerGrid;
using tp::test::pickerModel;
using tp::test::pickerMoreLabel;
using tp::test::pickerSearchEdit;

namespace
{
// Widgets are looked up by object name, so renaming TV1 or CheckBox1 in the dialog breaks these
// two helpers at run time, not at compile time.
QTreeWidget* goodsTree(const QObject* dlg)
{
    return tp::test::findNamed<QTreeWidget>(dlg, "TV1");
}
QCheckBox* enterSearchBox(const QObject* dlg)
{
    return tp::test::findNamed<QCheckBox>(dlg, "CheckBox1");
}

// Barcode and spec stay empty, so in these tests a search text can only match through the id, the
// name or the short code. The values are bound in the order of the placeholders :a to :f.
void addGoods(tp::Connection& db, const QString& id, const QString& name, const QString& jianma,
              const QString& gcid, bool stockGoods, bool stopped = false)
{
    db.exec(QStringLiteral(
                "insert into goodsinfo(goodsid,goodsname,gjianma,barcode,gcid,unit,spec,saleprice,isstop,"
                "isingoods) values(:a,:b,:c,'',:d,'个','',10,:e,:f)"),
            {id, name, jianma, gcid, stopped ? 1 : 0, stockGoods ? 1 : 0});
}

// Categories 01 (with 0101) and 02; five goods that are not stopped, one that is.
void addShop(tp::Connection& db)
{
    db.execScript(
        QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('01','饮料','0');"
                       "insert into goodscategory(categoryid,category,parentid) values('0101','可乐','01');"
                       "insert into goodscategory(categoryid,category,parentid) values('02','日用','0');"));
    // The rows are chosen so that short texts tell them apart: "k" is in KKKL and BSKL, "kk" only
    // in KKKL, and "1" in the ids 1234, 2001 and 3001. Changing an id or a short code changes the
    // expected lists below.
    addGoods(db, "1234", "可口可乐", "KKKL", "0101", true);
    addGoods(db, "2001", "百事可乐", "BSKL", "0101", false);
    addGoods(db, "2002", "雪碧", "XB", "01", true);
    addGoods(db, "3001", "毛巾", "MJ", "02", true);
    // The stopped one is also stock goods in a category of its own kind, so its absence from a
    // list can only come from the stop flag.
    addGoods(db, "3002", "旧毛巾", "JMJ", "02", true, true);
    addGoods(db, "3003", "牙刷", "YS", "02", false);
}

// Makes a new object on each call with the path AppPath holds at that moment, so a check after a
// click reads the setting through a different object than the one that wrote it before.
tp::IniFile setupIni()
{
    return tp::IniFile(AppPath + QStringLiteral("setup.ini"));
}

// The focus checks need an active window: without one QApplication::focusWidget() is null. A
// failing QVERIFY here returns from this helper only; the test is marked as failed but the caller
// runs on.
void showActive(QDialog& dlg)
{
    dlg.show();
    dlg.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
}

// Sorted, so the comparisons say which goods are listed and nothing about the order of the rows.
// Expected lists have to be written in ascending order.
QStringList gridIds(const TSelGoodsFrm& dlg)
{
    QStringList out;
    for (int r = 0; r < pickerGrid(&dlg)->rowCount(); ++r)
        out << pickerGrid(&dlg)->value(r, QStringLiteral("goodsid")).toString();
    out.sort();
    return out;
}

// A double click as the mouse makes it: press and release, then the second press.
void doubleClick(QTableView* view, int row)
{
    // Column 1 is used to get a point inside the row. For a row that does not exist the index is
    // invalid and its rectangle empty, so the clicks reach the viewport without hitting a row; the
    // empty grid test relies on that.
    const QPoint at = view->visualRect(view->model()->index(row, 1)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

// Sends the key to the focused widget instead of a named one, so a key press also proves that the
// focus was where the test thinks it is.
void typeKey(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

// Searches the whole tree, not just the top level, and answers nullptr when no caption is equal.
// With equal captions the first one found wins, so the captions in addShop differ from each other.
QTreeWidgetItem* node(const TSelGoodsFrm& dlg, const QString& caption)
{
    const auto found = goodsTree(&dlg)->findItems(caption, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void clickNode(TSelGoodsFrm& dlg, QTreeWidgetItem* item)
{
    // A missing node fails here instead of crashing on the null pointer below. The return leaves
    // only this helper, so the caller's next comparison still runs.
    QVERIFY(item);
    // The click goes to the viewport because visualItemRect gives viewport coordinates. The item
    // has to be visible, which means its parents are expanded.
    QTest::mouseClick(goodsTree(&dlg)->viewport(), Qt::LeftButton, {},
                      goodsTree(&dlg)->visualItemRect(item).center());
}

} // namespace

// Qt Test runs the private slots one by one. A slot ending in _data is not a test itself: it fills
// the table for the slot of the same name, which then runs once for each row.
class TestSelGoodsForm : public QObject
{
    Q_OBJECT
private slots:
    void searchAsTyped();
    void fastKeysSearchAfterThePause();
    void searchOnEnterOnly();
    void enterSwitchStaysWhenTheSaveFails();
    void settingsReloadedWhenShown_data();
    void settingsReloadedWhenShown();
    void stockGoodsOnly();
    void categoryTree();
    void choosing_data();
    void choosing();
    void emptyGridKeepsTheDialogOpen();
    void arrowKeysGoToTheGrid();
};

void TestSelGoodsForm::searchAsTyped()
{
    tp::test::TestProgramDir dir;
    addShop(dir.db());
    TSelGoodsFrm dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("选择商品"));
    // Set before the dialog is shown, with blanks around it and in lower case: the first list must
    // already be filtered, by the trimmed text and without regard to case. "k" then gives KKKL and
    // BSKL.
    pickerSearchEdit(&dlg)->setText(QStringLiteral(" k "));
    showActive(dlg);
    QVERIFY(!enterSearchBox(&dlg)->isChecked());
    QCOMPARE(gridIds(dlg), QStringList({"1234", "2001"}));
    QCOMPARE(pickerGrid(&dlg)->footerText(0), QStringLiteral("合计："));
    QCOMPARE(pickerGrid(&dlg)->footerText(1), QStringLiteral("2个商品"));
    QVERIFY(pickerMoreLabel(&dlg)->isHidden());

    pickerSearchEdit(&dlg)->setFocus();
    // setText leaves the cursor at the end, so the key typed next makes "kk", which only KKKL
    // contains.
    pickerSearchEdit(&dlg)->setText(QStringLiteral("k"));
    QTest::keyClicks(pickerSearchEdit(&dlg), QStringLiteral("k"));
    // Retried rather than compared once, because a search after typing may wait for the typing
    // pause.
    QTRY_COMPARE(gridIds(dlg), QStringList{"1234"});
    QCOMPARE(pickerGrid(&dlg)->footerText(1), QStringLiteral("1个商品"));
}

// Keys that come faster than a search costs (a scanner) wait for the pause after them: the
// list then shows the whole text's matches, and Enter does not wait for the pause.
void TestSelGoodsForm::fastKeysSearchAfterThePause()
{
    tp::test::TestProgramDir dir;
    addShop(dir.db());
    // Each round builds a new dialog, so the pinned cost and the text of the first round do not
    // reach the second.
    for (bool enter : {false, true}) {
        TSelGoodsFrm dlg;
        showActive(dlg);
        QCOMPARE(pickerGrid(&dlg)->rowCount(), 5);
        // A search costs a minute here: every key after the first comes faster than it.
        dlg.pinSearchCost(60'000'000'000LL);
        pickerSearchEdit(&dlg)->setFocus();
        QTest::keyClicks(pickerSearchEdit(&dlg), QStringLiteral("1234"));
        // The first key searched at once; the three after it came too fast.
        QCOMPARE(gridIds(dlg), QStringList({"1234", "2001", "3001"}));
        if (enter) {
            // No waiting between this key and the comparison below: the list must hold the matches
            // of "1234" as soon as Enter has been handled.
            typeKey(Qt::Key_Return);
            QCOMPARE(gridIds(dlg), QStringList{"1234"});
            QCOMPARE(QApplication::focusWidget(), pickerGrid(&dlg)->view());
        } else {
            // Half the pause is too short for the delayed search, so the list must still be the
            // one for "1". Only the retried comparison after it gives the search time to run.
            QTest::qWait(TSelGoodsFrm::kTypingPauseMs / 2);
            QCOMPARE(gridIds(dlg), QStringList({"1234", "2001", "3001"}));
            QTRY_COMPARE(gridIds(dlg), QStringList{"1234"});
        }
    }
}

void TestSelGoodsForm::searchOnEnterOnly()
{
    tp::test::TestProgramDir dir;
    addShop(dir.db());
    // Written before the dialog is built, so the box can only be checked because the setting was
    // read.
    setupIni().writeBool(QStringLiteral("setup"), QStringLiteral("SelGoods"), true);
    {
        TSelGoodsFrm dlg;
        showActive(dlg);
        QVERIFY(enterSearchBox(&dlg)->isChecked());
        QCOMPARE(pickerGrid(&dlg)->rowCount(), 5);
        pickerSearchEdit(&dlg)->setFocus();
        QTest::keyClicks(pickerSearchEdit(&dlg), QStringLiteral("kk"));
        QCOMPARE(pickerGrid(&dlg)->rowCount(), 5); // typing does not search
        // The same key does two things here: it searches for "kk" and moves the focus to the grid.
        // It must not press the choose button, which is why the dialog is checked to be still
        // visible.
        typeKey(Qt::Key_Return);
        QCOMPARE(gridIds(dlg), QStringList{"1234"});
        QCOMPARE(QApplication::focusWidget(), pickerGrid(&dlg)->view());
        QVERIFY(dlg.isVisible());

        enterSearchBox(&dlg)->click(); // remembered at once
        QCOMPARE(setupIni().readString(QStringLiteral("setup"), QStringLiteral("SelGoods"), QString()),
                 QStringLiteral("0"));
    }
    TSelGoodsFrm again;
    showActive(again);
    QVERIFY(!enterSearchBox(&again)->isChecked());
    pickerSearchEdit(&again)->setFocus();
    QTest::keyClicks(pickerSearchEdit(&again), QStringLiteral("kk"));
    QTRY_COMPARE(gridIds(again), QStringList{"1234"});
    // Enter moves to the grid without closing the dialog.
    typeKey(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), pickerGrid(&again)->view());
    QVERIFY(again.isVisible());
}

// A switch the file cannot take goes back, so the box never shows what the file does not hold.
void TestSelGoodsForm::enterSwitchStaysWhenTheSaveFails()
{
    tp::test::TestProgramDir dir;
    addShop(dir.db());
    tp::test::SmallFilesystem fs(256);
    // Mounting a filesystem may not be possible on the machine that runs the tests; the test is
    // then skipped with the reason and does not fail.
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.whyNot()));
    tp::test::writeFileBytes(fs.path() + "setup.ini", "[setup]\nSelGoods=0\n");
    // The order matters: the file is written first, then the program path is moved to it and the
    // settings are reopened, and only after that is the dialog built.
    tp::setAppPath(fs.path());
    SysSet->reopen();
    TSelGoodsFrm dlg;
    showActive(dlg);
    QVERIFY(!enterSearchBox(&dlg)->isChecked());
    // Made read-only only after the dialog has been shown, so loading works and just the save
    // fails.
    QVERIFY(fs.setReadOnly(true));
    enterSearchBox(&dlg)->setChecked(true); // as a click leaves it, before the save
    // Called directly because setChecked does not emit clicked(), and because an exception must
    // not travel through Qt's event handling; here the macro can catch it.
    QVERIFY_THROWS_EXCEPTION(std::exception, dlg.CheckBox1Click());
    QVERIFY(!enterSearchBox(&dlg)->isChecked());
    QCOMPARE(tp::test::readFileBytes(fs.path() + "setup.ini"), QByteArray("[setup]\nSelGoods=0\n"));
    QVERIFY(fs.setReadOnly(false));
}

void TestSelGoodsForm::settingsReloadedWhenShown_data()
{
    QTest::addColumn<bool>("noStock");
    QTest::newRow("stock shown") << false;
    QTest::newRow("no stock column") << true;
}

void TestSelGoodsForm::settingsReloadedWhenShown()
{
    QFETCH(bool, noStock);
    tp::test::TestProgramDir dir;
    addShop(dir.db());
    // Memory and file are given opposite answers. For the row "no stock column" memory holds false
    // and the file true, so a dialog that used the value in memory would show the column and fail.
    SysSet->SelGoodsLoad = !noStock;
    TSelGoodsFrm dlg;
    // Changed in the file after the settings were loaded: the picker reads it again.
    setupIni().writeBool(QStringLiteral("setup"), QStringLiteral("SelGoodsLoad"), noStock);
    showActive(dlg);
    // The stock has to be gone in both places: the grid hides its column, and the model has no
    // such field, which shows that the query did not fetch it. The number of rows stays 5 either
    // way.
    const int col = pickerGrid(&dlg)->columnIndex(QStringLiteral("sumnum"));
    QCOMPARE(pickerGrid(&dlg)->column(col).visible, !noStock);
    QCOMPARE(pickerModel(&dlg)->fieldColumn(QStringLiteral("sumnum")) >= 0, !noStock);
    QCOMPARE(pickerGrid(&dlg)->rowCount(), 5);
}

void TestSelGoodsForm::stockGoodsOnly()
{
    tp::test::TestProgramDir dir;
    addShop(dir.db());
    TSelGoodsFrm dlg;
    // Tag 1 limits the picker to stock goods and is set before the first list is loaded on
    // showing. Of the five goods not stopped, 2001 and 3003 drop out.
    tp::setTag(&dlg, 1);
    showActive(dlg);
    QCOMPARE(gridIds(dlg), QStringList({"1234", "2002", "3001"}));
    // Category 01 with 0101 holds 1234, 2001 and 2002; 2001 is not stock goods. The limit must
    // hold for clicks in the tree as well as for the first list, and also after going back to the
    // root.
    clickNode(dlg, node(dlg, QStringLiteral("饮料")));
    QCOMPARE(gridIds(dlg), QStringList({"1234", "2002"}));
    clickNode(dlg, node(dlg, QStringLiteral("所有类别")));
    QCOMPARE(gridIds(dlg), QStringList({"1234", "2002", "3001"}));
}

void TestSelGoodsForm::categoryTree()
{
    tp::test::TestProgramDir dir;
    addShop(dir.db());
    TSelGoodsFrm dlg;
    // With this text the first list holds only 1234, so the longer lists below prove that a click
    // in the tree replaces the text search instead of narrowing it.
    pickerSearchEdit(&dlg)->setText(QStringLiteral("kk"));
    showActive(dlg);
    QCOMPARE(goodsTree(&dlg)->topLevelItemCount(), 1);
    QTreeWidgetItem* root = goodsTree(&dlg)->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("所有类别"));
    QVERIFY(root->isExpanded());
    QCOMPARE(root->childCount(), 2);
    QCOMPARE(node(dlg, QStringLiteral("可乐"))->parent()->text(0), QStringLiteral("饮料"));

    // A category with sub-categories: its goods and those below it.
    clickNode(dlg, node(dlg, QStringLiteral("饮料")));
    QCOMPARE(gridIds(dlg), QStringList({"1234", "2001", "2002"}));
    // A leaf: its own goods, never stopped ones.
    clickNode(dlg, node(dlg, QStringLiteral("日用")));
    QCOMPARE(gridIds(dlg), QStringList({"3001", "3003"}));
    // The root: every goods item, whatever the search text says.
    clickNode(dlg, root);
    QCOMPARE(gridIds(dlg), QStringList({"1234", "2001", "2002", "3001", "3003"}));
    QCOMPARE(pickerSearchEdit(&dlg)->text(), QStringLiteral("kk"));
}

// The text in the first column selects the branch in choosing(); "close" has no branch of its own
// and takes the last else.
void TestSelGoodsForm::choosing_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Enter in the grid") << "enter" << true;
    QTest::newRow("double click") << "dblclick" << true;
    QTest::newRow("选择") << "ok" << true;
    QTest::newRow("Esc") << "esc" << false;
    QTest::newRow("取消") << "cancel" << false;
    QTest::newRow("window closed") << "close" << false;
}

void TestSelGoodsForm::choosing()
{
    QFETCH(QString, way);
    QFETCH(bool, accepted);
    tp::test::TestProgramDir dir;
    addShop(dir.db());
    TSelGoodsFrm dlg;
    pickerSearchEdit(&dlg)->setText(QStringLiteral("可乐"));
    QString second;
    // exec() blocks, so the steps are queued before it and run inside its event loop. They capture
    // locals by reference, which is fine because exec() returns before those go out of scope.
    QTimer::singleShot(0, &dlg, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        pickerGrid(&dlg)->view()->setFocus();
        typeKey(Qt::Key_Down);
        // One Down ends on row 1, so the grid must have started on row 0. Taking the second row
        // tells a real choice from a default to the first.
        QCOMPARE(pickerGrid(&dlg)->currentSourceRow(), 1);
        second = pickerGrid(&dlg)->value(1, QStringLiteral("goodsid")).toString();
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
        if (dlg.isVisible()) {
            // Closed before QFAIL, because QFAIL returns from the lambda only and exec() would go
            // on waiting.
            dlg.reject();
            QFAIL("the dialog is still open");
        }
    });
    QTimer::singleShot(10000, &dlg, &QDialog::reject); // a failed step above must not hang the test
    const int result = dlg.exec();
    QCOMPARE(result == QDialog::Accepted, accepted);
    QCOMPARE(second, QStringLiteral("2001")); // rows by id: 1234, 2001
    if (accepted)
        QCOMPARE(dlg.selectedGoodsId(), second);
}

// With no row to choose, none of the three ways of accepting may close the dialog or leave an id
// behind. "咖啡" matches nothing in addShop.
void TestSelGoodsForm::emptyGridKeepsTheDialogOpen()
{
    tp::test::TestProgramDir dir;
    addShop(dir.db());
    TSelGoodsFrm dlg;
    pickerSearchEdit(&dlg)->setText(QStringLiteral("咖啡"));
    showActive(dlg);
    QCOMPARE(pickerGrid(&dlg)->rowCount(), 0);
    QCOMPARE(pickerGrid(&dlg)->footerText(1), QStringLiteral("0个商品"));
    QTest::mouseClick(pickerChooseButton(&dlg), Qt::LeftButton);
    QVERIFY(dlg.isVisible());
    pickerGrid(&dlg)->view()->setFocus();
    typeKey(Qt::Key_Return);
    QVERIFY(dlg.isVisible());
    doubleClick(pickerGrid(&dlg)->view(), 0);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.selectedGoodsId(), QString());
}

void TestSelGoodsForm::arrowKeysGoToTheGrid()
{
    tp::test::TestProgramDir dir;
    addShop(dir.db());
    TSelGoodsFrm dlg;
    pickerSearchEdit(&dlg)->setText(QStringLiteral("咖啡"));
    showActive(dlg);
    pickerSearchEdit(&dlg)->setFocus();
    typeKey(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), pickerSearchEdit(&dlg)); // nothing to go to

    // Now 1234 and 2001 match, so the same key that stayed in the search text before has a row to
    // go to.
    pickerSearchEdit(&dlg)->setText(QStringLiteral("可乐"));
    pickerSearchEdit(&dlg)->setFocus();
    typeKey(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), pickerGrid(&dlg)->view());
    goodsTree(&dlg)->setFocus();
    // From the tree too the arrow keys lead to the grid; Up does not move inside the tree.
    typeKey(Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), pickerGrid(&dlg)->view());
}

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included below it.
// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TestSelGoodsForm)
#include "test_selgoods_form.moc"
