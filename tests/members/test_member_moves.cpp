/*
 * Checks moving money between two stored-value cards and giving a member a new card id, both
 * directly at the functions and without any window. Each test starts from a TransferShop or a
 * ChangeShop and takes a snapshot of the rows with shopRows() or tableRows() before it acts. After
 * a success only the intended rows may differ from the snapshot; after a refusal or a failure it
 * must match completely, and where it is checked no transaction may be left open. The refusals are
 * table driven, and their expected messages also fix the order in which the conditions are tested.
 * Failures in the middle of a change are forced with SQLite triggers.
 */
#include "DbError.h"
#include "MemberMoves.h"
#include "MovesFixture.h"
#include "Password.h"

#include <QtTest>

using namespace tp::members;
using namespace tp::test::members;

namespace
{

// Stored-value members C1 (balance 100) and C2 (20), a discount-card member D1 (50).
struct TransferShop : MemberShop {
    // Balances are chosen so that each test can tell the sides apart. D1 holds 50, enough for the
    // amounts tried with it, so a refusal can only come from its card type.
    TransferShop()
    {
        member("C1", "甲", "02", 100);
        member("C2", "乙", "02", 20);
        member("D1", "丙", "01", 50);
    }
    // Reads the stored value afresh on each call. A null balance also comes out as 0.0 here, so a
    // test that must tell null from zero has to read the column itself.
    double balance(const QString& id)
    {
        return scalar("select balance from memberinfo where memid=:m", {id}).toDouble();
    }
};

// Member 1001 with a recharge, two exchanges, a sale, a sale return, a hung bill, points rows
// and a settlement; a supplier 1001 with a purchase; member 1002 with rows of its own.
struct ChangeShop : MemberShop {
    ChangeShop()
    {
        member("1001", "老卡");
        set("1001", "remark", "备注");
        member("1002", "旁人");
        // The scripts contain Chinese text, so they are converted from UTF-8 explicitly before
        // they run.
        auto exec = [this](const char* sql) { db().execScript(QString::fromUtf8(sql)); };
        exec("insert into memfilllog(memid,filltime,fillmoney,addmoney,operid) values"
             "('1001','2024-01-02 09:00:00',100,0,'000'),('1002','2024-01-02 09:00:00',50,0,'000')");
        // Two exchanges belong to 1001 and one to 1002. The second member's rows in this and the
        // other tables show whether an update is limited to the card being changed.
        exec("insert into changegoodslog(goodsid,memid,changedate,cgintegral,cgnum,operid) values"
             "('L1','1001','2024-02-01 10:00:00',10,1,'000'),('L2','1001','2024-02-02 10:00:00',20,1,'000'),"
             "('L1','1002','2024-02-03 10:00:00',10,1,'000')");
        // The order of these rows matters: cardChangeMovesTheMembersRows() addresses them by
        // position, 0 and 1 for the sale and the return, 2 for the purchase whose supplier has the
        // same number as the member.
        exec("insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney) values"
             "('XS01','销售出库','2024-03-01 10:00:00','1001','000',10),"
             "('XS02','销售退货','2024-03-02 10:00:00','1001','000',-5),"
             "('CG01','采购入库','2024-03-03 10:00:00','1001','000',-50),"
             "('XS03','销售出库','2024-03-04 10:00:00','1002','000',8)");
        // The hung bill GD01 also serves cardChangeFailureRollsBack(): its trigger fires per
        // updated row and needs at least one bill of 1001.
        exec("insert into tmptransinfo(transcode,transdate,csid) values('GD01','24-03-05 10:00:00','1001'),"
             "('GD02','24-03-05 11:00:00','1002')");
        exec("insert into integralchangelog(memid,cintegral,transcode,changetype,changedate) values"
             "('1001',10,'XS01','消费积分','2024-03-01 10:00:00')");
        exec("insert into dueinfo(duetype,transcode,csid,duedate,arrear,repay,operid) values"
             "('应收款','XS01','1001','2024-03-06 10:00:00',2,0,'000')");
    }
    // The defaults describe a change that is accepted, 1001 to 2001 with matching passwords, so a
    // test names only the values it wants to differ.
    CardChangeInput input(const QString& oldId = "1001", const QString& newId = "2001",
                          const QString& psw = "abc", const QString& again = "abc")
    {
        return {oldId, newId, psw, again};
    }
};

} // namespace

// The two refusal tests run once per row of their _data slots, and each run builds a new shop, so
// no row depends on the one before it.
class TestMemberMoves : public QObject
{
    Q_OBJECT
private slots:
    void transferMovesTheAmount();
    void transferLookups();
    void transferRefusals_data();
    void transferRefusals();
    void transferFailureRollsBack();
    void transferCountsANullBalanceAsZero();
    void cardChangeMovesTheMembersRows();
    void cardChangeKeepsANullRemark();
    void cardChangeRefusals_data();
    void cardChangeRefusals();
    void cardChangeFailureRollsBack();
};

void TestMemberMoves::transferMovesTheAmount()
{
    TransferShop s;
    // Taken before the transfer and compared once the two balances have been put back by hand. Any
    // other trace, such as a log row, would then show up as a difference.
    const QStringList before = shopRows(s.db());
    const tp::Outcome o = transferBalance(s.shop(), "C1", "C2", 30);
    QVERIFY(o.ok);
    QCOMPARE(o.text, QStringLiteral("操作完成！"));
    QCOMPARE(s.balance("C1"), 70.0);
    QCOMPARE(s.balance("C2"), 50.0);
    // Nothing else changed: with the two balances set back, every row is as it was (no
    // recharge or points rows, no other member).
    s.set("C1", "balance", 100);
    s.set("C2", "balance", 20);
    QCOMPARE(shopRows(s.db()), before);
    // Puts the result of the first transfer back, as the next one moves 70 from C1 and expects C2
    // to go from 50 to 120.
    s.set("C1", "balance", 70);
    s.set("C2", "balance", 50);

    // The whole balance may go; ids are compared as the key does.
    QVERIFY(transferBalance(s.shop(), " c1 ", "C2", 70).ok);
    // " c1 " has been matched to C1 in spite of the blanks and the small letter. Taking the full
    // 70 leaves exactly 0, so the balance test must allow equality.
    QCOMPARE(s.balance("C1"), 0.0);
    QCOMPARE(s.balance("C2"), 120.0);
}

void TestMemberMoves::transferLookups()
{
    TransferShop s;
    // The last argument is the name of the input field. It comes back as the focus of the outcome
    // when the look-up fails, so one function serves both sides of the transfer.
    const TransferMember c = lookupTransferMember(s.shop(), " C2 ", "edtFindIn");
    QVERIFY(c.outcome.ok);
    QCOMPARE(c.memid, QStringLiteral("C2"));
    QCOMPARE(c.mname, QStringLiteral("乙"));
    QCOMPARE(c.balance, 20.0);
    const TransferMember d = lookupTransferMember(s.shop(), "D1", "edtFindOut");
    QCOMPARE(d.outcome.text, QStringLiteral("此会员不是储值卡，不能转帐！"));
    QCOMPARE(d.outcome.focus, QStringLiteral("edtFindOut"));
    // The member exists, but a refused look-up returns no id. A caller that copies the result
    // therefore cannot keep a card that may not take part.
    QVERIFY(d.memid.isEmpty());
    const TransferMember none = lookupTransferMember(s.shop(), "NOPE", "edtFindIn");
    QCOMPARE(none.outcome.text, QStringLiteral("没有此会员记录！"));
    QCOMPARE(none.outcome.focus, QStringLiteral("edtFindIn"));
}

// Each row breaks one condition, or several where the order of the checks is the point. The last
// column names the field the operator is sent back to.
void TestMemberMoves::transferRefusals_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString same = QStringLiteral("转出、转入卡号相同不能继续！");
    QTest::newRow("same member") << "C1"
                                 << "C1" << 10.0 << same << "edtFindIn";
    QTest::newRow("same, other case") << "C1"
                                      << "c1" << 10.0 << same << "edtFindIn";
    // Two empty ids are equal, so this case gets the message for identical cards. That comparison
    // therefore comes before the checks for a missing source or target.
    QTest::newRow("nothing looked up") << ""
                                       << "" << 10.0 << same << "edtFindIn";
    QTest::newRow("no source") << ""
                               << "C2" << 10.0 << QStringLiteral("请先查找转出会员！") << "edtFindOut";
    QTest::newRow("no target") << "C1"
                               << "" << 10.0 << QStringLiteral("请先查找转入会员！") << "edtFindIn";
    const QString amount = QStringLiteral("请填写转出金额！");
    QTest::newRow("amount 0") << "C1"
                              << "C2" << 0.0 << amount << "atceMoney";
    QTest::newRow("negative amount") << "C1"
                                     << "C2" << -30.0 << amount << "atceMoney";
    // The amount is above zero but too small to count as money, and it must get the same answer as
    // 0. A plain test for amount > 0 would let it pass.
    QTest::newRow("below a money unit") << "C1"
                                        << "C2" << 0.00004 << amount << "atceMoney";
    // NaN compares false with every number, so a check written as amount <= 0 would not catch it.
    QTest::newRow("no number") << "C1"
                               << "C2" << qQNaN() << amount << "atceMoney";
    // The balance would not cover this amount either, yet the message is the one for a bad amount.
    // The range is thus checked before the balance.
    QTest::newRow("beyond any figure") << "C1"
                                       << "C2" << 1e12 << amount << "atceMoney";
    // One hundredth more than the 100 on C1, the closest case above a transfer of the whole
    // balance.
    QTest::newRow("short balance") << "C1"
                                   << "C2" << 100.01 << QStringLiteral("卡内余额不足，不能转帐！")
                                   << "atceMoney";
    QTest::newRow("discount card source")
        << "D1"
        << "C2" << 10.0 << QStringLiteral("此会员不是储值卡，不能转帐！") << "edtFindOut";
    QTest::newRow("discount card target")
        << "C1"
        << "D1" << 10.0 << QStringLiteral("此会员不是储值卡，不能转帐！") << "edtFindIn";
    // The id was passed without a look-up before it. The transfer must check both members itself
    // and not rely on the window having done so.
    QTest::newRow("never looked up") << "C1"
                                     << "NOPE" << 10.0 << QStringLiteral("没有此会员记录！") << "edtFindIn";
}

void TestMemberMoves::transferRefusals()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(double, amount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TransferShop s;
    const QStringList before = shopRows(s.db());
    const tp::Outcome o = transferBalance(s.shop(), from, to, amount);
    QVERIFY(!o.ok);
    QCOMPARE(o.text, message);
    QCOMPARE(o.focus, focus);
    QCOMPARE(shopRows(s.db()), before);
    // A refusal must also end any transaction it began, or the next operation on this connection
    // would run inside it.
    QVERIFY(!s.db().inTransaction());
}

void TestMemberMoves::transferFailureRollsBack()
{
    TransferShop s;
    // The target's update fails after the source's has run.
    s.db().execScript("create trigger nocredit before update of balance on memberinfo when new.memid='C2' "
                      "begin select raise(abort,'disk full'); end");
    // The snapshot is taken after the trigger exists and before the transfer, so equality
    // afterwards means that the 30 taken from C1 has been given back.
    const QStringList before = shopRows(s.db());
    const tp::Outcome o = transferBalance(s.shop(), "C1", "C2", 30);
    QVERIFY(!o.ok);
    // The text of the database error is passed on to the operator behind the fixed prefix.
    QCOMPARE(o.text, QStringLiteral("转帐失败：disk full"));
    QCOMPARE(shopRows(s.db()), before);
    QVERIFY(!s.db().inTransaction());

    // A target whose update changes no row (a trigger swallowing it) is a failure too.
    s.db().execScript(
        "drop trigger nocredit; create trigger skip before update of balance on memberinfo when "
        "new.memid='C2' begin select raise(ignore); end");
    // raise(ignore) skips the row without reporting an error. Only the number of changed rows
    // shows that C2 got nothing; without looking at it, C1 would lose 30 that arrive nowhere.
    QVERIFY(!transferBalance(s.shop(), "C1", "C2", 30).ok);
    QCOMPARE(s.balance("C1"), 100.0);
}

void TestMemberMoves::transferCountsANullBalanceAsZero()
{
    TransferShop s;
    s.db().exec("update memberinfo set balance=null where memid='C2'");
    QVERIFY(transferBalance(s.shop(), "C1", "C2", 30).ok);
    QCOMPARE(s.balance("C1"), 70.0);
    // In SQL null + 30 stays null, so the sum must treat null as 0. The value is compared as a
    // QVariant because balance() would turn a remaining null into 0.0.
    QCOMPARE(s.scalar("select balance from memberinfo where memid='C2'"), QVariant(30.0));
    // A source without a balance has nothing to give.
    s.db().exec("update memberinfo set balance=null where memid='C1'");
    QCOMPARE(transferBalance(s.shop(), "C1", "C2", 10).text, QStringLiteral("卡内余额不足，不能转帐！"));
    // The balance reached stays within the number limit.
    s.db().exec("update memberinfo set balance=99999999999 where memid='C2'");
    // The source has enough for the transfer, so the refusal below can only come from the target:
    // 99999999999 + 10 is beyond the limit.
    s.db().exec("update memberinfo set balance=100 where memid='C1'");
    const QStringList before = shopRows(s.db());
    QCOMPARE(transferBalance(s.shop(), "C1", "C2", 10).text, QStringLiteral("转入会员卡内余额太大！"));
    QCOMPARE(shopRows(s.db()), before);
}

void TestMemberMoves::cardChangeMovesTheMembersRows()
{
    ChangeShop s;
    // Runs before the row lists are collected, with the same input that changeCard() gets
    // afterwards. An input the check accepts must also go through the change.
    QVERIFY(checkCardChange(s.shop(), s.input()).ok);
    const auto rows = [&s](const char* t) { return tableRows(s.db(), QString::fromUtf8(t)); };
    // Each table is read on its own, as the change treats them differently. The filter keeps the
    // rows of 000 and 1002, relying on memid being the first column and on the bar that ends it.
    const QStringList fill = rows("memfilllog"), exch = rows("changegoodslog"), docs = rows("transinfo"),
                      hung = rows("tmptransinfo"), points = rows("integralchangelog"), dues = rows("dueinfo"),
                      others = tableRows(s.db(), "memberinfo").filter(QRegularExpression("^(000|1002)\\|"));

    const tp::Outcome o = changeCard(s.shop(), s.input());
    QVERIFY2(o.ok, qPrintable(o.text));
    QCOMPARE(o.text, QStringLiteral("操作完成！"));

    // The member row: new id, the password's hash, the remark line appended as it stands.
    QCOMPARE(s.count("select count(*) from memberinfo where memid='1001'"), 0);
    const tp::Recordset m = s.db().query("select * from memberinfo where memid='2001'");
    QCOMPARE(m.rowCount(), 1);
    QCOMPARE(m.str("mname"), QStringLiteral("老卡"));
    QVERIFY(tp::Password::isHashed(m.str("psw")));
    QVERIFY(tp::Password::verify(m.str("psw"), "abc"));
    // The note follows the old remark without a separator. Its time is part of the comparison, so
    // the test depends on the fixture's clock standing at 2024-03-15 10:20:30.
    QCOMPARE(m.str("remark"), QStringLiteral("备注2024-03-15 10:20:30 更换会员卡：1001->2001#13#10"));
    QCOMPARE(tableRows(s.db(), "memberinfo").filter(QRegularExpression("^(000|1002)\\|")), others);

    // Builds the expected rows from the earlier ones by swapping the id. The bars in the patterns
    // keep it from matching digits inside other values, and rows of 1002 pass through unchanged.
    auto moved = [](QStringList list, const QString& from, const QString& to) {
        for (QString& r : list)
            r.replace(from, to);
        return list;
    };
    QCOMPARE(rows("memfilllog"), moved(fill, "1001|", "2001|"));
    QCOMPARE(rows("changegoodslog"), moved(exch, "|1001|", "|2001|"));
    // Sales and returns move; the supplier's purchase keeps its id.
    QStringList docsAfter = docs;
    // Rows 0 and 1 are XS01 and XS02. Row 2 is the purchase CG01, left as it is because its 1001
    // is a supplier's number in the same column.
    docsAfter[0].replace("|1001|", "|2001|");
    docsAfter[1].replace("|1001|", "|2001|");
    QCOMPARE(rows("transinfo"), docsAfter);
    QVERIFY(rows("transinfo").at(2).contains("|1001|"));
    QCOMPARE(rows("tmptransinfo"), moved(hung, "|1001", "|2001"));
    // The points log and the settlements keep the old id.
    QCOMPARE(rows("integralchangelog"), points);
    // Documents and recharges now carry 2001 while the points log and the settlements still say
    // 1001, so these two cannot be joined to the member by the new id.
    QCOMPARE(rows("dueinfo"), dues);

    // An empty password is hashed as typed, too.
    QVERIFY(changeCard(s.shop(), s.input("2001", " 3001 ", "", "")).ok);
    QVERIFY(tp::Password::verify(s.scalar("select psw from memberinfo where memid='3001'").toString(), ""));
    QVERIFY(tp::Password::isHashed(s.scalar("select psw from memberinfo where memid='3001'").toString()));
}

void TestMemberMoves::cardChangeKeepsANullRemark()
{
    ChangeShop s;
    s.db().exec("update memberinfo set remark=null where memid='1002'");
    QVERIFY(changeCard(s.shop(), s.input("1002", "2002")).ok);
    // Appending text to null gives null in SQL, so a member without a remark gets no note about
    // the change. The change itself still goes through, shown by the moved recharge row.
    QVERIFY(s.scalar("select remark from memberinfo where memid='2002'").isNull());
    QCOMPARE(s.count("select count(*) from memfilllog where memid='2002'"), 1);
}

// Apart from the fault in question the values of a row are acceptable, so the message points to
// one condition. The focus tells whether the old card, the new card or the password is at fault.
void TestMemberMoves::cardChangeRefusals_data()
{
    QTest::addColumn<QString>("oldId");
    QTest::addColumn<QString>("newId");
    QTest::addColumn<QString>("psw");
    QTest::addColumn<QString>("again");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("nothing looked up") << ""
                                       << "2001"
                                       << ""
                                       << "" << QStringLiteral("请先查找会员！") << "edtFindOut";
    QTest::newRow("walk-in member") << "000"
                                    << "2001"
                                    << ""
                                    << "" << QStringLiteral("系统默认记录不能操作！") << "edtFindOut";
    QTest::newRow("member gone") << "1003"
                                 << "2001"
                                 << ""
                                 << "" << QStringLiteral("没有此会员记录！") << "edtFindOut";
    // A new id of blanks only counts as missing, as the id is trimmed before it is looked at.
    QTest::newRow("no new id") << "1001"
                               << "  "
                               << ""
                               << "" << QStringLiteral("请填写新卡卡号！") << "edtFindIn";
    // Passwords are compared as typed: the blank at the end of "abc " makes them differ, unlike
    // the ids, where outer blanks are dropped.
    QTest::newRow("passwords differ") << "1001"
                                      << "2001"
                                      << "abc"
                                      << "abc " << QStringLiteral("设置密码不一致！") << "edtnewpsw";
    QTest::newRow("new id in use") << "1001"
                                   << "1002"
                                   << ""
                                   << "" << QStringLiteral("新卡卡号已经存在，请更换！") << "edtFindIn";
    // The member SK is added by cardChangeRefusals(). "sk" must collide with it, since ids that
    // differ only in case are the same key.
    QTest::newRow("new id in use, other case")
        << "1001"
        << "sk"
        << ""
        << "" << QStringLiteral("新卡卡号已经存在，请更换！") << "edtFindIn";
    // Keeping the same id is refused by the check for ids in use, because the member's own row
    // already holds it.
    QTest::newRow("its own id") << "1001"
                                << "1001"
                                << ""
                                << "" << QStringLiteral("新卡卡号已经存在，请更换！") << "edtFindIn";
}

void TestMemberMoves::cardChangeRefusals()
{
    QFETCH(QString, oldId);
    QFETCH(QString, newId);
    QFETCH(QString, psw);
    QFETCH(QString, again);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    ChangeShop s;
    s.member("SK", "大写卡");
    const QStringList before = shopRows(s.db());
    const CardChangeInput in{oldId, newId, psw, again};
    // The check alone and the change itself must give the same answer, so changeCard() cannot be
    // used to get past a condition.
    QCOMPARE(checkCardChange(s.shop(), in).text, message);
    const tp::Outcome o = changeCard(s.shop(), in);
    QVERIFY(!o.ok);
    QCOMPARE(o.text, message);
    QCOMPARE(o.focus, focus);
    QCOMPARE(shopRows(s.db()), before);

    // The look-up refuses the walk-in member and unknown ids.
    QCOMPARE(lookupCardChangeMember(s.shop(), "000").outcome.text, QStringLiteral("系统默认记录不能操作！"));
    QCOMPARE(lookupCardChangeMember(s.shop(), "NOPE").outcome.text, QStringLiteral("没有此会员记录！"));
    // The blanks around the id are ignored, and the id returned is the stored one without them.
    const CardChangeMember found = lookupCardChangeMember(s.shop(), " 1001 ");
    QVERIFY(found.outcome.ok);
    QCOMPARE(found.memid, QStringLiteral("1001"));
    QCOMPARE(found.mname, QStringLiteral("老卡"));
}

void TestMemberMoves::cardChangeFailureRollsBack()
{
    ChangeShop s;
    s.db().execScript(
        "create trigger nohung before update on tmptransinfo begin select raise(abort,'locked'); "
        "end");
    // The failing update is only one of several the change makes. Equality with this snapshot
    // proves that the member row and the tables already updated are restored along with
    // tmptransinfo.
    const QStringList before = shopRows(s.db());
    const tp::Outcome o = changeCard(s.shop(), s.input());
    QVERIFY(!o.ok);
    // Unlike a failed transfer, a failed card change gives a fixed message without the database's
    // own text.
    QCOMPARE(o.text, QStringLiteral("更换新卡错误！"));
    QCOMPARE(shopRows(s.db()), before);
    QVERIFY(!s.db().inTransaction());
}

// These tests use no widgets, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestMemberMoves)
#include "test_member_moves.moc"
