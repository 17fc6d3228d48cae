/*
 * Checks how the program starts: one instance at a time, a clear message when the database is
 * missing, and recovery from a half-finished restore. The instance test launches the built program
 * as a separate process, while the database tests call runGuardedEntrySequence() in this process
 * and judge its exit code and the recorded messages. Files must be arranged before that call,
 * since it opens the database itself.
 */
#include "AppGlobals.h"
#include "Clock.h"
#include "EntrySequence.h"
#include "SingleInstance.h"
#include "TDM.h"
#include "TSysSetCls.h"
#include "TestSupport.h"

#include <QDialog>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace tp;

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void secondInstanceEndsSilently();
    void missingDatabaseShowsStartupMessage();
    void shortDateFormat();
    void interruptedRestoreIsUndoneAtTheStart();
};

void TestStartup::secondInstanceEndsSilently()
{
    QTemporaryDir runtime;
    // The child process gets this same folder below, so both compete for one instance lock.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    SingleInstance first(QStringLiteral("VTKPX"));
    QVERIFY(first.acquire());
    SingleInstance again(QStringLiteral("VTKPX"));
    QVERIFY(!again.acquire());

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("TP_BUILD_DIR") + "/tradepost", {});
    // A program that got past the lock would wait at its login and exceed these ten seconds.
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(p.readAllStandardOutput(), QByteArray());
    QCOMPARE(p.readAllStandardError(), QByteArray());

    first.release();
    QVERIFY(again.acquire()); // released: the program can start again at once
}

void TestStartup::missingDatabaseShowsStartupMessage()
{
    test::TestProgramDir dir(test::TestProgramDir::Empty);
    SysSet = new TSysSetCls();
    test::MsgBoxRecorder boxes;
    QCOMPARE(runGuardedEntrySequence(), 1);
    QCOMPARE(boxes.calls().size(), 1);
    QCOMPARE(boxes.calls().first().text, QStringLiteral("系统运行失败，请检查数据库连接！"));
    QCOMPARE(boxes.calls().first().caption, QStringLiteral("系统提示"));
    QCOMPARE(boxes.calls().first().icon, MsgIcon::Error);
    delete DM;
}

void TestStartup::shortDateFormat()
{
    QCOMPARE(dayText(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
}

void TestStartup::interruptedRestoreIsUndoneAtTheStart()
{
    test::TestProgramDir dir;
    // This marker row shows at the end that the shop's data survived.
    dir.db().exec("insert into syslog(eventcontent) values('old shop')");
    // The connection is closed before the files are copied and renamed under it.
    dir.stopDataModule();
    // A restore stopped between its renames: the old file under its second name, the restored
    // copy beside it, no database.
    QVERIFY(QFile::copy(dir.dbPath(), dir.dbPath() + ".restore"));
    QVERIFY(QFile::rename(dir.dbPath(), dir.dbPath() + ".old"));
    test::MsgBoxRecorder boxes;
    bool loginShown = false;
    // Reaching the login proves that the start went on after the repair; rejecting it ends the
    // sequence with code 0.
    test::whenModal([&loginShown](QWidget* w) {
        loginShown = true;
        qobject_cast<QDialog*>(w)->reject();
    });
    QCOMPARE(runGuardedEntrySequence(), 0);
    QVERIFY(loginShown);
    QCOMPARE(boxes.calls().size(), 1);
    QVERIFY(boxes.calls().first().text.startsWith(QStringLiteral("上次的数据库恢复没有完成")));
    QVERIFY(!QFile::exists(dir.dbPath() + ".old"));
    QVERIFY(!QFile::exists(dir.dbPath() + ".restore"));
    QCOMPARE(dir.db().scalar("select count(*) from syslog where eventcontent='old shop'").toInt(), 1);
}

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
