/*
 * Opens the cash drawer by one of four routes. OpenCashDrawer checks that the drawer is in use,
 * has makeDrawerKicker build the kicker for the configured kind and calls its kick(). A kick
 * answers failure as messages; the std::out_of_range raised for an unsuitable printer entry is
 * caught in OpenCashDrawer and becomes a message as well.
 */
#include "CashDrawer.h"

#include "DrawerPorts.h"

#include <QFileInfo>
#include <QProcess>
#include <stdexcept>

namespace tp::pos
{

namespace
{
tp::UserMessages failed()
{
    return {tp::UserMessage::error(QStringLiteral("打开钱箱失败！"))};
}
} // namespace

DrawerSettings DrawerSettings::fromSettings(const tp::Settings& settings)
{
    DrawerSettings s;
    s.bUsedMoneyBox = settings.bUsedMoneyBox;
    s.iPortTypeIdx = settings.iPortTypeIdx;
    s.FiPortIdx = settings.FiPortIdx;
    s.sProgramPath = settings.sProgramPath;
    s.iSmallIdx = settings.iSmallIdx;
    return s;
}

tp::UserMessages ParallelDrawer::kick()
{
    return tp::writeParallelPort(m_port, tp::drawerKickBytes()) ? tp::UserMessages() : failed();
}

tp::UserMessages SerialDrawer::kick()
{
    return tp::SerialLink::com_send(tp::drawerKickBytes()) ? tp::UserMessages() : failed();
}

tp::UserMessages ProgramDrawer::kick()
{
    // Checked ahead of the start so that a wrong path gets its own message, apart from a program
    // that exists but will not start.
    const QFileInfo file(m_path);
    if (m_path.isEmpty() || !file.exists() || !file.isFile())
        return {tp::UserMessage::error(QStringLiteral("指定打开钱箱文件不存在！"))};
    // The program is run itself, never handed to a shell; its outcome is not waited for,
    // but a program that cannot be started (not executable, not a program) is reported.
    if (!QProcess::startDetached(file.absoluteFilePath(), {}, file.absolutePath()))
        return failed();
    return {};
}

tp::UserMessages PrinterDrawer::kick()
{
    QString why;
    if (!tp::sendRawPrintJob(m_printer, jobTitle(), tp::drawerKickBytes(), &why))
        return {tp::UserMessage::error(QStringLiteral("错误： ") + why)};
    return {};
}

std::unique_ptr<DrawerKicker> makeDrawerKicker(const DrawerSettings& s)
{
    switch (s.iPortTypeIdx) {
    case DrawerSettings::Parallel:
        // The setting counts ports from 0: FiPortIdx 0 is LPT1.
        return std::make_unique<ParallelDrawer>(s.FiPortIdx + 1);
    case DrawerSettings::Serial:
        return std::make_unique<SerialDrawer>();
    case DrawerSettings::Program:
        return std::make_unique<ProgramDrawer>(s.sProgramPath);
    case DrawerSettings::ReceiptPrinter: {
        const QStringList printers = tp::printerNames();
        // printers.at() below needs a valid index, so the choice is checked first, against the
        // same list the name is then taken from.
        const QString problem =
            tp::printerChoiceProblem(s.iSmallIdx, printers.size(), QStringLiteral("小票打印机"));
        if (!problem.isEmpty())
            throw std::out_of_range(problem.toStdString());
        return std::make_unique<PrinterDrawer>(printers.at(s.iSmallIdx));
    }
    default:
        return nullptr;
    }
}

tp::UserMessages OpenCashDrawer(const DrawerSettings& settings)
{
    if (!settings.bUsedMoneyBox)
        return {tp::UserMessage::error(QStringLiteral("钱箱功能没有启用！"))};
    std::unique_ptr<DrawerKicker> kicker;
    try {
        kicker = makeDrawerKicker(settings);
    } catch (const std::out_of_range& e) {
        // toStdString() wrote the text as UTF-8, so it is read back as UTF-8 to keep the Chinese
        // characters.
        return {tp::UserMessage::error(QString::fromUtf8(e.what()))};
    }
    // A null kicker yields no message, just like a kick that went out.
    return kicker ? kicker->kick() : tp::UserMessages();
}

} // namespace tp::pos
