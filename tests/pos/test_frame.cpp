/*
 * Drives the cashier page through its named child widgets and checks what a cashier would see:
 * field texts, grid rows, footer totals and messages. Each test builds its own CashierShop, which
 * starts with a new sale and an empty list of recorded messages. Input arrives as key presses,
 * button clicks or direct calls on the page, and the results are read from the widgets as well as
 * from the cart and session behind them. Message boxes are recorded and pickers answered by a
 * script, so comparing the whole list of messages also shows that no extra one appeared.
 */
#include "test_frame_fixture.h"

#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using namespace tp::pos;
using namespace tp::test::pos;

// QtTest runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it supplies the rows for the slot of the same name.
class TestFrame : public QObject
{
    Q_OBJECT
private slots:
    void controlsAndNewSale();
    void goodsEntryFillsTheCartAndFooter();
    void lineHotKeys();
    void goodsPickerAndNotFound();
    void memberLookupFillsBoxesAndReprices();
    void memberFieldDropsCardCharacters();
    void checksBeforeCheckout_data();
    void checksBeforeCheckout();
    void cancelSaleAsksFirst();
    void noWalkInMemberNoCheckout();
    void moveAndDeleteLines();
};

// Pins the object names, captions and starting values of the page. The other tests find their
// widgets by these names, and findChild returns null for a name that no longer exists.
void TestFrame::controlsAndNewSale()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    for (const char* name : {"edtFindMem", "SpeedButton2", "edtName", "edtLevel", "edtType", "edtIntegral",
                             "edtsumconsume", "edtLastDate", "atceSBillMoney", "atceSPay", "atceSYH",
                             "atceSZL", "pnlBillNo", "DBGridEh1", "ToolBar1", "edtFindGoods", "SpeedButton1"})
        QVERIFY2(f.findChild<QWidget*>(QLatin1String(name)), name);
    const QStringList captions{"结帐收款", "退货结帐", "挂单", "取单", "打开钱箱", "锁屏", "导入Excel"};
    // Runs parallel to captions: the loop below takes its length from captions and indexes both
    // lists, so a new button needs an entry at the same place in each.
    const char* buttons[] = {"ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4",
                             "ToolButton5", "ToolButton6", "ToolButton8"};
    for (int i = 0; i < captions.size(); ++i)
        QCOMPARE(f.findChild<QToolButton*>(QLatin1String(buttons[i]))->text(), captions.at(i));
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindMem")->caption(),
             QStringLiteral("请输入会员卡号【F2】："));
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindGoods")->caption(), QStringLiteral("商品查找【F4】："));
    QVERIFY(f.findChild<TZemLabeledEdit*>("edtName")->disableFocus());
    QCOMPARE(f.findChild<tp::DataGrid*>("DBGridEh1")->columnCount(), 9);
    QCOMPARE(f.findChild<tp::DataGrid*>("DBGridEh1")->column(8).title, QStringLiteral("小计"));
    QCOMPARE(shop.footer("goodsid"), QStringLiteral("合计："));

    // A new sale: the walk-in member and the first number of the minute.
    QCOMPARE(f.findChild<QLabel*>("pnlBillNo")->text(), QStringLiteral("XS240514123001"));
    // The constructor of the fixture has already called NewSale, which is why the walk-in member
    // is in place before the test has done anything.
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindMem")->text(), QStringLiteral("000"));
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtName")->text(), QStringLiteral("散客"));
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtsumconsume")->text(), QStringLiteral("￥0.00"));
    QVERIFY(shop.boxes.calls().isEmpty());
    QCOMPARE(QApplication::focusWidget(),
             f.findChild<TZemLabeledEdit*>("edtFindGoods")); // the walk-in member found: ring up
    // With this setting on, a new sale starts in the member field instead of the goods field.
    // Calling NewSale a second time also shows that a bill number is not used up by merely being
    // displayed.
    SysSet->bDefMemFocus = true;
    f.NewSale();
    QCOMPARE(QApplication::focusWidget(), f.findChild<TZemLabeledEdit*>("edtFindMem"));
    QCOMPARE(f.findChild<QLabel*>("pnlBillNo")->text(),
             QStringLiteral("XS240514123001")); // nothing written yet
}

// Follows entered goods from the search field into the cart, then into the grid and its footer.
// Two of 6901 at 3.5 and one of 6902 at 12 give an amount of 3 and 7 + 12 = 19.00.
void TestFrame::goodsEntryFillsTheCartAndFooter()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    shop.enterGoods("6901");
    QCOMPARE(f.cart().count(), 1);
    QVERIFY(f.findChild<TZemLabeledEdit*>("edtFindGoods")->text().isEmpty());
    shop.enterGoods("6902");
    shop.enterGoods("6901"); // merged into its line
    QCOMPARE(f.cart().count(), 2);
    QCOMPARE(f.cart().at(0).amount, 2.0);
    QCOMPARE(f.findChild<tp::DataGrid*>("DBGridEh1")->rowCount(), 2);
    // Merging makes the existing line current again: 6902 was entered in between at index 1, yet
    // the selection is back on index 0.
    QCOMPARE(f.currentLine(), 0);
    QCOMPARE(shop.footer("amount"), QStringLiteral("3"));
    QCOMPARE(shop.footer("totalmoney"), QStringLiteral("￥19.00"));
    QCOMPARE(f.findChild<tp::DataGrid*>("DBGridEh1")->value(0, "goodsname").toString(),
             QStringLiteral("可乐"));
    QVERIFY(shop.boxes.calls().isEmpty());

    // A gift line is drawn red.
    f.cart().line(1).isFree = true;
    // The flag was set directly in the cart, behind the page's back, so the grid has to be
    // refreshed before it can show the change.
    f.refreshCart();
    QCOMPARE(f.findChild<tp::DataGrid*>("DBGridEh1")
                 ->view()
                 ->model()
                 ->index(1, 0)
                 .data(Qt::ForegroundRole)
                 .value<QColor>(),
             QColor(Qt::red));
    // The ordinary line must not be red as well, otherwise the colour would not depend on the
    // line.
    QVERIFY(f.findChild<tp::DataGrid*>("DBGridEh1")
                ->view()
                ->model()
                ->index(0, 0)
                .data(Qt::ForegroundRole)
                .value<QColor>() != QColor(Qt::red));
}

// A number typed in the goods field and followed by a hot key changes the current line instead of
// searching for goods. On one 6902 at 12, "3+" sets the quantity to 3, giving 36.00; "80*" then
// sets the price to 80 percent, 9.6, giving 28.80.
void TestFrame::lineHotKeys()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    shop.enterGoods("6902");
    QTest::keyClicks(f.findChild<TZemLabeledEdit*>("edtFindGoods"), "3+");
    QCOMPARE(f.cart().at(0).amount, 3.0);
    QVERIFY(f.findChild<TZemLabeledEdit*>("edtFindGoods")->text().isEmpty());
    QCOMPARE(shop.footer("totalmoney"), QStringLiteral("￥36.00"));
    QTest::keyClicks(f.findChild<TZemLabeledEdit*>("edtFindGoods"), "80*");
    QCOMPARE(f.cart().at(0).reprice, 9.6);
    QCOMPARE(shop.footer("totalmoney"), QStringLiteral("￥28.80"));
    // Not a number: swallowed, nothing changes, the text stays.
    QTest::keyClicks(f.findChild<TZemLabeledEdit*>("edtFindGoods"), "ab/");
    // The text is exactly "ab", which also shows that "80*" had emptied the field: keyClicks types
    // into what is there and does not replace it.
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindGoods")->text(), QStringLiteral("ab"));
    QCOMPARE(f.cart().at(0).reprice, 9.6);
}

// Covers the three ways a goods search can go without a direct hit: several matches, a cancelled
// picker and no match at all.
void TestFrame::goodsPickerAndNotFound()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    QStringList asked;
    tp::test::DialogScript dialogs;
    // The first call chooses 6902 and later calls return an empty answer, which stands for Cancel.
    // Recording each prompt shows both how often the picker opened and which text it was given.
    dialogs.answerWith([&](const tp::DialogCall& call) -> tp::Dialogs::Answer {
        asked << call.prompt;
        return asked.size() == 1 ? tp::Dialogs::Answer(tp::DialogAnswer{QStringLiteral("6902")})
                                 : std::nullopt;
    });
    // "690" is the start of both 6901 and 6902, so it cannot be resolved without asking.
    shop.enterGoods("690"); // two goods match
    QCOMPARE(asked, QStringList{"690"});
    QCOMPARE(f.cart().count(), 1);
    QCOMPARE(f.cart().at(0).goodsid, QStringLiteral("6902"));
    f.findChild<QToolButton*>("SpeedButton1")->click(); // cancelled: nothing changes
    QCOMPARE(asked.size(), 2);
    QCOMPARE(f.cart().count(), 1);

    shop.enterGoods("nothing");
    QCOMPARE(shop.boxes.texts(), QStringList{"没有此商品信息！"});
    QCOMPARE(shop.boxes.calls().first().icon, tp::MsgIcon::Error);
    auto* goodsField = f.findChild<TZemLabeledEdit*>("edtFindGoods");
    QCOMPARE(goodsField->text(), QStringLiteral("nothing"));
    // The refused text stays selected in the focused field, for the next scan to replace.
    QCOMPARE(QApplication::focusWidget(), goodsField);
    QCOMPARE(goodsField->selectedText(), QStringLiteral("nothing"));
    QCOMPARE(f.cart().count(), 1);
}

// Goes through the outcomes of a member lookup in one sale: found, found with a balance, refused,
// and ambiguous.
void TestFrame::memberLookupFillsBoxesAndReprices()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    shop.enterGoods("6902");
    shop.enterMember("1001");
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindMem")->text(), QStringLiteral("1001"));
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtName")->text(), QStringLiteral("张三"));
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtType")->text(), QStringLiteral("折扣卡"));
    // The line was rung up before the member was known, so the lookup has to reprice what is
    // already in the cart: 12 x 0.8 = 9.6.
    QCOMPARE(f.cart().at(0).reprice, 9.6);
    QCOMPARE(shop.footer("totalmoney"), QStringLiteral("￥9.60"));
    QVERIFY(shop.boxes.calls().isEmpty());

    // A stored-value member shows the balance with the card type.
    shop.enterMember("2001");
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtType")->text(), QStringLiteral("储值卡(余额：80.0)"));

    // A refused member: the message, then the walk-in member again.
    shop.enterMember("3001");
    QCOMPARE(shop.boxes.texts(), QStringList{"此会员状态为挂失，不能继续！"});
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindMem")->text(), QStringLiteral("000"));
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtName")->text(), QStringLiteral("散客"));
    // The session is checked besides the boxes, because a refused member must not stay behind the
    // page while the fields show the walk-in.
    QCOMPARE(f.session().member().memid, QStringLiteral("000"));

    // Several members match: the picker opens with the text; its choice is looked up.
    shop.boxes.clear();
    QString asked;
    tp::test::DialogScript dialogs;
    dialogs.answerWith([&](const tp::DialogCall& call) -> tp::Dialogs::Answer {
        // Only the member picker's prompt is kept; the caption tells it apart from other dialogs
        // that the script might answer.
        if (call.caption == QLatin1String("SelClientFrm"))
            asked = call.prompt;
        return tp::DialogAnswer{QStringLiteral("1001")};
    });
    // The ids 000, 1001, 2001 and 3001 all contain "00", so this text matches more than one
    // member.
    shop.enterMember("00");
    QCOMPARE(asked, QStringLiteral("00"));
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtName")->text(), QStringLiteral("张三"));
}

// Characters are typed one at a time because the filter is tested on key input. From "%1+0-0;1=?"
// only the digits remain.
void TestFrame::memberFieldDropsCardCharacters()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    f.findChild<TZemLabeledEdit*>("edtFindMem")->clear();
    QTest::keyClicks(f.findChild<TZemLabeledEdit*>("edtFindMem"), "%1+0-0;1=?");
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindMem")->text(), QStringLiteral("1001"));
}

// Each row gives the member typed, the goods rung up, the messages expected, the member shown
// afterwards and whether the settlement dialog opens. Goods within a row must differ, since a
// repeated code merges into its line and the final count would no longer equal the length of the
// list.
void TestFrame::checksBeforeCheckout_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QStringList>("goods");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("memberAfter");
    QTest::addColumn<bool>("opens");
    QTest::newRow("empty cart") << "000" << QStringList() << QStringList{"没有要结帐的数据！"} << "000"
                                << false;
    QTest::newRow("unknown member typed")
        << "999" << QStringList{"6901"} << QStringList{"没有此会员信息！"} << "000" << false;
    QTest::newRow("refused member typed")
        << "3001" << QStringList{"6901"} << QStringList{"此会员状态为挂失，不能继续！"} << "000" << false;
    // ST may be rung up without a message; its stock of 0.00 only counts at checkout, where 6901
    // on the line before it passes.
    QTest::newRow("no stock") << "000" << QStringList{"6901", "ST"}
                              << QStringList{"【库存品，当前库存0.00】库存不足，停止销售！"} << "000"
                              << false;
    QTest::newRow("opens") << "000" << QStringList{"6901"} << QStringList() << "000" << true;
}

void TestFrame::checksBeforeCheckout()
{
    QFETCH(QString, member);
    QFETCH(QStringList, goods);
    QFETCH(QStringList, messages);
    QFETCH(QString, memberAfter);
    QFETCH(bool, opens);
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    for (const QString& g : goods)
        shop.enterGoods(g);
    // Leaves the member unconfirmed, so checkout itself has to look it up. That is how the
    // "unknown" and "refused" rows get their messages and fall back to 000.
    f.findChild<TZemLabeledEdit*>("edtFindMem")->setText(member); // typed, without Enter
    bool opened = false;
    // The handler is set up before the click, because a modal dialog keeps the click from
    // returning until it is closed. Rejecting it ends the test without a settlement.
    if (opens)
        whenModal([&](QWidget* w) {
            opened = qobject_cast<TPosReckonFrm*>(w) != nullptr;
            static_cast<QDialog*>(w)->reject();
        });
    f.findChild<QToolButton*>("ToolButton1")->click();
    // The recorder is not cleared after the goods were entered, so the messages compared here
    // include any that the entry itself might have raised.
    QCOMPARE(shop.boxes.texts(), messages);
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindMem")->text(), memberAfter);
    QCOMPARE(opened, opens);
    if (!goods.isEmpty() && goods.last() == QStringLiteral("ST"))
        QCOMPARE(f.currentLine(), 1);              // the grid stops on the line without stock
    QCOMPARE(f.cart().count(), int(goods.size())); // checks never touch the cart
}

// Cancelling asks only when there is something to lose. The answer No is set for one question; the
// second call gets the recorder's usual answer, which counts as Yes and empties the cart.
void TestFrame::cancelSaleAsksFirst()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    f.CancelSale(); // empty: no question
    QVERIFY(shop.boxes.calls().isEmpty());
    shop.enterGoods("6901");
    const QString bill = f.findChild<QLabel*>("pnlBillNo")->text();
    shop.boxes.setNextAnswer(QMessageBox::No);
    f.CancelSale();
    QCOMPARE(shop.boxes.texts(), QStringList{"确定取消当前消费吗？"});
    QCOMPARE(shop.boxes.calls().first().icon, tp::MsgIcon::Question);
    QCOMPARE(f.cart().count(), 1);
    f.CancelSale();
    QCOMPARE(f.cart().count(), 0);
    QCOMPARE(f.findChild<tp::DataGrid*>("DBGridEh1")->rowCount(), 0);
    // The abandoned sale was never written, so its number is kept for the next one.
    QCOMPARE(f.findChild<QLabel*>("pnlBillNo")->text(), bill);
}

// Blocks the walk-in member in the database and starts a sale again. The page then shows the id
// 000 with an empty name, goods can still be entered, and checkout repeats the refusal.
void TestFrame::noWalkInMemberNoCheckout()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    shop.db().exec("update memberinfo set state='停用' where memid='000'");
    f.NewSale();
    QCOMPARE(shop.boxes.texts(), QStringList{"此会员状态为停用，不能继续！"});
    QCOMPARE(f.findChild<TZemLabeledEdit*>("edtFindMem")->text(), QStringLiteral("000"));
    QVERIFY(f.findChild<TZemLabeledEdit*>("edtName")->text().isEmpty());
    shop.enterGoods("6901");
    shop.boxes.clear();
    bool opened = false;
    // Works whether or not a dialog opens. If one did, the timer would fire inside its event loop
    // and reject it, so that the test fails instead of hanging; otherwise it fires in
    // processEvents below and finds no modal widget.
    QTimer probe;
    probe.setSingleShot(true);
    connect(&probe, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            d->reject();
        }
    });
    probe.start(0);
    f.findChild<QToolButton*>("ToolButton1")->click();
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QCOMPARE(shop.boxes.texts(), QStringList{"此会员状态为停用，不能继续！"});
    QCOMPARE(shop.db().scalar("select count(*) from transinfo").toInt(), 0);
}

// Moves through three lines and deletes the middle one, with 6901 at index 0, 6902 at 1 and HU at
// 2.
void TestFrame::moveAndDeleteLines()
{
    CashierShop shop;
    TPosSaleFrame& f = *shop.frame;
    shop.enterGoods("6901");
    shop.enterGoods("6902");
    shop.enterGoods("HU");
    QCOMPARE(f.currentLine(), 2);
    f.MoveCurrentLine(-1);
    QCOMPARE(f.currentLine(), 1);
    f.MoveCurrentLine(-5); // stays inside the cart
    QCOMPARE(f.currentLine(), 1);
    f.DeleteCurrentLine();
    QCOMPARE(f.cart().count(), 2);
    // HU moves up from index 2 to 1 once 6902 is gone, and the total becomes 3.5 + 100 = 103.50.
    QCOMPARE(f.cart().at(1).goodsid, QStringLiteral("HU"));
    QCOMPARE(shop.footer("totalmoney"), QStringLiteral("￥103.50"));
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestFrame)
#include "test_frame.moc"
