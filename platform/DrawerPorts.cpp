#include "DrawerPorts.h"
#include "AppGlobals.h"
#include "IniFile.h"

#include <QFile>
#include <QSerialPort>
#include <cups/cups.h>
#include <memory>

namespace tp
{

namespace
{

QString deviceSetting(const QString& key, const QString& def)
{
    const QString v =
        IniFile(AppPath + QStringLiteral("setup.ini")).readString(QStringLiteral("devices"), key, QString());
    return v.isEmpty() ? def : v;
}

std::unique_ptr<QSerialPort> g_port;

} // namespace

QString serialDevice(int portNumber)
{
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
    return QByteArray("\x1B\x70\x00\x3C\xFF", 5);
}

namespace SerialLink
{

bool com_init(int portNumber, int baudRate)
{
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
    QFile f(parallelDevice(portNumber));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const bool ok = f.write(data) == data.size() && f.flush();
    if (!ok && error)
        *error = f.errorString();
    f.close();
    return ok;
}

QStringList printerNames()
{
    cups_dest_t* dests = nullptr;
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
