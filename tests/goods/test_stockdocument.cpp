/*
 * Runs purchases and supplier returns through numbering, saving, line entry, goods lookup and
 * workbook import, then reads the database back to check the result. Each test builds its own
 * Fixture, a shop with a fixed clock and known goods. Most documents come from Fixture::doc, go to
 * saveStockDocument and are checked through details, goods, stock and count. The Fixture seeds
 * exactly one transinfo and one transdetail row, so a count of 1 after a refused or failed save
 * means that nothing was stored.
 */
#include "AppGlobals.h"
#include "DbError.h"
#include "FailingVfs.h"
#include "QueryRoutines.h"
#include "Shop.h"
#include "StockDocument.h"
#include "Suppliers.h"
#include "TestSupport.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace tp::goods;

namespace
{

// The expected document numbers (CG20261217...) and saved times (10:30:15) are spelled out in the
// tests, so a change here has to be carried into them.
const QDateTime kNow(QDate(2026, 12, 17), QTime(10, 30, 15));
const QDate kToday = kNow.date();

// A shop with goods A (stock 10 at cost 5), B (no lines), 1001, a stopped X and a
// non-stock service S; suppliers S001 华南食品 and S002 东方百货.
struct Fixture {
    // Members are initialised in the order they are declared, so the program directory and the
    // fixed clock are in place before currentShop() is called. Keep shop last.
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock{kNow};
    tp::Shop shop = tp::currentShop();

    // The seeded stock-in carries operator 001, so the 007 expected in a saved header can only
    // come from the operator set here.
    Fixture()
    {
        CurOperId = QStringLiteral("007");
        shop.operatorId = QStringLiteral("007");
        addGoods("A", "甲", "JIA", "6901", 5, 5, 1, 0);
        addGoods("B", "乙", "YI", "6902", 0, 0, 1, 0);
        addGoods("1001", "数字编号", "SZBH", "", 1, 1, 1, 0);
        addGoods("X", "停用", "TY", "", 1, 1, 1, 1);
        addGoods("S", "服务", "FW", "", 0, 0, 0, 0);
        stockIn("A", 10, "CG202611010001");
        for (const QStringList& s : {QStringList{"S001", "华南食品"}, QStringList{"S002", "东方百货"}}) {
            SupplierRecord r;
            r.supplierId = s[0];
            r.name = s[1];
            saveSupplier(shop, r);
        }
    }
    tp::Connection& db() { return dir.db(); }
    // Writes the goods row directly. The values are bound by position to :a to :h, with the sale
    // price fixed at 9. inprice is the last purchase price and cost the average cost; a save moves
    // both.
    void addGoods(const QString& id, const QString& name, const QString& jm, const QString& barcode,
                  double inprice, double cost, int isingoods, int isstop)
    {
        db().exec(QStringLiteral(
                      "insert into goodsinfo(goodsid,goodsname,gjianma,barcode,unit,spec,inprice,saleprice,"
                      "costprice,isingoods,isstop) values(:a,:b,:c,:d,'个','规格',:e,9,:f,:g,:h)"),
                  {id, name, jm, barcode, inprice, cost, isingoods, isstop});
    }
    // Plants a header and one line without saveStockDocument, so any code can be used and the
    // goods' prices stay as they were. Both rows need the same code, as it ties the line to its
    // header. A positive num raises the stock.
    void stockIn(const QString& id, double num, const QString& code)
    {
        db().exec(
            QStringLiteral("insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney,"
                           "factmoney,yhmoney,remark,inoutflag) values(:a,'采购入库','2026-11-01 09:00:00',"
                           "'S001','001',0,0,0,'',1)"),
            {code});
        db().exec(QStringLiteral("insert into transdetail(transcode,goodsid,num,nmoney) values(:a,:b,:c,0)"),
                  {code, id, num});
    }
    // The number is looked up when the document is built and is not reserved. Two documents of one
    // mode built before either is saved would therefore get the same number. The remark has blanks
    // around it so that the header check also shows the trimming.
    StockDocument doc(StockMode mode, QList<StockLine> lines)
    {
        StockDocument d;
        d.mode = mode;
        d.number = nextStockDocNo(tp::dataModuleConnection(), mode, kToday);
        d.date = kToday;
        d.supplierName = QStringLiteral("华南食品");
        d.supplierId = QStringLiteral("S001");
        d.remark = QStringLiteral(" 月初进货 ");
        d.lines = lines;
        return d;
    }
    // Returns the last purchase price first and the cost price second; the pairs expected in the
    // tests follow that order.
    QVariantList goods(const QString& id)
    {
        const tp::Recordset g =
            db().query(QStringLiteral("select inprice, costprice from goodsinfo where goodsid=:g"), {id});
        return {g.num("inprice"), g.num("costprice")};
    }
    // Stock is not kept in a field but is the sum of the signed line quantities, and ifnull turns
    // the missing sum of goods without lines into 0. Lines stored under "a" count for "A" too: 10
    // seeded + 10 + 20 gives the 40 expected after the first purchase.
    double stock(const QString& id)
    {
        return db()
            .scalar(QStringLiteral("select ifnull(sum(num),0) from transdetail where goodsid=:g"), {id})
            .toDouble();
    }
    // The table name is joined into the text because SQL cannot bind a table name as a parameter;
    // callers pass fixed names.
    int count(const QString& table)
    {
        return db().scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }
};

// Builds a line without addStockLine, so nothing is checked or merged. That lets a document hold
// two lines of the same goods, or more than the stock.
StockLine line(const QString& id, const QString& name, double price, double qty)
{
    StockLine l;
    l.goodsid = id;
    l.goodsname = name;
    l.unit = QStringLiteral("个");
    l.inprice = price;
    l.incount = qty;
    l.totalmoney = tp::roundMoney(price * qty);
    return l;
}

// transdetail rows of a document in order: goodsid, goodscost, goodsprice, rebate, reprice, num, nmoney.
QList<QVariantList> details(tp::Connection& db, const QString& code)
{
    QList<QVariantList> out;
    const tp::Recordset rs =
        db.query(QStringLiteral(
                     "select goodsid,goodscost,goodsprice,rebate,reprice,num,nmoney,isfree from transdetail "
                     "where transcode=:c order by rowid"),
                 {code});
    for (rs.first(); !rs.eof(); rs.next())
        out << QVariantList{rs.str("goodsid"), rs.num("goodscost"), rs.num("goodsprice"), rs.num("rebate"),
                            rs.num("reprice"), rs.num("num"),       rs.num("nmoney")};
    return out;
}

// The path is built from TP_SOURCE_DIR at run time, so the variable must point at the source tree
// when the tests are run. Unset, it gives an empty string and the path begins at /tests.
QString fixture(const QString& name)
{
    return qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/tests/fixtures/stock_lines/") + name;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills a
// table for the slot of the same name, which then runs once per row, each time with a new Fixture.
class TestStockDocument : public QObject
{
    Q_OBJECT
private slots:
    void purchaseAndMoreDocumentsOfTheDay();
    void returnLowersStockAndMovesCost();
    void returnCheckedPerGoodsOverAllLines_data();
    void returnCheckedPerGoodsOverAllLines();
    void errorInsideTheSaveRollsEverythingBack();
    void failedReadInsideTheSaveRollsBack();
    void numbering();
    void saveRefusals_data();
    void saveRefusals();
    void addLine_data();
    void addLine();
    void mergeKeepsTheFirstPrice();
    void goodsEntry_data();
    void goodsEntry();
    void importGoodWorkbook();
    void importStops_data();
    void importStops();
};

void TestStockDocument::purchaseAndMoreDocumentsOfTheDay()
{
    Fixture f;
    // A: 10 in stock at 5.00; the document's second A line counts the first one's 10.
    StockDocument d =
        f.doc(StockMode::Purchase, {line("A", "甲", 6, 10), line("B", "乙", 2.5, 4), line("a", "甲", 7, 20)});
    QCOMPARE(d.number, QStringLiteral("CG202612170001"));
    const StockSaveResult r = saveStockDocument(f.shop, d);
    QVERIFY2(r.outcome.ok, qPrintable(r.outcome.text));

    const tp::Recordset h = f.db().query("select * from transinfo where transcode='CG202612170001'");
    QCOMPARE(h.str("transtype"), QStringLiteral("采购入库"));
    QCOMPARE(h.str("transdate"), QStringLiteral("2026-12-17 10:30:15"));
    QCOMPARE(h.str("csid"), QStringLiteral("S001"));
    QCOMPARE(h.str("operid"), QStringLiteral("007"));
    QCOMPARE(h.num("transmoney"), -210.0); // 60 + 10 + 140, negative for a purchase
    QCOMPARE(h.num("factmoney"), 0.0);
    QCOMPARE(h.num("yhmoney"), 0.0);
    QCOMPARE(h.str("remark"), QStringLiteral("月初进货"));
    QCOMPARE(h.integer("inoutflag"), 1);
    // The unit price is stored in both goodscost and reprice. For a purchase num is positive and
    // nmoney negative, and the id is stored as entered, so the third row keeps its small a.
    QCOMPARE(details(f.db(), "CG202612170001"),
             (QList<QVariantList>{{"A", 6.0, 0.0, 1.0, 6.0, 10.0, -60.0},
                                  {"B", 2.5, 0.0, 1.0, 2.5, 4.0, -10.0},
                                  {"a", 7.0, 0.0, 1.0, 7.0, 20.0, -140.0}}));
    // A: (10 x 5 + 60) / 20 = 5.5, then (20 x 5.5 + 140) / 40 = 6.25; B had no stock: its price.
    QCOMPARE(f.goods("A"), (QVariantList{7.0, 6.25}));
    QCOMPARE(f.goods("B"), (QVariantList{2.5, 2.5}));
    QCOMPARE(f.stock("A"), 40.0);

    // The next document of the day, at price 0: with stock on hand the cost price becomes 0.
    d = f.doc(StockMode::Purchase, {line("A", "甲", 0, 10)});
    QCOMPARE(d.number, QStringLiteral("CG202612170002"));
    QVERIFY(saveStockDocument(f.shop, d).outcome.ok);
    // A plain average would give (40 x 6.25 + 0) / 50 = 5, but a price of 0 sets the cost to 0
    // outright.
    QCOMPARE(f.goods("A"), (QVariantList{0.0, 0.0}));
    QCOMPARE(f.db().scalar("select transmoney from transinfo where transcode='CG202612170002'").toDouble(),
             0.0);
    QCOMPARE(f.stock("A"), 50.0);
    // Asking for a number does not use it up. Purchases and returns are counted apart by their
    // prefix, so the two purchases leave the first return number free.
    QCOMPARE(nextStockDocNo(tp::dataModuleConnection(), StockMode::Purchase, kToday),
             QStringLiteral("CG202612170003"));
    QCOMPARE(nextStockDocNo(tp::dataModuleConnection(), StockMode::Return, kToday),
             QStringLiteral("CT202612170001"));
}

void TestStockDocument::returnLowersStockAndMovesCost()
{
    Fixture f;
    // Lifts A to 40 pieces first, so that the returns below have enough stock to draw on.
    QVERIFY(saveStockDocument(f.shop, f.doc(StockMode::Purchase, {line("A", "甲", 8, 30)})).outcome.ok);
    QCOMPARE(f.goods("A"), (QVariantList{8.0, 7.25})); // (50 + 240) / 40
    const StockDocument d = f.doc(StockMode::Return, {line("A", "甲", 9.5, 10)});
    QCOMPARE(d.number, QStringLiteral("CT202612170001"));
    QVERIFY(saveStockDocument(f.shop, d).outcome.ok);
    const tp::Recordset h = f.db().query("select * from transinfo where transcode='CT202612170001'");
    QCOMPARE(h.str("transtype"), QStringLiteral("采购退货"));
    // A return turns the signs of a purchase round: the money is positive, the quantity in the
    // line negative and inoutflag -1.
    QCOMPARE(h.num("transmoney"), 95.0);
    QCOMPARE(h.integer("inoutflag"), -1);
    QCOMPARE(details(f.db(), "CT202612170001"),
             (QList<QVariantList>{{"A", 9.5, 0.0, 1.0, 9.5, -10.0, 95.0}}));
    // (40 x 7.25 - 95) / 30 = 6.5; the return's price becomes the last purchase price.
    QCOMPARE(f.goods("A"), (QVariantList{9.5, 6.5}));
    QCOMPARE(f.stock("A"), 30.0);

    // Two lines of A in one return: the second starts from the stock and cost the first left,
    // (30 x 6.5 - 60) / 20 = 6.75, then (20 x 6.75 - 10) / 15 = 8.3333.
    QVERIFY(
        saveStockDocument(f.shop, f.doc(StockMode::Return, {line("A", "甲", 6, 10), line("a", "甲", 2, 5)}))
            .outcome.ok);
    // 125 / 15 is 8.33333..., so the expected value also fixes the rounding of the cost price to
    // four decimals. The purchase price 2 is that of the last line, although it was entered as a.
    QCOMPARE(f.goods("A"), (QVariantList{2.0, 8.3333}));
    QCOMPARE(f.stock("A"), 15.0);
}

void TestStockDocument::returnCheckedPerGoodsOverAllLines_data()
{
    // An empty refusal stands for a document that must be saved, so this one column supplies both
    // the expected text and the expected ok flag.
    QTest::addColumn<QList<StockLine>>("lines");
    QTest::addColumn<QString>("refusal"); // empty: saved
    // A has 10 in stock.
    QTest::newRow("two lines of 6 against 10, ids in two cases")
        << QList<StockLine>{line("A", "甲", 5, 6), line("a", "甲", 5, 6)} << "【甲】库存不足，停止退货！";
    QTest::newRow("one line of 11") << QList<StockLine>{line("A", "甲", 5, 11)}
                                    << "【甲】库存不足，停止退货！";
    QTest::newRow("goods without any lines")
        << QList<StockLine>{line("A", "甲", 5, 1), line("B", "乙", 1, 1)} << "【乙】库存不足，停止退货！";
    QTest::newRow("exactly the stock over two lines")
        << QList<StockLine>{line("A", "甲", 5, 4), line("a", "甲", 5, 6)} << "";
}

// The stock check has to add up the quantities per goods, ignoring case, before it compares. Two
// lines of 6 would each fit into a stock of 10, but together they ask for 12 and must be refused;
// 4 + 6 = 10 just fits.
void TestStockDocument::returnCheckedPerGoodsOverAllLines()
{
    QFETCH(QList<StockLine>, lines);
    QFETCH(QString, refusal);
    Fixture f;
    const StockSaveResult r = saveStockDocument(f.shop, f.doc(StockMode::Return, lines));
    QCOMPARE(r.outcome.ok, refusal.isEmpty());
    QCOMPARE(r.outcome.text, refusal);
    if (refusal.isEmpty()) {
        QCOMPARE(f.stock("A"), 0.0);
        QCOMPARE(f.goods("A"), (QVariantList{5.0, 5.0})); // nothing left: the return's unit price
        return;
    }
    // In the row where only B is short, line A would pass by itself, so these checks also show
    // that a refusal for one line keeps the others from being stored.
    QCOMPARE(f.count("transinfo"), 1);
    QCOMPARE(f.count("transdetail"), 1);
    QCOMPARE(f.goods("A"), (QVariantList{5.0, 5.0}));
    QCOMPARE(f.goods("B"), (QVariantList{0.0, 0.0}));
}

void TestStockDocument::errorInsideTheSaveRollsEverythingBack()
{
    Fixture f;
    // Line A is inserted before B, so the trigger strikes when part of the document is already
    // written. In SQLite raise(abort) undoes only the failing statement; the earlier rows
    // disappear only if the save rolls back its transaction.
    f.db().execScript("create trigger fail_b before insert on transdetail when new.goodsid='B' "
                      "begin select raise(abort, 'disk trouble'); end");
    const StockDocument d = f.doc(StockMode::Purchase, {line("A", "甲", 6, 10), line("B", "乙", 2, 1)});
    QVERIFY_THROWS_EXCEPTION(tp::DbError, saveStockDocument(f.shop, d));
    // A transaction left open would take in the writes that follow, among them the second attempt
    // below.
    QVERIFY(!f.db().inTransaction());
    QCOMPARE(f.count("transinfo"), 1);
    QCOMPARE(f.count("transdetail"), 1);
    QCOMPARE(f.goods("A"), (QVariantList{5.0, 5.0}));
    // Saved again once the trouble is gone: the same number is still free.
    f.db().execScript("drop trigger fail_b");
    // The same document object is saved again with its old number, which works only if the failed
    // attempt left no header behind. The cost is then (10 x 5 + 60) / 20 = 5.5.
    QVERIFY(saveStockDocument(f.shop, d).outcome.ok);
    QCOMPARE(f.goods("A"), (QVariantList{6.0, 5.5}));
}

// Whichever read of the save fails (a damaged page, an I/O error), the purchase is either stored
// with the right average cost or not stored at all, and it is never reported as saved when a
// read failed.
void TestStockDocument::failedReadInsideTheSaveRollsBack()
{
    using tp::test::FailingVfs;
    // Has to come before the Fixture, because an SQLite connection keeps the file layer it was
    // opened with.
    FailingVfs::install();
    Fixture f; // opened through the failing file layer, disarmed
    int failedSaves = 0;
    // n is the number of reads let through before reads start to fail, so each round moves the
    // failure one read further into the save. The loop ends with the first save that meets no
    // failed read; 10000 is only a cap against running forever.
    for (int n = 0; n < 10000; ++n) {
        f.dir.startDataModule();
        f.db().execScript(QStringLiteral("PRAGMA shrink_memory")); // the save reads its pages from the file
        // Taken anew after the restart of the data module in place of f.shop, so the operator has
        // to be set again.
        tp::Shop shop = tp::currentShop();
        shop.operatorId = QStringLiteral("007");
        // Built before the failure is armed, since looking up the number also reads the database
        // and must neither fail nor use up some of the n reads.
        const StockDocument d = f.doc(StockMode::Purchase, {line("A", "甲", 15, 10)});
        FailingVfs::reads = 0;
        FailingVfs::failReadsAfter(n);
        // Stays false when the save throws, so an exception and a refused outcome are judged alike
        // below: neither may leave a trace.
        bool saved = false;
        try {
            saved = saveStockDocument(shop, d).outcome.ok;
        } catch (const tp::DbError&) {
        }
        const bool readFailed = FailingVfs::readFailures > 0;
        // Must be disarmed before the checks, which read the same database and would fail
        // themselves.
        FailingVfs::disarm();
        f.dir.startDataModule();
        QVERIFY(!f.db().inTransaction());
        if (readFailed) {
            ++failedSaves;
            QVERIFY2(!saved, qPrintable(QString::number(n)));
            QCOMPARE(f.count("transinfo"), 1);
            QCOMPARE(f.count("transdetail"), 1);
            QCOMPARE(f.goods("A"), (QVariantList{5.0, 5.0}));
        } else {
            QVERIFY(saved);
            QCOMPARE(f.goods("A"), (QVariantList{15.0, 10.0})); // 10 at 5 and 10 at 15
            // Without this the test would pass even if the failing layer never took effect and the
            // very first save went through.
            QVERIFY(failedSaves > 0);
            return;
        }
    }
    QFAIL("no save went through"); // a clean save comes once n passes its reads
}

void TestStockDocument::numbering()
{
    Fixture f;
    const QDate other(2026, 12, 18);
    QCOMPARE(nextStockDocNo(tp::dataModuleConnection(), StockMode::Purchase, kToday),
             QStringLiteral("CG202612170001"));
    QCOMPARE(nextStockDocNo(tp::dataModuleConnection(), StockMode::Purchase, other),
             QStringLiteral("CG202612180001"));
    // stockIn serves here to plant headers under chosen numbers. It also brings A to 13 pieces,
    // enough for the return of 1 further down.
    f.stockIn("A", 1, "CG202612170001");
    f.stockIn("A", 1, "CG202612170003");
    f.stockIn("A", 1, "XS2612171030001"); // other prefixes do not count
    // Two numbers of the day (0002 was deleted): the count points at 0003, which is held.
    QCOMPARE(nextStockDocNo(tp::dataModuleConnection(), StockMode::Purchase, kToday),
             QStringLiteral("CG202612170004"));
    QCOMPARE(nextStockDocNo(tp::dataModuleConnection(), StockMode::Return, kToday),
             QStringLiteral("CT202612170001"));
    // The date is part of the prefix that is counted, so the numbers of the 17th leave the 18th at
    // 0001.
    QCOMPARE(nextStockDocNo(tp::dataModuleConnection(), StockMode::Purchase, other),
             QStringLiteral("CG202612180001"));
    StockDocument d = f.doc(StockMode::Return, {line("A", "甲", 1, 1)});
    d.date = other;
    // doc() drew the number for kToday, so it has to be drawn again once the date is changed; the
    // number does not follow the date by itself.
    d.number = nextStockDocNo(tp::dataModuleConnection(), StockMode::Return, other);
    QVERIFY(saveStockDocument(f.shop, d).outcome.ok);
    // The document's date with the time of saving.
    QCOMPARE(f.db().scalar("select transdate from transinfo where transcode='CT202612180001'").toString(),
             QStringLiteral("2026-12-18 10:30:15"));
}

void TestStockDocument::saveRefusals_data()
{
    QTest::addColumn<QString>("supplierName");
    QTest::addColumn<QString>("supplierId");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("noLines");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QString sup = "btnSupplier", num = "edtNO", none;
    // A blank supplier name is refused even though a valid id comes with it.
    QTest::newRow("no supplier") << "  "
                                 << "S001"
                                 << "CG1" << false << "请选择供应商！" << sup;
    // With no id the typed name has to match a whole supplier name. 华南 is only the beginning of
    // 华南食品 and is refused.
    QTest::newRow("typed name of no supplier")
        << "华南"
        << ""
        << "CG1" << false << "没有名为【华南】的供应商，请选择供应商！" << sup;
    QTest::newRow("no lines") << "华南食品"
                              << "S001"
                              << "CG1" << true << "没有要保存的业务数据！" << none;
    QTest::newRow("blank number") << "华南食品"
                                  << "S001"
                                  << "  " << false << "请填写单据编号！" << num;
    QTest::newRow("number held") << "华南食品"
                                 << "S001"
                                 << "CG202611010001" << false << "单据编号已存在，请更换！" << num;
    // The number is compared without its outer blanks and without regard to case, so this one
    // collides with the seeded CG202611010001.
    QTest::newRow("number held, other case")
        << "华南食品"
        << "S001"
        << " cg202611010001 " << false << "单据编号已存在，请更换！" << num;
    // The one row that is saved: the empty id is filled in from the name, giving S002. CG1 also
    // shows that a typed number need not follow the CG-date-count pattern.
    QTest::newRow("typed name of one supplier") << "东方百货"
                                                << ""
                                                << "CG1" << false << "" << none;
}

void TestStockDocument::saveRefusals()
{
    QFETCH(QString, supplierName);
    QFETCH(QString, supplierId);
    QFETCH(QString, number);
    QFETCH(bool, noLines);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Fixture f;
    StockDocument d = f.doc(StockMode::Purchase, {line("A", "甲", 6, 1)});
    d.supplierName = supplierName;
    d.supplierId = supplierId;
    d.number = number;
    if (noLines)
        d.lines.clear();
    const StockSaveResult r = saveStockDocument(f.shop, d);
    QCOMPARE(r.outcome.text, message);
    QCOMPARE(r.outcome.focus, focus);
    QCOMPARE(r.outcome.ok, message.isEmpty());
    if (r.outcome.ok) {
        QCOMPARE(f.db().scalar("select csid from transinfo where transcode='CG1'").toString(),
                 QStringLiteral("S002"));
        return;
    }
    QCOMPARE(f.count("transinfo"), 1);
    QCOMPARE(f.count("transdetail"), 1);
    QCOMPARE(f.goods("A"), (QVariantList{5.0, 5.0}));
}

void TestStockDocument::addLine_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("qty");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Every ordered comparison with NaN is false, so a test such as qty <= 0 alone would let it
    // through; the row for it guards against that.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QString goods = "edtGoodsID", qtyF = "cneNum", priceF = "atceInprice", none;
    QTest::newRow("blank goods") << "  " << 1.0 << 1.0 << "请选择商品！" << goods;
    QTest::newRow("unknown goods") << "NOPE" << 1.0 << 1.0 << "对不起，商品编号不存在！" << goods;
    QTest::newRow("quantity 0") << "A" << 1.0 << 0.0 << "数量必须大于0！" << qtyF;
    QTest::newRow("negative quantity") << "A" << 1.0 << -3.0 << "数量必须大于0！" << qtyF;
    QTest::newRow("quantity not a number") << "A" << 1.0 << nan << "数量必须大于0！" << qtyF;
    QTest::newRow("quantity too large") << "A" << 1.0 << 1e12 << "数量太大！" << qtyF;
    // The quantity 1e6 is accepted by itself; it is the product 1e12 that is refused. The focus
    // still goes to the quantity field.
    QTest::newRow("amount too large") << "A" << 1e6 << 1e6 << "金额太大！" << qtyF;
    QTest::newRow("negative price") << "A" << -0.01 << 1.0 << "进价不能小于0！" << priceF;
    QTest::newRow("infinite price") << "A" << qInf() << 1.0 << "进价不能小于0！" << priceF;
    QTest::newRow("price 0") << "A" << 0.0 << 2.0 << "" << none;
    // addStockLine takes stopped and non-stock goods, while the findStockGoods search leaves them
    // out. The blanks around X check that the id is trimmed.
    QTest::newRow("stopped goods are taken") << " X " << 1.5 << 3.0 << "" << none;
    QTest::newRow("non-stock goods are taken") << "S" << 1.5 << 3.0 << "" << none;
}

void TestStockDocument::addLine()
{
    QFETCH(QString, id);
    QFETCH(double, price);
    QFETCH(double, qty);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    Fixture f;
    QList<StockLine> lines;
    // The name, unit and spec passed in are kept, trimmed, in the line: goods A ends up as 名 here,
    // not as the 甲 of its goods record.
    const StockLineResult r = addStockLine(f.db(), lines, id, " 名 ", " 个 ", " 规 ", price, qty);
    QCOMPARE(r.outcome.text, message);
    QCOMPARE(r.outcome.focus, focus);
    QCOMPARE(r.outcome.ok, message.isEmpty());
    // A refused line must leave the list as it was.
    QCOMPARE(lines.size(), message.isEmpty() ? 1 : 0);
    if (r.outcome.ok) {
        QCOMPARE(lines[0].goodsid, id.trimmed());
        QCOMPARE(lines[0].goodsname, QStringLiteral("名"));
        QCOMPARE(lines[0].spec, QStringLiteral("规"));
        QCOMPARE(lines[0].totalmoney, tp::roundMoney(price * qty));
    }
}

// The id a finds the line of A regardless of case, and its quantity is added: 3 + 1.5 = 4.5. The
// new price 9.99 is dropped and the amount worked out again from the first price.
void TestStockDocument::mergeKeepsTheFirstPrice()
{
    Fixture f;
    QList<StockLine> lines;
    QVERIFY(addStockLine(f.db(), lines, "A", "甲", "个", "", 2.35, 3).outcome.ok);
    QVERIFY(addStockLine(f.db(), lines, "B", "乙", "个", "", 1, 1).outcome.ok);
    const StockLineResult r = addStockLine(f.db(), lines, "a", "甲", "个", "", 9.99, 1.5);
    QVERIFY(r.merged);
    QCOMPARE(r.row, 0);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].goodsid, QStringLiteral("A"));
    QCOMPARE(lines[0].inprice, 2.35);
    QCOMPARE(lines[0].incount, 4.5);
    QCOMPARE(lines[0].totalmoney, 10.575); // 4.5 x 2.35
    // 10.575 + 1 for the line of B; the third decimal of the amount has to survive the rounding.
    QCOMPARE(stockTotal(lines), 11.575);
}

void TestStockDocument::goodsEntry_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("id") << "1001" << false << QStringList{"1001"};
    // Matches the start of both 6901 and 6902. The ids are compared as a list, so A has to come
    // before B.
    QTest::newRow("barcode part") << "690" << false << QStringList{"A", "B"};
    QTest::newRow("short code, any case") << " jia " << false << QStringList{"A"};
    QTest::newRow("name") << "乙" << false << QStringList{"B"};
    // TY is the short code of X and FW that of S, so these searches come back empty because of the
    // flags and not for lack of a match.
    QTest::newRow("stopped goods are not found") << "TY" << false << QStringList{};
    QTest::newRow("non-stock goods are not found") << "FW" << false << QStringList{};
    // An exact search ignores case too and returns the id as stored, A for a.
    QTest::newRow("exact id") << "a" << true << QStringList{"A"};
    QTest::newRow("exact id of stopped goods") << "X" << true << QStringList{};
}

void TestStockDocument::goodsEntry()
{
    QFETCH(QString, text);
    QFETCH(bool, exact);
    QFETCH(QStringList, found);
    Fixture f;
    const tp::Recordset rs = findStockGoods(f.db(), text, exact);
    QStringList ids;
    for (rs.first(); !rs.eof(); rs.next())
        ids << rs.str("goodsid");
    QCOMPARE(ids, found);
    if (!found.isEmpty())
        QCOMPARE(rs.fieldNames(), QStringList({"goodsid", "goodsname", "unit", "spec", "inprice"}));
}

void TestStockDocument::importGoodWorkbook()
{
    Fixture f;
    QList<StockLine> lines{line("B", "乙", 1, 1)}; // lines already there stay
    StockImportResult r = importStockLines(f.db(), fixture("good_purchase.xls"), lines);
    QVERIFY(r.outcome.ok);
    QCOMPARE(r.outcome.text, QStringLiteral("导入完成！"));
    QCOMPARE(r.outcome.kind, tp::MsgIcon::Information);
    QVERIFY(r.supplierFound);
    QCOMPARE(r.supplierId, QStringLiteral("S001"));
    QCOMPARE(r.supplierName, QStringLiteral("华南食品"));
    // Counts only the lines this import brought in, while the list also holds the line of B from
    // before, hence 3 against 4.
    QCOMPARE(r.added, 3);
    QCOMPARE(lines.size(), 4);
    // Each row of the sheet becomes a line of its own. addStockLine would have folded the last row
    // into A and lost its price of 7.
    const QList<QVariantList> want{{"B", "乙", 1.0, 1.0, 1.0},
                                   {"A", "甲", 6.0, 10.0, 60.0},
                                   {"1001", "数字编号", 2.5, 4.0, 10.0},
                                   {"a", "甲", 7.0, 1.5, 10.5}}; // not merged with A
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE((QVariantList{lines[i].goodsid, lines[i].goodsname, lines[i].inprice, lines[i].incount,
                               lines[i].totalmoney}),
                 want[i]);
    QCOMPARE(lines[1].unit, QStringLiteral("个"));
    QCOMPARE(lines[1].spec, QStringLiteral("规格"));
    // An import only fills the list; nothing reaches the database until the document is saved.
    QCOMPARE(f.count("transinfo"), 1);

    // A sheet named after no supplier leaves the supplier alone; columns are found by title.
    lines.clear();
    r = importStockLines(f.db(), fixture("other_order.xls"), lines);
    QVERIFY(r.outcome.ok);
    QVERIFY(!r.supplierFound);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].totalmoney, 6.0);
}

void TestStockDocument::importStops_data()
{
    // Rows are counted from the top of the sheet with the titles as row 1, so a fault in row 4
    // leaves rows 2 and 3 as the two lines kept. Row 0 stands for a file that could not be read at
    // all.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("message"); // the start of it
    QTest::addColumn<int>("row");
    QTest::newRow("unknown goods id")
        << "unknown_goods.xls" << 2 << "导入出错，该商品编号不存在！--第[4]条错误。" << 4;
    QTest::newRow("price not a number") << "bad_price.xls" << 1 << "错误：“单价”列的“六元”不是数字(3)" << 3;
    // The cell text itself holds %1. With chained QString::arg calls a later argument would
    // replace it, so the message has to show the cell unchanged.
    QTest::newRow("a cell holding %1")
        << "percent_quantity.xls" << 1 << "错误：“数量”列的“十%1箱”不是数字(3)" << 3;
    QTest::newRow("quantity 0") << "zero_quantity.xls" << 1 << "错误：数量必须大于0！(3)" << 3;
    QTest::newRow("negative price") << "negative_price.xls" << 0 << "错误：进价不能小于0！(2)" << 2;
    QTest::newRow("missing column") << "missing_column.xls" << 0 << "错误：工作表“Sheet1”中没有“数量”列。(2)"
                                    << 2;
    QTest::newRow("truncated file") << "truncated.xls" << 0 << "错误：" << 0;
    QTest::newRow("random bytes") << "random.xls" << 0 << "错误：" << 0;
    QTest::newRow("no such file") << "nothing_here.xls" << 0 << "错误：" << 0;
}

void TestStockDocument::importStops()
{
    QFETCH(QString, file);
    QFETCH(int, kept);
    QFETCH(QString, message);
    QFETCH(int, row);
    Fixture f;
    QList<StockLine> lines;
    const StockImportResult r = importStockLines(f.db(), fixture(file), lines);
    QVERIFY(!r.outcome.ok);
    // The import stops at the first bad row, and the lines read before it stay in the list.
    QCOMPARE(r.added, kept);
    QCOMPARE(lines.size(), kept);
    QCOMPARE(r.failedRow, row);
    QCOMPARE(r.outcome.kind, tp::MsgIcon::Error);
    QVERIFY2(r.outcome.text.startsWith(message), qPrintable(r.outcome.text));
    // For an unreadable file only the prefix 错误： is fixed. As it has 3 characters, the whole text
    // must be longer than 7, which rules out a message without a reason.
    if (row == 0)
        QVERIFY(r.outcome.text.size() > message.size() + 4); // says why
    QCOMPARE(f.count("transinfo"), 1);
    QCOMPARE(f.count("transdetail"), 1);
    QCOMPARE(f.goods("A"), (QVariantList{5.0, 5.0}));
}

// Supplies main(), which runs the slots. The moc file included after it holds the meta-object code
// that Q_OBJECT needs when the class is declared in a .cpp file.
QTEST_MAIN(TestStockDocument)
#include "test_stockdocument.moc"
