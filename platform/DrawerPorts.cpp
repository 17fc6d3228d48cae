/*
 * Sends bytes to a device over a serial port, a parallel port or a raw CUPS job, and lists the
 * printers. The serial route keeps state: com_init() has to succeed before com_send() can work,
 * and the port then stays open until close() or the next com_init(). The parallel and print routes
 * do everything within one call. Device paths come from setup.ini, with a default worked out from
 * the port number.
 */
#include "DrawerPorts.h"
#include "AppGlobals.h"
#include "IniFile.h"

#include <QFile>
#include <QSerialPort>
#include <cerrno>
#include <cups/cups.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tp
{

namespace
{

QString deviceSetting(const QString& key, const QString& def)
{
    // A missing key and a key with no value both read as empty, so both fall back to `def`.
    const QString v =
        IniFile(AppPath + QStringLiteral("setup.ini")).readString(QStringLiteral("devices"), key, QString());
    return v.isEmpty() ? def : v;
}

// The one open serial port; null means none, since com_init() stores a port only after it has
// opened.
std::unique_ptr<QSerialPort> g_port;

} // namespace

QString serialDevice(int portNumber)
{
    // Ports count from 1 and devices from 0, so COM1 defaults to /dev/ttyS0.
    return deviceSetting(QStringLiteral("COM%1").arg(portNumber),
                         QStringLiteral("/dev/ttyS%1").arg(portNumber - 1));
}

QString parallelDevice(int portNumber)
{
    return deviceSetting(QStringLiteral("LPT%1").arg(portNumber),
                         QStringLiteral("/dev/lp%1").arg(portNumber - 1));
}

QByteArray drawerKickBytes()
{
    // The length is given because the third byte is zero; without it the array would end after two
    // bytes.
    return QByteArray("\x1B\x70\x00\x3C\xFF", 5);
}

namespace SerialLink
{

bool com_init(int portNumber, int baudRate)
{
    // Releasing the old port first lets the same device be opened again; if the new open fails, no
    // port is held.
    close();
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(serialDevice(portNumber));
    port->setBaudRate(baudRate);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::ReadWrite))
        return false;
    g_port = std::move(port);
    return true;
}

bool com_send(const QByteArray& data)
{
    if (!g_port || !g_port->isOpen())
        return false;
    if (g_port->write(data) != data.size())
        return false;
    // Waits up to two seconds. waitForBytesWritten() also answers false when nothing is left to
    // write, so an empty queue counts as success.
    return g_port->waitForBytesWritten(2000) || g_port->bytesToWrite() == 0;
}

void close()
{
    if (g_port) {
        g_port->close();
        g_port.reset();
    }
}

} // namespace SerialLink

bool writeParallelPort(int portNumber, const QByteArray& data, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // The port's device is opened as it is, never created: a port missing on this machine
    // must not turn into a file of that name. Not blocking, so a port with nothing ready on
    // it fails at once instead of holding the till.
    const QString device = parallelDevice(portNumber);
    const QByteArray path = QFile::encodeName(device);
    const int fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return fail(errno == ENOENT
                        ? QStringLiteral("没有端口设备 %1").arg(device)
                        : QStringLiteral("无法打开端口设备 %1（错误号 %2）").arg(device).arg(errno));
    // The open also succeeds on an ordinary file, so the type is checked on the descriptor itself,
    // before any byte is written.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        ::close(fd);
        return fail(QStringLiteral("%1 不是端口设备").arg(device));
    }
    qsizetype done = 0;
    // One write may take just part of the data: if 3 of 5 bytes go out, the next pass sends the
    // remaining 2. An interrupted call is repeated; a port that would block ends the loop as an
    // error.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved before close() can change errno. A write of zero bytes sets no errno, so EIO
            // stands for it.
            const int code = n < 0 ? errno : EIO;
            ::close(fd);
            return fail(QStringLiteral("写入端口设备 %1 失败（错误号 %2）").arg(device).arg(code));
        }
        done += n;
    }
    // A device may report a late write error on close, so its result decides the answer too.
    return ::close(fd) == 0 ||
           fail(QStringLiteral("写入端口设备 %1 失败（错误号 %2）").arg(device).arg(errno));
}

QStringList printerNames()
{
    cups_dest_t* dests = nullptr;
    // CUPS allocates the array, and it must be given back with the same count once the names are
    // copied.
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        QString name = QString::fromLocal8Bit(dests[i].name);
        if (dests[i].instance)
            name += QLatin1Char('/') + QString::fromLocal8Bit(dests[i].instance);
        names << name;
    }
    cupsFreeDests(count, dests);
    return names;
}

QString printerChoiceProblem(int index, qsizetype count, const QString& role)
{
    // The empty list is tested first, since no index could be right then. With two printers, 0 and
    // 1 pass, -1 means not chosen yet and 2 means no longer listed.
    if (count == 0)
        return QStringLiteral("本机没有安装打印机。请先在系统中添加打印机（Linux 上用 CUPS 添加），"
                              "再在“系统设置”中选择%1。")
            .arg(role);
    if (index < 0)
        return QStringLiteral("还没有选择%1，请在“系统设置”中选择。").arg(role);
    if (index >= count)
        return QStringLiteral("“系统设置”中选择的%1已不在本机的打印机列表中，请重新选择。").arg(role);
    return QString();
}

bool sendRawPrintJob(const QString& printerName, const QString& jobTitle, const QByteArray& data,
                     QString* error)
{
    const QByteArray name = printerName.toUtf8();
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    cups_dest_t* dest = cupsGetDest(name.constData(), nullptr, count, dests);
    if (!dest) {
        cupsFreeDests(count, dests);
        if (error)
            *error = QString::number(int(cupsLastError()));
        return false;
    }
    const QByteArray title = jobTitle.toUtf8();
    // A job number is positive; zero means the job was not created and leads to the error return
    // below.
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name.constData(), title.constData(), 0, nullptr);
    if (job > 0) {
        cupsStartDocument(CUPS_HTTP_DEFAULT, name.constData(), job, title.constData(), CUPS_FORMAT_RAW, 1);
        cupsWriteRequestData(CUPS_HTTP_DEFAULT, data.constData(), size_t(data.size()));
        cupsFinishDocument(CUPS_HTTP_DEFAULT, name.constData());
    }
    cupsFreeDests(count, dests);
    if (job <= 0) {
        if (error)
            *error = QString::number(int(cupsLastError()));
        return false;
    }
    return true;
}

} // namespace tp
