/*
 * Checks what settling a sale writes to the database and what it leaves untouched when it refuses.
 * A test builds a TestShop, rings up goods for a member, opens a Reckoning on the cart's total and
 * passes it to PosSession::settle, then reads back the header, goods lines, pay rows, points, card
 * balance and logs. The order matters: the Reckoning takes the bill total and the member when it
 * is opened, so the cart must be complete by then. Refusals are checked for their message and for
 * a database with no trace of the document.
 */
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

namespace
{
const QDateTime kNow(QDate(2024, 5, 14), QTime(12, 30, 15));
// The first number given under the fixed clock: XS, 240514 for the date, 1230 for hour and minute,
// then the counter 01. The seconds of kNow are not part of it, so a second sale in the same minute
// gets the counter 02.
const QString kBill = QStringLiteral("XS240514123001");
const PayMode kCash{QStringLiteral("PM001"), QStringLiteral("现金")};
const PayMode kCard{QStringLiteral("PM002"), QStringLiteral("会员卡")};
const PayMode kBank{QStringLiteral("PM003"), QStringLiteral("银行卡")};

// The shop most expected figures below are worked out from; changing a price, balance or threshold
// here changes them. dir is declared first, so it is built before the clock and the session and
// outlives both.
struct TestShop {
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock{kNow};
    PosSession session;

    TestShop()
    {
        CurOperId = QStringLiteral("007");
        auto& db = dir.db();
        // The threshold of 51 lies between the two totals of pointsAndLevel: 52 points reach MV02,
        // 50 stay on MV01.
        addLevel(db, QStringLiteral("MV02"), QStringLiteral("银卡"), 0.9, 51);
        // Spend bonus with a threshold of 50 and a credit of 5. The credit is flat, not once per
        // 50: bills of 75.5, 95 and 100 each bring 5, a bill of 20 brings nothing.
        db.exec(QStringLiteral("insert into memyh(yhid,yhname,category,summoney,addmoney,factmoney,iflag) "
                               "values('YH02','消费返现','消费金额转现金',50,5,0,2)"));
        MemberSpec zk;
        zk.id = QStringLiteral("1001");
        zk.name = QStringLiteral("张三");
        zk.autoupdate = true;
        zk.integral = 0;
        addMember(db, zk);
        MemberSpec cz;
        cz.id = QStringLiteral("2001");
        cz.name = QStringLiteral("李四");
        cz.type = QStringLiteral("02");
        cz.balance = 200;
        cz.scheme = QStringLiteral("YH02");
        addMember(db, cz);
        GoodsSpec byAmount = goods(QStringLiteral("BA"), QStringLiteral("按金额"), 45.5, 30);
        addGoods(db, byAmount);
        GoodsSpec fixed = goods(QStringLiteral("FX"), QStringLiteral("定分"), 10, 4);
        // The goods cover three ways of earning points: a positive value is points per unit, -1
        // earns nothing, and BA and HU, left at the fixture's value, earn by amount.
        fixed.integral = 2;
        addGoods(db, fixed);
        GoodsSpec none = goods(QStringLiteral("NP"), QStringLiteral("无分"), 20, 12);
        none.integral = -1;
        addGoods(db, none);
        addGoods(db, goods(QStringLiteral("HU"), QStringLiteral("百元"), 100, 70));
        // The session takes its bill number here, before a test adds any document.
        // billNumberTakenMeanwhile relies on that to make the number collide later.
        session.newSale(tp::currentShop());
    }
    tp::Connection& db() { return dir.db(); }

    // Looks the member up and rings up the goods, each id once per unit.
    void ring(const QString& member, const QStringList& ids)
    {
        // With an empty list only the member changes and the lines already in the cart stay, which
        // pointsDivisorZeroRollsBack uses to settle the same goods for someone else.
        session.lookupMember(tp::currentShop(), member, MemberMatch::Programmatic);
        for (const QString& id : ids)
            session.enterGoods(tp::currentShop(), id, GoodsMatch::Programmatic);
    }
    Reckoning open(bool isReturn = false)
    {
        // The total is read from the cart at this moment, so call this after the last change to
        // the lines.
        return Reckoning(session.cart().billTotal(), isReturn, session.member(), tp::currentShop().settings);
    }
    SettlementResult settle(Reckoning& rk, const PayMode& mode = kCash, const QString& remark = QString())
    {
        // The member field is given as the session's own member, so the two always agree here; a
        // test that needs them to differ calls session.settle itself. mode is the tender for an
        // amount that was set but not yet entered as a pay row.
        return session.settle(tp::currentShop(), session.member().memid, rk, mode, remark);
    }
    tp::Recordset rows(const QString& sql) { return db().query(sql); }
    double num(const QString& sql) { return db().scalar(sql).toDouble(); }
    int count(const QString& table)
    {
        return db().scalar(QStringLiteral("select count(*) from %1").arg(table)).toInt();
    }
    // Holds only before the first document is written in a shop, and it expects the starting
    // figures: 200 on card 2001 and 0 points for 1001. A test that changed the balance itself
    // passes its own value. A failed check returns from this helper only, so the calling test runs
    // on although it is marked as failed.
    void expectNothingWritten(double balance2001 = 200)
    {
        QCOMPARE(count(QStringLiteral("transinfo")), 0);
        QCOMPARE(count(QStringLiteral("transdetail")), 0);
        QCOMPARE(count(QStringLiteral("trans_money_list")), 0);
        QCOMPARE(count(QStringLiteral("integralchangelog")), 0);
        QCOMPARE(count(QStringLiteral("memfilllog")), 0);
        QCOMPARE(num(QStringLiteral("select balance from memberinfo where memid='2001'")), balance2001);
        QCOMPARE(num(QStringLiteral("select integral from memberinfo where memid='1001'")), 0.0);
        // A refused settlement must also have ended its transaction, or the next one would start
        // inside it.
        QVERIFY(!DBInTransaction());
    }
};

// header() fills this by position, so the order of the fields here and of the values there must
// stay the same.
struct Header {
    QString transtype, csid, operid, transdate, remark;
    double transmoney, factmoney, yhmoney;
    int inoutflag;
};

Header header(TestShop& shop, const QString& code)
{
    tp::Recordset r = shop.rows(QStringLiteral("select * from transinfo where transcode='%1'").arg(code));
    // No row and more than one row both give empty texts and zeros, so a missing or doubled
    // document fails the caller's comparisons.
    if (r.rowCount() != 1)
        return {};
    return {r.str(QStringLiteral("transtype")),     r.str(QStringLiteral("csid")),
            r.str(QStringLiteral("operid")),        r.str(QStringLiteral("transdate")),
            r.str(QStringLiteral("remark")),        r.num(QStringLiteral("transmoney")),
            r.num(QStringLiteral("factmoney")),     r.num(QStringLiteral("yhmoney")),
            int(r.num(QStringLiteral("inoutflag")))};
}

// Pay rows as "pmid=amount" in the order written.
QStringList payRows(TestShop& shop, const QString& code)
{
    QStringList out;
    tp::Recordset r = shop.rows(
        QStringLiteral("select paymode, paymoney from trans_money_list where transcode='%1' order by rowid")
            .arg(code));
    for (r.first(); !r.eof(); r.next())
        out << r.str(QStringLiteral("paymode")) + QLatin1Char('=') + r.str(QStringLiteral("paymoney"));
    return out;
}

// Lines as "goodsid cost price rebate reprice num nmoney free".
QStringList lineRows(TestShop& shop, const QString& code)
{
    QStringList out;
    tp::Recordset r =
        shop.rows(QStringLiteral("select * from transdetail where transcode='%1' order by rowid").arg(code));
    for (r.first(); !r.eof(); r.next()) {
        QStringList f;
        for (const char* c :
             {"goodsid", "goodscost", "goodsprice", "rebate", "reprice", "num", "nmoney", "isfree"})
            f << r.str(QLatin1String(c));
        out << f.join(QLatin1Char(' '));
    }
    return out;
}
} // namespace

// Qt Test runs each slot by itself and calls pointsAndLevel once per row of the slot with the same
// name and the ending _data. The tests build their own TestShop, so no document is carried from
// one to the next.
class TestSettlement : public QObject
{
    Q_OBJECT
private slots:
    void cashSaleForTheWalkInMember();
    void pointsAndLevel_data();
    void pointsAndLevel();
    void storedValueWithSpendBonus();
    void splitPayment();
    void creditSale();
    void discountAtCheckout();
    void changeBookedOntoTheCard();
    void returns();
    void giftLines();
    void storedValueNeverBelowZero();
    void pointsDivisorZeroRollsBack();
    void memberChangedBeforeSettling();
    void billNumberTakenMeanwhile();
};

void TestSettlement::cashSaleForTheWalkInMember()
{
    TestShop shop;
    QCOMPARE(shop.session.billNo(), kBill);
    shop.ring(QStringLiteral("000"), {QStringLiteral("HU"), QStringLiteral("HU"), QStringLiteral("NP")});
    Reckoning rk = shop.open();
    QCOMPARE(rk.billMoney(), 220.0);
    // The 250 is only set, not entered: settle turns it into a cash row itself. The remark is
    // passed with spaces around it and must be stored trimmed.
    rk.setAmount(250);
    const SettlementResult r = shop.settle(rk, kCash, QStringLiteral("  备注 "));
    QVERIFY(r.outcome.ok);
    QVERIFY(r.outcome.messages.isEmpty());
    QVERIFY(!DBInTransaction());
    QCOMPARE(r.billNo, kBill);
    QCOMPARE(r.billMoney, 220.0);
    QCOMPARE(r.received, 250.0);
    QCOMPARE(r.change, 30.0);
    QCOMPARE(r.discount, 0.0);

    const Header h = header(shop, kBill);
    QCOMPARE(h.transtype, QStringLiteral("销售出库"));
    QCOMPARE(h.csid, QStringLiteral("000"));
    QCOMPARE(h.operid, QStringLiteral("007"));
    QCOMPARE(h.transdate, QStringLiteral("2024-05-14 12:30:15"));
    QCOMPARE(h.remark, QStringLiteral("备注"));
    QCOMPARE(h.transmoney, 220.0);
    QCOMPARE(h.factmoney, 220.0);
    QCOMPARE(h.yhmoney, 0.0);
    QCOMPARE(h.inoutflag, -1);
    // Goods going out have a negative quantity but a positive amount. HU was rung up twice and
    // merged into one line, so it reads -2 and 200.
    QCOMPARE(lineRows(shop, kBill), (QStringList{QStringLiteral("HU 70 100 1 100 -2 200 0"),
                                                 QStringLiteral("NP 12 20 1 20 -1 20 0")}));
    // The pay row holds what the shop keeps, 250 handed over less 30 change, so the rows add up to
    // factmoney.
    QCOMPARE(payRows(shop, kBill), QStringList{QStringLiteral("PM001=220")});
    // The walk-in member earns no points.
    QCOMPARE(shop.count(QStringLiteral("integralchangelog")), 0);
    QCOMPARE(shop.count(QStringLiteral("memfilllog")), 0);

    QCOMPARE(shop.session.lastBill().atceSBillMoney, 220.0);
    QCOMPARE(shop.session.lastBill().atceSPay, 250.0);
    QCOMPARE(shop.session.lastBill().atceSYH, 0.0);
    QCOMPARE(shop.session.lastBill().atceSZL, 30.0);
    // The cart still holds the lines for the receipt; the next sale takes the next number.
    QCOMPARE(shop.session.cart().count(), 2);
    QVERIFY(!shop.settle(rk).outcome.ok); // never written twice
    QCOMPARE(shop.count(QStringLiteral("transinfo")), 1);
    shop.session.newSale(tp::currentShop());
    QCOMPARE(shop.session.billNo(), QStringLiteral("XS240514123002"));
    QVERIFY(shop.session.cart().isEmpty());
}

void TestSettlement::pointsAndLevel_data()
{
    QTest::addColumn<double>("byAmount");
    QTest::addColumn<double>("points");
    QTest::addColumn<QString>("level");
    // The fixed part is 3 units of FX at 2 points, 6 in all. 45.5 rounds to 46 and gives 52; 44.5
    // rounds to 44 and gives 50. Rounding halves up would make the second 51 and lift the level as
    // well.
    QTest::newRow("45.5 rounds to 46") << 45.5 << 52.0 << QStringLiteral("MV02");
    QTest::newRow("44.5 rounds to 44") << 44.5 << 50.0 << QStringLiteral("MV01");
}

// A discount-card member: points by amount (halves to even) plus fixed points per unit;
// lines without points count for nothing; the level follows the points.
void TestSettlement::pointsAndLevel()
{
    QFETCH(double, byAmount);
    TestShop shop;
    // The price has to change before ring, because the line takes it from the goods row when the
    // goods are entered.
    shop.db().exec(QStringLiteral("update goodsinfo set saleprice=:p where goodsid='BA'"), {byAmount});
    shop.ring(QStringLiteral("1001"), {QStringLiteral("BA"), QStringLiteral("FX"), QStringLiteral("FX"),
                                       QStringLiteral("FX"), QStringLiteral("NP")});
    Reckoning rk = shop.open();
    // The other lines add 3 x 10 for FX and 20 for NP, which is the 50 on top of the price of BA.
    QCOMPARE(rk.billMoney(), byAmount + 50);
    const SettlementResult r = shop.settle(rk);
    QVERIFY(r.outcome.ok);
    QTEST(r.points, "points");
    // The member starts with 0 points, so the points of this sale and the new total are the same
    // number.
    QTEST(r.memberIntegral, "points");
    QTEST(shop.num(QStringLiteral("select integral from memberinfo where memid='1001'")), "points");
    tp::Recordset log = shop.rows(QStringLiteral("select * from integralchangelog"));
    QCOMPARE(log.rowCount(), 1);
    QCOMPARE(log.str(QStringLiteral("memid")), QStringLiteral("1001"));
    QTEST(log.num(QStringLiteral("cintegral")), "points");
    QCOMPARE(log.str(QStringLiteral("transcode")), kBill);
    QCOMPARE(log.str(QStringLiteral("changetype")), QStringLiteral("消费积分"));
    QCOMPARE(log.str(QStringLiteral("changedate")), QStringLiteral("2024-05-14 12:30:15"));
    QTEST(shop.db().scalar(QStringLiteral("select mlid from memberinfo where memid='1001'")).toString(),
          "level");
}

// Stored value pays part; the spend bonus of the member's scheme is credited; a stored-value
// card earns no sale points.
void TestSettlement::storedValueWithSpendBonus()
{
    TestShop shop;
    shop.ring(QStringLiteral("2001"), {QStringLiteral("BA"), QStringLiteral("NP"), QStringLiteral("FX")});
    Reckoning rk = shop.open();
    QCOMPARE(rk.billMoney(), 75.5);
    rk.setAmount(60);
    QVERIFY(rk.enter(kCard).isEmpty());
    // The bill is 45.5 + 20 + 10 = 75.5. After 60 by card, 15.5 remains and becomes the cash row
    // when settle is called.
    rk.setAmount(15.5);
    const SettlementResult r = shop.settle(rk, kCash);
    QVERIFY(r.outcome.ok);
    QCOMPARE(shop.num(QStringLiteral("select balance from memberinfo where memid='2001'")), 200.0 - 60 + 5);
    QCOMPARE(payRows(shop, kBill), (QStringList{QStringLiteral("PM002=60"), QStringLiteral("PM001=15.5")}));
    QCOMPARE(header(shop, kBill).factmoney, 75.5);
    QCOMPARE(shop.count(QStringLiteral("integralchangelog")), 0);
    QCOMPARE(shop.count(QStringLiteral("memfilllog")), 0);

    // Below the scheme's threshold there is no bonus.
    shop.session.newSale(tp::currentShop());
    shop.ring(QStringLiteral("2001"), {QStringLiteral("NP")});
    Reckoning small = shop.open();
    // No amount is set, so the whole bill of 20 goes on the card passed as the tender. 20 is under
    // the threshold of 50, so 145 drops to 125 with no credit.
    QVERIFY(shop.settle(small, kCard).outcome.ok);
    QCOMPARE(shop.num(QStringLiteral("select balance from memberinfo where memid='2001'")), 145.0 - 20);
}

void TestSettlement::splitPayment()
{
    TestShop shop;
    shop.ring(QStringLiteral("000"), {QStringLiteral("HU")});
    Reckoning rk = shop.open();
    rk.setAmount(30);
    rk.enter(kBank);
    // 30 by bank leaves 70 to pay. The 80 in cash gives 10 change, which comes off the cash row,
    // while received still counts the full 110.
    rk.setAmount(80);
    const SettlementResult r = shop.settle(rk, kCash);
    QVERIFY(r.outcome.ok);
    QCOMPARE(payRows(shop, kBill), (QStringList{QStringLiteral("PM003=30"), QStringLiteral("PM001=70")}));
    const Header h = header(shop, kBill);
    QCOMPARE(h.factmoney, 100.0);
    QCOMPARE(r.received, 110.0);
    QCOMPARE(r.change, 10.0);
}

void TestSettlement::creditSale()
{
    TestShop shop;
    SysSet->bQKSale = true;
    shop.ring(QStringLiteral("000"), {QStringLiteral("HU")});
    // Having bQKSale on is not enough: without setCredit on the dialog, 30 paid on a bill of 100
    // is still refused.
    Reckoning refused = shop.open();
    refused.setAmount(30);
    const SettlementResult no = shop.settle(refused, kCash);
    QVERIFY(!no.outcome.ok);
    QCOMPARE(no.outcome.messages,
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("实付金额小于帐单金额，不能结帐！"))});
    shop.expectNothingWritten();

    Reckoning rk = shop.open();
    rk.setAmount(30);
    rk.enter(kCash);
    // With credit set, settle adds no cash row for the missing 70. The debt shows only as
    // transmoney less factmoney less yhmoney, and as a change of -70.
    QVERIFY(rk.setCredit(true).isEmpty());
    const SettlementResult r = shop.settle(rk);
    QVERIFY(r.outcome.ok);
    const Header h = header(shop, kBill);
    QCOMPARE(h.transmoney, 100.0);
    QCOMPARE(h.factmoney, 30.0);
    QCOMPARE(h.transmoney - h.factmoney - h.yhmoney, 70.0);
    QCOMPARE(payRows(shop, kBill), QStringList{QStringLiteral("PM001=30")});
    QCOMPARE(r.change, -70.0);
}

// The discount is taken off what is paid but not off the points.
void TestSettlement::discountAtCheckout()
{
    TestShop shop;
    shop.ring(QStringLiteral("1001"), {QStringLiteral("HU")});
    Reckoning rk = shop.open();
    rk.setDiscount(10);
    // The discount lowers the amount proposed for payment, 100 - 10 = 90, so the enter below books
    // 90 without a setAmount.
    QCOMPARE(rk.amount(), 90.0);
    rk.enter(kCash);
    const SettlementResult r = shop.settle(rk);
    QVERIFY(r.outcome.ok);
    const Header h = header(shop, kBill);
    QCOMPARE(h.transmoney, 100.0);
    QCOMPARE(h.yhmoney, 10.0);
    QCOMPARE(h.factmoney, 90.0);
    QCOMPARE(payRows(shop, kBill), QStringList{QStringLiteral("PM001=90")});
    QCOMPARE(r.points, 100.0);
    QCOMPARE(r.discount, 10.0);
}

void TestSettlement::changeBookedOntoTheCard()
{
    TestShop shop;
    SysSet->bChangeToFill = true;
    shop.ring(QStringLiteral("2001"), {QStringLiteral("BA"), QStringLiteral("NP"), QStringLiteral("FX")});
    // The key '/' sets the total of the line, here BA from 45.5 to 65. With NP at 20 and FX at 10
    // the bill is 95, so 100 in cash leaves 5 to book onto the card.
    shop.session.lineHotKey(tp::currentShop(), 0, QLatin1Char('/'), QStringLiteral("65")); // bill 95
    Reckoning rk = shop.open();
    QCOMPARE(rk.billMoney(), 95.0);
    // Nothing has been received yet, so there is no change to book and the choice is off until the
    // cash row is entered.
    QVERIFY(!rk.changeToCardEnabled());
    rk.setAmount(100);
    rk.enter(kCash);
    QVERIFY(rk.changeToCardEnabled());
    rk.setChangeToCard(true);
    const SettlementResult r = shop.settle(rk);
    QVERIFY(r.outcome.ok);
    QVERIFY(r.changeBookedToCard);
    // 200 + 5 spend bonus + 5 change.
    QCOMPARE(shop.num(QStringLiteral("select balance from memberinfo where memid='2001'")), 210.0);
    tp::Recordset fill = shop.rows(QStringLiteral("select * from memfilllog"));
    QCOMPARE(fill.rowCount(), 1);
    QCOMPARE(fill.str(QStringLiteral("memid")), QStringLiteral("2001"));
    QCOMPARE(fill.num(QStringLiteral("fillmoney")), 5.0);
    QCOMPARE(fill.num(QStringLiteral("addmoney")), 0.0);
    QCOMPARE(fill.str(QStringLiteral("filltime")), QStringLiteral("2024-05-14 12:30:15"));
    QCOMPARE(fill.str(QStringLiteral("operid")), QStringLiteral("007"));
    QCOMPARE(payRows(shop, kBill), QStringList{QStringLiteral("PM001=95")});

    // The box was checked while there was change; the change is gone by OK: nothing booked.
    shop.session.newSale(tp::currentShop());
    shop.ring(QStringLiteral("2001"), {QStringLiteral("NP")});
    Reckoning later = shop.open();
    later.setAmount(30);
    later.enter(kCash);
    later.setChangeToCard(true);
    QVERIFY(later.changeToCard());
    // Replacing the 30 by exactly 20 removes the change of 10 after the box was checked. settle
    // must go by the change at that moment and not by the box, so the log keeps its single row and
    // the balance stays at 210.
    later.deletePayRow(0);
    later.setAmount(20);
    later.enter(kCash);
    QCOMPARE(later.change(), 0.0);
    const SettlementResult r2 = shop.settle(later);
    QVERIFY(r2.outcome.ok);
    QVERIFY(!r2.changeBookedToCard);
    QCOMPARE(shop.count(QStringLiteral("memfilllog")), 1);
    QCOMPARE(shop.num(QStringLiteral("select balance from memberinfo where memid='2001'")), 210.0);
}

void TestSettlement::returns()
{
    TestShop shop;
    shop.db().exec(QStringLiteral("update memberinfo set integral=80 where memid='1001'"));
    shop.ring(QStringLiteral("1001"), {QStringLiteral("BA"), QStringLiteral("FX")});
    Reckoning rk = shop.open(true);
    QCOMPARE(rk.billMoney(), 55.5);
    const SettlementResult r = shop.settle(rk);
    QVERIFY(r.outcome.ok);
    QVERIFY(r.isReturn);
    const Header h = header(shop, kBill);
    QCOMPARE(h.transtype, QStringLiteral("销售退货"));
    // A return negates the money of the header, the lines and the pay rows, while the quantities
    // turn positive and inoutflag becomes 1 because the goods come back in.
    QCOMPARE(h.transmoney, -55.5);
    QCOMPARE(h.factmoney, -55.5);
    QCOMPARE(h.yhmoney, 0.0);
    QCOMPARE(h.inoutflag, 1);
    QCOMPARE(lineRows(shop, kBill), (QStringList{QStringLiteral("BA 30 45.5 1 45.5 1 -45.5 0"),
                                                 QStringLiteral("FX 4 10 1 10 1 -10 0")}));
    QCOMPARE(payRows(shop, kBill), QStringList{QStringLiteral("PM001=-55.5")});
    // round(45.5) = 46 by amount, 2 fixed: 48 taken back.
    QCOMPARE(r.points, -48.0);
    // The 80 points set at the start less the 48 taken back.
    QCOMPARE(shop.num(QStringLiteral("select integral from memberinfo where memid='1001'")), 32.0);
    QCOMPARE(shop.num(QStringLiteral("select cintegral from integralchangelog")), -48.0);

    // A return paid back onto a stored-value card raises the balance, without a balance check;
    // the spend bonus is taken back.
    shop.session.newSale(tp::currentShop());
    shop.db().exec(QStringLiteral("update memberinfo set balance=0 where memid='2001'"));
    shop.ring(QStringLiteral("2001"), {QStringLiteral("HU")});
    Reckoning back = shop.open(true);
    QVERIFY(back.enter(kCard).isEmpty());
    const SettlementResult r2 = shop.settle(back, kCard);
    QVERIFY(r2.outcome.ok);
    // The card starts at 0, gets the 100 back and loses the 5 that a sale of 100 would have
    // earned.
    QCOMPARE(shop.num(QStringLiteral("select balance from memberinfo where memid='2001'")), 100.0 - 5);
    QCOMPARE(payRows(shop, r2.billNo), QStringList{QStringLiteral("PM002=-100")});
}

// A gift line is written at price 0 with its cost and quantity, and still earns its fixed points.
void TestSettlement::giftLines()
{
    TestShop shop;
    shop.ring(QStringLiteral("1001"), {QStringLiteral("HU"), QStringLiteral("FX"), QStringLiteral("FX")});
    // line(1) is the FX line with its two units, changed in place through the reference. All three
    // price fields go to 0 together, and the Reckoning is opened afterwards so that its total
    // leaves the gift out.
    SaleLine& gift = shop.session.cart().line(1);
    gift.isFree = true;
    gift.saleprice = gift.reprice = gift.totalmoney = 0;
    Reckoning rk = shop.open();
    QCOMPARE(rk.billMoney(), 100.0);
    const SettlementResult r = shop.settle(rk);
    QVERIFY(r.outcome.ok);
    QCOMPARE(lineRows(shop, kBill),
             (QStringList{QStringLiteral("HU 70 100 1 100 -1 100 0"), QStringLiteral("FX 4 0 1 0 -2 0 1")}));
    // HU earns 100 by amount and the two free FX units earn 2 points each, 100 + 4 = 104.
    QCOMPARE(r.points, 104.0);
}

// The card is read again inside the transaction: a balance spent elsewhere since the lookup
// refuses the document and nothing is written.
void TestSettlement::storedValueNeverBelowZero()
{
    TestShop shop;
    shop.ring(QStringLiteral("2001"), {QStringLiteral("HU")});
    Reckoning rk = shop.open();
    // The card row is accepted because the lookup still saw 200 on the card. The update below
    // lowers the stored balance to 60 behind the session's back, so only the second read inside
    // settle can notice it.
    QVERIFY(rk.enter(kCard).isEmpty());
    shop.db().exec(QStringLiteral("update memberinfo set balance=60 where memid='2001'"));
    const SettlementResult r = shop.settle(rk, kCard);
    QVERIFY(!r.outcome.ok);
    QCOMPARE(r.outcome.messages, tp::UserMessages{tp::UserMessage::error(
                                     QStringLiteral("会员卡内共有余额：￥60.00，余额不足，停止结帐！"))});
    shop.expectNothingWritten(60);
    QVERIFY(!rk.settled());
    // Topped up again, the same dialog settles.
    shop.db().exec(QStringLiteral("update memberinfo set balance=100 where memid='2001'"));
    // Exactly 100 is enough for a bill of 100. The bonus of 5 is credited as well, which leaves 5
    // on the card.
    QVERIFY(shop.settle(rk, kCard).outcome.ok);
    QCOMPARE(shop.num(QStringLiteral("select balance from memberinfo where memid='2001'")), 5.0);
}

void TestSettlement::pointsDivisorZeroRollsBack()
{
    TestShop shop;
    // The points by amount are divided by this setting, so 0 makes the settlement of a
    // discount-card member fail. The error must come back as a message and leave no header, lines
    // or pay rows behind.
    SysSet->dZKMoneyJF = 0;
    shop.ring(QStringLiteral("1001"), {QStringLiteral("HU")});
    Reckoning rk = shop.open();
    const SettlementResult r = shop.settle(rk);
    QVERIFY(!r.outcome.ok);
    QCOMPARE(r.outcome.messages,
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("Floating point division by zero"))});
    shop.expectNothingWritten();
    // Members without sale points are not affected.
    shop.ring(QStringLiteral("000"), {});
    // The refused sale left the cart filled, so the same goods are settled again. A new Reckoning
    // is needed because the earlier one belongs to member 1001.
    Reckoning walkIn(shop.session.cart().billTotal(), false, shop.session.member(),
                     tp::currentShop().settings);
    QVERIFY(shop.settle(walkIn).outcome.ok);
}

// The dialog was opened for one member; the field names another by OK: nothing is written
// and the member is looked up again.
void TestSettlement::memberChangedBeforeSettling()
{
    TestShop shop;
    shop.ring(QStringLiteral("1001"), {QStringLiteral("HU")});
    Reckoning rk = shop.open();
    // The field says 2001 while both the session and the dialog hold 1001. The call refuses, but
    // it does switch the session to 2001, which sets up the next step.
    SettlementResult r = shop.session.settle(tp::currentShop(), QStringLiteral("2001"), rk, kCash, QString());
    QVERIFY(!r.outcome.ok);
    QVERIFY(r.memberChanged);
    QCOMPARE(shop.session.member().memid, QStringLiteral("2001"));
    shop.expectNothingWritten();
    // The dialog opened for 1001 does not settle for 2001 either.
    r = shop.session.settle(tp::currentShop(), QStringLiteral("2001"), rk, kCash, QString());
    // Session and field now agree on 2001, so this refusal comes from the member the Reckoning was
    // opened for.
    QVERIFY(!r.outcome.ok);
    shop.expectNothingWritten();

    // A member disabled while the dialog is open.
    Reckoning fresh = shop.open();
    // Dialog, session and field all agree on 2001 here. Only the stored state has changed, so
    // settle has to read the member again before it writes.
    shop.db().exec(QStringLiteral("update memberinfo set state='禁用' where memid='2001'"));
    r = shop.session.settle(tp::currentShop(), QStringLiteral("2001"), fresh, kCash, QString());
    QVERIFY(!r.outcome.ok);
    QCOMPARE(r.outcome.messages,
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("会员编号不存在，停止结帐！"))});
    shop.expectNothingWritten();
}

void TestSettlement::billNumberTakenMeanwhile()
{
    TestShop shop;
    // Takes the number the session already holds, as another till might have done. The sale must
    // move on to the next free number instead of failing or overwriting this document.
    addDocument(shop.db(), kBill, QStringLiteral("销售出库"), QStringLiteral("2024-05-14 12:30:00"),
                QStringLiteral("000"), 1, 0, QString(), 0);
    shop.ring(QStringLiteral("000"), {QStringLiteral("HU")});
    Reckoning rk = shop.open();
    const SettlementResult r = shop.settle(rk);
    QVERIFY(r.outcome.ok);
    QCOMPARE(r.billNo, QStringLiteral("XS240514123002"));
    QCOMPARE(header(shop, r.billNo).transmoney, 100.0);
    // The other document keeps its own amount of 1, and the session then reports the number that
    // was really used, so the receipt matches the stored bill.
    QCOMPARE(header(shop, kBill).transmoney, 1.0);
    QCOMPARE(shop.session.billNo(), r.billNo);
}

QTEST_MAIN(TestSettlement)
#include "test_settlement.moc"
