#include "DbError.h"
#include "PosFixture.h"
#include "PosSession.h"
#include "QueryRoutines.h"
#include "Reckoning.h"
#include "TSysSetCls.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::pos;
using namespace tp::test::pos;

// What a sale refuses: numbers no money column holds, a card taken below zero, negative
// amounts and discounts; and what it must keep: the tenders of a deleted pay row, the
// defaults of figures an older shop left empty, the walk-in member for a blank field.
namespace
{

const QDateTime kNow(QDate(2024, 5, 14), QTime(12, 30, 15));
const PayMode kCash{QStringLiteral("PM001"), QStringLiteral("现金")};
const PayMode kCard{QStringLiteral("PM002"), QStringLiteral("会员卡")};

struct TestShop {
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock{kNow};
    PosSession session;

    TestShop()
    {
        CurOperId = QStringLiteral("007");
        SysSet->bModRebate = true;
        SysSet->bModSalePrice = true;
        SysSet->bZKIntegral = true;
        SysSet->dZKMoneyJF = 1;
        MemberSpec zk;
        zk.id = QStringLiteral("1001");
        zk.name = QStringLiteral("张三");
        addMember(db(), zk);
        MemberSpec cz; // stored value, no spend bonus
        cz.id = QStringLiteral("3001");
        cz.name = QStringLiteral("王五");
        cz.type = QStringLiteral("02");
        cz.balance = 50;
        addMember(db(), cz);
        addGoods(db(), goods(QStringLiteral("HU"), QStringLiteral("百元"), 100, 70));
        session.newSale(tp::currentShop());
    }
    tp::Connection& db() { return dir.db(); }
    void ring(const QString& member, const QString& goodsId)
    {
        session.lookupMember(tp::currentShop(), member, MemberMatch::Programmatic);
        session.enterGoods(tp::currentShop(), goodsId, GoodsMatch::Programmatic);
    }
    Reckoning open(bool isReturn = false)
    {
        return Reckoning(session.cart().billTotal(), isReturn, session.member(), tp::currentShop().settings);
    }
    SettlementResult settle(Reckoning& rk, const PayMode& mode = kCash)
    {
        return session.settle(tp::currentShop(), session.member().memid, rk, mode, QString());
    }
    double num(const QString& sql) { return db().scalar(sql).toDouble(); }
    int count(const QString& table)
    {
        return db().scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }
    QString text(const QString& sql) { return db().scalar(sql).toString(); }
    double balance(const QString& memid)
    {
        return num(QStringLiteral("select balance from memberinfo where memid='%1'").arg(memid));
    }
    void expectNoDocument()
    {
        for (const char* t :
             {"transinfo", "transdetail", "trans_money_list", "integralchangelog", "memfilllog"})
            QCOMPARE(count(QLatin1String(t)), 0);
        QVERIFY(!DBInTransaction());
    }
    // Header figures "transmoney factmoney yhmoney", lines "num nmoney", pay rows "pmid=paymoney".
    QString document(const QString& code)
    {
        return text(QStringLiteral(
                        "select transmoney||' '||factmoney||' '||yhmoney from transinfo where transcode='%1'")
                        .arg(code)) +
               QStringLiteral(" | ") +
               text(QStringLiteral(
                        "select group_concat(num||' '||nmoney, ', ') from transdetail where transcode='%1'")
                        .arg(code)) +
               QStringLiteral(" | ") +
               text(
                   QStringLiteral(
                       "select group_concat(paymode||'='||paymoney, ', ') from "
                       "(select paymode, paymoney from trans_money_list where transcode='%1' order by rowid)")
                       .arg(code));
    }
};

} // namespace

class TestSaleGuards : public QObject
{
    Q_OBJECT
private slots:
    void lineKeysRefuseImpossibleNumbers_data();
    void lineKeysRefuseImpossibleNumbers();
    void returnNeverTakesTheCardBelowZero();
    void negativeAmountAndDiscountRefused();
    void deletedPayRowKeepsWhatWasHandedOver();
    void missingFiguresReadAsDefaults();
    void blankMemberFieldAtCheckout();
    void billBeyondMoneyColumnsRefused();
};

void TestSaleGuards::lineKeysRefuseImpossibleNumbers_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QChar>("key");
    QTest::newRow("inf+") << "inf" << QChar(u'+');
    QTest::newRow("nan+") << "nan" << QChar(u'+');
    QTest::newRow("1e308+") << "1e308" << QChar(u'+');
    QTest::newRow("-inf/") << "-inf" << QChar(u'/');
    QTest::newRow("nan*") << "nan" << QChar(u'*');
    QTest::newRow("1e308*") << "1e308" << QChar(u'*');
    // Each number fits, the line total would not.
    QTest::newRow("1e10 units of 100") << "1e10" << QChar(u'+');
}

// The line stays as it was, and the sale settled afterwards writes its finite figures.
void TestSaleGuards::lineKeysRefuseImpossibleNumbers()
{
    QFETCH(QString, typed);
    QFETCH(QChar, key);
    TestShop shop;
    shop.ring(QStringLiteral("000"), QStringLiteral("HU"));
    QVERIFY(!shop.session.lineHotKey(tp::currentShop(), 0, key, typed).applied);
    const SaleLine& l = shop.session.cart().at(0);
    QCOMPARE(l.amount, 1.0);
    QCOMPARE(l.rebate, 1.0);
    QCOMPARE(l.reprice, 100.0);
    QCOMPARE(l.totalmoney, 100.0);
    // A number that fits still works on the same line.
    QVERIFY(shop.session.lineHotKey(tp::currentShop(), 0, QLatin1Char('+'), QStringLiteral("2")).applied);
    Reckoning rk = shop.open();
    const SettlementResult r = shop.settle(rk);
    QVERIFY(r.outcome.ok);
    QCOMPARE(shop.document(r.billNo), QStringLiteral("200.0 200.0 0.0 | -2.0 200.0 | PM001=200.0"));
}

// A return of a negative line paid by card debits the card: refused as a sale beyond the
// balance is, with nothing written.
void TestSaleGuards::returnNeverTakesTheCardBelowZero()
{
    TestShop shop;
    shop.ring(QStringLiteral("3001"), QStringLiteral("HU"));
    QVERIFY(shop.session.lineHotKey(tp::currentShop(), 0, QLatin1Char('+'), QStringLiteral("-1")).applied);
    Reckoning rk = shop.open(true);
    QCOMPARE(rk.billMoney(), -100.0);
    QVERIFY(rk.enter(kCard).isEmpty());
    const SettlementResult r = shop.settle(rk, kCard);
    QVERIFY(!r.outcome.ok);
    QCOMPARE(r.outcome.messages, tp::UserMessages{tp::UserMessage::error(
                                     QStringLiteral("会员卡内共有余额：￥50.00，余额不足，停止结帐！"))});
    shop.expectNoDocument();
    QCOMPARE(shop.balance(QStringLiteral("3001")), 50.0);

    // With enough on the card the same return is written and the card pays the 100.
    shop.db().exec(QStringLiteral("update memberinfo set balance=120 where memid='3001'"));
    const SettlementResult ok = shop.settle(rk, kCard);
    QVERIFY(ok.outcome.ok);
    QCOMPARE(shop.balance(QStringLiteral("3001")), 20.0);
    QCOMPARE(shop.document(ok.billNo), QStringLiteral("100.0 100.0 0.0 | -1.0 100.0 | PM002=100.0"));
}

void TestSaleGuards::negativeAmountAndDiscountRefused()
{
    TestShop shop;
    shop.ring(QStringLiteral("3001"), QStringLiteral("HU"));
    Reckoning rk = shop.open();
    // -50 on the card beside 150 cash: the card row is refused and the card stays as it is.
    rk.setAmount(-50);
    QCOMPARE(rk.enter(kCard),
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("收款金额不能小于0！"))});
    QVERIFY(rk.payList().isEmpty());
    QCOMPARE(rk.received(), 0.0);
    rk.setAmount(150);
    QVERIFY(rk.enter(kCash).isEmpty());
    // A discount of -10 is refused on leaving the box and at OK.
    rk.setDiscount(-10);
    QCOMPARE(rk.leaveDiscount(),
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("优惠金额不能小于0！"))});
    SettlementResult r = shop.settle(rk);
    QVERIFY(!r.outcome.ok);
    QCOMPARE(r.outcome.messages,
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("优惠金额不能小于0！"))});
    shop.expectNoDocument();

    rk.setDiscount(0);
    r = shop.settle(rk);
    QVERIFY(r.outcome.ok);
    QCOMPARE(shop.document(r.billNo), QStringLiteral("100.0 100.0 0.0 | -1.0 100.0 | PM001=100.0"));
    QCOMPARE(shop.balance(QStringLiteral("3001")), 50.0);
    QCOMPARE(shop.count(QStringLiteral("memfilllog")), 0);
}

// 60 by card, 50 cash (change 10), the card row deleted, 60 cash: 110 handed over for 100.
void TestSaleGuards::deletedPayRowKeepsWhatWasHandedOver()
{
    TestShop shop;
    shop.db().exec(QStringLiteral("update memberinfo set balance=200 where memid='3001'"));
    shop.ring(QStringLiteral("3001"), QStringLiteral("HU"));
    Reckoning rk = shop.open();
    rk.setAmount(60);
    QVERIFY(rk.enter(kCard).isEmpty());
    rk.setAmount(50);
    QVERIFY(rk.enter(kCash).isEmpty());
    QCOMPARE(rk.change(), 10.0);
    rk.deletePayRow(0);
    QCOMPARE(rk.received(), 50.0);
    QCOMPARE(rk.change(), -50.0);
    QCOMPARE(rk.payListSum(), 50.0);
    rk.setAmount(60);
    QVERIFY(rk.enter(kCash).isEmpty());
    QCOMPARE(rk.received(), 110.0);
    QCOMPARE(rk.change(), 10.0);
    const SettlementResult r = shop.settle(rk);
    QVERIFY(r.outcome.ok);
    QCOMPARE(r.received, 110.0);
    QCOMPARE(r.change, 10.0);
    // factmoney equals the pay rows; the deleted card row took nothing from the card.
    QCOMPARE(shop.document(r.billNo), QStringLiteral("100.0 100.0 0.0 | -1.0 100.0 | PM001=100.0"));
    QCOMPARE(shop.balance(QStringLiteral("3001")), 200.0);
}

// Rows of an older shop with empty figures: points and balance count from 0, the rebates
// are 1, goods without a stop flag sell.
void TestSaleGuards::missingFiguresReadAsDefaults()
{
    TestShop shop;
    shop.db().exec(QStringLiteral("update memberinfo set integral=NULL, memrebate=NULL where memid='1001'"));
    shop.db().exec(QStringLiteral("update memberinfo set balance=NULL where memid='3001'"));
    shop.db().exec(QStringLiteral("update memlevel set mrebate=NULL"));
    shop.db().exec(QStringLiteral("update goodsinfo set isstop=NULL"));

    shop.ring(QStringLiteral("1001"), QStringLiteral("HU"));
    QCOMPARE(shop.session.member().memberRebate, 1.0);
    QCOMPARE(shop.session.cart().count(), 1);
    QCOMPARE(shop.session.cart().at(0).totalmoney, 100.0);
    Reckoning rk = shop.open();
    const SettlementResult r = shop.settle(rk);
    QVERIFY(r.outcome.ok);
    QCOMPARE(shop.text(QStringLiteral("select integral||'' from memberinfo where memid='1001'")),
             QStringLiteral("100.0")); // NULL || '' would stay NULL
    QCOMPARE(shop.num(QStringLiteral("select cintegral from integralchangelog")), 100.0);

    // No balance on the card: nothing to pay with, and the change booked onto it counts from 0.
    SysSet->bChangeToFill = true;
    shop.session.newSale(tp::currentShop());
    shop.ring(QStringLiteral("3001"), QStringLiteral("HU"));
    QCOMPARE(shop.session.member().balance, 0.0);
    Reckoning card = shop.open();
    QCOMPARE(card.enter(kCard).size(), 1);
    card.setAmount(105);
    QVERIFY(card.enter(kCash).isEmpty());
    card.setChangeToCard(true);
    const SettlementResult r2 = shop.settle(card);
    QVERIFY(r2.outcome.ok);
    QCOMPARE(shop.text(QStringLiteral("select balance||'' from memberinfo where memid='3001'")),
             QStringLiteral("5.0"));
    QCOMPARE(shop.num(QStringLiteral("select fillmoney from memfilllog")), 5.0);
}

// A blank member field names no member: the message, and the walk-in member in its place.
void TestSaleGuards::blankMemberFieldAtCheckout()
{
    TestShop shop;
    shop.ring(QStringLiteral("1001"), QStringLiteral("HU"));
    for (const bool fromGoodsField : {false, true}) {
        const CheckoutResult r =
            fromGoodsField ? shop.session.checkoutFromGoodsField(tp::currentShop(), QStringLiteral("  "))
                           : shop.session.checkout(tp::currentShop(), QString(), false);
        QVERIFY(!r.outcome.ok);
        QCOMPARE(r.outcome.messages,
                 tp::UserMessages{tp::UserMessage::error(QStringLiteral("会员不存在，请选择会员！"))});
        QVERIFY(r.memberLookedUp);
        QCOMPARE(r.lookup.fieldText, QStringLiteral("000"));
        QCOMPARE(r.outcome.focus, tp::pos::memberFieldName());
        QCOMPARE(shop.session.member().memid, QStringLiteral("000"));
        shop.session.lookupMember(tp::currentShop(), QStringLiteral("1001"), MemberMatch::Programmatic);
    }
    shop.expectNoDocument();
}

// Two lines that each fit, a bill that does not: neither checkout opens the settlement.
void TestSaleGuards::billBeyondMoneyColumnsRefused()
{
    TestShop shop;
    SysSet->bgoodsmerger = false;
    shop.ring(QStringLiteral("000"), QStringLiteral("HU"));
    shop.session.enterGoods(tp::currentShop(), QStringLiteral("HU"), GoodsMatch::Programmatic);
    for (int row : {0, 1})
        QVERIFY(
            shop.session.lineHotKey(tp::currentShop(), row, QLatin1Char('/'), QStringLiteral("60000000000"))
                .applied);
    const tp::UserMessages refused{tp::UserMessage::error(QStringLiteral("帐单金额超出范围，不能结帐！"))};
    QCOMPARE(shop.session.checkout(tp::currentShop(), QStringLiteral("000"), false).outcome.messages,
             refused);
    QCOMPARE(shop.session.checkout(tp::currentShop(), QStringLiteral("000"), true).outcome.messages, refused);
    QCOMPARE(shop.session.checkoutFromGoodsField(tp::currentShop(), QStringLiteral("000")).outcome.messages,
             refused);
    QVERIFY(!shop.session.checkout(tp::currentShop(), QStringLiteral("000"), false).outcome.ok);
    QVERIFY(shop.session.lineHotKey(tp::currentShop(), 1, QLatin1Char('/'), QStringLiteral("100")).applied);
    QVERIFY(shop.session.checkout(tp::currentShop(), QStringLiteral("000"), false).outcome.ok);
    shop.expectNoDocument();
}

QTEST_MAIN(TestSaleGuards)
#include "test_sale_guards.moc"
