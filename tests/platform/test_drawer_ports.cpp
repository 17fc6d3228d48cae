/*
 * Checks how the cash drawer's opening bytes reach a serial port, a parallel port or a printer
 * queue. Port numbers become device paths through setup.ini in the test directory, which lets a
 * pseudo terminal take the place of real hardware: the code writes to its slave path and the test
 * reads the other end. The serial link keeps its open port between calls, so com_init must come
 * before com_send, and close ends it.
 */
#include "DrawerPorts.h"
#include "IniFile.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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
    // The length matters too: the port tests read back exactly five bytes.
    void kickBytes() { QCOMPARE(drawerKickBytes(), QByteArray::fromHex("1b70003cff")); }
    void devicesFollowSettings();
    void serialPortSendsTheKick();
    void parallelPortWritesTheKick();
    void parallelPortIsNeverAFile();
    void rawJobToMissingPrinterFails();
};

void TestDrawerPorts::devicesFollowSettings()
{
    test::TestProgramDir dir;
    // Without an entry in setup.ini the port number, counted from 1, maps to a device counted from
    // 0: port 1 gives ttyS0 and port 2 gives lp1.
    QCOMPARE(serialDevice(1), QStringLiteral("/dev/ttyS0"));
    QCOMPARE(parallelDevice(2), QStringLiteral("/dev/lp1"));
    IniFile(dir.file("setup.ini")).writeString("devices", "LPT2", "/tmp/x");
    // The new entry takes effect on the next call, with no reload in between.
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
    // The link is shared by the whole process, so closing it also leaves no open port behind for
    // later tests.
    SerialLink::close();
    QVERIFY(!SerialLink::com_send(drawerKickBytes()));
}

void TestDrawerPorts::parallelPortWritesTheKick()
{
    // a character device stands in for the port
    test::TestProgramDir dir;
    test::PseudoTerminal pty;
    IniFile(dir.file("setup.ini")).writeString("devices", "LPT2", pty.slavePath());
    QVERIFY(writeParallelPort(2, drawerKickBytes()));
    QCOMPARE(pty.read(5), drawerKickBytes());
}

// A port that is missing or not a device is refused with its reason and left as it was:
// nothing is created, no file is written.
void TestDrawerPorts::parallelPortIsNeverAFile()
{
    test::TestProgramDir dir;
    IniFile ini(dir.file("setup.ini"));
    // Three bad targets, one for each port: a regular file, a path that does not exist and a
    // directory.
    const QString regular = dir.file("lp0");
    QFile f(regular);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    const QString missing = dir.file("lp1");
    QDir().mkpath(dir.file("lp2"));
    ini.writeString("devices", "LPT1", regular);
    ini.writeString("devices", "LPT2", missing);
    ini.writeString("devices", "LPT3", dir.file("lp2"));
    // The empty third entry means that the directory must give some reason, but its wording is not
    // fixed.
    const QStringList reasons{QStringLiteral("%1 不是端口设备").arg(regular),
                              QStringLiteral("没有端口设备 %1").arg(missing), QString()};
    for (int port = 1; port <= 3; ++port) {
        QString why;
        QVERIFY(!writeParallelPort(port, drawerKickBytes(), &why));
        QVERIFY(!why.isEmpty());
        if (!reasons[port - 1].isEmpty())
            QCOMPARE(why, reasons[port - 1]);
    }
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old content shows that the file was neither truncated nor appended to.
    QCOMPARE(f.readAll(), QByteArray("old"));
    QVERIFY(!QFileInfo::exists(missing));
    QVERIFY(QFileInfo(dir.file("lp2")).isDir());
}

void TestDrawerPorts::rawJobToMissingPrinterFails()
{
    QString why;
    // The queue name must not exist on the machine running the test, as the refusal depends on it.
    QVERIFY(!sendRawPrintJob(QStringLiteral("no-such-printer-here"), QStringLiteral("正在打开钱箱..."),
                             drawerKickBytes(), &why));
    QVERIFY(!why.isEmpty());
}

QTEST_MAIN(TestDrawerPorts)
#include "test_drawer_ports.moc"
