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
    dlg->ATCurrencyEdit1->setFocus();
    dlg->ATCurrencyEdit1->setValue(amount);
    QTest::keyClick(dlg->ATCurrencyEdit1, Qt::Key_Return);
}

// The next control Tab reaches.
QWidget* nextTabStop(QWidget* w)
{
    QWidget* n = w->nextInFocusChain();
    while (n != w && !((n->focusPolicy() & Qt::TabFocus) && n->isEnabled() && n->isVisible()))
        n = n->nextInFocusChain();
    return n;
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestReckon : public QObject
{
    Q_OBJECT
private slots:
    void opensWithTheBillAndSettings();
    void cashSaleWithChange();
    void splitPayByStoredValueCard();
    void refusalsKeepTheDialogOpen();
    void creditSale();
    void receiptPrintsAfterTheCommit();
    void printErrorLeavesTheSaleWritten();
    void nothingPrintedOrOpenedForASaleThatDidNotCommit();
};

void TestReckon::opensWithTheBillAndSettings()
{
    CashierShop shop;
    SysSet->bReckonPrintsm = true;
    SysSet->bReckonYH = false;
    shop.enterGoods("HU");
    shop.enterGoods("6901");
    TPosReckonFrm* seen = nullptr;
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        seen = dlg;
        QCOMPARE(dlg->windowTitle(), QStringLiteral("结帐(按上、下方向键可选择付款方式)"));
        QCOMPARE(dlg->BillNo, QStringLiteral("XS240514123001"));
        QCOMPARE(dlg->ATCBillMoney->value(), 103.5);
        QCOMPARE(dlg->ATCurrencyEdit1->value(), 103.5);
        QCOMPARE(dlg->ATCurrencyEdit2->value(), 0.0);
        QCOMPARE(dlg->ZemLabeledEdit1->text(), QStringLiteral("退货"));
        QCOMPARE(dlg->ComboBox1->count(), 3);
        QCOMPARE(dlg->ComboBox1->currentText(), QStringLiteral("现金")); // discount card: the first mode
        QVERIFY(dlg->CheckBox2->isChecked());
        QVERIFY(!dlg->ATCurrencyEdit4->isEnabled());
        QVERIFY(!dlg->CheckBox1->isEnabled());
        QVERIFY(!dlg->CheckBox3->isEnabled());
        QCOMPARE(QApplication::focusWidget(), dlg->ATCurrencyEdit1);
        QCOMPARE(nextTabStop(dlg->ComboBox1), dlg->ATCurrencyEdit1);
        QCOMPARE(nextTabStop(dlg->ATCurrencyEdit1), dlg->BitBtn1); // the discount box is off
        // Up and Down walk the pay modes round.
        QTest::keyClick(dlg->ATCurrencyEdit1, Qt::Key_Up);
        QCOMPARE(dlg->ComboBox1->currentText(), QStringLiteral("银行卡"));
        QTest::keyClick(dlg->ATCurrencyEdit1, Qt::Key_Down);
        QCOMPARE(dlg->ComboBox1->currentText(), QStringLiteral("现金"));
        QTest::keyClick(dlg->ATCurrencyEdit1, Qt::Key_F5);
        QVERIFY(!dlg->CheckBox2->isChecked());
        QTest::keyClick(dlg->ATCurrencyEdit1, Qt::Key_Escape);
    });
    shop.frame->ToolButton2->click();
    QVERIFY(seen);
    QCOMPARE(shop.db().scalar("select count(*) from transinfo").toInt(), 0);
    QCOMPARE(shop.frame->cart().count(), 2); // Esc keeps the sale
    QCOMPARE(shop.frame->pnlBillNo->text(), QStringLiteral("XS240514123001"));
}

void TestReckon::cashSaleWithChange()
{
    CashierShop shop;
    shop.enterGoods("HU");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        pay(dlg, 150);
        QCOMPARE(dlg->reckoning().payList().size(), 1);
        QCOMPARE(dlg->PayListModel->rowCount(), 1);
        QCOMPARE(dlg->DBGridEh_PayList->footerText(1), QStringLiteral("100.00"));
        QCOMPARE(dlg->ATCurrencyEdit3->value(), 150.0);
        QCOMPARE(dlg->ATCurrencyEdit2->value(), 50.0);
        QCOMPARE(dlg->ATCurrencyEdit1->value(), 0.0);
        QTest::keyClick(dlg->ATCurrencyEdit1, Qt::Key_Return); // nothing left to enter: settle
    });
    QTest::keyClick(shop.frame->edtFindGoods, Qt::Key_Return); // blank goods field: checkout
    QVERIFY(shop.boxes.calls().isEmpty());
    tp::Recordset h = shop.db().query("select * from transinfo");
    QCOMPARE(h.rowCount(), 1);
    QCOMPARE(h.str("transcode"), QStringLiteral("XS240514123001"));
    QCOMPARE(h.str("transtype"), QStringLiteral("销售出库"));
    QCOMPARE(h.num("transmoney"), 100.0);
    QCOMPARE(h.num("factmoney"), 100.0);
    QCOMPARE(shop.num("select sum(paymoney) from trans_money_list where paymode='PM001'"), 100.0);
    QCOMPARE(shop.num("select num from transdetail where goodsid='HU'"), -1.0);
    TPosSaleFrame& f = *shop.frame;
    QCOMPARE(f.atceSBillMoney->value(), 100.0);
    QCOMPARE(f.atceSPay->value(), 150.0);
    QCOMPARE(f.atceSYH->value(), 0.0);
    QCOMPARE(f.atceSZL->value(), 50.0);
    QCOMPARE(f.pnlBillNo->text(), QStringLiteral("XS240514123002"));
    QVERIFY(f.cart().isEmpty());
    QCOMPARE(f.DBGridEh1->rowCount(), 0);
}

void TestReckon::splitPayByStoredValueCard()
{
    CashierShop shop;
    shop.enterMember("2001"); // balance 80
    shop.enterGoods("HU");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        QCOMPARE(dlg->ComboBox1->currentText(), QStringLiteral("会员卡"));
        pay(dlg, 90);
        QCOMPARE(shop.boxes.texts(),
                 QStringList{"会员卡内共有余额：￥80.00，已付：￥0.00，余额不足，余款请使用现金！"});
        QVERIFY(dlg->reckoning().payList().isEmpty());
        pay(dlg, 60);
        QTest::keyClick(dlg->ATCurrencyEdit1, Qt::Key_Up);
        QCOMPARE(dlg->ComboBox1->currentText(), QStringLiteral("现金"));
        pay(dlg, 40);
        QCOMPARE(dlg->PayListModel->rowCount(), 2);
        dlg->BitBtn1->click();
    });
    shop.frame->ToolButton1->click();
    QCOMPARE(shop.boxes.calls().size(), 1);
    QCOMPARE(shop.num("select balance from memberinfo where memid='2001'"), 20.0);
    QCOMPARE(shop.num("select paymoney from trans_money_list where paymode='PM002'"), 60.0);
    QCOMPARE(shop.num("select paymoney from trans_money_list where paymode='PM001'"), 40.0);
    QCOMPARE(shop.db().scalar("select csid from transinfo").toString(), QStringLiteral("2001"));
    QCOMPARE(shop.frame->edtFindMem->text(), QStringLiteral("000")); // the next sale starts anew
}

void TestReckon::refusalsKeepTheDialogOpen()
{
    CashierShop shop;
    SysSet->bReckonYH = true;
    shop.enterGoods("HU");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        QCOMPARE(nextTabStop(dlg->ComboBox1), dlg->ATCurrencyEdit1);
        QCOMPARE(nextTabStop(dlg->ATCurrencyEdit1), dlg->ATCurrencyEdit4);
        QCOMPARE(nextTabStop(dlg->ATCurrencyEdit4), dlg->BitBtn1);
        // A discount of the whole bill cannot be left, not even with OK.
        dlg->ATCurrencyEdit4->setFocus();
        dlg->ATCurrencyEdit4->setValue(100);
        QCOMPARE(dlg->ATCurrencyEdit1->value(), 0.0);
        dlg->BitBtn1->setFocus(); // what a click on OK does first
        dlg->BitBtn1->click();
        QCOMPARE(shop.boxes.texts(), QStringList{"优惠金额应小于帐单金额！"});
        QTRY_COMPARE(QApplication::focusWidget(), dlg->ATCurrencyEdit4);
        QCOMPARE(shop.db().scalar("select count(*) from transinfo").toInt(), 0);
        // A discount of 10 proposes 90.
        dlg->ATCurrencyEdit4->setValue(10);
        QCOMPARE(dlg->ATCurrencyEdit1->value(), 90.0);
        QTest::keyClick(dlg->ATCurrencyEdit4, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), dlg->ATCurrencyEdit1);
        shop.boxes.clear();
        pay(dlg, 50);
        dlg->BitBtn1->click();
        QCOMPARE(shop.boxes.texts(), QStringList{"实付金额小于帐单金额，不能结帐！"});
        QVERIFY(dlg->isVisible());
        QCOMPARE(shop.db().scalar("select count(*) from transinfo").toInt(), 0);
        pay(dlg, 40);
        dlg->BitBtn1->click();
    });
    shop.frame->ToolButton1->click();
    tp::Recordset h = shop.db().query("select * from transinfo");
    QCOMPARE(h.num("transmoney"), 100.0);
    QCOMPARE(h.num("yhmoney"), 10.0);
    QCOMPARE(h.num("factmoney"), 90.0);
    QCOMPARE(shop.frame->atceSYH->value(), 10.0);
}

void TestReckon::creditSale()
{
    CashierShop shop;
    SysSet->bQKSale = true;
    shop.enterGoods("HU");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        pay(dlg, 30);
        QVERIFY(dlg->CheckBox1->isEnabled());
        QTest::keyClick(dlg->ATCurrencyEdit1, Qt::Key_F4);
        QVERIFY(dlg->CheckBox1->isChecked());
        dlg->BitBtn1->click();
    });
    shop.frame->ToolButton1->click();
    QVERIFY(shop.boxes.calls().isEmpty());
    QCOMPARE(shop.num("select factmoney from transinfo"), 30.0);
    QCOMPARE(shop.frame->atceSZL->value(), -70.0);
}

void TestReckon::receiptPrintsAfterTheCommit()
{
    CashierShop shop;
    SysSet->bReckonPrintsm = true;
    SysSet->sSmallTitle = QStringLiteral("小店/欢迎光临");
    const QString pdf = shop.dir.file("receipt.pdf");
    int committedRows = -1;
    setReceiptSink([&](const tp::Report& report) {
        committedRows = shop.db().scalar("select count(*) from transinfo").toInt();
        report.exportPdf(pdf);
    });
    shop.enterGoods("6902");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        dlg->LabeledEdit1->setText(QStringLiteral("送货上门"));
        pay(dlg, 20);
        QTest::keyClick(dlg->ATCurrencyEdit1, Qt::Key_Return);
    });
    shop.frame->ToolButton1->click();
    setReceiptSink({});
    QCOMPARE(committedRows, 1);
    const QString text = pdfText(pdf);
    for (const char* part : {"小店", "欢迎光临", "XS240514123001", "面包", "12.00", "收款：20.00", "8.00",
                             "送货上门", "壹拾贰元整", "散客", "系统管理员"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), part);
    QCOMPARE(shop.frame->pnlBillNo->text(), QStringLiteral("XS240514123002"));
}

void TestReckon::printErrorLeavesTheSaleWritten()
{
    CashierShop shop;
    SysSet->bReckonPrintsm = true;
    SysSet->iSmallIdx = 999; // no such printer
    shop.enterGoods("6902");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        pay(dlg, 12);
        dlg->BitBtn1->click();
    });
    shop.frame->ToolButton1->click();
    // The reason follows the message.
    QCOMPARE(shop.boxes.texts(), QStringList{"打印出错！\n没有找到打印机（序号 999）"});
    QCOMPARE(shop.boxes.calls().first().icon, tp::MsgIcon::Error);
    QCOMPARE(shop.db().scalar("select count(*) from transinfo").toInt(), 1);
    QCOMPARE(shop.frame->atceSBillMoney->value(), 12.0);
    QCOMPARE(shop.frame->pnlBillNo->text(), QStringLiteral("XS240514123002"));
}

void TestReckon::nothingPrintedOrOpenedForASaleThatDidNotCommit()
{
    CashierShop shop;
    SysSet->bReckonPrintsm = true;
    SysSet->bUsedMoneyBox = true;
    SysSet->bOpenBoxReckon = true;
    SysSet->iPortTypeIdx = 0;
    SysSet->FiPortIdx = 0;
    const QString drawer = shop.dir.file("lp0");
    QFile(drawer).open(QIODevice::WriteOnly);
    tp::IniFile(shop.dir.file("setup.ini")).writeString("devices", "LPT1", drawer);
    int printed = 0;
    setReceiptSink([&](const tp::Report&) { ++printed; });
    shop.enterMember("2001"); // a stored-value card holding 80
    shop.enterGoods("6902");
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        dlg->ComboBox1->setCurrentIndex(dlg->ComboBox1->findText(QStringLiteral("会员卡")));
        pay(dlg, 12);
        // Meanwhile the card is spent down at another till: the settlement finds it short.
        shop.db().exec("update memberinfo set balance=5 where memid='2001'");
        dlg->BitBtn1->click();
    });
    shop.frame->ToolButton1->click();
    setReceiptSink({});
    QCOMPARE(shop.db().scalar("select count(*) from transinfo").toInt(), 0);
    QCOMPARE(shop.db().scalar("select balance from memberinfo where memid='2001'").toDouble(), 5.0);
    QCOMPARE(printed, 0);
    QFile f(drawer);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray()); // the drawer stayed shut
    QVERIFY(!shop.boxes.texts().isEmpty());
}

QTEST_MAIN(TestReckon)
#include "test_reckon.moc"
