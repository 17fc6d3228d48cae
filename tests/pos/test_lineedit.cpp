/*
 * Checks how a cart line is edited, first on the bare figures and then through the dialog. A test
 * opens LineEditValues from a SaleLine, changes price, discount or discounted price, and watches
 * the other figures follow; check then refuses or passes the result, and apply writes it back to a
 * line. The later tests drive the same values through TModGoodsInfoFrm and editLineInDialog, and
 * mark lines as gifts. Tests that depend on the SysSet switches create a program directory first.
 */
#include "LineEdit.h"
#include "PosFixture.h"
#include "TATCurrencyEdit.h"
#include "TModGoodsInfoFrm.h"
#include "TSysSetCls.h"
#include "TZemNumEdit.h"
#include "TestSupport.h"

#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace tp::pos;
using Focus = LineEditValues::Focus;

namespace
{

// Builds a line whose figures agree with each other, rounding at both steps: price 9.99, rebate
// 0.955 and amount 3 give 9.54 and 28.62. A lowest price of 0 means there is no limit.
SaleLine line(double price, double rebate, double amount = 1, double lowest = 0)
{
    SaleLine l;
    l.goodsid = QStringLiteral("A");
    l.goodsname = QStringLiteral("甲");
    l.saleprice = price;
    l.rebate = rebate;
    l.amount = amount;
    l.reprice = PricingRules().round(price * rebate);
    l.totalmoney = PricingRules().round(l.reprice * amount);
    l.lowestprice = lowest;
    l.integral = 2;
    l.inprice = 5;
    return l;
}

// Opens with discount and price both free to change and the goods not at a special price, so tests
// of the arithmetic are not held up by switches.
LineEditValues open(const SaleLine& l)
{
    return LineEditValues::open(l, true, true, false, PricingRules());
}

} // namespace

class TestLineEdit : public QObject
{
    Q_OBJECT
private slots:
    void boxesKeepInStep_data();
    void boxesKeepInStep();
    void openingOnAThreeDecimalRebate();
    void enabling();
    void lowestPrice();
    void figuresBeyondMoneyColumns();
    void gifts();
    void dialog();
    void editCurrentLine();
    void markLineAsGift();
};

// The focus belongs to the input because the same change can round differently depending on the
// box the cashier is in.
void TestLineEdit::boxesKeepInStep_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("rebate");
    QTest::addColumn<int>("box"); // 0 discounted price, 1 discount, 2 price
    QTest::addColumn<int>("focus");
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("wantRebate");
    QTest::addColumn<double>("wantReprice");
    const int other = int(Focus::Other), onRebate = int(Focus::Rebate), onPrice = int(Focus::Price);
    QTest::newRow("discounted 8 of 10") << 10.0 << 1.0 << 0 << other << 8.0 << 0.8 << 8.0;
    // 12 / 10 would be 1.2, but the discount stops at 1 while the typed 12 stands.
    QTest::newRow("discounted 12 of 10") << 10.0 << 0.9 << 0 << other << 12.0 << 1.0 << 12.0;
    QTest::newRow("discounted, price 0") << 0.0 << 1.0 << 0 << other << 0.5 << 1.0 << 0.5; // 0.5 / 1, above 0
    // 0.85 x 9.99 = 8.4915, which is rounded to 8.49.
    QTest::newRow("discount typed") << 9.99 << 1.0 << 1 << onRebate << 0.85 << 0.85 << 8.49;
    // While the price box has the focus the product stays unrounded: 18.009 and not 18.01.
    QTest::newRow("price typed") << 10.0 << 0.9 << 2 << onPrice << 20.01 << 0.9 << 0.9 * 20.01;
    QTest::newRow("price set elsewhere") << 10.0 << 0.9 << 2 << other << 20.0 << 0.9 << 18.0;
}

void TestLineEdit::boxesKeepInStep()
{
    QFETCH(double, price);
    QFETCH(double, rebate);
    QFETCH(int, box);
    QFETCH(int, focus);
    QFETCH(double, typed);
    QFETCH(double, wantRebate);
    QFETCH(double, wantReprice);
    LineEditValues v = open(line(price, rebate));
    const Focus f = Focus(focus);
    if (box == 0)
        v.setReprice(typed, f);
    else if (box == 1)
        v.setRebate(typed, f);
    else
        v.setPrice(typed, f);
    QCOMPARE(v.rebate(), wantRebate);
    QCOMPARE(v.reprice(), wantReprice);
}

void TestLineEdit::openingOnAThreeDecimalRebate()
{
    SaleLine l = line(9.99, 0.955, 3);
    const LineEditValues v = open(l);
    QCOMPARE(v.rebate(), 0.96); // shown with two decimals
    QCOMPARE(v.price(), 9.99);
    // Opening rounds the discount but leaves the discounted price alone, so confirming does not
    // change what the customer pays. Worked out again from 0.96 it would be 9.59 a piece and 28.77
    // in all.
    v.apply(l); // confirmed without a change
    QCOMPARE(l.rebate, 0.96);
    QCOMPARE(l.reprice, 9.54); // 0.955 x 9.99, not 0.96 x 9.99
    QCOMPARE(l.totalmoney, 28.62);
    QCOMPARE(l.amount, 3.0);

    // A gift line opens with its price 0 and its rebate as it was.
    SaleLine gift = line(10, 0.9);
    markAsGift(gift);
    LineEditValues g = open(gift);
    QCOMPARE(g.rebate(), 0.9);
    QCOMPARE(g.reprice(), 0.0);
    // Given a price it becomes a priced line that is still a gift.
    g.setPrice(10, Focus::Price);
    g.apply(gift);
    // Only the figures are written back; the gift mark is left as it was.
    QVERIFY(gift.isFree);
    QCOMPARE(gift.saleprice, 10.0);
    QCOMPARE(gift.totalmoney, 9.0);
}

// Runs through the switches that decide which boxes can be edited.
void TestLineEdit::enabling()
{
    struct Case {
        bool modRebate, modPrice, special, rebateOn, priceOn;
    };
    const Case cases[] = {
        {true, true, false, true, true},
        {true, true, true, false, true}, // special-price goods: no discount
        {false, true, false, false, true},
        {false, false, false, false, false}, // only the quantity
    };
    for (const Case& c : cases) {
        const LineEditValues v =
            LineEditValues::open(line(10, 1), c.modRebate, c.modPrice, c.special, PricingRules());
        QCOMPARE(v.rebateEnabled(), c.rebateOn);
        // The discounted price shares the discount's switch, since typing one changes the other.
        QCOMPARE(v.repriceEnabled(), c.rebateOn);
        QCOMPARE(v.priceEnabled(), c.priceOn);
    }
}

// The limit applies to the discounted price as well as to the price, and a line without a limit
// passes with any of them.
void TestLineEdit::lowestPrice()
{
    LineEditValues v = open(line(10, 1, 1, 9));
    QCOMPARE(v.MinPrice(), 9.0);
    v.setReprice(8.5, Focus::Other);
    QCOMPARE(v.check(), std::optional<tp::UserMessage>(tp::UserMessage::error(
                            QStringLiteral("您输入的价格不正确，该商品的最低价格为：9.00。"))));
    // Exactly the lowest price is allowed; only figures below it are refused.
    v.setReprice(9.0, Focus::Other);
    QVERIFY(!v.check());
    v.setPrice(8.99, Focus::Price); // the price itself below the lowest
    QVERIFY(v.check());

    // No lowest price (a promotion or a recalled line): anything goes.
    LineEditValues free = open(line(10, 1));
    free.setReprice(0.01, Focus::Other);
    QVERIFY(!free.check());
}

void TestLineEdit::figuresBeyondMoneyColumns()
{
    const std::optional<tp::UserMessage> refused =
        tp::UserMessage::error(QStringLiteral("数量或金额超出范围！"));
    LineEditValues v = open(line(10, 1));
    v.setAmount(1e10); // each figure fits, the total of 1e11 does not
    QCOMPARE(v.check(), refused);
    v.setAmount(std::numeric_limits<double>::infinity());
    QCOMPARE(v.check(), refused);
    // Back to a normal quantity, so that the next refusal can come only from the price.
    v.setAmount(3);
    v.setPrice(1e11, Focus::Price);
    QCOMPARE(v.check(), refused);
    // A refusal does not stick: once the figures fit again, check passes and apply writes 12 x 3 =
    // 36.
    v.setPrice(12, Focus::Price);
    QVERIFY(!v.check());
    SaleLine l = line(10, 1);
    v.apply(l);
    QCOMPARE(l.totalmoney, 36.0);
}

// Covers the decision on its own, without settings or message box. The last two arguments of
// giftStep say whether gifts are allowed and whether to ask first.
void TestLineEdit::gifts()
{
    SaleCart cart;
    cart.append(line(10, 0.9, 2));
    QCOMPARE(giftStep(cart, 0, false, true), GiftStep::Nothing);
    QCOMPARE(giftStep(cart, 0, true, false), GiftStep::Mark);
    QCOMPARE(giftStep(cart, 0, true, true), GiftStep::Ask);
    // Index 1 is past the end of a cart with one line, which has to be harmless, as is an empty
    // cart.
    QCOMPARE(giftStep(cart, 1, true, true), GiftStep::Nothing);
    QCOMPARE(giftStep(SaleCart(), 0, true, false), GiftStep::Nothing);
    QCOMPARE(giftQuestion(cart.at(0)), QStringLiteral("确定赠送商品【甲】吗？"));
    // Only the prices and the total drop to 0. Quantity, cost, points and discount stay.
    markAsGift(cart.line(0));
    const SaleLine& g = cart.at(0);
    QVERIFY(g.isFree);
    QCOMPARE(g.saleprice, 0.0);
    QCOMPARE(g.reprice, 0.0);
    QCOMPARE(g.totalmoney, 0.0);
    QCOMPARE(g.rebate, 0.9);
    QCOMPARE(g.amount, 2.0);
    QCOMPARE(g.inprice, 5.0);
    QCOMPARE(g.integral, 2);
}

// Drives the boxes as a cashier would and checks that a refused price keeps the dialog open, while
// a valid one closes it.
void TestLineEdit::dialog()
{
    tp::test::MsgBoxRecorder boxes;
    TModGoodsInfoFrm dlg(LineEditValues::open(line(10, 1, 2, 9), true, true, false, PricingRules()));
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("修改商品数量价格"));
    auto* num = dlg.findChild<TZemNumEdit*>(QStringLiteral("Cne_Num"));
    auto* rebate = dlg.findChild<TZemNumEdit*>(QStringLiteral("Cne_rabate"));
    auto* price = dlg.findChild<TATCurrencyEdit*>(QStringLiteral("ATC_price"));
    auto* price2 = dlg.findChild<TATCurrencyEdit*>(QStringLiteral("ATC_price2"));
    QVERIFY(num && rebate && price && price2);
    QCOMPARE(num->value(), 2.0);
    QCOMPARE(price->value(), 10.0);
    QCOMPARE(rebate->maxValue(), 1.0);

    // The cashier types the discounted price: the discount follows.
    price2->setValue(8.5);
    // 8.5 / 10 = 0.85. The price is below the limit of 9, so the click that follows must be
    // refused.
    QCOMPARE(rebate->value(), 0.85);
    dlg.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    QCOMPARE(boxes.lastText(), QStringLiteral("您输入的价格不正确，该商品的最低价格为：9.00。"));
    QVERIFY(dlg.isVisible());
    price2->setValue(12);
    QCOMPARE(rebate->value(), 1.0);
    QCOMPARE(price2->value(), 12.0);

    // Typing in the discount box sets the discounted price.
    QApplication::setActiveWindow(&dlg);
    // The dialog has to know that the change comes from the discount box, so the box must really
    // have the focus. It arrives only as events are processed, hence the wait.
    rebate->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return rebate->hasFocus(); }));
    // Selected so that the keys replace the old value and are not added to it.
    rebate->selectAll();
    QTest::keyClicks(rebate, QStringLiteral("0.95"));
    QCOMPARE(dlg.values().rebate(), 0.95);
    QCOMPARE(price2->value(), 9.5);
    // The refusal from before is still recorded; without this the check for no message would fail.
    boxes.clear();
    dlg.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
    QVERIFY(boxes.calls().isEmpty());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
}

void TestLineEdit::editCurrentLine()
{
    tp::test::TestProgramDir dir;
    // The special-price flag is part of the goods record and not of the cart line, so A must exist
    // in the database.
    tp::test::pos::addGoods(dir.db(),
                            tp::test::pos::goods(QStringLiteral("A"), QStringLiteral("甲"), 10, 6, 0, true));
    SaleCart cart;
    QVERIFY(!editLineInDialog(nullptr, cart, 0)); // an empty cart: nothing
    cart.append(line(10, 1, 1));
    // Closes the price box, while the special price closes the two discount boxes, so only the
    // quantity is left to edit.
    SysSet->bModSalePrice = false;
    // Queued before the call because editLineInDialog does not return until its dialog is closed.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<TModGoodsInfoFrm*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QVERIFY(!dlg->findChild<TZemNumEdit*>("Cne_rabate")->isEnabled()); // special-price goods
        QVERIFY(!dlg->findChild<TATCurrencyEdit*>("ATC_price2")->isEnabled());
        QVERIFY(!dlg->findChild<TATCurrencyEdit*>("ATC_price")->isEnabled());
        dlg->findChild<TZemNumEdit*>("Cne_Num")->setValue(3);
        dlg->findChild<QPushButton*>("BitBtn1")->click();
    });
    QVERIFY(editLineInDialog(nullptr, cart, 0));
    QCOMPARE(cart.at(0).amount, 3.0);
    QCOMPARE(cart.at(0).totalmoney, 30.0);

    // BitBtn2 cancels: the 5 entered here must not reach the cart, which keeps 3.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<TModGoodsInfoFrm*>(QApplication::activeModalWidget());
        dlg->findChild<TZemNumEdit*>("Cne_Num")->setValue(5);
        dlg->findChild<QPushButton*>("BitBtn2")->click();
    });
    QVERIFY(!editLineInDialog(nullptr, cart, 0));
    QCOMPARE(cart.at(0).amount, 3.0);
}

// Covers askAndMarkGift with its two settings: bUseZSGoods allows gifts at all, bUseZSOper adds
// the question.
void TestLineEdit::markLineAsGift()
{
    tp::test::TestProgramDir dir;
    tp::test::MsgBoxRecorder boxes;
    SaleCart cart;
    cart.append(line(10, 1));
    SysSet->bUseZSGoods = false;
    QVERIFY(!askAndMarkGift(nullptr, cart, 0));
    SysSet->bUseZSGoods = true;
    SysSet->bUseZSOper = true;
    // Applies to the next question only. The call after the refusal sets no answer, and the line
    // is marked.
    boxes.setNextAnswer(QMessageBox::No);
    QVERIFY(!askAndMarkGift(nullptr, cart, 0));
    QCOMPARE(boxes.lastText(), QStringLiteral("确定赠送商品【甲】吗？"));
    QVERIFY(!cart.at(0).isFree);
    QVERIFY(askAndMarkGift(nullptr, cart, 0));
    QVERIFY(cart.at(0).isFree);
    SysSet->bUseZSOper = false;
    cart.append(line(5, 1));
    boxes.clear();
    QVERIFY(askAndMarkGift(nullptr, cart, 1));
    QVERIFY(boxes.calls().isEmpty());
    // Both lines are gifts by now, so nothing is left to pay.
    QCOMPARE(cart.billTotal(), 0.0);
}

QTEST_MAIN(TestLineEdit)
#include "test_lineedit.moc"
