// A full or read-only disk, a damaged file and another process's lock: files the program
// writes keep their old content, and database failures reach the shop in Chinese.
#define SQLITE_HAS_CODEC 1
#include "AppGlobals.h"
#include "Connection.h"
#include "DataGrid.h"
#include "DbError.h"
#include "GuardedApplication.h"
#include "IniFile.h"
#include "Installer.h"
#include "ReportTemplate.h"
#include "SafeFile.h"
#include "TDM.h"
#include "TSelGoodsFrm.h"
#include "TestSupport.h"

#include <sqlcipher/sqlite3.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QtTest>
#include <functional>
#include <thread>

using namespace tp;

namespace
{

// Gives the raw bytes for comparing before and after; a file that cannot be opened reads as empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are left out and names come sorted, so the result can be compared with a fixed
// list. A folder that does not exist gives an empty list.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot); // the filler is hidden
}

} // namespace

// The tests that need a small disk skip with the reason when it cannot be mounted; only
// startWaitsForAMomentaryLock does without one.
class TestDiskFaults : public QObject
{
    Q_OBJECT
private slots:
    void savesOnAFullDiskKeepTheOldFile();
    void goodsPickerBoxOnAFullDiskSaysWhy();
    void databaseFailuresSpeakChinese();
    void startWaitsForAMomentaryLock();
    void installOnAFullDiskLeavesNoKeyWithoutDatabase();
};

void TestDiskFaults::savesOnAFullDiskKeepTheOldFile()
{
    test::SmallFilesystem fs(64);
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.whyNot()));
    const QString ini = fs.path() + "setup.ini";
    const QString layout = fs.path() + "grid.ini";
    const QString report = fs.path() + "pos.fr3";
    // All the files are written while there is still room, so every case below replaces an
    // existing file.
    IniFile(ini).writeString("setup", "dbpsw", "secret-key");
    IniFile(ini).writeBool("setup", "bSelGoodsEnter", false);
    DataGrid grid;
    grid.addColumn("goodsid", QStringLiteral("商品编号"));
    grid.addColumn("goodsname", QStringLiteral("商品名称"));
    IniFile layoutIni(layout);
    grid.saveLayout(layoutIni, "Grid1");
    ReportTemplate tpl;
    tpl.save(report);

    // Pairs a file with a save that rewrites it. The saves capture the test's local objects by
    // reference, so they may run only inside this test.
    struct Case {
        const char* name;
        QString path;
        std::function<void()> save;
    };
    const QList<Case> cases = {
        {"a setting", ini, [&] { IniFile(ini).writeBool("setup", "bSelGoodsEnter", true); }},
        {"a new setting", ini, [&] { IniFile(ini).writeString("other", "key", QString(3000, 'v')); }},
        {"a grid layout", layout,
         [&] {
             // A column is added first, so the new layout differs from the one on disk.
             grid.addColumn("amount", QStringLiteral("数量"));
             grid.saveLayout(layoutIni, "Grid1");
         }},
        {"a report template", report, [&] { tpl.save(report, QStringLiteral("说明")); }},
    };
    // Keyed by path: the four cases touch three files, as two of them write setup.ini.
    QMap<QString, QByteArray> before;
    for (const Case& c : cases)
        before[c.path] = readAll(c.path);
    fs.fill();
    for (const Case& c : cases) {
        QString why;
        try {
            c.save();
        } catch (const std::exception& e) {
            // Stays empty if the save reports nothing, and the check below then fails under the
            // case's name.
            why = QString::fromUtf8(e.what());
        }
        QVERIFY2(why.contains(QStringLiteral("No space left on device")), c.name);
        QVERIFY2(readAll(c.path) == before.value(c.path), c.name);
    }
    // A lost key would make the shop's database unreadable, so it is checked by value as well as
    // by bytes.
    QCOMPARE(IniFile(ini).readString("setup", "dbpsw", QString()), QStringLiteral("secret-key"));
    QCOMPARE(filesIn(fs.path()),
             (QStringList{"grid.ini", "pos.fr3", "setup.ini"})); // no temporary files left

    // With room again the same saves go through.
    fs.unfill();
    // The same setting that failed before, now saved, shows that the failure left nothing blocking
    // later saves.
    IniFile(ini).writeBool("setup", "bSelGoodsEnter", true);
    QVERIFY(IniFile(ini).readBool("setup", "bSelGoodsEnter", false));
    QCOMPARE(IniFile(ini).readString("setup", "dbpsw", QString()), QStringLiteral("secret-key"));
}

void TestDiskFaults::goodsPickerBoxOnAFullDiskSaysWhy()
{
    test::TestProgramDir shop;
    test::SmallFilesystem fs(64);
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.whyNot()));
    QVERIFY(QFile::copy(shop.file("setup.ini"), fs.path() + "setup.ini"));
    setAppPath(fs.path()); // the settings file on the small disk, the database where it was
    const QByteArray before = readAll(fs.path() + "setup.ini");
    fs.fill();
    // In place before the click, so that the message it causes is recorded.
    test::MsgBoxRecorder boxes;
    TSelGoodsFrm dlg;
    dlg.show();
    auto* box = dlg.findChild<QCheckBox*>("CheckBox1");
    QVERIFY(box);
    // The click saves the setting to the full disk. The exception leaves the slot and
    // GuardedApplication, created in main, turns it into the one message counted below.
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(boxes.calls().size(), 1);
    QVERIFY2(boxes.lastText().contains("setup.ini"), qPrintable(boxes.lastText()));
    QVERIFY2(boxes.lastText().contains("No space left on device"), qPrintable(boxes.lastText()));
    QCOMPARE(readAll(fs.path() + "setup.ini"), before); // the key to the database is still there
}

void TestDiskFaults::databaseFailuresSpeakChinese()
{
    test::TestProgramDir shop;
    shop.stopDataModule();
    // Larger than in the other tests, because it holds a copy of the whole shop folder.
    test::SmallFilesystem fs(8192);
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.whyNot()));
    QVERIFY(test::copyFolder(shop.path(), fs.path()));
    const QString dbPath = fs.path() + "data/vtdb.mdb";
    const QString insert = "insert into goodsinfo(goodsid,goodsname,saleprice) values(:g,:n,1)";
    // Runs a step on a fresh connection and returns its error, so one failure cannot affect the
    // next. Errors from opening count too. An empty DbError means nothing failed, and the checks
    // on code and message then catch it.
    auto failureOf = [&](const std::function<void(Connection&)>& step) {
        try {
            Connection db;
            db.open(dbPath, shop.dbKey());
            step(db);
        } catch (const DbError& e) {
            return e;
        }
        return DbError(QString());
    };

    // Full disk.
    fs.fill();
    DbError e = failureOf([&](Connection& db) {
        // One row might still fit in free space inside the file. Each name takes 600 bytes in
        // UTF-8 (200 characters of 3 bytes), so 1000 rows need about 600 KB and must make the file
        // grow.
        for (int i = 0; i < 1000; ++i)
            db.exec(insert, {QString::number(i), QString(200, QChar(0x5546))});
    });
    // The low byte is SQLite's primary code; the higher bits may carry an extended one.
    QCOMPARE(e.code() & 0xff, SQLITE_FULL);
    QCOMPARE(e.message(), QStringLiteral("磁盘空间已满，数据未能保存（database or disk is full）"));
    fs.unfill();

    // Read-only folder.
    QVERIFY(fs.setReadOnly(true));
    e = failureOf([&](Connection& db) { db.exec(insert, {"1", "x"}); });
    QCOMPARE(e.code() & 0xff, SQLITE_READONLY);
    QVERIFY2(e.message().startsWith(QStringLiteral("数据库只能读取，无法写入")), qPrintable(e.message()));
    QVERIFY2(e.message().endsWith(QStringLiteral("（attempt to write a readonly database）")),
             qPrintable(e.message()));
    // Writable again, as the next part changes the file's bytes directly.
    QVERIFY(fs.setReadOnly(false));

    // Damaged: bytes of the goods table's page changed under the cipher.
    qint64 offset = 0;
    {
        // The block closes the connection before the file is changed beneath it.
        Connection db;
        db.open(dbPath, shop.dbKey());
        const int root = db.scalar("select rootpage from sqlite_master where name='goodsinfo'").toInt();
        // Pages are numbered from 1, so page n starts at (n - 1) * page size. With root page 5 and
        // 4096 byte pages this gives 16384 + 200 = 16584, inside the table's own page. The schema
        // on page 1 stays whole, so opening still works and only reading the table fails.
        offset = qint64(root - 1) * db.scalar("pragma page_size").toInt() + 200;
    }
    {
        // The file object closes at the end of the block, so the changed bytes are written before
        // the next read.
        QFile f(dbPath);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(offset);
        f.write(QByteArray(16, '\x5a'));
    }
    e = failureOf([&](Connection& db) { db.query("select * from goodsinfo"); });
    QCOMPARE(e.code() & 0xff, SQLITE_CORRUPT);
    QVERIFY2(e.message().startsWith(QStringLiteral("数据库文件已损坏或无法解密（")), qPrintable(e.message()));
    QVERIFY2(e.message().contains("malformed"), qPrintable(e.message()));

    // A mistake of the program's own keeps SQLite's text alone.
    e = failureOf([&](Connection& db) { db.query("select nosuchcolumn from dbver"); });
    QCOMPARE(e.message(), QStringLiteral("no such column: nosuchcolumn"));
}

void TestDiskFaults::startWaitsForAMomentaryLock()
{
    test::TestProgramDir shop;
    // The test creates its own data module below, since its opening of the database is what is
    // being timed against the lock.
    shop.stopDataModule();
    const QByteArray path = QFile::encodeName(shop.dbPath());
    const QByteArray key = shop.dbKey().toUtf8();
    // Another process's connection holds the file locked for a moment.
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open_v2(path.constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_key(other, key.constData(), int(key.size()));
    // BEGIN EXCLUSIVE takes the lock at once rather than at the first write. Setting ver to itself
    // keeps the version at 10 for the last check.
    QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE; update dbver set ver=ver", nullptr, nullptr, nullptr),
             SQLITE_OK);
    // Releases the lock after 400 ms from another thread, because this one is busy inside
    // DataModuleCreate, which must wait that long instead of giving up.
    std::thread release([other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    DM = new TDM();
    DM->DataModuleCreate();
    // Joined before the close, since the thread still uses the handle; destroying a joinable
    // std::thread would also end the program.
    release.join();
    sqlite3_close(other);
    // An empty text means the start met no problem, so the short wait is not reported to the user.
    QCOMPARE(DM->startupProblem(), QString());
    QVERIFY(DM->ADOConnection1.isOpen());
    QCOMPARE(DM->ADOConnection1.scalar("select ver from dbver").toInt(), 10);
}

// A disk too small for the new database: the install says why, and leaves no setup.ini whose key
// names a database that is not there.
void TestDiskFaults::installOnAFullDiskLeavesNoKeyWithoutDatabase()
{
    test::SmallFilesystem fs(64); // room for setup.ini, not for a new database
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.whyNot()));
    QString why;
    try {
        installShop(fs.path());
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    // The reason must arrive as the Chinese text for a full disk, not as a bare SQLite message.
    QVERIFY2(why.contains(QStringLiteral("磁盘空间已满")), qPrintable(why));
    QVERIFY(!QFileInfo::exists(fs.path() + "data/vtdb.mdb"));
    QVERIFY(!IniFile(fs.path() + "setup.ini").valueExists("setup", "dbpsw"));
    // No partly written database or journal may stay behind either.
    QCOMPARE(filesIn(fs.path() + "data"), QStringList());
}

// Written out because QTEST_MAIN would create a plain QApplication, and the goods picker test
// needs exceptions from slots to be turned into messages.
int main(int argc, char** argv)
{
    // The program's application object: an exception out of a slot becomes a message.
    GuardedApplication app(argc, argv);
    TestDiskFaults t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_disk_faults.moc"
