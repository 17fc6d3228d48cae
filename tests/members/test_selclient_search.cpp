/*
 * Checks the member search beneath the picker: which members a text finds, in what order, with
 * which columns, and how the result is cut to a page. Most tests add members through the test
 * directory's connection and search through the data module's, so both must reach the same
 * database. One test looks at SQLite's query plans instead of the results, to keep lookups on
 * indexes and partial searches free of sorting. The last one fills a large table to check the page
 * limit and the total.
 */
#include "MemberSearch.h"
#include "QueryRoutines.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::members;

namespace
{

// The level comes last with a default, so a member written with five values gets MV01 and only one
// that needs another level names a sixth.
struct Member {
    QString id, name, jianma, tel, mobile;
    QString level = QStringLiteral("MV01");
};

// The values go to :a to :f in list order, with the level second, ahead of the name. The fixed
// card type '02' and balance 12.5 are what resultRow() expects back.
void addMember(tp::Connection& db, const Member& m)
{
    db.exec(QStringLiteral(
                "insert into memberinfo(memid,mcid,mlid,mname,jianma,sex,tel,mobile,state,balance,isdef) "
                "values(:a,'02',:b,:c,:d,'女',:e,:f,'正常',12.5,0)"),
            {m.id, m.level, m.name, m.jianma, m.tel, m.mobile});
}

// The walk-in member 000 comes with the shop.
void addMembers(tp::Connection& db)
{
    addMember(db, {"1234", "张三", "ZS", "", ""});
    addMember(db, {"1002", "李四", "LS", "", "13900001111"});
    addMember(db, {"11002", "王五", "WW", "0755-88886666", "13800002222"});
    addMember(db, {"2001", "赵六", "ZL", "", "", "MV99"}); // a level that is gone
}

// Keeps the row order, so a comparison checks the sorting too.
QStringList ids(const tp::Recordset& rs)
{
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r)
        out << rs.value(r, rs.fieldIndex(QStringLiteral("memid"))).toString();
    return out;
}

// With this prefix SQLite describes how it would run the statement instead of running it. Each
// plan row has one step in its detail column, a text that starts with SCAN when a whole table or
// index is walked and with SEARCH when only part of it is read.
QStringList planOf(tp::Connection& db, const tp::Statement& q)
{
    tp::Recordset plan = db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.params);
    QStringList lines;
    for (plan.first(); !plan.eof(); plan.next())
        lines << plan.str(QStringLiteral("detail"));
    return lines;
}

} // namespace

class TestSelClientSearch : public QObject
{
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void resultRow();
    void exactMatchesLeadALongList_data();
    void exactMatchesLeadALongList();
    void lookupsReadThroughIndexes();
    void manyMembers();
};

void TestSelClientSearch::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // exact matches first, then by id
    // Member 2001 is absent although it was added: its level MV99 has no row.
    QTest::newRow("empty: every member") << "" << QStringList{"000", "1002", "11002", "1234"};
    QTest::newRow("part of an id") << "23" << QStringList{"1234"};
    QTest::newRow("id inside another id") << "1002" << QStringList{"1002", "11002"};
    QTest::newRow("part of a name") << "张" << QStringList{"1234"};
    QTest::newRow("short code, any case") << "ls" << QStringList{"1002"};
    QTest::newRow("walk-in member by short code") << "sk" << QStringList{"000"};
    QTest::newRow("part of a telephone") << "8888" << QStringList{"11002"};
    QTest::newRow("part of a mobile") << "1111" << QStringList{"1002"};
    // The underscore stands for any one character, so 1_02 fits 1002 and also the tail of 11002.
    QTest::newRow("_ is a wildcard") << "1_02" << QStringList{"1002", "11002"};
    QTest::newRow("% is a wildcard") << "张%三" << QStringList{"1234"};
    // Found only while its card type and level exist, as the cashier's lookup finds it.
    QTest::newRow("level row missing") << "赵" << QStringList{};
    QTest::newRow("level row missing, by id") << "2001" << QStringList{};
    QTest::newRow("nothing matches") << "钱" << QStringList{};
}

void TestSelClientSearch::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    tp::test::TestProgramDir dir;
    addMembers(dir.db());

    const MemberSearchResult r = searchMembers(tp::dataModuleConnection(), text);
    QCOMPARE(ids(r.rows), expected);
    // The total has to equal the number of rows when everything fits on the page.
    QCOMPARE(r.total, expected.size());
    QVERIFY(!r.truncated());
}

void TestSelClientSearch::resultRow()
{
    tp::test::TestProgramDir dir;
    addMembers(dir.db());
    const MemberSearchResult r = searchMembers(tp::dataModuleConnection(), QStringLiteral("1234"));
    // Compares the order of the columns as well as their names, so adding or moving a column in
    // the query fails here.
    QCOMPARE(r.rows.fieldNames(),
             QStringList({"memid", "mname", "sex", "mtypename", "levelname", "state", "integral", "balance",
                          "birthday", "birthdaytype", "mrebate", "isdef", "autoupdate"}));
    r.rows.first();
    QCOMPARE(r.rows.str("mname"), QStringLiteral("张三"));
    QCOMPARE(r.rows.str("mtypename"), QStringLiteral("储值卡"));
    QCOMPARE(r.rows.str("levelname"), QStringLiteral("普通会员"));
    QCOMPARE(r.rows.num("balance"), 12.5);

    // A member whose card type row is gone is not listed either.
    dir.db().exec(QStringLiteral("delete from memtypeinfo where mtypename='储值卡'"));
    QCOMPARE(searchMembers(tp::dataModuleConnection(), QStringLiteral("1234")).total, 0);
}

// Ids sort as text, giving 8, 81 to 89, 9, 90. By id alone member 9 would be eleventh of twelve
// and fall off a page of three, so seeing it first proves the exact match was moved up. With no
// exact match, plain id order puts 8 first.
void TestSelClientSearch::exactMatchesLeadALongList_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("first");
    QTest::newRow("id") << "8"
                        << "8";
    QTest::newRow("mobile") << "138"
                            << "9";
    QTest::newRow("short code, any case") << "qy"
                                          << "9";
    QTest::newRow("name") << "钱一"
                          << "9";
    QTest::newRow("no exact match") << "钱"
                                    << "8";
}

void TestSelClientSearch::exactMatchesLeadALongList()
{
    QFETCH(QString, text);
    QFETCH(QString, first);
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    // All twelve members match each text. For "8", ids 81 to 89 contain it, while 90 and 9 are
    // found by their mobiles 13890 and 138.
    for (int i = 81; i <= 90; ++i)
        addMember(db, {QString::number(i), QStringLiteral("钱一%1").arg(i), QStringLiteral("QY%1").arg(i), "",
                       QStringLiteral("138%1").arg(i)});
    addMember(db, {"9", "钱一", "QY", "", "138"});
    addMember(db, {"8", "钱一8", "QY8", "", "1388"});

    const MemberSearchResult r = searchMembers(tp::dataModuleConnection(), text, 3);
    QCOMPARE(r.rows.rowCount(), 3);
    // Counts the matches beyond the page too: three rows are returned out of twelve.
    QCOMPARE(r.total, 12);
    QVERIFY(r.truncated());
    QStringList shown = ids(r.rows);
    QCOMPARE(shown.first(), first);
    // removeDuplicates returns how many entries it dropped. Zero means the exact match put first
    // does not appear again among the partial matches.
    QCOMPARE(shown.removeDuplicates(), 0);
}

void TestSelClientSearch::lookupsReadThroughIndexes()
{
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    const QStringList exact = planOf(db, memberExactQuery(QStringLiteral("13800002222"), 200));
    for (const QString& l : exact) {
        // memlevel and memtypeinfo are a handful of rows kept by the shop.
        const bool smallTable =
            l.contains(QLatin1String("memlevel")) || l.contains(QLatin1String("memtypeinfo"));
        // A full scan is accepted for the two small tables only; one over the members would grow
        // slower with each member added.
        QVERIFY2(!l.startsWith(QLatin1String("SCAN")) || smallTable, qPrintable(exact.join(" | ")));
    }
    // A part of a text cannot use an index: the members are read in id order, so the search
    // stops after one page instead of sorting every match.
    const QStringList part = planOf(db, memberMatchQuery(QStringLiteral("23"), 200));
    // SQLite writes TEMP B-TREE in the plan when it has to collect and sort rows itself. Its
    // absence shows that the order comes from the way the rows are read.
    QVERIFY2(!part.join(" ").contains(QLatin1String("TEMP B-TREE")), qPrintable(part.join(" | ")));
}

void TestSelClientSearch::manyMembers()
{
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    constexpr int kMembers = 20000;
    // One transaction around all inserts; otherwise SQLite would commit each of the 20000 on its
    // own, which is far slower.
    tp::inTransaction([&] {
        for (int i = 0; i < kMembers; ++i) {
            // Pads to five digits, so 42 becomes 00042. This keeps the ids in numeric order when
            // sorted as text and makes each mobile eleven digits long.
            const QString n = QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));
            addMember(db, {QStringLiteral("M") + n, QStringLiteral("会员") + n, QStringLiteral("HY") + n, "",
                           QStringLiteral("139000") + n});
        }
    });

    const MemberSearchResult all = searchMembers(tp::dataModuleConnection(), QString());
    // An empty text matches all members, so the rows stop at the page size while the total still
    // counts everyone.
    QCOMPARE(all.rows.rowCount(), kPickerRows);
    QCOMPARE(all.total, kMembers + 1); // and the walk-in member

    const MemberSearchResult mobile =
        searchMembers(tp::dataModuleConnection(), QStringLiteral("13900012345"));
    // 139000 followed by 12345 is the number of M12345 alone, so one row comes back from the whole
    // table.
    QCOMPARE(ids(mobile.rows), QStringList{"M12345"});
    // How long they take is measured by tradepost-bench (picker searches), not here.
}

QTEST_MAIN(TestSelClientSearch)
#include "test_selclient_search.moc"
