// Tests the encrypted SQLite layer from creating a shop's database through keys, parameter
// binding, statement reuse and recordsets to transactions and money rounding. Apart from the
// rounding test, each test makes its own TestProgramDir, so no data passes between them. Some
// tests use that folder's connection, others the free functions or DM; the free functions take no
// connection, so the folder object must exist even where a test never mentions it again. The
// define has to come before the sqlcipher header, which declares sqlite3_key only when it is set.
#define SQLITE_HAS_CODEC 1
#include "Connection.h"
#include "DbError.h"
#include "FileKey.h"
#include "IniFile.h"
#include "Installer.h"
#include "QueryRoutines.h"
#include "TDM.h"
#include "TestSupport.h"

#include <QFile>
#include <QtTest>
#include <sqlcipher/sqlite3.h>

using namespace tp;

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void newShopIsEncryptedAndKeyed();
    void wrongKeyAndMissingFileFail();
    void derivedKeyServesEveryConnection();
    void installNeverTouchesAnExistingShop();
    void parametersBindByPositionAndCountMustMatch();
    void valueKindsRoundTrip();
    void reusedStatementsStayRight();
    void recordsetOutlivesQueryAndReadsCaseInsensitively();
    void emptySelectGivesNoRecordset();
    void beginCommitsOpenTransaction();
    void queryOpensClosedConnection();
    void moneyRounding_data();
    void moneyRounding();
};

void TestDatabase::newShopIsEncryptedAndKeyed()
{
    test::TestProgramDir dir;
    QVERIFY(!dir.dbKey().isEmpty());
    QFile f(dir.dbPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A plain SQLite file begins with this text; an encrypted one must not show it.
    QVERIFY(!f.read(16).startsWith("SQLite format 3"));
    // setup.ini holds the database key, so group and others may have neither read nor write
    // permission on it.
    const auto others =
        QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    QCOMPARE(QFile::permissions(dir.file("setup.ini")) & others, QFileDevice::Permissions());
    QCOMPARE(dir.db().scalar("select ver from dbver").toInt(), 10);
}

void TestDatabase::wrongKeyAndMissingFileFail()
{
    test::TestProgramDir dir;
    Connection c;
    // The failed open must throw and leave the connection closed, so that the same object can be
    // opened with the right key below.
    QVERIFY_THROWS_EXCEPTION(DbError, c.open(dir.dbPath(), QStringLiteral("not-the-key")));
    QVERIFY(!c.isOpen());
    QVERIFY_THROWS_EXCEPTION(DbError, c.open(dir.file("data/none.mdb"), dir.dbKey()));
    QVERIFY(!QFile::exists(dir.file("data/none.mdb"))); // never created by opening
    c.open(dir.dbPath(), dir.dbKey());
    QVERIFY(c.isOpen());
}

// The key derived once for a file opens it as SQLCipher's own derivation does; a file made
// with other key settings refuses it and opens with the passphrase.
void TestDatabase::derivedKeyServesEveryConnection()
{
    test::TestProgramDir dir;
    // The derived keys are kept for the whole process; clearing them gives a known start, whatever
    // opened this file before.
    filekey::forgetAll();
    QCOMPARE(filekey::keyFor(dir.dbPath(), dir.dbKey()), dir.dbKey().toUtf8()); // none derived yet
    Connection c;
    c.open(dir.dbPath(), dir.dbKey());
    const QByteArray derived = filekey::keyFor(dir.dbPath(), dir.dbKey());
    // The raw key form is x'...' around 64 hex digits, a 32 byte key: 2 + 64 + 1 = 67 characters.
    QVERIFY(derived.startsWith("x'") && derived.size() == 67);
    // Reads the file through the C API alone, so Connection's own handling cannot hide a bad key.
    // The query is needed because sqlite3_key does not check the key; a wrong one shows only when
    // the first page is read. The handle is closed on failure as well.
    const auto readsWith = [](const QString& path, const QByteArray& key) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_key(db, key.constData(), int(key.size()));
        const int rc = sqlite3_exec(db, "select count(*) from dbver", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc;
    };
    QCOMPARE(readsWith(dir.dbPath(), derived), SQLITE_OK);
    QCOMPARE(readsWith(dir.dbPath(), "x'" + QByteArray(64, '0') + "'"), SQLITE_NOTADB);

    // A library whose own settings differ (here, fewer rounds by default): the derived key is
    // refused, the passphrase opens the file, and its other connections are given the passphrase.
    const auto defaultRounds = [](const char* sql) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        sqlite3_close(db);
    };
    defaultRounds("PRAGMA cipher_default_kdf_iter = 4000");
    // The default belongs to the whole process, not to one connection. The guard puts 64000 back
    // even when a failed check returns early, so later tests do not derive keys with 4000 rounds.
    const auto restore = qScopeGuard([&] { defaultRounds("PRAGMA cipher_default_kdf_iter = 64000"); });
    const QString other = dir.file("data/other.mdb");
    const QByteArray pass = "another-pass";
    {
        // Made with the C API while the default is 4000 rounds, so the file's key differs from the
        // one derived for it elsewhere. The block closes it before Connection opens it.
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(other).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr);
        sqlite3_key(db, pass.constData(), int(pass.size()));
        QCOMPARE(sqlite3_exec(db, "create table t(x); insert into t values(7);", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
    }
    Connection o;
    o.open(other, QString::fromUtf8(pass));
    QCOMPARE(o.scalar("select x from t").toInt(), 7);
    // Getting the passphrase back, not an x'...' key, shows that the refusal was remembered for
    // this file.
    QCOMPARE(filekey::keyFor(other, QString::fromUtf8(pass)), pass);
    o.close();
    o.open(other, QString::fromUtf8(pass)); // refused once, never tried again
    QCOMPARE(o.scalar("select x from t").toInt(), 7);
}

void TestDatabase::installNeverTouchesAnExistingShop()
{
    test::TestProgramDir dir;
    const QString key = dir.dbKey();
    // A marker row: if the install replaced or emptied the database, the count below would be 0.
    dir.db().exec("insert into syslog(eventcontent) values('kept')");
    // False means nothing was installed, because the folder already has a shop.
    QVERIFY(!installShop(dir.path()));
    QCOMPARE(dir.dbKey(), key);
    QCOMPARE(dir.db().scalar("select count(*) from syslog where eventcontent='kept'").toInt(), 1);

    // A folder whose setup.ini already names a key gets a database under that key.
    test::TestProgramDir fresh(test::TestProgramDir::Empty);
    IniFile(fresh.file("setup.ini")).writeString("setup", "dbpsw", "");
    QVERIFY(installShop(fresh.path()));
    QFile f(fresh.dbPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.read(16).startsWith("SQLite format 3")); // an empty key makes a plain file
}

void TestDatabase::parametersBindByPositionAndCountMustMatch()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    // Names do not matter, order does.
    const Recordset rs = db.query("select :zz as a, :aa as b", {1, QStringLiteral("x")});
    QCOMPARE(rs.value("a").toInt(), 1);
    QCOMPARE(rs.str("B"), QStringLiteral("x"));
    // Too few values and too many are both errors; an unfilled parameter would otherwise be run as
    // Null.
    QVERIFY_THROWS_EXCEPTION(DbError, db.query("select :a as a, :b as b", {1}));
    QVERIFY_THROWS_EXCEPTION(DbError, db.query("select :a as a", {1, 2}));
    try {
        db.exec("insert into nosuchtable values(1)");
        // Reached only if the statement wrongly succeeds.
        QFAIL("no error");
    } catch (const DbError& e) {
        QVERIFY(e.message().contains("no such table"));
    }

    // A value SQLite refuses to bind is an error, not a Null written in its place; the
    // statement works again afterwards.
    db.exec("create table t(v text)");
    // sqlite3_limit returns the old limit, kept to be restored. With 16 bytes allowed, the 100
    // character value below fails at binding. The table is made before this, as its own schema row
    // would exceed the limit.
    const int oldLimit = sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, 16);
    try {
        db.exec("insert into t(v) values(:v)", {QString(100, QLatin1Char('x'))});
        QFAIL("no error");
    } catch (const DbError& e) {
        QCOMPARE(e.code(), SQLITE_TOOBIG);
    }
    // Restored before the statements that follow, which must run under normal conditions.
    sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, oldLimit);
    QCOMPARE(db.scalar("select count(*) from t").toInt(), 0);
    // The same text as the failed insert, so this also shows that the failure left nothing behind
    // in a kept statement.
    QCOMPARE(db.exec("insert into t(v) values(:v)", {QStringLiteral("ok")}), 1);
}

void TestDatabase::valueKindsRoundTrip()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    db.execScript("create table t (a TEXT, b INTEGER, c REAL, d BLOB, e TEXT)");
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end.
    const QByteArray blob("\x00\x01\xff", 3);
    db.exec("insert into t values(:a,:b,:c,:d,:e)", {QStringLiteral("中文"), true, 2.5, blob, QVariant()});
    const Recordset rs = db.query("select a,b,c,d,e from t");
    QCOMPARE(rs.str("a"), QStringLiteral("中文"));
    // The bool true comes back as the integer 1 and can still be read as a flag.
    QCOMPARE(rs.integer("b"), 1);
    QVERIFY(rs.flag("b"));
    QCOMPARE(rs.num("c"), 2.5);
    QCOMPARE(rs.value("d").toByteArray(), blob);
    QVERIFY(rs.isNullField("e"));
    // Null reads as an empty string through str(), so only isNullField tells the two apart.
    QCOMPARE(rs.str("e"), QString());
    // REAL columns keep fractions (no integer division of money).
    db.exec("update t set c = :x / 2", {5.0});
    QCOMPARE(db.scalar("select c from t").toDouble(), 2.5);
}

// Statements are kept prepared under their text: a nested run of the same text, a schema
// change under a kept statement and the cache filling up while a statement runs must not
// change a result.
void TestDatabase::reusedStatementsStayRight()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    db.execScript("create table t(k text, v integer); insert into t values('a',1),('b',2),('c',3)");
    const QString byKey = QStringLiteral("select k, v from t where k>=:k order by k");

    // The same text inside its own run, with other values bound from temporaries.
    QStringList seen;
    db.forEachRow(byKey, {QStringLiteral("a")}, [&](const QVariantList& row) {
        QStringList inner;
        // Adding the character 1 makes a key just after the current one: "a\x01" sorts after "a"
        // and before "b". The inner run therefore returns only the later keys: b and c for a, c
        // for b, none for c.
        db.forEachRow(byKey, {QString(row[0].toString() + QStringLiteral("\x01"))},
                      [&](const QVariantList& r) {
                          inner << r[0].toString();
                          return true;
                      });
        seen << row[0].toString() + QLatin1Char(':') + inner.join(QString());
        return true;
    });
    // Three outer entries prove that the inner runs, with the same text and other values, neither
    // moved nor rebound the outer one.
    QCOMPARE(seen, QStringList({"a:bc", "b:c", "c:"}));
    QCOMPARE(db.query(byKey, {QStringLiteral("b")}).rowCount(), 2);

    // A column added under a kept "select *": its name and value come with the next run.
    const QString all = QStringLiteral("select * from t where k=:k");
    // This first run leaves the statement prepared with two columns, which the next run must not
    // reuse as it is.
    QCOMPARE(db.query(all, {QStringLiteral("a")}).fieldCount(), 2);
    db.execScript("alter table t add column w text default 'new'");
    const Recordset rs = db.query(all, {QStringLiteral("a")});
    QCOMPARE(rs.fieldCount(), 3);
    QCOMPARE(rs.str("w"), QStringLiteral("new"));

    // Hundreds of other statements while one runs: it reads on to its end.
    int rows = 0, wrong = 0;
    db.forEachRow(byKey, {QStringLiteral("a")}, [&](const QVariantList& row) {
        // Each i gives a different SQL text, so 250 statements pass through the cache for each
        // outer row. Adding the row's own v to i makes a mixed-up statement or value show as a
        // wrong sum.
        for (int i = 0; i < 250; ++i)
            if (db.scalar(QStringLiteral("select %1 + :x").arg(i), {row[1]}).toInt() != i + row[1].toInt())
                ++wrong;
        ++rows;
        return true;
    });
    QCOMPARE(rows, 3);
    QCOMPARE(wrong, 0);

    // A statement that failed is prepared afresh.
    db.execScript("create unique index ix_t_k on t(k)");
    const QString add = QStringLiteral("insert into t(k, v) values(:k, :v)");
    // Key a already exists, so the unique index refuses the row; the next run of the same text
    // must succeed with a new key.
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec(add, {QStringLiteral("a"), 9}));
    QCOMPARE(db.exec(add, {QStringLiteral("d"), 4}), 1);
    QCOMPARE(db.scalar("select v from t where k='d'").toInt(), 4);
}

void TestDatabase::recordsetOutlivesQueryAndReadsCaseInsensitively()
{
    test::TestProgramDir dir;
    // Declared outside the block, so it is read after the call and its parameters are gone.
    Recordset rs;
    {
        bool ok = false;
        OpenQueryWithParams(ok, "select operid, opername from operinfo where operid=:id",
                            {QStringLiteral("000")}, false, rs);
        QVERIFY(ok);
    }
    QVERIFY(rs);
    QVERIFY(!rs.eof());
    // The column was selected as opername; field names match in any case.
    QCOMPARE(rs.str("OPERNAME"), QStringLiteral("系统管理员"));
    rs.next();
    QVERIFY(rs.eof());
    // An unknown field throws instead of reading as empty.
    QVERIFY_THROWS_EXCEPTION(DbError, rs.value("nofield"));
}

void TestDatabase::emptySelectGivesNoRecordset()
{
    test::TestProgramDir dir;
    bool ok = false;
    Recordset rs;
    OpenQueryWithParams(ok, "select * from operinfo where operid=:id", {QStringLiteral("nobody")}, false, rs);
    // Finding no rows is a success, reported by a null recordset. Callers must test for that
    // before reading fields; ok alone does not tell.
    QVERIFY(ok);
    QVERIFY(rs.isNull());
}

void TestDatabase::beginCommitsOpenTransaction()
{
    test::TestProgramDir dir;
    DBBeginTrans();
    ExecQuery("insert into syslog(eventdate,eventtype,eventcontent,operid) values('a','b','first','000')");
    DBBeginTrans(); // commits the first
    ExecQuery("insert into syslog(eventdate,eventtype,eventcontent,operid) values('a','b','second','000')");
    // Undoes only the second insert, since the first was committed when the second transaction
    // began.
    DBRollbackTrans();
    // Joins all the log rows, so it also shows that nothing else was left in the table.
    QCOMPARE(dir.db().scalar("select group_concat(eventcontent) from syslog").toString(),
             QStringLiteral("first"));
    QVERIFY(!DBInTransaction());
    // Committing with no open transaction is an error, not a silent success.
    QVERIFY_THROWS_EXCEPTION(DbError, DBCommitTrans());
}

void TestDatabase::queryOpensClosedConnection()
{
    test::TestProgramDir dir;
    DM->closeConnection();
    QVERIFY(!DM->ADOConnection1.isOpen());
    // No explicit open comes before this: the query has to reopen the connection itself.
    QVERIFY(OpenQuery("select * from dbver"));
    QVERIFY(DM->ADOConnection1.isOpen());
}

void TestDatabase::moneyRounding_data()
{
    // Money is rounded to four decimals with halves away from zero, so 1.00005 gives 1.0001 and
    // -1.00005 gives -1.0001. The first row removes binary noise: 0.1 + 0.2 is
    // 0.30000000000000004.
    QTest::addColumn<double>("in");
    QTest::addColumn<double>("out");
    QTest::newRow("noise") << 0.1 + 0.2 << 0.3;
    QTest::newRow("half up") << 1.00005 << 1.0001;
    QTest::newRow("half away negative") << -1.00005 << -1.0001;
    QTest::newRow("below") << 2.00004 << 2.0;
    QTest::newRow("large") << 123456789.12345 << 123456789.1235;
    QTest::newRow("from 1e10") << 10000000000.00005 << 10000000000.0001;
    QTest::newRow("below 1e11") << 98765432109.87654 << 98765432109.8765;
}

void TestDatabase::moneyRounding()
{
    QFETCH(double, in);
    QFETCH(double, out);
    QCOMPARE(roundMoney(in), out);
    // The sum leaves about 5.6e-17, which must count as zero, while 0.0001, the smallest step kept
    // by the rounding, must not.
    QVERIFY(isZeroMoney(0.1 + 0.2 - 0.3));
    QVERIFY(!isZeroMoney(0.0001));
}

QTEST_MAIN(TestDatabase)
#include "test_database.moc"
