#include "DrawerPorts.h"
#include "IniFile.h"
#include "TestSupport.h"

#include <QFile>
#include <QtTest>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace tp;

class TestDrawerPorts : public QObject
{
    Q_OBJECT
private slots:
    void kickBytes() { QCOMPARE(drawerKickBytes(), QByteArray::fromHex("1b70003cff")); }
    void devicesFollowSettings();
    void serialPortSendsTheKick();
    void parallelPortWritesTheKick();
    void rawJobToMissingPrinterFails();
};

void TestDrawerPorts::devicesFollowSettings()
{
    test::TestProgramDir dir;
    QCOMPARE(serialDevice(1), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(parallelDevice(2), QStringLiteral("/dev/lp1"));
    IniFile(dir.file("setup.ini")).writeString("devices", "LPT2", "/tmp/x");
    QCOMPARE(parallelDevice(2), QStringLiteral("/tmp/x"));
}

void TestDrawerPorts::serialPortSendsTheKick()
{
    test::TestProgramDir dir;
    test::PseudoTerminal pty;
    IniFile(dir.file("setup.ini")).writeString("devices", "COM2", pty.slavePath());
    QVERIFY(!SerialLink::com_send(drawerKickBytes())); // no port open yet
    QVERIFY(SerialLink::com_init(2, 2400));
    QVERIFY(SerialLink::com_init(2, 2400)); // a second show reopens the port it holds
    QVERIFY(SerialLink::com_send(drawerKickBytes()));
    QCOMPARE(pty.read(5), drawerKickBytes());
    SerialLink::close();
    QVERIFY(!SerialLink::com_send(drawerKickBytes()));
}

void TestDrawerPorts::parallelPortWritesTheKick()
{
    test::TestProgramDir dir;
    const QString dev = dir.file("lp1");
    QFile(dev).open(QIODevice::WriteOnly);
    IniFile(dir.file("setup.ini")).writeString("devices", "LPT2", dev);
    QVERIFY(writeParallelPort(2, drawerKickBytes()));
    QFile f(dev);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), drawerKickBytes());
    IniFile(dir.file("setup.ini")).writeString("devices", "LPT3", dir.file("no/such/dir/lp"));
    QString why;
    QVERIFY(!writeParallelPort(3, drawerKickBytes(), &why));
    QVERIFY(!why.isEmpty());
}

void TestDrawerPorts::rawJobToMissingPrinterFails()
{
    QString why;
    QVERIFY(!sendRawPrintJob(QStringLiteral("no-such-printer-here"), QStringLiteral("正在打开钱箱..."),
                             drawerKickBytes(), &why));
    QVERIFY(!why.isEmpty());
}

QTEST_MAIN(TestDrawerPorts)
#include "test_drawer_ports.moc"
