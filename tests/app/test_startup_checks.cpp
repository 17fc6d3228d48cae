// A database that cannot be used stops the start with the reason, and a backup is kept
// only when it is a good copy of a good database.
#include "AppGlobals.h"
#include "EntrySequence.h"
#include "FileCopier.h"
#include "IniFile.h"
#include "TDM.h"
#include "TSysSetCls.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <sys/stat.h>

using namespace tp;

namespace
{

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Damage as a disk or a cut copy does it.
enum class Damage { FlippedBits, HeaderCut, TailCut };

void damage(const QString& path, Damage how)
{
    QByteArray bytes = readAll(path);
    QVERIFY(bytes.size() > 16 * 1024);
    switch (how) {
    case Damage::FlippedBits: // a few bits in a page in the middle of the file
        for (int i = 0; i < 4; ++i)
            bytes[bytes.size() / 2 + 100 + i * 7] = char(bytes.at(bytes.size() / 2 + 100 + i * 7) ^ 0x24);
        break;
    case Damage::HeaderCut:
        bytes.remove(0, 100);
        break;
    case Damage::TailCut:
        bytes.truncate(bytes.size() / 2 + 512);
        break;
    }
    writeAll(path, bytes);
}

// Enough rows for a file of many pages.
void addManyGoods(Connection& db)
{
    db.begin();
    for (int i = 0; i < 400; ++i)
        db.exec("insert into goodsinfo(goodsid,goodsname,saleprice) values(:g,:n,1)",
                {QString::number(100000 + i), QStringLiteral("商品名称很长的一件商品 %1").arg(i)});
    db.commit();
}

// Starts the program as far as the login and answers its exit code; a start that passes
// the checks would show the login, which this test never wants.
int startProgram()
{
    SysSet->reopen();
    const int rc = runGuardedEntrySequence();
    return rc;
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TestStartupChecks : public QObject
{
    Q_OBJECT
private slots:
    void damagedDatabaseIsRefused_data();
    void damagedDatabaseIsRefused();
    void readOnlyFolderIsRefused();
    void stoppedUpgradeIsRefusedAndRetried();
    void backupIsAGoodCopyWithTheDatabasesMode();
    void damagedDatabaseIsNotBackedUp();
    void backupOnAFullDiskLeavesNoFile();
};

void TestStartupChecks::damagedDatabaseIsRefused_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("bits flipped in a page") << int(Damage::FlippedBits);
    QTest::newRow("header cut") << int(Damage::HeaderCut);
    QTest::newRow("end cut off") << int(Damage::TailCut);
}

void TestStartupChecks::damagedDatabaseIsRefused()
{
    QFETCH(int, how);
    test::TestProgramDir dir;
    addManyGoods(dir.db());
    dir.stopDataModule();
    damage(dir.dbPath(), Damage(how));
    if (QTest::currentTestFailed())
        return;
    const QByteArray damaged = readAll(dir.dbPath());

    test::MsgBoxRecorder boxes;
    QCOMPARE(startProgram(), 1);
    QCOMPARE(boxes.calls().size(), 1);
    const QString text = boxes.lastText();
    QVERIFY2(text.contains(QStringLiteral("已损坏")), qPrintable(text));
    QVERIFY2(text.contains(QDir::toNativeSeparators(dir.file("backup"))),
             qPrintable(text)); // where the backups are
    QCOMPARE(boxes.calls().first().caption, QStringLiteral("系统提示"));
    QVERIFY(!DM->ADOConnection1.isOpen());
    QCOMPARE(readAll(dir.dbPath()), damaged); // nothing was written to it
    QVERIFY(!QFileInfo::exists(dir.dbPath() + "-journal"));
}

void TestStartupChecks::readOnlyFolderIsRefused()
{
    test::TestProgramDir shop;
    shop.stopDataModule();
    test::SmallFilesystem fs(8192);
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.whyNot()));
    QVERIFY(test::copyFolder(shop.path(), fs.path()));
    setAppPath(fs.path());
    QVERIFY(fs.setReadOnly(true));

    test::MsgBoxRecorder boxes;
    QCOMPARE(startProgram(), 1);
    QCOMPARE(boxes.calls().size(), 1);
    const QString text = boxes.lastText();
    QVERIFY2(text.contains(QStringLiteral("不能写入")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("readonly")), qPrintable(text)); // SQLite's text for support
    QVERIFY(!DM->ADOConnection1.isOpen());
    delete DM;
}

void TestStartupChecks::stoppedUpgradeIsRefusedAndRetried()
{
    test::TestProgramDir shop;
    shop.replaceDatabase(9);
    test::SmallFilesystem fs(8192);
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.whyNot()));
    QVERIFY(test::copyFolder(shop.path(), fs.path()));
    setAppPath(fs.path());
    fs.fill(); // the upgrade meets a full disk

    {
        test::MsgBoxRecorder boxes;
        QCOMPARE(startProgram(), 1);
        QCOMPARE(boxes.calls().size(), 1);
        const QString text = boxes.lastText();
        QVERIFY2(text.contains(QStringLiteral("数据库升级没有完成")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("磁盘空间已满")), qPrintable(text));
        delete DM;
    }
    // The database stayed at version 9, whole.
    {
        Connection db;
        db.open(fs.path() + "data/vtdb.mdb", shop.dbKey());
        QCOMPARE(db.scalar("select ver from dbver").toInt(), 9);
        QCOMPARE(db.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));
    }

    // With room again, the next start upgrades.
    fs.unfill();
    DM = new TDM();
    DM->DataModuleCreate();
    QCOMPARE(DM->startupProblem(), QString());
    QCOMPARE(DM->ADOConnection1.scalar("select ver from dbver").toInt(), 10);
    QCOMPARE(DM->ADOConnection1.scalar("select count(*) from rightsinfo where rightid='213'").toInt(), 1);
    delete DM;
}

void TestStartupChecks::backupIsAGoodCopyWithTheDatabasesMode()
{
    test::TestProgramDir dir;
    dir.stopDataModule();
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(dir.dbPath()).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QDir().mkpath(dir.file("backup"));
    const QString target = dir.file("backup/1.dbbak");
    QString why;
    QVERIFY2(backupDatabaseFile(nullptr, dir.dbPath(), dir.dbKey(), target, &why), qPrintable(why));
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QCOMPARE(readAll(target), readAll(dir.dbPath()));
    QCOMPARE(filesIn(dir.file("backup")), QStringList{"1.dbbak"});
}

void TestStartupChecks::damagedDatabaseIsNotBackedUp()
{
    test::TestProgramDir dir;
    addManyGoods(dir.db());
    dir.stopDataModule();
    QDir().mkpath(dir.file("backup"));
    // An earlier good backup stays as it is.
    const QString good = dir.file("backup/1.dbbak");
    QVERIFY(QFile::copy(dir.dbPath(), good));
    const QByteArray goodBytes = readAll(good);
    damage(dir.dbPath(), Damage::FlippedBits);

    QString why;
    QVERIFY(!backupDatabaseFile(nullptr, dir.dbPath(), dir.dbKey(), good, &why));
    QVERIFY2(why.contains(QStringLiteral("已损坏")), qPrintable(why));
    QCOMPARE(readAll(good), goodBytes);
    QVERIFY(!backupDatabaseFile(nullptr, dir.dbPath(), dir.dbKey(), dir.file("backup/2.dbbak"), &why));
    QCOMPARE(filesIn(dir.file("backup")), QStringList{"1.dbbak"});
}

void TestStartupChecks::backupOnAFullDiskLeavesNoFile()
{
    test::TestProgramDir dir;
    dir.stopDataModule();
    test::SmallFilesystem fs(int(QFileInfo(dir.dbPath()).size() / 1024 / 2)); // half the database
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.whyNot()));
    QString why;
    QVERIFY(!backupDatabaseFile(nullptr, dir.dbPath(), dir.dbKey(), fs.path() + "1.dbbak", &why));
    QVERIFY2(why.contains(QStringLiteral("No space left on device")), qPrintable(why));
    QCOMPARE(filesIn(fs.path()), QStringList()); // neither the backup nor a part of it
}

QTEST_MAIN(TestStartupChecks)
#include "test_startup_checks.moc"
