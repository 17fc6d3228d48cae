/*
 * Runs the checks PosSession makes before a settlement, then the payment arithmetic of Reckoning,
 * comparing exact messages and figures. The first three tests put members, goods and documents
 * into the database, ring up lines and read the CheckoutResult. The last three skip the session
 * and give Reckoning a bill amount, a hand-built member and the settings. Each test constructs its
 * TestProgramDir first, because the shop settings, SysSet and the database are used without any
 * other setup. Flags on SysSet are set in the middle of a test, so the order of the steps matters.
 */
#include "PosFixture.h"
#include "PosSession.h"
#include "Reckoning.h"
#include "TSysSetCls.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::pos;
using namespace tp::test::pos;

namespace
{
const PayMode kCash{QStringLiteral("PM001"), QStringLiteral("现金")};
const PayMode kCard{QStringLiteral("PM002"), QStringLiteral("会员卡")};
const PayMode kBank{QStringLiteral("PM003"), QStringLiteral("银行卡")};

// Built by hand, so the Reckoning tests need no member rows. The card type name is what bars this
// member from paying by kCard; the balance is left at its default.
SaleMember discountMember()
{
    SaleMember m;
    m.valid = true;
    m.memid = QStringLiteral("000");
    m.cardTypeName = QStringLiteral("折扣卡");
    m.isDefaultMember = true;
    return m;
}

// The balance caps what kCard may pay in a sale: with 80, a card payment of 90 is refused. Returns
// ignore it.
SaleMember storedMember(double balance)
{
    SaleMember m;
    m.valid = true;
    m.memid = QStringLiteral("5001");
    m.cardTypeName = QStringLiteral("储值卡");
    m.balance = balance;
    return m;
}
} // namespace

class TestCheckout : public QObject
{
    Q_OBJECT
private slots:
    void checksBeforeSettlement();
    void stockCheck();
    void memberFieldChangedWithoutEnter();
    void payListFigures();
    void deletingAPayRowTakesItsWholeShare();
    void creditAndDiscountChecks();
};

// Goes through an empty cart, a valid cart and a member who became invalid, in that order on one
// session, so each step builds on the cart and member left by the one before.
void TestCheckout::checksBeforeSettlement()
{
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    MemberSpec m;
    m.id = QStringLiteral("1001");
    m.name = QStringLiteral("张三");
    addMember(db, m);
    addGoods(db, goods(QStringLiteral("A"), QStringLiteral("甲"), 10));

    PosSession s;
    s.newSale(tp::currentShop());
    CheckoutResult r = s.checkout(tp::currentShop(), QStringLiteral("000"), false);
    QVERIFY(!r.outcome.ok);
    QCOMPARE(r.outcome.messages,
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("没有要结帐的数据！"))});
    QCOMPARE(r.outcome.focus, tp::pos::goodsFieldName());

    // Two entries of A at 10 each give the bill of 20 checked below.
    s.enterGoods(tp::currentShop(), QStringLiteral("A"), GoodsMatch::Programmatic);
    s.enterGoods(tp::currentShop(), QStringLiteral("A"), GoodsMatch::Programmatic);
    // The blanks around the number must not count as a different member: 000 is already loaded, so
    // memberLookedUp stays false.
    r = s.checkout(tp::currentShop(), QStringLiteral(" 000 "), false);
    QVERIFY(r.outcome.ok);
    QCOMPARE(r.billMoney, 20.0);
    QVERIFY(r.outcome.messages.isEmpty());
    QVERIFY(!r.memberLookedUp);

    // The member lost its state after the lookup: refused, and the walk-in member is loaded.
    s.lookupMember(tp::currentShop(), QStringLiteral("1001"), MemberMatch::Programmatic);
    // The update goes straight to the database and the session still holds 1001 as it was. Only a
    // fresh read during checkout can notice the change, even though the field text matches the
    // loaded member.
    db.exec(QStringLiteral("update memberinfo set state='挂失' where memid='1001'"));
    r = s.checkout(tp::currentShop(), QStringLiteral("1001"), true);
    QVERIFY(!r.outcome.ok);
    QCOMPARE(r.outcome.messages,
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("会员不存在，请选择会员！"))});
    // Set although checkout failed, since the member was replaced: the caller has to refresh its
    // member field from r.lookup.
    QVERIFY(r.memberLookedUp);
    QCOMPARE(r.lookup.fieldText, QStringLiteral("000"));
    QCOMPARE(s.member().memid, QStringLiteral("000"));
    QCOMPARE(r.outcome.focus, tp::pos::memberFieldName());
}

void TestCheckout::stockCheck()
{
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    GoodsSpec cola = goods(QStringLiteral("C"), QStringLiteral("可乐"), 3);
    // Only goods with this flag are checked. S below leaves it unset, has no document line, and
    // still passes.
    cola.stockGoods = true;
    addGoods(db, cola);
    GoodsSpec water = goods(QStringLiteral("W"), QStringLiteral("矿泉水"), 2);
    water.stockGoods = true;
    addGoods(db, water);
    addGoods(db, goods(QStringLiteral("S"), QStringLiteral("服务"), 20));
    // The closing 2.5 is the quantity, which gives C the stock of 2.50 quoted in the refusal
    // below.
    addDocument(db, QStringLiteral("CG202405010001"), QStringLiteral("采购入库"),
                QStringLiteral("2024-05-01 09:00:00"), QStringLiteral("S01"), -10, 0, QStringLiteral("C"),
                2.5);
    // Lines of a document without a header do not count.
    db.exec(QStringLiteral("insert into transdetail(transcode,goodsid,num) values('GONE','C',100)"));

    PosSession s;
    s.newSale(tp::currentShop());
    s.enterGoods(tp::currentShop(), QStringLiteral("S"), GoodsMatch::Programmatic);
    s.enterGoods(tp::currentShop(), QStringLiteral("C"), GoodsMatch::Programmatic);
    // '+' sets the quantity of row 1 and does not add to it. 2.5 against a stock of 2.5 passes, so
    // selling down to exactly zero is allowed.
    s.lineHotKey(tp::currentShop(), 1, QLatin1Char('+'), QStringLiteral("2.5"));
    QVERIFY(s.checkout(tp::currentShop(), QStringLiteral("000"), false).outcome.ok);

    // 3 exceeds 2.5. The refusal names row 1, counted from 0, because S holds row 0.
    s.lineHotKey(tp::currentShop(), 1, QLatin1Char('+'), QStringLiteral("3"));
    CheckoutResult r = s.checkout(tp::currentShop(), QStringLiteral("000"), false);
    QVERIFY(!r.outcome.ok);
    QCOMPARE(r.stockRow, 1);
    QCOMPARE(r.outcome.messages, tp::UserMessages{tp::UserMessage::error(
                                     QStringLiteral("【可乐，当前库存2.50】库存不足，停止销售！"))});

    // Goods without any document line have stock 0 and fail first.
    s.cancelSale();
    // cancelSale leaves the session ready for goods without another newSale. W is now row 0.
    s.enterGoods(tp::currentShop(), QStringLiteral("W"), GoodsMatch::Programmatic);
    s.enterGoods(tp::currentShop(), QStringLiteral("C"), GoodsMatch::Programmatic);
    r = s.checkoutFromGoodsField(tp::currentShop(), QStringLiteral("000"));
    QCOMPARE(r.stockRow, 0);
    QCOMPARE(r.outcome.messages, tp::UserMessages{tp::UserMessage::error(
                                     QStringLiteral("【矿泉水，当前库存0.00】库存不足，停止销售！"))});
    // A return is not checked; with bzerosale nothing is.
    QVERIFY(s.checkout(tp::currentShop(), QStringLiteral("000"), true).outcome.ok);
    // The same cart was refused a moment ago, so the setting takes effect at checkout and not when
    // the sale began.
    SysSet->bzerosale = true;
    QVERIFY(s.checkout(tp::currentShop(), QStringLiteral("000"), false).outcome.ok);
}

// Checkout acts on the member the field names: a text typed without Enter is looked up
// first, and a failed lookup stops the checkout.
void TestCheckout::memberFieldChangedWithoutEnter()
{
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    MemberSpec m;
    m.id = QStringLiteral("1001");
    m.name = QStringLiteral("张三");
    // A factor on the price: 10 * 0.5 gives the 5.0 expected below.
    m.memrebate = 0.5;
    addMember(db, m);
    addGoods(db, goods(QStringLiteral("A"), QStringLiteral("甲"), 10));

    PosSession s;
    s.newSale(tp::currentShop());
    s.enterGoods(tp::currentShop(), QStringLiteral("A"), GoodsMatch::Programmatic);

    // The session still holds the walk-in member here, so the differing field text forces a
    // lookup, and the bill is computed after it.
    CheckoutResult r = s.checkout(tp::currentShop(), QStringLiteral("1001"), false);
    QVERIFY(r.outcome.ok);
    QVERIFY(r.memberLookedUp);
    QCOMPARE(r.lookup.panel.edtName, QStringLiteral("张三"));
    QCOMPARE(s.member().memid, QStringLiteral("1001"));
    QCOMPARE(r.billMoney, 5.0); // repriced for that member

    // A failed lookup does not keep 1001: both the field text and the session's member fall back
    // to 000.
    r = s.checkout(tp::currentShop(), QStringLiteral("9999"), false);
    QVERIFY(!r.outcome.ok);
    QCOMPARE(r.outcome.messages,
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("没有此会员信息！"))});
    QCOMPARE(r.lookup.fieldText, QStringLiteral("000"));
    QCOMPARE(s.member().memid, QStringLiteral("000"));
    QCOMPARE(s.member().cardTypeName, QStringLiteral("折扣卡"));

    // The walk-in member is loaded at this point, so 1001 needs a lookup. The next two calls find
    // it loaded already, blanks or not, and report ok without another one.
    const PosSession::MemberCheck again = s.ensureMember(tp::currentShop(), QStringLiteral("1001"));
    QVERIFY(again.ok && again.lookedUp);
    QVERIFY(s.ensureMember(tp::currentShop(), QStringLiteral(" 1001 ")).ok);
    QVERIFY(!s.ensureMember(tp::currentShop(), QStringLiteral(" 1001 ")).lookedUp);
}

// Covers what enter books: a row takes at most the part of the bill still open, while received
// keeps all that was handed over. A refused enter leaves the list as it was.
void TestCheckout::payListFigures()
{
    tp::test::TestProgramDir dir;
    // Bill 100, 150 cash: one row of 100, R 150, C 50.
    Reckoning a(100, false, discountMember(), tp::currentShop().settings);
    QCOMPARE(a.amount(), 100.0);
    QCOMPARE(a.change(), 0.0);
    QCOMPARE(a.initialPayModeIndex(3), 0);
    a.setAmount(150);
    // The typed amount counts towards the change before it is entered: 150 - 100 = 50.
    QCOMPARE(a.change(), 50.0);
    QVERIFY(a.enter(kCash).isEmpty());
    QCOMPARE(a.payList().size(), 1);
    QCOMPARE(a.payList().at(0).paymoney, 100.0);
    QCOMPARE(a.received(), 150.0);
    QCOMPARE(a.change(), 50.0);
    QCOMPARE(a.factMoney(), 100.0);
    // Once covered, a further amount raises R and C only.
    a.setAmount(20);
    a.enter(kBank);
    QCOMPARE(a.payList().size(), 1);
    QCOMPARE(a.received(), 170.0);
    QCOMPARE(a.change(), 70.0);

    // A discount card cannot pay by card.
    Reckoning b(100, false, discountMember(), tp::currentShop().settings);
    QCOMPARE(b.enter(kCard), tp::UserMessages{tp::UserMessage::error(
                                 QStringLiteral("此会员卡为折扣模式不能使用会员卡支付！"))});
    QVERIFY(b.payList().isEmpty());

    // Stored value 80 cannot pay 90; 60 by card and 40 in cash can.
    Reckoning c(100, false, storedMember(80), tp::currentShop().settings);
    // The index counts from 0: a stored-value member starts on the second pay mode, a discount
    // member on the first.
    QCOMPARE(c.initialPayModeIndex(3), 1);
    c.setAmount(90);
    QCOMPARE(c.enter(kCard), tp::UserMessages{tp::UserMessage::error(QStringLiteral(
                                 "会员卡内共有余额：￥80.00，已付：￥0.00，余额不足，余款请使用现金！"))});
    QVERIFY(c.payList().isEmpty());
    c.setAmount(60);
    QVERIFY(c.enter(kCard).isEmpty());
    // 30 alone would fit into 80, but earlier card rows count too: 60 + 30 = 90 is over the
    // balance.
    c.setAmount(30);
    QCOMPARE(c.enter(kCard), tp::UserMessages{tp::UserMessage::error(QStringLiteral(
                                 "会员卡内共有余额：￥80.00，已付：￥60.00，余额不足，余款请使用现金！"))});
    c.setAmount(40);
    QVERIFY(c.enter(kCash).isEmpty());
    QCOMPARE(c.payList().size(), 2);
    QCOMPARE(c.payListSum(), 100.0);
    // A return paid back onto the card is not checked against the balance.
    Reckoning d(100, true, storedMember(0), tp::currentShop().settings);
    // No amount is set, so the proposed 100 is booked, although the balance is 0.
    QVERIFY(d.enter(kCard).isEmpty());
    QCOMPARE(d.payList().at(0).paymoney, 100.0);
}

// Guards the rule that factMoney equals the sum of the rows after a deletion. Taking off only the
// row's paymoney would leave the change behind in received.
void TestCheckout::deletingAPayRowTakesItsWholeShare()
{
    tp::test::TestProgramDir dir;
    // Over-paid in cash, the row deleted, then paid by bank card: the document is paid 100
    // and the rows hold 100.
    Reckoning a(100, false, discountMember(), tp::currentShop().settings);
    a.setAmount(150);
    a.enter(kCash);
    a.deletePayRow(0);
    // The row held 100 but 150 was handed over; all 150 must go, not leave 50.
    QCOMPARE(a.received(), 0.0);
    QCOMPARE(a.change(), -100.0);
    a.setAmount(100);
    a.enter(kBank);
    QCOMPARE(a.payList().size(), 1);
    QCOMPARE(a.payList().at(0).paymoney, 100.0);
    QCOMPARE(a.received(), 100.0);
    QCOMPARE(a.factMoney(), a.payListSum());

    // Split with change: deleting one row leaves R equal to what was handed over in the
    // other mode, which now settles that much of the bill.
    Reckoning b(100, false, discountMember(), tp::currentShop().settings);
    b.setAmount(60);
    b.enter(kCash);
    b.setAmount(50);
    b.enter(kBank);
    // 60 + 50 = 110 against 100: the bank row gets the 40 still open and the other 10 is change.
    QCOMPARE(b.payList().at(1).paymoney, 40.0);
    QCOMPARE(b.change(), 10.0);
    b.deletePayRow(0);
    QCOMPARE(b.received(), 50.0);
    // With the cash row gone, the bank row grows from 40 to the full 50 that was handed over.
    QCOMPARE(b.payList().at(0).paymoney, 50.0);
    QCOMPARE(b.factMoney(), b.payListSum());
    QCOMPARE(b.confirm(kCash).messages,
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("实付金额小于帐单金额，不能结帐！"))});
    // 50 is open, so 60 in cash again books a row of 50 and the rows add up to 100.
    b.setAmount(60);
    b.enter(kCash);
    QCOMPARE(b.factMoney(), 100.0);
    QCOMPARE(b.payListSum(), 100.0);
}

void TestCheckout::creditAndDiscountChecks()
{
    tp::test::TestProgramDir dir;
    Reckoning a(100, false, discountMember(), tp::currentShop().settings);
    a.setAmount(30);
    a.enter(kCash);
    QCOMPARE(a.confirm(kCash).messages,
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("实付金额小于帐单金额，不能结帐！"))});
    // Credit needs the setting.
    QVERIFY(!a.creditEnabled());
    // Without the setting the request is ignored silently: no message, and credit() stays false. A
    // caller has to read credit() back.
    QVERIFY(a.setCredit(true).isEmpty());
    QVERIFY(!a.credit());

    // Reckoning is handed its settings on construction, so the flag is set before b is built.
    SysSet->bQKSale = true;
    Reckoning b(100, false, discountMember(), tp::currentShop().settings);
    QVERIFY(b.creditEnabled());
    b.setAmount(150);
    QVERIFY(!b.creditEnabled()); // change above 0
    Reckoning c(100, false, discountMember(), tp::currentShop().settings);
    c.setAmount(30);
    c.enter(kCash);
    QVERIFY(c.creditEnabled());
    QVERIFY(c.setCredit(true).isEmpty());
    QVERIFY(c.credit());
    // 30 of 100 is paid. The confirmation refused for a above now passes because of the credit,
    // and factMoney stays at the 30 really paid.
    QVERIFY(c.confirm(kCash).ok);
    QCOMPARE(c.factMoney(), 30.0);
    // Paid in full: credit refused.
    Reckoning e(0, false, discountMember(), tp::currentShop().settings);
    // Nothing is open on a bill of 0, so credit has no meaning; unlike the missing setting, this
    // refusal has a message.
    QCOMPARE(e.setCredit(true), tp::UserMessages{tp::UserMessage::error(
                                    QStringLiteral("支付金额等于帐单金额，不能欠款结帐！"))});

    // Discount: A is proposed as B - D; D must stay below B.
    Reckoning d(100, false, discountMember(), tp::currentShop().settings);
    d.setDiscount(10);
    QCOMPARE(d.amount(), 90.0);
    QVERIFY(d.leaveDiscount().isEmpty());
    d.enter(kCash);
    QCOMPARE(d.payListSum(), 90.0);
    QCOMPARE(d.factMoney(), 90.0);
    // Passes without credit, since only 100 - 10 = 90 is due.
    QVERIFY(d.confirm(kCash).ok);
    // A discount equal to the bill is already too much.
    d.setDiscount(100);
    QCOMPARE(d.leaveDiscount(),
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("优惠金额应小于帐单金额！"))});
    Reckoning z(0, false, discountMember(), tp::currentShop().settings);
    // No discount was typed, yet 0 is not below a bill of 0, so the check refuses this too.
    QVERIFY(!z.leaveDiscount().isEmpty());
}

// The Q_OBJECT class is declared in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestCheckout)
#include "test_checkout.moc"
