#include "Connection.h"
#include "MemberEditor.h"
#include "MemberFixture.h"
#include "MemberIndex.h"
#include "MemberLevels.h"
#include "MemberList.h"
#include "MemberLookup.h"
#include "MemberSearch.h"

#include "TextIndex.h"

#include <QtTest>

using tp::TextMatch;
using tp::members::MemberColumns;
using tp::members::MemberFilter;
using tp::members::MemberIndex;
using tp::test::members::MemberShop;

// The in-memory member index answers what the cashier's and the picker's statements answer:
// the same ids in the same order and the same count, also after the program's own member
// writes and after a write by another connection.
class TestMemberIndex : public QObject
{
    Q_OBJECT
private slots:
    void answersAsTheStatements();
    void followsTheProgramsWrites();
    void followsLevelChanges();
    void seesAnotherConnectionsWrites();
    void seesWritesNobodyTells();
    void lookupAndPickerUseIt();
    void keepsItsBuildForTheNextStart();
    void answersACardBeforeTheBuild();
};

namespace
{

// A few thousand members whose texts overlap in the ways a member field meets: ids that
// occur inside card and phone numbers, short codes of both cases, Chinese names, texts with
// LIKE's wildcards, empty and missing phone numbers, and members whose card type or level
// row is missing.
void fillMembers(tp::Connection& db)
{
    const QStringList names = {QStringLiteral("张三丰"),  QStringLiteral("李四"),
                               QStringLiteral("王小明"),  QStringLiteral("Anna Li"),
                               QStringLiteral("50%会员"), QStringLiteral("a_b 组合"),
                               QStringLiteral("Émile")};
    const QStringList codes = {QStringLiteral("ZSF"), QStringLiteral("ls"), QStringLiteral("WxM"), QString()};
    db.begin();
    for (int i = 0; i < 3000; ++i) {
        const QString id =
            (i % 4 == 0 ? QStringLiteral("VIP%1") : QStringLiteral("%1")).arg(i, 5, 10, QLatin1Char('0'));
        const QVariant mobile =
            i % 6 == 0 ? QVariant()
                       : QVariant(QStringLiteral("1380%1").arg(i * 7 % 10000, 7, 10, QLatin1Char('0')));
        const QVariant tel =
            i % 3 == 0 ? QVariant(QStringLiteral("0755-%1").arg(i, 8, 10, QLatin1Char('0'))) : QVariant();
        const QString code = codes.at(i % codes.size());
        db.exec(QStringLiteral("insert into memberinfo(memid,mcid,mlid,mname,jianma,tel,mobile,state,isdef) "
                               "values(:id,:mc,:ml,:nm,:jm,:tel,:mb,'正常',0)"),
                {id, i % 17 == 0 ? QStringLiteral("09") : QStringLiteral("01"),
                 i % 13 == 0 ? QStringLiteral("MV99") : QStringLiteral("MV01"),
                 names.at(i % names.size()) + QString::number(i % 11),
                 code.isEmpty() ? QVariant() : QVariant(code), tel, mobile});
    }
    db.commit();
}

const QStringList kInputs = {QStringLiteral("00042"),
                             QStringLiteral("0042"),
                             QStringLiteral("1380000"),
                             QStringLiteral("0755-0000"),
                             QStringLiteral("vip"),
                             QStringLiteral("VIP001"),
                             QStringLiteral("zsf"),
                             QStringLiteral("Wxm"),
                             QStringLiteral("LS"),
                             QStringLiteral("张三"),
                             QStringLiteral("小明1"),
                             QStringLiteral("anna li"),
                             QStringLiteral("émile"),
                             QStringLiteral("Émile"),
                             QStringLiteral("%"),
                             QStringLiteral("50%"),
                             QStringLiteral("_"),
                             QStringLiteral("a_b"),
                             QString(),
                             QStringLiteral("no-such")};

const std::pair<MemberColumns, MemberFilter> kKinds[] = {
    {MemberColumns::Lookup, MemberFilter::Carded}, // the cashier
    {MemberColumns::Picker, MemberFilter::All},    // the picker
    {MemberColumns::Lookup, MemberFilter::All},
    {MemberColumns::Picker, MemberFilter::Carded},
};

QStringList folded(const QStringList& ids)
{
    QStringList out;
    for (const QString& id : ids)
        out << tp::nocaseKey(id);
    return out;
}

TextMatch byStatement(tp::Connection& db, const QString& text, MemberColumns columns, MemberFilter filter,
                      int limit)
{
    QVariantList params;
    for (int i = 0; i < tp::members::memberMatchColumnCount(columns); ++i)
        params << QLatin1Char('%') + text + QLatin1Char('%');
    TextMatch out;
    const tp::Recordset rs =
        db.query(tp::members::memberMatchStatement(columns, filter), params + QVariantList{limit});
    for (int r = 0; r < rs.rowCount(); ++r)
        out.ids << tp::nocaseKey(rs.value(r, 0).toString());
    out.total = db.scalar(tp::members::memberCountStatement(columns, filter), params).toInt();
    return out;
}

// Every input and every column set and filter: a full page with its count, and the
// cashier's two ids.
void compareAll(tp::Connection& db, const char* when)
{
    MemberIndex& index = MemberIndex::of(db);
    for (const QString& text : kInputs) {
        const bool wildcard = tp::needsStatement(text);
        for (const auto& [columns, filter] : kKinds) {
            const QString where = QStringLiteral("%1: \"%2\", columns %3, filter %4")
                                      .arg(QLatin1String(when), text)
                                      .arg(int(columns))
                                      .arg(int(filter));
            const TextMatch want = byStatement(db, text, columns, filter, 200);
            const std::optional<TextMatch> page = index.match(text, columns, filter, 200, true);
            QVERIFY2(page.has_value() != wildcard, qPrintable(where));
            const TextMatch got =
                page ? *page : tp::members::matchMembers(db, text, columns, filter, 200, true);
            QVERIFY2(folded(got.ids) == want.ids, qPrintable(where));
            QVERIFY2(got.total == want.total,
                     qPrintable(where + QStringLiteral(" total %1 / %2").arg(got.total).arg(want.total)));

            const TextMatch two = tp::members::matchMembers(db, text, columns, filter, 2, false);
            QVERIFY2(folded(two.ids) == want.ids.mid(0, 2), qPrintable(where));
        }
    }
}

tp::members::MemberRecord record(const QString& id, const QString& name, const QString& mobile)
{
    tp::members::MemberRecord r;
    r.memid = id;
    r.mname = name;
    r.mobile = mobile;
    r.mcid = QStringLiteral("01");
    r.cardTypeName = QStringLiteral("折扣卡");
    r.mlid = QStringLiteral("MV01");
    r.myhid = QStringLiteral("YH01");
    r.indate = QStringLiteral("2024-03-15");
    return r;
}

} // namespace

void TestMemberIndex::answersAsTheStatements()
{
    MemberShop s;
    fillMembers(s.db());
    MemberIndex::of(s.db()).buildNow();
    QCOMPARE(MemberIndex::of(s.db()).size(), 3001); // with the walk-in member
    compareAll(s.db(), "built");
}

void TestMemberIndex::followsTheProgramsWrites()
{
    MemberShop s;
    tp::Connection& db = s.db();
    fillMembers(db);
    MemberIndex& index = MemberIndex::of(db);
    index.buildNow();
    const tp::Shop shop = s.shop();

    // The member editor's add and edit, and the member list's delete.
    QVERIFY(tp::members::addMember(
                shop, record(QStringLiteral("N1"), QStringLiteral("新会员"), QStringLiteral("13999990042")),
                QString())
                .ok);
    compareAll(db, "after an add");
    QCOMPARE(
        folded(
            index.match(QStringLiteral("新会"), MemberColumns::Lookup, MemberFilter::Carded, 2, false)->ids),
        QStringList{QStringLiteral("n1")});

    std::optional<tp::members::MemberRecord> edited = tp::members::loadMember(shop, QStringLiteral("00001"));
    QVERIFY(edited);
    edited->mname = QStringLiteral("改名会员");
    edited->mobile = QStringLiteral("13712345678");
    edited->mlid = QStringLiteral("MV99"); // a level that is gone: no longer found at the till
    QVERIFY(tp::members::updateMember(shop, *edited, std::nullopt).ok);
    compareAll(db, "after an edit");
    QCOMPARE(
        index.match(QStringLiteral("改名"), MemberColumns::Lookup, MemberFilter::Carded, 2, false)->total, 0);
    QCOMPARE(index.match(QStringLiteral("改名"), MemberColumns::Picker, MemberFilter::All, 2, false)->total,
             1);

    QVERIFY(tp::members::deleteMember(shop, QStringLiteral("00002")).ok);
    compareAll(db, "after a delete");

    // A card number change is told with the old and the new id.
    db.exec(QStringLiteral("update memberinfo set memid='vip99999' where memid='VIP00004'"));
    index.changed(QStringLiteral("VIP00004"));
    index.changed(QStringLiteral("vip99999"));
    compareAll(db, "after an id change");
    QCOMPARE(index.size(), 3001);

    // A change told inside its transaction is read only once the transaction is over: a
    // rollback leaves the members as they were.
    db.begin();
    db.exec(QStringLiteral("update memberinfo set mname='临时会员' where memid='00003'"));
    index.changed(QStringLiteral("00003"));
    QVERIFY(!index.match(QStringLiteral("临时"), MemberColumns::Lookup, MemberFilter::Carded, 2, false));
    db.rollback();
    compareAll(db, "after a rollback");
    QCOMPARE(index.match(QStringLiteral("临时"), MemberColumns::Picker, MemberFilter::All, 2, false)->total,
             0);
}

// Which levels exist decides who the cashier finds: a level added or deleted by the level
// window is seen at once.
void TestMemberIndex::followsLevelChanges()
{
    MemberShop s;
    tp::Connection& db = s.db();
    fillMembers(db);
    db.exec(QStringLiteral(
        "insert into memlevel(levelid,levelname,mrebate,updatepoint) values('MV05','金卡',0.9,0)"));
    db.exec(QStringLiteral("update memberinfo set mlid='MV05' where memid like '0001%'"));
    MemberIndex& index = MemberIndex::of(db);
    index.buildNow();
    const tp::Shop shop = s.shop();
    QVERIFY(
        index.match(QStringLiteral("0001"), MemberColumns::Lookup, MemberFilter::Carded, 2, false)->total >
        0);

    tp::members::deleteLevel(shop, QStringLiteral("MV05"));
    QTRY_VERIFY(index.match(QStringLiteral("0001"), MemberColumns::Lookup, MemberFilter::Carded, 2, false));
    compareAll(db, "after a level deleted");

    QString id;
    QVERIFY(tp::members::saveLevel(shop, {QString(), QStringLiteral("银卡"), 0.95, 0}, &id).ok);
    db.exec(QStringLiteral("update memberinfo set mlid=:l where mlid='MV05'"), {id});
    index.invalidate();
    QTRY_VERIFY(index.match(QStringLiteral("0001"), MemberColumns::Lookup, MemberFilter::Carded, 2, false));
    compareAll(db, "after a level added");
}

void TestMemberIndex::seesAnotherConnectionsWrites()
{
    MemberShop s;
    tp::Connection& db = s.db();
    fillMembers(db);
    MemberIndex& index = MemberIndex::of(db);
    index.buildNow();

    tp::Connection other;
    other.open(s.dir.dbPath(), s.dir.dbKey());
    other.exec(QStringLiteral("insert into memberinfo(memid,mcid,mlid,mname,state,isdef) "
                              "values('X1','01','MV01','外来会员','正常',0)"));
    other.exec(QStringLiteral("update memberinfo set mobile='13100000000' where memid='00005'"));
    other.exec(QStringLiteral("delete from memberinfo where memid='00007'"));
    other.exec(QStringLiteral("delete from memtypeinfo where mtypeid='02'"));

    // The change is seen at once: the index is built again, and the next lookup waits for it.
    QVERIFY(!index.match(QStringLiteral("外来"), MemberColumns::Lookup, MemberFilter::Carded, 2, false));
    QCOMPARE(folded(tp::members::matchMembers(db, QStringLiteral("外来"), MemberColumns::Lookup,
                                              MemberFilter::Carded, 2, false)
                        .ids),
             QStringList{tp::nocaseKey(QStringLiteral("X1"))});
    QTRY_VERIFY(index.isReady());
    compareAll(db, "after another connection's writes");
}

// A write on the program's own connection that calls neither changed() nor invalidate() (a
// database clean, a restore, a card change to come) is seen all the same.
void TestMemberIndex::seesWritesNobodyTells()
{
    MemberShop s;
    tp::Connection& db = s.db();
    fillMembers(db);
    MemberIndex& index = MemberIndex::of(db);
    index.buildNow();
    QVERIFY(index.match(QStringLiteral("0001"), MemberColumns::Lookup, MemberFilter::Carded, 2, false));

    db.exec(QStringLiteral("update memberinfo set mname='悄悄改名' where memid='00001'"));
    QTRY_VERIFY(index.match(QStringLiteral("悄悄"), MemberColumns::Lookup, MemberFilter::Carded, 2, false));
    compareAll(db, "after a member renamed");
    db.exec(QStringLiteral("insert into memberinfo(memid,mcid,mlid,mname,state,isdef) "
                           "values('Q1','01','MV01','悄悄加入','正常',0)"));
    db.exec(QStringLiteral("delete from memberinfo where memid='00002'"));
    QTRY_VERIFY(index.match(QStringLiteral("悄悄"), MemberColumns::Lookup, MemberFilter::Carded, 2, false));
    compareAll(db, "after a member added and one deleted");
    db.exec(QStringLiteral("update memberinfo set mlid='MV98' where memid like '0002%'"));
    QTRY_VERIFY(index.match(QStringLiteral("0002"), MemberColumns::Lookup, MemberFilter::Carded, 2, false));
    compareAll(db, "after a level moved");
    db.exec(QStringLiteral("delete from memtypeinfo where mtypeid='01'"));
    QTRY_VERIFY(index.match(QStringLiteral("0003"), MemberColumns::Lookup, MemberFilter::Carded, 2, false));
    compareAll(db, "after a card type deleted");
    db.exec(QStringLiteral(
        "insert into memlevel(levelid,levelname,mrebate,updatepoint) values('MV99','补回',1,0)"));
    QTRY_VERIFY(index.match(QStringLiteral("0003"), MemberColumns::Lookup, MemberFilter::Carded, 2, false));
    compareAll(db, "after a level added");
}

// The cashier's lookup and the picker's search answer through the index the rows their
// statements answer.
void TestMemberIndex::lookupAndPickerUseIt()
{
    MemberShop s;
    tp::Connection& db = s.db();
    fillMembers(db);
    MemberIndex& index = MemberIndex::of(db);
    index.startBuilding();
    // A lookup while the worker builds waits for it and takes it over.
    QCOMPARE(tp::pos::findMembers(db, QStringLiteral(" vip00044 "), tp::pos::MemberMatch::Typed).size(), 1);
    QVERIFY(index.isReady());
    compareAll(db, "handed over from the worker");

    int statements = 0;
    db.setStatementObserver([&](const QString& sql, const QVariantList&) {
        if (sql.contains(QLatin1String(" like ")))
            ++statements;
    });
    const QList<tp::pos::MemberRow> one =
        tp::pos::findMembers(db, QStringLiteral(" vip00040 "), tp::pos::MemberMatch::Typed);
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.first().memid, QStringLiteral("VIP00040")); // as stored, not as the index holds it
    QCOMPARE(tp::pos::findMembers(db, QStringLiteral("zsf"), tp::pos::MemberMatch::Typed).size(), 2);
    QVERIFY(tp::pos::findMembers(db, QStringLiteral("no-such"), tp::pos::MemberMatch::Typed).isEmpty());
    QCOMPARE(statements, 0);

    const tp::members::MemberSearchResult found = tp::members::searchMembers(db, QStringLiteral("0755"));
    const TextMatch want = byStatement(db, QStringLiteral("0755"), MemberColumns::Picker,
                                       MemberFilter::Carded, tp::members::kPickerRows);
    statements = 0;
    QVERIFY(found.total > tp::members::kPickerRows);
    QCOMPARE(found.total, want.total);
    QStringList shown;
    for (int r = 0; r < found.rows.rowCount(); ++r)
        shown << tp::nocaseKey(found.rows.value(r, 0).toString());
    QCOMPARE(shown, want.ids);

    // LIKE's wildcards keep their meaning through the statement.
    QCOMPARE(tp::members::searchMembers(db, QStringLiteral("50%")).total,
             byStatement(db, QStringLiteral("50%"), MemberColumns::Picker, MemberFilter::Carded, 1).total);
    QVERIFY(statements > 0);
}

// The member index keeps its build for the next start as the goods index does: a sale's
// points and balance leave it as it is; a member's texts, card type or level, and any write
// to the card types and levels its condition looks up, have it read the table again.
void TestMemberIndex::keepsItsBuildForTheNextStart()
{
    MemberShop s;
    fillMembers(s.db());
    bool fromSnapshot = true;
    const auto startAgain = [&s, &fromSnapshot] {
        s.dir.stopDataModule();
        s.dir.startDataModule();
        MemberIndex& index = MemberIndex::of(s.db());
        index.startBuilding();
        QTRY_VERIFY(index.isReady());
        fromSnapshot = index.fromSnapshot();
    };
    startAgain();
    QVERIFY(!fromSnapshot);
    s.db().exec(
        QStringLiteral("update memberinfo set integral=integral+5, balance=balance-3 where memid='00013'"));
    startAgain();
    QVERIFY(fromSnapshot);
    compareAll(s.db(), "read from the kept build");

    const char* const writes[] = {
        "update memberinfo set mobile='13900000000' where memid='00013'",
        "update memberinfo set tel='88886666' where memid='00014'",
        "update memberinfo set mlid='MV09' where memid='00015'",
        "update memlevel set levelname='银卡' where levelid='MV01'",
        "insert into memtypeinfo(mtypeid,mtypename) values('09','次卡')",
        "delete from memtypeinfo where mtypeid='09'",
    };
    for (const char* write : writes) {
        s.db().exec(QString::fromUtf8(write));
        startAgain();
        QVERIFY2(!fromSnapshot, write);
        compareAll(s.db(), write);
    }
}

// A card number typed before the index is in is answered from the member's own row and the
// shared codes kept with the last build, as the index would answer it: also when another member
// holds the number somewhere, under the cashier's condition (a card type and a level) and in the
// cashier's columns (no telephone number).
void TestMemberIndex::answersACardBeforeTheBuild()
{
    MemberShop s;
    s.member(QStringLiteral("C100"), QStringLiteral("独卡"));
    s.member(QStringLiteral("C200"), QStringLiteral("卡主"));
    s.member(QStringLiteral("M1"), QStringLiteral("c200的家人"));
    s.member(QStringLiteral("C300"), QStringLiteral("卡主"));
    s.member(QStringLiteral("A1"), QStringLiteral("电话里有"));
    s.set(QStringLiteral("A1"), QStringLiteral("tel"), QStringLiteral("C300-1"));
    s.member(QStringLiteral("C400"), QStringLiteral("卡主"));
    s.member(QStringLiteral("B1"), QStringLiteral("C400的旧卡"), QStringLiteral("09")); // no card type
    {
        s.dir.stopDataModule();
        s.dir.startDataModule();
        MemberIndex& index = MemberIndex::of(s.db());
        index.startBuilding();
        QTRY_VERIFY(index.isReady());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tp::TextIndex::codesPath(s.dir.dbPath(), "memberinfo")),
                                 120000);
    }
    struct Case {
        const char* text;
        MemberColumns columns;
        MemberFilter filter;
        bool atOnce;
    };
    const Case cases[] = {
        {"c100", MemberColumns::Lookup, MemberFilter::Carded, true}, // its own row alone
        {"C200", MemberColumns::Lookup, MemberFilter::Carded, true}, // in another's name
        {"C300", MemberColumns::Lookup, MemberFilter::Carded,
         false}, // the other holds it in a column not asked
        {"C300", MemberColumns::Picker, MemberFilter::All, true},
        {"C400", MemberColumns::Lookup, MemberFilter::Carded, false}, // the other is no carded member
        {"C400", MemberColumns::Lookup, MemberFilter::All, true},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString where =
            QStringLiteral("%1, columns %2, filter %3").arg(text).arg(int(c.columns)).arg(int(c.filter));
        s.dir.stopDataModule();
        s.dir.startDataModule();
        MemberIndex& index = MemberIndex::of(s.db());
        std::optional<TextMatch> got;
        {
            const tp::TextIndex::BuildsGiveWay hold;
            index.startBuilding();
            got = index.match(text, c.columns, c.filter, 2, false);
            QVERIFY2(got.has_value(), qPrintable(where));
            QVERIFY2((index.codeAnswers() == 1) == c.atOnce, qPrintable(where));
        }
        const TextMatch want = byStatement(s.db(), text, c.columns, c.filter, 2);
        QVERIFY2(folded(got->ids) == want.ids, qPrintable(where));
        QCOMPARE(got->total, int(want.ids.size()));
    }
    // The fixture holds what the cases say of it.
    QCOMPARE(byStatement(s.db(), QStringLiteral("C200"), MemberColumns::Lookup, MemberFilter::Carded, 2).ids,
             QStringList({"c200", "m1"}));
    QCOMPARE(byStatement(s.db(), QStringLiteral("C300"), MemberColumns::Picker, MemberFilter::All, 2).ids,
             QStringList({"a1", "c300"}));
    QCOMPARE(byStatement(s.db(), QStringLiteral("C400"), MemberColumns::Lookup, MemberFilter::Carded, 2).ids,
             QStringList({"c400"}));
}

QTEST_MAIN(TestMemberIndex)
#include "test_member_index.moc"
