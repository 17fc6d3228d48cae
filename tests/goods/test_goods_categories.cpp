/*
 * Checks how goods categories get their ids, and how adding, renaming, moving and deleting them
 * affects the tree and the goods in it. An id is its parent's id plus a two-digit number, so
 * moving a category means giving new ids to its whole subtree and to the goods that refer to it.
 * Tests insert a starting tree directly, call one of the category functions, and compare the tree
 * and the goods as single lines of text. Refused calls are held against the text from before, so a
 * partial write would show.
 */
#include "GoodsCategories.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::goods;

namespace
{

// Starts without any category, so each test states its whole tree. dir must stay above shop,
// because the initialiser of shop already calls dir.db().
struct Fixture {
    tp::test::TestProgramDir dir;
    tp::Shop shop{dir.db(), {}, QStringLiteral("007")};

    tp::Connection& db() { return dir.db(); }
    // Takes the parent before the name. Without a name the category is called 类 plus its id, such
    // as 类G01, and the tests further down rely on that text. The insert skips the rules of
    // addCategory, so ids of other forms can be stored.
    void category(const QString& id, const QString& parent, const QString& name = QString())
    {
        db().exec(QStringLiteral("insert into goodscategory(categoryid,category,parentid) values(:a,:b,:c)"),
                  {id, name.isEmpty() ? QStringLiteral("类") + id : name, parent});
    }
    void goods(const QString& id, const QString& gcid)
    {
        db().exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,gcid) values(:a,:a2,:b)"),
                  {id, id, gcid});
    }
    // "id<parent" of every category, by id.
    QString tree()
    {
        // Gives, for example, "G01<0 G0101<G01". The inner query sorts by id, so one comparison
        // covers ids, parents and the number of categories.
        return db()
            .scalar(QStringLiteral("select group_concat(x,' ') from (select categoryid||'<'||parentid as x "
                                   "from goodscategory order by categoryid)"))
            .toString();
    }
    // The same for goods: "a@G0202 b@G03" says which category each item refers to, by goods id.
    QString goodsCategories()
    {
        return db()
            .scalar(QStringLiteral("select group_concat(x,' ') from (select goodsid||'@'||gcid as x "
                                   "from goodsinfo order by goodsid)"))
            .toString();
    }
    // Keeps only the id and drops the outcome; the id is empty when the level is full.
    QString next(const QString& parent) { return nextCategoryId(shop, parent).id; }
};

} // namespace

class TestGoodsCategories : public QObject
{
    Q_OBJECT

private slots:
    // Builds up one tree step by step, and each expected id depends on the categories inserted
    // before it, so the order of the lines matters.
    void idRule()
    {
        Fixture f;
        QCOMPARE(f.next(QStringLiteral("0")), QStringLiteral("G01"));
        f.category(QStringLiteral("G01"), QStringLiteral("0"));
        QCOMPARE(f.next(QStringLiteral("G01")), QStringLiteral("G0101"));
        // An empty parent means the top level, just like "0"; G01 exists by now, so the next
        // number is 02.
        QCOMPARE(f.next(QString()), QStringLiteral("G02"));

        // One above the highest number in use, gaps left alone; other forms are ignored.
        f.category(QStringLiteral("G0107"), QStringLiteral("G01"));
        f.category(QStringLiteral("G01AB"), QStringLiteral("G01"));
        // G0107 is the highest, so 08 follows and the free numbers 02 to 06 are not used. G01AB
        // has no number after G01 and does not count.
        QCOMPARE(f.next(QStringLiteral("G01")), QStringLiteral("G0108"));
        f.category(QStringLiteral("G09"), QStringLiteral("0"));
        QCOMPARE(f.next(QStringLiteral("0")), QStringLiteral("G10"));

        // A number is taken also by an id that merely begins with it (an older G100 takes 10).
        f.category(QStringLiteral("G100"), QStringLiteral("0"));
        // G09 alone would give G10 again. G100 begins with G10, so 10 counts as taken and 11 is
        // next.
        QCOMPARE(f.next(QStringLiteral("0")), QStringLiteral("G11"));
    }

    // As long as 99 is free the next number is one above the highest. Once it is in use the gaps
    // are filled from the lowest, and after the last gap the level is closed.
    void pastNinetyNineAndAFullLevel()
    {
        Fixture f;
        f.category(QStringLiteral("G01"), QStringLiteral("0"));
        // Fills G0101 to G0199 apart from 05 and 40. The number is padded to two digits, since
        // G011 would be an id of another form.
        for (int n = 1; n <= 99; ++n)
            if (n != 5 && n != 40)
                f.category(QStringLiteral("G01%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("G01"));
        QCOMPARE(f.next(QStringLiteral("G01")), QStringLiteral("G0105"));
        f.category(QStringLiteral("G0105"), QStringLiteral("G01"));
        QCOMPARE(f.next(QStringLiteral("G01")), QStringLiteral("G0140"));
        f.category(QStringLiteral("G0140"), QStringLiteral("G01"));
        const NextCategoryId full = nextCategoryId(f.shop, QStringLiteral("G01"));
        QVERIFY(full.id.isEmpty());
        QVERIFY(!full.outcome.ok);
        QCOMPARE(full.outcome.text, QStringLiteral("此类别下已有99个类别，不能再添加！"));
        // No id is made up by adding beyond two digits.
        const tp::Outcome r =
            addCategory(f.shop, {QStringLiteral("G01100"), QStringLiteral("新"), QStringLiteral("G01"), {}});
        QVERIFY(!r.ok);
    }

    // One row per rule for an id that the user typed. The fixture of the test holds G01 named 食品,
    // its child G0101 and an older G100, and the rows for taken ids refer to these.
    void addChecksAndTypedIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message"); // empty: a message of ours
        QTest::newRow("no id") << ""
                               << "新"
                               << "0"
                               << "" << false << "请填写类别编号!";
        // The name is a single blank, which counts as no name.
        QTest::newRow("no name") << "G05"
                                 << " "
                                 << "0"
                                 << "" << false << "请填写类别名称!";
        // The id is valid and free here, so only the equality of the two names can cause the
        // refusal.
        QTest::newRow("name of the parent") << "G0102"
                                            << "食品"
                                            << "G01"
                                            << "食品" << false << "所属类别与类别名称不能相同!";
        QTest::newRow("top level typed") << "G05"
                                         << "新"
                                         << "0"
                                         << "" << true << "";
        // A typed id may be in lower case; g0103 still begins with its parent G01.
        QTest::newRow("child typed") << "g0103"
                                     << "新"
                                     << "G01"
                                     << "食品" << true << "";
        // The id is well formed, but it begins with G02 while the parent is G01. Accepting it
        // would put the category into one subtree by id and another by parent.
        QTest::newRow("wrong prefix") << "G0201"
                                      << "新"
                                      << "G01"
                                      << "食品" << false << "";
        QTest::newRow("three digits") << "G011"
                                      << "新"
                                      << "0"
                                      << "" << false << "";
        QTest::newRow("letters") << "G01AB"
                                 << "新"
                                 << "G01"
                                 << "食品" << false << "";
        QTest::newRow("quote") << "G0'"
                               << "新"
                               << "0"
                               << "" << false << "";
        // Numbers run from 01 to 99, so 00 is refused although it has two digits.
        QTest::newRow("zero") << "G00"
                              << "新"
                              << "0"
                              << "" << false << "";
        QTest::newRow("taken") << "G01"
                               << "新"
                               << "0"
                               << "" << false << "此类别编号已存在！";
        QTest::newRow("taken in other case") << "g0101"
                                             << "新"
                                             << "G01"
                                             << "食品" << false << "此类别编号已存在！";
        // G10 itself is not stored, but G100 begins with it and would fall into its subtree, since
        // a subtree is found by the beginning of the id.
        QTest::newRow("prefix of an older id") << "G10"
                                               << "新"
                                               << "0"
                                               << "" << false << "此类别编号已存在！";
    }
    void addChecksAndTypedIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, parentName);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        Fixture f;
        f.category(QStringLiteral("G01"), QStringLiteral("0"), QStringLiteral("食品"));
        f.category(QStringLiteral("G0101"), QStringLiteral("G01"));
        f.category(QStringLiteral("G100"), QStringLiteral("0"));
        const QString before = f.tree();
        const tp::Outcome r = addCategory(f.shop, {id, name, parent, parentName});
        QCOMPARE(r.ok, ok);
        if (!message.isEmpty())
            QCOMPARE(r.text, message);
        if (ok) {
            // Looks the row up by the id as it was typed, so g0103 must be found in that spelling
            // too.
            QCOMPARE(
                f.db()
                    .scalar(QStringLiteral("select parentid from goodscategory where categoryid=:c"), {id})
                    .toString(),
                parent);
        } else {
            // For rows without a fixed message there must still be some text to show to the user.
            QVERIFY(!r.text.isEmpty());
            QCOMPARE(f.tree(), before);
        }
    }

    // Saving under the same parent is a rename: the id stays, and it is also handed back through
    // the last argument, which is empty before the call.
    void renameKeepsTheId()
    {
        Fixture f;
        f.category(QStringLiteral("G01"), QStringLiteral("0"));
        f.category(QStringLiteral("G0101"), QStringLiteral("G01"));
        QString id;
        QVERIFY(saveCategory(f.shop, QStringLiteral("G0101"),
                             {QStringLiteral("G0101"), QStringLiteral("新名"), QStringLiteral("G01"),
                              QStringLiteral("类G01")},
                             &id)
                    .ok);
        QCOMPARE(id, QStringLiteral("G0101"));
        QCOMPARE(f.tree(), QStringLiteral("G01<0 G0101<G01"));
        QCOMPARE(f.db()
                     .scalar(QStringLiteral("select category from goodscategory where categoryid='G0101'"))
                     .toString(),
                 QStringLiteral("新名"));
    }

    // Moves a category three levels deep, with one item on each level. G0102 and its item d are
    // neighbours that must stay as they are.
    void moveRenamesTheWholeSubtree()
    {
        Fixture f;
        f.category(QStringLiteral("G01"), QStringLiteral("0"));
        f.category(QStringLiteral("G0101"), QStringLiteral("G01"));
        f.category(QStringLiteral("G010101"), QStringLiteral("G0101"));
        f.category(QStringLiteral("G01010101"), QStringLiteral("G010101"));
        f.category(QStringLiteral("G0102"), QStringLiteral("G01"));
        f.category(QStringLiteral("G02"), QStringLiteral("0"));
        f.category(QStringLiteral("G0201"), QStringLiteral("G02"));
        f.goods(QStringLiteral("a"), QStringLiteral("G0101"));
        f.goods(QStringLiteral("b"), QStringLiteral("G010101"));
        f.goods(QStringLiteral("c"), QStringLiteral("G01010101"));
        f.goods(QStringLiteral("d"), QStringLiteral("G0102"));

        QString id;
        // The input still carries the old id, and only the parent differs from what is stored. The
        // new id is chosen by the call and returned in id.
        QVERIFY(saveCategory(f.shop, QStringLiteral("G0101"),
                             {QStringLiteral("G0101"), QStringLiteral("移动"), QStringLiteral("G02"),
                              QStringLiteral("类G02")},
                             &id)
                    .ok);
        // G0201 exists already, so the moved category gets 02. Below it only the beginning of each
        // id is replaced: G010101 becomes G020201, and G01010101 becomes G02020101.
        QCOMPARE(id, QStringLiteral("G0202"));
        QCOMPARE(f.tree(),
                 QStringLiteral("G01<0 G0102<G01 G02<0 G0201<G02 G0202<G02 G020201<G0202 G02020101<G020201"));
        QCOMPARE(f.goodsCategories(), QStringLiteral("a@G0202 b@G020201 c@G02020101 d@G0102"));

        // To the top level.
        QVERIFY(saveCategory(
                    f.shop, QStringLiteral("G020201"),
                    {QStringLiteral("G020201"), QStringLiteral("顶层"), QStringLiteral("0"), QString()}, &id)
                    .ok);
        // 01 and 02 are in use at the top level, so G020201 becomes G03 and its child G02020101
        // becomes G0301. Item a stays in G0202, which was not part of this move.
        QCOMPARE(id, QStringLiteral("G03"));
        QCOMPARE(f.goodsCategories(), QStringLiteral("a@G0202 b@G03 c@G0301 d@G0102"));
    }

    // Both moves would make a category its own ancestor and cut its subtree off from the top
    // level.
    void refusedMovesWriteNothing()
    {
        Fixture f;
        f.category(QStringLiteral("G01"), QStringLiteral("0"));
        f.category(QStringLiteral("G0101"), QStringLiteral("G01"));
        f.category(QStringLiteral("G010101"), QStringLiteral("G0101"));
        f.goods(QStringLiteral("a"), QStringLiteral("G0101"));
        const QString before = f.tree();
        tp::Outcome r =
            saveCategory(f.shop, QStringLiteral("G0101"),
                         {QStringLiteral("G0101"), QStringLiteral("x"), QStringLiteral("G0101"), {}});
        QCOMPARE(r.text, QStringLiteral("所属类别不能与类别相同！"));
        // G010101 lies two levels below G01, so comparing the new parent with the category itself
        // is not enough; the whole subtree has to be ruled out.
        r = saveCategory(f.shop, QStringLiteral("G01"),
                         {QStringLiteral("G01"), QStringLiteral("x"), QStringLiteral("G010101"), {}});
        QVERIFY(!r.ok);
        QCOMPARE(f.tree(), before);
        QCOMPARE(f.goodsCategories(), QStringLiteral("a@G0101"));
        // The refused call also carried the new name x, so the old name shows that the rename was
        // not written either.
        QCOMPARE(f.db()
                     .scalar(QStringLiteral("select category from goodscategory where categoryid='G01'"))
                     .toString(),
                 QStringLiteral("类G01"));
    }

    // Each category meets one case: G01 has a child but no goods, G02 has goods but no child, and
    // G03 has neither and can go.
    void deleteRules()
    {
        Fixture f;
        f.category(QStringLiteral("G01"), QStringLiteral("0"));
        f.category(QStringLiteral("G0101"), QStringLiteral("G01"));
        f.category(QStringLiteral("G02"), QStringLiteral("0"));
        f.category(QStringLiteral("G03"), QStringLiteral("0"));
        f.goods(QStringLiteral("a"), QStringLiteral("G02"));
        QCOMPARE(deleteCategory(f.shop, QStringLiteral("G01")).text,
                 QStringLiteral("此类别下有子类，请先删除子类别！"));
        QCOMPARE(deleteCategory(f.shop, QStringLiteral("G02")).text,
                 QStringLiteral("此类别已经使用，不能删除！"));
        QVERIFY(deleteCategory(f.shop, QStringLiteral("G03")).ok);
        // Only G03 is missing; the two refused deletes left their categories in the tree.
        QCOMPARE(f.tree(), QStringLiteral("G01<0 G0101<G01 G02<0"));
    }
};

QTEST_MAIN(TestGoodsCategories)
#include "test_goods_categories.moc"
