/*
 * Starts the data module on prepared databases and checks what the start does to them: the chain
 * of upgrade steps from version 1 to 10, and the repairs made at every start. A test puts a
 * version 1 file in place, fills it through a Connection of its own, then calls startDataModule
 * and reads the result through dir.db(). The number in dbver shows how far the chain came. Two
 * tests block a step on purpose, to show that the steps before it stay committed and that a later
 * start goes on from there.
 */
#include "Clock.h"
#include "QueryRoutines.h"
#include "Schema.h"
#include "TDM.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp;

namespace
{

// Only the id, the points and the expiry date vary; the state is always 正常, so a different state
// found later was set by the start of the data module.
void addMember(Connection& db, const QString& id, double points, const QString& expires = QString())
{
    db.exec("insert into memberinfo(memid,mcid,mlid,mname,myhid,state,integral,balance,exprisedate,isdef) "
            "values(:id,'01','MV01',:nm,'YH01','正常',:pts,0,:exp,0)",
            {id, QStringLiteral("会员") + id, points, expires});
}

// Returns the rights as stored, one text with the ids separated by CRLF; callers split or search
// it themselves.
QString rightsOf000(Connection& db)
{
    return db.scalar("select rights from operinfo where operid='000'").toString();
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void versionOneReachesTen();
    void failedStepLeavesDatabaseAsItWas();
    void openingPointsRowsCommitWithTheirStep();
    void expiryAndCostRepairRunAtEveryStart();
};

void TestUpgrade::versionOneReachesTen()
{
    test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 30, 0)));
    test::TestProgramDir dir;
    dir.replaceDatabase(1);
    {
        // The block ends the life of this Connection before the data module starts on the same
        // file.
        Connection c;
        c.open(dir.dbPath(), dir.dbKey());
        addMember(c, "M1", 120);
        addMember(c, "M2", 0);
        c.exec("update memberinfo set integral=50 where memid='000'"); // the walk-in member is left out
        c.exec("insert into goodsinfo(goodsid,goodsname,inprice,saleprice) values('G1','牙刷',3.5,5)");
    }
    dir.startDataModule();
    Connection& db = dir.db();
    QCOMPARE(db.scalar("select ver from dbver").toInt(), 10);
    // Exactly one row is expected for each id, so a right that was added twice fails as well as a
    // missing one. The id doubles as the failure message.
    for (const char* r : {"111", "317", "414", "213"})
        QVERIFY2(
            db.scalar("select count(*) from rightsinfo where rightid=:r", {QString::fromLatin1(r)}).toInt() ==
                1,
            r);
    const QStringList rights = rightsOf000(db).split("\r\n");
    for (const char* r : {"111", "317", "414", "213", "101", "508"})
        QVERIFY2(rights.contains(QString::fromLatin1(r)), r);
    // The loop above cannot notice extra or repeated ids. Comparing the size with the full list
    // for version 10 does.
    QCOMPARE(rights.size(), Schema::rightIds(10).size());

    const Recordset pts =
        db.query("select memid,cintegral,transcode,changetype,changedate from integralchangelog");
    // Only M1 gets an opening row. M2 has 0 points, and member 000 is passed over in spite of its
    // 50.
    QCOMPARE(pts.rowCount(), 1);
    QCOMPARE(pts.str("memid"), QStringLiteral("M1"));
    QCOMPARE(pts.integer("cintegral"), 120);
    QCOMPARE(pts.str("transcode"), QString());
    QCOMPARE(pts.str("changetype"), QStringLiteral("原始积分"));
    QCOMPARE(pts.str("changedate"), QStringLiteral("2024-03-05 09:30:00"));

    // Columns filled by the upgrade: the member's rebate becomes 1, the cost price is taken from
    // the purchase price of 3.5, and operator 000 gets usedweb set.
    QCOMPARE(db.scalar("select memrebate from memberinfo where memid='M1'").toDouble(), 1.0);
    QCOMPARE(db.scalar("select costprice from goodsinfo where goodsid='G1'").toDouble(), 3.5);
    QCOMPARE(db.scalar("select usedweb from operinfo where operid='000'").toInt(), 1);
    QVERIFY(
        OpenQuery("select id,goodsid,actionbegin,actionend,actionprice,isrebate,operid from goodsactionlog")
            .isNull());

    // A second start changes nothing more.
    dir.startDataModule();
    // Writing the opening points again would make this 2, and adding the rights again would
    // lengthen the list of operator 000.
    QCOMPARE(dir.db().scalar("select count(*) from integralchangelog").toInt(), 1);
    QCOMPARE(rightsOf000(dir.db()).split("\r\n").size(), Schema::rightIds(10).size());
}

void TestUpgrade::failedStepLeavesDatabaseAsItWas()
{
    test::TestProgramDir dir;
    dir.replaceDatabase(1);
    {
        Connection c;
        c.open(dir.dbPath(), dir.dbKey());
        // Step 5 cannot create its table: it is in the way.
        c.execScript("create table goodsactionlog (x TEXT)");
    }
    dir.startDataModule();
    Connection& db = dir.db();
    // A step carries the number of the version it starts from. Step 5 would lead from 5 to 6, so
    // its failure leaves 5, with steps 1 to 4 committed.
    QCOMPARE(db.scalar("select ver from dbver").toInt(), 5);
    // Right 111 belongs to a step that did not commit, so it may appear neither in the table nor
    // in the operator's list.
    QCOMPARE(db.scalar("select count(*) from rightsinfo where rightid='111'").toInt(), 0);
    QVERIFY(!rightsOf000(db).contains("111"));

    // With the obstacle gone, the next start resumes at version 5. The single "111" afterwards
    // shows that the failed attempt left nothing behind to be doubled.
    db.execScript("drop table goodsactionlog");
    dir.startDataModule();
    QCOMPARE(dir.db().scalar("select ver from dbver").toInt(), 10);
    QCOMPARE(rightsOf000(dir.db()).count("111"), 1);
}

void TestUpgrade::openingPointsRowsCommitWithTheirStep()
{
    test::TestProgramDir dir;
    dir.replaceDatabase(1);
    {
        Connection c;
        c.open(dir.dbPath(), dir.dbKey());
        addMember(c, "M1", 10);
        // A negative balance gets an opening row as well; only 0 is left out. M1 with 10 and M2
        // with -3 make the 2 rows expected below.
        addMember(c, "M2", -3);
        // Break step 9 so that step 8 commits and the chain stops after it.
        c.execScript("create unique index ux_block on rightsinfo(rightname, parentid)");
        // This row takes the pair of name and parent that step 9 wants to insert. Its id 299
        // differs, so it is the unique index that makes the step fail.
        c.exec("insert into rightsinfo(rightid,rightname,parentid) values('299','积分清零','200')");
    }
    dir.startDataModule();
    // Version 9 means that step 8 committed, together with its two opening rows.
    QCOMPARE(dir.db().scalar("select ver from dbver").toInt(), 9);
    QCOMPARE(dir.db().scalar("select count(*) from integralchangelog").toInt(), 2);
    // Removing the row is enough for step 9 to pass; the index itself can stay.
    dir.db().execScript("delete from rightsinfo where rightid='299'");
    dir.startDataModule();
    QCOMPARE(dir.db().scalar("select ver from dbver").toInt(), 10);
    // The opening rows are not written a second time.
    QCOMPARE(dir.db().scalar("select count(*) from integralchangelog").toInt(), 2);
}

void TestUpgrade::expiryAndCostRepairRunAtEveryStart()
{
    test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(8, 0, 0)));
    test::TestProgramDir dir;
    // No version 1 file is put in place here, so the changes checked below do not come from that
    // upgrade chain.
    Connection& db = dir.db();
    // With the clock at 2024-03-05, Y ended yesterday and expires, T ends today and is still
    // valid, and N has no expiry date and stays valid.
    addMember(db, "Y", 0, "2024-03-04");
    addMember(db, "T", 0, "2024-03-05");
    addMember(db, "N", 0, "");
    // G1 has a cost price of 0 and takes over its purchase price of 12.5. G2 already has a cost
    // price of 7 and must keep it.
    db.exec("insert into goodsinfo(goodsid,goodsname,inprice,costprice) values('G1','a',12.5,0)");
    db.exec("insert into goodsinfo(goodsid,goodsname,inprice,costprice) values('G2','b',12.5,7)");
    // A card without a state and a goods item without a purchase price are repaired too.
    addMember(db, "S", 0, "2023-12-31");
    db.exec("update memberinfo set state=null where memid='S'");
    db.exec("insert into goodsinfo(goodsid,goodsname,inprice,costprice) values('G3','c',null,0)");
    db.exec("insert into goodsinfo(goodsid,goodsname,inprice,costprice) values('G4','d',0,0)");
    dir.startDataModule();
    Connection& db2 = dir.db();
    // A state left at null would show as "-", so an S that was passed over stands out from one
    // with an empty state.
    const Recordset rs =
        db2.query("select memid,ifnull(state,'-') as state from memberinfo where memid in ('Y','T','N','S') "
                  "order by memid");
    QStringList states;
    for (rs.first(); !rs.eof(); rs.next())
        states << rs.str("memid") + "=" + rs.str("state");
    QCOMPARE(states.join(","), QStringLiteral("N=正常,S=失效,T=正常,Y=失效"));
    QCOMPARE(db2.scalar("select costprice from goodsinfo where goodsid='G1'").toDouble(), 12.5);
    QCOMPARE(db2.scalar("select costprice from goodsinfo where goodsid='G2'").toDouble(), 7.0);
    // The purchase price is copied as it is, even when null: the 0 of G3 turns into null, while G4
    // copies 0 over 0.
    QVERIFY(db2.scalar("select costprice from goodsinfo where goodsid='G3'").isNull());
    QCOMPARE(db2.scalar("select costprice from goodsinfo where goodsid='G4'").toDouble(), 0.0);

    // Each repair reads only the rows it repairs, through its partial index.
    const QList<QPair<QString, QString>> repairs = {
        {TDM::expireCardsStatement(), QStringLiteral("ix_member_expiry")},
        {TDM::fixCostStatement(), QStringLiteral("ix_goods_costzero")}};
    for (const auto& [sql, index] : repairs) {
        // A statement with a colon has placeholders, filled in this order: the new state, the
        // empty expiry text and today's date. One without a colon is run without parameters.
        const QVariantList params =
            sql.contains(':') ? QVariantList{"失效", "", "2024-03-05"} : QVariantList{};
        // EXPLAIN QUERY PLAN returns the plan as rows and does not carry out the update.
        const Recordset plan = db2.query("EXPLAIN QUERY PLAN " + sql, params);
        QStringList lines;
        for (plan.first(); !plan.eof(); plan.next())
            lines << plan.str("detail");
        // In SQLite's plan text SEARCH stands for a lookup through an index and SCAN for reading
        // the whole table. The comparison depends on the exact wording of the SQLite library in
        // use.
        QVERIFY2(lines.join(" | ").startsWith("SEARCH TABLE") && lines.join(" | ").contains(index),
                 qPrintable(lines.join(" | ")));
    }
}

QTEST_MAIN(TestUpgrade)
#include "test_upgrade.moc"
