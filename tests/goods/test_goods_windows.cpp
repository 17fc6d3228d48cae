/*
 * Drives the goods windows of the shop program (editor, lists, promotions, exchange goods,
 * categories, price change, main page) through their real controls, then checks the message boxes
 * shown and the rows left in the database. Each test starts with a Fixture, which supplies a
 * database, a message box recorder and full operator rights, and builds its windows after that.
 * Controls are looked up by object name. The tag set on an editor before show() picks its mode, 0
 * to add and 1 to edit. Modal windows are handled by a callback given to whenModal before the call
 * that opens them.
 */
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "CategoryTrees.h"
#include "DataGrid.h"
#include "ReportPreview.h"
#include "Schema.h"
#include "Shop.h"
#include "TATCurrencyEdit.h"
#include "TChgGoodsMngFrm.h"
#include "TForm1.h"
#include "TGoodsAxtionMngFrm.h"
#include "TGoodsCPFrm.h"
#include "TGoodsEditFrm.h"
#include "TGoodsMngFrame.h"
#include "TGoodsMngFrm.h"
#include "TGoodsTypeMngFrm.h"
#include "TSysSetCls.h"
#include "TZemLabeledEdit.h"
#include "TZemNumEdit.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace
{

// The state each test starts from. The database directory is declared before the box recorder, so
// it is built first and destroyed last. A test makes its Fixture ahead of its windows, because
// they work from the globals and the rows set here.
struct Fixture {
    tp::test::TestProgramDir dir;
    tp::test::MsgBoxRecorder boxes;

    Fixture()
    {
        // CurOperId and RightsList are globals that outlive a test. Assigning the whole list gives
        // back any right an earlier test removed.
        CurOperId = QStringLiteral("000");
        RightsList = tp::Schema::rightIds();
        auto& db = dir.db();
        // One top category, G01 under parent '0', and one child, G0101. Tests that expect the next
        // free ids count on just these two: G02 at the top and G0102 below G01.
        db.exec(QStringLiteral(
            "insert into goodscategory(categoryid,category,parentid) values('G01','食品','0')"));
        db.exec(QStringLiteral(
            "insert into goodscategory(categoryid,category,parentid) values('G0101','饮料','G01')"));
    }
    tp::Connection& db() { return dir.db(); }
    QVariant scalar(const QString& sql) { return db().scalar(sql); }
};

// Finds a control at any depth below w by its object name and type. A missing one ends the whole
// test program through qFatal, so callers can use the result without a null check, also inside
// modal callbacks.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// Fills the id, the name and a sale price of 5, and leaves the category to the caller. Checks on
// the lowest price rely on that 5.
void fillGoods(QWidget* dlg, const QString& id, const QString& name)
{
    child<TZemLabeledEdit>(dlg, "edtGoodsid")->setText(id);
    child<TZemLabeledEdit>(dlg, "edtName")->setText(name);
    child<TATCurrencyEdit>(dlg, "atceSaleprice")->setValue(5);
}

// Goods C0000, C0001, … in category G0101.
void addNumberedGoods(tp::Connection& db, int count)
{
    tp::inTransaction(db, [&] {
        // The number is padded to four digits, so text order equals number order up to C9999. That
        // is why source row 321 of a list can be expected to hold C0321.
        for (int i = 0; i < count; ++i)
            db.exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,gcid) values(:a,:b,'G0101')"),
                    {QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i)});
    });
}

} // namespace

// Each private slot is a test of its own, run by Qt Test. A failed QCOMPARE or QVERIFY returns
// from the function it stands in, so inside a modal callback it leaves the callback, not the test,
// though the test is still marked as failed.
class TestGoodsWindows : public QObject
{
    Q_OBJECT

private slots:
    // Walks the editor in add mode through its refusals one at a time, then a good save, the state
    // left for the next goods item, and a repeated id.
    void editorAddsInARowAndKeepsCategoryUnitAndStockFlag()
    {
        Fixture f;
        TGoodsEditFrm dlg;
        tp::setTag(&dlg, 0);
        dlg.show();
        auto* save = child<QPushButton>(&dlg, "BitBtn1");
        auto* combo = child<TreeCombo>(&dlg, "fcTreeCombo1");

        // The check order: category, id, lowest price.
        save->click();
        QCOMPARE(f.boxes.lastText(), QStringLiteral("请选择商品类别！"));
        QVERIFY(combo->selectId(QStringLiteral("G0101")));
        save->click();
        QCOMPARE(f.boxes.lastText(), QStringLiteral("请填写商品编号！"));
        fillGoods(&dlg, QStringLiteral("A1"), QStringLiteral("可口可乐"));
        // One cent above the sale price of 5 that fillGoods set, the smallest step that must be
        // refused. The equal value 5 further down is accepted.
        child<TATCurrencyEdit>(&dlg, "LowestPrice")->setValue(5.01);
        save->click();
        QCOMPARE(f.boxes.lastText(), QStringLiteral("商品最低售价不能大于商品售价！"));
        // None of the three refused saves may have left a row behind.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from goodsinfo")).toInt(), 0);

        child<TATCurrencyEdit>(&dlg, "LowestPrice")->setValue(5);
        // The short code is filled from the name: 可口可乐 gives KKKL, one letter for each character.
        QCOMPARE(child<TZemLabeledEdit>(&dlg, "edtJM")->text(), QStringLiteral("KKKL"));
        child<TZemLabeledEdit>(&dlg, "edtUnit")->setText(QStringLiteral("瓶"));
        // In add mode the cost follows the purchase price.
        child<TATCurrencyEdit>(&dlg, "atceInprice")->setValue(3.2);
        QCOMPARE(child<TATCurrencyEdit>(&dlg, "ATCurrencyEdit1")->value(), 3.2);
        // Emptied so that the next check proves a successful add shows no message at all. The
        // window staying visible is then the sign that it waits for another item.
        f.boxes.clear();
        save->click();
        QVERIFY(f.boxes.calls().isEmpty());
        QVERIFY(dlg.isVisible());
        // The columns are joined into one string: A1, KKKL, G0101, 瓶, 3.2 and the stock flag 1.
        // The last "1" is therefore the flag and not a digit of the cost.
        QCOMPARE(f.scalar(QStringLiteral(
                              "select goodsid||gjianma||gcid||unit||costprice||isingoods from goodsinfo"))
                     .toString(),
                 QStringLiteral("A1KKKLG0101瓶3.21"));
        // Cleared for the next one, but the category, the unit and the stock-goods flag.
        QVERIFY(child<TZemLabeledEdit>(&dlg, "edtGoodsid")->text().isEmpty());
        QVERIFY(child<TZemLabeledEdit>(&dlg, "edtName")->text().isEmpty());
        QCOMPARE(child<TZemLabeledEdit>(&dlg, "edtUnit")->text(), QStringLiteral("瓶"));
        QVERIFY(child<QCheckBox>(&dlg, "CheckBox2")->isChecked());
        QCOMPARE(combo->currentId(), QStringLiteral("G0101"));

        // The lower-case a1 has to clash with the stored A1, so ids are compared without regard to
        // case. The category was kept by the editor, so this save gets past the category check
        // without a new choice.
        fillGoods(&dlg, QStringLiteral("a1"), QStringLiteral("雪碧"));
        save->click();
        QCOMPARE(f.boxes.lastText(), QStringLiteral("此商品编号已存在！"));
    }

    // Covers two settings together: the question asked on a repeated name, and the id the editor
    // fills in by itself.
    void editorAsksOnADuplicateNameAndNumbersGoodsWhenAsked()
    {
        Fixture f;
        f.db().exec(
            QStringLiteral("insert into goodsinfo(goodsid,goodsname,gcid) values('A1','可乐','G01')"));
        // Both switches are set before the editor is built, so that its first id is already
        // numbered when it is shown.
        SysSet->bCheckGoodsName = true;
        SysSet->bAutoGno = true;
        TGoodsEditFrm dlg;
        tp::setTag(&dlg, 0);
        dlg.show();
        auto* id = child<TZemLabeledEdit>(&dlg, "edtGoodsid");
        bool number = false;
        // The converted value is dropped; what counts is the flag, which tells whether the id box
        // holds a plain number.
        id->text().toUInt(&number);
        QVERIFY(number);
        QVERIFY(child<TreeCombo>(&dlg, "fcTreeCombo1")->selectId(QStringLiteral("G01")));
        child<TZemLabeledEdit>(&dlg, "edtName")->setText(QStringLiteral("可乐"));
        // The answer is queued before the click because the question is asked while the click is
        // still running. It serves one question; the second save below gets Yes without queuing
        // anything.
        f.boxes.setNextAnswer(QMessageBox::No);
        child<QPushButton>(&dlg, "BitBtn1")->click();
        QCOMPARE(f.boxes.lastText(), QStringLiteral("此商品名称已存在，是否继续？"));
        // Answering No must leave just the row inserted at the start.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from goodsinfo")).toInt(), 1);
        child<QPushButton>(&dlg, "BitBtn1")->click(); // Yes goes on
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from goodsinfo where goodsname='可乐'")).toInt(),
                 2);
        // toUInt writes the flag again, so the true left from the first check cannot hide an empty
        // or non-numeric id here.
        id->text().toUInt(&number);
        QVERIFY(number); // a fresh number for the next one
        SysSet->bCheckGoodsName = false;
        SysSet->bAutoGno = false;
    }

    // Follows one goods item through edit mode: loading, the locked cost, a refused id change and
    // an accepted one.
    void editorEditsWithCostFlagAndIdChange()
    {
        Fixture f;
        // The stored short code XX does not fit the name, so the box shows whether the code was
        // loaded or made again. Cost 2.5 differs from purchase price 2, which keeps the two apart
        // in later checks.
        f.db().exec(QStringLiteral(
            "insert into goodsinfo(goodsid,goodsname,gjianma,gcid,inprice,saleprice,costprice) "
            "values('OLD','可乐','XX','G01',2,5,2.5)"));
        f.db().exec(
            QStringLiteral("insert into goodsinfo(goodsid,goodsname,gcid) values('TAKEN','别的','G01')"));
        {
            TGoodsEditFrm dlg;
            // The mode and the id of the goods to edit are both in place before show(); right
            // after it the boxes already hold the stored values.
            tp::setTag(&dlg, 1);
            dlg.EditGoodsId = QStringLiteral("OLD");
            dlg.show();
            // The short code is made anew from the name.
            QCOMPARE(child<TZemLabeledEdit>(&dlg, "edtJM")->text(), QStringLiteral("KL"));
            auto* cost = child<TATCurrencyEdit>(&dlg, "ATCurrencyEdit1");
            QCOMPARE(cost->value(), 2.5);
            // Editing the purchase price leaves the cost in edit mode.
            child<TATCurrencyEdit>(&dlg, "atceInprice")->setValue(4);
            QCOMPARE(cost->value(), 2.5);
            QVERIFY(!cost->isEnabled());
            // F12 pressed in the name box switches the cost box between locked and open.
            QTest::keyClick(child<TZemLabeledEdit>(&dlg, "edtName"), Qt::Key_F12);
            QVERIFY(cost->isEnabled());
            // This 9 is entered while the box is open but must not reach the database, since the
            // box is locked again before saving. The final check expects 2.5.
            cost->setValue(9);
            QTest::keyClick(child<TZemLabeledEdit>(&dlg, "edtName"), Qt::Key_F12);
            QVERIFY(!cost->isEnabled()); // flag 0: the cost is not written

            // Ticking this box brings up the warning about changing the id; the new id is then
            // typed into ZemLabeledEdit1.
            child<QCheckBox>(&dlg, "CheckBox4")->click();
            QCOMPARE(f.boxes.lastText(),
                     QStringLiteral("如果修改商品编号那么此商品以前所使用编号的业务也将改变！"));
            child<TZemLabeledEdit>(&dlg, "ZemLabeledEdit1")->setText(QStringLiteral("TAKEN"));
            child<QPushButton>(&dlg, "BitBtn1")->click();
            QCOMPARE(f.boxes.lastText(), QStringLiteral("此商品编号已存在！"));
            QVERIFY(dlg.isVisible());
            // The refused save must not be half done: the purchase price typed as 4 is still 2 in
            // the database.
            QCOMPARE(f.scalar(QStringLiteral("select inprice from goodsinfo where goodsid='OLD'")).toDouble(),
                     2.0);

            child<TZemLabeledEdit>(&dlg, "ZemLabeledEdit1")->setText(QStringLiteral("NEW"));
            child<QPushButton>(&dlg, "BitBtn1")->click();
            QCOMPARE(f.boxes.lastText(), QStringLiteral("数据保存完成！"));
            QVERIFY(!dlg.isVisible());
        }
        // Finding the row under NEW proves the id change. The string reads KL (the new short
        // code), 4.0 (the changed purchase price), a slash, and 2.5 (the old cost, not the 9).
        QCOMPARE(f.scalar(QStringLiteral(
                              "select gjianma||inprice||'/'||costprice from goodsinfo where goodsid='NEW'"))
                     .toString(),
                 QStringLiteral("KL4.0/2.5"));
    }

    // Checks the goods list's buttons against the operator's rights, then prints through the
    // preview and exports to a text file.
    void listAppliesRightsPrintsAndExportsEveryMatch()
    {
        Fixture f;
        for (int i = 0; i < 3; ++i)
            f.db().exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,gcid) values(:a,:b,'G0101')"),
                        {QStringLiteral("B%1").arg(i), QStringLiteral("商品%1").arg(i)});
        // Rights are taken away before the window is built, so it comes up with its buttons
        // already set by them.
        RightsList.removeAll(QStringLiteral("303"));
        RightsList.removeAll(QStringLiteral("316"));
        TGoodsMngFrm list;
        list.show();
        QVERIFY(!child<QToolButton>(&list, "ToolButton3")->isEnabled());
        QVERIFY(!child<QToolButton>(&list, "ToolButton8")->isEnabled());
        QVERIFY(child<QToolButton>(&list, "ToolButton2")->isEnabled());
        auto* grid = child<tp::DataGrid>(&list, "DBGridEh1");
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->footerText(0), QStringLiteral("共有：3种商品"));

        const QString pdf = f.dir.file(QStringLiteral("list.pdf"));
        int pages = 0;
        // Registered before the click, because the click does not return until the preview is
        // closed. The page count is carried out through the captured variable; if the window is no
        // preview, it stays 0 and the check after the click fails as well.
        tp::test::whenModal([&](QWidget* w) {
            auto* preview = qobject_cast<tp::ReportPreview*>(w);
            QVERIFY(preview);
            pages = preview->pageCount();
            preview->report().exportPdf(pdf);
        });
        child<QToolButton>(&list, "ToolButton4")->click();
        QCOMPARE(pages, 1);
        QVERIFY(QFile(pdf).size() > 0);

        const QString txt = f.dir.file(QStringLiteral("goods.txt"));
        tp::test::DialogScript dialogs;
        // Queued in advance for the same reason: the file dialog asks for its name during the
        // click.
        dialogs.answerNext(txt, 2);
        // The right behind this button was removed above, and Qt ignores click() on a disabled
        // button. Enabling it by hand lets the export itself be tested.
        child<QToolButton>(&list, "ToolButton8")->setEnabled(true);
        child<QToolButton>(&list, "ToolButton8")->click();
        QFile file(txt);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // The last of the three names, 商品0 to 商品2, so an export that stops early is noticed.
        QVERIFY(text.contains(QStringLiteral("商品2")));
    }

    // Uses 450 rows to show that the row count, the footer, a refresh and the export work on the
    // whole result and not on a first part of it.
    void longListPagesKeepsItsRowAndExportsEveryMatch()
    {
        Fixture f;
        addNumberedGoods(f.db(), 450);
        TGoodsMngFrm list;
        list.show();
        auto* grid = child<tp::DataGrid>(&list, "DBGridEh1");
        QCOMPARE(grid->rowCount(), 450);
        QCOMPARE(grid->footerText(0), QStringLiteral("共有：450种商品"));
        // A row far down the list. After the refresh the current row must still be the goods item
        // C0321, so a jump back to the top would be caught.
        grid->setCurrentSourceRow(321);
        list.RefreshGoodsList(QString());
        QCOMPARE(grid->currentValue(QStringLiteral("goodsid")).toString(), QStringLiteral("C0321"));

        const QString txt = f.dir.file(QStringLiteral("all.txt"));
        tp::test::DialogScript dialogs;
        dialogs.answerNext(txt, 2);
        child<QToolButton>(&list, "ToolButton8")->click();
        QFile file(txt);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        // Numbering starts at 0, so C0449 is the last of the 450 goods.
        QVERIFY(text.contains(QStringLiteral("C0449")));
        QCOMPARE(text.count(QStringLiteral("商品")), 450 + 3); // every row and three column titles
    }

    // The printed goods list shows a 13-digit barcode whole, a name too long for its column
    // cut with "…", and prices in the money format (18.40 beside 13.63).
    void printedListKeepsBarcodesAndFormatsMoney()
    {
        Fixture f;
        // The name is 12 characters repeated 8 times, 96 in all, far wider than its column. The
        // price 18.4 has one decimal, so that finding 18.40 proves the money format was applied.
        f.db().exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,barcode,gcid,inprice,saleprice) "
                                   "values('B1',:name,'6901234567892','G0101',18.4,13.63)"),
                    {QStringLiteral("进口特级初榨橄榄油家庭装").repeated(8)});
        TGoodsMngFrm list;
        list.show();
        auto* grid = child<tp::DataGrid>(&list, "DBGridEh1");
        QCOMPARE(grid->rowCount(), 1);
        const QString pdf = f.dir.file(QStringLiteral("goods.pdf"));
        // Builds the report straight from the grid and writes it to a PDF without a preview, then
        // reads the text back from the file.
        grid->printReport(QStringLiteral("商品基础资料")).exportPdf(pdf);
        const QString text = tp::test::pdfText(pdf);
        // QVERIFY2 puts the extracted text into the failure message, which shows what was really
        // printed.
        QVERIFY2(text.contains(QStringLiteral("6901234567892")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("18.40")) && text.contains(QStringLiteral("13.63")),
                 qPrintable(text));
        // The first nine characters of the name must survive, followed somewhere by the ellipsis,
        // U+2026.
        QVERIFY2(text.contains(QStringLiteral("进口特级初榨橄榄油")) && text.contains(QChar(0x2026)),
                 qPrintable(text));
    }

    void listKeepsTheRowItsEditorSaved()
    {
        Fixture f;
        addNumberedGoods(f.db(), 300);
        TGoodsMngFrm list;
        list.show();
        auto* grid = child<tp::DataGrid>(&list, "DBGridEh1");
        // Starts on a row other than the one to be saved, so the current row has to move for the
        // test to pass.
        grid->setCurrentSourceRow(3);
        // Added in the editor: the list refreshes and the new goods item is the current row.
        tp::test::whenModal([&](QWidget* dlg) {
            QVERIFY(child<TreeCombo>(dlg, "fcTreeCombo1")->selectId(QStringLiteral("G0101")));
            // C0250A sorts between C0250 and C0251, in the middle of the list, so landing on the
            // first or last row does not pass by luck.
            fillGoods(dlg, QStringLiteral("C0250A"), QStringLiteral("新品"));
            child<QPushButton>(dlg, "BitBtn1")->click();
            // Checked while the editor is still open: the list behind it has already been read
            // again, 300 rows plus the new one.
            QCOMPARE(grid->rowCount(), 301);
            QCOMPARE(grid->currentValue(QStringLiteral("goodsid")).toString(), QStringLiteral("C0250A"));
            // In add mode a save leaves the editor open, so BitBtn2 is used to close it and let
            // OpenGoodsEditor return.
            child<QPushButton>(dlg, "BitBtn2")->click();
        });
        list.OpenGoodsEditor(0);
        QCOMPARE(grid->currentValue(QStringLiteral("goodsid")).toString(), QStringLiteral("C0250A"));
    }

    // Rights 310 and 312 stay and 311 is removed; only the middle one of the three buttons may be
    // disabled.
    void exchangeListFollowsItsRights()
    {
        Fixture f;
        RightsList.removeAll(QStringLiteral("311"));
        TChgGoodsMngFrm list;
        list.show();
        QCOMPARE(tp::tagOf(child<QToolButton>(&list, "ToolButton1")), 310);
        QVERIFY(child<QToolButton>(&list, "ToolButton1")->isEnabled());
        QVERIFY(!child<QToolButton>(&list, "ToolButton2")->isEnabled());
        QCOMPARE(tp::tagOf(child<QToolButton>(&list, "ToolButton3")), 312);
        QVERIFY(child<QToolButton>(&list, "ToolButton3")->isEnabled());
    }

    // The small lists keep the row their editor saved, while the editor is open and after.
    void exchangeAndPromotionListsKeepTheRowTheirEditorSaved()
    {
        // Works through the exchange goods first and the promotions second, each with an add and
        // then an edit.
        Fixture f;
        for (int i = 0; i < 5; ++i)
            f.db().exec(QStringLiteral("insert into changegoodsinfo(goodsid,goodsname,curnum,cintegral) "
                                       "values(:a,'礼品',1,10)"),
                        {QStringLiteral("E%1").arg(i)});
        TChgGoodsMngFrm gifts;
        gifts.show();
        auto* grid = child<tp::DataGrid>(&gifts, "DBGridEh1");
        grid->setCurrentSourceRow(4);
        tp::test::whenModal([&](QWidget* dlg) {
            // E2A belongs between E2 and E3, while the current row before the add is the last one,
            // E4.
            child<TZemLabeledEdit>(dlg, "edtGoodsid")->setText(QStringLiteral("E2A"));
            child<TZemLabeledEdit>(dlg, "edtName")->setText(QStringLiteral("新礼品"));
            child<QPushButton>(dlg, "BitBtn1")->click();
            QCOMPARE(grid->currentValue(QStringLiteral("goodsid")).toString(), QStringLiteral("E2A"));
            child<QPushButton>(dlg, "BitBtn2")->click();
        });
        gifts.OpenEditor(0);
        QCOMPARE(grid->currentValue(QStringLiteral("goodsid")).toString(), QStringLiteral("E2A"));
        grid->setCurrentSourceRow(1);
        tp::test::whenModal([&](QWidget* dlg) {
            // A gift's points beyond the number limit are refused, not stored as 0.
            auto* points = child<TZemNumEdit>(dlg, "cneIntegral");
            // Twenty digits go in as text, as a user would paste them, since no number type used
            // by setValue could carry them exactly.
            points->setText(QStringLiteral("99999999999999999999"));
            child<QPushButton>(dlg, "BitBtn1")->click();
            QCOMPARE(f.boxes.lastText(), QStringLiteral("兑换积分太大！"));
            // The refused save leaves the editor open, so the same window can be corrected and
            // saved again.
            points->setValue(30);
            child<QPushButton>(dlg, "BitBtn1")->click();
        });
        gifts.OpenEditor(1);
        QCOMPARE(grid->currentValue(QStringLiteral("goodsid")).toString(), QStringLiteral("E1"));
        // The stored value must be the corrected 30, neither the starting 10 nor a 0 left by the
        // refused text.
        QCOMPARE(
            f.scalar(QStringLiteral("select cintegral from changegoodsinfo where goodsid='E1'")).toDouble(),
            30.0);

        f.db().exec(
            QStringLiteral("insert into goodsinfo(goodsid,goodsname,saleprice) values('A','可乐',3)"));
        // Four promotions alike in goods, dates and price, so the id is what tells one from
        // another in the checks below.
        for (int i = 0; i < 4; ++i)
            f.db().exec(QStringLiteral("insert into goodsactionlog(goodsid,actionbegin,actionend,actionprice,"
                                       "isrebate,operid) values('A','2000-01-01','2999-12-31',2,0,'000')"));
        TGoodsAxtionMngFrm promotions;
        promotions.show();
        auto* list = child<tp::DataGrid>(&promotions, "DBGridEh1");
        QCOMPARE(list->rowCount(), 4);
        list->setCurrentSourceRow(0);
        tp::test::whenModal([&](QWidget* dlg) {
            child<TZemLabeledEdit>(dlg, "ZemLabeledEdit1")->setText(QStringLiteral("A"));
            // 1.5 differs from the price 2 of the four existing rows, so the current row can be
            // recognised as the new one.
            child<TATCurrencyEdit>(dlg, "ATCurrencyEdit1")->setValue(1.5);
            child<QPushButton>(dlg, "BitBtn1")->click();
            QCOMPARE(list->rowCount(), 5);
            QCOMPARE(list->currentValue(QStringLiteral("actionprice")).toDouble(), 1.5);
            child<QPushButton>(dlg, "BitBtn2")->click();
        });
        promotions.OpenEditor(0);
        QCOMPARE(list->currentValue(QStringLiteral("actionprice")).toDouble(), 1.5);
        list->setCurrentSourceRow(2);
        // The id is noted while row 2 is current. After the edit the list must stand on this very
        // id, even though its price has changed and its neighbours look the same.
        const QString edited = list->currentValue(QStringLiteral("id")).toString();
        list->setCurrentSourceRow(0);
        tp::test::whenModal([&](QWidget* dlg) {
            child<TATCurrencyEdit>(dlg, "ATCurrencyEdit1")->setValue(0.5);
            child<QPushButton>(dlg, "BitBtn1")->click();
        });
        // The callback above runs when the editor opens, not when it is registered, so choosing
        // the row after it is still in time.
        list->setCurrentSourceRow(2);
        promotions.OpenEditor(1);
        QCOMPARE(list->currentValue(QStringLiteral("id")).toString(), edited);
        QCOMPARE(list->currentValue(QStringLiteral("actionprice")).toDouble(), 0.5);
    }

    void categoryEditorIdsFollowTheParent()
    {
        Fixture f;
        TGoodsTypeMngFrm window;
        window.show();
        {
            // This editor lives in its own block, so it is gone before the edit-mode editor below
            // is built.
            TEdtGoodsTypeFrm editor(&window);
            tp::setTag(&editor, 0);
            editor.show();
            auto* id = child<TZemLabeledEdit>(&editor, "txtID");
            // With G01 as the single top category the next free id is G02. Choosing G01 as parent
            // turns it into G0102, the number after its child G0101.
            QCOMPARE(id->text(), QStringLiteral("G02"));
            QVERIFY(child<TreeCombo>(&editor, "fcTreeCombo1")->selectId(QStringLiteral("G01")));
            QCOMPARE(id->text(), QStringLiteral("G0102"));
            child<TZemLabeledEdit>(&editor, "edtName")->setText(QStringLiteral("零食"));
            child<QPushButton>(&editor, "BitBtn1")->click();
            QVERIFY(editor.isVisible());
            QCOMPARE(id->text(), QStringLiteral("G0103")); // the next sibling, the parent kept
            QCOMPARE(f.scalar(QStringLiteral("select parentid from goodscategory where categoryid='G0102'"))
                         .toString(),
                     QStringLiteral("G01"));
            // A typed id of the wrong form is refused with a message.
            id->setText(QStringLiteral("G0301"));
            child<TZemLabeledEdit>(&editor, "edtName")->setText(QStringLiteral("乱码"));
            child<QPushButton>(&editor, "BitBtn1")->click();
            QVERIFY(f.boxes.lastText().startsWith(QStringLiteral("类别编号应为G01")));
        }
        // Edit mode: the category itself cannot become its parent.
        auto* tree = child<QTreeWidget>(&window, "VST");
        // Searches column 1 of the tree, which holds the ids, at every depth. The item must exist,
        // since first() on an empty list is not allowed.
        tree->setCurrentItem(
            tree->findItems(QStringLiteral("G01"), Qt::MatchExactly | Qt::MatchRecursive, 1).first());
        TEdtGoodsTypeFrm editor(&window);
        tp::setTag(&editor, 1);
        // The editor takes its id, name and parent from the focused row, so the row is made
        // current first and the values are handed over before show().
        editor.editCategory(window.focusedId(), window.focusedName(), window.focusedParentId());
        editor.show();
        QCOMPARE(child<TZemLabeledEdit>(&editor, "txtID")->text(), QStringLiteral("G01"));
        // selectId still returns true for the forbidden choice. The refusal shows in the message
        // and in the parent box, which ends up empty.
        QVERIFY(child<TreeCombo>(&editor, "fcTreeCombo1")->selectId(QStringLiteral("G01")));
        QCOMPARE(f.boxes.lastText(), QStringLiteral("所属类别不能与类别相同！"));
        QVERIFY(child<TreeCombo>(&editor, "fcTreeCombo1")->currentId().isEmpty());
    }

    // The category list gives its editor the category and keeps the row the editor saved current.
    void categoryListKeepsTheRowItsEditorSaved()
    {
        Fixture f;
        TGoodsTypeMngFrm window;
        window.show();
        // First an add: with no parent chosen the new category becomes G02, and the tree must
        // already focus it while the editor is open.
        tp::test::whenModal([&](QWidget* dlg) {
            child<TZemLabeledEdit>(dlg, "edtName")->setText(QStringLiteral("日用"));
            child<QPushButton>(dlg, "BitBtn1")->click();
            QCOMPARE(window.focusedId(), QStringLiteral("G02"));
        });
        window.OpenCategoryEditor(0);
        auto* tree = child<QTreeWidget>(&window, "VST");
        tree->setCurrentItem(
            tree->findItems(QStringLiteral("G0101"), Qt::MatchExactly | Qt::MatchRecursive, 1).first());
        // Read from the list before the editor opens, so the callback can compare the editor's
        // name box with what the list showed.
        const QString name = window.focusedName();
        tp::test::whenModal([&](QWidget* dlg) {
            QCOMPARE(child<TZemLabeledEdit>(dlg, "txtID")->text(), QStringLiteral("G0101"));
            QCOMPARE(child<TZemLabeledEdit>(dlg, "edtName")->text(), name);
            QCOMPARE(child<TreeCombo>(dlg, "fcTreeCombo1")->currentId(), QStringLiteral("G01"));
            child<TZemLabeledEdit>(dlg, "edtName")->setText(QStringLiteral("饮品"));
            child<QPushButton>(dlg, "BitBtn1")->click();
        });
        window.OpenCategoryEditor(1);
        QCOMPARE(window.focusedId(), QStringLiteral("G0101"));
        QCOMPARE(window.focusedName(), QStringLiteral("饮品"));
    }

    // On a new shop the first category saved lands in the empty parent box; the box shows the
    // parent the next category is saved under, whatever it shows.
    void categoryEditorSavesTheParentItShows()
    {
        Fixture f;
        // Removes the two categories the Fixture inserted, which gives the empty table of a new
        // shop.
        f.db().exec(QStringLiteral("delete from goodscategory"));
        TGoodsTypeMngFrm window;
        window.show();
        TEdtGoodsTypeFrm editor(&window);
        tp::setTag(&editor, 0);
        editor.show();
        auto* combo = child<TreeCombo>(&editor, "fcTreeCombo1");
        auto* name = child<TZemLabeledEdit>(&editor, "edtName");
        name->setText(QStringLiteral("食品"));
        child<QPushButton>(&editor, "BitBtn1")->click();
        QVERIFY(editor.isVisible());
        // Taken after the first save. The test does not fix what the box shows, only that the next
        // category is saved under it.
        const QString shown = combo->currentText(); // the parent the box shows
        name->setText(QStringLiteral("零食"));
        child<QPushButton>(&editor, "BitBtn1")->click();
        // Joins the saved category to its parent by id. A parent id with no category behind it,
        // such as '0', gives an empty string, which matches an empty box.
        const QString saved =
            f.scalar(QStringLiteral(
                         "select ifnull(T2.category,'') from goodscategory T1 left join goodscategory T2 "
                         "on T2.categoryid=T1.parentid where T1.category='零食'"))
                .toString();
        QCOMPARE(saved, shown);
        QCOMPARE(combo->currentText(), shown);
    }

    // Goes through the price change for one category: the missing category, the missing range,
    // then a change that is carried out.
    void priceChangeDialog()
    {
        Fixture f;
        f.db().exec(QStringLiteral(
            "insert into goodsinfo(goodsid,goodsname,gcid,saleprice) values('P','x','G0101',12.34)"));
        TGoodsCPFrm dlg;
        dlg.show();
        auto* combo = child<TreeCombo>(&dlg, "fcTreeCombo1");
        QVERIFY(!combo->isEnabled());
        // The second radio button in the dialog's child order is the one that opens the category
        // box.
        dlg.findChildren<QRadioButton*>().at(1)->click();
        QVERIFY(combo->isEnabled());
        child<QPushButton>(&dlg, "BitBtn1")->click();
        QCOMPARE(f.boxes.lastText(), QStringLiteral("请选择商品类别！"));
        // The goods item sits in G0101 while G01 is chosen, so the change has to reach the
        // categories below the chosen one.
        QVERIFY(combo->selectId(QStringLiteral("G01")));
        child<QPushButton>(&dlg, "BitBtn1")->click();
        QCOMPARE(f.boxes.lastText(), QStringLiteral("请填写调价范围！"));
        child<TZemNumEdit>(&dlg, "ZemNumEdit1")->setValue(10);
        // No to the question about going on closes the dialog, which the visibility check after it
        // relies on.
        f.boxes.setNextAnswer(QMessageBox::No);
        child<QPushButton>(&dlg, "BitBtn1")->click();
        QCOMPARE(f.boxes.lastText(), QStringLiteral("调价完成,是否继续调价？"));
        QVERIFY(!dlg.isVisible());
        // 12.34 raised by 10 percent is 13.574, stored to one decimal as 13.6.
        QCOMPARE(f.scalar(QStringLiteral("select saleprice from goodsinfo")).toDouble(), 13.6);
    }

    void pageButtonsAndMenuOpenWindowsAndFollowRights()
    {
        Fixture f;
        // Removed before ApplyRights runs, which sets the buttons and menu commands from the list.
        RightsList.removeAll(QStringLiteral("313"));
        TForm1 w;
        ApplyRights(&w);
        auto* page = qobject_cast<TGoodsMngFrame*>(w.pageFrame(TForm1::GoodsPage));
        QVERIFY(page);
        const char* const buttons[] = {"fcImageBtn8", "fcImageBtn1",  "fcImageBtn2",  "fcImageBtn3",
                                       "fcImageBtn5", "fcImageBtn11", "fcImageBtn10", "fcImageBtn7",
                                       "fcImageBtn6", "fcImageBtn4"};
        // Runs parallel to the button names: entry i is the right expected as the tag of button i.
        // The removed 313 is entry 8, fcImageBtn6. A new button needs an entry in both arrays and
        // a higher loop limit.
        const int rights[] = {301, 305, 306, 307, 308, 310, 311, 312, 313, 314};
        for (int i = 0; i < 10; ++i) {
            QToolButton* b = page->findChild<QToolButton*>(QLatin1String(buttons[i]));
            QVERIFY(b);
            QCOMPARE(tp::tagOf(b), rights[i]);
            QCOMPARE(b->isEnabled(), rights[i] != 313);
        }
        QVERIFY(!w.command(QStringLiteral("商品调价"))->isEnabled());
        QVERIFY(w.command(QStringLiteral("商品资料管理"))->isEnabled());

        // One way to open a window together with the title that window must have.
        struct Opens {
            std::function<void()> click;
            QString title;
        };
        // The actions capture the page and the main window by reference, so they may be run only
        // while both exist, as in the loop below.
        const QList<Opens> cases{
            {[&] { page->findChild<QToolButton*>(QStringLiteral("fcImageBtn8"))->click(); },
             QStringLiteral("商品基础资料编辑")},
            {[&] { page->findChild<QToolButton*>(QStringLiteral("fcImageBtn3"))->click(); },
             QStringLiteral("商品基础资料管理")},
            {[&] { page->findChild<QToolButton*>(QStringLiteral("fcImageBtn11"))->click(); },
             QStringLiteral("兑换商品设置")},
            {[&] { w.command(QStringLiteral("商品类别设置"))->trigger(); }, QStringLiteral("商品类别设置")},
            {[&] { w.command(QStringLiteral("商品资料管理"))->trigger(); },
             QStringLiteral("商品基础资料管理")},
            {[&] { w.command(QStringLiteral("商品促销活动管理"))->trigger(); },
             QStringLiteral("商品促销活动管理")},
        };
        for (const Opens& c : cases) {
            // Starts empty on each turn, so an action that opens no window fails the comparison
            // instead of passing on the title before it.
            QString seen;
            tp::test::whenModal([&](QWidget* dlg) { seen = dlg->windowTitle(); });
            c.click();
            QCOMPARE(seen, c.title);
        }
        // Without the right the menu command opens nothing.
        w.command(QStringLiteral("商品调价"))->trigger();
        // The button with the same right. Qt ignores click() on a disabled button and trigger() on
        // a disabled action, so no modal window may be active afterwards.
        page->findChild<QToolButton*>(QStringLiteral("fcImageBtn6"))->click();
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestGoodsWindows)
#include "test_goods_windows.moc"
