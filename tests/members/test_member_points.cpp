/*
 * Tests how member points are spent on gifts, changed by hand and logged, and how members are
 * filtered by sales in a date range. Each test builds its own shop object, calls the function
 * under test, and then reads the database back. The exchange tests go through two stages: a pick
 * checks one gift against the lines already chosen, and the save checks the finished lines again
 * before it writes. Refusals are proved by taking a snapshot of the rows before the call and
 * comparing it afterwards, so a half-done write shows up even when the returned text is right. Two
 * tests also read SQLite's query plan to keep the queries on their indexes.
 */
#include "MemberIndex.h"
#include "MemberList.h"
#include "MemberMoves.h"
#include "MemberPoints.h"
#include "MovesFixture.h"
#include "QueryModel.h"

#include <QtTest>

using namespace tp::members;
using namespace tp::test::members;

namespace
{

// Member M1 with 500 points on level MV02 (from 300 points, levels follow the points), and
// the gifts G1 (stock 5, 200 points), G2 (stock 1, 100 points), G3 (stock 0, 10 points).
struct ExchangeShop : MemberShop {
    ExchangeShop()
    {
        db().exec(
            "insert into memlevel(levelid,levelname,mrebate,updatepoint) values('MV02','银卡',0.9,300)");
        // The 500 points set here must agree with the default of pick(), which hands the points to
        // the check as an argument and does not read them from the member.
        member("M1", "张三", "01", 0, "正常", 500);
        set("M1", "mlid", "MV02");
        set("M1", "jianma", "ZS");
        db().execScript(
            "insert into changegoodsinfo(goodsid,goodsname,gjianma,barcode,unit,spec,inprice,curnum,"
            "cintegral,gremark) values('G1','水杯','SB','','个','大',0,5,200,''),"
            "('G2','雨伞','YS','','把','',0,1,100,''),('G3','毛巾','MJ','','条','',0,0,10,'')");
    }
    // Reads the gift's row anew at each call, so a pick sees the stock as it is in the database
    // now. Lines picked but not saved are not taken off it. The braces fill the struct by
    // position: keep the order of its fields.
    ExchangeGoodsItem item(const QString& id)
    {
        const tp::Recordset rs = db().query("select * from changegoodsinfo where goodsid=:g", {id});
        return {rs.str("goodsid"), rs.str("goodsname"), rs.str("unit"),
                rs.str("spec"),    rs.num("curnum"),    rs.num("cintegral")};
    }
    // Picks `id` for M1 (500 points) onto `lines`; the refusal's text, or empty.
    QString pick(QList<ExchangeLine>& lines, const QString& id, qint64 points = 500,
                 const QString& memid = "M1")
    {
        ExchangeLine line;
        // The lines picked so far go into the check, because their points and units count against
        // the new one. A refused pick leaves the list as it was.
        const tp::Outcome o = checkExchangePick(memid, points, item(id), lines, &line);
        if (o.ok)
            lines << line;
        return o.text;
    }
};

// Keeps the order of the rows, so comparing with a list also checks the sorting.
QStringList ids(const tp::Recordset& rs)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.value(r, rs.fieldIndex("memid")).toString();
    return out;
}

} // namespace

// Qt Test runs the private slots as test functions, so a new test has to be declared here to be
// run.
class TestMemberPoints : public QObject
{
    Q_OBJECT
private slots:
    void exchangeFindsTheMember();
    void exchangePicks();
    void exchangeSaveWritesEveryRow();
    void exchangeOfAllPoints();
    void exchangeFailureLeavesNothing();
    void exchangeRefusesImpossibleLines();
    void exchangeReadsPointsAndStockAgain();
    void manualSearch();
    void manualChange();
    void manualChangeFailure();
    void manualChangeWithinTheNumberLimit();
    void membersBySales();
    void salesFilterReadsTheSalesIndex();
    void pointsHistory();
};

void TestMemberPoints::exchangeFindsTheMember()
{
    ExchangeShop s;
    // One member found in three ways: by card number with blanks around it, by full name, and by
    // short code in lower case although "ZS" is stored.
    for (const char* text : {" M1 ", "张三", "zs"}) {
        const ExchangeMember m = findExchangeMember(s.shop(), text);
        QVERIFY2(m.outcome.ok, text);
        QCOMPARE(m.memid, QStringLiteral("M1"));
        QCOMPARE(m.mname, QStringLiteral("张三"));
        QCOMPARE(m.integral, 500);
    }
    // Exact matches only; "%" is no wildcard here.
    for (const char* text : {"M", "%", "NOPE"}) {
        const ExchangeMember m = findExchangeMember(s.shop(), text);
        QCOMPARE(m.outcome.text, QStringLiteral("没有此会员信息！"));
        QCOMPARE(m.outcome.focus, QStringLiteral("edtFindMem"));
    }
    s.set("M1", "state", "挂失");
    QCOMPARE(findExchangeMember(s.shop(), "M1").outcome.text, QStringLiteral("此会员状态为挂失，不能继续！"));
    // Two members of one name: the name does nothing, the card number works.
    s.set("M1", "state", "正常");
    s.member("M2", "张三");
    const ExchangeMember both = findExchangeMember(s.shop(), "张三");
    // An ambiguous name gives ok with an empty memid. A caller therefore has to look at memid too
    // before it goes on with the member.
    QVERIFY(both.outcome.ok);
    QVERIFY(both.memid.isEmpty());
    QCOMPARE(findExchangeMember(s.shop(), "M2").memid, QStringLiteral("M2"));
}

void TestMemberPoints::exchangePicks()
{
    ExchangeShop s;
    QList<ExchangeLine> lines;
    // The points would be enough for G1, so it is the empty member id that refuses this pick.
    QCOMPARE(s.pick(lines, "G1", 500, ""), QStringLiteral("请先查找会员！"));
    QCOMPARE(s.pick(lines, "G1"), QString());
    QCOMPARE(s.pick(lines, "G1"), QString());
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).goodsid, QStringLiteral("G1"));
    QCOMPARE(lines.at(1).spec, QStringLiteral("大"));
    // On a line curnum is the quantity taken, 1, while on the gift it is the stock, 5. The same
    // gift picked twice makes two lines and not one line of 2.
    QCOMPARE(lines.at(1).curnum, 1.0);
    QCOMPARE(lines.at(1).cintegral, 200);
    QCOMPARE(exchangeTotal(lines), 400);
    // 400 + 200 > 500.
    QCOMPARE(s.pick(lines, "G1"), QStringLiteral("积分不足！"));
    // A gift in stock once is picked once: the listed unit counts.
    QCOMPARE(s.pick(lines, "G2"), QString());
    // Both refusals here would also fail on points (500 + 100 and 500 + 10 against 500). The stock
    // text shows that stock is checked before points.
    QCOMPARE(s.pick(lines, "G2"), QStringLiteral("此商品库存不足！"));
    QCOMPARE(s.pick(lines, "G3"), QStringLiteral("此商品库存不足！"));
    // The gift alone is beyond the points.
    QList<ExchangeLine> none;
    QCOMPARE(s.pick(none, "G1", 199), QStringLiteral("积分不足！"));
    // Two G1 and one G2: the refused picks added nothing.
    QCOMPARE(lines.size(), 3);
}

void TestMemberPoints::exchangeSaveWritesEveryRow()
{
    ExchangeShop s;
    QList<ExchangeLine> lines;
    // The three lines cost 200 + 200 + 100 = 500, all that M1 has.
    s.pick(lines, "G1");
    s.pick(lines, "G1");
    s.pick(lines, "G2");
    QCOMPARE(saveExchange(s.shop(), "M1", {}).ok, true); // no lines: nothing
    // Taken after the empty save. A log row written by that save would still be noticed, since the
    // logs are compared row by row below.
    const QStringList before = shopRows(s.db());
    const tp::Outcome o = saveExchange(s.shop(), "M1", lines);
    QVERIFY2(o.ok, qPrintable(o.text));
    QVERIFY(o.text.isEmpty()); // no completion message
    // One row per line, so the two G1 lines are logged separately, each with 200 points and
    // quantity 1.
    QCOMPARE(tableRows(s.db(), "changegoodslog"),
             QStringList({"G1|M1|2024-03-15 10:20:30|200|1|007", "G1|M1|2024-03-15 10:20:30|200|1|007",
                          "G2|M1|2024-03-15 10:20:30|100|1|007"}));
    // The points log gets a single row for the whole exchange, with the negative total and not one
    // row per gift.
    QCOMPARE(tableRows(s.db(), "integralchangelog"),
             QStringList({"1|M1|-500||积分兑换|2024-03-15 10:20:30"}));
    QCOMPARE(s.scalar("select integral from memberinfo where memid='M1'").toDouble(), 0.0);
    // The level is not recomputed.
    QCOMPARE(s.scalar("select mlid from memberinfo where memid='M1'").toString(), QStringLiteral("MV02"));
    // Set the stock and points back: every other row is as it was.
    s.db().execScript(
        "update changegoodsinfo set curnum=curnum+2 where goodsid='G1';"
        "update changegoodsinfo set curnum=curnum+1 where goodsid='G2';"
        "update memberinfo set integral=500 where memid='M1';"
        "delete from changegoodslog; delete from integralchangelog; delete from sqlite_sequence;");
    QCOMPARE(shopRows(s.db()), before);
}

void TestMemberPoints::exchangeOfAllPoints()
{
    ExchangeShop s;
    s.set("M1", "integral", 100);
    QList<ExchangeLine> lines;
    // The points are passed explicitly, as the default of 500 would no longer match the member.
    // Price and points are equal, the lowest amount that is enough.
    QCOMPARE(s.pick(lines, "G2", 100), QString());
    QVERIFY(saveExchange(s.shop(), "M1", lines).ok);
    QCOMPARE(s.scalar("select integral from memberinfo where memid='M1'").toDouble(), 0.0);
    QCOMPARE(s.scalar("select curnum from changegoodsinfo where goodsid='G2'").toDouble(), 0.0);
    // Now out of stock.
    QList<ExchangeLine> more;
    // The list is new and 100 points are claimed, so neither earlier lines nor points can be the
    // reason: the refusal comes from the saved stock of 0.
    QCOMPARE(s.pick(more, "G2", 100), QStringLiteral("此商品库存不足！"));
}

void TestMemberPoints::exchangeFailureLeavesNothing()
{
    ExchangeShop s;
    QList<ExchangeLine> lines;
    s.pick(lines, "G1");
    s.pick(lines, "G2");
    const QStringList before = shopRows(s.db());
    // The last write fails.
    s.db().execScript("create trigger nolog before insert on integralchangelog begin "
                      "select raise(abort,'disk full'); end");
    const tp::Outcome o = saveExchange(s.shop(), "M1", lines);
    QVERIFY(!o.ok);
    // The database's own message follows the prefix, so the user sees the cause.
    QCOMPARE(o.text, QStringLiteral("兑换失败：disk full"));
    s.db().execScript("drop trigger nolog");
    QCOMPARE(shopRows(s.db()), before);
    // A failed save must also end its transaction, or later work on this connection would run
    // inside it.
    QVERIFY(!s.db().inTransaction());

    // A member gone since the search, or a gift gone since the list was read: nothing either.
    s.db().exec("delete from memberinfo where memid='M1'");
    // A new snapshot is needed, because the test itself has just deleted the member.
    const QStringList gone = shopRows(s.db());
    QVERIFY(!saveExchange(s.shop(), "M1", lines).ok);
    QCOMPARE(shopRows(s.db()), gone);
    // The member comes back with enough points, so only the missing G2 can stop the save. G1
    // stands first in the list, and its stock must be untouched all the same.
    s.member("M1", "张三", "01", 0, "正常", 500);
    s.db().exec("delete from changegoodsinfo where goodsid='G2'");
    const QStringList giftGone = shopRows(s.db());
    QVERIFY(!saveExchange(s.shop(), "M1", lines).ok);
    QCOMPARE(shopRows(s.db()), giftGone);
    QCOMPARE(saveExchange(s.shop(), "", lines).text, QStringLiteral("请先查找会员！"));
}

void TestMemberPoints::exchangeRefusesImpossibleLines()
{
    ExchangeShop s;
    // Gifts priced below 0 or beyond the number limit are never picked, however many points.
    s.db().execScript("insert into changegoodsinfo(goodsid,goodsname,curnum,cintegral) values"
                      "('N1','负分',5,-50),('B1','天价',5,9223372036854775807),('B2','过大',5,1e11)");
    for (const char* gift : {"N1", "B1", "B2"}) {
        QList<ExchangeLine> lines;
        // 9e18 points would pay for B2, so its price itself is refused. B1 costs more than even
        // that, yet gets the same text: the price is checked before the points.
        QCOMPARE(s.pick(lines, gift, 9000000000000000000), QStringLiteral("此商品兑换积分无效！"));
        QVERIFY(lines.isEmpty());
    }
    // Lines made through the interface: less than one unit, or negative points.
    const ExchangeLine good{"G1", "水杯", "个", "", 1, 200};
    const QStringList before = shopRows(s.db());
    struct Case {
        double curnum;
        qint64 points;
        const char* refusal;
    };
    // NaN needs care, as every ordered comparison with it is false: a plain test for "less than 1"
    // would let it through. The line with -50 would make the total 200 - 50 = 150, which M1 can
    // pay, so each line has to be checked and not just the total.
    for (const Case& c :
         {Case{0, 200, "兑换数量无效！"}, Case{-1, 200, "兑换数量无效！"}, Case{0.5, 200, "兑换数量无效！"},
          Case{qQNaN(), 200, "兑换数量无效！"}, Case{1, -50, "此商品兑换积分无效！"},
          Case{1, qint64(1e11), "此商品兑换积分无效！"}}) {
        ExchangeLine bad = good;
        bad.curnum = c.curnum;
        bad.cintegral = c.points;
        QCOMPARE(saveExchange(s.shop(), "M1", {good, bad}).text, QString::fromUtf8(c.refusal));
        QCOMPARE(shopRows(s.db()), before);
    }
}

void TestMemberPoints::exchangeReadsPointsAndStockAgain()
{
    ExchangeShop s;
    QList<ExchangeLine> lines;
    s.pick(lines, "G1");
    s.pick(lines, "G1");
    // Another till spent points and took stock since the lines were picked.
    s.set("M1", "integral", 399);
    QStringList before = shopRows(s.db());
    QCOMPARE(saveExchange(s.shop(), "M1", lines).text, QStringLiteral("积分不足！"));
    QCOMPARE(shopRows(s.db()), before);
    s.set("M1", "integral", 400);
    // Points are enough again, so stock decides. Each line asks for 1 and 1 is there; only the sum
    // over both lines, 2, exceeds it.
    s.db().exec("update changegoodsinfo set curnum=1 where goodsid='G1'");
    before = shopRows(s.db());
    QCOMPARE(saveExchange(s.shop(), "M1", lines).text, QStringLiteral("此商品库存不足！"));
    QCOMPARE(shopRows(s.db()), before);
    // Lost since the look-up.
    s.db().exec("update changegoodsinfo set curnum=2 where goodsid='G1'");
    s.set("M1", "state", "挂失");
    QCOMPARE(saveExchange(s.shop(), "M1", lines).text, QStringLiteral("此会员状态为挂失，不能继续！"));
    s.set("M1", "state", "正常");
    // Points or stock never set count as 0.
    s.db().exec("update memberinfo set integral=null where memid='M1'");
    QCOMPARE(saveExchange(s.shop(), "M1", lines).text, QStringLiteral("积分不足！"));
    s.set("M1", "integral", 400);
    // Points and stock now match the lines exactly (400 and 2), so both end at 0.
    QVERIFY(saveExchange(s.shop(), "M1", lines).ok);
    QCOMPARE(s.scalar("select integral from memberinfo where memid='M1'").toDouble(), 0.0);
    QCOMPARE(s.scalar("select curnum from changegoodsinfo where goodsid='G1'").toDouble(), 0.0);
}

void TestMemberPoints::manualSearch()
{
    MemberShop s;
    s.member("A1", "王一");
    // The search for a manual change does not filter by state: lost and disabled members are
    // listed too, whereas the exchange look-up refuses a lost one.
    s.member("A2", "王二", "01", 0, "挂失");
    s.set("A2", "mobile", "13912345671");
    s.member("B1", "李四", "02", 0, "禁用");
    // The same expectations run first without building the index and then after buildNow(), so
    // both ways have to give the same members in the same order.
    for (bool indexed : {false, true}) {
        if (indexed)
            MemberIndex::of(s.db()).buildNow();
        QCOMPARE(ids(searchPointsMembers(s.shop(), " 王 ")), QStringList({"A1", "A2"}));
        // Part of a mobile number is enough: 2345 stands in the middle of 13912345671.
        QCOMPARE(ids(searchPointsMembers(s.shop(), "2345")), QStringList({"A2"}));
        QCOMPARE(ids(searchPointsMembers(s.shop(), "B1")), QStringList({"B1"}));
        // The walk-in member is never found, not by its id, name or short code either.
        for (const char* text : {"000", "散客", "SK"})
            QCOMPARE(ids(searchPointsMembers(s.shop(), text)), QStringList());
        QCOMPARE(ids(searchPointsMembers(s.shop(), "")), QStringList({"A1", "A2", "B1"}));
        // The third argument limits the number of rows; the first two of the three members remain.
        QCOMPARE(ids(searchPointsMembers(s.shop(), "", 2)), QStringList({"A1", "A2"}));
    }
    const tp::Recordset rs = searchPointsMembers(s.shop(), "A2");
    QCOMPARE(rs.fieldNames(),
             QStringList({"memid", "mname", "state", "integral", "cardtype", "cardid", "mobile"}));
    QCOMPARE(rs.str("state"), QStringLiteral("挂失"));
}

void TestMemberPoints::manualChange()
{
    MemberShop s;
    // A disabled member's points can still be changed by hand.
    s.member("A1", "王一", "01", 0, "禁用", 30);
    const QStringList before = shopRows(s.db());
    // The id is trimmed, and a blank reason is replaced by the default text seen in the log row.
    // 30 - 50 = -20 is stored as it is: unlike an exchange, a manual change may take the points
    // below 0.
    tp::Outcome o = changePoints(s.shop(), " A1 ", -50, "  ");
    QVERIFY(o.ok);
    QCOMPARE(o.text, QStringLiteral("积分增减完成！"));
    QCOMPARE(s.scalar("select integral from memberinfo where memid='A1'").toDouble(), -20.0);
    QCOMPARE(tableRows(s.db(), "integralchangelog"), QStringList({"1|A1|-50||积分增减|2024-03-15 10:20:30"}));
    // A reason is cut to 20 characters; a change of 0 is logged too.
    QVERIFY(
        changePoints(s.shop(), "A1", 0, QStringLiteral(" 一二三四五六七八九十一二三四五六七八九十多余 ")).ok);
    QVERIFY(changePoints(s.shop(), "A1", 70, QStringLiteral("生日赠送")).ok);
    // mid(1) skips the row already compared above.
    QCOMPARE(tableRows(s.db(), "integralchangelog").mid(1),
             QStringList({"2|A1|0||一二三四五六七八九十一二三四五六七八九十|2024-03-15 10:20:30",
                          "3|A1|70||生日赠送|2024-03-15 10:20:30"}));
    // -20 + 0 + 70 = 50.
    QCOMPARE(s.scalar("select integral from memberinfo where memid='A1'").toDouble(), 50.0);
    // Apart from the points and the log, nothing changed.
    s.db().execScript("update memberinfo set integral=30 where memid='A1'; delete from integralchangelog; "
                      "delete from sqlite_sequence;");
    QCOMPARE(shopRows(s.db()), before);

    QCOMPARE(pointsChangeReason("  "), QStringLiteral("积分增减"));
    QCOMPARE(pointsChangeReason(" 奖励 "), QStringLiteral("奖励"));
    o = changePoints(s.shop(), "", 10, "x");
    QCOMPARE(o.text, QStringLiteral("请先查找会员！"));
    QCOMPARE(o.focus, QStringLiteral("LabeledEdit1"));
}

void TestMemberPoints::manualChangeFailure()
{
    MemberShop s;
    s.member("A1", "王一", "01", 0, "正常", 30);
    // Created before the snapshot and left in place for the comparison. The points must stay at
    // 30, so their update has to be undone when the log insert fails.
    s.db().execScript("create trigger nolog before insert on integralchangelog begin "
                      "select raise(abort,'disk full'); end");
    const QStringList before = shopRows(s.db());
    const tp::Outcome o = changePoints(s.shop(), "A1", 10, "");
    QVERIFY(!o.ok);
    QCOMPARE(o.text, QStringLiteral("积分增减失败：disk full"));
    QCOMPARE(shopRows(s.db()), before);
    // An id no member has: nothing is logged.
    s.db().execScript("drop trigger nolog");
    const QStringList now = shopRows(s.db());
    // An update that matches no row is no error in SQL, so an unknown id has to be noticed
    // separately, before a log row for nobody remains.
    QVERIFY(!changePoints(s.shop(), "NOPE", 10, "").ok);
    QVERIFY(!changePoints(s.shop(), "A1", qint64(2e11), "").ok);
    QCOMPARE(shopRows(s.db()), now);
}

void TestMemberPoints::manualChangeWithinTheNumberLimit()
{
    MemberShop s;
    s.member("A1", "王一", "01", 0, "正常", 30);
    const QStringList before = shopRows(s.db());
    // A figure typed beyond the limit is refused, not booked as something else.
    for (double change : {1e20, -1e20, 9223372036854775807.0, 1e11}) {
        const tp::Outcome o = changePoints(s.shop(), "A1", change, "");
        QCOMPARE(o.text, QStringLiteral("积分增减数值太大！"));
        QCOMPARE(o.focus, QStringLiteral("ZemNumEdit1"));
    }
    // Infinity gets a text of its own and not the one for numbers that are too large.
    QCOMPARE(changePoints(s.shop(), "A1", qInf(), "").text, QStringLiteral("积分增减数值不正确！"));
    // So are points that would pass it.
    QCOMPARE(changePoints(s.shop(), "A1", 99999999990.0, "").text, QStringLiteral("会员积分太大！"));
    QCOMPARE(shopRows(s.db()), before);
    // 30 + 99999999969 = 99999999999, the largest total accepted.
    QVERIFY(changePoints(s.shop(), "A1", 99999999969.0, "").ok);
    QCOMPARE(s.scalar("select integral from memberinfo where memid='A1'").toDouble(), 99999999999.0);
    // Points never set count as 0.
    s.db().exec("update memberinfo set integral=null where memid='A1'");
    // In SQL null + 10 is null, so the missing value has to be turned into 0 before adding.
    QVERIFY(changePoints(s.shop(), "A1", 10, "").ok);
    QCOMPARE(s.scalar("select integral from memberinfo where memid='A1'"), QVariant(10.0));
}

void TestMemberPoints::membersBySales()
{
    MemberShop s;
    for (const char* id : {"A", "B", "C", "D", "E", "F"})
        s.member(id, id);
    // A: a sale in May; B: a sale return on the first day; C: only a purchase (a supplier of
    // the same id); D: sales just outside; E: a sale at the last moment of the last day;
    // F: nothing.
    s.db().execScript("insert into transinfo(transcode,transtype,transdate,csid,operid) values"
                      "('X1','销售出库','2024-05-10 12:00:00','A','000'),"
                      "('X2','销售退货','2024-05-01 00:00:00','B','000'),"
                      "('C1','采购入库','2024-05-10 12:00:00','C','000'),"
                      "('X3','销售出库','2024-04-30 23:59:59','D','000'),"
                      "('X4','销售出库','2024-06-01 00:00:00','D','000'),"
                      "('X5','销售出库','2024-05-31 23:59:59','e','000')");
    // The ordering is appended to the finished SQL, so the query must end where an "order by" may
    // follow and must keep the alias T1 for the members.
    auto list = [&s](bool with, const QDate& from, const QDate& to) {
        const tp::Statement q = memberSalesQuery(with, from, to);
        return ids(s.db().query(q.sql + " order by T1.memid", q.params));
    };
    const QDate may1(2024, 5, 1), may31(2024, 5, 31);
    QCOMPARE(list(true, may1, may31), QStringList({"A", "B", "E"}));
    // The exact complement of the list above. The walk-in member 000 belongs to it, although the
    // manual search leaves it out.
    QCOMPARE(list(false, may1, may31), QStringList({"000", "C", "D", "F"}));
    // One day.
    QCOMPARE(list(true, may1, may1), QStringList({"B"}));
    QCOMPARE(list(true, QDate(2024, 4, 30), QDate(2024, 4, 30)), QStringList({"D"}));
    // A range the wrong way round holds no day.
    QCOMPARE(list(true, may31, may1), QStringList());
    // The member list's columns.
    QCOMPARE(memberSalesQuery(true, may1, may31).sql.left(memberListBase().size()), memberListBase());
}

void TestMemberPoints::salesFilterReadsTheSalesIndex()
{
    MemberShop s;
    const tp::Statement q = memberSalesQuery(false, QDate(2024, 5, 1), QDate(2024, 5, 31));
    // The plan has one row per step, with the description in its last column. The rows are joined
    // so that a failing check can print the whole plan.
    const tp::Recordset plan = s.db().query("explain query plan " + q.sql, q.params);
    QString text;
    for (int r = 0; r < plan.rowCount(); ++r)
        text += plan.row(r).last().toString() + "\n";
    QVERIFY2(text.contains("ix_transinfo_sales"), qPrintable(text));
    // "Covering" means that SQLite answers from the index alone, without reading the table's rows.
    // Using a sales column that is not in the index would lose this.
    QVERIFY2(text.contains("COVERING INDEX ix_transinfo_sales"), qPrintable(text));
}

void TestMemberPoints::pointsHistory()
{
    MemberShop s;
    s.member("A1", "王一", "01", 0, "正常", 0);
    s.member("A2", "王二");
    // A1's rows go in newest first, so the order checked below has to come from sorting and not
    // from insertion. A2's 99 points would show in the sum if the member filter failed.
    s.db().execScript("insert into integralchangelog(memid,cintegral,transcode,changetype,changedate) values"
                      "('A1',30,'XS9','消费积分','2024-03-02 10:00:00'),"
                      "('A2',99,'','积分增减','2024-03-01 10:00:00'),"
                      "('A1',-10,'','积分兑换','2024-03-01 09:00:00'),"
                      "('A1',5,'','原始积分','2024-01-01 00:00:00')");
    const tp::Statement q = pointsLogQuery("A1");
    tp::QueryModel m(s.db());
    m.setQuery(q.sql, q.params, "id", {{"changedate", Qt::AscendingOrder}});
    QCOMPARE(m.rowCount(), 3);
    // 30 - 10 + 5 = 25.
    QCOMPARE(m.sum("cintegral"), 25.0);
    QCOMPARE(m.fieldValue(0, "changetype").toString(), QStringLiteral("原始积分"));
    QCOMPARE(m.fieldValue(1, "changetype").toString(), QStringLiteral("积分兑换"));
    QCOMPARE(m.fieldValue(2, "transcode").toString(), QStringLiteral("XS9"));

    // No rows: an empty list, count 0.
    const tp::Statement none = pointsLogQuery("A3");
    // The same model is used again, so the rows and the sum of the previous query must be gone.
    m.setQuery(none.sql, none.params, "id");
    QCOMPARE(m.rowCount(), 0);
    QCOMPARE(m.sum("cintegral"), 0.0);

    // After a card change the log keeps the old number: the new one shows nothing.
    QVERIFY(changeCard(s.shop(), {"A1", "B1", "", ""}).ok);
    const tp::Statement moved = pointsLogQuery("B1");
    m.setQuery(moved.sql, moved.params, "id");
    QCOMPARE(m.rowCount(), 0);

    // The member's points log is read through its index.
    const tp::Recordset plan = s.db().query("explain query plan " + q.sql + " order by changedate", q.params);
    QVERIFY(plan.row(0).last().toString().contains("ix_points_member"));
}

// Runs without a GUI application object. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMemberPoints)
#include "test_member_points.moc"
