// A restore killed at any step that changes a file leaves the old shop or the restored one, and
// the next start opens it without anything left behind.
#define SQLITE_HAS_CODEC 1
#include "AdminCommands.h"
#include "AppGlobals.h"
#include "Connection.h"
#include "DatabaseAdmin.h"
#include "FileCopier.h"
#include "IniFile.h"
#include "InterruptedCopies.h"
#include "SafeFile.h"
#include "Schema.h"
#include "SharedRoutines.h"
#include "TDM.h"
#include "TSysSetCls.h"
#include "TestSupport.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <cstring>

using namespace tp;

namespace
{

// A raw key: the files stay encrypted, and the many opens skip the key derivation.
const QString kRawKey = QStringLiteral("x'") + QString::fromLatin1(QByteArray(32, '\x3c').toHex()) + u'\'';

// The child's steps that change a file: the restore's own (named) and SQLite's writes, syncs,
// truncations and deletions (through the layer below). Once armed, each one is counted; the
// one numbered `killAt` kills the process before it happens. A listing run prints them.
struct KillPoints {
    static inline bool armed = false;
    static inline int count = 0;
    static inline int killAt = -1;

    static void step(const char* kind)
    {
        if (!armed)
            return;
        if (count == killAt) {
            std::printf("KILLED AT %d\n", count); // the parent knows the kill was this one
            std::fflush(stdout);
            ::raise(SIGKILL);
        }
        if (killAt < 0)
            std::printf("STEP %d %s\n", count, kind);
        ++count;
    }
};

// The default file layer with each change counted as a kill point.
struct KillVfs {
    static inline sqlite3_vfs* base = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_io_methods methods{};

    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags)
    {
        File* file = reinterpret_cast<File*>(f);
        file->real = static_cast<sqlite3_file*>(sqlite3_malloc(base->szOsFile));
        std::memset(file->real, 0, size_t(base->szOsFile));
        const int rc = base->xOpen(base, name, file->real, flags, outFlags);
        if (rc != SQLITE_OK || !file->real->pMethods) {
            sqlite3_free(file->real);
            file->real = nullptr;
            file->base.pMethods = nullptr;
            return rc;
        }
        file->base.pMethods = &methods;
        return rc;
    }
    static int xDelete(sqlite3_vfs*, const char* name, int syncDir)
    {
        KillPoints::step("V delete");
        return base->xDelete(base, name, syncDir);
    }
    static void install()
    {
        if (base)
            return;
        base = sqlite3_vfs_find(nullptr);
        vfs = *base;
        vfs.zName = "killpoints";
        vfs.szOsFile = int(sizeof(File));
        vfs.xOpen = xOpen;
        vfs.xDelete = xDelete;
        methods.iVersion = 1;
        methods.xClose = [](sqlite3_file* f) {
            const int rc = real(f)->pMethods->xClose(real(f));
            sqlite3_free(real(f));
            return rc;
        };
        methods.xRead = [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
            return real(f)->pMethods->xRead(real(f), buf, n, at);
        };
        methods.xWrite = [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
            KillPoints::step("V write");
            return real(f)->pMethods->xWrite(real(f), buf, n, at);
        };
        methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            KillPoints::step("V truncate");
            return real(f)->pMethods->xTruncate(real(f), size);
        };
        methods.xSync = [](sqlite3_file* f, int flags) {
            KillPoints::step("V sync");
            return real(f)->pMethods->xSync(real(f), flags);
        };
        methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return real(f)->pMethods->xFileSize(real(f), size);
        };
        methods.xLock = [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); };
        methods.xUnlock = [](sqlite3_file* f, int level) {
            return real(f)->pMethods->xUnlock(real(f), level);
        };
        methods.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return real(f)->pMethods->xCheckReservedLock(real(f), out);
        };
        methods.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return real(f)->pMethods->xFileControl(real(f), op, arg);
        };
        methods.xSectorSize = [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); };
        methods.xDeviceCharacteristics = [](sqlite3_file* f) {
            return real(f)->pMethods->xDeviceCharacteristics(real(f));
        };
        sqlite3_vfs_register(&vfs, 1);
    }
};

// The child: starts the shop in `folder` and restores `backup` as the restore command does,
// killed at kill point `killAt` (-1: lists the kill points and ends normally).
int runChild(const QString& folder, const QString& backup, int killAt)
{
    KillVfs::install();
    setAppPath(folder);
    setCopyProgressShown(false);
    SysSet = new TSysSetCls();
    SysSet->LoadSettings();
    DM = new TDM();
    DM->DataModuleCreate();
    if (!DM->startupProblem().isEmpty())
        return 3;
    admin::RestoreSteps steps = admin::programRestoreSteps(nullptr);
    const admin::FileCopy copy = steps.copy;
    // The copy's temporary file is complete and synced when the check runs.
    steps.copy = [copy](const QString& from, const QString& to, QString* why,
                        const std::function<QString(const QString&)>& check) {
        return copy(from, to, why, [check](const QString& path) {
            KillPoints::step("P copied");
            return check(path);
        });
    };
    steps.stopPoint = [](const char* step) { KillPoints::step(qPrintable(QStringLiteral("P ") + step)); };
    KillPoints::killAt = killAt;
    KillPoints::armed = true;
    const Outcome o = admin::restoreDatabase(DM->databasePath(), DM->databaseKey(), backup, steps);
    WriteSysLog(QStringLiteral("数据备份恢复"), o.ok ? QStringLiteral("数据库恢复") : QStringLiteral("失败"));
    KillPoints::armed = false;
    std::printf("DONE %d\n", o.ok ? 1 : 0);
    std::fflush(stdout);
    return 0;
}

// Copies the files of one folder into another (one level of subfolders).
void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (f.isDir())
            copyFolder(f.absoluteFilePath(), to + u'/' + f.fileName());
        else
            QFile::copy(f.absoluteFilePath(), to + u'/' + f.fileName());
    }
}

// The files a restore or backup leaves beside the database when it is stopped.
QStringList leftovers(const QString& dataFolder)
{
    return QDir(dataFolder).entryList({"*.restore*", "*.old", "*.tmp-*", "*-journal"}, QDir::Files);
}

} // namespace

class TestRestoreKills : public QObject
{
    Q_OBJECT
private slots:
    void killedAtEachStepLeavesOneWholeShop();
    void stoppedBackupsLeaveNoTemporaryFile();
};

void TestRestoreKills::killedAtEachStepLeavesOneWholeShop()
{
    // The shop and the backup: a whole shop of an older version (its upgrade writes too),
    // each with a row that tells which one opens.
    QTemporaryDir templ;
    QString backup;
    {
        test::TestProgramDir dir;
        dir.db().exec(
            "insert into syslog(eventdate,eventtype,eventcontent,operid) values('2024-01-01','x','old "
            "shop','000')");
        dir.stopDataModule();
        sqlite3* h = nullptr;
        QCOMPARE(
            sqlite3_open_v2(QFile::encodeName(dir.dbPath()).constData(), &h, SQLITE_OPEN_READWRITE, nullptr),
            SQLITE_OK);
        const QByteArray oldKey = dir.dbKey().toUtf8();
        const QByteArray rawKey = kRawKey.toUtf8();
        sqlite3_key(h, oldKey.constData(), int(oldKey.size()));
        QCOMPARE(sqlite3_rekey(h, rawKey.constData(), int(rawKey.size())), SQLITE_OK);
        sqlite3_close(h);
        IniFile(dir.file("setup.ini")).writeString("setup", "dbpsw", kRawKey);
        backup = templ.path() + "/backup.dbbak";
        {
            Connection c;
            c.create(backup, kRawKey);
            Schema::create(c, 1);
            c.exec("insert into syslog(eventdate,eventtype,eventcontent,operid) "
                   "values('2020-01-01','x','restored "
                   "shop','000')");
        }
        copyFolder(dir.path(), templ.path() + "/shop");
    }

    const auto runChildAt = [&backup](const QString& folder, int killAt, QByteArray* out) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {"--child", folder, backup, QString::number(killAt)});
        if (!child.waitForStarted(10000) || !child.waitForFinished(120000))
            return false;
        *out = child.readAllStandardOutput();
        return killAt < 0 ? child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                          : child.exitStatus() == QProcess::CrashExit &&
                                out->contains("KILLED AT " + QByteArray::number(killAt) + '\n');
    };

    // A run to the end lists the kill points.
    QTemporaryDir listing;
    copyFolder(templ.path() + "/shop", listing.path());
    QByteArray out;
    QVERIFY(runChildAt(listing.path(), -1, &out));
    QVERIFY2(out.contains("DONE 1"), out.constData());
    QList<int> points;
    QStringList named;
    int sqliteSteps = 0;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 4 || parts[0] != "STEP")
            continue;
        if (parts[2] == "P") {
            points << parts[1].toInt();
            named << QString::fromLatin1(parts[3]);
        } else if (sqliteSteps++ % 8 == 0) {
            points << parts[1].toInt(); // every eighth of SQLite's writes, syncs and deletions
        }
    }
    for (const char* step : {"copy", "copied", "mode", "keep", "replace", "open", "dropOld"})
        QVERIFY2(named.contains(QLatin1String(step)), step);
    QVERIFY(sqliteSteps > 20);
    std::sort(points.begin(), points.end());

    int oldShops = 0, restoredShops = 0;
    for (int killAt : points) {
        QTemporaryDir trial;
        copyFolder(templ.path() + "/shop", trial.path());
        QVERIFY2(runChildAt(trial.path(), killAt, &out), qPrintable(QString::number(killAt)));
        // The next start.
        setAppPath(trial.path());
        test::MsgBoxRecorder boxes;
        tidyInterruptedCopies();
        QVERIFY2(QFile::exists(trial.path() + "/data/vtdb.mdb"), qPrintable(QString::number(killAt)));
        DM = new TDM();
        DM->DataModuleCreate();
        QVERIFY2(DM->startupProblem().isEmpty(), qPrintable(DM->startupProblem()));
        Connection& db = DM->ADOConnection1;
        const int old = db.scalar("select count(*) from syslog where eventcontent='old shop'").toInt();
        const int restored =
            db.scalar("select count(*) from syslog where eventcontent='restored shop'").toInt();
        QCOMPARE(db.scalar("pragma integrity_check").toString(), QStringLiteral("ok"));
        QCOMPARE(db.scalar("select ver from dbver").toInt(), Schema::CurrentVersion);
        delete DM;
        DM = nullptr;
        QVERIFY2(old + restored == 1, qPrintable(QString::number(killAt)));
        // A journal a write left is rolled back by the open; nothing else stays.
        QVERIFY2(leftovers(trial.path() + "/data").isEmpty(),
                 qPrintable(QString::number(killAt) + ": " + leftovers(trial.path() + "/data").join(' ')));
        if (restored) {
            ++restoredShops;
            QVERIFY(boxes.calls().isEmpty());
        } else {
            ++oldShops;
            for (const QString& text : boxes.texts())
                QVERIFY2(text.startsWith(QStringLiteral("上次的数据库恢复没有完成")), qPrintable(text));
        }
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d kills (%d of the restore's steps, every eighth of %d SQLite writes): %d old shops, %d restored",
          int(points.size()), int(named.size()), sqliteSteps, oldShops, restoredShops);
    QVERIFY(oldShops > 0);
    QVERIFY(restoredShops > 0);
    resetGlobals();
}

void TestRestoreKills::stoppedBackupsLeaveNoTemporaryFile()
{
    test::TestProgramDir dir;
    test::MsgBoxRecorder boxes;
    const QString folder = dir.file("backup/");
    QVERIFY(QDir().mkpath(folder));
    // A backup stopped half-way: the process ends while its copy is written.
    const auto stoppedBackup = [](const QString& target) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--stopped-copy", target});
        return child.waitForFinished(60000) && child.exitStatus() == QProcess::CrashExit;
    };
    QVERIFY(stoppedBackup(folder + "202405140930.dbbak"));
    QVERIFY(stoppedBackup(folder + "202405140931.dbbak"));
    test::writeFileBytes(folder + "202405140800.dbbak", "a complete backup");
    test::writeFileBytes(folder + "notes.tmp-123456", "not ours");
    const auto temporaries = [&folder] { return QDir(folder).entryList({"*.dbbak.tmp-*"}, QDir::Files); };
    QCOMPARE(temporaries().size(), 2);

    // The next start removes them; complete files stay.
    IniFile(dir.file("setup.ini")).writeString("setup", "sBackPath", dir.file("backup"));
    dir.stopDataModule();
    tidyInterruptedCopies();
    QVERIFY(temporaries().isEmpty());
    QVERIFY(QFile::exists(folder + "202405140800.dbbak"));
    QVERIFY(QFile::exists(folder + "notes.tmp-123456"));
    QVERIFY(boxes.calls().isEmpty());

    // The next backup into a folder removes what a stopped one left there.
    dir.startDataModule();
    const QString other = dir.file("elsewhere/");
    QVERIFY(QDir().mkpath(other));
    QVERIFY(stoppedBackup(other + "1.dbbak"));
    test::whenModal([&other](QWidget* w) {
        w->findChild<QLineEdit*>("LabeledEdit1")->setText(other + "2.dbbak");
        w->findChild<QPushButton*>("BitBtn1")->click();
    });
    QVERIFY(BackupDatabaseDialog(nullptr));
    QCOMPARE(QDir(other).entryList(QDir::Files), QStringList{"2.dbbak"});
}

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--stopped-copy") {
        SafeFileWriter w(QString::fromLocal8Bit(argv[2]), 0600);
        w.write(QByteArray(4096, 'x'));
        ::raise(SIGKILL);
    }
    if (argc == 5 && QByteArray(argv[1]) == "--child") {
        QCoreApplication app(argc, argv); // no window: the copy shows no progress
        return runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
    }
    QApplication app(argc, argv);
    TestRestoreKills t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_restore_kills.moc"
