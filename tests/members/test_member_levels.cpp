/*
 * Checks the rules for member levels and discount schemes against a real database: how new ids are
 * chosen, what a save accepts and stores, and when a delete is allowed. The save functions report
 * through an Outcome, so the tests compare its message and then query the tables to see what was
 * written. An input with an empty id adds a row and hands the new id back; an input carrying an id
 * changes that row. Deleting takes two steps, a check that may refuse and then the delete itself.
 */
#include "DbError.h"
#include "MemberFixture.h"
#include "MemberLevels.h"

#include <QtTest>

using namespace tp::members;
using namespace tp::test::members;

// Each test that touches the database makes its own MemberShop, so no test depends on rows left by
// another or on the order they run in.
class TestMemberLevels : public QObject
{
    Q_OBJECT
private slots:
    void nextIds_data();
    void nextIds();
    void nextIdFailsLoudly();
    void saveLevels();
    void deleteLevels();
    void saveSchemes();
    void schemeNamesStayUnique();
    void deleteSchemes();
};

// The expected ids fit a search that starts at the row count plus one and moves up past taken ids.
// With 01 and 03 present it starts at 03, finds it taken and gives 04; with 01 and 05 it starts at
// 03, which is free.
void TestMemberLevels::nextIds_data()
{
    QTest::addColumn<QStringList>("present"); // besides MV01 / YH01 of a new shop
    QTest::addColumn<QString>("next");
    QTest::newRow("gap") << QStringList{"03"} << "04";
    QTest::newRow("no gap") << QStringList{"02"} << "03";
    QTest::newRow("first free after a hole") << QStringList{"05"} << "03";
    QStringList upTo99;
    for (int i = 2; i <= 99; ++i)
        upTo99 << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    QTest::newRow("past 99") << upTo99 << "100";
    // The list holds 02 to 98 and 100, which with 01 makes 99 rows. The search therefore starts at
    // 100, finds it taken and gives 101; the free 99 lies below the start and is not reused.
    QTest::newRow("100 and 99 taken") << (QStringList(upTo99.mid(0, 97)) << "100") << "101";
}

void TestMemberLevels::nextIds()
{
    QFETCH(QStringList, present);
    QFETCH(QString, next);
    MemberShop s;
    for (const QString& n : present) {
        // Both tables get the same numbers, so one expected value serves levels and schemes alike.
        s.db().exec("insert into memlevel(levelid,levelname) values(:i,'x')", {"MV" + n});
        s.db().exec("insert into memyh(yhid,yhname) values(:i,:n)", {"YH" + n, "n" + n});
    }
    QCOMPARE(nextLevelId(s.db()), "MV" + next);
    QCOMPARE(nextSchemeId(s.db()), "YH" + next);
}

void TestMemberLevels::nextIdFailsLoudly()
{
    MemberShop s;
    s.db().execScript("drop table memlevel");
    QVERIFY_THROWS_EXCEPTION(tp::DbError, nextLevelId(s.db()));
    LevelInput in;
    in.name = "金卡";
    // The same missing table that makes nextLevelId throw must come back from saveLevel as a
    // failed Outcome, not as an exception.
    const tp::Outcome o = saveLevel(s.shop(), in);
    QVERIFY(!o.ok);
    QVERIFY(o.text.startsWith(QStringLiteral("保存失败")));
}

void TestMemberLevels::saveLevels()
{
    MemberShop s;
    LevelInput in;
    in.name = "  ";
    QCOMPARE(saveLevel(s.shop(), in).text, QStringLiteral("请填写级别名称！"));
    in.name = " 金卡 ";
    in.rebate = 0; // the form asks first; 0 is stored
    in.points = 500;
    QString id;
    QVERIFY(saveLevel(s.shop(), in, &id).ok);
    QCOMPARE(id, QStringLiteral("MV02"));
    // The levelid in the input is still empty, so the same input adds a second row instead of
    // changing MV02.
    QVERIFY(saveLevel(s.shop(), in, &id).ok); // two levels may share a name
    QCOMPARE(id, QStringLiteral("MV03"));
    tp::Recordset rs = s.db().query("select * from memlevel where levelid='MV02'");
    QCOMPARE(rs.str("levelname"), QStringLiteral("金卡"));
    QCOMPARE(rs.num("mrebate"), 0.0);
    QCOMPARE(rs.num("updatepoint"), 500.0);

    in.levelid = "MV02";
    in.name = "白金";
    in.rebate = 0.85;
    QVERIFY(saveLevel(s.shop(), in).ok);
    rs = s.db().query("select * from memlevel where levelid='MV02'");
    QCOMPARE(rs.str("levelname"), QStringLiteral("白金"));
    QCOMPARE(rs.num("mrebate"), 0.85);
    QCOMPARE(s.count("select count(*) from memlevel"), 3);

    // NaN needs its own case because it compares false with both bounds, so a plain below-or-above
    // test would let it through.
    for (double bad : {-0.1, 1.5, qQNaN()}) {
        in.rebate = bad;
        QVERIFY(!saveLevel(s.shop(), in).ok);
    }
    // The refused saves must leave the last good rebate in place.
    QCOMPARE(s.scalar("select mrebate from memlevel where levelid='MV02'").toDouble(), 0.85);
}

void TestMemberLevels::deleteLevels()
{
    MemberShop s;
    s.db().exec("insert into memlevel(levelid,levelname) values('MV02','空')");
    // MV01 is held by the walk-in member.
    QCOMPARE(checkDeleteLevel(s.shop(), "MV01").text, QStringLiteral("此级别已使用，不能删除！"));
    QVERIFY(checkDeleteLevel(s.shop(), "MV02").ok);
    deleteLevel(s.shop(), "MV02");
    QCOMPARE(s.count("select count(*) from memlevel"), 1);
}

void TestMemberLevels::saveSchemes()
{
    MemberShop s;
    SchemeInput in;
    QCOMPARE(saveScheme(s.shop(), in).text, QStringLiteral("请填写名称！"));
    in.name = " 满百送十 ";
    in.kind = 1;
    in.spend = 100;
    in.credit = 10;
    QString id;
    QVERIFY(saveScheme(s.shop(), in, &id).ok);
    QCOMPARE(id, QStringLiteral("YH02"));
    tp::Recordset rs = s.db().query("select * from memyh where yhid='YH02'");
    QCOMPARE(rs.str("yhname"), QStringLiteral("满百送十"));
    QCOMPARE(rs.str("category"), QStringLiteral("消费金额转现金"));
    QCOMPARE(rs.str("yhremark"), QStringLiteral("消费满 100.00元 转换现金 10.00元"));
    QCOMPARE(rs.num("factmoney"), 1.0);
    // Kind 1 is stored as iflag 2, and the default kind below as iflag 1.
    QCOMPARE(rs.num("iflag"), 2.0);

    SchemeInput charge;
    charge.name = "充一送一成";
    charge.factor = 1.1;
    QVERIFY(saveScheme(s.shop(), charge, &id).ok);
    rs = s.db().query("select * from memyh where yhid=:i", {id});
    QCOMPARE(rs.str("yhremark"), QStringLiteral("实际充值金额=充值金额 X 1.10"));
    QCOMPARE(rs.num("summoney"), 0.0);
    QCOMPARE(rs.num("addmoney"), 0.0);
    QCOMPARE(rs.num("iflag"), 1.0);

    // Editing keeps the kind and rebuilds the description, also for a name change only.
    in.yhid = "YH02";
    // The stored kind wins over the 0 given here: iflag stays 2 and the description keeps the
    // spend-to-cash wording.
    in.kind = 0;
    in.name = "满百送十五";
    in.credit = 15;
    QVERIFY(saveScheme(s.shop(), in).ok);
    rs = s.db().query("select * from memyh where yhid='YH02'");
    QCOMPARE(rs.str("yhname"), QStringLiteral("满百送十五"));
    QCOMPARE(rs.str("yhremark"), QStringLiteral("消费满 100.00元 转换现金 15.00元"));
    QCOMPARE(rs.num("iflag"), 2.0);
    QCOMPARE(rs.str("category"), QStringLiteral("消费金额转现金"));
    // The credit is still checked although the input now says kind 0.
    in.credit = -1;
    QCOMPARE(saveScheme(s.shop(), in).text, QStringLiteral("转现金金额无效！"));
}

void TestMemberLevels::schemeNamesStayUnique()
{
    MemberShop s;
    SchemeInput a;
    a.name = "甲";
    QVERIFY(saveScheme(s.shop(), a).ok);
    // A new scheme, or a renamed one, may not take a name another scheme holds.
    QCOMPARE(saveScheme(s.shop(), a).text, QStringLiteral("此名称已经存在，请更换！"));
    SchemeInput rename;
    rename.yhid = "YH01";
    rename.name = "甲";
    const tp::Outcome o = saveScheme(s.shop(), rename);
    QCOMPARE(o.text, QStringLiteral("此名称已经存在，请更换！"));
    QCOMPARE(o.focus, QStringLiteral("ZemLabeledEdit1"));
    // A refused rename must leave the stored name untouched.
    QCOMPARE(s.scalar("select yhname from memyh where yhid='YH01'").toString(), QStringLiteral("无优惠"));
    // Keeping its own name is fine.
    rename.name = "无优惠";
    QVERIFY(saveScheme(s.shop(), rename).ok);
}

void TestMemberLevels::deleteSchemes()
{
    MemberShop s;
    s.db().exec("insert into memyh(yhid,yhname) values('YH02','空')");
    QCOMPARE(checkDeleteScheme(s.shop(), "YH01").text, QStringLiteral("该优惠方式已经使用，不能删除！"));
    // The check only answers; the row stays until deleteScheme is called.
    QVERIFY(checkDeleteScheme(s.shop(), "YH02").ok);
    deleteScheme(s.shop(), "YH02");
    QCOMPARE(s.count("select count(*) from memyh"), 1);
}

QTEST_MAIN(TestMemberLevels)
#include "test_member_levels.moc"
