/*
 * Exercises the routines shared across the program against a temporary program directory and its
 * database: the system log, goods categories, reminders, promotions, hotkeys and operator login.
 * Several of these routines hand their result back through globals such as CurOperId,
 * CategoryArray, HotkeyList and RightsList, so the tests seed or read those directly. Where a
 * result depends on the date or time, a FixedClock is set up before the routine runs. The login
 * tests also follow how a stored password changes from plain text, or from an older hash, to a
 * hash with the current parameters.
 */
#include "AppGlobals.h"
#include "Clock.h"
#include "OperatorLogin.h"
#include "Password.h"
#include "QueryRoutines.h"
#include "SharedRoutines.h"
#include "TestSupport.h"

#include <QFile>
#include <QtTest>

using namespace tp;

class TestSharedRoutines : public QObject
{
    Q_OBJECT
private slots:
    void sysLogRow();
    void categoryTableIsClearedAndTreeWalkStopsOnCycles();
    void todayReminders();
    void goodsActionsIncludeBothEnds();
    void hotkeys();
    void loginListAndPasswordRule();
    void olderHashIsReplacedOnlyAfterAGoodCheck();
    void workBesideTheCheckRunsOnTheCallersThread();
};

void TestSharedRoutines::sysLogRow()
{
    // The log row is stamped from the program's clock, so pinning it lets the stored text be
    // compared to the second, with zeros filled in: 9:01:02 becomes "09:01:02".
    test::FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 1, 2)));
    test::TestProgramDir dir;
    // WriteSysLog is passed only a type and a content; the operator in the row comes from this
    // global.
    CurOperId = "007";
    WriteSysLog("数据备份恢复", "数据库备份");
    const Recordset rs = dir.db().query("select eventdate,eventtype,eventcontent,operid from syslog");
    QCOMPARE(rs.rowCount(), 1);
    QCOMPARE(rs.str("eventdate"), QStringLiteral("2024-03-05 09:01:02"));
    QCOMPARE(rs.str("eventtype"), QStringLiteral("数据备份恢复"));
    QCOMPARE(rs.str("eventcontent"), QStringLiteral("数据库备份"));
    QCOMPARE(rs.str("operid"), QStringLiteral("007"));
}

void TestSharedRoutines::categoryTableIsClearedAndTreeWalkStopsOnCycles()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    // Two roots, one child and one row whose parent "NOPE" does not exist. Loading does not
    // filter, so the count is 4 even though the walk further down reaches only three of them.
    db.execScript("insert into goodscategory(categoryid,category,parentid) values('G01','食品','0');"
                  "insert into goodscategory(categoryid,category,parentid) values('G0101','饮料','G01');"
                  "insert into goodscategory(categoryid,category,parentid) values('G02','日用','0');"
                  "insert into goodscategory(categoryid,category,parentid) values('X1','孤儿','NOPE');");
    LoadGoodsCategories();
    QCOMPARE(CategoryCount, 4);
    db.execScript("delete from rightsinfo");
    LoadRightsInfo(); // an empty rights table leaves no goods categories behind
    QCOMPARE(CategoryCount, 0);
    QVERIFY(CategoryArray.isEmpty());

    // LoadRightsInfo emptied the same CategoryArray and CategoryCount, so the goods categories
    // have to be loaded again before they can be walked.
    LoadGoodsCategories();
    QStringList seen, order;
    // The callback receives what it returned for the parent row, and the start value for the
    // roots. Returning r.Id therefore yields "G01>G0101", while a root shows the empty start value
    // as ">G01". Children come before the next root, so G0101 precedes G02.
    walkCategoryTree(
        QStringLiteral("0"), QString(),
        [&](const QString& parent, const TCategoryRec& r) {
            order << parent + ">" + r.Id;
            return r.Id;
        },
        seen);
    QCOMPARE(order.join(","), QStringLiteral(">G01,G01>G0101,>G02")); // the orphan is never added

    // A cycle (A under B under A) ends instead of recursing forever.
    CategoryArray = {{"A", "a", "0"}, {"B", "b", "A"}, {"A", "a again", "B"}};
    // The caller owns this list and the walk works on it, so it is emptied before a second,
    // unrelated walk.
    seen.clear();
    int added = 0;
    walkCategoryTree(
        QStringLiteral("0"), 0,
        [&](int depth, const TCategoryRec&) {
            ++added;
            return depth + 1;
        },
        seen);
    // A is added under "0" and B under A. The second row with id A, under B, is refused because
    // that id was already met, so the count is 2 and not 3.
    QCOMPARE(added, 2);
}

void TestSharedRoutines::todayReminders()
{
    test::FixedClock clock(QDateTime(QDate(2024, 3, 10), QTime(9, 0))); // a Sunday
    test::TestProgramDir dir;
    Connection& db = dir.db();
    // One row that is due and, for two of the kinds, one that is not. On 2024-03-10 the day 10,
    // the pair 3 and 10, and the flag week_7 match; the row dated the 11th and the Monday flag
    // must stay out.
    db.execScript("insert into remind(content,category,rdate) values('once','一次性','2024-03-10');"
                  "insert into remind(content,category,rdate) values('other day','一次性','2024-03-11');"
                  "insert into remind(content,category,month_day) values('monthly','每月',10);"
                  "insert into remind(content,category,year_month,year_day) values('yearly','每年',3,10);"
                  "insert into remind(content,category,week_7) values('sunday','每周',1);"
                  "insert into remind(content,category,week_1) values('monday','每周',1);");
    // The key numbers the days from Monday, so Sunday is 7 and not 0.
    QCOMPARE(TodayWeekKey(), QStringLiteral("week_7"));
    Recordset rs;
    OpenTodayReminders(rs);
    QStringList got;
    for (rs.first(); !rs.eof(); rs.next())
        got << rs.str("content");
    QCOMPARE(got.join(","), QStringLiteral("once,monthly,yearly,sunday"));
}

void TestSharedRoutines::goodsActionsIncludeBothEnds()
{
    test::FixedClock clock(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    test::TestProgramDir dir;
    // Measured against 2024-03-10, the three spans end today, ended yesterday and begin today.
    // Only the middle one is out, which leaves 2 rows.
    dir.db().execScript("insert into goodsactionlog(goodsid,actionbegin,actionend,actionprice) "
                        "values('G1','2024-03-01','2024-03-10',8);"
                        "insert into goodsactionlog(goodsid,actionbegin,actionend,actionprice) "
                        "values('G1','2024-03-01','2024-03-09',7);"
                        "insert into goodsactionlog(goodsid,actionbegin,actionend,actionprice) "
                        "values('G1','2024-03-10','2024-03-20',6);");
    Recordset rs;
    OpenGoodsActions("G1", rs);
    QCOMPARE(rs.rowCount(), 2);
    // The same Recordset is passed again, so the two rows of G1 must not remain when the goods id
    // has no promotions.
    OpenGoodsActions("G2", rs);
    QVERIFY(rs.isNull());
}

void TestSharedRoutines::hotkeys()
{
    test::TestProgramDir dir;
    // A recognisable value is put in first, because an empty list could not show whether a missing
    // file leaves the list alone or clears it.
    HotkeyList = QStringList{"keep"};
    LoadHotkeys();
    QCOMPARE(HotkeyList, QStringList{"keep"}); // no file: unchanged
    QFile f(dir.file("hotkey.dat"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file has CRLF line ends; the loaded entries must carry neither character, nor may the
    // final line end add an empty entry.
    f.write("112=0\r\n113=1\r\n");
    f.close();
    LoadHotkeys();
    QCOMPARE(HotkeyList, (QStringList{"112=0", "113=1"}));
}

void TestSharedRoutines::loginListAndPasswordRule()
{
    test::FixedClock clock(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    test::TestProgramDir dir;
    Connection& db = dir.db();
    // Operator 000 is already in the test database, so it is updated and not inserted. Operator
    // 001 starts with a plain text password, and its rights are one text with the ids separated by
    // CRLF.
    db.execScript(
        "insert into operinfo(operid,opername,isoper,psw,rights) values('001','张三',1,'abc','101\r\n501');"
        "insert into operinfo(operid,opername,isoper,psw,rights) values('002','李四',0,'x','');"
        "update operinfo set psw=NULL where operid='000';");
    const auto list = loadLoginOperators();
    QCOMPARE(list.size(), 2); // the disabled operator is not listed
    QCOMPARE(list.at(0).operName, QStringLiteral("系统管理员"));
    QCOMPARE(list.at(1).operId, QStringLiteral("001"));

    // A refused login leaves no trace: no current operator, no log row, and the plain text
    // password still as it was.
    QVERIFY(!loginOperator("001", "张三", "wrong"));
    QVERIFY(CurOperId.isEmpty());
    QCOMPARE(db.scalar("select count(*) from syslog").toInt(), 0);
    QCOMPARE(db.scalar("select psw from operinfo where operid='001'").toString(), QStringLiteral("abc"));

    QVERIFY(loginOperator("001", "张三", "abc"));
    QCOMPARE(CurOperId, QStringLiteral("001"));
    QCOMPARE(RightsList, (QStringList{"101", "501"}));
    const QString stored = db.scalar("select psw from operinfo where operid='001'").toString();
    QVERIFY(Password::isHashed(stored)); // re-hashed on the first good login
    // By now the column holds a hash, so this login and the next one go through the hash
    // comparison and not the plain text one.
    QVERIFY(loginOperator("001", "张三", "abc"));
    QVERIFY(!loginOperator("001", "张三", "abd"));
    // Of the four attempts by 001 two succeeded, and only those are logged.
    const Recordset log = db.query("select eventtype,eventcontent,operid from syslog order by eventdate");
    QCOMPARE(log.rowCount(), 2);
    QCOMPARE(log.str("eventtype"), QStringLiteral("操作员登录"));
    QCOMPARE(log.str("eventcontent"), QStringLiteral("【张三】登录！"));
    QCOMPARE(log.str("operid"), QStringLiteral("001"));

    // The administrator's Null password counts as empty.
    QVERIFY(loginOperator("000", "系统管理员", ""));
    // An unknown id is refused even with an empty password, so a missing operator is not treated
    // like one whose password is Null.
    QVERIFY(!loginOperator("999", "nobody", ""));
}

void TestSharedRoutines::olderHashIsReplacedOnlyAfterAGoodCheck()
{
    // "abc" hashed at the interactive limits (64 MiB, two passes), as hashes were stored before.
    const QString older = QStringLiteral(
        "$argon2id$v=19$m=65536,t=2,p=1$Z98PF/NeR1mB2lXDIkvgTA$2jD22lPb4Q0Tc/2vZrTEpiJALhHCHDvIjexjAAPODwk");
    // The older text carries m=65536,t=2 where current hashes carry m=7168,t=5. The difference in
    // parameters calls for a new hash, although the older one can still be verified.
    QVERIFY(Password::needsRehash(older));
    QVERIFY(!Password::needsRehash(Password::hash("abc")));

    test::TestProgramDir dir;
    Connection& db = dir.db();
    db.exec("insert into operinfo(operid,opername,isoper,psw) values('001','张三',1,:p)", {older});
    db.exec("insert into memberinfo(memid,mname,psw) values('M1','王五',:p)", {older});
    // Both helpers read the column anew at each call, because the checks in between may rewrite
    // it.
    const auto operPsw = [&] { return db.scalar("select psw from operinfo where operid='001'").toString(); };
    const auto memPsw = [&] { return db.scalar("select psw from memberinfo where memid='M1'").toString(); };

    // A new hash can only be made from the typed password, and that is known to be right only
    // after the check. Replacing the hash on a wrong entry would make "abd" the new password.
    QVERIFY(!loginOperator("001", "张三", "abd"));
    QVERIFY(!checkMemberPassword("M1", "abd"));
    QCOMPARE(operPsw(), older);
    QCOMPARE(memPsw(), older);

    QVERIFY(loginOperator("001", "张三", "abc"));
    QVERIFY(checkMemberPassword("M1", "abc"));
    for (const QString& now : {operPsw(), memPsw()}) {
        QVERIFY(now.startsWith("$argon2id$v=19$m=7168,t=5,p=1$"));
        QVERIFY(Password::verify(now, "abc"));
        QVERIFY(!Password::needsRehash(now));
    }
    // A hash with the current parameters is kept as it is.
    const QString kept = operPsw();
    // Argon2 hashes are made with a random salt, so hashing "abc" again would give a different
    // text. An equal text therefore shows that nothing was rewritten.
    QVERIFY(loginOperator("001", "张三", "abc"));
    QCOMPARE(operPsw(), kept);
}

void TestSharedRoutines::workBesideTheCheckRunsOnTheCallersThread()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    db.exec("insert into operinfo(operid,opername,isoper,psw) values('001','张三',1,:p)",
            {Password::hash("abc")});
    int runs = 0;
    bool onThisThread = true;
    // Counts its calls and remembers whether one of them ran on another thread; once onThisThread
    // is false it stays false.
    const auto meanwhile = [&] {
        ++runs;
        onThisThread = onThisThread && QThread::currentThread() == qApp->thread();
    };
    // The callback runs beside the password comparison whatever its result, so a wrong password
    // counts as a run too.
    QVERIFY(!loginOperator("001", "张三", "abd", meanwhile));
    QVERIFY(CurOperId.isEmpty());
    QVERIFY(loginOperator("001", "张三", "abc", meanwhile));
    QCOMPARE(CurOperId, QStringLiteral("001"));
    QCOMPARE(db.scalar("select count(*) from syslog").toInt(), 1);
    QVERIFY(!loginOperator("999", "nobody", "", meanwhile)); // no such operator: nothing to compare
    // Three logins but two runs: the unknown operator is refused without a comparison, and so
    // without calling meanwhile.
    QCOMPARE(runs, 2);
    QVERIFY(onThisThread);
}

QTEST_MAIN(TestSharedRoutines)
#include "test_shared_routines.moc"
