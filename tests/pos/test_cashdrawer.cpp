#include "CashDrawer.h"
#include "DrawerPorts.h"
#include "IniFile.h"
#include "Shop.h"
#include "TestSupport.h"

#include <QFile>
#include <QPrinterInfo>
#include <QtTest>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

using namespace tp::pos;

namespace
{

DrawerSettings drawer(int kind, int port = 0)
{
    DrawerSettings s;
    s.bUsedMoneyBox = true;
    s.iPortTypeIdx = kind;
    s.FiPortIdx = port;
    return s;
}

const tp::UserMessages kFailed{tp::UserMessage::error(QStringLiteral("打开钱箱失败！"))};

} // namespace

class TestCashDrawer : public QObject
{
    Q_OBJECT
private slots:
    // No printer is reachable in these tests, whatever the machine has.
    void initTestCase() { qputenv("CUPS_SERVER", QByteArray("/nonexistent/cups.sock")); }
    void disabledDrawer();
    void parallelPort();
    void serialPort();
    void program();
    void receiptPrinter();
};

void TestCashDrawer::disabledDrawer()
{
    tp::test::TestProgramDir dir;
    for (int kind = 0; kind <= 4; ++kind) {
        DrawerSettings s = drawer(kind);
        s.bUsedMoneyBox = false;
        QCOMPARE(OpenCashDrawer(s),
                 tp::UserMessages{tp::UserMessage::error(QStringLiteral("钱箱功能没有启用！"))});
    }
    // The settings of the shop: the drawer is off until the settings dialog turns it on.
    QCOMPARE(OpenCashDrawer(DrawerSettings::fromSettings(tp::currentShop().settings)).value(0).text,
             QStringLiteral("钱箱功能没有启用！"));
    QVERIFY(OpenCashDrawer(drawer(7)).isEmpty()); // an unknown kind does nothing
}

void TestCashDrawer::parallelPort()
{
    // character devices stand in for LPT1 and LPT2
    tp::test::TestProgramDir dir;
    tp::IniFile ini(dir.file(QStringLiteral("setup.ini")));
    tp::test::PseudoTerminal lpt1;
    tp::test::PseudoTerminal lpt2;
    ini.writeString(QStringLiteral("devices"), QStringLiteral("LPT1"), lpt1.slavePath());
    ini.writeString(QStringLiteral("devices"), QStringLiteral("LPT2"), lpt2.slavePath());
    QVERIFY(OpenCashDrawer(drawer(DrawerSettings::Parallel, 1)).isEmpty());
    QCOMPARE(lpt2.read(5), QByteArray::fromHex("1b70003cff"));
    QVERIFY(OpenCashDrawer(drawer(DrawerSettings::Parallel, 0)).isEmpty());
    QCOMPARE(lpt1.read(5), QByteArray::fromHex("1b70003cff"));

    // a port this machine lacks fails with the message and is not made into a file
    const QString missing = dir.file(QStringLiteral("lp2"));
    ini.writeString(QStringLiteral("devices"), QStringLiteral("LPT3"), missing);
    QCOMPARE(OpenCashDrawer(drawer(DrawerSettings::Parallel, 2)), kFailed);
    QVERIFY(!QFileInfo::exists(missing));
    // nor is a file of that name written to
    QFile file(missing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(OpenCashDrawer(drawer(DrawerSettings::Parallel, 2)), kFailed);
    QCOMPARE(QFileInfo(missing).size(), 0);
}

void TestCashDrawer::serialPort()
{
    tp::test::TestProgramDir dir;
    tp::test::PseudoTerminal pty;
    tp::IniFile(dir.file(QStringLiteral("setup.ini")))
        .writeString(QStringLiteral("devices"), QStringLiteral("COM2"), pty.slavePath());
    tp::SerialLink::close();
    QCOMPARE(OpenCashDrawer(drawer(DrawerSettings::Serial, 1)), kFailed); // the port was never opened
    QVERIFY(tp::SerialLink::com_init(2, 2400));
    QVERIFY(OpenCashDrawer(drawer(DrawerSettings::Serial, 1)).isEmpty());
    QCOMPARE(pty.read(5), tp::drawerKickBytes());
    tp::SerialLink::close();
}

void TestCashDrawer::program()
{
    tp::test::TestProgramDir dir;
    const tp::UserMessages missing{tp::UserMessage::error(QStringLiteral("指定打开钱箱文件不存在！"))};
    DrawerSettings s = drawer(DrawerSettings::Program);
    for (const QString& path : {QString(), dir.file(QStringLiteral("nothing.sh")), dir.path()}) {
        s.sProgramPath = path;
        QCOMPARE(OpenCashDrawer(s), missing);
    }

    // The path is run as it is: a name that would mean something to a shell is just a name.
    const QString marker = dir.file(QStringLiteral("opened"));
    const QString script = dir.file(QStringLiteral("open drawer;touch pwned.sh"));
    QFile f(script);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("#!/bin/sh\necho kicked > '%1'\n").arg(marker).toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    s.sProgramPath = script;
    QVERIFY(OpenCashDrawer(s).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(marker), 5000);
    QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("pwned.sh"))));

    // A file that cannot be started is a failure, not a drawer that opened.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(OpenCashDrawer(s), tp::UserMessages{tp::UserMessage::error(QStringLiteral("打开钱箱失败！"))});
}

void TestCashDrawer::receiptPrinter()
{
    // The printer cannot be reached: the error number comes back.
    const tp::UserMessages m = PrinterDrawer(QStringLiteral("no-such-printer-here")).kick();
    QCOMPARE(m.size(), 1);
    QVERIFY(m.first().text.startsWith(QStringLiteral("错误： ")));
    QVERIFY(m.first().text.size() > 4);
    QCOMPARE(m.first().icon, tp::MsgIcon::Error);

    // No printer on the system: said plainly, whatever the entry.
    DrawerSettings s = drawer(DrawerSettings::ReceiptPrinter);
    for (const int index : {-1, 0, 3}) {
        s.iSmallIdx = index;
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, makeDrawerKicker(s));
        QCOMPARE(OpenCashDrawer(s).value(0).text,
                 QStringLiteral("本机没有安装打印机。请先在系统中添加打印机（Linux 上用 CUPS 添加），"
                                "再在“系统设置”中选择小票打印机。"));
    }
    // with printers: no choice, or one no longer in the list
    QCOMPARE(tp::printerChoiceProblem(-1, 2, QStringLiteral("小票打印机")),
             QStringLiteral("还没有选择小票打印机，请在“系统设置”中选择。"));
    QCOMPARE(tp::printerChoiceProblem(2, 2, QStringLiteral("小票打印机")),
             QStringLiteral("“系统设置”中选择的小票打印机已不在本机的打印机列表中，请重新选择。"));
    QVERIFY(tp::printerChoiceProblem(1, 2, QStringLiteral("小票打印机")).isEmpty());
}

QTEST_MAIN(TestCashDrawer)
#include "test_cashdrawer.moc"
