#pragma once

#include "Settings.h"
#include "UserMessage.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace tp::pos
{

// Where the cash drawer hangs off, as the settings give it.
struct DrawerSettings {
    enum Kind { Parallel = 0, Serial = 1, Program = 2, ReceiptPrinter = 3 };
    bool bUsedMoneyBox = false;
    int iPortTypeIdx = Parallel;
    int FiPortIdx = 0;    // port number FiPortIdx + 1 of its kind
    QString sProgramPath; // the drawer maker's program
    int iSmallIdx = 0;    // the receipt printer: entry of the system's printer list

    static DrawerSettings fromSettings(const tp::Settings& settings);
};

// One way of kicking the drawer open. kick() answers the messages to show, none when the
// kick went out.
class DrawerKicker
{
public:
    virtual ~DrawerKicker() = default;
    virtual tp::UserMessages kick() = 0;
};

// The drawer on LPT<port>: the kick written to the port's device file.
class ParallelDrawer : public DrawerKicker
{
public:
    explicit ParallelDrawer(int portNumber) : m_port(portNumber) {}
    tp::UserMessages kick() override;

private:
    int m_port;
};

// The drawer on the serial port the main window opened.
class SerialDrawer : public DrawerKicker
{
public:
    tp::UserMessages kick() override;
};

// The drawer maker's program, started detached as it is (no shell, no arguments).
class ProgramDrawer : public DrawerKicker
{
public:
    explicit ProgramDrawer(const QString& path) : m_path(path) {}
    tp::UserMessages kick() override;

private:
    QString m_path;
};

// The drawer behind the receipt printer: the kick sent as one raw print job.
class PrinterDrawer : public DrawerKicker
{
public:
    explicit PrinterDrawer(const QString& printerName) : m_printer(printerName) {}
    tp::UserMessages kick() override;
    static QString jobTitle() { return QStringLiteral("正在打开钱箱..."); }

private:
    QString m_printer;
};

// The kicker of the settings' kind; null for a kind that does nothing. The receipt
// printer is looked up in the system's printer list here; an entry beyond the list
// raises std::out_of_range.
std::unique_ptr<DrawerKicker> makeDrawerKicker(const DrawerSettings& settings);

// "打开钱箱": refuses when the drawer is not in use, else kicks it; a receipt printer that
// is not in the list comes back as a message too. Nothing else changes.
tp::UserMessages OpenCashDrawer(const DrawerSettings& settings);

} // namespace tp::pos
