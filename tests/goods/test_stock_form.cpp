/*
 * Drives the purchase entry window and its goods-return variant through clicks, key presses and
 * direct slot calls, and compares fields, messages, database rows and printed text with known
 * values. A test first builds Shop, which sets up the operator, rights, clock, database and
 * message boxes, and then makes the window that works on them. An entry goes from the goods box
 * through quantity and price to the add button, and from there to the line list, the grid and the
 * saved document. Modal windows block the call that opens them, so the reaction to one is
 * registered beforehand.
 */
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "CommandTable.h"
#include "DataGrid.h"
#include "PickerControls.h"
#include "ReportPreview.h"
#include "Schema.h"
#include "TATCurrencyEdit.h"
#include "TButtonEdit.h"
#include "TForm1.h"
#include "TGoodsMngFrame.h"
#include "TSelGoodsFrm.h"
#include "TSelSupplierFrm.h"
#include "TStockFrm.h"
#include "TZemLabeledEdit.h"
#include "TZemNumEdit.h"
#include "TestSupport.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace tp::goods;

namespace
{

// Document numbers carry this date, so the first purchase of a test is CG202612170001. Changing it
// means changing the expected numbers and dates below.
const QDateTime kNow(QDate(2026, 12, 17), QTime(10, 30, 15));

// A missing child ends the whole test program through qFatal, so callers use the result without a
// null check.
template <typename W> W* child(QWidget* w, const char* name)
{
    W* c = w->findChild<W*>(QLatin1String(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// Toolbar buttons are found by their visible caption, so a changed caption stops the run here.
// qFatal does not return, which is why no value follows it.
QToolButton* tool(QWidget* w, const QString& caption)
{
    for (QToolButton* b : w->findChildren<QToolButton*>())
        if (b->text() == caption)
            return b;
    qFatal("no tool button");
}

// Declare it before the window in a test: locals are destroyed in reverse order, so the window
// goes first, while the database, clock and message recorder still exist. The same rule makes dir
// the last member to go.
struct Shop {
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock{kNow};
    tp::test::MsgBoxRecorder boxes;

    Shop()
    {
        CurOperId = QStringLiteral("007");
        // 314 enables adding a supplier and 306 opens the goods-return window. A test that needs
        // other rights replaces this global list after building Shop and before making its window.
        RightsList = QStringList{"301", "305", "306", "314"};
        auto& db = dir.db();
        // The tests look goods up by id, short code and barcode. The price 5 of A and 2 of B are
        // what a lookup offers before a test types its own.
        db.exec("insert into "
                "goodsinfo(goodsid,goodsname,gjianma,barcode,unit,spec,inprice,costprice,isingoods,isstop) "
                "values('A','甲饮料','JYL','6901','瓶','500ml',5,5,1,0),('B','乙饼干','YBG','6902','包','"
                "200g',2,2,1,0)");
        db.exec("insert into Supplierinfo(Supplierid,Supplier,linker) values('S001','华南食品','刘一')");
        // QFile::copy does not create folders, so the target folder has to exist first. The
        // template comes from the source tree named by TP_SOURCE_DIR.
        QDir().mkpath(dir.file(QStringLiteral("report")));
        QFile::copy(qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/report/stockinoutrpt.fr3"),
                    dir.file(QStringLiteral("report/stockinoutrpt.fr3")));
    }
};

// Enters one line as a user would. Return runs the lookup, which fills in the last purchase price,
// so the wanted price must be set after it or it would be overwritten.
void typeGoods(TStockFrm& frm, const QString& text, double qty, double price)
{
    auto* goods = child<QLineEdit>(&frm, "edtGoodsID");
    goods->setFocus();
    goods->setText(text);
    QTest::keyClick(goods, Qt::Key_Return);
    child<TZemNumEdit>(&frm, "cneNum")->setValue(qty);
    child<TATCurrencyEdit>(&frm, "atceInprice")->setValue(price);
    QTest::mouseClick(child<QPushButton>(&frm, "BitBtn1"), Qt::LeftButton);
}

// The handler must be registered before btnSupplierClick(), which does not return while the picker
// is open. Shop holds one supplier, so the choose button takes S001. A failed QVERIFY in the
// handler leaves only the lambda, not the calling test.
void chooseSupplier(TStockFrm& frm)
{
    tp::test::whenModal([](QWidget* w) {
        auto* picker = qobject_cast<TSelSupplierFrm*>(w);
        QVERIFY(picker);
        QTest::mouseClick(tp::test::pickerChooseButton(picker), Qt::LeftButton);
    });
    frm.btnSupplierClick();
}

// Needs the pdftotext program on the path; the last argument "-" sends the text to standard output
// and -layout keeps columns side by side. If the program cannot start, the result is an empty
// string and the text checks of the caller fail.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestStockForm : public QObject
{
    Q_OBJECT
private slots:
    void enterSaveAndResetForTheNextDocument();
    void printedDocument();
    void closeAsksWhileLinesAreUnsaved();
    void newGoodsAndSupplierFollowRights();
    void importShowsItsMessage();
    void pageButtonsAndMenuOpenTheWindows();
};

void TestStockForm::enterSaveAndResetForTheNextDocument()
{
    Shop s;
    TStockFrm frm;
    // The tag selects the document kind: 0 gives the purchase title and CG numbers, 1 the return
    // title and CT numbers. It is set before the window is shown.
    tp::setTag(&frm, 0);
    frm.show();
    // QApplication::focusWidget() is null while no window of the program is active, so the focus
    // check further down depends on this wait.
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    QCOMPARE(frm.windowTitle(), QStringLiteral("采购入库"));
    auto* number = child<QLineEdit>(&frm, "edtNO");
    auto* date = child<QDateEdit>(&frm, "dtpDate");
    QCOMPARE(number->text(), QStringLiteral("CG202612170001"));
    date->setDate(QDate(2026, 12, 18)); // renumbered at once
    QCOMPARE(number->text(), QStringLiteral("CG202612180001"));

    // By short code: name, unit, spec and last purchase price filled, focus on the quantity.
    auto* goods = child<QLineEdit>(&frm, "edtGoodsID");
    goods->setFocus();
    goods->setText(QStringLiteral("jyl"));
    QTest::keyClick(goods, Qt::Key_Return);
    QCOMPARE(goods->text(), QStringLiteral("A"));
    QCOMPARE(child<TButtonEdit>(&frm, "btnGoodsname")->text(), QStringLiteral("甲饮料"));
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtUnit")->text(), QStringLiteral("瓶"));
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtSpec")->text(), QStringLiteral("500ml"));
    QCOMPARE(child<TATCurrencyEdit>(&frm, "atceInprice")->value(), 5.0);
    QCOMPARE(QApplication::focusWidget(), child<TZemNumEdit>(&frm, "cneNum"));
    child<TZemNumEdit>(&frm, "cneNum")->setValue(10);
    child<TATCurrencyEdit>(&frm, "atceInprice")->setValue(6);
    QTest::mouseClick(child<QPushButton>(&frm, "BitBtn1"), Qt::LeftButton);
    // Adding a line empties the goods box and puts the quantity back to 1, ready for the next
    // goods.
    QCOMPARE(goods->text(), QString());
    QCOMPARE(child<TZemNumEdit>(&frm, "cneNum")->value(), 1.0);

    // A quantity of 0 is refused with our message; the line stays out.
    typeGoods(frm, "6902", 0, 2);
    QCOMPARE(s.boxes.lastText(), QStringLiteral("数量必须大于0！"));
    QCOMPARE(frm.lines().size(), 1);
    // The refused entry is still in the fields, so correcting the quantity and pressing the button
    // again is enough: B goes in as 4 at 2.
    child<TZemNumEdit>(&frm, "cneNum")->setValue(4);
    QTest::mouseClick(child<QPushButton>(&frm, "BitBtn1"), Qt::LeftButton);
    typeGoods(frm, "a", 5, 99); // merged at the first price
    QCOMPARE(frm.lines().size(), 2);
    // The lower-case "a" finds goods A, and 10 + 5 are joined in its first line instead of making
    // a third one.
    QCOMPARE(frm.lines()[0].incount, 15.0);
    auto* grid = child<tp::DataGrid>(&frm, "DBGridEh1");
    QCOMPARE(grid->footerText(1), QStringLiteral("2种商品"));
    // 15 at 6 is 90 and 4 at 2 is 8, together 98; the 99 typed with the second entry of A has no
    // effect.
    QCOMPARE(grid->columnSum(QStringLiteral("totalmoney")), 98.0);

    // No supplier yet.
    s.boxes.clear();
    // The whole list of texts since the clear is compared, so an additional message would fail the
    // check as well.
    frm.btnSaveClick();
    QCOMPARE(s.boxes.texts(), QStringList{"请选择供应商！"});
    chooseSupplier(frm);
    QCOMPARE(child<TButtonEdit>(&frm, "btnSupplier")->text(), QStringLiteral("华南食品"));

    // Saved; the print question answered Yes opens the preview of the saved lines.
    s.boxes.clear();
    QStringList printed;
    // No answer is set for the print question, so the recorder's default, Yes, leads to the
    // preview. Its texts are copied out while it is open, because the pointer is of use only
    // inside the handler.
    tp::test::whenModal([&](QWidget* w) {
        auto* preview = qobject_cast<tp::ReportPreview*>(w);
        QVERIFY(preview);
        printed = preview->document().texts();
    });
    frm.btnSaveClick();
    QCOMPARE(s.boxes.texts(), QStringList{"数据保存完成,是否打印？"});
    QVERIFY(printed.join(' ').contains(QStringLiteral("甲饮料")));
    // A purchase is stored as money going out, hence the total of 98 with a minus sign.
    QCOMPARE(
        s.dir.db().scalar("select transmoney from transinfo where transcode='CG202612180001'").toDouble(),
        -98.0);
    QCOMPARE(s.dir.db().scalar("select csid from transinfo where transcode='CG202612180001'").toString(),
             QStringLiteral("S001"));
    // Reset for the next document: date and supplier kept, the next number, no lines.
    QCOMPARE(date->date(), QDate(2026, 12, 18));
    QCOMPARE(child<TButtonEdit>(&frm, "btnSupplier")->text(), QStringLiteral("华南食品"));
    // Number 0001 of the 18th is now taken by the saved document, so the kept date leads to 0002.
    QCOMPARE(number->text(), QStringLiteral("CG202612180002"));
    QCOMPARE(frm.lines().size(), 0);
    QCOMPARE(grid->rowCount(), 0);

    // The next one, answering No to the print question.
    typeGoods(frm, "B", 1, 2);
    // The answer holds for the next question only. No modal handler is registered because no
    // preview should open after No.
    s.boxes.setNextAnswer(QMessageBox::No);
    frm.btnSaveClick();
    QCOMPARE(s.dir.db().scalar("select csid from transinfo where transcode='CG202612180002'").toString(),
             QStringLiteral("S001"));
    QCOMPARE(number->text(), QStringLiteral("CG202612180003"));
    frm.hide();
}

void TestStockForm::printedDocument()
{
    Shop s;
    TStockFrm frm;
    tp::setTag(&frm, 1);
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    QCOMPARE(frm.windowTitle(), QStringLiteral("采购退货"));
    // The return is never saved here: the report is built from the lines in the window. They come
    // to 2 × 6.50 = 13.00 and 3 × 1.25 = 3.75, in total 16.75, which is also printed in Chinese
    // capital numerals.
    typeGoods(frm, "A", 2, 6.5);
    typeGoods(frm, "B", 3, 1.25);
    chooseSupplier(frm);
    child<TZemLabeledEdit>(&frm, "lbledtRemark")->setText(QStringLiteral("破损退回"));
    const QString pdf = s.dir.file("doc.pdf");
    frm.documentReport().exportPdf(pdf);
    const QString text = pdfText(pdf);
    // The search ignores position and order, so moving a field in the template does not break it,
    // while a missing or differently formatted value does.
    for (const QString& want :
         {QStringLiteral("采购退货单"), QStringLiteral("CT202612170001"), QStringLiteral("S001"),
          QStringLiteral("华南食品"), QStringLiteral("2026-12-17"), QStringLiteral("007"),
          QStringLiteral("壹拾陆元柒角伍分"), QStringLiteral("破损退回"), QStringLiteral("甲饮料"),
          QStringLiteral("乙饼干"), QStringLiteral("500ml"), QStringLiteral("13.00"), QStringLiteral("3.75"),
          QStringLiteral("16.75")})
        QVERIFY2(text.contains(want), qPrintable(want + " in\n" + text));
    // Printing an empty document does nothing.
    s.boxes.setNextAnswer(QMessageBox::Yes);
    // The reset removes both lines. With Yes already queued, a print question asked by mistake
    // would be accepted and could open a preview.
    frm.ResetDocument();
    frm.btnPrintClick();
    QVERIFY(!QApplication::activeModalWidget());
    frm.hide();
}

void TestStockForm::closeAsksWhileLinesAreUnsaved()
{
    Shop s;
    TStockFrm frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    typeGoods(frm, "A", 1, 5);
    s.boxes.clear();
    s.boxes.setNextAnswer(QMessageBox::No);
    // The toolbar button and Escape go through the same question. The queued No covers only this
    // first try, so Escape gets the default Yes, and two calls are recorded in the end.
    QTest::mouseClick(tool(&frm, QStringLiteral("返回系统")), Qt::LeftButton);
    QCOMPARE(s.boxes.texts(), QStringList{"单据数据没有保存，确定退出吗？"});
    QVERIFY(frm.isVisible());
    QTest::keyClick(&frm, Qt::Key_Escape); // Yes
    QVERIFY(!frm.isVisible());
    QCOMPARE(s.boxes.calls().size(), 2);

    // Without lines it closes without asking.
    TStockFrm empty;
    empty.show();
    // Drops the two questions of the first window, so that the recorder shows only what closing
    // the empty one causes.
    s.boxes.clear();
    QTest::mouseClick(tool(&empty, QStringLiteral("返回系统")), Qt::LeftButton);
    QVERIFY(!empty.isVisible());
    QVERIFY(s.boxes.calls().isEmpty());
}

void TestStockForm::newGoodsAndSupplierFollowRights()
{
    Shop s;
    // Replaces Shop's rights before the window is made, leaving out both the right to add goods
    // and 314.
    RightsList = QStringList{"305"};
    TStockFrm frm;
    frm.show();
    QVERIFY(!tool(&frm, QStringLiteral("新增商品"))->isEnabled());
    QVERIFY(!tool(&frm, QStringLiteral("新增供应商"))->isEnabled());
    frm.btnNewGoodsClick(); // the slot checks the right too: nothing opens
    frm.btnNewSupplierClick();
    QVERIFY(!QApplication::activeModalWidget());
    frm.hide();

    // A new window is made for the new rights. 314 switches on the supplier button alone, which
    // shows that the two buttons depend on different rights.
    RightsList = QStringList{"305", "314"};
    TStockFrm second;
    second.show();
    QVERIFY(tool(&second, QStringLiteral("新增供应商"))->isEnabled());
    QVERIFY(!tool(&second, QStringLiteral("新增商品"))->isEnabled());
    QString opened;
    tp::test::whenModal([&](QWidget* w) { opened = w->windowTitle(); });
    second.btnNewSupplierClick();
    QCOMPARE(opened, QStringLiteral("供应商资料编辑"));
    second.hide();
}

void TestStockForm::importShowsItsMessage()
{
    Shop s;
    // An id made of digits alone, beside A and B; a spreadsheet can hold such an id as a number
    // instead of text.
    s.dir.db().exec("insert into goodsinfo(goodsid,goodsname,isingoods) values('1001','数字编号',1)");
    TStockFrm frm;
    frm.show();
    const QString dir =
        qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/tests/fixtures/stock_lines/");
    tp::test::DialogScript dialogs;
    // The file choice is queued before the click because the dialog would otherwise wait for a
    // user.
    dialogs.answerNext(dir + QStringLiteral("unknown_goods.xls"));
    frm.btnImportClick();
    QCOMPARE(s.boxes.texts(), QStringList{"导入出错，该商品编号不存在！--第[4]条错误。"});
    // An import is not all or nothing: the lines and the supplier read before the error stay in
    // the window, while the database gets no document.
    QCOMPARE(frm.lines().size(), 2); // read before the failing row
    QCOMPARE(child<TButtonEdit>(&frm, "btnSupplier")->text(), QStringLiteral("华南食品"));
    QCOMPARE(child<tp::DataGrid>(&frm, "DBGridEh1")->rowCount(), 2);
    QCOMPARE(s.dir.db().scalar("select count(*) from transinfo").toInt(), 0);
    s.boxes.clear();
    // A cancelled file dialog ends the import without a message.
    dialogs.cancelNext();
    frm.btnImportClick();
    QVERIFY(s.boxes.calls().isEmpty());
    frm.ResetDocument();
    frm.hide();
}

void TestStockForm::pageButtonsAndMenuOpenTheWindows()
{
    Shop s;
    RightsList = tp::Schema::rightIds();
    RightsList.removeAll(QStringLiteral("306"));
    TForm1 w;
    // Enables and disables the commands and buttons from RightsList, so it has to run after the
    // list is set and the main window exists. Without 306 the return button and its menu command
    // are both off.
    ApplyRights(&w);
    auto* page = qobject_cast<TGoodsMngFrame*>(w.pageFrame(TForm1::GoodsPage));
    QVERIFY(page);
    QVERIFY(page->findChild<QToolButton*>(QStringLiteral("fcImageBtn1"))->isEnabled());
    QVERIFY(!page->findChild<QToolButton*>(QStringLiteral("fcImageBtn2"))->isEnabled());
    QVERIFY(!w.command(QStringLiteral("采购退货"))->isEnabled());
    QVERIFY(page->findChild<QToolButton*>(QStringLiteral("fcImageBtn4"))->isEnabled());
    // Pairs a way of opening a window with the title expected. The lambdas capture by reference,
    // so page and w must outlive the list.
    const QList<std::pair<std::function<void()>, QString>> cases{
        {[&] { page->findChild<QToolButton*>(QStringLiteral("fcImageBtn1"))->click(); },
         QStringLiteral("采购入库")},
        {[&] { page->findChild<QToolButton*>(QStringLiteral("fcImageBtn4"))->click(); },
         QStringLiteral("供应商资料管理")},
        {[&] { w.command(QStringLiteral("采购进货"))->trigger(); }, QStringLiteral("采购入库")},
        {[&] { w.command(QStringLiteral("供货商设置"))->trigger(); }, QStringLiteral("供应商资料管理")},
        // the button's opener itself, though the button is disabled
        {[&] {
             for (const tp::Command& c : tp::commands())
                 if (c.caption == QStringLiteral("采购退货"))
                     c.open(&w);
         },
         QStringLiteral("采购退货")},
    };
    // The click returns after the modal window has closed, so the title is known by then. If
    // nothing opens, seen stays empty and the comparison fails.
    for (const auto& [click, title] : cases) {
        QString seen;
        tp::test::whenModal([&](QWidget* dlg) { seen = dlg->windowTitle(); });
        click();
        QCOMPARE(seen, title);
    }
    // Without the right the menu command and the button open nothing.
    w.command(QStringLiteral("采购退货"))->trigger();
    // Qt ignores trigger() on a disabled action and click() on a disabled button, so neither
    // reaches the opener that worked in the last case above.
    page->findChild<QToolButton*>(QStringLiteral("fcImageBtn2"))->click();
    QVERIFY(!QApplication::activeModalWidget());
}

// Widgets need the QApplication that QTEST_MAIN creates. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestStockForm)
#include "test_stock_form.moc"
