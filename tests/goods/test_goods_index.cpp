#include "Connection.h"
#include "GoodsCatalog.h"
#include "GoodsIndex.h"
#include "Promotions.h"
#include "Shop.h"
#include "StockDocument.h"
#include "TestSupport.h"
#include "TextIndex.h"

#include <QtTest>
#include <sqlcipher/sqlite3.h>

using tp::goods::GoodsColumns;
using tp::goods::GoodsFilter;
using tp::goods::GoodsIdMatch;
using tp::goods::GoodsIndex;

// The in-memory goods index answers what the lookup statement answers: the same ids in the
// same order and the same count, also after the program's own goods writes and after a
// write by another connection.
class TestGoodsIndex : public QObject
{
    Q_OBJECT
private slots:
    void answersAsTheStatement();
    void answersAsTheWindowsStatements();
    void followsTheProgramsWrites();
    void followsTheGoodsEditorsWrites();
    void seesAnotherConnectionsWrites();
    void takesTheWorkersBuildOver();
    void buildsGiveWayToTheStart();
    void letsGoOfThePagesReadOnceBuilt();
    void keepsItsBuildForTheNextStart();
    void startsNoBuildInsideATransaction();
    void readsTheTableWhenTheKeptBuildIsBad();
    void answersAWholeCodeBeforeTheBuild();
};

namespace
{

// A few thousand goods whose texts overlap in the ways the till meets: codes that occur
// inside barcodes, letters of both cases, Chinese names, stopped and non-stock goods, empty
// and missing columns, and texts holding LIKE's wildcards.
void fillShop(tp::Connection& db)
{
    const QStringList names = {QStringLiteral("伊利牛奶"),   QStringLiteral("蒙牛酸奶"),
                               QStringLiteral("Coca Cola"),  QStringLiteral("百事可乐"),
                               QStringLiteral("Ärger Bier"), QStringLiteral("50%折扣装"),
                               QStringLiteral("a_b 组合")};
    const QStringList specs = {QStringLiteral("250ml"), QStringLiteral("1L"), QStringLiteral("箱"),
                               QString()};
    db.begin();
    for (int i = 0; i < 3000; ++i) {
        const QString id =
            (i % 5 == 0 ? QStringLiteral("AB%1") : QStringLiteral("%1")).arg(i, 5, 10, QLatin1Char('0'));
        const QString barcode = QStringLiteral("69%1").arg(i * 7 % 10000, 11, 10, QLatin1Char('0'));
        const QVariant spec =
            specs.at(i % specs.size()).isEmpty() ? QVariant() : QVariant(specs.at(i % specs.size()));
        db.exec(
            QStringLiteral("insert into goodsinfo(goodsid,goodsname,gjianma,barcode,spec,isstop,isingoods) "
                           "values(:id,:nm,:jm,:bc,:sp,:st,:ig)"),
            {id, names.at(i % names.size()) + QString::number(i % 13),
             i % 3 ? QStringLiteral("YLNN") : QString(), barcode, spec, i % 11 == 0 ? 1 : 0,
             i % 4 == 0 ? 0 : 1});
    }
    db.commit();
}

const QStringList kInputs = {QStringLiteral("00042"),      QStringLiteral("0042"),  QStringLiteral("6900000"),
                             QStringLiteral("ab"),         QStringLiteral("AB0"),   QStringLiteral("ylnn"),
                             QStringLiteral("YlNn"),       QStringLiteral("牛奶"),  QStringLiteral("可乐"),
                             QStringLiteral("coca cola"),  QStringLiteral("ärger"), QStringLiteral("Ärger"),
                             QStringLiteral("250ML"),      QStringLiteral("%"),     QStringLiteral("50%"),
                             QStringLiteral("_"),          QStringLiteral("a_b"),   QString(),
                             QStringLiteral("zzz-no-such")};

GoodsIdMatch byStatement(tp::Connection& db, const QString& text, GoodsFilter filter, int limit,
                         GoodsColumns columns = GoodsColumns::Lookup)
{
    QVariantList params;
    for (int i = 0; i < tp::goods::goodsMatchColumnCount(columns); ++i)
        params << QLatin1Char('%') + text + QLatin1Char('%');
    GoodsIdMatch out;
    const tp::Recordset rs =
        db.query(tp::goods::goodsMatchStatement(filter, columns), params + QVariantList{limit});
    for (int r = 0; r < rs.rowCount(); ++r)
        out.ids << tp::nocaseKey(rs.value(r, 0).toString());
    out.total = db.scalar(tp::goods::goodsCountStatement(filter, columns), params).toInt();
    return out;
}

QStringList folded(const QStringList& ids)
{
    QStringList out;
    for (const QString& id : ids)
        out << tp::nocaseKey(id);
    return out;
}

// Every input, every filter, a full page with its count and the cashier's two ids.
void compareAll(tp::Connection& db, const char* when)
{
    GoodsIndex& index = GoodsIndex::of(db);
    for (const QString& text : kInputs) {
        const bool wildcard =
            text.contains(QLatin1Char('%')) || text.contains(QLatin1Char('_')) || text.contains(QChar(0));
        for (GoodsFilter filter : {GoodsFilter::All, GoodsFilter::NotStopped, GoodsFilter::NotStoppedStock}) {
            const QString where =
                QStringLiteral("%1: \"%2\", filter %3").arg(QLatin1String(when), text).arg(int(filter));
            const GoodsIdMatch want = byStatement(db, text, filter, 200);
            const std::optional<GoodsIdMatch> page = index.match(text, filter, 200, true);
            QVERIFY2(page.has_value() != wildcard, qPrintable(where));
            const GoodsIdMatch got = page ? *page : tp::goods::matchGoods(db, text, filter, 200, true);
            QVERIFY2(folded(got.ids) == want.ids, qPrintable(where));
            QVERIFY2(got.total == want.total,
                     qPrintable(where + QStringLiteral(" total %1 / %2").arg(got.total).arg(want.total)));

            const GoodsIdMatch two = tp::goods::matchGoods(db, text, filter, 2, false);
            QVERIFY2(folded(two.ids) == want.ids.mid(0, 2), qPrintable(where));
        }
    }
}

} // namespace

void TestGoodsIndex::answersAsTheStatement()
{
    tp::test::TestProgramDir dir;
    fillShop(dir.db());
    GoodsIndex::of(dir.db()).buildNow();
    QCOMPARE(GoodsIndex::of(dir.db()).size(), 3000);
    compareAll(dir.db(), "built");
}

// The purchase window and the promotion editor look in four columns (no spec) and leave out
// goods whose stopped flag is not 0 (also those without one): through the index they find
// exactly what their own statements find.
void TestGoodsIndex::answersAsTheWindowsStatements()
{
    tp::test::TestProgramDir dir;
    tp::Connection& db = dir.db();
    fillShop(db);
    db.exec(QStringLiteral("update goodsinfo set isstop=null where goodsid like '%7'"));
    GoodsIndex& index = GoodsIndex::of(db);
    index.buildNow();
    tp::Shop shop{db, {}, QStringLiteral("000")};
    auto ids = [](const tp::Recordset& rs) {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r)
            out << rs.value(r, rs.fieldIndex(QStringLiteral("goodsid"))).toString();
        return out;
    };
    for (const QString& text : kInputs) {
        const bool wildcard = tp::needsStatement(text);
        for (GoodsFilter filter : {GoodsFilter::Active, GoodsFilter::ActiveStock}) {
            const QString where = QStringLiteral("\"%1\", filter %2").arg(text).arg(int(filter));
            const GoodsIdMatch want = byStatement(db, text, filter, 200, GoodsColumns::Entry);
            const std::optional<GoodsIdMatch> page =
                index.match(text, filter, 200, true, GoodsColumns::Entry);
            QVERIFY2(page.has_value() != wildcard, qPrintable(where));
            if (page) {
                QVERIFY2(folded(page->ids) == want.ids, qPrintable(where));
                QCOMPARE(page->total, want.total);
            }
        }
        // The windows' lookups against their statements as written before the index; only a
        // wildcard sends them to a statement that scans.
        int scans = 0;
        db.setStatementObserver([&](const QString& sql, const QVariantList&) {
            if (sql.contains(QLatin1String(" like ")))
                ++scans;
        });
        const QStringList stock = ids(tp::goods::findStockGoods(db, text, false));
        const QStringList promoted = ids(tp::goods::promotionGoodsByText(shop, text));
        db.setStatementObserver({});
        QVERIFY2((scans > 0) == wildcard, qPrintable(text));
        const QString pattern = QLatin1Char('%') + text.trimmed() + QLatin1Char('%');
        const QVariantList four{pattern, pattern, pattern, pattern};
        QCOMPARE(stock, ids(db.query(
                            QStringLiteral("select goodsid from goodsinfo where isingoods=1 and isstop=0 and "
                                           "(goodsid like :gid or barcode like :bc or goodsname like :gn or "
                                           "gjianma like :jm) order by goodsid limit 2"),
                            four)));
        QCOMPARE(promoted, ids(db.query(QStringLiteral(
                                            "select goodsid from goodsinfo where (goodsid like :cid or "
                                            "goodsname like :cn or gjianma like :jm or barcode like :bc) and "
                                            "isstop=0 order by goodsid limit 2"),
                                        four)));
    }
    // A text found only in the size column (规格) is not found by them.
    QCOMPARE(index.match(QStringLiteral("250ml"), GoodsFilter::Active, 2, false, GoodsColumns::Entry)->total,
             0);
    QVERIFY(index.match(QStringLiteral("250ml"), GoodsFilter::Active, 2, false)->total > 0);
}

void TestGoodsIndex::followsTheProgramsWrites()
{
    tp::test::TestProgramDir dir;
    tp::Connection& db = dir.db();
    fillShop(db);
    GoodsIndex& index = GoodsIndex::of(db);
    index.buildNow();

    // An add, an edit, an id change and a delete, each told to the index.
    db.exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,barcode,isstop,isingoods) "
                           "values('ZZ1','新到牛奶','6900000042999',0,1)"));
    index.changed(QStringLiteral("ZZ1"));
    db.exec(QStringLiteral("update goodsinfo set goodsname='Coca Light', isstop=1 where goodsid='00001'"));
    index.changed(QStringLiteral("00001"));
    db.exec(QStringLiteral("update goodsinfo set goodsid='ab99999' where goodsid='AB00005'"));
    index.changed(QStringLiteral("AB00005"));
    index.changed(QStringLiteral("ab99999"));
    db.exec(QStringLiteral("delete from goodsinfo where goodsid='00042'"));
    index.changed(QStringLiteral("00042"));
    compareAll(db, "after writes");
    QCOMPARE(index.size(), 3000);

    // A change told inside its transaction is read only once the transaction is over: a
    // rollback leaves the goods as they were.
    db.begin();
    db.exec(QStringLiteral("update goodsinfo set goodsname='临时牛奶' where goodsid='00002'"));
    index.changed(QStringLiteral("00002"));
    QVERIFY(!index.match(QStringLiteral("临时"), GoodsFilter::All, 2, false).has_value());
    db.rollback();
    compareAll(db, "after a rollback");
    QCOMPARE(index.match(QStringLiteral("临时"), GoodsFilter::All, 2, false)->total, 0);
}

// The goods editor's writes tell the index: an add, an edit with an id change, a delete and
// a category stopped as a whole are answered from the index at once.
void TestGoodsIndex::followsTheGoodsEditorsWrites()
{
    tp::test::TestProgramDir dir;
    tp::Connection& db = dir.db();
    fillShop(db);
    db.exec(
        QStringLiteral("insert into goodscategory(categoryid,category,parentid) values('01','饮料','0')"));
    GoodsIndex& index = GoodsIndex::of(db);
    index.buildNow();
    tp::Shop shop{db, {}, QStringLiteral("000")};

    tp::goods::GoodsInput in;
    in.categoryText = QStringLiteral("饮料");
    in.gcid = QStringLiteral("01");
    in.goodsid = QStringLiteral("N1");
    in.goodsname = QStringLiteral("新品牛奶");
    in.barcode = QStringLiteral("6911111111111");
    in.saleprice = 5;
    QVERIFY(tp::goods::addGoods(shop, in).ok);
    compareAll(db, "after an add");
    QCOMPARE(index.match(QStringLiteral("新品"), GoodsFilter::All, 2, false)->total, 1);

    in.goodsname = QStringLiteral("改名酸奶");
    QVERIFY(tp::goods::updateGoods(shop, in, {QStringLiteral("N1"), true, QStringLiteral("N2"), true}).ok);
    compareAll(db, "after an edit with an id change");
    QCOMPARE(folded(index.match(QStringLiteral("改名"), GoodsFilter::All, 2, false)->ids),
             QStringList{tp::nocaseKey(QStringLiteral("N2"))});

    QVERIFY(tp::goods::deleteGoods(shop, QStringLiteral("N2")).ok);
    compareAll(db, "after a delete");

    db.exec(QStringLiteral("update goodsinfo set gcid='01' where goodsid like '000%'"));
    index.invalidate();
    index.buildNow();
    tp::goods::setCategoryGoodsFlag(shop, QStringLiteral("01"), tp::goods::CategoryFlag::Stopped);
    QTRY_VERIFY(index.match(QStringLiteral("000"), GoodsFilter::NotStopped, 2, false).has_value());
    compareAll(db, "after a category stopped");
}

void TestGoodsIndex::seesAnotherConnectionsWrites()
{
    tp::test::TestProgramDir dir;
    tp::Connection& db = dir.db();
    fillShop(db);
    GoodsIndex& index = GoodsIndex::of(db);
    index.buildNow();
    QVERIFY(index.match(QStringLiteral("牛奶"), GoodsFilter::All, 2, false).has_value());

    tp::Connection other;
    other.open(dir.dbPath(), dir.dbKey());
    other.exec(QStringLiteral(
        "insert into goodsinfo(goodsid,goodsname,isstop,isingoods) values('X1','外来牛奶',0,1)"));
    other.exec(QStringLiteral("update goodsinfo set gjianma='QTXX' where goodsid='00003'"));
    other.exec(QStringLiteral("delete from goodsinfo where goodsid='00007'"));

    // The change is seen at once: the index is built again, and the next lookup waits for it.
    QVERIFY(!index.match(QStringLiteral("牛奶"), GoodsFilter::All, 2, false).has_value());
    QCOMPARE(folded(tp::goods::matchGoods(db, QStringLiteral("外来"), GoodsFilter::All, 2, false).ids),
             QStringList{tp::nocaseKey(QStringLiteral("X1"))});
    QTRY_VERIFY(index.isReady());
    compareAll(db, "after another connection's writes");
    QCOMPARE(folded(index.match(QStringLiteral("外来"), GoodsFilter::All, 2, false)->ids),
             QStringList{tp::nocaseKey(QStringLiteral("X1"))});
}

// The index is built on a connection of its own in a worker thread and handed over when the
// event loop hears it is finished, or to a lookup made meanwhile, which waits for it; inside a
// transaction the statement answers. No write made during the build is lost.
void TestGoodsIndex::takesTheWorkersBuildOver()
{
    tp::test::TestProgramDir dir;
    tp::Connection& db = dir.db();
    fillShop(db);
    GoodsIndex& index = GoodsIndex::of(db);
    index.startBuilding();
    QVERIFY(!index.isReady());
    // A write while the build runs is not lost, whichever slice read its row.
    db.exec(QStringLiteral("update goodsinfo set goodsname='半途牛奶' where goodsid='02999'"));
    // Inside a transaction the lookup does not wait (the program may hold the lock the
    // worker's reads wait for).
    db.begin();
    QVERIFY(!index.match(QStringLiteral("半途"), GoodsFilter::All, 2, false).has_value());
    QCOMPARE(tp::goods::matchGoods(db, QStringLiteral("半途"), GoodsFilter::All, 2, false).ids.size(), 1);
    db.commit();
    QVERIFY(!index.isReady());
    // Outside it, the lookup waits for the worker and answers from the index it built.
    const std::optional<GoodsIdMatch> waited =
        index.match(QStringLiteral("半途"), GoodsFilter::All, 2, false);
    QVERIFY(waited.has_value());
    QCOMPARE(waited->total, 1);
    QVERIFY(index.isReady());
    compareAll(db, "handed over from the worker");
    // The handover the event loop was told of finds the build taken.
    QTest::qWait(50);
    QVERIFY(index.isReady());
    compareAll(db, "after the event loop's handover");

    // Another connection's write while the worker reads: built again.
    index.invalidate();
    index.startBuilding();
    tp::Connection other;
    other.open(dir.dbPath(), dir.dbKey());
    other.exec(QStringLiteral(
        "insert into goodsinfo(goodsid,goodsname,isstop,isingoods) values('X2','途中牛奶',0,1)"));
    // A lookup meanwhile waits for the build, finds it out of date and is answered by the
    // statement while the worker builds again.
    QCOMPARE(tp::goods::matchGoods(db, QStringLiteral("途中"), GoodsFilter::All, 2, false).ids.size(), 1);
    QTRY_VERIFY(index.isReady());
    compareAll(db, "built again after another connection's write");
    QCOMPARE(index.match(QStringLiteral("途中"), GoodsFilter::All, 2, false)->total, 1);

    // A closed connection drops its index (and its worker); the next one starts empty.
    index.invalidate();
    index.startBuilding();
    dir.stopDataModule();
    dir.startDataModule();
    QVERIFY(!GoodsIndex::of(dir.db()).isReady());
}

// While the start holds the processor the worker's build waits, from the table or from the kept
// file; a lookup made meanwhile does not wait for the hold but lets the build go on.
void TestGoodsIndex::buildsGiveWayToTheStart()
{
    tp::test::TestProgramDir dir;
    fillShop(dir.db());
    for (const bool kept : {false, true}) {
        dir.stopDataModule();
        dir.startDataModule();
        GoodsIndex& index = GoodsIndex::of(dir.db());
        {
            const tp::TextIndex::BuildsGiveWay hold;
            index.startBuilding();
            QTest::qWait(100); // far below the hold's own limit of a second
            QVERIFY(!index.isReady());
            if (!kept) {
                const std::optional<GoodsIdMatch> m =
                    index.match(QStringLiteral("牛奶"), GoodsFilter::All, 2, false);
                QVERIFY(m.has_value());
                QVERIFY(index.isReady());
                compareAll(dir.db(), "taken over during a hold");
                continue;
            }
        }
        QTRY_VERIFY(index.isReady());
        QVERIFY(index.fromSnapshot());
        compareAll(dir.db(), "read from the kept file after a hold");
    }
}

// The statement that answers while the index builds reads the goods table into the
// connection's page cache, as does a build through the connection itself; once the index
// answers, those pages are not kept.
void TestGoodsIndex::letsGoOfThePagesReadOnceBuilt()
{
    tp::test::TestProgramDir dir;
    tp::Connection& db = dir.db();
    fillShop(db);
    const auto cacheBytes = [&db] {
        int used = 0, highwater = 0;
        sqlite3_db_status(db.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highwater, 0);
        return used;
    };
    sqlite3_db_release_memory(db.handle());
    const int empty = cacheBytes();
    GoodsIndex& index = GoodsIndex::of(db);
    QCOMPARE(tp::goods::matchGoods(db, QStringLiteral("zzz-no-such"), GoodsFilter::All, 2, true).total, 0);
    QVERIFY(!index.isReady());
    const int scanned = cacheBytes();
    QVERIFY2(scanned > empty + 100 * 1024, qPrintable(QString::number(scanned)));
    QTRY_VERIFY(index.isReady());
    QVERIFY2(cacheBytes() <= empty, qPrintable(QStringLiteral("%1 / %2").arg(cacheBytes()).arg(empty)));

    // Built at once through this connection: what the build read is not kept either.
    index.buildNow();
    QVERIFY2(cacheBytes() <= empty, qPrintable(QStringLiteral("%1 / %2").arg(cacheBytes()).arg(empty)));
}

namespace
{

// The program started again on the same shop: the index built on its worker as at the start.
void startAgain(tp::test::TestProgramDir& dir, bool& fromSnapshot)
{
    dir.stopDataModule();
    dir.startDataModule();
    GoodsIndex& index = GoodsIndex::of(dir.db());
    index.startBuilding();
    QTRY_VERIFY(index.isReady());
    fromSnapshot = index.fromSnapshot();
}

} // namespace

// A worker's build is kept beside the database; the next start reads it while no write
// changed what it holds, and reads the table again after one that did, whoever wrote.
void TestGoodsIndex::keepsItsBuildForTheNextStart()
{
    tp::test::TestProgramDir dir;
    fillShop(dir.db());
    const QString kept = tp::TextIndex::snapshotPath(dir.dbPath(), "goodsinfo");
    bool fromSnapshot = true;
    startAgain(dir, fromSnapshot);
    QVERIFY(!fromSnapshot);
    QVERIFY(QFile::exists(kept));
    startAgain(dir, fromSnapshot);
    QVERIFY(fromSnapshot);
    compareAll(dir.db(), "read from the kept build");

    // Writes of what the index does not hold keep it.
    dir.db().exec(QStringLiteral("update goodsinfo set saleprice=9.5, inprice=3 where goodsid='00042'"));
    startAgain(dir, fromSnapshot);
    QVERIFY(fromSnapshot);

    const char* const writes[] = {
        "insert into goodsinfo(goodsid,goodsname,isstop,isingoods) values('N1','新到牛奶',0,1)",
        "delete from goodsinfo where goodsid='00007'",
        "update goodsinfo set goodsid='R0042' where goodsid='00042'",
        "update goodsinfo set goodsname='改名可乐' where goodsid='00003'",
        "update goodsinfo set gjianma='GMKL' where goodsid='00004'",
        "update goodsinfo set barcode='6911111111111' where goodsid='00006'",
        "update goodsinfo set spec='2L' where goodsid='00008'",
        "update goodsinfo set isstop=1 where goodsid='00009'",
        "update goodsinfo set isingoods=0 where goodsid='00011'",
    };
    for (const char* write : writes) {
        const QString sql = QString::fromUtf8(write);
        // Another connection's write, as another program on the shop's file makes it.
        {
            tp::Connection other;
            other.open(dir.dbPath(), dir.dbKey());
            other.exec(sql);
        }
        startAgain(dir, fromSnapshot);
        QVERIFY2(!fromSnapshot, write);
        compareAll(dir.db(), write);
        startAgain(dir, fromSnapshot);
        QVERIFY2(fromSnapshot, write);
        compareAll(dir.db(), write);
    }
}

// A kept file that was cut short or altered is not read: the table is, and the file is
// written again.
void TestGoodsIndex::readsTheTableWhenTheKeptBuildIsBad()
{
    tp::test::TestProgramDir dir;
    fillShop(dir.db());
    const QString kept = tp::TextIndex::snapshotPath(dir.dbPath(), "goodsinfo");
    bool fromSnapshot = true;
    startAgain(dir, fromSnapshot);
    QFile file(kept);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray good = file.readAll();
    file.close();
    QVERIFY(good.size() > 3000);

    QByteArray altered = good;
    altered[altered.size() / 2] = char(altered.at(altered.size() / 2) ^ 1);
    const std::pair<const char*, QByteArray> cases[] = {
        {"cut short", good.left(good.size() - 10)},
        {"cut at a piece", good.left(good.size() / 2)},
        {"empty", QByteArray()},
        {"altered", altered},
    };
    for (const auto& [what, content] : cases) {
        QVERIFY(QFile::remove(kept));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        startAgain(dir, fromSnapshot);
        QVERIFY2(!fromSnapshot, what);
        compareAll(dir.db(), what);
        startAgain(dir, fromSnapshot);
        QVERIFY2(fromSnapshot, what);
    }
}

// A write of many goods in one transaction makes the index let go of its rows; a lookup in
// that transaction is answered by the statement and starts no build (the worker would read
// the goods as they were before the transaction, without the rows it wrote so far).
void TestGoodsIndex::startsNoBuildInsideATransaction()
{
    tp::test::TestProgramDir dir;
    tp::Connection& db = dir.db();
    fillShop(db);
    GoodsIndex& index = GoodsIndex::of(db);
    index.buildNow();
    db.begin();
    for (int i = 0; i < 5000; ++i)
        db.exec(QStringLiteral(
                    "insert into goodsinfo(goodsid,goodsname,isstop,isingoods) values(:id,'批量牛奶',0,1)"),
                {QStringLiteral("T%1").arg(i, 5, 10, QLatin1Char('0'))});
    QVERIFY(!index.match(QStringLiteral("批量"), GoodsFilter::All, 2, false).has_value());
    QCOMPARE(tp::goods::matchGoods(db, QStringLiteral("批量"), GoodsFilter::All, 2, true).total, 5000);
    // Time for a worker, had one started, to read the goods and hand them over.
    QTest::qWait(1000);
    db.exec(QStringLiteral(
        "insert into goodsinfo(goodsid,goodsname,isstop,isingoods) values('T9','批量最后',0,1)"));
    db.commit();
    QTRY_VERIFY(index.match(QStringLiteral("批量"), GoodsFilter::All, 2, false).has_value());
    QCOMPARE(index.match(QStringLiteral("批量"), GoodsFilter::All, 2, true)->total, 5001);
    compareAll(db, "after a transaction of many goods");
}

// A goods code or barcode scanned before the index is built is answered at once, without
// waiting for the build, and as the index answers it: a code no other goods item holds by its
// own row, one that another item's name or barcode holds by the first two rows (the cashier
// opens the picker). What the kept shared codes cannot answer waits for the build.
void TestGoodsIndex::answersAWholeCodeBeforeTheBuild()
{
    tp::test::TestProgramDir dir;
    fillShop(dir.db());
    dir.db().exec(
        QStringLiteral("insert into goodsinfo(goodsid,goodsname,barcode,isstop,isingoods) values"
                       "('G77','鲜奶','6977000000001',0,1), ('H1','买g77送赠品','6977000000002',0,1),"
                       "('K5','奶粉','6977000000003',0,1), ('X9','奶片','k5',0,1)"));
    // Short codes: one no other goods item holds, one inside another's name, one inside another's
    // spec (codes are compared without regard to ASCII case, stored upper and typed lower).
    dir.db().exec(
        QStringLiteral("insert into goodsinfo(goodsid,goodsname,gjianma,spec,barcode,isstop,isingoods) values"
                       "('R1','燕京啤酒','YJPJ',null,'6977000000004',0,1),"
                       "('Q1','青岛啤酒','QDPJ',null,'6977000000005',0,0),"
                       "('Q2','qdpj礼盒','LHZ',null,'6977000000006',0,1),"
                       "('S1','散装糖','SZT',null,'6977000000007',1,1),"
                       "('S2','冰糖','BT','SZT-500g','6977000000008',0,1)"));
    bool fromSnapshot = true;
    startAgain(dir, fromSnapshot); // the table read: the rows kept, then their shared codes
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tp::TextIndex::codesPath(dir.dbPath(), "goodsinfo")), 120000);

    struct Case {
        const char* text;
        GoodsFilter filter;
        int limit;
        bool countAll;
        GoodsColumns columns;
        bool atOnce;
    };
    const Case cases[] = {
        {"6977000000001", GoodsFilter::All, 2, false, GoodsColumns::Lookup, true}, // a barcode alone
        {"6900000000007", GoodsFilter::All, 2, true, GoodsColumns::Lookup, true},  // counted: one
        {"G77", GoodsFilter::All, 2, false, GoodsColumns::Lookup, true},           // in another's name
        {"g77", GoodsFilter::All, 1, false, GoodsColumns::Lookup, true},
        {"K5", GoodsFilter::All, 2, false, GoodsColumns::Lookup, true},    // another's barcode, case apart
        {"00042", GoodsFilter::All, 2, false, GoodsColumns::Lookup, true}, // inside a barcode
        {"00042", GoodsFilter::All, 2, true, GoodsColumns::Lookup, false}, // every match counted
        {"00042", GoodsFilter::NotStopped, 2, false, GoodsColumns::Lookup, true}, // both kept rows meet it
        {"6900000000077", GoodsFilter::NotStopped, 2, false, GoodsColumns::Lookup, true}, // stopped
        {"6900000000077", GoodsFilter::All, 2, false, GoodsColumns::Entry, true},
        {"6977000000003", GoodsFilter::ActiveStock, 2, false, GoodsColumns::Entry, true},
        {"yjpj", GoodsFilter::All, 2, false, GoodsColumns::Lookup, true},         // a short code alone
        {"yjpj", GoodsFilter::ActiveStock, 2, false, GoodsColumns::Entry, true},  // under a filter
        {"qdpj", GoodsFilter::All, 2, false, GoodsColumns::Lookup, true},         // in another's name
        {"QDPJ", GoodsFilter::ActiveStock, 2, false, GoodsColumns::Entry, false}, // shared, filtered
        {"szt", GoodsFilter::All, 2, false, GoodsColumns::Lookup, true},          // in another's spec
        {"szt", GoodsFilter::All, 2, false, GoodsColumns::Entry, false},          // spec not asked
        {"YLNN", GoodsFilter::All, 2, false, GoodsColumns::Lookup, true},         // two of many
        {"ylnn", GoodsFilter::All, 2, true, GoodsColumns::Lookup, false},         // many, counted
        {"ylnn", GoodsFilter::All, 2, false, GoodsColumns::Entry, true},   // both held in a column asked
        {"牛奶", GoodsFilter::All, 2, false, GoodsColumns::Lookup, false}, // no code
        {"zzz-no-such", GoodsFilter::All, 2, false, GoodsColumns::Lookup, false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        dir.stopDataModule();
        dir.startDataModule();
        GoodsIndex& index = GoodsIndex::of(dir.db());
        std::optional<GoodsIdMatch> got;
        {
            // The start holds the processor: the worker's build waits. Every other case has what
            // the first lookup reads opened beforehand, as the start does.
            const tp::TextIndex::BuildsGiveWay hold;
            if ((&c - cases) % 2 == 0)
                index.prepareCodes();
            index.startBuilding();
            got = index.match(text, c.filter, c.limit, c.countAll, c.columns);
            QVERIFY2(got.has_value(), c.text);
            const QString where =
                QStringLiteral("%1, filter %2, columns %3").arg(text).arg(int(c.filter)).arg(int(c.columns));
            QVERIFY2((index.codeAnswers() == 1) == c.atOnce, qPrintable(where));
            QVERIFY2(!index.isReady() == c.atOnce, qPrintable(where)); // without taking the build over
        }
        GoodsIdMatch want = byStatement(dir.db(), text, c.filter, c.limit, c.columns);
        if (!c.countAll)
            want.total = int(want.ids.size());
        QCOMPARE(folded(got->ids), want.ids);
        QCOMPARE(got->total, want.total);
        QTRY_VERIFY(index.isReady());
        QCOMPARE(folded(index.match(text, c.filter, c.limit, c.countAll, c.columns)->ids), want.ids);
    }
    // Each code column is looked up through an index of its own, without regard to ASCII case
    // (a scan would read every goods item at the first scan).
    for (const int column : {0, 2, 3}) {
        const QByteArray sql = GoodsIndex::of(dir.db()).codeLookupSql(column);
        const tp::Recordset plan =
            dir.db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + QString::fromUtf8(sql), {QString()});
        QStringList details;
        for (plan.first(); !plan.eof(); plan.next())
            details << plan.str(QStringLiteral("detail"));
        QVERIFY2(details.join(' ').contains(QLatin1String("USING")) &&
                     !details.join(' ').startsWith(QLatin1String("SCAN")),
                 qPrintable(details.join(" | ")));
    }
    // The cashier's lookup of a text many goods hold, before the index is in: the statement
    // finds its first two in its first rows, without waiting for the build.
    {
        dir.stopDataModule();
        dir.startDataModule();
        GoodsIndex& index = GoodsIndex::of(dir.db());
        const tp::TextIndex::BuildsGiveWay hold;
        index.startBuilding();
        const GoodsIdMatch got =
            tp::goods::matchGoods(dir.db(), QStringLiteral("牛奶"), GoodsFilter::All, 2, false);
        QVERIFY(!index.isReady());
        GoodsIdMatch want = byStatement(dir.db(), QStringLiteral("牛奶"), GoodsFilter::All, 2);
        QCOMPARE(folded(got.ids), want.ids);
        QCOMPARE(got.total, 2);
    }
    // The shared codes and the cases' expectations hold as meant.
    QCOMPARE(byStatement(dir.db(), QStringLiteral("G77"), GoodsFilter::All, 2).ids,
             QStringList({"g77", "h1"}));
    QCOMPARE(byStatement(dir.db(), QStringLiteral("K5"), GoodsFilter::All, 2).ids, QStringList({"k5", "x9"}));
    QCOMPARE(byStatement(dir.db(), QStringLiteral("qdpj"), GoodsFilter::All, 2).ids,
             QStringList({"q1", "q2"}));
    QCOMPARE(byStatement(dir.db(), QStringLiteral("szt"), GoodsFilter::All, 2).ids,
             QStringList({"s1", "s2"}));
    QCOMPARE(byStatement(dir.db(), QStringLiteral("yjpj"), GoodsFilter::All, 2).total, 1);
    QCOMPARE(byStatement(dir.db(), QStringLiteral("6900000000007"), GoodsFilter::All, 2).total, 1);
    QCOMPARE(byStatement(dir.db(), QStringLiteral("6900000000077"), GoodsFilter::NotStopped, 2).total, 0);

    // A write since the codes were kept (here after they were opened for the first scan): the
    // table's token is another, so nothing is answered from them until they are kept again.
    dir.stopDataModule();
    dir.startDataModule();
    GoodsIndex& index = GoodsIndex::of(dir.db());
    index.prepareCodes();
    dir.db().exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,isstop,isingoods) "
                                 "values('Z1','含6977000000001',0,1)"));
    index.startBuilding();
    const std::optional<GoodsIdMatch> got =
        index.match(QStringLiteral("6977000000001"), GoodsFilter::All, 2, false);
    QVERIFY(got.has_value());
    QCOMPARE(index.codeAnswers(), 0);
    QCOMPARE(folded(got->ids), QStringList({"g77", "z1"}));
}

QTEST_MAIN(TestGoodsIndex)
#include "test_goods_index.moc"
