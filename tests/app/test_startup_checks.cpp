// A database that cannot be used stops the start with the reason, and a backup is kept
// only when it is a good copy of a good database.
#include "AppGlobals.h"
#include "DatabaseCheck.h"
#include "DbError.h"
#include "EntrySequence.h"
#include "FileCopier.h"
#include "GoodsIndex.h"
#include "IniFile.h"
#include "MemberIndex.h"
#include "TDM.h"
#include "TForm1.h"
#include "TSysSetCls.h"
#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <sys/stat.h>
#include <thread>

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
enum class Damage { FlippedBits, HeaderCut, TailCut, OperatorsPage, Empty, OneByte };

// The byte offset of a table's first page.
qint64 rootPageOffset(const QString& path, const QString& key, const QString& table)
{
    Connection db;
    db.open(path, key);
    const int root = db.scalar("select rootpage from sqlite_master where name=:t", {table}).toInt();
    return qint64(root - 1) * db.scalar("pragma page_size").toInt();
}

void damage(const QString& path, Damage how, const QString& key = QString())
{
    const qint64 operators = how == Damage::OperatorsPage ? rootPageOffset(path, key, "operinfo") : 0;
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
    case Damage::OperatorsPage: // the login's first query fails before the check answers
        bytes.replace(int(operators) + 200, 16, QByteArray(16, '\x5a'));
        break;
    case Damage::Empty: // a copy that stopped at once
        bytes.clear();
        break;
    case Damage::OneByte:
        bytes.truncate(1);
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

// Holds the background damage check with its read lock on the file until released (or for at
// most `ms`, or until a writer makes it let go), so a test can act while it runs.
// Holds the damage check with its read lock taken until the test releases it (or the pass is
// interrupted); the limit only keeps a test that never releases it from hanging.
class SlowCheck
{
public:
    SlowCheck()
    {
        DatabaseCheckRun::setReadLockHook([this](const std::atomic<bool>& interrupted) {
            m_holding = true;
            for (int i = 0; i < kLimitMs / 10 && !m_released && !interrupted; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            m_holding = false;
        });
    }
    ~SlowCheck()
    {
        release();
        DatabaseCheckRun::setReadLockHook({});
    }
    void release() { m_released = true; }
    // Whether the check holds its read lock now, waiting for release().
    bool holding() const { return m_holding; }

private:
    static constexpr int kLimitMs = 120000;
    std::atomic<bool> m_released{false};
    std::atomic<bool> m_holding{false};
};

// A goods item whose cost price the start-up repairs.
void addCostToRepair(Connection& db)
{
    db.exec(
        "insert into goodsinfo(goodsid,goodsname,saleprice,inprice,costprice) values('R1','待修复',5,3,0)");
}

double costOf(Connection& db)
{
    return db.scalar("select costprice from goodsinfo where goodsid='R1'").toDouble();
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
    void writesWaitForTheCheck();
    void mainWindowOpensBesideTheCheck();
    void indexesBuildBesideTheLoginOrTheWindow_data();
    void indexesBuildBesideTheLoginOrTheWindow();
    void damageFoundAfterTheMainWindowOpened_data();
    void damageFoundAfterTheMainWindowOpened();
    void stoppedCheckNeverPasses();
    void stoppedUpgradeIsRefusedAndRetried();
    void backupIsAGoodCopyWithTheDatabasesMode();
    void damagedDatabaseIsNotBackedUp();
    void backupOnAFullDiskLeavesNoFile();
    void settingsFileFarTooLargeIsNamed();
};

void TestStartupChecks::damagedDatabaseIsRefused_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<bool>("atLogin"); // found by the check beside the login
    QTest::newRow("bits flipped in a page") << int(Damage::FlippedBits) << true;
    QTest::newRow("header cut") << int(Damage::HeaderCut) << false;
    QTest::newRow("end cut off") << int(Damage::TailCut) << false;
    QTest::newRow("the operators' page") << int(Damage::OperatorsPage) << false;
    QTest::newRow("an empty file") << int(Damage::Empty) << false;
    QTest::newRow("one byte") << int(Damage::OneByte) << false;
}

void TestStartupChecks::damagedDatabaseIsRefused()
{
    QFETCH(int, how);
    test::TestProgramDir dir;
    addManyGoods(dir.db());
    dir.stopDataModule();
    damage(dir.dbPath(), Damage(how), dir.dbKey());
    if (QTest::currentTestFailed())
        return;
    const QByteArray damaged = readAll(dir.dbPath());

    QFETCH(bool, atLogin);
    SlowCheck slow; // held until the login shows, where the check is to find the damage
    if (!atLogin)
        slow.release();
    bool loginShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget())
            loginShown = loginShown || w->objectName() == QLatin1String("LoginFrm");
        if (loginShown)
            slow.release();
    });
    watch.start(10);
    test::MsgBoxRecorder boxes;
    QCOMPARE(startProgram(), 1);
    QCOMPARE(loginShown, atLogin);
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

void TestStartupChecks::writesWaitForTheCheck()
{
    test::TestProgramDir dir;
    addCostToRepair(dir.db());
    dir.stopDataModule();
    const QByteArray before = readAll(dir.dbPath());
    {
        SlowCheck slow;
        DM = new TDM();
        DM->DataModuleCreate(TDM::DamageCheck::Alongside);
        QCOMPARE(DM->startupProblem(), QString());
        QVERIFY(DM->damageCheck());
        QVERIFY(!DM->damageCheck()->isDone());
        QCOMPARE(costOf(DM->ADOConnection1), 0.0);
        QCOMPARE(readAll(dir.dbPath()), before); // nothing written while the check runs
        slow.release();
        QVERIFY(DM->finishStartup());
        QCOMPARE(costOf(DM->ADOConnection1), 3.0);
        delete DM;
    }
    // A database that needs an upgrade is checked before the upgrade writes.
    dir.replaceDatabase(9);
    DM = new TDM();
    DM->DataModuleCreate(TDM::DamageCheck::Alongside);
    QVERIFY(!DM->damageCheck());
    QCOMPARE(DM->ADOConnection1.scalar("select ver from dbver").toInt(), 10);
    QVERIFY(DM->finishStartup());
    delete DM;
}

// The main window opens as soon as the login is accepted, while the check still reads the
// file: a write beside it does not wait for it, the repairs do, and the backup on exit waits
// for the check's pass with a note.
void TestStartupChecks::mainWindowOpensBesideTheCheck()
{
    test::TestProgramDir dir;
    addCostToRepair(dir.db());
    dir.stopDataModule();
    SlowCheck slow;
    test::MsgBoxRecorder boxes;

    bool windowBeforeAnswer = false;
    bool repairedBeforeAnswer = true;
    int loginRowsBeforeAnswer = 0;
    bool noteWhileChecking = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // The check starts once the index builds are in; the write below comes once it holds
        // its read lock, so the write meets it. The login's row is written a moment after the
        // window shows: it is waited for too.
        if (!Form1 || !Form1->isVisible() || windowBeforeAnswer || !DM->damageCheck()->isStarted() ||
            !slow.holding() ||
            DM->ADOConnection1.scalar("select count(*) from syslog where eventtype='操作员登录'").toInt() ==
                0)
            return;
        windowBeforeAnswer = !DM->damageCheck()->isDone();
        repairedBeforeAnswer = costOf(DM->ADOConnection1) != 0.0;
        loginRowsBeforeAnswer = DM->ADOConnection1.scalar("select count(*) from syslog").toInt();
        // A write beside the check: the check lets go of the file for it.
        DM->ADOConnection1.exec("insert into syslog(eventdate,eventtype,eventcontent,operid) "
                                "values('2026-01-01 00:00:00','测试','检查中写入','001')");
        // Closing with a silent backup: the backup waits for the check.
        SysSet->iExitHint = 0;
        QTimer::singleShot(0, Form1, [&] { Form1->close(); });
        QTimer::singleShot(100, [&] {
            auto* note = Form1->findChild<QWidget*>("DamageCheckNote");
            noteWhileChecking = note && note->isVisible() && !DM->damageCheck()->isDone();
            slow.release();
        });
    });
    watch.start();
    test::whenModal([](QWidget* login) { login->findChild<QPushButton*>("BitBtn1")->click(); });
    QCOMPARE(startProgram(), 0);
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(windowBeforeAnswer);
    QVERIFY(!repairedBeforeAnswer);
    QVERIFY(loginRowsBeforeAnswer > 0); // the login's row
    QVERIFY(DM->damageCheck()->yieldedPasses() > 0);
    QVERIFY(noteWhileChecking);
    QCOMPARE(DM->damageCheck()->problem(), QString());
    DM->ensureOpen();
    QCOMPARE(costOf(DM->ADOConnection1), 3.0);
    const QStringList backups = filesIn(dir.file("backup"));
    QCOMPARE(backups.size(), 1);
    QVERIFY(backups.first().endsWith(".dbbak"));
}

void TestStartupChecks::indexesBuildBesideTheLoginOrTheWindow_data()
{
    QTest::addColumn<bool>("loginTaken");
    QTest::newRow("login left open") << false;
    QTest::newRow("login taken at once") << true;
}

void TestStartupChecks::indexesBuildBesideTheLoginOrTheWindow()
{
    QFETCH(bool, loginTaken);
    test::TestProgramDir dir;
    addManyGoods(dir.db());
    dir.stopDataModule();
    test::MsgBoxRecorder boxes;
    const auto ready = [] {
        return goods::GoodsIndex::of(DM->ADOConnection1).isReady() &&
               members::MemberIndex::of(DM->ADOConnection1).isReady();
    };
    bool readyWhileLoginOpen = false;
    bool readyWithWindow = false;
    QElapsedTimer guard;
    guard.start();
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const bool givenUp = guard.elapsed() > 120000; // a hang fails instead
        if (QWidget* login = QApplication::activeModalWidget();
            login && login->objectName() == QLatin1String("LoginFrm")) {
            if (loginTaken) {
                login->findChild<QPushButton*>("BitBtn1")->click();
            } else if (ready() || givenUp) {
                readyWhileLoginOpen = ready();
                login->findChild<QPushButton*>("BitBtn2")->click();
            }
            return;
        }
        if (Form1 && Form1->isVisible() && (ready() || givenUp)) {
            readyWithWindow = ready();
            watch.stop();
            SysSet->iExitHint = 0;
            QTimer::singleShot(0, Form1, [] { Form1->close(); });
        }
    });
    watch.start();
    QCOMPARE(startProgram(), 0);
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(readyWhileLoginOpen, !loginTaken);
    QCOMPARE(readyWithWindow, loginTaken);
}

void TestStartupChecks::damageFoundAfterTheMainWindowOpened_data()
{
    QTest::addColumn<bool>("byStatement");
    QTest::newRow("found by the check") << false;
    QTest::newRow("met by a statement") << true;
}

// Damage found once the main window is open stops the program with the damage message from
// whatever window is open; a transaction in progress ends first and is kept whole.
void TestStartupChecks::damageFoundAfterTheMainWindowOpened()
{
    QFETCH(bool, byStatement);
    test::TestProgramDir dir;
    {
        // Pages of a table only this test reads: the login and the main window never meet them.
        Connection& db = dir.db();
        db.exec("create table bulk(x text)");
        db.begin();
        for (int i = 0; i < 300; ++i)
            db.exec("insert into bulk values(:x)", {QString(500, QChar('a' + i % 26))});
        db.commit();
    }
    dir.stopDataModule();
    const qint64 at = rootPageOffset(dir.dbPath(), dir.dbKey(), "bulk");
    {
        QByteArray bytes = readAll(dir.dbPath());
        bytes.replace(int(at) + 200, 16, QByteArray(16, '\x5a'));
        writeAll(dir.dbPath(), bytes);
    }
    SlowCheck slow;
    test::MsgBoxRecorder boxes;

    bool windowOpened = false;
    bool boxBeforeTheEnd = true;
    bool dialogClosed = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!Form1 || !Form1->isVisible() || windowOpened)
            return;
        windowOpened = !DM->damageCheck()->isDone();
        // Any window of the program, a sale being settled in it.
        QTimer::singleShot(0, [&] {
            QDialog window(Form1);
            QTimer::singleShot(50, &window, [&] {
                Connection& db = DM->ADOConnection1;
                db.begin();
                db.exec("insert into syslog(eventdate,eventtype,eventcontent,operid) "
                        "values('2026-01-01 00:00:00','测试','结账中','001')");
                if (byStatement) {
                    bool failed = false;
                    try {
                        db.scalar("select count(*) from bulk where x like '%b%'");
                    } catch (const DbError&) {
                        failed = true;
                    }
                    QVERIFY(failed);
                } else {
                    slow.release();
                }
                QTest::qWait(300);
                boxBeforeTheEnd = !boxes.calls().isEmpty();
                if (byStatement)
                    db.rollback();
                else
                    db.commit();
            });
            window.exec();
            dialogClosed = true;
        });
    });
    watch.start();
    test::whenModal([](QWidget* login) { login->findChild<QPushButton*>("BitBtn1")->click(); });
    QCOMPARE(startProgram(), 1);
    QVERIFY(windowOpened);
    if (byStatement)
        QVERIFY(!DM->damageCheck()->isDone()); // the statement's error stopped it
    QVERIFY(!boxBeforeTheEnd);
    QVERIFY(dialogClosed);
    QCOMPARE(boxes.calls().size(), 1);
    QVERIFY2(boxes.lastText().contains(QStringLiteral("已损坏")), qPrintable(boxes.lastText()));
    QVERIFY2(boxes.lastText().contains(QDir::toNativeSeparators(dir.file("backup"))),
             qPrintable(boxes.lastText()));
    QVERIFY(!DM->ADOConnection1.isOpen());
    QVERIFY_THROWS_EXCEPTION(DbError, DM->ensureOpen()); // never opened again
    QVERIFY(!QFileInfo::exists(dir.dbPath() + "-journal"));
    // The transaction was left whole: committed, or rolled back.
    Connection db;
    db.open(dir.dbPath(), dir.dbKey());
    QCOMPARE(db.scalar("select count(*) from syslog where eventcontent='结账中'").toInt(),
             byStatement ? 0 : 1);
}

void TestStartupChecks::stoppedCheckNeverPasses()
{
    test::TestProgramDir dir;
    addManyGoods(dir.db());
    dir.stopDataModule();
    std::atomic<bool> stop{false};
    QCOMPARE(checkDatabaseFile(dir.dbPath(), dir.dbKey(), &stop), QString());
    stop = true;
    const QString stopped = checkDatabaseFile(dir.dbPath(), dir.dbKey(), &stop);
    QVERIFY(!stopped.isEmpty());
    // A program that ends while the check runs stops it.
    DM = new TDM();
    DM->DataModuleCreate(TDM::DamageCheck::Alongside);
    QVERIFY(DM->damageCheck());
    DM->startDamageCheck();
    delete DM;
    QCOMPARE(checkDatabaseFile(dir.dbPath(), dir.dbKey()), QString());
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
    QVERIFY2(!why.contains(QStringLiteral("malformed")) && !why.contains(QStringLiteral("database")),
             qPrintable(why));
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
    QVERIFY2(why.contains(QStringLiteral("磁盘空间已满")) && !why.contains(QStringLiteral("No space")),
             qPrintable(why));
    QCOMPARE(filesIn(fs.path()), QStringList()); // neither the backup nor a part of it
}

// A setup.ini of megabytes stops the start at once with its name, not with a database message.
void TestStartupChecks::settingsFileFarTooLargeIsNamed()
{
    test::TestProgramDir dir;
    const QString key = dir.dbKey();
    dir.stopDataModule();
    writeAll(dir.file("setup.ini"),
             "[setup]\ndbpsw=" + key.toUtf8() + "\nsSmallFooter=" + QByteArray(16 * 1024 * 1024, 'x') + "\n");
    test::MsgBoxRecorder boxes;
    QCOMPARE(startProgram(), 1);
    QCOMPARE(boxes.calls().size(), 1);
    QVERIFY2(boxes.lastText().contains(dir.file("setup.ini")), qPrintable(boxes.lastText()));
}

QTEST_MAIN(TestStartupChecks)
#include "test_startup_checks.moc"
