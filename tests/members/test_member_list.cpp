/*
 * Runs the member list queries, the deletion rules, the level count, the points reset and the text
 * export against small shops built for the purpose. A slot that needs data creates its own
 * MemberShop, fills it through member(), set() or plain SQL, calls the function under test and
 * compares either the result or the rows left in the database. The list queries come back as
 * statements and are run through ids(), which fixes the row order. The export is compared byte by
 * byte in GBK, so blanks, line ends and column widths all count.
 */
#include "Lunar.h"
#include "MemberFixture.h"
#include "MemberList.h"
#include "TextCodec.h"

#include <QtTest>

using namespace tp::members;
using namespace tp::test::members;

namespace
{

// Runs a list statement and returns its memid column in ascending order. The suffix is simply
// glued to the SQL, so the statement must name its member table T1 and must not end with an order
// clause of its own.
QStringList ids(tp::Connection& db, const tp::Statement& q)
{
    const tp::Recordset rs = db.query(q.sql + QStringLiteral(" order by T1.memid"), q.params);
    QStringList out;
    for (int i = 0; i < rs.rowCount(); ++i)
        out << rs.value(i, rs.fieldIndex("memid")).toString();
    return out;
}

// Members each matching the text "13800001111" in one of the seven columns.
void addSearchMembers(MemberShop& s)
{
    const char* cols[] = {"memid", "mname", "jianma", "cardid", "tel", "mobile", "email"};
    // The counter gives M1 to M7 in the order of the columns. M1 is the member whose id itself
    // becomes the phone number, which is why no M1 appears in the expected lists.
    int n = 0;
    for (const char* col : cols) {
        const QString id = QStringLiteral("M%1").arg(++n);
        s.member(id, QStringLiteral("会员%1").arg(n));
        if (QLatin1String(col) != QLatin1String("memid"))
            s.set(id, col, "13800001111");
        else
            s.db().exec("update memberinfo set memid='13800001111' where memid=:m", {id});
    }
    // P1 holds the number inside a longer one, so only the search for a part finds it. N1 has
    // neither the number nor the part "0000111" and must stay out of both searches.
    s.member("P1", "部分");
    s.set("P1", "mobile", "x13800001111y");
    s.member("N1", "无关");
    s.set("N1", "mobile", "139");
}

} // namespace

// QtTest runs the private slots one by one and calls textLists() once for each row that
// textLists_data() adds. As the slots share no fields, they can be moved or run singly.
class TestMemberList : public QObject
{
    Q_OBJECT
private slots:
    void searchesSevenColumns();
    void exactSearchWithEmptyFilter();
    void stateFilter();
    void deleteRules();
    void levelCountAndPointsReset();
    void textListLines();
    void textLists_data();
    void textLists();
    void longTextList();
};

void TestMemberList::searchesSevenColumns()
{
    MemberShop s;
    addSearchMembers(s);
    // The order follows from sorting ids as text: "13800001111" starts with a digit and so comes
    // before "M2" to "M7", and "P1" comes after them.
    const QStringList seven = {"13800001111", "M2", "M3", "M4", "M5", "M6", "M7"};
    QCOMPARE(ids(s.db(), memberListQuery("13800001111", true)), seven);
    QCOMPARE(ids(s.db(), memberListQuery("13800001111", false)), seven + QStringList{"P1"});
    // "0000111" is a piece from the middle of 13800001111. The search for a part must find the
    // same eight members with it, while the exact search in the next check finds none.
    QCOMPARE(ids(s.db(), memberListQuery("0000111", false)), seven + QStringList{"P1"});
    QVERIFY(ids(s.db(), memberListQuery("0000111", true)).isEmpty());
    // Outside text stays a value: quotes and SQL do not change the statement.
    QVERIFY(ids(s.db(), memberListQuery("' or 1=1 --", false)).isEmpty());
    // A member whose card type or level row is gone is not listed.
    s.member("Z9", "孤儿");
    // MV99 has no row in memlevel. The empty filter of the next check would match Z9 by its text,
    // so only the missing level can keep it out.
    s.set("Z9", "mlid", "MV99");
    QVERIFY(!ids(s.db(), memberListQuery("", false)).contains("Z9"));
    QVERIFY(ids(s.db(), memberListQuery("", false)).contains("000"));
    // The password hash and the photo never reach the grid, its print or its export.
    const tp::Recordset rs = s.db().query(memberListQuery("", false).sql, memberListQuery("", false).params);
    QCOMPARE(rs.fieldIndex("psw"), -1);
    QCOMPARE(rs.fieldIndex("photopath"), -1);
    // A column that is present is checked as well, since a result without any columns would also
    // give -1 for the two above.
    QVERIFY(rs.fieldIndex("levelname") >= 0);
}

void TestMemberList::exactSearchWithEmptyFilter()
{
    MemberShop s;
    s.member("A1", "甲");
    // With these five columns filled, plus the id and the name, A1 has none of the seven empty and
    // must be left out. A2 gets an empty cardid, which alone is enough to match.
    s.set("A1", "cardid", "C");
    s.set("A1", "tel", "T");
    s.set("A1", "mobile", "M");
    s.set("A1", "email", "E");
    s.set("A1", "jianma", "J");
    s.member("A2", "乙");
    s.set("A2", "cardid", "");
    // An empty filter matches the members with one of the seven columns empty.
    QCOMPARE(ids(s.db(), memberListQuery("", true)), (QStringList{"000", "A2"}));
}

void TestMemberList::stateFilter()
{
    MemberShop s;
    // After id and name come the card type, the balance and the state. L1 and L3 share a state and
    // L2 has another, so the filter has something to keep and something to drop.
    s.member("L1", "挂", "01", 0, "挂失");
    s.member("L2", "禁", "01", 0, "禁用");
    s.member("L3", "挂2", "01", 0, "挂失");
    QCOMPARE(ids(s.db(), memberStateQuery("挂失")), (QStringList{"L1", "L3"}));
    QCOMPARE(ids(s.db(), memberStateQuery("正常")), QStringList{"000"});
    // A state that no member has gives an empty list, not an unfiltered one.
    QVERIFY(ids(s.db(), memberStateQuery("失效")).isEmpty());
}

void TestMemberList::deleteRules()
{
    MemberShop s;
    s.member("S1", "有销售");
    s.member("R1", "有退货");
    s.member("F1", "只充值", "02", 100);
    s.db().exec(
        "insert into transinfo(transcode,transtype,transdate,csid) values('X1','销售','2024-03-01','S1')");
    s.db().exec("insert into transinfo(transcode,transtype,transdate,csid) "
                "values('X2','销售退货','2024-03-01','R1')");
    // A purchase carries F1 in the same csid column as the sales do. It must not block the
    // deletion, so the rule has to look at transtype and not only at the id.
    s.db().exec(
        "insert into transinfo(transcode,transtype,transdate,csid) values('X3','采购','2024-03-01','F1')");
    s.db().exec("insert into memfilllog(memid,filltime,fillmoney,addmoney,operid) "
                "values('F1','2024-03-01',100,0,'1')");
    // S1's recharge is the row that must survive when F1 is deleted. The later count of 1 over the
    // whole of memfilllog would be 0 if the delete lacked its condition on the member.
    s.db().exec(
        "insert into memfilllog(memid,filltime,fillmoney,addmoney,operid) values('S1','2024-03-01',5,0,'1')");
    s.db().exec("insert into integralchangelog(memid,cintegral,changetype) values('F1',3,'充值积分')");

    QCOMPARE(checkEditMember("000").text, QStringLiteral("系统默认数据不能修改！"));
    QVERIFY(checkEditMember("F1").ok);
    QCOMPARE(checkDeleteMember(s.shop(), "000").text, QStringLiteral("系统默认会员，不能删除！"));
    QCOMPARE(deleteMember(s.shop(), "S1").text, QStringLiteral("此会员已存在消费消费记录，不能删除！"));
    QCOMPARE(deleteMember(s.shop(), "R1").text, QStringLiteral("此会员已存在消费消费记录，不能删除！"));
    // The refusals must leave the members in place: S1 and R1 after a real attempt to delete them,
    // and 000 after the check alone.
    QCOMPARE(s.count("select count(*) from memberinfo where memid in ('000','S1','R1')"), 3);

    QVERIFY(deleteMember(s.shop(), "F1").ok);
    QCOMPARE(s.count("select count(*) from memberinfo where memid='F1'"), 0);
    QCOMPARE(s.count("select count(*) from memfilllog where memid='F1'"), 0);
    QCOMPARE(s.count("select count(*) from memfilllog"), 1);
    // Deleting a member takes its recharge rows along but leaves its points log, so
    // integralchangelog may name members that no longer exist.
    QCOMPARE(s.count("select count(*) from integralchangelog where memid='F1'"), 1);

    // Both deletes or neither.
    s.member("F2", "再充值", "02", 10);
    // The trigger created next fires for each row deleted. Without a recharge row for F2 it would
    // not fire, the deletion would succeed and the rollback would go untested.
    s.db().exec("insert into memfilllog(memid,filltime,fillmoney,addmoney,operid) "
                "values('F2','2024-03-01',10,0,'1')");
    s.db().execScript(
        "create trigger nodel before delete on memfilllog begin select raise(abort,'locked'); end");
    QVERIFY(!deleteMember(s.shop(), "F2").ok);
    // The member must still be there after the recharge delete has failed, whichever of the two
    // deletes runs first.
    QCOMPARE(s.count("select count(*) from memberinfo where memid='F2'"), 1);
}

void TestMemberList::levelCountAndPointsReset()
{
    MemberShop s;
    s.db().exec("insert into memlevel(levelid,levelname,mrebate,updatepoint) values('MV02','金卡',0.8,100)");
    s.member("A", "甲", "01", 0, "正常", 150);
    s.member("B", "乙", "01", 0, "正常", 20);
    s.set("A", "mlid", "MV02");
    // The default member 000 and B make 2 at the ordinary level, and A makes 1 at MV02. Each entry
    // ends with two blanks, the last one included.
    QCOMPARE(levelCountText(s.shop()), QStringLiteral("会员级别统计：普通会员-2  金卡-1  "));
    resetPoints(s.shop());
    // The reset sets the points to 0 but leaves A at level MV02 and writes no row to the points
    // log, as the next two checks show.
    QCOMPARE(s.scalar("select sum(integral) from memberinfo").toDouble(), 0.0);
    QCOMPARE(s.scalar("select mlid from memberinfo where memid='A'").toString(), QStringLiteral("MV02"));
    QCOMPARE(s.count("select count(*) from integralchangelog"), 0);
    s.db().exec("delete from memberinfo");
    // With no members left, even the heading is dropped. The comparison treats a null and an empty
    // QString as equal.
    QCOMPARE(levelCountText(s.shop()), QString());
}

// The columns are 10, 10 and 30 bytes wide. "1001" gets 6 blanks, 张三 takes 4 bytes and gets 6, and
// the 11 digits get 19. In the second case the id has 11 bytes and the name 14, so neither is
// padded and the line grows from 50 to 55 bytes.
void TestMemberList::textListLines()
{
    // Padding counts GBK bytes: a Chinese character takes two.
    QCOMPARE(textListLine("1001", "张三", "13800001111"),
             tp::toGbk("1001      张三      13800001111                   "));
    // Longer values push the rest to the right and are never cut.
    QCOMPARE(textListLine("12345678901", "欧阳司马长名字", "a@b"),
             tp::toGbk("12345678901欧阳司马长名字a@b                           "));
    // "é" takes two bytes in GBK; a character GBK cannot hold becomes "?" and takes one.
    QCOMPARE(textListLine("1", "A\u00e9", QString::fromUtf8("\xF0\x9F\x98\x80")),
             tp::toGbk("1" + QString(9, ' ') + "A\u00e9" + QString(7, ' ') + "?" + QString(29, ' ')));
}

void TestMemberList::textLists_data()
{
    // The kind travels as an int and is turned back into a TextList in textLists(). The lines are
    // the whole expected output, the heading first, without their line ends.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("lines");
    // Each caption is four Chinese characters, 8 bytes in GBK, so two blanks fill a 10-byte column
    // and 22 fill the last one.
    const QString mobileHead = "会员卡号  会员名称  移动电话                      ";
    QTest::newRow("mobile") << int(TextList::Mobile)
                            << QStringList{mobileHead, "G1        阳历      131                           ",
                                           "L1        阴历      132                           ",
                                           "X1        其他      133                           "};
    // Only the caption and the content of the third column change. Members without an address are
    // still listed, with 30 blanks in its place.
    QTest::newRow("e-mail") << int(TextList::Email)
                            << QStringList{"会员卡号  会员名称  电子邮箱                      ",
                                           "G1        阳历      g@x                           ",
                                           "L1        阴历                                    ",
                                           "X1        其他                                    "};
    QTest::newRow("solar") << int(TextList::SolarBirthday)
                           << QStringList{mobileHead, "G1        阳历      131                           "};
    QTest::newRow("lunar") << int(TextList::LunarBirthday)
                           << QStringList{mobileHead, "L1        阴历      132                           "};
    // L1 and G1 both count here, each by its own calendar. X1 has a solar birthday that falls on
    // today's lunar numbers, so it belongs to none of the birthday lists.
    QTest::newRow("both") << int(TextList::AllBirthdays)
                          << QStringList{mobileHead, "G1        阳历      131                           ",
                                         "L1        阴历      132                           "};
}

void TestMemberList::textLists()
{
    // Kinds from 10 up are the ones that depend on the day. They get the extra check at the end
    // with 1 July 2024, when none of the birthdays below falls.
    QFETCH(int, kind);
    QFETCH(QStringList, lines);
    MemberShop s; // today is 2024-03-15
    const QDate today = tp::Clock::today();
    // Today's month and day in the lunar calendar. They differ from the solar 03-15, which lets
    // the data tell a match in the right calendar from one in the wrong calendar.
    const QString lunarDay = tp::LunarMonthNumStr(today) + "-" + tp::LunarDayNumStr(today);
    s.member("G1", "阳历");
    s.db().exec("update memberinfo set mobile='131',email='g@x',birthday='1980-03-15',birthdaytype='公历' "
                "where memid='G1'");
    s.member("L1", "阴历");
    // The birth year plays no part: 1975 here and 1980 for G1 both match a day in 2024 by month
    // and day.
    s.db().exec("update memberinfo set mobile='132',birthday=:b,birthdaytype='农历' where memid='L1'",
                {"1975-" + lunarDay});
    s.member("X1", "其他");
    // The lunar day of a solar birthday and the solar day of a lunar one do not count.
    s.db().exec("update memberinfo set mobile='133',birthday=:b,birthdaytype='公历' where memid='X1'",
                {"1990-" + lunarDay});
    // The default member gets a mobile number and is still missing from the expected mobile list,
    // so the export leaves it out by its id.
    s.db().exec(
        "update memberinfo set birthday='1980-03-15',birthdaytype='农历',mobile='000' where memid='000'");

    const TextListResult r = memberTextList(s.shop(), TextList(kind), today);
    QVERIFY(r.outcome.ok);
    // Each line ends with CR LF, the last one too. The text is joined first and converted to GBK
    // afterwards.
    QCOMPARE(r.bytes, tp::toGbk(lines.join("\r\n") + "\r\n"));
    // A day without birthdays has nothing to export.
    if (kind >= 10)
        QCOMPARE(memberTextList(s.shop(), TextList(kind), QDate(2024, 7, 1)).outcome.text,
                 QStringLiteral("没有数据可导出！"));
}

// A list of more lines than one conversion takes comes out whole and in order.
void TestMemberList::longTextList()
{
    MemberShop s;
    // One recursive insert makes the 9000 members. The ids are padded with zeros to five digits,
    // so sorting them as text gives the same order as counting.
    s.db().exec("with recursive n(i) as (select 1 union all select i+1 from n where i<9000) "
                "insert into memberinfo(memid,mcid,mlid,psw,mname,jianma,state,mobile,isdef) "
                "select printf('M%05d',i),'01','MV01','','会员'||i,'','正常','139'||i,0 from n");
    QString text = "会员卡号  会员名称  移动电话                      \r\n";
    for (int i = 1; i <= 9000; ++i) {
        const QString name = "会员" + QString::number(i);
        const QString mobile = "139" + QString::number(i);
        // The widths are built by hand for the comparison. For 9000 the id has 6 bytes and gets 4
        // blanks, the name has 4 + 4 bytes and gets 2, and the mobile 1399000 has 7 and gets 23.
        text += QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0')) + "    " + name +
                QString(10 - 4 - QString::number(i).size(), ' ') + mobile + QString(30 - mobile.size(), ' ') +
                "\r\n";
    }
    const TextListResult r = memberTextList(s.shop(), TextList::Mobile, tp::Clock::today());
    // The row count covers members only: neither the heading nor the default member is in it.
    QCOMPARE(r.rows, 9000);
    QCOMPARE(r.bytes, tp::toGbk(text));
}

// The class is declared in a .cpp file, so the moc output has to be included below it for the
// slots to be known.
QTEST_MAIN(TestMemberList)
#include "test_member_list.moc"
