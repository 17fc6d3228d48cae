#pragma once

#include "Connection.h"
#include "Dialogs.h"
#include "MsgBox.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <functional>

class QToolButton;

namespace tp::test
{

// A temporary program folder for one test: AppPath points at it, and (unless told
// otherwise) it holds a new shop made by the install code, with the data module open
// and the settings loaded. Everything is undone when it goes.
class TestProgramDir
{
public:
    enum Mode { NewShop, Empty };
    explicit TestProgramDir(Mode mode = NewShop);
    ~TestProgramDir();

    QString path() const { return m_path; } // with trailing "/"
    QString file(const QString& rel) const { return m_path + rel; }
    QString dbPath() const { return file(QStringLiteral("data/vtdb.mdb")); }
    QString dbKey() const;

    // Creates DM and runs its start-up (connect, upgrade, repairs), and SysSet.
    void startDataModule();
    // Closes the data module's connection and frees it.
    void stopDataModule();
    tp::Connection& db();

    // Writes a database of an older schema version in place of the shop's database.
    void replaceDatabase(int version);

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// A small tmpfs mounted over a temporary folder for one test, in a mount namespace of the
// test's own (so the mount goes with the process, whatever happens). Mounting needs root,
// as the CI runs; elsewhere isMounted() is false and the test skips.
class SmallFilesystem
{
public:
    explicit SmallFilesystem(int kilobytes = 256);
    ~SmallFilesystem();
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_dir.path() + QLatin1Char('/'); } // with trailing "/"
    // Fills the free space with a filler file: every later write that needs a block fails
    // with "No space left on device".
    void fill();
    // Frees the filler again.
    void unfill();
    // Remounts read-only (every write then fails with "Read-only file system"), or back.
    bool setReadOnly(bool readOnly);

private:
    QTemporaryDir m_dir;
    int m_kilobytes;
    bool m_mounted = false;
    QString m_whyNot;
};

// A file's bytes (empty when it cannot be read), and a file written with these bytes.
QByteArray readFileBytes(const QString& path);
void writeFileBytes(const QString& path, const QByteArray& bytes);

// Copies a folder tree (files and subfolders).
bool copyFolder(const QString& from, const QString& to);

// Pins the clock for the lifetime of the object.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime& when);
    ~FixedClock();
};

// Reads every message box and answers it: the next scripted answer, else Ok/Yes.
class MsgBoxRecorder
{
public:
    MsgBoxRecorder();
    ~MsgBoxRecorder();
    void setNextAnswer(QMessageBox::StandardButton b) { m_answers << b; }
    const QList<tp::MsgBoxCall>& calls() const { return m_calls; }
    QStringList texts() const;
    QString lastText() const { return m_calls.isEmpty() ? QString() : m_calls.last().text; }
    void clear() { m_calls.clear(); }

private:
    QList<tp::MsgBoxCall> m_calls;
    QList<QMessageBox::StandardButton> m_answers;
};

// Answers every file, folder, picker and input dialog (tp::Dialogs) in place of the real one
// and keeps each call: the next scripted answer, else the standing answer of `answerWith`,
// else Cancel.
class DialogScript
{
public:
    DialogScript();
    ~DialogScript();
    // The next dialog chooses `value` (a save dialog also the name filter, counted from 1).
    void answerNext(const QString& value, int filterIndex = 1)
    {
        m_answers << tp::DialogAnswer{value, filterIndex};
    }
    void cancelNext() { m_answers << std::nullopt; }
    // Answers each later dialog without a scripted answer; empty: Cancel.
    void answerWith(tp::Dialogs::Script answer) { m_standing = std::move(answer); }
    const QList<tp::DialogCall>& calls() const { return m_calls; }
    // The calls of one kind.
    QList<tp::DialogCall> calls(tp::DialogKind kind) const;
    void clear() { m_calls.clear(); }

private:
    QList<tp::DialogCall> m_calls;
    QList<tp::Dialogs::Answer> m_answers;
    tp::Dialogs::Script m_standing;
};

// Runs `step` on the modal dialog once it is shown and active. A dialog the step leaves
// open (a failed check returns early) is closed, so the test never hangs.
void whenModal(std::function<void(QWidget*)> step);

// One of the main window's page buttons, found in its own bar: the pages have buttons of
// the same names.
QToolButton* mainPageButton(QWidget* mainWindow, const char* name);

// A pseudo-terminal pair: the program opens the slave as its serial port, the test reads
// what arrives on the master.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    QString slavePath() const { return m_slave; }
    // Reads until `want` bytes came or about five seconds passed.
    QByteArray read(int want);
    // What has come so far, without waiting for more.
    QByteArray readAvailable();

private:
    int m_master = -1;
    QString m_slave;
};

// The text of a PDF as pdftotext reads it, in its page layout or (keepLayout false) in reading order.
QString pdfText(const QString& pdfPath, bool keepLayout = true);

// The tool button of `window` with this caption; a missing one ends the test run.
QToolButton* toolButtonCaptioned(const QWidget* window, const QString& caption);

// The child of `parent` with this object name; a missing control ends the test run.
template <typename T> T* findNamed(const QObject* parent, const char* name)
{
    T* c = parent->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

} // namespace tp::test
