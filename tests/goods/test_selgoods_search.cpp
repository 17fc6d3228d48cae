/*
 * Checks the goods searches without a dialog: by text, by category, with the stock column, and the
 * query plans behind them. The tests write goods through the connection of a TestProgramDir and
 * search through tp::dataModuleConnection(), so both have to reach the same database. A search
 * answers one page of rows, cut at the limit in the options, and a total that counts the matches
 * beyond that page too. The plan tests look at the SQL statements themselves, and the last test
 * repeats the searches on a hundred thousand goods.
 */
#include "GoodsSearch.h"
#include "QueryRoutines.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::goods;

namespace
{

// Filled by position in the braces below, so the order of the fields is part of the interface:
// swapping two strings compiles and puts values in the wrong columns. Goods count as stock goods
// that are not stopped unless a test says otherwise.
struct Goods {
    QString id, name, jianma, barcode, gcid, spec;
    bool stockGoods = true;
    bool stopped = false;
};

// The values follow the placeholders :a to :h; unit and price are fixed because no search here
// depends on them.
void addGoods(tp::Connection& db, const Goods& g)
{
    db.exec(QStringLiteral(
                "insert into goodsinfo(goodsid,goodsname,gjianma,barcode,gcid,unit,spec,saleprice,isstop,"
                "isingoods) values(:a,:b,:c,:d,:e,'个',:f,10,:g,:h)"),
            {g.id, g.name, g.jianma, g.barcode, g.gcid, g.spec, g.stopped ? 1 : 0, g.stockGoods ? 1 : 0});
}

// A top category has the parent '0'. The caption is made from the id, so it is different for each
// category.
void addCategory(tp::Connection& db, const QString& id, const QString& parent)
{
    db.exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values(:a,:b,:c)"),
            {id, QStringLiteral("类") + id, parent});
}

// A small shop: two drinks under 01/0101 and 01/0102, one directly under 01, towels and a
// toothbrush under 02, one of the towels stopped.
void addSmallShop(tp::Connection& db)
{
    addCategory(db, QStringLiteral("01"), QStringLiteral("0"));
    addCategory(db, QStringLiteral("0101"), QStringLiteral("01"));
    addCategory(db, QStringLiteral("0102"), QStringLiteral("01"));
    addCategory(db, QStringLiteral("02"), QStringLiteral("0"));
    // Each column gives some search text its own match: "0022" is only in the barcode of 2001,
    // "ml" only in the specs of 1234 and 2001. The literal _ and % in goods 3001 sit beside the
    // wildcard rows of the text search.
    addGoods(db, {"1234", "可口可乐", "KKKL", "6901234000011", "0101", "500ml"});
    Goods pepsi{"2001", "百事可乐", "BSKL", "6902000000022", "0102", "330ml"};
    pepsi.stockGoods = false;
    addGoods(db, pepsi);
    addGoods(db, {"2002", "雪碧", "XB", "", "01", "2L"});
    addGoods(db, {"3001", "毛巾_蓝", "MJL", "7000", "02", "50%棉"});
    Goods stopped{"3002", "毛巾红", "MJH", "7001", "02", "纯棉"};
    stopped.stopped = true;
    addGoods(db, stopped);
    addGoods(db, {"3003", "牙刷", "YS", "", "02", "软毛"});
}

// Keeps the order of the rows, for the tests where the order is the point; sortedIds is for those
// that only ask which goods were found.
QStringList ids(const tp::Recordset& rs)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.value(r, rs.fieldIndex(QStringLiteral("goodsid"))).toString();
    return out;
}

QStringList sortedIds(const tp::Recordset& rs)
{
    QStringList out = ids(rs);
    out.sort();
    return out;
}

// Looks the row up by id, so a check does not depend on where the goods stand in the list. An id
// that is not there gives an invalid QVariant.
QVariant field(const tp::Recordset& rs, const QString& goodsId, const QString& name)
{
    const int idCol = rs.fieldIndex(QStringLiteral("goodsid"));
    for (int r = 0; r < rs.rowCount(); ++r)
        if (rs.value(r, idCol).toString() == goodsId)
            return rs.value(r, rs.fieldIndex(name));
    return QVariant();
}

// Asks SQLite how it would run the statement, with the same parameters, without running it. Each
// step of the plan becomes one line of text.
QStringList planOf(tp::Connection& db, const tp::Statement& q)
{
    tp::Recordset plan = db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.params);
    QStringList lines;
    for (plan.first(); !plan.eof(); plan.next())
        lines << plan.str(QStringLiteral("detail"));
    return lines;
}

} // namespace

class TestSelGoodsSearch : public QObject
{
    Q_OBJECT
private slots:
    void textSearch_data();
    void textSearch();
    void categorySearch_data();
    void categorySearch();
    void stockColumn();
    void missingStopFlagIsNotStopped();
    void exactMatchesLeadALongList_data();
    void exactMatchesLeadALongList();
    void lookupsReadThroughIndexes();
    void largeCatalogue();
};

void TestSelGoodsSearch::textSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stockOnly");
    QTest::addColumn<QStringList>("expected");
    // Goods 3002 is missing because it is stopped. The lists are in ascending order, since they
    // are compared with sortedIds.
    const QStringList all{"1234", "2001", "2002", "3001", "3003"};
    QTest::newRow("empty: every goods not stopped") << "" << false << all;
    QTest::newRow("empty, stock goods only") << "" << true << QStringList{"1234", "2002", "3001", "3003"};
    QTest::newRow("part of an id") << "23" << false << QStringList{"1234"};
    QTest::newRow("part of a name") << "可乐" << false << QStringList{"1234", "2001"};
    // KKKL and BSKL both contain KL; the next row asks in upper case and keeps only 1234, because
    // 2001 is not stock goods.
    QTest::newRow("short code, any case") << "kl" << false << QStringList{"1234", "2001"};
    QTest::newRow("short code, stock goods only") << "KL" << true << QStringList{"1234"};
    QTest::newRow("part of a barcode") << "0022" << false << QStringList{"2001"};
    QTest::newRow("part of a spec") << "ml" << false << QStringList{"1234", "2001"};
    // Read literally, "可_" is in no goods. As a wildcard the _ stands for one character, so 可口 and
    // 可乐 both fit.
    QTest::newRow("_ is a wildcard") << "可_" << false << QStringList{"1234", "2001"};
    QTest::newRow("% is a wildcard") << "毛%蓝" << false << QStringList{"3001"};
    // Both 3001 and 3002 have 毛巾 in the name. The row after it uses the whole barcode of 3002, so
    // an exact match must respect the stop flag as well.
    QTest::newRow("stopped goods never") << "毛巾" << false << QStringList{"3001"};
    QTest::newRow("stopped goods by barcode") << "7001" << false << QStringList{};
    QTest::newRow("nothing matches") << "咖啡" << false << QStringList{};
}

void TestSelGoodsSearch::textSearch()
{
    QFETCH(QString, text);
    QFETCH(bool, stockOnly);
    QFETCH(QStringList, expected);
    tp::test::TestProgramDir dir;
    addSmallShop(dir.db());

    GoodsSearchOptions o;
    o.stockOnly = stockOnly;
    const GoodsSearchResult r = searchGoodsByText(tp::dataModuleConnection(), text, o);
    QCOMPARE(sortedIds(r.rows), expected);
    // Few goods match, far less than a page, so the total equals the number of rows and nothing is
    // cut off.
    QCOMPARE(r.total, expected.size());
    QVERIFY(!r.truncated());
    // A search without matches gives a recordset for which isNull() is true; one with rows does
    // not.
    QCOMPARE(r.rows.isNull(), expected.isEmpty());
}

void TestSelGoodsSearch::categorySearch_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<bool>("withSubcategories");
    QTest::addColumn<bool>("stockOnly");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("with sub-categories") << "01" << true << false << QStringList{"1234", "2001", "2002"};
    // Same category as the row above, without those below it: 1234 and 2001 belong to 0101 and
    // 0102, and only 2002 hangs directly under 01.
    QTest::newRow("own goods only") << "01" << false << false << QStringList{"2002"};
    QTest::newRow("leaf") << "0101" << false << false << QStringList{"1234"};
    QTest::newRow("stopped goods never") << "02" << false << false << QStringList{"3001", "3003"};
    // The sub-categories are included here, so 2001 is left out for not being stock goods and not
    // for its category.
    QTest::newRow("stock goods only") << "01" << true << true << QStringList{"1234", "2002"};
}

void TestSelGoodsSearch::categorySearch()
{
    QFETCH(QString, category);
    QFETCH(bool, withSubcategories);
    QFETCH(bool, stockOnly);
    QFETCH(QStringList, expected);
    tp::test::TestProgramDir dir;
    addSmallShop(dir.db());

    GoodsSearchOptions o;
    o.stockOnly = stockOnly;
    const GoodsSearchResult r =
        searchGoodsByCategory(tp::dataModuleConnection(), category, withSubcategories, o);
    QCOMPARE(sortedIds(r.rows), expected);
    QCOMPARE(r.total, expected.size());
}

// The stock of 1234 is 10 in and 3.3 out, which makes 6.7. The outgoing line says 'xs01' while its
// document is 'XS01', so codes have to match without regard to case; the 100 of 'LOST' has no
// document.
void TestSelGoodsSearch::stockColumn()
{
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    addSmallShop(db);
    db.execScript(QStringLiteral("insert into transinfo(transcode,transtype,transdate,csid) "
                                 "values('JH01','进货入库','2024-05-01','S1');"
                                 "insert into transinfo(transcode,transtype,transdate,csid) "
                                 "values('XS01','销售出库','2024-05-02','000');"
                                 "insert into transdetail(transcode,goodsid,num) values('JH01','1234',10);"
                                 "insert into transdetail(transcode,goodsid,num) values('xs01','1234',-3.3);"
                                 "insert into transdetail(transcode,goodsid,num) values('LOST','1234',100);"
                                 "insert into transdetail(transcode,goodsid,num) values('JH01','2001',5);"));

    const GoodsSearchResult r = searchGoodsByText(tp::dataModuleConnection(), QString());
    // The stock is added behind the columns of goodsinfo, as the last field. Without stock the
    // field is gone and the others stay, which the field counts at the end compare.
    QCOMPARE(r.rows.fieldIndex(QStringLiteral("sumnum")), r.rows.fieldCount() - 1);
    // Lines of a document that does not exist do not count.
    QCOMPARE(field(r.rows, "1234", "sumnum").toDouble(), 6.7);
    // Goods that are not kept in stock show 0 whatever their lines say.
    QCOMPARE(field(r.rows, "2001", "sumnum").toDouble(), 0.0);
    // Stock goods without lines show 0.
    QCOMPARE(field(r.rows, "2002", "sumnum").toDouble(), 0.0);
    QCOMPARE(field(r.rows, "1234", "goodsname").toString(), QStringLiteral("可口可乐"));
    QCOMPARE(field(r.rows, "1234", "saleprice3").toDouble(), 0.0); // every goodsinfo column

    GoodsSearchOptions noStock;
    // Switches off the stock only; the same goods are searched with the same text.
    noStock.withStock = false;
    const GoodsSearchResult plain = searchGoodsByText(tp::dataModuleConnection(), QString(), noStock);
    QCOMPARE(plain.rows.fieldIndex(QStringLiteral("sumnum")), -1);
    QCOMPARE(plain.rows.fieldCount(), r.rows.fieldCount() - 1);
}

// In SQL a comparison with NULL is neither true nor false, so a plain isstop=0 would drop such
// goods. The flag is tested on three ways in: part of a name, a whole barcode and a category.
void TestSelGoodsSearch::missingStopFlagIsNotStopped()
{
    // Goods of an older shop may carry no stop flag at all; the till sells them, so the
    // picker lists them.
    tp::test::TestProgramDir dir;
    addCategory(dir.db(), QStringLiteral("01"), QStringLiteral("0"));
    dir.db().exec(
        QStringLiteral("insert into goodsinfo(goodsid,goodsname,gjianma,barcode,gcid,unit,spec,saleprice,"
                       "isstop,isingoods) values('5001','旧货','JH','7100','01','个','',10,NULL,1)"));
    GoodsSearchOptions o;
    QCOMPARE(ids(searchGoodsByText(tp::dataModuleConnection(), QStringLiteral("旧"), o).rows),
             QStringList{"5001"});
    QCOMPARE(ids(searchGoodsByText(tp::dataModuleConnection(), QStringLiteral("7100"), o).rows),
             QStringList{"5001"});
    QCOMPARE(ids(searchGoodsByCategory(tp::dataModuleConnection(), QStringLiteral("01"), true, o).rows),
             QStringList{"5001"});
}

// Goods Z equals the text in one column for each row but the last. The ten others merely contain
// it, for example 茶杯Z001, CBZ001 and 88001, so each text has eleven matches.
void TestSelGoodsSearch::exactMatchesLeadALongList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::newRow("name") << "茶杯"
                          << "Z";
    QTest::newRow("short code, any case") << "cbz"
                                          << "Z";
    QTest::newRow("barcode") << "88"
                             << "Z";
    // The lower case "z" is the id of Z and also part of the short codes CBZ001 to CBZ010, so the
    // others match here too.
    QTest::newRow("id, any case") << "z"
                                  << "Z";
    // No column equals "杯", so nothing is moved to the front and the lowest id leads.
    QTest::newRow("no exact match") << "杯"
                                    << "G001";
}

void TestSelGoodsSearch::exactMatchesLeadALongList()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    for (int i = 1; i <= 10; ++i) {
        // Padded to three digits, 1 becomes 001 and 10 becomes 010, so comparing ids as text gives
        // the same order as the numbers.
        const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        addGoods(db, {"G" + n, "茶杯Z" + n, "CBZ" + n, "88" + n, "01", ""});
    }
    // Its id sorts behind G001 to G010. In plain id order it would be the last of eleven and fall
    // off a page of three, so it can only lead by being an exact match.
    addGoods(db, {"Z", "茶杯", "CBZ", "88", "01", ""});

    GoodsSearchOptions o;
    // Three rows of eleven matches: the total must still be 11, and the result must say that it
    // was cut.
    o.limit = 3;
    const GoodsSearchResult r = searchGoodsByText(tp::dataModuleConnection(), text, o);
    QCOMPARE(r.rows.rowCount(), 3);
    QCOMPARE(r.total, 11);
    QVERIFY(r.truncated());
    QStringList shown = ids(r.rows);
    QCOMPARE(shown.first(), first);
    // Z matches twice, as a whole and as a part. removeDuplicates() answers how many entries it
    // took out, so 0 means that Z was listed once.
    QCOMPARE(shown.removeDuplicates(), 0);
    // After the exact match the others follow by id.
    QCOMPARE(shown.at(1) < shown.at(2), true);
}

// The tables are empty; what counts is the plan, which SQLite makes from the tables and their
// indexes.
void TestSelGoodsSearch::lookupsReadThroughIndexes()
{
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    GoodsSearchOptions all, stock;
    stock.stockOnly = true;
    const QList<QPair<const char*, tp::Statement>> indexed = {
        {"exact", exactMatchQuery(QStringLiteral("6901234000011"), all)},
        {"exact, stock goods", exactMatchQuery(QStringLiteral("kkkl"), stock)},
        {"category and below", categoryQuery(QStringLiteral("01"), true, all)},
        {"leaf category", categoryQuery(QStringLiteral("0101"), false, stock)},
        {"stock of the rows shown", stockQuery({QStringLiteral("1234"), QStringLiteral("2001")})},
    };
    for (const auto& [name, q] : indexed) {
        const QStringList plan = planOf(db, q);
        // In SQLite's plan SCAN means reading a table or index from end to end, and SEARCH means
        // going straight to the matching part. One scan in any step fails the statement, and the
        // message shows the whole plan.
        for (const QString& l : plan)
            QVERIFY2(!l.startsWith(QLatin1String("SCAN")), qPrintable(name + (": " + plan.join(" | "))));
    }
    // A part of a text cannot use an index: the rows are read in id order, so the search
    // stops after one page instead of sorting every match.
    const QStringList plan = planOf(db, textMatchQuery(QStringLiteral("23"), all));
    // SQLite names a TEMP B-TREE in the plan when it has to sort rows itself. A scan is accepted
    // for this statement, a sort is not.
    QVERIFY2(!plan.join(" ").contains(QLatin1String("TEMP B-TREE")), qPrintable(plan.join(" | ")));
}

void TestSelGoodsSearch::largeCatalogue()
{
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    constexpr int kGoods = 100000;
    addCategory(db, QStringLiteral("01"), QStringLiteral("0"));
    addCategory(db, QStringLiteral("0101"), QStringLiteral("01"));
    addCategory(db, QStringLiteral("02"), QStringLiteral("0"));
    // In one transaction: otherwise each of the more than hundred thousand inserts would be
    // committed on its own, which is very slow in SQLite.
    tp::inTransaction([&] {
        db.exec(QStringLiteral("insert into transinfo(transcode,transtype,transdate,csid) "
                               "values('JH01','进货入库','2024-05-01','S1')"));
        for (int i = 0; i < kGoods; ++i) {
            // Six digits with leading zeros keep the ids in the order of the numbers, so G000000
            // is the first row of the list without a text.
            const QString n = QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
            db.exec(QStringLiteral(
                        "insert into goodsinfo(goodsid,goodsname,gjianma,barcode,gcid,unit,spec,saleprice,"
                        "isstop,isingoods) values(:a,:b,:c,:d,:e,'个','',10,:f,1)"),
                    {QStringLiteral("G") + n, QStringLiteral("商品") + n, QStringLiteral("SP") + n,
                     QStringLiteral("690") + n, i % 2 ? QStringLiteral("0101") : QStringLiteral("02"),
                     i % 100 == 99 ? 1 : 0});
            // Every tenth goods item gets one line with the quantity i % 7, so the expected stock
            // can be worked out from the id: 100 % 7 is 2.
            if (i % 10 == 0)
                db.exec(QStringLiteral("insert into transdetail(transcode,goodsid,num) values('JH01',:g,:n)"),
                        {QStringLiteral("G") + n, i % 7});
        }
    });
    // Goods with i % 100 equal to 99 are stopped, 1,000 of 100,000, which leaves 99,000.
    const int notStopped = kGoods - kGoods / 100;

    GoodsSearchResult all = searchGoodsByText(tp::dataModuleConnection(), QString());
    // No limit is set, so the page has the default size kPickerRows while the total counts the
    // goods not stopped.
    QCOMPARE(all.rows.rowCount(), kPickerRows);
    QCOMPARE(all.total, notStopped);
    QCOMPARE(ids(all.rows).first(), QStringLiteral("G000000"));
    QCOMPARE(field(all.rows, "G000070", "sumnum").toDouble(), 0.0); // 70 % 7
    QCOMPARE(field(all.rows, "G000100", "sumnum").toDouble(), 2.0);

    // A scanned barcode: one match, found through the whole catalogue.
    GoodsSearchResult one = searchGoodsByText(tp::dataModuleConnection(), QStringLiteral("690054321"));
    QCOMPARE(ids(one.rows), QStringList{"G054321"});
    QCOMPARE(one.total, 1);

    // A part of the ids, names and barcodes: more matches than one page; the count says how many.
    GoodsSearchResult part = searchGoodsByText(tp::dataModuleConnection(), QStringLiteral("543"));
    // Counts the matches in plain C++ as a check on the SQL. Looking at the barcode is enough: id,
    // name, short code and barcode end in the same six digits, and the 690 in front cannot be part
    // of a "543".
    int expected = 0;
    for (int i = 0; i < kGoods; ++i)
        if (i % 100 != 99 &&
            (QStringLiteral("690%1").arg(i, 6, 10, QLatin1Char('0')).contains(QLatin1String("543"))))
            ++expected;
    QCOMPARE(part.total, expected);
    QCOMPARE(part.rows.rowCount(), kPickerRows);

    // No goods belong to 01 directly; the odd ones are in 0101, so the result comes entirely from
    // the sub-category.
    GoodsSearchResult category =
        searchGoodsByCategory(tp::dataModuleConnection(), QStringLiteral("01"), true);
    QCOMPARE(category.rows.rowCount(), kPickerRows);
    // 50,000 odd goods less the 1,000 stopped ones, whose numbers end in 99, makes 49,000.
    QCOMPARE(category.total, kGoods / 2 - kGoods / 100); // the stopped goods are odd
    // How long they take is measured by tradepost-bench (picker searches), not here.
}

QTEST_MAIN(TestSelGoodsSearch)
#include "test_selgoods_search.moc"
