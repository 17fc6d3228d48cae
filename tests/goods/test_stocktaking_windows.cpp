/*
 * Drives two stocktaking forms through their real widgets against a small database, checking both
 * what the screen shows and what a save writes. One form counts chosen goods: each is looked up,
 * counted and added as a line. The other lists the goods in a grid with the count preset to the
 * book stock. In both, a save books count minus book stock as a movement and does not overwrite a
 * stock figure. Tests build a Shop, click and type, then read the form, the recorded message boxes
 * and the tables. Handlers for modal windows are registered before the action that opens them.
 */
#include "AppGlobals.h"
#include "DataGrid.h"
#include "PickerControls.h"
#include "TATCurrencyEdit.h"
#include "TAllPDFrm.h"
#include "TButtonEdit.h"
#include "TSelGoodsFrm.h"
#include "TStoragePDFrm.h"
#include "TZemNumEdit.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace
{

// The exact second matters: the export test expects a file name made from this time.
const QDateTime kNow(QDate(2026, 12, 17), QTime(10, 30, 15));

// Goods A (stock 10 at cost 2.5), B (no lines, cost 4), a non-stock S (stock 3) and a stopped X.
struct Shop {
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock{kNow};
    tp::test::MsgBoxRecorder boxes;

    Shop()
    {
        // A global, not form state: the printed count sheet is expected to show it as the
        // operator.
        CurOperId = QStringLiteral("007");
        auto& db = dir.db();
        db.exec(
            "insert into goodsinfo(goodsid,goodsname,gjianma,barcode,unit,costprice,isingoods,isstop) values"
            "('A','甲饮料','JYL','6901','瓶',2.5,1,0),('B','乙饼干','YBG','6902','包',4,1,0),"
            "('S','丙服务','BFW','','次',1,0,0),('X','丁停用','DTY','','个',1,1,1)");
        db.exec("insert into transinfo(transcode,transtype,transdate) values('CG202611010001','采购入库',"
                "'2026-11-01 09:00:00')");
        // Stock is the sum of num over these lines, and money has the opposite sign of the
        // quantity: 10 pieces in at 2.5 are booked as -25.
        db.exec("insert into transdetail(transcode,goodsid,num,nmoney) values('CG202611010001','A',10,-25),"
                "('CG202611010001','S',3,0)");
        // The report layout is copied into the test's program directory, into a folder that has to
        // exist first because QFile::copy creates none. TP_SOURCE_DIR must point at the tree
        // holding report/.
        QDir().mkpath(dir.file(QStringLiteral("report")));
        QFile::copy(qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/report/storagepdrpt.fr3"),
                    dir.file(QStringLiteral("report/storagepdrpt.fr3")));
    }
    // Sums all movements of one goods item. Without any line, sum() yields null, which ifnull
    // turns into 0, so B starts at 0.
    double stock(const char* id)
    {
        return dir.db()
            .scalar(QStringLiteral("select ifnull(sum(num),0) from transdetail where goodsid=:g"), {id})
            .toDouble();
    }
    // Counts rows belonging to stocktaking documents, recognised by a code starting with PD, so
    // the CG purchase from the setup is never included. The table name is put into the text
    // because SQL cannot bind one as a parameter.
    int pdRows(const char* table)
    {
        return dir.db()
            .scalar(QStringLiteral("select count(*) from %1 where transcode like 'PD%'").arg(table))
            .toInt();
    }
};

// Looks the goods up by pressing Return, then sets the count. The order matters: when several
// goods match, the key press runs the picker and returns after the choice, so the count lands on
// the goods finally chosen. Nothing is added to the lines until add() is called.
void enter(TStoragePDFrm& frm, const QString& text, double count)
{
    auto* goods = tp::test::findNamed<QLineEdit>(&frm, "Edit2");
    goods->setFocus();
    goods->setText(text);
    QTest::keyClick(goods, Qt::Key_Return);
    tp::test::findNamed<TZemNumEdit>(&frm, "ZemNumEdit1")->setValue(count);
}

// Clicks the button that turns the current input into a line, or refuses it with a message box.
void add(TStoragePDFrm& frm)
{
    QTest::mouseClick(tp::test::findNamed<QPushButton>(&frm, "BitBtn1"), Qt::LeftButton);
}

} // namespace

// Qt Test runs the private slots as separate tests. Each builds its own Shop before its form, so
// the form is destroyed first, while the database and the message box recorder still exist.
class TestStocktakingWindows : public QObject
{
    Q_OBJECT
private slots:
    void chosenGoodsCountedAndSaved();
    void chosenGoodsRefusalsAndFailedSave();
    void chosenGoodsPickerPrintAndExport();
    void allGoodsCountedInTheGrid();
    void allGoodsFailedSaveKeepsTheCounts();
};

void TestStocktakingWindows::chosenGoodsCountedAndSaved()
{
    Shop s;
    TStoragePDFrm frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    QCOMPARE(frm.windowTitle(), QStringLiteral("库存盘点"));
    // The lower-case short code finds A. Counting 8 against a stock of 10 gives a difference of
    // -2, worth -2 * 2.5 = -5.
    enter(frm, "jyl", 8);
    QCOMPARE(tp::test::findNamed<QLineEdit>(&frm, "Edit2")->text(), QStringLiteral("A"));
    QCOMPARE(tp::test::findNamed<TButtonEdit>(&frm, "ButtonEdit1")->text(), QStringLiteral("甲饮料"));
    QCOMPARE(tp::test::findNamed<QLineEdit>(&frm, "Edit3")->text(), QStringLiteral("瓶"));
    QCOMPARE(tp::test::findNamed<TZemNumEdit>(&frm, "ZemNumEdit3")->value(), 10.0);
    QCOMPARE(tp::test::findNamed<TATCurrencyEdit>(&frm, "ATCurrencyEdit4")->value(), 2.5);
    QCOMPARE(tp::test::findNamed<TZemNumEdit>(&frm, "ZemNumEdit2")->value(), -2.0);
    QCOMPARE(tp::test::findNamed<TATCurrencyEdit>(&frm, "ATCurrencyEdit1")->value(), -5.0);
    add(frm);
    QCOMPARE(frm.lines().recordCount(), 1);
    QVERIFY(tp::test::findNamed<QLineEdit>(&frm, "Edit2")->text().isEmpty());
    // The book stock stays the one read at the lookup: a purchase now changes nothing.
    s.dir.db().exec("insert into transdetail(transcode,goodsid,num) values('CG202611010001','A',100)");
    enter(frm, "S", 0); // non-stock goods are counted too
    add(frm);
    enter(frm, "A", 1); // the same goods again adds to its line
    add(frm);
    // A and S make two lines, not three: the second A entry raised the count from 8 to 9, and 9 -
    // 10 gives -1.
    QCOMPARE(frm.lines().recordCount(), 2);
    QCOMPARE(frm.lines().value(0, "pdcount").toDouble(), 9.0);
    QCOMPARE(frm.lines().value(0, "sumnum").toDouble(), 10.0);
    QCOMPARE(frm.lines().value(0, "cycount").toDouble(), -1.0);
    // A contributes -1 * 2.5 and S contributes (0 - 3) * 1, together -5.5.
    QCOMPARE(tp::test::findNamed<tp::DataGrid>(&frm, "DBGridEh1")->columnSum("cymoney"), -2.5 - 3);

    // Cleared so that the exact list compared below holds only the messages of this save.
    s.boxes.clear();
    QTest::mouseClick(tp::test::toolButtonCaptioned(&frm, QStringLiteral("保存单据")), Qt::LeftButton);
    QCOMPARE(s.boxes.texts(), QStringList{"数据保存完成！"});
    QVERIFY(frm.lines().isEmpty());
    QCOMPARE(s.pdRows("transinfo"), 1);
    QCOMPARE(s.pdRows("transdetail"), 2);
    QCOMPARE(s.stock("A"), 109.0); // 110 on the books, counted 9 against the 10 read
    QCOMPARE(s.stock("S"), 0.0);
    // The successful save emptied the lines, so a second click has nothing to write and only says
    // so.
    s.boxes.clear();
    QTest::mouseClick(tp::test::toolButtonCaptioned(&frm, QStringLiteral("保存单据")), Qt::LeftButton);
    QCOMPARE(s.boxes.texts(), QStringList{"没有要保存的数据！"});
    frm.hide();
}

void TestStocktakingWindows::chosenGoodsRefusalsAndFailedSave()
{
    Shop s;
    TStoragePDFrm frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    // Adding without any goods looked up is refused, and the focus goes to the goods field so the
    // operator can type at once.
    add(frm);
    QCOMPARE(s.boxes.lastText(), QStringLiteral("请选择商品！"));
    QCOMPARE(QApplication::focusWidget(), tp::test::findNamed<QLineEdit>(&frm, "Edit2"));
    // A negative count is refused and changes nothing.
    enter(frm, "A", 5);
    tp::test::findNamed<TZemNumEdit>(&frm, "ZemNumEdit1")->setValue(-3);
    add(frm);
    QCOMPARE(s.boxes.lastText(), QStringLiteral("盘点数量不能小于0！"));
    QVERIFY(frm.lines().isEmpty());
    // The refusal kept A selected, so correcting the count is enough and no new lookup is needed.
    tp::test::findNamed<TZemNumEdit>(&frm, "ZemNumEdit1")->setValue(7);
    add(frm);
    enter(frm, "6902", 2);
    add(frm);
    QCOMPARE(frm.lines().recordCount(), 2);
    // A failing write rolls everything back, shows why and keeps the lines.
    s.dir.db().execScript("create trigger fail_b before insert on transdetail when new.goodsid='B' "
                          "begin select raise(abort,'磁盘已满'); end");
    s.boxes.clear();
    QTest::mouseClick(tp::test::toolButtonCaptioned(&frm, QStringLiteral("保存单据")), Qt::LeftButton);
    QVERIFY2(s.boxes.lastText().contains(QStringLiteral("磁盘已满")), qPrintable(s.boxes.lastText()));
    QCOMPARE(s.boxes.calls().last().icon, tp::MsgIcon::Error);
    QCOMPARE(frm.lines().recordCount(), 2);
    QCOMPARE(s.pdRows("transinfo"), 0);
    QCOMPARE(s.pdRows("transdetail"), 0);
    // Saved again once the fault is gone: one document, the differences booked once.
    s.dir.db().execScript("drop trigger fail_b");
    // A goes 10 + (7 - 10) = 7 and B goes 0 + 2 = 2. Had the failed attempt left its lines behind,
    // A would now be at 4.
    QTest::mouseClick(tp::test::toolButtonCaptioned(&frm, QStringLiteral("保存单据")), Qt::LeftButton);
    QCOMPARE(s.pdRows("transinfo"), 1);
    QCOMPARE(s.stock("A"), 7.0);
    QCOMPARE(s.stock("B"), 2.0);
    // Deleting a line asks first.
    enter(frm, "A", 1);
    add(frm);
    // The answer No holds for one question only; the next click is confirmed by the recorder and
    // deletes the line.
    s.boxes.setNextAnswer(QMessageBox::No);
    QTest::mouseClick(tp::test::findNamed<QPushButton>(&frm, "BitBtn2"), Qt::LeftButton);
    QCOMPARE(frm.lines().recordCount(), 1);
    QTest::mouseClick(tp::test::findNamed<QPushButton>(&frm, "BitBtn2"), Qt::LeftButton);
    QCOMPARE(s.boxes.lastText(), QStringLiteral("确定要删除您选择的记录吗？"));
    QVERIFY(frm.lines().isEmpty());
    frm.hide();
}

void TestStocktakingWindows::chosenGoodsPickerPrintAndExport()
{
    Shop s;
    TStoragePDFrm frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    // Several matches open the picker with the typed text; the choice is looked up by its id.
    tp::test::whenModal([](QWidget* w) {
        auto* picker = qobject_cast<TSelGoodsFrm*>(w);
        QVERIFY(picker);
        QCOMPARE(picker->findChild<QLineEdit*>("Edit1")->text(), QStringLiteral("690"));
        QTest::mouseClick(tp::test::pickerChooseButton(picker), Qt::LeftButton);
    });
    enter(frm, "690", 12);
    // The picker took the activation, so the form has to be active again before more keys are sent
    // to it.
    frm.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    QCOMPARE(tp::test::findNamed<QLineEdit>(&frm, "Edit2")->text(), QStringLiteral("A"));
    QCOMPARE(tp::test::findNamed<TZemNumEdit>(&frm, "ZemNumEdit3")->value(), 10.0);
    add(frm);
    enter(frm, "6902", 1);
    add(frm);

    const QString pdf = s.dir.file("count.pdf");
    frm.countReport().exportPdf(pdf);
    const QString text = tp::test::pdfText(pdf);
    // The expected figures follow from the lines: A has 12 - 10 = 2.0, worth 5.00; B has 1 - 0 = 1
    // at cost 4; the total is 9.00 over 2 lines.
    for (const QString& want :
         {QStringLiteral("库存盘点表"), QStringLiteral("操作员：007"), QStringLiteral("甲饮料"),
          QStringLiteral("乙饼干"), QStringLiteral("12.0"), QStringLiteral("2.0"), QStringLiteral("5.00"),
          QStringLiteral("9.00"), QStringLiteral("合计：2条")})
        QVERIFY2(text.contains(want), qPrintable(want + " in\n" + text));

    // The export dialog is preset to the time; each of the three kinds writes its file.
    QStringList presets;
    tp::test::DialogScript dialogs;
    for (int kind = 1; kind <= 3; ++kind) {
        // Each answer is queued before the click that uses it. The chosen name has no extension;
        // the export adds xls, txt or htm according to the kind.
        dialogs.answerNext(s.dir.file("count"), kind);
        QTest::mouseClick(tp::test::toolButtonCaptioned(&frm, QStringLiteral("导出数据")), Qt::LeftButton);
    }
    for (const tp::DialogCall& call : dialogs.calls())
        presets << call.start;
    // 2026-12-17 10:30:15 becomes two digits each for year, month, day, hour, minute and second.
    // The fixed clock keeps all three presets equal.
    QCOMPARE(presets, QStringList(3, QStringLiteral("261217103015")));
    for (const char* ext : {"xls", "txt", "htm"})
        QVERIFY2(QFileInfo(s.dir.file(QStringLiteral("count.") + ext)).size() > 0, ext);
    QFile txt(s.dir.file("count.txt"));
    QVERIFY(txt.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(txt.readAll()).contains(QStringLiteral("甲饮料")));
    frm.hide();
}

void TestStocktakingWindows::allGoodsCountedInTheGrid()
{
    Shop s;
    TStoragePDFrm owner;
    // Holds all checks on the full count, since the click on the owner form returns only after
    // this window has closed. A failing check leaves just this lambda, not the test function.
    tp::test::whenModal([&s](QWidget* w) {
        auto* frm = qobject_cast<TAllPDFrm*>(w);
        QVERIFY(frm);
        QCOMPARE(frm->windowTitle(), QStringLiteral("库存全面盘点"));
        tp::goods::ui::CountTable& t = frm->lines();
        // Every goods item, stopped and non-stock ones too, the count equal to the book.
        QCOMPARE(t.recordCount(), 4);
        QCOMPARE(t.value(0, "goodsid").toString(), QStringLiteral("A"));
        QCOMPARE(t.value(0, "pdcount").toDouble(), 10.0);
        QCOMPARE(t.value(1, "sumnum").toDouble(), 0.0);
        tp::DataGrid* grid = frm->countGrid();
        QCOMPARE(grid->frozenColumns(), 5);
        QCOMPARE(grid->footerText(0), QStringLiteral("合计：4条"));
        const int countCol = grid->columnIndex("pdcount");
        QTableView* view = grid->view();
        // Only the count may be typed; the cell to its left is checked as read-only.
        QVERIFY(view->model()->flags(view->model()->index(0, countCol)) & Qt::ItemIsEditable);
        QVERIFY(!(view->model()->flags(view->model()->index(0, countCol - 1)) & Qt::ItemIsEditable));
        QVERIFY(view->model()->index(0, countCol).data(Qt::FontRole).value<QFont>().bold());

        // Typed into the cell: the number edit takes digits only; Enter stores and moves down.
        view->setCurrentIndex(view->model()->index(0, countCol));
        view->edit(view->currentIndex());
        // The cell editor is found through the focus, which it takes when editing starts.
        auto* editor = qobject_cast<TZemNumEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, "7x");
        QCOMPARE(editor->text(), QStringLiteral("7"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(t.value(0, "pdcount").toDouble(), 7.0);
        // 7 - 10 = -3, and -3 * 2.5 = -7.5. Both are recomputed as soon as the count is stored.
        QCOMPARE(t.value(0, "cycount").toDouble(), -3.0);
        QCOMPARE(t.value(0, "cymoney").toDouble(), -7.5);
        QCOMPARE(view->currentIndex().row(), 1);

        // Text and negative numbers are refused and change nothing; an empty cell counts 0.
        const QModelIndex b = t.index(1, t.fieldIndex("pdcount"));
        for (const char* bad : {"abc", "-2"}) {
            s.boxes.clear();
            QVERIFY(!t.setData(b, QString::fromLatin1(bad)));
            // Lets pending events run, so a message posted for later is counted as well as one
            // shown inside setData.
            QTest::qWait(0);
            QCOMPARE(s.boxes.texts().size(), 1);
            QCOMPARE(t.value(1, "pdcount").toDouble(), 0.0);
        }
        // B has no stock and costs 4, so a count of 4 is worth 16. Emptying the cell next brings B
        // back to its book stock of 0, which is why the save skips it.
        QVERIFY(t.setData(b, QStringLiteral("4")));
        QCOMPARE(t.value(1, "cymoney").toDouble(), 16.0);
        QVERIFY(t.setData(b, QString()));
        QCOMPARE(t.value(1, "pdcount").toDouble(), 0.0);
        QVERIFY(t.setData(t.index(2, t.fieldIndex("pdcount")), QStringLiteral("5"))); // S: 3 -> 5
        s.boxes.clear();
        QTest::mouseClick(tp::test::toolButtonCaptioned(frm, QStringLiteral("保存单据")), Qt::LeftButton);
        QCOMPARE(s.boxes.texts(), QStringList{"数据保存完成！"});
        QVERIFY(!frm->isVisible());
    });
    QTest::mouseClick(tp::test::toolButtonCaptioned(&owner, QStringLiteral("全面盘点")), Qt::LeftButton);
    QCOMPARE(s.pdRows("transinfo"), 1);
    QCOMPARE(s.pdRows("transdetail"), 2); // B and X unchanged: not written
    QCOMPARE(s.stock("A"), 7.0);
    QCOMPARE(s.stock("S"), 5.0);
    // Two extra pieces of S at cost 1 are a gain of 2, stored as -2 like the money of a purchase.
    QCOMPARE(s.dir.db()
                 .scalar("select nmoney from transdetail where goodsid='S' and transcode like 'PD%'")
                 .toDouble(),
             -2.0);
}

void TestStocktakingWindows::allGoodsFailedSaveKeepsTheCounts()
{
    Shop s;
    TAllPDFrm frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    tp::goods::ui::CountTable& t = frm.lines();
    // The count must differ from the book stock of 10, because unchanged goods are not written and
    // the trigger below would never fire.
    QVERIFY(t.setData(t.index(0, t.fieldIndex("pdcount")), QStringLiteral("6")));
    s.dir.db().execScript("create trigger fail_a before insert on transdetail when new.goodsid='A' "
                          "begin select raise(abort,'磁盘已满'); end");
    s.boxes.clear();
    QTest::mouseClick(tp::test::toolButtonCaptioned(&frm, QStringLiteral("保存单据")), Qt::LeftButton);
    QCOMPARE(s.boxes.texts().size(), 1);
    QVERIFY(s.boxes.lastText().contains(QStringLiteral("磁盘已满")));
    // Unlike after a successful save, the window stays open with the typed count, so the operator
    // can try again.
    QVERIFY(frm.isVisible());
    QCOMPARE(t.value(0, "pdcount").toDouble(), 6.0);
    QCOMPARE(s.pdRows("transinfo"), 0);
    QCOMPARE(s.pdRows("transdetail"), 0);
    // Printing shows the counts as they stand.
    const QString pdf = s.dir.file("all.pdf");
    frm.countReport().exportPdf(pdf);
    // X was never counted differently, yet it is printed: the sheet also lists goods without a
    // difference.
    QVERIFY(tp::test::pdfText(pdf).contains(QStringLiteral("丁停用")));
    frm.hide();
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestStocktakingWindows)
#include "test_stocktaking_windows.moc"
