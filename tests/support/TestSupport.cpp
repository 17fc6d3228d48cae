#include "TestSupport.h"

#include "AppGlobals.h"
#include "Clock.h"
#include "IniFile.h"
#include "Installer.h"
#include "Schema.h"
#include "TDM.h"
#include "TSysSetCls.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace tp::test {

TestProgramDir::TestProgramDir(Mode mode)
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    m_path = m_dir.path() + QLatin1Char('/');
    tp::setAppPath(m_dir.path());
    if (mode == NewShop) {
        tp::installShop(m_dir.path());
        startDataModule();
    }
}

TestProgramDir::~TestProgramDir()
{
    stopDataModule();
    delete SysSet;
    SysSet = nullptr;
    tp::resetGlobals();
}

QString TestProgramDir::dbKey() const
{
    return tp::IniFile(file(QStringLiteral("setup.ini"))).readString("setup", "dbpsw", QString());
}

void TestProgramDir::startDataModule()
{
    stopDataModule();
    DM = new TDM();
    DM->DataModuleCreate();
    if (!SysSet)
        SysSet = new TSysSetCls();
    SysSet->reopen();
    SysSet->LoadSettings();
}

void TestProgramDir::stopDataModule()
{
    if (DM) {
        DM->ADOConnection1.close();
        delete DM;
        DM = nullptr;
    }
}

tp::Connection& TestProgramDir::db()
{
    if (!DM)
        throw std::runtime_error("the data module is not running");
    DM->ensureOpen();
    return DM->ADOConnection1;
}

void TestProgramDir::replaceDatabase(int version)
{
    stopDataModule();
    QDir().mkpath(file(QStringLiteral("data")));
    QFile::remove(dbPath());
    tp::Connection c;
    c.create(dbPath(), dbKey());
    tp::Schema::create(c, version);
    c.close();
}

FixedClock::FixedClock(const QDateTime& when) { tp::Clock::setFixed(when); }
FixedClock::~FixedClock() { tp::Clock::reset(); }

MsgBoxRecorder::MsgBoxRecorder()
{
    tp::MsgBox::setHook([this](const tp::MsgBoxCall& call) {
        m_calls << call;
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        if (call.buttons.testFlag(QMessageBox::Ok))
            return QMessageBox::Ok;
        if (call.buttons.testFlag(QMessageBox::Yes))
            return QMessageBox::Yes;
        return QMessageBox::NoButton;
    });
}

MsgBoxRecorder::~MsgBoxRecorder() { tp::MsgBox::setHook({}); }

QStringList MsgBoxRecorder::texts() const
{
    QStringList out;
    for (const auto& c : m_calls)
        out << c.text;
    return out;
}

void whenModal(std::function<void(QWidget*)> step)
{
    QTimer::singleShot(0, [step] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            whenModal(step);
            return;
        }
        if (!w->isActiveWindow()) {
            w->activateWindow();
            whenModal(step);
            return;
        }
        step(w);
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
    });
}

PseudoTerminal::PseudoTerminal()
{
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(m_master);
    unlockpt(m_master);
    m_slave = QString::fromLocal8Bit(ptsname(m_master));
    termios t;
    tcgetattr(m_master, &t);
    cfmakeraw(&t);
    tcsetattr(m_master, TCSANOW, &t);
}

PseudoTerminal::~PseudoTerminal() { ::close(m_master); }

QByteArray PseudoTerminal::read(int want)
{
    QByteArray out;
    for (int tries = 0; tries < 50 && out.size() < want; ++tries) {
        pollfd p{m_master, POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[64];
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n > 0)
                out.append(buf, int(n));
        }
    }
    return out;
}

} // namespace tp::test
