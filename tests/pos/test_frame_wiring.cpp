/*
 * Tests the page actions that reach beyond the cart: the line editor, gifts, hung bills, the cash
 * drawer, settlement and import from a workbook. Handlers for modal dialogs are registered before
 * the action that opens them, and they work the dialog while that action is still running.
 * Afterwards the tests compare the cart as text and look at the grid, the messages, the database
 * tables or the bytes sent to the port, so that page and stored data are known to agree.
 */
#include "HungBills.h"
#include "IniFile.h"
#include "THangBillFrm.h"
#include "TModGoodsInfoFrm.h"
#include "TZemNumEdit.h"
#include "test_frame_fixture.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTableView>

using namespace tp::pos;
using namespace tp::test::pos;

namespace
{

// Without TP_SOURCE_DIR the path starts at the file system root and the workbook is not found.
QString saleLinesFixture(const QString& name)
{
    return qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/tests/fixtures/sale_lines/") + name;
}

// What the cart holds, line by line: goods, quantity, discounted price, total, gift.
QStringList cartText(const SaleCart& cart)
{
    QStringList out;
    // Numbers use the default format of QString::arg, which drops trailing zeros: four of 6901 at
    // 3.5 read "6901 x4 @3.5 =14". The order of lines is part of the comparison.
    for (const SaleLine& l : cart.lines())
        out << QStringLiteral("%1 x%2 @%3 =%4%5")
                   .arg(l.goodsid)
                   .arg(l.amount)
                   .arg(l.reprice)
                   .arg(l.totalmoney)
                   .arg(l.isFree ? QStringLiteral(" free") : QString());
    return out;
}

// Settles the cart through the settlement dialog, paid exactly, without a receipt.
void settle(CashierShop& shop)
{
    // Registered before the click, since the dialog holds up the click until it closes. The lambda
    // returns nothing because QVERIFY leaves it with a plain return.
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        QVERIFY(dlg);
        dlg->findChild<QCheckBox*>("CheckBox2")->setChecked(false);
        dlg->findChild<QPushButton*>("BitBtn1")->click();
    });
    shop.frame->findChild<QToolButton*>("ToolButton1")->click();
}

} // namespace

// Each test has its own shop, but SysSet is a global, so a test that depends on one of its
// switches sets that switch itself before the action.
class TestFrameWiring : public QObject
{
    Q_OBJECT
private slots:
    void editTheCurrentLine();
    void markTheCurrentLineAsGift();
    void hangAndRecall();
    void hangRefusals();
    void recallOfABillTakenMeanwhile();
    void cashDrawer_data();
    void cashDrawer();
    void importThroughTheFileDialog();
};

// Edits a line once through the direct call and once through a double-click, first confirming and
// then cancelling.
void TestFrameWiring::editTheCurrentLine()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    shop.enterGoods("6901");
    shop.enterGoods("6902");
    f.setCurrentLine(0);

    // The dialog opens on the current line, not the last one entered.
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<TModGoodsInfoFrm*>(w);
        QVERIFY(dlg);
        // The price tells which line the dialog was opened on: 3.5 belongs to 6901, while the last
        // one entered costs 12.
        QCOMPARE(dlg->findChild<TATCurrencyEdit*>("ATC_price")->value(), 3.5);
        dlg->findChild<TZemNumEdit*>("Cne_Num")->setValue(4);
        dlg->findChild<QPushButton*>("BitBtn1")->click();
    });
    f.EditCurrentLine();
    // The extra parentheses keep the commas of the list from being read as separators of macro
    // arguments. The edited line is now 4 x 3.5 = 14 and the other keeps its 12, which makes the
    // footer 26.00 for 5 pieces.
    QCOMPARE(cartText(f.cart()), (QStringList{"6901 x4 @3.5 =14", "6902 x1 @12 =12"}));
    QCOMPARE(f.currentLine(), 0);
    QCOMPARE(f.findChild<tp::DataGrid*>("DBGridEh1")->value(0, "amount").toDouble(), 4.0);
    QCOMPARE(shop.footer("amount"), QStringLiteral("5"));
    QCOMPARE(shop.footer("totalmoney"), QStringLiteral("￥26.00"));

    // A double-click edits the row clicked; Cancel changes nothing.
    QTableView* view = f.findChild<tp::DataGrid*>("DBGridEh1")->view();
    // visualRect gives viewport coordinates, so the mouse events below go to the viewport and not
    // to the view.
    const QRect cell = view->visualRect(view->model()->index(1, 1));
    bool opened = false;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TModGoodsInfoFrm*>(w);
        QVERIFY(dlg);
        opened = true;
        QCOMPARE(dlg->findChild<TATCurrencyEdit*>("ATC_price")->value(), 12.0);
        // A new quantity is entered before Cancel, so the comparison below would show it if Cancel
        // let it through.
        dlg->findChild<TZemNumEdit*>("Cne_Num")->setValue(9);
        dlg->findChild<QPushButton*>("BitBtn2")->click();
    });
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(opened);
    QCOMPARE(f.currentLine(), 1);
    QCOMPARE(cartText(f.cart()), (QStringList{"6901 x4 @3.5 =14", "6902 x1 @12 =12"}));
    QVERIFY(shop.boxes.calls().isEmpty());
}

// A line becomes a gift only if the feature is on and the question is answered with Yes.
void TestFrameWiring::markTheCurrentLineAsGift()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    shop.enterGoods("6901");
    shop.enterGoods("6902");
    shop.enterGoods("HU");
    f.setCurrentLine(1);

    SysSet->bUseZSGoods = false; // gifts off: no question, nothing changes
    f.MarkLineAsGift();
    QVERIFY(shop.boxes.calls().isEmpty());
    QVERIFY(!f.cart().at(1).isFree);

    SysSet->bUseZSGoods = true;
    SysSet->bUseZSOper = true;
    // Applies to the next question only; the repeated call below gets the recorder's usual answer,
    // Yes.
    shop.boxes.setNextAnswer(QMessageBox::No);
    f.MarkLineAsGift();
    QCOMPARE(shop.boxes.texts(), QStringList{"确定赠送商品【面包】吗？"});
    QVERIFY(!f.cart().at(1).isFree);

    f.MarkLineAsGift(); // Yes
    // The gift keeps its place and quantity while price and total drop to 0, leaving 3.5 + 0 + 100
    // = 103.50.
    QCOMPARE(cartText(f.cart()), (QStringList{"6901 x1 @3.5 =3.5", "6902 x1 @0 =0 free", "HU x1 @100 =100"}));
    QCOMPARE(f.currentLine(), 1);
    QCOMPARE(f.findChild<tp::DataGrid*>("DBGridEh1")->value(1, "totalmoney").toDouble(), 0.0);
    QCOMPARE(shop.footer("totalmoney"), QStringLiteral("￥103.50"));
}

// Takes a bill through its whole round: build it, hang it, serve somebody else, recall it. The
// cart includes a merged line and a gift, so quantity and gift flag must both survive the
// database.
void TestFrameWiring::hangAndRecall()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    shop.enterMember("1001");
    shop.enterGoods("6901");
    shop.enterGoods("6901");
    shop.enterGoods("6902");
    SysSet->bUseZSGoods = true;
    f.setCurrentLine(1);
    f.MarkLineAsGift();
    // Taken before hanging, because HangBill empties the cart; the recalled lines are compared
    // with this text.
    const QStringList hung = cartText(f.cart());
    const QString billNo = f.billNo();
    shop.boxes.clear();

    f.findChild<QToolButton*>("ToolButton3")->click();
    QVERIFY(shop.boxes.calls().isEmpty());
    QCOMPARE(shop.db().scalar("select csid from tmptransinfo").toString(), QStringLiteral("1001"));
    // The hung bill has a number of its own with the prefix GD. There are two detail rows for
    // three entries, since the two 6901 were merged into one line.
    QCOMPARE(shop.num("select count(*) from tmptransdetail where transcode='GD240514123001'"), 2.0);
    QCOMPARE(shop.num("select isfree from tmptransdetail where goodsid='6902'"), 1.0);
    QVERIFY(f.cart().isEmpty());
    QCOMPARE(f.findChild<tp::DataGrid*>("DBGridEh1")->rowCount(), 0);
    QCOMPARE(shop.footer("totalmoney"), QStringLiteral("￥0.00"));
    // The member and the bill number stay for the next customer.
    QCOMPARE(f.billNo(), billNo);
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindMem")->text(), QStringLiteral("1001"));
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtName")->text(), QStringLiteral("张三"));

    // The next customer, a walk-in; then the hung bill comes back in place of that cart.
    shop.enterMember("000");
    shop.enterGoods("HU");
    // Puts the focus somewhere else on purpose, so that finding it in the goods field afterwards
    // shows that the recall moved it.
    f.findChild<TZemLabeledEdit*>("edtFindMem")->setFocus();
    whenModal([](QWidget* w) {
        auto* dlg = qobject_cast<THangBillFrm*>(w);
        QVERIFY(dlg);
        QCOMPARE(dlg->findChild<tp::DataGrid*>("DBGridEh1")->rowCount(), 1);
        dlg->findChild<QPushButton*>("BitBtn1")->click();
    });
    f.findChild<QToolButton*>("ToolButton4")->click();
    QVERIFY(shop.boxes.calls().isEmpty());
    // The HU line is gone and not merged with the recalled ones: a recall replaces the cart, and
    // does so without a message.
    QCOMPARE(cartText(f.cart()), hung);
    QCOMPARE(f.findChild<tp::DataGrid*>("DBGridEh1")->rowCount(), 2);
    QCOMPARE(f.currentLine(), 0);
    // Two of 6901 at 3.5 make 7.00, and the gift adds nothing.
    QCOMPARE(shop.footer("totalmoney"), QStringLiteral("￥7.00"));
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindMem")->text(), QStringLiteral("1001"));
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtName")->text(), QStringLiteral("张三"));
    QCOMPARE(f.session().member().memid, QStringLiteral("1001"));
    QCOMPARE(f.focusWidget(),
             f.findChild<TZemLabeledEdit*>("edtFindGoods")); // focused once the page is active again
    // Recalling removes the bill from both tables, so it cannot be recalled a second time.
    QCOMPARE(shop.num("select count(*) from tmptransinfo"), 0.0);
    QCOMPARE(shop.num("select count(*) from tmptransdetail"), 0.0);
    QCOMPARE(f.billNo(), billNo);

    // Cancelling the list changes nothing.
    whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    f.RecallHungBill();
    QCOMPARE(cartText(f.cart()), hung);
    QVERIFY(shop.boxes.calls().isEmpty());
}

// Hanging needs lines in the cart and a member that can be looked up. These cases run in one shop,
// and the refused bill is the one hung at the end.
void TestFrameWiring::hangRefusals()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    f.HangBill();
    QCOMPARE(shop.boxes.texts(), QStringList{"没有要挂单数据！"});

    // A member field left blank: the walk-in member comes back and nothing is hung.
    shop.enterGoods("6901");
    shop.boxes.clear();
    f.findChild<TZemLabeledEdit*>("edtFindMem")->clear();
    f.HangBill();
    QCOMPARE(shop.boxes.texts(), QStringList{"会员不存在，请选择会员！"});
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindMem")->text(), QStringLiteral("000"));
    // The focus goes to the member field, where the entry is needed, and not to the goods field as
    // after a normal lookup.
    QCOMPARE(QApplication::focusWidget(), f.findChild<TZemLabeledEdit*>("edtFindMem"));
    QCOMPARE(f.cart().count(), 1);
    QCOMPARE(shop.num("select count(*) from tmptransinfo"), 0.0);

    // A member typed but not looked up yet is looked up and the bill hung for it.
    shop.boxes.clear();
    // setText sends no Return, so the lookup has to come from HangBill itself. The csid stored
    // below shows that it happens before the bill is written.
    f.findChild<TZemLabeledEdit*>("edtFindMem")->setText(QStringLiteral("2001"));
    f.HangBill();
    QVERIFY(shop.boxes.calls().isEmpty());
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtName")->text(), QStringLiteral("李四"));
    QCOMPARE(shop.db().scalar("select csid from tmptransinfo").toString(), QStringLiteral("2001"));
    QVERIFY(f.cart().isEmpty());
}

// The list shows what was hung when it opened, so a chosen row may be gone by the time it is
// confirmed. The recall must then report this and leave the present cart as it is.
void TestFrameWiring::recallOfABillTakenMeanwhile()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    shop.enterGoods("6902");
    f.HangBill();
    shop.enterGoods("6901");

    // Another till takes the bill while the list is open here.
    PosSession otherTill;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<THangBillFrm*>(w);
        QVERIFY(dlg);
        QCOMPARE(dlg->findChild<tp::DataGrid*>("DBGridEh1")->rowCount(), 1);
        // Runs after the list has been filled and before the choice is confirmed, so the row
        // chosen below refers to a bill that has just been removed.
        QVERIFY(
            recallHungBill(tp::currentShop(), otherTill, QStringLiteral("GD240514123001"), false).outcome.ok);
        dlg->findChild<QPushButton*>("BitBtn1")->click();
    });
    f.RecallHungBill();
    QCOMPARE(shop.boxes.texts(), QStringList{"该挂单已不存在！"});
    QCOMPARE(cartText(f.cart()), QStringList{"6901 x1 @3.5 =3.5"});
    // The bill ended up in one cart only, the one that recalled it first.
    QCOMPARE(otherTill.cart().count(), 1);

    // Now the list is empty: "选择" keeps it open and the cart stays.
    shop.boxes.clear();
    bool stayedOpen = false;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<THangBillFrm*>(w);
        QCOMPARE(dlg->findChild<tp::DataGrid*>("DBGridEh1")->rowCount(), 0);
        dlg->findChild<QPushButton*>("BitBtn1")->click();
        // Read inside the handler, straight after the click: an accepted dialog would already be
        // hidden at this point.
        stayedOpen = dlg->isVisible();
    });
    f.RecallHungBill();
    QVERIFY(stayedOpen);
    QCOMPARE(cartText(f.cart()), QStringList{"6901 x1 @3.5 =3.5"});
    QVERIFY(shop.boxes.calls().isEmpty());
}

// The disabled row keeps a working device, so an empty port there is due to the setting and not to
// missing hardware.
void TestFrameWiring::cashDrawer_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("deviceThere");
    QTest::addColumn<QString>("message");
    QTest::newRow("disabled") << false << true << QStringLiteral("钱箱功能没有启用！");
    QTest::newRow("LPT1") << true << true << QString();
    QTest::newRow("LPT1 missing") << true << false << QStringLiteral("打开钱箱失败！");
}

// Opens the drawer by its button and then through a settlement, and expects the same message and
// the same bytes both times. A last settlement has the opening at checkout switched off.
void TestFrameWiring::cashDrawer()
{
    QFETCH(bool, enabled);
    QFETCH(bool, deviceThere);
    QFETCH(QString, message);
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    // a pseudo-terminal stands for the port
    tp::test::PseudoTerminal port;
    const QString device = deviceThere ? port.slavePath() : shop.dir.file(QStringLiteral("lp0"));
    // The page finds the port through setup.ini, so the entry has to be written before the first
    // click.
    tp::IniFile(shop.dir.file(QStringLiteral("setup.ini")))
        .writeString(QStringLiteral("devices"), QStringLiteral("LPT1"), device);
    SysSet->bUsedMoneyBox = enabled;
    SysSet->iPortTypeIdx = 0;
    SysSet->FiPortIdx = 0;
    const QStringList expected = message.isEmpty() ? QStringList() : QStringList{message};
    // Only a drawer that is both enabled and present gets these five bytes; in the other rows
    // nothing may be sent.
    const QByteArray kick = enabled && deviceThere ? QByteArray::fromHex("1b70003cff") : QByteArray();
    auto written = [&] {
        // a missing port is never made into a file
        if (!deviceThere)
            return QFileInfo::exists(device) ? QByteArrayLiteral("file") : QByteArray();
        // Five bytes are asked for because that is the length of the kick; with the drawer
        // disabled, whatever may have arrived is taken instead.
        return enabled ? port.read(5) : port.readAvailable();
    };

    f.findChild<QToolButton*>("ToolButton5")->click();
    QCOMPARE(shop.boxes.texts(), expected);
    QCOMPARE(written(), kick);

    // After a settlement: the sale stands whatever the drawer did, and the next one begins.
    SysSet->bOpenBoxReckon = true;
    shop.enterGoods("6902");
    shop.boxes.clear();
    settle(shop);
    QCOMPARE(shop.boxes.texts(), expected);
    QCOMPARE(written(), kick);
    // The sale is stored under the first number even if the drawer failed, and this is what moves
    // the next sale on to 02.
    QCOMPARE(shop.num("select count(*) from transinfo where transcode='XS240514123001'"), 1.0);
    QVERIFY(f.cart().isEmpty());
    QCOMPARE(f.billNo(), QStringLiteral("XS240514123002"));
    // The amount box still shows the 12 of the settled 6902, although the cart is already empty.
    QCOMPARE(f.findChild<TATCurrencyEdit*>("atceSBillMoney")->value(), 12.0);

    // Without bOpenBoxReckon the settlement leaves the drawer alone.
    SysSet->bOpenBoxReckon = false;
    shop.enterGoods("6901");
    shop.boxes.clear();
    settle(shop);
    QVERIFY(shop.boxes.calls().isEmpty());
    // written() would ask the port for five bytes in the enabled row, but none are due here, so
    // only what is already there is read. Without a device it still checks that no file was
    // created.
    QCOMPARE(deviceThere ? port.readAvailable() : written(), QByteArray());
    QCOMPARE(shop.num("select count(*) from transinfo"), 2.0);
}

// Imports several workbooks into the same sale, so the counts build up: one line entered by hand,
// two from the first workbook and two from the second.
void TestFrameWiring::importThroughTheFileDialog()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    addGoods(shop.db(), goods(QStringLiteral("A"), QStringLiteral("甲"), 15, 6, 14));
    addGoods(shop.db(), goods(QStringLiteral("1001"), QStringLiteral("数字编号"), 4, 3));
    shop.enterGoods("6901");
    QString answer;
    int asked = 0;
    bool waitCursorWhileAsking = false;
    tp::test::DialogScript dialogs;
    // The script reads answer by reference when the dialog opens, so each step only assigns a new
    // path. The cursor flag is gathered with |= to keep a single occurrence until the check at the
    // end of the test.
    dialogs.answerWith([&](const tp::DialogCall&) -> tp::Dialogs::Answer {
        ++asked;
        waitCursorWhileAsking |= QApplication::overrideCursor() != nullptr;
        return tp::DialogAnswer{answer};
    });

    // Cancelled, or a blank name: nothing happens.
    for (const QString& a : {QString(), QStringLiteral("  ")}) {
        // The script returns an answer in both rounds; its text is empty in one and only spaces in
        // the other.
        answer = a;
        f.findChild<QToolButton*>("ToolButton8")->click();
    }
    QCOMPARE(asked, 2);
    QCOMPARE(f.cart().count(), 1);
    QVERIFY(shop.boxes.calls().isEmpty());

    // Appended after the cart's line; the last one read becomes current.
    answer = saleLinesFixture(QStringLiteral("good_order.xls"));
    f.findChild<QToolButton*>("ToolButton8")->click();
    QCOMPARE(shop.boxes.texts(), QStringList{"导入完成！"});
    QCOMPARE(f.cart().count(), 3);
    QCOMPARE(f.findChild<tp::DataGrid*>("DBGridEh1")->rowCount(), 3);
    QCOMPARE(f.cart().at(1).goodsid, QStringLiteral("A"));
    QCOMPARE(f.currentLine(), 2);
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindMem")->text(),
             QStringLiteral("000")); // "Sheet1" names no member
    // overrideCursor is null only when each cursor set has been restored, so one left over by the
    // import would show here.
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // A sheet named after a member selects it; a bad row stops the import with the rows
    // read before it in the cart.
    shop.boxes.clear();
    answer = saleLinesFixture(QStringLiteral("member_order.xls"));
    f.findChild<QToolButton*>("ToolButton8")->click();
    QCOMPARE(shop.boxes.texts(), QStringList{"错误：该商品编号不存在(错误行数：4)"});
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindMem")->text(), QStringLiteral("1001"));
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtName")->text(), QStringLiteral("张三"));
    QCOMPARE(f.session().member().memid, QStringLiteral("1001"));
    // Two lines were added before the bad row, 3 + 2 = 5, and neither they nor the member chosen
    // by the sheet name are taken back when the import stops.
    QCOMPARE(f.cart().count(), 5);
    QCOMPARE(f.findChild<tp::DataGrid*>("DBGridEh1")->rowCount(), 5);
    QCOMPARE(f.currentLine(), 4);
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // A file that is no workbook: a message, nothing added, the cursor back.
    shop.boxes.clear();
    answer = saleLinesFixture(QStringLiteral("malformed.xls"));
    f.findChild<QToolButton*>("ToolButton8")->click();
    QCOMPARE(shop.boxes.calls().size(), 1);
    QCOMPARE(f.cart().count(), 5);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The wait cursor belongs to the reading of the file; while the user is still choosing one,
    // the normal cursor must be shown.
    QVERIFY(!waitCursorWhileAsking);
}

QTEST_MAIN(TestFrameWiring)
#include "test_frame_wiring.moc"
