/*
 * Implements the fixtures that let tests run the application without a user, an installed program
 * folder or a serial device. Most are scoped objects whose constructor changes process-wide state,
 * such as the application path, the clock, a message box hook or a mount, and whose destructor
 * undoes it. TestProgramDir also owns the life of the DM and SysSet globals, creating DM first and
 * loading the settings after it. The free functions at the end help with files, modal windows, PDF
 * text and finding buttons.
 */
#include "TestSupport.h"

#include "AppGlobals.h"
#include "Clock.h"
#include "FileCopier.h"
#include "IniFile.h"
#include "Installer.h"
#include "Schema.h"
#include "TDM.h"
#include "TSysSetCls.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/mount.h>
#include <termios.h>
#include <unistd.h>

namespace tp::test
{

TestProgramDir::TestProgramDir(Mode mode)
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
    m_path = m_dir.path() + QLatin1Char('/');
    tp::setAppPath(m_dir.path());
    tp::setCopyProgressShown(false); // no one watches a copy's progress here
    // Empty mode installs nothing and starts no data module; a test that needs one prepares the
    // folder and calls startDataModule() itself.
    if (mode == NewShop) {
        tp::installShop(m_dir.path());
        startDataModule();
    }
}

TestProgramDir::~TestProgramDir()
{
    // This body runs before m_dir is destroyed, so the database is closed before its folder is
    // deleted.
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
    // Makes a repeated call a restart: the old connection is closed and freed before DM is
    // replaced.
    stopDataModule();
    DM = new TDM();
    DM->DataModuleCreate();
    // stopDataModule() leaves SysSet alive, so after a restart the same object is reopened and its
    // settings are loaded again.
    if (!SysSet)
        SysSet = new TSysSetCls();
    SysSet->reopen();
    SysSet->LoadSettings();
    // The main window opens the modal "每日提醒" when first activated with this on; tests
    // of a shown main window turn it on only where they wait for that window.
    SysSet->bRunRemind = false;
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
    // The old connection must be closed before its file is removed. The data module stays stopped
    // afterwards, so the test can call startDataModule() to run the upgrade on the older schema.
    stopDataModule();
    QDir().mkpath(file(QStringLiteral("data")));
    QFile::remove(dbPath());
    tp::Connection c;
    // The key comes from the folder's setup.ini, the same place the shop's own key is kept, so
    // that file must already be there.
    c.create(dbPath(), dbKey());
    tp::Schema::create(c, version);
    c.close();
}

namespace
{
// Mounts made by this process stay inside it.
QString enterPrivateMountNamespace()
{
    // The static makes this run once per process; later objects get the same result, a failure
    // included. An empty string means success.
    static QString result = [] {
        if (::unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        // A new namespace can still share mount events with its parent, so the whole tree is made
        // private before anything is mounted.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("mount --make-rprivate: %1")
                .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return QString();
    }();
    return result;
}
} // namespace

SmallFilesystem::SmallFilesystem(int kilobytes) : m_kilobytes(kilobytes)
{
    m_whyNot = enterPrivateMountNamespace();
    if (!m_whyNot.isEmpty())
        return;
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
        m_whyNot = QStringLiteral("mount tmpfs: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    m_mounted = true;
}

SmallFilesystem::~SmallFilesystem()
{
    // A detached unmount succeeds even while a file in it is still open, and it uncovers the
    // temporary folder before m_dir removes it.
    if (m_mounted)
        ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

void SmallFilesystem::fill()
{
    // Append mode lets a second fill() carry on at the end of a filler that is already there.
    const int fd = ::open(QFile::encodeName(path() + QStringLiteral(".filler")).constData(),
                          O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    // The last partial block too.
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
}

void SmallFilesystem::unfill()
{
    QFile::remove(path() + QStringLiteral(".filler"));
}

bool SmallFilesystem::setReadOnly(bool readOnly)
{
    const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
    const QByteArray options = "size=" + QByteArray::number(m_kilobytes) + "k";
    // The kernel refuses to go read-only while a file is open for writing, so the result needs
    // checking.
    return ::mount(nullptr, QFile::encodeName(m_dir.path()).constData(), nullptr, flags,
                   options.constData()) == 0;
}

bool copyFolder(const QString& from, const QString& to)
{
    QDir src(from);
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo& fi :
         src.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString target = QDir(to).filePath(fi.fileName());
        // QFile::copy does not overwrite, so a file already present in the target makes the copy
        // fail. The first failure ends the walk and leaves what was copied so far.
        if (fi.isDir() ? !copyFolder(fi.filePath(), target) : !QFile::copy(fi.filePath(), target))
            return false;
    }
    return true;
}

FixedClock::FixedClock(const QDateTime& when)
{
    tp::Clock::setFixed(when);
}
FixedClock::~FixedClock()
{
    tp::Clock::reset();
}

MsgBoxRecorder::MsgBoxRecorder()
{
    // The hook captures this, so the destructor has to clear it. Queued answers are used in order,
    // without checking that the box offers that button; a box with neither Ok nor Yes gets
    // NoButton.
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

MsgBoxRecorder::~MsgBoxRecorder()
{
    tp::MsgBox::setHook({});
}

QStringList MsgBoxRecorder::texts() const
{
    QStringList out;
    for (const auto& c : m_calls)
        out << c.text;
    return out;
}

DialogScript::DialogScript()
{
    // A queued cancel is an empty answer that takes its own turn, so cancelNext() and answerNext()
    // can be mixed in sequence. The standing answer is consulted only when the queue is empty, and
    // is not used up.
    tp::Dialogs::setScript([this](const tp::DialogCall& call) -> tp::Dialogs::Answer {
        m_calls << call;
        if (!m_answers.isEmpty())
            return m_answers.takeFirst();
        return m_standing ? m_standing(call) : std::nullopt;
    });
}

DialogScript::~DialogScript()
{
    tp::Dialogs::setScript({});
}

QList<tp::DialogCall> DialogScript::calls(tp::DialogKind kind) const
{
    QList<tp::DialogCall> out;
    for (const auto& c : m_calls)
        if (c.kind == kind)
            out << c;
    return out;
}

QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Returns at once, so call it before the code that opens the dialog: the timer then fires inside
// the dialog's own event loop. Until a modal window exists and is active, each try queues another,
// with no limit.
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
        // A step that accepted or closed the dialog has hidden it, so its result is left alone.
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
    // Raw mode passes bytes through unchanged; otherwise the terminal could echo input or turn a
    // newline into carriage return plus newline.
    termios t;
    tcgetattr(m_master, &t);
    cfmakeraw(&t);
    tcsetattr(m_master, TCSANOW, &t);
}

PseudoTerminal::~PseudoTerminal()
{
    ::close(m_master);
}

QByteArray PseudoTerminal::read(int want)
{
    QByteArray out;
    // 50 polls of 100 ms give the five-second limit. Data is taken in chunks of up to 64 bytes, so
    // the result can be longer than want, or shorter after a timeout.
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

QByteArray PseudoTerminal::readAvailable()
{
    QByteArray out;
    pollfd p{m_master, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
        char buf[64];
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, int(n));
    }
    return out;
}

QToolButton* mainPageButton(QWidget* mainWindow, const char* name)
{
    QWidget* bar = mainWindow->findChild<QWidget*>(QStringLiteral("pnlPageButtons"));
    // Gives null when the bar or the button is missing, unlike findNamed, which ends the run.
    return bar ? bar->findChild<QToolButton*>(QLatin1String(name), Qt::FindDirectChildrenOnly) : nullptr;
}

QString pdfText(const QString& pdfPath, bool keepLayout)
{
    // The final "-" makes pdftotext write to standard output, which is read below; if the tool
    // cannot start, the text is empty.
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")};
    if (keepLayout)
        args.prepend(QStringLiteral("-layout"));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QToolButton* toolButtonCaptioned(const QWidget* window, const QString& caption)
{
    // The caption must match exactly, including any "&" shortcut mark, and the first match wins.
    for (QToolButton* b : window->findChildren<QToolButton*>())
        if (b->text() == caption)
            return b;
    qFatal("no tool button %s", qPrintable(caption));
}

} // namespace tp::test
