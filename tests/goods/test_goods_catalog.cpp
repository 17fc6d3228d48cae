/*
 * Runs the goods catalogue calls against a database of their own and checks both what they return
 * and what they leave in the tables. Each test builds a Fixture, which seeds three categories and
 * offers direct inserts, so no test depends on rows of another. Rows come in through addGoods when
 * its checks are the subject, and through Fixture::goods or Fixture::category when a state just
 * has to exist. List queries are built first and then run through Fixture::ids, so the expected
 * values are plain lists of goods ids. Tests of refusals also read the tables afterwards, because
 * an error message alone does not show that nothing was written.
 */
#include "GoodsCatalog.h"
#include "GoodsSearch.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::goods;

namespace
{

// Database, clock and shop of one test, with helpers that write and read around the functions
// under test. Every test, and every data row of a data-driven one, makes a new one.
struct Fixture {
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock{QDateTime(QDate(2024, 5, 14), QTime(10, 0))};
    // Members are initialised in the order they are declared, and this initialiser calls dir.db(),
    // so dir has to stay above shop. Destruction runs the other way round, so shop goes before
    // dir.
    tp::Shop shop{dir.db(), {}, QStringLiteral("007")};

    // Seeds G01 with its child G0101, and G02 beside it; parent "0" marks the top level. The id
    // carries the tree as well: a child's id is its parent's id plus two digits.
    Fixture()
    {
        category(QStringLiteral("G01"), QStringLiteral("食品"), QStringLiteral("0"));
        category(QStringLiteral("G0101"), QStringLiteral("饮料"), QStringLiteral("G01"));
        category(QStringLiteral("G02"), QStringLiteral("日用"), QStringLiteral("0"));
    }
    tp::Connection& db() { return dir.db(); }
    // Inserts without going through the category rules, so tests can store ids such as "G_1" or
    // "G0'1" that do not have the usual digits.
    void category(const QString& id, const QString& name, const QString& parent)
    {
        db().exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values(:a,:b,:c)"),
                  {id, name, parent});
    }
    // Inserts without the checks of addGoods, so gcid may name a category that has no row. The
    // lowest price saleprice3 is fixed at 1, and barcode and short code are "69" and "SP" before
    // the id: item 3000 gets 693000 and SP3000, which lets a search text hit one of these columns
    // alone.
    void goods(const QString& id, const QString& gcid, double price = 10, bool stop = false,
               bool special = false)
    {
        db().exec(QStringLiteral(
                      "insert into goodsinfo(goodsid,goodsname,gcid,saleprice,saleprice3,isstop,istjgoods,"
                      "barcode,gjianma) values(:a,:b,:c,:d,1,:e,:f,:g,:h)"),
                  {id, QStringLiteral("商品") + id, gcid, price, stop ? 1 : 0, special ? 1 : 0,
                   QStringLiteral("69") + id, QStringLiteral("SP") + id});
    }
    QVariant scalar(const QString& sql, const QVariantList& p = {}) { return db().scalar(sql, p); }
    // Every row of the tables an id change touches, as text, to compare before and after.
    QString snapshot()
    {
        QString out;
        // A table name cannot be a bound parameter, so it is put into the text; it comes from this
        // constant list only. Ordering by rowid keeps the text comparable between two calls.
        for (const char* t : {"goodsinfo", "transdetail", "tmptransdetail", "goodsactionlog"}) {
            tp::Recordset rs =
                db().query(QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(t)));
            for (rs.first(); !rs.eof(); rs.next())
                for (int c = 0; c < rs.fieldCount(); ++c)
                    out += tp::variantText(rs.value(rs.recNo(), c)) + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
        return out;
    }
    // Runs a built statement as a subquery with its own parameters, so any query with a goodsid
    // column will do. The outer sort gives the expected lists a fixed order, which also means the
    // order of the statement itself is not checked.
    QStringList ids(const tp::Statement& q)
    {
        QStringList out;
        tp::Recordset rs =
            db().query(QStringLiteral("select goodsid from (%1) order by goodsid").arg(q.sql), q.params);
        for (rs.first(); !rs.eof(); rs.next())
            out << rs.str(QStringLiteral("goodsid"));
        return out;
    }
};

// A complete input that addGoods accepts as it stands when the id is not blank and is free. Tests
// change single fields of it, so a refusal can be traced to that field. The lowest price of 3 lies
// under the sale price of 3.5.
GoodsInput input(const QString& id, const QString& gcid = QStringLiteral("G0101"))
{
    GoodsInput in;
    in.categoryText = QStringLiteral("饮料");
    in.gcid = gcid;
    in.goodsid = id;
    // The blanks around the name are deliberate: addWritesEveryColumnAndRefusesATakenId expects
    // the stored name without them.
    in.goodsname = QStringLiteral(" 可乐 ");
    // Computed from the name with its blanks; the stored code is still expected to be KL.
    in.gjianma = shortCodeOf(in.goodsname);
    in.unit = QStringLiteral("瓶");
    in.inprice = 2;
    in.saleprice = 3.5;
    in.costprice = 2.2;
    in.saleprice3 = 3;
    return in;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data is not a test itself but fills
// the table for the slot of the same name, which then runs once per row.
class TestGoodsCatalog : public QObject
{
    Q_OBJECT

private slots:
    // The first row breaks three rules at once and each of the next two repairs one of them, so
    // the message shows which check comes first: category, then id, then lowest price.
    void inputChecksInOrder_data()
    {
        QTest::addColumn<QString>("categoryText");
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("lowest");
        // An empty message stands for an input that is accepted.
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no category first")
            << ""
            << "" << 9.0 << "请选择商品类别！" << QStringLiteral("fcTreeCombo1");
        QTest::newRow("then the id") << "饮料"
                                     << "  " << 9.0 << "请填写商品编号！" << QStringLiteral("edtGoodsid");
        // 3.51 is one cent above the sale price of 3.5 that input() sets, the smallest step that
        // has to be refused.
        QTest::newRow("lowest above price")
            << "饮料"
            << "A1" << 3.51 << "商品最低售价不能大于商品售价！" << QStringLiteral("LowestPrice");
        // 3.5 against 3.5: the limit itself is allowed, only a higher lowest price is refused.
        QTest::newRow("lowest equal passes") << "饮料"
                                             << "A1" << 3.5 << "" << QString();
        QTest::newRow("lowest 0 passes") << "饮料"
                                         << "A1" << 0.0 << "" << QString();
    }
    void inputChecksInOrder()
    {
        QFETCH(QString, categoryText);
        QFETCH(QString, id);
        QFETCH(double, lowest);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        Fixture f;
        GoodsInput in = input(id);
        in.categoryText = categoryText;
        in.saleprice3 = lowest;
        const tp::Outcome r = addGoods(f.shop, in);
        QCOMPARE(r.ok, message.isEmpty());
        QCOMPARE(r.text, message);
        QCOMPARE(r.focus, focus);
        // The fixture starts without goods, so a refused input must leave 0 rows and an accepted
        // one exactly 1.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from goodsinfo")).toInt(),
                 message.isEmpty() ? 1 : 0);
    }

    void goodsPointsWithinTheNumberLimit()
    {
        Fixture f;
        GoodsInput in = input(QStringLiteral("A1"));
        // A double cannot hold 9223372036854775807 exactly; the literal becomes
        // 9223372036854775808, one more than a signed 64-bit integer can store. The check
        // therefore has to happen on the double, before any conversion.
        in.integral = 9223372036854775807.0;
        const tp::Outcome r = addGoods(f.shop, in);
        QCOMPARE(r.text, QStringLiteral("商品积分太大！"));
        QCOMPARE(r.focus, QStringLiteral("cneIntegral"));
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from goodsinfo")).toInt(), 0);
    }

    void addWritesEveryColumnAndRefusesATakenId()
    {
        Fixture f;
        // The id is passed with blanks and looked up as 'A1' below, so it must be trimmed before
        // it is stored.
        QVERIFY(addGoods(f.shop, input(QStringLiteral(" A1 "))).ok);
        tp::Recordset rs = f.db().query(QStringLiteral("select * from goodsinfo where goodsid='A1'"));
        QCOMPARE(rs.rowCount(), 1);
        QCOMPARE(rs.str(QStringLiteral("goodsname")), QStringLiteral("可乐"));
        QCOMPARE(rs.str(QStringLiteral("gjianma")), QStringLiteral("KL"));
        QCOMPARE(rs.str(QStringLiteral("gcid")), QStringLiteral("G0101"));
        QCOMPARE(rs.num(QStringLiteral("costprice")), 2.2);
        QCOMPARE(rs.num(QStringLiteral("saleprice3")), 3.0);
        // input() does not set this field, so 1 is what a new item gets when the caller says
        // nothing about it.
        QCOMPARE(rs.integer(QStringLiteral("isingoods")), 1);

        GoodsInput again = input(QStringLiteral("a1")); // ids compare without regard to case
        // A different name makes sure that the id alone causes the refusal, and it would show up
        // in the stored row if the second add had overwritten the first.
        again.goodsname = QStringLiteral("别的");
        const tp::Outcome r = addGoods(f.shop, again);
        QVERIFY(!r.ok);
        QCOMPARE(r.text, QStringLiteral("此商品编号已存在！"));
        QCOMPARE(r.focus, QStringLiteral("edtGoodsid"));
        QCOMPARE(f.scalar(QStringLiteral("select goodsname from goodsinfo")).toString(),
                 QStringLiteral("可乐"));
        // The name is stored as 可乐; the trailing blank in the question must not hide the match.
        QVERIFY(goodsNameExists(f.shop, QStringLiteral("可乐 ")));
        QVERIFY(!goodsNameExists(f.shop, QStringLiteral("雪碧")));

        // Barcodes may repeat.
        GoodsInput same = input(QStringLiteral("A2"));
        same.barcode = QStringLiteral("6900");
        QVERIFY(addGoods(f.shop, same).ok);
        // A3 shares not only the barcode but also the name with A2, and both share the name with
        // A1. Only the id has to be unique.
        same.goodsid = QStringLiteral("A3");
        QVERIFY(addGoods(f.shop, same).ok);
    }

    // Saves the same input twice and changes nothing but writeCost in between, so the cost may
    // stay at 2.2 after the first save and must become 9 after the second. The other columns are
    // written even with the flag off.
    void editWritesColumnsAndCostByItsFlag()
    {
        Fixture f;
        QVERIFY(addGoods(f.shop, input(QStringLiteral("A1"))).ok);
        GoodsInput in = input(QStringLiteral("A1"), QStringLiteral("G02"));
        in.goodsname = QStringLiteral("雪碧");
        in.gjianma = shortCodeOf(in.goodsname);
        in.costprice = 9;
        in.isstop = true;
        // The fields are the id the item is stored under, whether the id changes, and the new id.
        // With the flag false the new id can stay empty.
        GoodsEdit edit{QStringLiteral("A1"), false, QString()};
        edit.writeCost = false;
        QVERIFY(updateGoods(f.shop, in, edit).ok);
        tp::Recordset rs = f.db().query(QStringLiteral("select * from goodsinfo"));
        QCOMPARE(rs.str(QStringLiteral("goodsname")), QStringLiteral("雪碧"));
        QCOMPARE(rs.str(QStringLiteral("gjianma")), QStringLiteral("XB"));
        QCOMPARE(rs.str(QStringLiteral("gcid")), QStringLiteral("G02"));
        QCOMPARE(rs.integer(QStringLiteral("isstop")), 1);
        QCOMPARE(rs.num(QStringLiteral("costprice")), 2.2); // flag 0: left as stored
        edit.writeCost = true;
        QVERIFY(updateGoods(f.shop, in, edit).ok);
        QCOMPARE(f.scalar(QStringLiteral("select costprice from goodsinfo")).toDouble(), 9.0);
    }

    // The id is a key shared by four tables, so a change has to reach all of them or sales lines,
    // hung bills and promotions would lose their item. One row per table is enough to see it.
    void idChangeMovesLinesHungBillsAndPromotions()
    {
        Fixture f;
        f.goods(QStringLiteral("OLD"), QStringLiteral("G01"));
        f.db().exec(QStringLiteral("insert into transdetail(transcode,goodsid,num) values('XS1','OLD',1)"));
        f.db().exec(
            QStringLiteral("insert into tmptransdetail(transcode,goodsid,amount) values('GD1','OLD',2)"));
        f.db().exec(QStringLiteral("insert into goodsactionlog(goodsid,actionbegin,actionend,actionprice) "
                                   "values('OLD','2024-05-01','2024-05-31',5)"));
        GoodsInput in = input(QStringLiteral("OLD"), QStringLiteral("G01"));
        in.costprice = 7;
        // The new id has blanks on both sides and must arrive as NEW. writeCost is left at its
        // default here, and the cost check at the end shows that the default writes the cost.
        GoodsEdit edit{QStringLiteral("OLD"), true, QStringLiteral(" NEW ")};
        QVERIFY(updateGoods(f.shop, in, edit).ok);
        for (const char* t : {"goodsinfo", "transdetail", "tmptransdetail", "goodsactionlog"}) {
            QCOMPARE(
                f.scalar(QStringLiteral("select count(*) from %1 where goodsid='NEW'").arg(QLatin1String(t)))
                    .toInt(),
                1);
            // Counting the old id as well tells a move from a copy, which would satisfy the count
            // above.
            QCOMPARE(
                f.scalar(QStringLiteral("select count(*) from %1 where goodsid='OLD'").arg(QLatin1String(t)))
                    .toInt(),
                0);
        }
        // The cost is written on the goods item under its new id.
        QCOMPARE(f.scalar(QStringLiteral("select costprice from goodsinfo where goodsid='NEW'")).toDouble(),
                 7.0);
    }

    // Takes a snapshot of all four tables and compares it after each refusal. The input also
    // carries another category and name than the stored row, so a column update that came before
    // the refusal would be noticed.
    void refusedOrFailingIdChangeLeavesEverything()
    {
        Fixture f;
        f.goods(QStringLiteral("OLD"), QStringLiteral("G01"));
        f.goods(QStringLiteral("TAKEN"), QStringLiteral("G01"));
        f.db().exec(QStringLiteral("insert into transdetail(transcode,goodsid,num) values('XS1','OLD',1)"));
        f.db().exec(
            QStringLiteral("insert into tmptransdetail(transcode,goodsid,amount) values('GD1','OLD',2)"));
        f.db().exec(QStringLiteral(
            "insert into goodsactionlog(goodsid,actionbegin,actionend) values('OLD','a','b')"));
        const QString before = f.snapshot();
        GoodsInput in = input(QStringLiteral("OLD"), QStringLiteral("G02"));
        in.goodsname = QStringLiteral("改过的名称");

        // The other item is stored as TAKEN; asking for it in lower case must still count as a
        // collision.
        tp::Outcome r = updateGoods(f.shop, in, {QStringLiteral("OLD"), true, QStringLiteral("taken")});
        QCOMPARE(r.text, QStringLiteral("此商品编号已存在！"));
        QCOMPARE(r.focus, QStringLiteral("ZemLabeledEdit1"));
        QCOMPARE(f.snapshot(), before);

        // Blanks alone are no new id, even though the text is not empty.
        r = updateGoods(f.shop, in, {QStringLiteral("OLD"), true, QStringLiteral("  ")});
        QCOMPARE(r.text, QStringLiteral("请填写商品新编号！"));
        QCOMPARE(f.snapshot(), before);

        // Makes the move fail in one of its tables. In SQLite raise(abort) takes back just the
        // statement that hit the trigger; what earlier statements of the transaction wrote stays
        // until a rollback, and the snapshot below checks that this rollback happens.
        f.db().execScript(QStringLiteral("create trigger stop_move before update on tmptransdetail "
                                         "begin select raise(abort,'写入失败'); end"));
        r = updateGoods(f.shop, in, {QStringLiteral("OLD"), true, QStringLiteral("NEW")});
        QVERIFY(!r.ok);
        QVERIFY(r.text.contains(QStringLiteral("写入失败")));
        QCOMPARE(f.snapshot(), before); // the column update is undone with the move
        // A transaction left open here would take the later statements of this connection into it.
        QVERIFY(!f.db().inTransaction());

        // Another letter case of its own id is no collision.
        f.db().execScript(QStringLiteral("drop trigger stop_move"));
        // The trigger has to be gone first, because this change updates tmptransdetail too.
        QVERIFY(updateGoods(f.shop, in, {QStringLiteral("OLD"), true, QStringLiteral("old")}).ok);
        // Ids compare without regard to case, so without the binary collation a row still spelled
        // OLD would be counted as well.
        QCOMPARE(
            f.scalar(QStringLiteral("select count(*) from transdetail where goodsid='old' collate binary"))
                .toInt(),
            1);
    }

    // SOLD has a bill line, HUNG a line on a hung bill and FREE nothing but a promotion. The first
    // two block the delete; a promotion does not and is removed together with its item.
    void deleteRules()
    {
        Fixture f;
        for (const char* id : {"SOLD", "HUNG", "FREE"})
            f.goods(QLatin1String(id), QStringLiteral("G01"));
        f.db().exec(QStringLiteral("insert into transdetail(transcode,goodsid,num) values('JH1','SOLD',1)"));
        f.db().exec(
            QStringLiteral("insert into tmptransdetail(transcode,goodsid,amount) values('GD1','HUNG',2)"));
        f.db().exec(QStringLiteral(
            "insert into goodsactionlog(goodsid,actionbegin,actionend) values('FREE','a','b')"));
        // A second promotion, on an item that stays, shows whether deleting FREE removes more than
        // its own promotion.
        f.db().exec(QStringLiteral(
            "insert into goodsactionlog(goodsid,actionbegin,actionend) values('SOLD','a','b')"));
        for (const char* id : {"SOLD", "HUNG"}) {
            const tp::Outcome r = deleteGoods(f.shop, QLatin1String(id));
            QCOMPARE(r.text, QStringLiteral("此商品已使用，不能删除！"));
        }
        QVERIFY(deleteGoods(f.shop, QStringLiteral("FREE")).ok);
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from goodsinfo where goodsid in ('SOLD','HUNG')"))
                     .toInt(),
                 2);
        // The count above finds both used items; a total of 2 on top of it means that FREE is
        // gone.
        QCOMPARE(f.scalar(QStringLiteral("select count(*) from goodsinfo")).toInt(), 2);
        // group_concat joins all remaining ids, so plain SOLD proves that exactly one promotion
        // row is left.
        QCOMPARE(f.scalar(QStringLiteral("select group_concat(goodsid) from goodsactionlog")).toString(),
                 QStringLiteral("SOLD"));
    }

    // Six goods are chosen so that each filter separates them: 2300 is stopped, 4000 has no
    // category row, and 5000 sits in a category whose id merely begins like G01.
    void listQueries()
    {
        Fixture f;
        f.goods(QStringLiteral("1234"), QStringLiteral("G01"));
        f.goods(QStringLiteral("2000"), QStringLiteral("G0101"));
        f.goods(QStringLiteral("2300"), QStringLiteral("G0101"), 10, true);
        f.goods(QStringLiteral("3000"), QStringLiteral("G02"));
        f.goods(QStringLiteral("4000"), QStringLiteral("G99"));  // its category is gone
        f.goods(QStringLiteral("5000"), QStringLiteral("G011")); // an odd id of an older database
        f.category(QStringLiteral("G011"), QStringLiteral("旧"), QStringLiteral("0"));

        const QString all = categoryPattern(QString(), false);
        // 2300 is missing because it is stopped, and 4000 because its category G99 does not exist.
        QCOMPARE(f.ids(goodsListQuery(QString(), all, GoodsState::Active)),
                 QStringList({"1234", "2000", "3000", "5000"}));
        QCOMPARE(f.ids(goodsListQuery(QString(), all, GoodsState::Stopped)), QStringList({"2300"}));
        // Five of the six: an item without a category row stays out in every state, not just among
        // the active ones.
        QCOMPARE(f.ids(goodsListQuery(QString(), all, GoodsState::All)).size(), 5);
        // The text may stand anywhere: it is in the middle of 1234 and at the start of 2300.
        QCOMPARE(f.ids(goodsListQuery(QStringLiteral("23"), all, GoodsState::All)),
                 QStringList({"1234", "2300"}));
        // In the search text "_" does stand for any one character: 2_0 fits the 200 in 2000 and
        // the 230 in 2300. Category ids are treated differently, see categoryIdsAreNeverPatterns.
        QCOMPARE(f.ids(goodsListQuery(QStringLiteral("2_0"), all, GoodsState::All)),
                 QStringList({"2000", "2300"}));
        // SP30 occurs only in a short code and 69123 only in a barcode, so these two lines prove
        // that both columns are searched.
        QCOMPARE(f.ids(goodsListQuery(QStringLiteral("SP30"), all, GoodsState::All)), QStringList({"3000"}));
        QCOMPARE(f.ids(goodsListQuery(QStringLiteral("69123"), all, GoodsState::All)), QStringList({"1234"}));

        // A parent selects its subtree, a leaf itself only.
        QCOMPARE(categoryPattern(QStringLiteral("G01"), true), QStringLiteral("G01%"));
        // The subtree goes by the beginning of the id and not by parentid, so 5000 in G011 belongs
        // to it although G011 is stored as a top-level category. 2300 is left out as stopped.
        QCOMPARE(f.ids(goodsListQuery(QString(), QStringLiteral("G01%"), GoodsState::Active)),
                 QStringList({"1234", "2000", "5000"}));
        QCOMPARE(f.ids(goodsListQuery(QString(), categoryPattern(QStringLiteral("G0101"), false),
                                      GoodsState::Active)),
                 QStringList({"2000"}));
        // The tree click lists stopped goods as well, whatever the text.
        QCOMPARE(f.ids(categoryGoodsQuery(QStringLiteral("G0101"))), QStringList({"2000", "2300"}));
        tp::Recordset rs =
            f.db().query(goodsListQuery(QString(), QStringLiteral("G02"), GoodsState::All).sql,
                         goodsListQuery(QString(), QStringLiteral("G02"), GoodsState::All).params);
        QCOMPARE(rs.str(QStringLiteral("category")), QStringLiteral("日用"));
    }

    // Guards the speed of the list: the category filter has to be a range on gcid that SQLite can
    // seek in the index. Wrapping the column in a function, for example, would give the same rows
    // but scan them all.
    void categoryFilterSeeksTheCategoryIndex()
    {
        Fixture f;
        const tp::Statement q = goodsListQuery(QString(), QStringLiteral("G01%"), GoodsState::Active);
        const tp::Recordset plan = f.db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.params);
        QStringList lines;
        for (plan.first(); !plan.eof(); plan.next())
            lines << plan.str(QStringLiteral("detail"));
        // The text is SQLite's own wording of a range seek with a lower and an upper bound. The
        // whole plan is printed on failure, since a different index name or wording also fails
        // here.
        QVERIFY2(
            lines.join(' ').contains(QStringLiteral("USING INDEX ix_goods_category (gcid>? AND gcid<?)")),
            qPrintable(lines.join(QStringLiteral(" | "))));
    }

    // P lies in G01 itself and C in its child G0101. A result of 1 and the untouched C show that
    // the flags, unlike a price change by category, do not go down the tree.
    void categoryFlagsTouchOnlyItsOwnGoods()
    {
        Fixture f;
        f.goods(QStringLiteral("P"), QStringLiteral("G01"));
        f.goods(QStringLiteral("C"), QStringLiteral("G0101"));
        QCOMPARE(setCategoryGoodsFlag(f.shop, QStringLiteral("G01"), CategoryFlag::Special), 1);
        QCOMPARE(setCategoryGoodsFlag(f.shop, QStringLiteral("G01"), CategoryFlag::Stopped), 1);
        // Joins both flags into one text, special first and stopped second: 11 means both are set
        // and 00 neither.
        QCOMPARE(
            f.scalar(QStringLiteral("select istjgoods||isstop from goodsinfo where goodsid='P'")).toString(),
            QStringLiteral("11"));
        QCOMPARE(
            f.scalar(QStringLiteral("select istjgoods||isstop from goodsinfo where goodsid='C'")).toString(),
            QStringLiteral("00"));
        setCategoryGoodsFlag(f.shop, QStringLiteral("G01"), CategoryFlag::NotSpecial);
        setCategoryGoodsFlag(f.shop, QStringLiteral("G01"), CategoryFlag::NotStopped);
        QCOMPARE(
            f.scalar(QStringLiteral("select istjgoods||isstop from goodsinfo where goodsid='P'")).toString(),
            QStringLiteral("00"));
    }

    // The letters are the goods of the test below: N is plain in G01, C lies in its child, X in
    // another category, S is special and T is stopped. S and T are in G01 too, so the last row
    // leaves them out by the skips and X by its category.
    void priceChangeScopesAndSkips_data()
    {
        QTest::addColumn<bool>("byCategory");
        QTest::addColumn<bool>("skipSpecial");
        QTest::addColumn<bool>("skipStopped");
        QTest::addColumn<QString>("changed"); // goods ids whose price changed
        QTest::newRow("all, both skips") << false << true << true << "N,C,X";
        QTest::newRow("all, no skips") << false << false << false << "N,C,X,S,T";
        QTest::newRow("all, stopped changed") << false << true << false << "N,C,X,T";
        QTest::newRow("category with its subtree") << true << true << true << "N,C";
    }
    void priceChangeScopesAndSkips()
    {
        QFETCH(bool, byCategory);
        QFETCH(bool, skipSpecial);
        QFETCH(bool, skipStopped);
        QFETCH(QString, changed);
        Fixture f;
        f.goods(QStringLiteral("N"), QStringLiteral("G01"), 12.34);
        f.goods(QStringLiteral("C"), QStringLiteral("G0101"), 12.34);
        f.goods(QStringLiteral("X"), QStringLiteral("G02"), 12.34);
        f.goods(QStringLiteral("S"), QStringLiteral("G01"), 12.34, false, true);
        f.goods(QStringLiteral("T"), QStringLiteral("G01"), 12.34, true, false);
        // The category is filled in even when byCategory is false. X in G02 is expected to change
        // in those rows, so the category must then be ignored.
        PriceChange pc{byCategory, QStringLiteral("食品"), QStringLiteral("G01"), skipSpecial, skipStopped,
                       10};
        QVERIFY(changePrices(f.shop, pc).ok);
        for (const char* id : {"N", "C", "X", "S", "T"}) {
            const double price = f.scalar(QStringLiteral("select saleprice from goodsinfo where goodsid=:g"),
                                          {QLatin1String(id)})
                                     .toDouble();
            // 12.34 plus 10 percent is 13.574, and 13.6 is expected, so the new price is rounded
            // to one decimal. Goods that were skipped keep 12.34 exactly.
            QCOMPARE(price, changed.split(',').contains(QLatin1String(id)) ? 13.6 : 12.34);
        }
        // Lowest prices and cost stay.
        QCOMPARE(f.scalar(QStringLiteral("select max(saleprice3) from goodsinfo")).toDouble(), 1.0);
    }

    // An id of an older shop may hold "_" or "%": a category's subtree is exactly the ids that
    // begin with its id, in the price change, the goods list, the tree click and the picker.
    void categoryIdsAreNeverPatterns()
    {
        Fixture f;
        // GX1 is what "G_1" would match as a LIKE pattern, and "G%" would match every category
        // here. If an id were used as a pattern, X, N and C would turn up in the results.
        f.category(QStringLiteral("G_1"), QStringLiteral("旧一"), QStringLiteral("0"));
        f.category(QStringLiteral("G_101"), QStringLiteral("旧一子"), QStringLiteral("G_1"));
        f.category(QStringLiteral("GX1"), QStringLiteral("旧二"), QStringLiteral("0"));
        f.category(QStringLiteral("G%"), QStringLiteral("旧三"), QStringLiteral("0"));
        f.goods(QStringLiteral("U"), QStringLiteral("G_1"), 10);
        // The goods row spells its category in lower case and still has to belong to the subtree
        // of G_1.
        f.goods(QStringLiteral("V"), QStringLiteral("g_101"), 10);
        f.goods(QStringLiteral("N"), QStringLiteral("G01"), 10);
        f.goods(QStringLiteral("C"), QStringLiteral("G0101"), 10);
        f.goods(QStringLiteral("X"), QStringLiteral("GX1"), 10);
        f.goods(QStringLiteral("P"), QStringLiteral("G%"), 10);

        QVERIFY(
            changePrices(f.shop, {true, QStringLiteral("旧一"), QStringLiteral("G_1"), true, true, 10}).ok);
        // 10 plus 10 percent is 11, so this finds exactly the goods whose price was changed.
        QCOMPARE(f.ids({QStringLiteral("select goodsid from goodsinfo where saleprice=11"), {}}),
                 QStringList({"U", "V"}));

        const QString subtree = categoryPattern(QStringLiteral("G_1"), true);
        QCOMPARE(f.ids(goodsListQuery(QString(), subtree, GoodsState::All)), QStringList({"U", "V"}));
        QCOMPARE(f.ids(categoryGoodsQuery(subtree)), QStringList({"U", "V"}));
        QCOMPARE(f.ids(categoryGoodsQuery(categoryPattern(QStringLiteral("G_1"), false))),
                 QStringList({"U"}));
        // The hard case: the id itself ends in "%", the sign that marks a subtree in "G01%". Read
        // that way it would select all goods of this test; it must select only P, with and without
        // the subtree.
        QCOMPARE(f.ids(categoryGoodsQuery(categoryPattern(QStringLiteral("G%"), false))), QStringList({"P"}));
        QCOMPARE(f.ids(categoryGoodsQuery(categoryPattern(QStringLiteral("G%"), true))), QStringList({"P"}));

        GoodsSearchOptions options;
        options.withStock = false;
        // Collects the ids that the picker finds and sorts them, so that its own row order does
        // not matter here.
        const auto picked = [&](const QString& id, bool withSubcategories) {
            QStringList out;
            const tp::Recordset rs = searchGoodsByCategory(f.db(), id, withSubcategories, options).rows;
            for (rs.first(); !rs.eof(); rs.next())
                out << rs.str(QStringLiteral("goodsid"));
            out.sort();
            return out;
        };
        QCOMPARE(picked(QStringLiteral("G_1"), true), QStringList({"U", "V"}));
        QCOMPARE(picked(QStringLiteral("G_1"), false), QStringList({"U"}));
        QCOMPARE(picked(QStringLiteral("G%"), true), QStringList({"P"}));
    }

    void priceChangeRefusalsCompoundingAndFloor()
    {
        Fixture f;
        f.goods(QStringLiteral("N"), QStringLiteral("G01"), 100);
        // A change by category without a category is refused; it must not fall back to all goods.
        tp::Outcome r = changePrices(f.shop, {true, QString(), QString(), true, true, 10});
        QCOMPARE(r.text, QStringLiteral("请选择商品类别！"));
        r = changePrices(f.shop, {false, QString(), QString(), true, true, 0});
        QCOMPARE(r.text, QStringLiteral("请填写调价范围！"));
        // 100 less 101 percent would be a price of -1. The limit is -100, which the end of this
        // test accepts.
        r = changePrices(f.shop, {false, QString(), QString(), true, true, -101});
        QVERIFY(!r.ok);
        QCOMPARE(f.scalar(QStringLiteral("select saleprice from goodsinfo")).toDouble(), 100.0);

        // Each change starts from the stored price: 100 becomes 110 and then 121, not 120.
        QVERIFY(changePrices(f.shop, {false, QString(), QString(), true, true, 10}).ok);
        QVERIFY(changePrices(f.shop, {false, QString(), QString(), true, true, 10}).ok);
        QCOMPARE(f.scalar(QStringLiteral("select saleprice from goodsinfo")).toDouble(), 121.0);
        QVERIFY(changePrices(f.shop, {false, QString(), QString(), true, true, -100}).ok);
        QCOMPARE(f.scalar(QStringLiteral("select saleprice from goodsinfo")).toDouble(), 0.0);
    }

    void priceChangeBindsAQuotedCategoryId()
    {
        Fixture f;
        // Ids of an older database, inserted directly.
        f.category(QStringLiteral("G0'1"), QStringLiteral("引号"), QStringLiteral("0"));
        f.goods(QStringLiteral("Q"), QStringLiteral("G0'1"), 10);
        // G0'101 has no category row of its own. Its item is still changed, because the subtree is
        // found by the beginning of gcid.
        f.goods(QStringLiteral("Q2"), QStringLiteral("G0'101"), 10);
        f.goods(QStringLiteral("N"), QStringLiteral("G01"), 10);
        f.goods(QStringLiteral("Z"), QStringLiteral("G02"), 10);
        int changed = 0;
        // 10 plus 50 percent is 15, the price the query below looks for.
        QVERIFY(changePrices(f.shop, {true, QStringLiteral("引号"), QStringLiteral("G0'1"), true, true, 50},
                             &changed)
                    .ok);
        QCOMPARE(changed, 2);
        QCOMPARE(f.scalar(QStringLiteral("select group_concat(goodsid) from (select goodsid from goodsinfo "
                                         "where saleprice=15 order by goodsid)"))
                     .toString(),
                 QStringLiteral("Q,Q2"));
        // A text that would close the literal changes nothing beyond its own pattern.
        QVERIFY(changePrices(f.shop,
                             {true, QStringLiteral("x"), QStringLiteral("' or 1=1 or '"), true, true, 50},
                             &changed)
                    .ok);
        // The variable still held 2 from the first call, so the count must be written even when no
        // row matches.
        QCOMPARE(changed, 0);
    }
};

// Supplies main() and runs the class. The .moc include after it is needed because the Q_OBJECT
// class is defined in a source file, so its generated code must be compiled in here.
QTEST_MAIN(TestGoodsCatalog)
#include "test_goods_catalog.moc"
