#include "AppGlobals.h"
#include "Clock.h"
#include "EntrySequence.h"
#include "SingleInstance.h"
#include "TDM.h"
#include "TSysSetCls.h"
#include "TestSupport.h"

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
};

void TestStartup::secondInstanceEndsSilently()
{
    QTemporaryDir runtime;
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

QTEST_MAIN(TestStartup)
#include "test_startup.moc"
