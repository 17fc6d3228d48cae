/*
 * Drives recharges of stored-value cards and changes of card state on a temporary shop with a
 * fixed clock. A recharge takes two steps: the look-up returns the member with scheme factor and
 * balance, and recharge() takes that result together with an amount. The tests compare the
 * returned result with the rows in memberinfo, memfilllog and integralchangelog, which must change
 * together or not at all. SQL triggers provoke failures between the steps.
 */
#include "MemberCards.h"
#include "MemberFixture.h"

#include <QtTest>

using namespace tp::members;
using namespace tp::test::members;

namespace
{

// A stored-value member C1 (balance 50) on scheme YH02 with the factor 1.1, and the levels
// MV01 (0 points) and MV02 (10 points).
struct RechargeShop : MemberShop {
    RechargeShop()
    {
        // The last 1.1 is factmoney, which the look-up returns as the factor: paying 100 credits
        // 110.
        db().exec("insert into memyh(yhid,yhname,category,yhremark,summoney,addmoney,factmoney,iflag) "
                  "values('YH02','充值送','充值优惠','送一成',0,0,1.1,1)");
        // Ten points are enough for MV02, so a single recharge of 100 can raise the level.
        db().exec("insert into memlevel(levelid,levelname,mrebate,updatepoint) values('MV02','银卡',0.9,10)");
        member("C1", "储值", "02", 50, "正常", 0, "YH02");
        member("D1", "折扣", "01");
        settings.bCZIntegral = true;
        // One point for each 10 paid.
        settings.dCZJFMoney = 10;
    }
    // Calls shop() afresh each time, so settings that a test has changed are in force.
    RechargeMember look(const QString& id = "C1") { return lookupRechargeMember(shop(), id); }
};

} // namespace

class TestMemberCards : public QObject
{
    Q_OBJECT
private slots:
    void rechargeWithFactorAndPoints();
    void pointsRoundHalfToEven_data();
    void pointsRoundHalfToEven();
    void rechargeRefusals();
    void failedRechargeRollsBack();
    void rechargeOfAMemberGoneMeanwhileOrWithoutBalance();
    void messageUsesTheBalanceAtLookup();
    void cardStates();
};

void TestMemberCards::rechargeWithFactorAndPoints()
{
    RechargeShop s;
    // Blanks around the card number are ignored by the look-up.
    const RechargeMember m = s.look(" C1 ");
    QVERIFY(m.outcome.ok);
    QCOMPARE(m.yhname, QStringLiteral("充值送"));
    QCOMPARE(m.factor, 1.1);
    const RechargeResult r = recharge(s.shop(), m, 100);
    QVERIFY(r.outcome.ok);
    // 100 × 1.1 = 110 is credited, and 50 + 110 = 160.
    QCOMPARE(r.outcome.text, QStringLiteral("充值完成，充值后金额为：￥160.00"));
    QCOMPARE(s.scalar("select balance from memberinfo where memid='C1'").toDouble(), 160.0);
    // Points come from the amount paid, 100 / 10 = 10, not from the 110 credited.
    QCOMPARE(s.scalar("select integral from memberinfo where memid='C1'").toDouble(), 10.0);
    // The points reached MV02.
    QCOMPARE(s.scalar("select mlid from memberinfo where memid='C1'").toString(), QStringLiteral("MV02"));
    const tp::Recordset fill = s.db().query("select * from memfilllog");
    QCOMPARE(fill.rowCount(), 1);
    QCOMPARE(fill.num("fillmoney"), 100.0);
    QCOMPARE(fill.num("addmoney"), 10.0);
    QCOMPARE(fill.str("filltime"), QStringLiteral("2024-03-15 10:20:30"));
    QCOMPARE(fill.str("operid"), QStringLiteral("007"));
    const tp::Recordset log = s.db().query("select * from integralchangelog");
    QCOMPARE(log.rowCount(), 1);
    QCOMPARE(log.str("changetype"), QStringLiteral("充值积分"));
    QCOMPARE(log.num("cintegral"), 10.0);

    // Factor 1: no bonus. Points off: no points row, the level is still re-evaluated.
    s.db().exec("update memberinfo set myhid='YH01',mlid='MV01' where memid='C1'");
    s.settings.bCZIntegral = false;
    QVERIFY(recharge(s.shop(), s.look(), 100).outcome.ok);
    // The highest rowid is the row just written; the first recharge left one too.
    QCOMPARE(s.scalar("select addmoney from memfilllog order by rowid desc limit 1").toDouble(), 0.0);
    QCOMPARE(s.count("select count(*) from integralchangelog"), 1);
    QCOMPARE(s.scalar("select mlid from memberinfo where memid='C1'").toString(), QStringLiteral("MV02"));
}

void TestMemberCards::pointsRoundHalfToEven_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("points");
    // Ties go to the even number: 25 / 10 = 2.5 gives 2, while 3.5 in the next row gives 4. The
    // others round normally, 0.4 to 0 and 1.6 to 2.
    QTest::newRow("25") << 25.0 << 2.0;
    QTest::newRow("35") << 35.0 << 4.0;
    QTest::newRow("4") << 4.0 << 0.0;
    QTest::newRow("16") << 16.0 << 2.0;
    // A tiny amount is still a valid recharge; it just earns no points.
    QTest::newRow("0.05") << 0.05 << 0.0;
}

void TestMemberCards::pointsRoundHalfToEven()
{
    QFETCH(double, amount);
    QFETCH(double, points);
    RechargeShop s;
    const RechargeResult r = recharge(s.shop(), s.look(), amount);
    QVERIFY(r.outcome.ok);
    QCOMPARE(r.points, points);
    QCOMPARE(s.scalar("select integral from memberinfo where memid='C1'").toDouble(), points);
    // A recharge worth no points writes no points row.
    QCOMPARE(s.count("select count(*) from integralchangelog"), points == 0 ? 0 : 1);
}

void TestMemberCards::rechargeRefusals()
{
    RechargeShop s;
    // D1 is of card type 01, a discount card, and so has no balance to fill.
    QCOMPARE(s.look("D1").outcome.text, QStringLiteral("此会员不是储值卡不能充值！"));
    QCOMPARE(s.look("NOPE").outcome.text, QStringLiteral("没有此会员记录！"));
    // A member whose scheme row is gone is not found either.
    s.member("C2", "无方案", "02", 0, "正常", 0, "YH77");
    QCOMPARE(s.look("C2").outcome.text, QStringLiteral("没有此会员记录！"));

    // Without a look-up, and with amounts that are no recharge.
    QCOMPARE(recharge(s.shop(), RechargeMember(), 100).outcome.text, QStringLiteral("无此会员信息！"));
    // 0.00004 is positive yet counts as no amount. NaN compares false with everything, so a plain
    // test for amount <= 0 would let it through. Infinity is reported as missing, not as too
    // large.
    for (double bad : {0.0, -50.0, 0.00004, qQNaN(), qInf()}) {
        const RechargeResult r = recharge(s.shop(), s.look(), bad);
        QCOMPARE(r.outcome.text, QStringLiteral("请填写充值金额！"));
        QCOMPARE(r.outcome.focus, QStringLiteral("atceFill"));
    }
    // Past the limit of every stored number (with the scheme's factor): too large, not missing.
    for (double large : {1e12, 9.5e10}) {
        const RechargeResult r = recharge(s.shop(), s.look(), large);
        QCOMPARE(r.outcome.text, QStringLiteral("充值金额太大！"));
        QCOMPARE(r.outcome.focus, QStringLiteral("atceFill"));
    }
    QCOMPARE(s.count("select count(*) from memfilllog"), 0);
    // Recharges are taken in any card state.
    s.set("C1", "state", "挂失");
    QVERIFY(recharge(s.shop(), s.look(), 10).outcome.ok);
    QCOMPARE(s.count("select count(*) from memfilllog"), 1);
    // 50 + 10 × 1.1 = 61, so none of the refused amounts above reached the balance.
    QCOMPARE(s.scalar("select balance from memberinfo where memid='C1'").toDouble(), 61.0);
}

void TestMemberCards::failedRechargeRollsBack()
{
    RechargeShop s;
    // With points switched on, a unit of 0 money per point cannot be used and the whole recharge
    // fails.
    s.settings.dCZJFMoney = 0;
    RechargeResult r = recharge(s.shop(), s.look(), 100);
    QVERIFY(!r.outcome.ok);
    QVERIFY(r.outcome.text.startsWith(QStringLiteral("充值失败")));
    s.settings.dCZJFMoney = 10;
    // The abort hits the insert into memfilllog, and its text must reach the user through the
    // outcome.
    s.db().execScript(
        "create trigger nofill before insert on memfilllog begin select raise(abort,'disk full'); end");
    r = recharge(s.shop(), s.look(), 100);
    QVERIFY(r.outcome.text.contains(QStringLiteral("disk full")));
    QCOMPARE(s.scalar("select balance from memberinfo where memid='C1'").toDouble(), 50.0);
    QCOMPARE(s.scalar("select integral from memberinfo where memid='C1'").toDouble(), 0.0);
    QCOMPARE(s.count("select count(*) from integralchangelog"), 0);
    // A transaction left open would swallow the later writes of this connection.
    QVERIFY(!s.db().inTransaction());
}

void TestMemberCards::rechargeOfAMemberGoneMeanwhileOrWithoutBalance()
{
    RechargeShop s;
    const RechargeMember m = s.look();
    // The member's row is not there for the update (deleted by another till after the look-up).
    s.db().execScript("create trigger gone before update on memberinfo begin select raise(ignore); end");
    const RechargeResult r = recharge(s.shop(), m, 100);
    QVERIFY(!r.outcome.ok);
    QCOMPARE(r.outcome.text, QStringLiteral("无此会员信息！"));
    QCOMPARE(s.count("select count(*) from memfilllog"), 0);
    QCOMPARE(s.count("select count(*) from integralchangelog"), 0);
    QVERIFY(!s.db().inTransaction());
    // The trigger has to go first, or it would skip the next update as well.
    s.db().execScript("drop trigger gone");

    // A balance and points never set count as 0, as the settlement counts them.
    s.db().exec("update memberinfo set balance=null,integral=null where memid='C1'");
    QVERIFY(recharge(s.shop(), s.look(), 100).outcome.ok);
    // 0 + 110 = 110. In SQL, Null plus a number stays Null, so the Null must be turned into 0
    // before adding.
    QCOMPARE(s.scalar("select balance from memberinfo where memid='C1'").toDouble(), 110.0);
    QCOMPARE(s.scalar("select integral from memberinfo where memid='C1'").toDouble(), 10.0);
}

void TestMemberCards::messageUsesTheBalanceAtLookup()
{
    RechargeShop s;
    const RechargeMember m = s.look();
    s.set("C1", "balance", 500); // another window changed it meanwhile
    const RechargeResult r = recharge(s.shop(), m, 100);
    // The message total is worked out from the balance at look-up: 50 + 110 = 160.
    QCOMPARE(r.newBalance, 160.0);
    // The update adds to the stored balance, 500 + 110 = 610, so the other window's change is not
    // lost.
    QCOMPARE(s.scalar("select balance from memberinfo where memid='C1'").toDouble(), 610.0);
}

void TestMemberCards::cardStates()
{
    RechargeShop s;
    CardStateMember m = lookupCardState(s.shop(), " C1 ");
    QVERIFY(m.outcome.ok);
    QCOMPARE(m.state, QStringLiteral("正常"));
    // The namespace is needed here: inside this class the bare name cardStates means the test
    // slot.
    for (const QString& st : tp::members::cardStates()) {
        QVERIFY(setCardState(s.shop(), m.memid, st).ok);
        QCOMPARE(s.scalar("select state from memberinfo where memid='C1'").toString(), st);
    }
    // The walk-in member can be changed (and set back).
    QVERIFY(setCardState(s.shop(), "000", "禁用").ok);
    QVERIFY(setCardState(s.shop(), "000", "正常").ok);
    QCOMPARE(lookupCardState(s.shop(), "NOPE").outcome.text, QStringLiteral("没有此会员记录！"));
    // Nothing changed: no success.
    QVERIFY(!setCardState(s.shop(), "", "正常").ok);
    QVERIFY(!setCardState(s.shop(), "GONE", "正常").ok);
    QVERIFY(!setCardState(s.shop(), "C1", "作废").ok);
}

QTEST_MAIN(TestMemberCards)
#include "test_member_cards.moc"
