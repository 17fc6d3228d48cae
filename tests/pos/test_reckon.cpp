/*
 * Drives the checkout dialog the way a cashier does, with keys and clicks, and compares the
 * dialog, the page behind it and the database. A test fills the cart through CashierShop, hands
 * whenModal a callback that works the open dialog, and only then triggers the checkout. That order
 * is needed because the click does not return until the modal dialog has closed, so checks after
 * the click see the finished or abandoned sale. Receipts go to a sink and the cash drawer is a
 * pseudo-terminal, which lets the tests observe when printing and opening happen.
 */
#include "IniFile.h"
#include "PosReceipt.h"
#include "Report.h"
#include "test_frame_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QPushButton>

using namespace tp::pos;
using namespace tp::test::pos;

namespace
{

// Types an amount into the box and presses Enter there.
void pay(TPosReckonFrm* dlg, double amount)
{
    // The focus is set first so that leaving another box, such as the discount, runs its checks as
    // it would for a cashier.
    dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1")->setFocus();
    dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1")->setValue(amount);
    // Enter with an amount in the box books it as a payment in the current pay mode; with nothing
    // left to pay, the same key settles the bill.
    QTest::keyClick(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"), Qt::Key_Return);
}

// The next control Tab reaches.
QWidget* nextTabStop(QWidget* w)
{
    QWidget* n = w->nextInFocusChain();
    // Walks the focus chain past controls that are disabled, hidden or not reachable by Tab. It
    // stops after one full round, so a widget without any other stop gets itself back. Visibility
    // counts, so the dialog has to be showing.
    while (n != w && !((n->focusPolicy() & Qt::TabFocus) && n->isEnabled() && n->isVisible()))
        n = n->nextInFocusChain();
    return n;
}

// With -layout the text keeps the arrangement of the page. As no exit status is looked at, a
// failed run shows up as missing text in the caller's checks.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Receipts printed and the drawer opened after each settlement; a pseudo-terminal stands for
// the printer port (nothing comes out of it until the drawer opens).
void printAndOpenDrawer(const tp::test::TestProgramDir& dir, const tp::test::PseudoTerminal& drawer)
{
    // Only the settings and the port are prepared here; a test that wants to see the receipts
    // still has to install its own sink. The LPT1 entry in setup.ini leads the drawer command to
    // the pseudo-terminal.
    SysSet->bReckonPrintsm = true;
    SysSet->bUsedMoneyBox = true;
    SysSet->bOpenBoxReckon = true;
    SysSet->iPortTypeIdx = 0;
    SysSet->FiPortIdx = 0;
    tp::IniFile(dir.file("setup.ini")).writeString("devices", "LPT1", drawer.slavePath());
}

} // namespace

// Each test builds its own CashierShop, so it starts with an empty transinfo and the first bill
// number again, and tests do not depend on one another's sales.
class TestReckon : public QObject
{
    Q_OBJECT
private slots:
    // No printer is reachable in these tests, whatever the machine has.
    void initTestCase() { qputenv("CUPS_SERVER", QByteArray("/nonexistent/cups.sock")); }
    void opensWithTheBillAndSettings();
    void cashSaleWithChange();
    void splitPayByStoredValueCard();
    void refusalsKeepTheDialogOpen();
    void creditSale();
    void receiptPrintsAfterTheCommit();
    void printErrorLeavesTheSaleWritten();
    void nothingPrintedOrOpenedForASaleThatDidNotCommit();
    void pageFinishesACommittedSaleAndNothingElse();
};

void TestReckon::opensWithTheBillAndSettings()
{
    CashierShop shop;
    // The first setting is what ticks CheckBox2 below; the second, switched off, is what disables
    // the discount box ATCurrencyEdit4 and takes it out of the Tab order.
    SysSet->bReckonPrintsm = true;
    SysSet->bReckonYH = false;
    shop.enterGoods("HU");
    shop.enterGoods("6901");
    TPosReckonFrm* seen = nullptr;
    // A failed check inside the callback leaves only the lambda, not the test function, so the
    // checks after the click still run.
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        seen = dlg;
        QCOMPARE(dlg->windowTitle(), QStringLiteral("结帐(按上、下方向键可选择付款方式)"));
        QCOMPARE(dlg->billNo(), QStringLiteral("XS240514123001"));
        // HU at 100 and 6901 at 3.5 make 103.5. The amount box proposes the same sum, so the
        // change starts at 0.
        QCOMPARE(dlg->findChild<TATCurrencyEdit*>("ATCBillMoney")->value(), 103.5);
        QCOMPARE(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1")->value(), 103.5);
        QCOMPARE(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit2")->value(), 0.0);
        // This test opens the dialog through ToolButton2, and the text expected here is that of a
        // return.
        QCOMPARE(dlg->findChild<TZemLabeledEdit*>("ZemLabeledEdit1")->text(), QStringLiteral("退货"));
        QCOMPARE(dlg->findChild<QComboBox*>("ComboBox1")->count(), 3);
        QCOMPARE(dlg->findChild<QComboBox*>("ComboBox1")->currentText(),
                 QStringLiteral("现金")); // discount card: the first mode
        QVERIFY(dlg->findChild<QCheckBox*>("CheckBox2")->isChecked());
        QVERIFY(!dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit4")->isEnabled());
        QVERIFY(!dlg->findChild<QCheckBox*>("CheckBox1")->isEnabled());
        QVERIFY(!dlg->findChild<QCheckBox*>("CheckBox3")->isEnabled());
        QCOMPARE(QApplication::focusWidget(), dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"));
        QCOMPARE(nextTabStop(dlg->findChild<QComboBox*>("ComboBox1")),
                 dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"));
        QCOMPARE(nextTabStop(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1")),
                 dlg->findChild<QPushButton*>("BitBtn1")); // the discount box is off
        // Up and Down walk the pay modes round.
        QTest::keyClick(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"), Qt::Key_Up);
        // Cash is the first of the three modes, so Up wraps round to the last one and Down wraps
        // back to the first.
        QCOMPARE(dlg->findChild<QComboBox*>("ComboBox1")->currentText(), QStringLiteral("银行卡"));
        QTest::keyClick(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"), Qt::Key_Down);
        QCOMPARE(dlg->findChild<QComboBox*>("ComboBox1")->currentText(), QStringLiteral("现金"));
        // F5 toggles the receipt check box while the focus stays in the amount box.
        QTest::keyClick(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"), Qt::Key_F5);
        QVERIFY(!dlg->findChild<QCheckBox*>("CheckBox2")->isChecked());
        QTest::keyClick(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"), Qt::Key_Escape);
    });
    shop.frame->findChild<QToolButton*>("ToolButton2")->click();
    // Without this, a dialog that never opened would skip all the checks in the callback and the
    // test could still pass.
    QVERIFY(seen);
    QCOMPARE(shop.db().scalar("select count(*) from transinfo").toInt(), 0);
    QCOMPARE(shop.frame->cart().count(), 2); // Esc keeps the sale
    QCOMPARE(shop.frame->findChild<QLabel*>("pnlBillNo")->text(), QStringLiteral("XS240514123001"));
}

void TestReckon::cashSaleWithChange()
{
    CashierShop shop;
    shop.enterGoods("HU");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        // 150 is tendered for a bill of 100. The pay list counts only the 100 that belongs to the
        // bill, while the dialog shows 150 received, 50 change and 0 left to pay.
        pay(dlg, 150);
        QCOMPARE(dlg->reckoning().payList().size(), 1);
        QCOMPARE(dlg->findChild<QAbstractItemModel*>("ATMemTable1")->rowCount(), 1);
        QCOMPARE(dlg->findChild<tp::DataGrid*>("DBGridEh_PayList")->footerText(1), QStringLiteral("100.00"));
        QCOMPARE(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit3")->value(), 150.0);
        QCOMPARE(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit2")->value(), 50.0);
        QCOMPARE(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1")->value(), 0.0);
        QTest::keyClick(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"),
                        Qt::Key_Return); // nothing left to enter: settle
    });
    QTest::keyClick(shop.frame->findChild<TZemLabeledEdit*>("edtFindGoods"),
                    Qt::Key_Return); // blank goods field: checkout
    QVERIFY(shop.boxes.calls().isEmpty());
    tp::Recordset h = shop.db().query("select * from transinfo");
    QCOMPARE(h.rowCount(), 1);
    QCOMPARE(h.str("transcode"), QStringLiteral("XS240514123001"));
    QCOMPARE(h.str("transtype"), QStringLiteral("销售出库"));
    QCOMPARE(h.num("transmoney"), 100.0);
    // The document holds what the shop keeps, not what was handed over: factmoney and the cash
    // payment are 100, and the 150 appears only on the page.
    QCOMPARE(h.num("factmoney"), 100.0);
    QCOMPARE(shop.num("select sum(paymoney) from trans_money_list where paymode='PM001'"), 100.0);
    // A sale writes its quantity as a negative number, so one piece sold is -1 and adding up num
    // gives the stock.
    QCOMPARE(shop.num("select num from transdetail where goodsid='HU'"), -1.0);
    TPosSaleFrame& f = *shop.frame;
    // These boxes show the bill just settled: its total, the 150 received, no discount and 50
    // change. They stay filled while the page already carries the next number and an empty cart.
    QCOMPARE(f.findChild<TATCurrencyEdit*>("atceSBillMoney")->value(), 100.0);
    QCOMPARE(f.findChild<TATCurrencyEdit*>("atceSPay")->value(), 150.0);
    QCOMPARE(f.findChild<TATCurrencyEdit*>("atceSYH")->value(), 0.0);
    QCOMPARE(f.findChild<TATCurrencyEdit*>("atceSZL")->value(), 50.0);
    QCOMPARE(f.findChild<QLabel*>("pnlBillNo")->text(), QStringLiteral("XS240514123002"));
    QVERIFY(f.cart().isEmpty());
    QCOMPARE(f.findChild<tp::DataGrid*>("DBGridEh1")->rowCount(), 0);
}

void TestReckon::splitPayByStoredValueCard()
{
    CashierShop shop;
    shop.enterMember("2001"); // balance 80
    shop.enterGoods("HU");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        // A member with a stored-value card gets the card as the proposed mode, where a customer
        // without one starts with cash.
        QCOMPARE(dlg->findChild<QComboBox*>("ComboBox1")->currentText(), QStringLiteral("会员卡"));
        // 90 is more than the 80 on the card, so the payment is refused as it is entered and the
        // pay list stays empty.
        pay(dlg, 90);
        QCOMPARE(shop.boxes.texts(),
                 QStringList{"会员卡内共有余额：￥80.00，已付：￥0.00，余额不足，余款请使用现金！"});
        QVERIFY(dlg->reckoning().payList().isEmpty());
        // 60 is within the balance and is taken, which leaves 40 of the 100 for cash. The card
        // mode comes right after cash, so one Up reaches it.
        pay(dlg, 60);
        QTest::keyClick(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"), Qt::Key_Up);
        QCOMPARE(dlg->findChild<QComboBox*>("ComboBox1")->currentText(), QStringLiteral("现金"));
        pay(dlg, 40);
        QCOMPARE(dlg->findChild<QAbstractItemModel*>("ATMemTable1")->rowCount(), 2);
        dlg->findChild<QPushButton*>("BitBtn1")->click();
    });
    shop.frame->findChild<QToolButton*>("ToolButton1")->click();
    // The only message is the refusal of the 90; the settlement itself raised none.
    QCOMPARE(shop.boxes.calls().size(), 1);
    // The card is charged with its own part alone, 80 - 60 = 20, and each mode gets its own row in
    // trans_money_list.
    QCOMPARE(shop.num("select balance from memberinfo where memid='2001'"), 20.0);
    QCOMPARE(shop.num("select paymoney from trans_money_list where paymode='PM002'"), 60.0);
    QCOMPARE(shop.num("select paymoney from trans_money_list where paymode='PM001'"), 40.0);
    QCOMPARE(shop.db().scalar("select csid from transinfo").toString(), QStringLiteral("2001"));
    QCOMPARE(shop.frame->findChild<TZemLabeledEdit*>("edtFindMem")->text(),
             QStringLiteral("000")); // the next sale starts anew
}

void TestReckon::refusalsKeepTheDialogOpen()
{
    CashierShop shop;
    // With this setting on, the discount box is enabled and stands in the Tab order between the
    // amount box and OK.
    SysSet->bReckonYH = true;
    shop.enterGoods("HU");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        QCOMPARE(nextTabStop(dlg->findChild<QComboBox*>("ComboBox1")),
                 dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"));
        QCOMPARE(nextTabStop(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1")),
                 dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit4"));
        QCOMPARE(nextTabStop(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit4")),
                 dlg->findChild<QPushButton*>("BitBtn1"));
        // A discount of the whole bill cannot be left, not even with OK.
        dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit4")->setFocus();
        // The discount has to be smaller than the bill, so 100 on a bill of 100 is the first value
        // refused. The proposed amount already follows the discount down to 0.
        dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit4")->setValue(100);
        QCOMPARE(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1")->value(), 0.0);
        dlg->findChild<QPushButton*>("BitBtn1")->setFocus(); // what a click on OK does first
        dlg->findChild<QPushButton*>("BitBtn1")->click();
        // Moving the focus and clicking together give a single message, and nothing is settled.
        QCOMPARE(shop.boxes.texts(), QStringList{"优惠金额应小于帐单金额！"});
        // The focus may return only after further events have been processed, so this check
        // retries for a while where the others compare at once.
        QTRY_COMPARE(QApplication::focusWidget(), dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit4"));
        QCOMPARE(shop.db().scalar("select count(*) from transinfo").toInt(), 0);
        // A discount of 10 proposes 90.
        dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit4")->setValue(10);
        QCOMPARE(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1")->value(), 90.0);
        // Enter in the discount box accepts the value and moves on to the amount box; it does not
        // settle.
        QTest::keyClick(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit4"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"));
        // Drops the discount message, so the next comparison sees only what the short payment
        // raises.
        shop.boxes.clear();
        // 50 of the 90 due is not enough, and OK is refused with the dialog still open. The
        // payment stays booked, so another 40 completes the sum.
        pay(dlg, 50);
        dlg->findChild<QPushButton*>("BitBtn1")->click();
        QCOMPARE(shop.boxes.texts(), QStringList{"实付金额小于帐单金额，不能结帐！"});
        QVERIFY(dlg->isVisible());
        QCOMPARE(shop.db().scalar("select count(*) from transinfo").toInt(), 0);
        pay(dlg, 40);
        dlg->findChild<QPushButton*>("BitBtn1")->click();
    });
    shop.frame->findChild<QToolButton*>("ToolButton1")->click();
    tp::Recordset h = shop.db().query("select * from transinfo");
    // The bill total is stored before the discount: 100 in transmoney, 10 in yhmoney and the 90
    // paid in factmoney.
    QCOMPARE(h.num("transmoney"), 100.0);
    QCOMPARE(h.num("yhmoney"), 10.0);
    QCOMPARE(h.num("factmoney"), 90.0);
    QCOMPARE(shop.frame->findChild<TATCurrencyEdit*>("atceSYH")->value(), 10.0);
}

void TestReckon::creditSale()
{
    CashierShop shop;
    // Allows sales on credit. Without it a short payment is refused, as in the test above.
    SysSet->bQKSale = true;
    shop.enterGoods("HU");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        pay(dlg, 30);
        // The credit box can be ticked here with 30 of the 100 paid; F4 ticks it from the
        // keyboard, and OK then settles in spite of the missing 70.
        QVERIFY(dlg->findChild<QCheckBox*>("CheckBox1")->isEnabled());
        QTest::keyClick(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"), Qt::Key_F4);
        QVERIFY(dlg->findChild<QCheckBox*>("CheckBox1")->isChecked());
        dlg->findChild<QPushButton*>("BitBtn1")->click();
    });
    shop.frame->findChild<QToolButton*>("ToolButton1")->click();
    QVERIFY(shop.boxes.calls().isEmpty());
    QCOMPARE(shop.num("select factmoney from transinfo"), 30.0);
    // What is owed appears as negative change: 30 - 100 = -70.
    QCOMPARE(shop.frame->findChild<TATCurrencyEdit*>("atceSZL")->value(), -70.0);
}

void TestReckon::receiptPrintsAfterTheCommit()
{
    CashierShop shop;
    SysSet->bReckonPrintsm = true;
    SysSet->sSmallTitle = QStringLiteral("小店/欢迎光临");
    const QString pdf = shop.dir.file("receipt.pdf");
    // Starts at -1 so that a sink that is never called can be told from one that found no
    // document.
    int committedRows = -1;
    // Counts the documents at the moment the receipt is printed; the 1 expected below means the
    // sale was written before the slip. The report is exported here, while the sink still has it.
    setReceiptSink([&](const tp::Report& report) {
        committedRows = shop.db().scalar("select count(*) from transinfo").toInt();
        report.exportPdf(pdf);
    });
    shop.enterGoods("6902");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        dlg->findChild<QLineEdit*>("LabeledEdit1")->setText(QStringLiteral("送货上门"));
        // 20 for a bill of 12 gives the 8.00 change looked for in the printed text.
        pay(dlg, 20);
        QTest::keyClick(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"), Qt::Key_Return);
    });
    shop.frame->findChild<QToolButton*>("ToolButton1")->click();
    // The sink refers to local variables of this test, so it is taken out before they go out of
    // scope.
    setReceiptSink({});
    QCOMPARE(committedRows, 1);
    const QString text = pdfText(pdf);
    // No member was entered, so the slip names the customer as 散客. The amount in words is that of
    // the bill, 12, and not of the 20 received.
    for (const char* part : {"小店", "欢迎光临", "XS240514123001", "面包", "12.00", "收款：20.00", "8.00",
                             "送货上门", "壹拾贰元整", "散客", "系统管理员"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    QCOMPARE(shop.frame->findChild<QLabel*>("pnlBillNo")->text(), QStringLiteral("XS240514123002"));
}

void TestReckon::printErrorLeavesTheSaleWritten()
{
    CashierShop shop;
    SysSet->bReckonPrintsm = true;
    // No sink is installed in this test, so the real printing path runs and meets the missing
    // printer.
    SysSet->iSmallIdx = -1; // as the settings store it when the system has no printer
    shop.enterGoods("6902");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        pay(dlg, 12);
        dlg->findChild<QPushButton*>("BitBtn1")->click();
    });
    shop.frame->findChild<QToolButton*>("ToolButton1")->click();
    // The reason follows the message, in plain words with what to do.
    QCOMPARE(
        shop.boxes.texts(),
        QStringList{"打印出错！\n本机没有安装打印机。请先在系统中添加打印机（Linux 上用 CUPS 添加），"
                    "再在“系统设置”中选择小票打印机。不打印小票时，可在“系统设置”中取消“结帐后打印小票”。"});
    QCOMPARE(shop.boxes.calls().first().icon, tp::MsgIcon::Error);
    // The failed print undoes nothing: the document stays, the page shows the settled 12 and moves
    // on to the next bill number.
    QCOMPARE(shop.db().scalar("select count(*) from transinfo").toInt(), 1);
    QCOMPARE(shop.frame->findChild<TATCurrencyEdit*>("atceSBillMoney")->value(), 12.0);
    QCOMPARE(shop.frame->findChild<QLabel*>("pnlBillNo")->text(), QStringLiteral("XS240514123002"));
}

void TestReckon::nothingPrintedOrOpenedForASaleThatDidNotCommit()
{
    CashierShop shop;
    tp::test::PseudoTerminal drawer;
    printAndOpenDrawer(shop.dir, drawer);
    int printed = 0;
    setReceiptSink([&](const tp::Report&) { ++printed; });
    shop.enterMember("2001"); // a stored-value card holding 80
    shop.enterGoods("6902");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        dlg->findChild<QComboBox*>("ComboBox1")
            ->setCurrentIndex(dlg->findChild<QComboBox*>("ComboBox1")->findText(QStringLiteral("会员卡")));
        // Accepted by the dialog, because the card still holds 80 at this point.
        pay(dlg, 12);
        // Meanwhile the card is spent down at another till: the settlement finds it short.
        shop.db().exec("update memberinfo set balance=5 where memid='2001'");
        // Only 5 is left of the 12 needed, so the settlement has to look at the balance again and
        // cannot rely on the check made when the payment was entered.
        dlg->findChild<QPushButton*>("BitBtn1")->click();
    });
    shop.frame->findChild<QToolButton*>("ToolButton1")->click();
    setReceiptSink({});
    // A failed settlement leaves no trace: there is no document, and the card keeps the 5 it had.
    QCOMPARE(shop.db().scalar("select count(*) from transinfo").toInt(), 0);
    QCOMPARE(shop.db().scalar("select balance from memberinfo where memid='2001'").toDouble(), 5.0);
    QCOMPARE(printed, 0);
    QCOMPARE(drawer.readAvailable(), QByteArray()); // the drawer stayed shut
    QVERIFY(!shop.boxes.texts().isEmpty());
}

void TestReckon::pageFinishesACommittedSaleAndNothingElse()
{
    CashierShop shop;
    tp::test::PseudoTerminal drawer;
    printAndOpenDrawer(shop.dir, drawer);
    // Returns what has reached the port so far. An empty result means the drawer has not been told
    // to open.
    auto drawerBytes = [&] { return drawer.readAvailable(); };
    // What the page shows while the receipt prints: the dialog is gone, the drawer still
    // shut, the settled bill still on the page.
    QStringList atPrint;
    // Takes one snapshot of the whole state for each receipt, so the final comparison proves both
    // the order of events and that exactly one receipt was printed.
    setReceiptSink([&](const tp::Report&) {
        atPrint << QStringLiteral("%1 modal=%2 drawer=%3 bill=%4 lines=%5")
                       .arg(shop.db().scalar("select count(*) from transinfo").toInt())
                       .arg(QApplication::activeModalWidget() != nullptr)
                       .arg(QString::fromLatin1(drawerBytes().toHex()))
                       .arg(shop.frame->billNo())
                       .arg(shop.frame->cart().count());
    });
    shop.enterGoods("6902");

    // Cancel: no receipt, no drawer, the sale stays.
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        // A payment is booked before cancelling, which shows that entering money alone neither
        // writes a sale nor opens the drawer.
        pay(dlg, 12);
        dlg->findChild<QPushButton*>("BitBtn2")->click();
        QVERIFY(!dlg->settledBill());
    });
    shop.frame->findChild<QToolButton*>("ToolButton1")->click();
    QVERIFY(atPrint.isEmpty());
    QCOMPARE(drawerBytes(), QByteArray());
    QCOMPARE(shop.frame->billNo(), QStringLiteral("XS240514123001"));
    QCOMPARE(shop.frame->cart().count(), 1);
    // The boxes for the last bill stay at 0, since a cancelled dialog is not a finished sale.
    QCOMPARE(shop.frame->findChild<TATCurrencyEdit*>("atceSBillMoney")->value(), 0.0);

    // OK: the receipt, then the drawer, then the last bill and the next sale.
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        pay(dlg, 20);
        dlg->findChild<QPushButton*>("BitBtn1")->click();
        QVERIFY(dlg->settledBill());
        QCOMPARE(dlg->settledBill()->settlement.billNo, QStringLiteral("XS240514123001"));
        QVERIFY(atPrint.isEmpty()); // the page prints once the dialog has closed
    });
    shop.frame->findChild<QToolButton*>("ToolButton1")->click();
    setReceiptSink({});
    // Read in order: one document written, no modal dialog left, nothing sent to the drawer, and
    // the page still on the settled bill with its one line. The next sale may begin only after the
    // receipt.
    QCOMPARE(atPrint, QStringList{"1 modal=0 drawer= bill=XS240514123001 lines=1"});
    // The drawer command arrives only now. The snapshot above was still empty at that place, so
    // the drawer opens after the receipt and not before.
    QCOMPARE(drawer.read(5), QByteArray::fromHex("1b70003cff"));
    QCOMPARE(shop.frame->findChild<TATCurrencyEdit*>("atceSBillMoney")->value(), 12.0);
    // 20 received for 12 leaves 8 change, shown on the page beside the new bill number and the
    // emptied cart.
    QCOMPARE(shop.frame->findChild<TATCurrencyEdit*>("atceSZL")->value(), 8.0);
    QCOMPARE(shop.frame->billNo(), QStringLiteral("XS240514123002"));
    QVERIFY(shop.frame->cart().isEmpty());
    QVERIFY(shop.boxes.calls().isEmpty());
}

QTEST_MAIN(TestReckon)
#include "test_reckon.moc"
