#include "AppGlobals.h"
#include "CategorySubtree.h"
#include "Clock.h"
#include "QueryModel.h"
#include "Shop.h"
#include "StockQueries.h"
#include "StockTaking.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::goods;

namespace
{

const QDateTime kNow(QDate(2026, 12, 17), QTime(10, 30, 15));

// Categories G01 > G0101, G0102; G02; GX1 and G_1 (an id an older shop can hold). Goods:
//   P1 G0101 stock 10 at cost 2        Z1 G0101 lines +5 -5 (stock 0)
//   N1 G0102 stock -3 at cost 4        L1 G0101 no lines, lower limit 5
//   S1 G0101 not a stock goods, 7      O1 in a category that does not exist, 3
//   X1 G02 stopped, 4                  U1 G_1, 1      W1 GX1, 2
//   W5 G02 stock 5 limit 5; W6 G02 stock 6 limit 5; H0 upper limit 0 stock 100; H10 upper 10 stock 10
// and a line of P1 (+100) whose document header is missing.
struct Fixture {
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock{kNow};
    tp::Shop shop = tp::currentShop();
    int doc = 0;

    Fixture()
    {
        shop.operatorId = QStringLiteral("007");
        for (const char* c : {"G01|0", "G0101|G01", "G0102|G01", "G02|0", "GX1|0", "G_1|0"}) {
            const QStringList p = QString::fromLatin1(c).split('|');
            db().exec(
                QStringLiteral("insert into goodscategory(categoryid,category,parentid) values(:a,:b,:c)"),
                {p[0], QStringLiteral("类") + p[0], p[1]});
        }
        goods("P1", "G0101", 2);
        goods("Z1", "G0101", 1);
        goods("N1", "G0102", 4);
        goods("L1", "G0101", 1, 5);
        goods("S1", "G0101", 1, 0, 0, 0);
        goods("O1", "G99", 1);
        goods("X1", "G02", 1, 0, 0, 1, 1);
        goods("U1", "G_1", 1);
        goods("W1", "GX1", 1);
        goods("W5", "G02", 1, 5);
        goods("W6", "G02", 1, 5);
        goods("H0", "G02", 1, 0, 0);
        goods("H10", "G02", 1, 0, 10);
        for (const auto& [id, n] : std::initializer_list<std::pair<const char*, double>>{{"P1", 10},
                                                                                         {"Z1", 5},
                                                                                         {"Z1", -5},
                                                                                         {"N1", -3},
                                                                                         {"S1", 7},
                                                                                         {"O1", 3},
                                                                                         {"X1", 4},
                                                                                         {"U1", 1},
                                                                                         {"W1", 2},
                                                                                         {"W5", 5},
                                                                                         {"W6", 6},
                                                                                         {"H0", 100},
                                                                                         {"H10", 10}})
            line(id, n);
        db().exec(QStringLiteral(
            "insert into transdetail(transcode,goodsid,num,nmoney) values('NOHEAD','P1',100,0)"));
    }
    tp::Connection& db() { return dir.db(); }
    void goods(const char* id, const char* gcid, double cost, double minnum = 0, double maxnum = 0,
               int isingoods = 1, int isstop = 0)
    {
        db().exec(
            QStringLiteral("insert into goodsinfo(goodsid,goodsname,gjianma,barcode,gcid,unit,costprice,"
                           "minnum,maxnum,isingoods,isstop) values(:a,:b,:c,:d,:e,'个',:f,:g,:h,:i,:j)"),
            {id, QStringLiteral("品") + id, QStringLiteral("JM") + id, QStringLiteral("69") + id, gcid, cost,
             minnum, maxnum, isingoods, isstop});
    }
    void line(const char* id, double n)
    {
        const QString code = QStringLiteral("CG2026110100%1").arg(++doc, 2, 10, QLatin1Char('0'));
        db().exec(
            QStringLiteral("insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney,"
                           "factmoney,yhmoney,remark,inoutflag) values(:a,'采购入库','2026-11-01 09:00:00',"
                           "'S001','001',0,0,0,'',1)"),
            {code});
        db().exec(QStringLiteral("insert into transdetail(transcode,goodsid,num,nmoney) values(:a,:b,:c,0)"),
                  {code, id, n});
    }
    // field values of the statement's rows, by goods id.
    QMap<QString, QVariant> rows(const tp::Statement& s, const QString& field)
    {
        QMap<QString, QVariant> out;
        const tp::Recordset rs = db().query(s.sql, s.params);
        for (rs.first(); !rs.eof(); rs.next())
            out.insert(rs.str("goodsid"), rs.value(field));
        return out;
    }
    QStringList ids(const tp::Statement& s) { return rows(s, "goodsid").keys(); }
    double stock(const QString& id)
    {
        return db()
            .scalar(
                QStringLiteral("select ifnull(sum(T2.num),0) from transdetail T2 inner join transinfo T3 on "
                               "T2.transcode=T3.transcode where T2.goodsid=:g"),
                {id})
            .toDouble();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
};

CountLine counted(const QString& id, double book, double count, double price)
{
    CountLine l;
    l.goodsid = id;
    l.goodsname = QStringLiteral("品") + id;
    l.unit = QStringLiteral("个");
    l.saleprice = price;
    l.sumnum = book;
    l.pdcount = count;
    return l;
}

} // namespace

class TestStockQueries : public QObject
{
    Q_OBJECT
private slots:
    void currentStockFilters();
    void currentStockCategoriesAndSearch();
    void currentStockFooters();
    void warnings();
    void warningsReadTheStockSumsOnce();
    void countValues();
    void countEntry();
    void savesChosenGoods();
    void savesAllGoods();
    void savesManyLinesInTheirOrder();
    void failedSaveLeavesNothing();
    void numbersPastATakenNumber();
    void stockTakingQuery();
};

void TestStockQueries::currentStockFilters()
{
    Fixture f;
    auto q = [&](StockFilter filter) {
        return f.ids(currentStockQuery(QString(), QString(), false, filter));
    };
    // Line-less L1, non-stock S1, O1 without a category row and the header-less line never count.
    QCOMPARE(q(StockFilter::Positive), QStringList({"H0", "H10", "P1", "U1", "W1", "W5", "W6", "X1"}));
    QCOMPARE(q(StockFilter::Zero), QStringList({"Z1"}));
    QCOMPARE(q(StockFilter::Negative), QStringList({"N1"}));
    QCOMPARE(q(StockFilter::All), QStringList({"H0", "H10", "N1", "P1", "U1", "W1", "W5", "W6", "X1", "Z1"}));
    const auto money = f.rows(currentStockQuery(QString(), QString(), false, StockFilter::All), "kcmoney");
    QCOMPARE(money.value("N1").toDouble(), -12.0);
    QCOMPARE(money.value("P1").toDouble(), 20.0);
    QCOMPARE(f.rows(currentStockQuery(QString(), QString(), false, StockFilter::All), "sumnum")
                 .value("P1")
                 .toDouble(),
             10.0);
}

void TestStockQueries::currentStockCategoriesAndSearch()
{
    Fixture f;
    auto q = [&](const QString& search, const QString& cat, bool sub) {
        return f.ids(currentStockQuery(search, cat, sub, StockFilter::All));
    };
    QCOMPARE(q({}, "G01", true), QStringList({"N1", "P1", "Z1"}));
    QCOMPARE(q({}, "G0101", false), QStringList({"P1", "Z1"}));
    QCOMPARE(q({}, "G01", false), QStringList()); // a parent without goods of its own, taken alone
    // A category id is a value: "_" in it is no wildcard (GX1's goods stay out).
    QCOMPARE(q({}, "G_1", true), QStringList({"U1"}));
    QCOMPARE(q({}, "G_1", false), QStringList({"U1"}));
    QCOMPARE(q({}, "g0101", false), QStringList({"P1", "Z1"})); // ids without regard to case
    // The search text: id, name, short code, barcode; "%" and "_" act as wildcards.
    QCOMPARE(q(" 品P ", {}, false), QStringList({"P1"}));
    QCOMPARE(q("jmn", {}, false), QStringList({"N1"}));
    QCOMPARE(q("69Z", {}, false), QStringList({"Z1"}));
    QCOMPARE(q("W_", {}, false), QStringList({"W1", "W5", "W6"}));
    QCOMPARE(q("H%0", {}, false), QStringList({"H0", "H10"}));
    QCOMPARE(q("X1", "G01", true), QStringList());

    // A category sums only its goods' lines, found through the lines' goods index.
    const tp::Statement st = currentStockQuery({}, "G01", true, StockFilter::All);
    const tp::Recordset plan = f.db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + st.sql, st.params);
    QString text;
    for (int r = 0; r < plan.rowCount(); ++r)
        text += plan.value(r, plan.fieldCount() - 1).toString() + QLatin1Char('\n');
    QVERIFY2(text.contains(QStringLiteral("INDEX ix_transdetail_goods (goodsid=?)")), qPrintable(text));
    QVERIFY2(!text.contains(QStringLiteral("SCAN TABLE transdetail")), qPrintable(text));
}

void TestStockQueries::currentStockFooters()
{
    Fixture f;
    tp::QueryModel m(f.db());
    const tp::Statement s = currentStockQuery(QString(), QString(), false, StockFilter::All);
    m.setQuery(s.sql, s.params, "goodsid");
    m.setMoneyFields({"kcmoney"});
    QCOMPARE(m.rowCount(), 10);
    QCOMPARE(m.sum("sumnum"), 10 + 0 - 3 + 4 + 1 + 2 + 5 + 6 + 100 + 10.0);
    // Costs 1 except P1 (2) and N1 (4): the negative stock lowers the value.
    QCOMPARE(m.sum("kcmoney"), 20 - 12 + 4 + 1 + 2 + 5 + 6 + 100 + 10.0);
}

void TestStockQueries::warnings()
{
    Fixture f;
    auto q = [&](const QString& search, const QString& cat, WarningKind k) {
        return f.ids(stockWarningQuery(search, cat, k));
    };
    // L1 has no line (stock 0 against 5); W5 reaches its limit exactly; W6 is above it.
    QCOMPARE(q({}, {}, WarningKind::Low), QStringList({"L1", "W5"}));
    const auto low = f.rows(stockWarningQuery({}, {}, WarningKind::Low), "sumnum");
    QCOMPARE(low.value("L1").toDouble(), 0.0);
    QCOMPARE(f.rows(stockWarningQuery({}, {}, WarningKind::Low), "yjsl").value("W5").toDouble(), 5.0);
    // H0's upper limit 0 switches its warning off, whatever its stock.
    QCOMPARE(q({}, {}, WarningKind::High), QStringList({"H10"}));
    // A category always takes its sub-categories.
    QCOMPARE(q({}, "G01", WarningKind::Low), QStringList({"L1"}));
    QCOMPARE(q({}, "G02", WarningKind::Low), QStringList({"W5"}));
    QCOMPARE(q({}, "G_1", WarningKind::Low), QStringList());
    QCOMPARE(q("l", {}, WarningKind::Low), QStringList({"L1"}));
    QCOMPARE(warningKindText(WarningKind::High), QStringLiteral("超限预警"));
    QCOMPARE(warningLimitTitle(WarningKind::Low), QStringLiteral("库存下限"));
    // A non-stock goods item with a lower limit is not listed.
    f.db().exec("update goodsinfo set minnum=100 where goodsid='S1'");
    QVERIFY(!q({}, {}, WarningKind::Low).contains("S1"));
}

void TestStockQueries::warningsReadTheStockSumsOnce()
{
    // Opening the list reads the grouped stock sums once: the first page, the count and the
    // sums in one pass, not a page and then the whole result again for the count.
    Fixture f;
    tp::QueryModel m(f.db());
    m.setPageSize(1);
    m.setSumFields({"sumnum"});
    int passes = 0;
    f.db().setStatementObserver([&](const QString& sql, const QVariantList&) {
        passes += sql.contains("group by T2.goodsid") && !sql.startsWith("EXPLAIN");
    });
    const tp::Statement s = stockWarningQuery({}, {}, WarningKind::Low);
    m.setQuery(s.sql, s.params, "goodsid", {{"goodsid"}});
    f.db().setStatementObserver({});
    QCOMPARE(m.rowCount(), 2);
    QCOMPARE(m.sum("sumnum"), 5.0);
    QCOMPARE(passes, 1);
}

void TestStockQueries::countValues()
{
    // Book 10 at cost 2.5: counting 13 or 7 both store nmoney -7.5.
    const struct {
        double book, count, diff, value, nmoney;
    } cases[] = {{10, 13, 3, 7.5, -7.5}, {10, 7, -3, -7.5, -7.5}, {10, 10, 0, 0, 0}, {-2, 0, 2, 5, -5}};
    for (const auto& c : cases) {
        const CountLine l = counted("P1", c.book, c.count, 2.5);
        QCOMPARE(countDifference(l), c.diff);
        QCOMPARE(countValue(l), c.value);
        QCOMPARE(countLineMoney(l), c.nmoney);
    }
    double q = -1;
    QVERIFY(parseCount(QString(), &q).ok);
    QCOMPARE(q, 0.0);
    QVERIFY(parseCount(" 12.5 ", &q).ok);
    QCOMPARE(q, 12.5);
    for (const char* bad : {"-1", "abc", "1,5", "nan", "1e300"}) {
        q = 7;
        QVERIFY2(!parseCount(QString::fromLatin1(bad), &q).ok, bad);
        QCOMPARE(q, 7.0);
    }
    QCOMPARE(parseCount("-0.5", &q).text, QStringLiteral("盘点数量不能小于0！"));
}

void TestStockQueries::countEntry()
{
    Fixture f;
    // By code, name or short code through the goods index; stopped and non-stock goods count too.
    for (const char* text : {"P1", "品N1", "jmz1", "X1", "S1"}) {
        const CountGoods g = findCountGoods(f.db(), QString::fromUtf8(text), false);
        QCOMPARE(g.matches, 1);
    }
    const CountGoods p = findCountGoods(f.db(), "p1", false);
    QCOMPARE(p.goodsid, QStringLiteral("P1"));
    QCOMPARE(p.sumnum, 10.0); // the header-less line does not count
    QCOMPARE(p.costprice, 2.0);
    QCOMPARE(findCountGoods(f.db(), "L1", true).sumnum, 0.0);
    QCOMPARE(findCountGoods(f.db(), "W", false).matches, 2);
    QCOMPARE(findCountGoods(f.db(), "没有", false).matches, 0);

    QList<CountLine> lines;
    int row = -1;
    QCOMPARE(addCountLine(lines, counted(" ", 0, 1, 1)).focus, QStringLiteral("Edit2"));
    QCOMPARE(addCountLine(lines, counted("P1", 10, -1, 2)).text, QStringLiteral("盘点数量不能小于0！"));
    QVERIFY(lines.isEmpty());
    QVERIFY(addCountLine(lines, counted("P1", 10, 4, 2), &row).ok);
    QVERIFY(addCountLine(lines, counted("N1", -3, 0, 4), &row).ok);
    QCOMPARE(row, 1);
    // The same goods again adds its count to the line, which keeps its book stock and price.
    QVERIFY(addCountLine(lines, counted("p1", 99, 5, 9), &row).ok);
    QCOMPARE(row, 0);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].pdcount, 9.0);
    QCOMPARE(lines[0].sumnum, 10.0);
    QCOMPARE(lines[0].saleprice, 2.0);
}

void TestStockQueries::savesChosenGoods()
{
    Fixture f;
    const QList<CountLine> lines{counted("P1", 10, 8, 2), counted("N1", -3, 2, 4), counted("Z1", 0, 0, 1),
                                 counted("S1", 7, 0, 1), counted("X1", 4, 6, 1)};
    const StockTakingSaved r = saveStockTaking(f.shop, lines, false);
    QVERIFY(r.outcome.ok);
    QCOMPARE(r.outcome.text, QStringLiteral("数据保存完成！"));
    QCOMPARE(r.transcode, QStringLiteral("PD202612170001"));
    QCOMPARE(r.linesWritten, 5);
    const tp::Recordset h = f.db().query("select * from transinfo where transcode='PD202612170001'");
    QCOMPARE(h.str("transtype"), QStringLiteral("库存盘点"));
    QCOMPARE(h.str("transdate"), QStringLiteral("2026-12-17 10:30:15"));
    QCOMPARE(h.str("operid"), QStringLiteral("007"));
    QCOMPARE(h.str("csid"), QString());
    QCOMPARE(h.integer("inoutflag"), 1);
    QCOMPARE(h.num("transmoney") + h.num("factmoney") + h.num("yhmoney"), 0.0);
    const tp::Recordset d =
        f.db().query("select * from transdetail where transcode='PD202612170001' order by rowid");
    const QList<QVariantList> expected{
        {"P1", -2.0, -4.0}, {"N1", 5.0, -20.0}, {"Z1", 0.0, 0.0}, {"S1", -7.0, -7.0}, {"X1", 2.0, -2.0}};
    int i = 0;
    for (d.first(); !d.eof(); d.next(), ++i) {
        QCOMPARE(d.str("goodsid"), expected[i][0].toString());
        QCOMPARE(d.num("num"), expected[i][1].toDouble());
        QCOMPARE(d.num("nmoney"), expected[i][2].toDouble());
        QCOMPARE(d.num("goodscost"), lines[i].saleprice);
        QCOMPARE(d.num("reprice"), lines[i].saleprice);
        QCOMPARE(d.num("goodsprice"), 0.0);
        QCOMPARE(d.num("rebate"), 1.0);
    }
    QCOMPARE(i, 5);
    for (const CountLine& l : lines)
        QCOMPARE(f.stock(l.goodsid), l.pdcount);
    // A second save on the day takes the next number.
    QCOMPARE(saveStockTaking(f.shop, {counted("P1", 8, 8, 2)}, false).transcode,
             QStringLiteral("PD202612170002"));
    QCOMPARE(saveStockTaking(f.shop, {}, false).outcome.text, QStringLiteral("没有要保存的数据！"));
}

void TestStockQueries::savesAllGoods()
{
    Fixture f;
    QList<CountLine> lines = loadAllCountLines(f.db());
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines.first().goodsid, QStringLiteral("H0"));
    for (const CountLine& l : lines) {
        QCOMPARE(l.pdcount, l.sumnum);
        QCOMPARE(l.sumnum, f.stock(l.goodsid));
    }
    // Unchanged counts: a header without lines.
    StockTakingSaved r = saveStockTaking(f.shop, lines, true);
    QVERIFY(r.outcome.ok);
    QCOMPARE(r.linesWritten, 0);
    QCOMPARE(f.count("select count(*) from transinfo where transcode='" + r.transcode + "'"), 1);
    QCOMPARE(f.count("select count(*) from transdetail where transcode='" + r.transcode + "'"), 0);

    auto at = [&lines](const char* id) -> CountLine& {
        for (CountLine& l : lines)
            if (l.goodsid == QLatin1String(id))
                return l;
        return lines[0];
    };
    at("P1").pdcount = 7;   // loss of 3 at 2
    at("H10").pdcount = 13; // gain of 3 at 1
    at("L1").pdcount = 4;   // first stock of a goods item without lines
    at("W5").pdcount = 1;
    at("W5").pdcount = 5; // back to its book: not written
    r = saveStockTaking(f.shop, lines, true);
    QCOMPARE(r.linesWritten, 3);
    QCOMPARE(f.count("select count(*) from transdetail where transcode='" + r.transcode + "'"), 3);
    QCOMPARE(
        f.db()
            .scalar("select nmoney from transdetail where goodsid='P1' and transcode='" + r.transcode + "'")
            .toDouble(),
        -6.0);
    QCOMPARE(
        f.db()
            .scalar("select nmoney from transdetail where goodsid='H10' and transcode='" + r.transcode + "'")
            .toDouble(),
        -3.0);
    for (const CountLine& l : lines)
        QCOMPARE(f.stock(l.goodsid), l.pdcount);
}

void TestStockQueries::savesManyLinesInTheirOrder()
{
    // Lines are written many to a statement: every one of 257 (two full statements and a part,
    // one line without a difference between them) in its place with its own values.
    Fixture f;
    QList<CountLine> lines;
    for (int i = 0; i < 258; ++i)
        lines << counted(QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), 10, i == 150 ? 10 : i % 7,
                         1 + i % 5);
    const StockTakingSaved r = saveStockTaking(f.shop, lines, true);
    QVERIFY(r.outcome.ok);
    QCOMPARE(r.linesWritten, 257);
    const tp::Recordset d = f.db().query("select goodsid,goodscost,goodsprice,rebate,reprice,num,nmoney from "
                                         "transdetail where transcode=:c order by rowid",
                                         {r.transcode});
    int at = 0;
    for (d.first(); !d.eof(); d.next(), ++at) {
        if (at == 150)
            ++at; // not written
        const CountLine& l = lines.at(at);
        QCOMPARE(d.str("goodsid"), l.goodsid);
        QCOMPARE(d.num("goodscost"), l.saleprice);
        QCOMPARE(d.num("reprice"), l.saleprice);
        QCOMPARE(d.num("goodsprice"), 0.0);
        QCOMPARE(d.num("rebate"), 1.0);
        QCOMPARE(d.num("num"), l.pdcount - 10);
        QCOMPARE(d.num("nmoney"), tp::goods::countLineMoney(l));
    }
    QCOMPARE(at, 258);
}

void TestStockQueries::failedSaveLeavesNothing()
{
    Fixture f;
    f.db().execScript("create trigger fail_x before insert on transdetail when new.goodsid='X1' "
                      "begin select raise(abort,'磁盘已满'); end");
    const QList<CountLine> lines{counted("P1", 10, 8, 2), counted("X1", 4, 1, 1)};
    for (bool onlyDifferences : {false, true}) {
        const StockTakingSaved r = saveStockTaking(f.shop, lines, onlyDifferences);
        QVERIFY(!r.outcome.ok);
        QVERIFY2(r.outcome.text.contains(QStringLiteral("磁盘已满")), qPrintable(r.outcome.text));
        QCOMPARE(f.count("select count(*) from transinfo where transcode like 'PD%'"), 0);
        QCOMPARE(f.count("select count(*) from transdetail where transcode like 'PD%'"), 0);
        QVERIFY(!f.db().inTransaction());
    }
    // A negative count is refused before anything is written.
    QVERIFY(!saveStockTaking(f.shop, {counted("P1", 10, -1, 2)}, false).outcome.ok);
    QCOMPARE(f.count("select count(*) from transinfo where transcode like 'PD%'"), 0);
}

void TestStockQueries::numbersPastATakenNumber()
{
    Fixture f;
    // 0001 was deleted, 0002 is held: the count names 0002, which is taken.
    f.db().exec("insert into transinfo(transcode,transtype,transdate) values('PD202612170002','库存盘点',"
                "'2026-12-17 08:00:00')");
    const StockTakingSaved r = saveStockTaking(f.shop, {counted("P1", 10, 10, 2)}, false);
    QVERIFY(r.outcome.ok);
    QCOMPARE(r.transcode, QStringLiteral("PD202612170003"));
}

void TestStockQueries::stockTakingQuery()
{
    Fixture f;
    {
        tp::test::FixedClock earlier(QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59)));
        QVERIFY(saveStockTaking(f.shop, {counted("P1", 10, 8, 3)}, false).outcome.ok); // loss of 2 at 3
    }
    tp::test::FixedClock now(kNow);
    QVERIFY(saveStockTaking(f.shop, {counted("W5", 5, 7, 3), counted("W1", 2, 2, 1)}, false).outcome.ok);
    QVERIFY(saveStockTaking(f.shop, {counted("P1", 8, 8, 2)}, true).outcome.ok); // a header without lines
    auto run = [&](QDate from, QDate to, const QString& pattern) {
        QStringList out;
        const tp::Statement s = tp::goods::stockTakingQuery(from, to, pattern);
        const tp::Recordset rs = f.db().query(s.sql + " order by lineid", s.params);
        for (rs.first(); !rs.eof(); rs.next())
            out << rs.str("transdate") + "|" + rs.str("transcode") + "|" + rs.str("goodsid") + "|" +
                       QString::number(rs.num("num")) + "|" + QString::number(rs.num("summoney"));
        return out;
    };
    const QDate today = kNow.date();
    // Today only: the day is the first ten characters of transdate.
    QCOMPARE(run(today, today, "%"),
             QStringList({"2026-12-17|PD202612170001|W5|2|6", "2026-12-17|PD202612170001|W1|0|0"}));
    // The earlier day is listed once the range covers it; a loss shows a positive amount.
    QCOMPARE(run(QDate(2026, 11, 30), QDate(2026, 11, 30), "%"),
             QStringList({"2026-11-30|PD202611300001|P1|-2|6"}));
    QCOMPARE(run(QDate(2026, 11, 1), today, "%").size(), 3);
    QCOMPARE(run(today, QDate(2026, 11, 1), "%"), QStringList());
    // The document number is searched too.
    QCOMPARE(run(QDate(2026, 1, 1), today, searchPattern("PD202611")).size(), 1);
    QCOMPARE(run(QDate(2026, 1, 1), today, searchPattern("jmw1")),
             QStringList({"2026-12-17|PD202612170001|W1|0|0"}));
    QCOMPARE(run(QDate(2026, 1, 1), today, searchPattern("W_")).size(), 2);
    // Lines of deleted goods are not listed; other documents never are.
    f.db().exec("delete from goodsinfo where goodsid='W1'");
    QCOMPARE(run(QDate(2026, 1, 1), today, "%").size(), 2);
}

QTEST_GUILESS_MAIN(TestStockQueries)
#include "test_stock_queries.moc"
