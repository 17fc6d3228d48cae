#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tp
{

// The ports a cash drawer can hang off. COMn and LPTn map to device files, set in
// setup.ini section [devices] (COM1=/dev/ttyS0 ... LPT1=/dev/lp0 ...); the defaults are
// /dev/ttyS(n-1) and /dev/lp(n-1).
QString serialDevice(int portNumber);
QString parallelDevice(int portNumber);

// The ESC/POS drawer kick: ESC p 0 60 255.
QByteArray drawerKickBytes();

// The serial link the drawer uses: opened when the main window shows, then written to.
namespace SerialLink
{
// Opens COM<port> at the given baud rate, closing a port it already holds first.
bool com_init(int portNumber, int baudRate);
// Sends the bytes over the open port; false when no port is open or the write fails.
bool com_send(const QByteArray& data);
void close();
} // namespace SerialLink

// Writes the bytes to LPT<port>. The port is used only when its device exists and is a
// character device; it is never created. False with the reason otherwise or on an
// input/output error.
bool writeParallelPort(int portNumber, const QByteArray& data, QString* error = nullptr);

// The system's printers by name ("name" or "name/instance"), in the order the print
// dialogs list them: a printer index of the settings is an index into this list.
QStringList printerNames();

// Why entry `index` (from 0) of a printer list of `count` printers cannot be used, in the
// operator's words with what to do; `role` names the printer as the settings call it
// ("小票打印机"). Empty when the entry can be used.
QString printerChoiceProblem(int index, qsizetype count, const QString& role);

// Sends the bytes unchanged to the named printer as one raw job. False with the reason
// when the printer cannot be reached.
bool sendRawPrintJob(const QString& printerName, const QString& jobTitle, const QByteArray& data,
                     QString* error = nullptr);

} // namespace tp
