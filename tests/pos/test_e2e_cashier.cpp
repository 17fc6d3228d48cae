/*
 * Plays one cash sale through the real windows: login, main window, cashier page and settlement
 * dialog, driven by clicks and key presses. Afterwards it compares the stored document, its lines
 * and its payment with what the page shows. The modal dialogs block the test while open, so the
 * code that works them is handed to whenModal beforehand. The fixed clock keeps the expected bill
 * numbers constant.
 */
#include "ApplyRights.h"
#include "TForm1.h"
#include "TLoginFrm.h"
#include "test_frame_fixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace tp::pos;
using namespace tp::test::pos;

// The main window with its cashier page, from the login to a settled sale, by keys.
class TestE2eCashier : public QObject
{
    Q_OBJECT
private slots:
    void saleFromLoginToSettlement();
};

void TestE2eCashier::saleFromLoginToSettlement()
{
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock(kFrameNow);
    // Created before any window, so a message box at any step shows up in the check after the
    // settlement.
    tp::test::MsgBoxRecorder boxes;
    addGoods(dir.db(), goods(QStringLiteral("6902"), QStringLiteral("面包"), 12, 8));
    addGoods(dir.db(), goods(QStringLiteral("6903"), QStringLiteral("牛奶"), 4.5, 3));

    // Log in as the administrator with the empty password.
    {
        TLoginFrm login(nullptr);
        tp::setTag(&login, 0);
        // Fills the operator list; the handler below relies on the administrator being selected.
        login.LoadLoginOperators();
        // Must be registered before exec(), which returns only once the dialog is closed by the
        // click in here.
        whenModal([](QWidget* w) {
            auto* frm = qobject_cast<TLoginFrm*>(w);
            QCOMPARE(frm->findChild<QComboBox*>("ComboBox1")->currentText(), QStringLiteral("系统管理员"));
            frm->findChild<QLineEdit*>("Edit1")->clear();
            frm->findChild<QPushButton*>("BitBtn1")->click();
        });
        QCOMPARE(login.exec(), int(QDialog::Accepted));
    }
    QCOMPARE(CurOperId, QStringLiteral("000"));

    TForm1 main;
    main.show();
    // Focus needs an active window; without it setFocus and the later focusWidget check would not
    // work.
    QApplication::setActiveWindow(&main);
    TPosSaleFrame* pos = main.posSaleFrame();
    QVERIFY(pos);
    QVERIFY(main.cashierPageShowing());
    QCOMPARE(pos->objectName(), QStringLiteral("PosSaleFrame1"));
    QCOMPARE(pos->findChild<QLabel*>("pnlBillNo")->text(),
             QStringLiteral("XS240514123001")); // the show started a sale
    QCOMPARE(pos->findChild<TZemLabeledEdit*>("edtName")->text(), QStringLiteral("散客"));

    // Ring up by keys: a code and Enter, twice the bread, then the milk.
    pos->findChild<TZemLabeledEdit*>("edtFindGoods")->setFocus();
    QTest::keyClicks(pos->findChild<TZemLabeledEdit*>("edtFindGoods"), "6902");
    QTest::keyClick(pos->findChild<TZemLabeledEdit*>("edtFindGoods"), Qt::Key_Return);
    // '+' acts at once, without Enter, and sets the line just added to 2. It also has to use up
    // the typed 2, or the next code would be appended to it.
    QTest::keyClicks(pos->findChild<TZemLabeledEdit*>("edtFindGoods"), "2+");
    QTest::keyClicks(pos->findChild<TZemLabeledEdit*>("edtFindGoods"), "6903");
    QTest::keyClick(pos->findChild<TZemLabeledEdit*>("edtFindGoods"), Qt::Key_Return);
    // 2 * 12 + 4.5 = 28.50. The column is found by its field name, so the test does not depend on
    // the column order.
    QCOMPARE(pos->findChild<tp::DataGrid*>("DBGridEh1")
                 ->footerText(pos->findChild<tp::DataGrid*>("DBGridEh1")->columnIndex("totalmoney")),
             QStringLiteral("￥28.50"));

    // Enter on the empty field opens the settlement; 30 in cash, Enter, Enter.
    bool settled = false;
    // A failing QVERIFY in here leaves only the lambda; settled then stays false and fails the
    // test outside.
    whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TPosReckonFrm*>(w);
        QVERIFY(dlg);
        QCOMPARE(QApplication::focusWidget(), dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"));
        // The field already holds a proposed amount, which the typed 30 has to replace.
        dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1")->selectAll();
        QTest::keyClicks(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"), "30");
        // The first Enter books the payment, 30 - 28.5 = 1.5 change; the second confirms and
        // closes the dialog.
        QTest::keyClick(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"), Qt::Key_Return);
        QCOMPARE(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit2")->value(), 1.5);
        QTest::keyClick(dlg->findChild<TATCurrencyEdit*>("ATCurrencyEdit1"), Qt::Key_Return);
        settled = !dlg->isVisible() && dlg->result() == QDialog::Accepted;
    });
    QTest::keyClick(pos->findChild<TZemLabeledEdit*>("edtFindGoods"), Qt::Key_Return);
    QVERIFY(settled);
    QVERIFY(boxes.calls().isEmpty());

    tp::Recordset h = dir.db().query("select * from transinfo");
    QCOMPARE(h.rowCount(), 1);
    QCOMPARE(h.str("transcode"), QStringLiteral("XS240514123001"));
    QCOMPARE(h.str("csid"), QStringLiteral("000"));
    QCOMPARE(h.str("operid"), QStringLiteral("000"));
    QCOMPARE(h.num("transmoney"), 28.5);
    // The amount kept, not the 30 handed over.
    QCOMPARE(h.num("factmoney"), 28.5);
    tp::Recordset lines = dir.db().query("select goodsid,num,nmoney from transdetail order by goodsid");
    QCOMPARE(lines.rowCount(), 2);
    QCOMPARE(lines.str("goodsid"), QStringLiteral("6902"));
    // A sale stores its quantity as negative, while the money of the line stays positive: 2 * 12 =
    // 24.
    QCOMPARE(lines.num("num"), -2.0);
    QCOMPARE(lines.num("nmoney"), 24.0);
    QCOMPARE(dir.db().scalar("select paymoney from trans_money_list where paymode='PM001'").toDouble(), 28.5);
    // The figures of the finished sale stay visible although the next sale, with a new number and
    // an empty cart, has begun.
    QCOMPARE(pos->findChild<TATCurrencyEdit*>("atceSPay")->value(), 30.0);
    QCOMPARE(pos->findChild<TATCurrencyEdit*>("atceSZL")->value(), 1.5);
    QCOMPARE(pos->findChild<QLabel*>("pnlBillNo")->text(), QStringLiteral("XS240514123002"));
    QVERIFY(pos->cart().isEmpty());
}

QTEST_MAIN(TestE2eCashier)
#include "test_e2e_cashier.moc"
