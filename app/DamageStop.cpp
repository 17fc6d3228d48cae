#include "DamageStop.h"

#include "Connection.h"
#include "DatabaseCheck.h"
#include "GuardedApplication.h"
#include "MsgBox.h"
#include "TDM.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

namespace tp
{

namespace
{

bool stopped = false;
bool mainLoopRunning = false;
// Counts the starts: what a start queued is dropped when a later start has begun.
int generation = 0;

// `step` later from the event loop, unless another start has begun by then.
template <typename F> void later(int ms, F step)
{
    QTimer::singleShot(ms, qApp, [step, g = generation] {
        if (g == generation)
            step();
    });
}
// Rounds of the check's answer that the data module's open transaction put off.
const int kRetryMs = 50;

bool sameFile(const QString& a, const QString& b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

void answerCheck()
{
    if (stopped || !DM)
        return;
    DatabaseCheckRun* check = DM->damageCheck();
    if (!check || !check->isDone())
        return;
    if (!check->problem().isEmpty()) {
        stopForDamagedDatabase(check->problem());
        return;
    }
    // The repairs write in transactions of their own: never inside one of the window's.
    if (DM->ADOConnection1.inTransaction()) {
        later(kRetryMs, answerCheck);
        return;
    }
    DM->finishStartup();
}

} // namespace

void watchDamageCheck()
{
    Connection::setDamageObserver([](const QString& path, const QString& detail) {
        if (!DM || !sameFile(path, DM->databasePath()))
            return;
        // The failing statement raises its error first; the program stops after it.
        later(0, [detail] { stopForDamagedDatabase(detail); });
    });
    DatabaseCheckRun* check = DM ? DM->damageCheck() : nullptr;
    if (!check)
        return;
    QObject::connect(check, &DatabaseCheckRun::finished, qApp, answerCheck, Qt::QueuedConnection);
    if (check->isDone())
        later(0, answerCheck);
}

void stopForDamagedDatabase(const QString& detail)
{
    if (stopped)
        return;
    if (DM && DM->ADOConnection1.inTransaction()) {
        later(kRetryMs, [detail] { stopForDamagedDatabase(detail); });
        return;
    }
    stopped = true;
    // What the windows still do on their way out fails quietly: the message says it all.
    GuardedApplication::setQuiet(true);
    QString text = detail;
    if (DM) {
        DM->refuseDamagedFile(detail);
        text = DM->startupProblem();
    }
    MsgBox::error(QApplication::activeWindow(), text);
    if (mainLoopRunning) {
        QCoreApplication::exit(1); // every loop within it ends too
        return;
    }
    // Before the main window: the login (and whatever it shows) is closed as cancelled.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
            dialog->reject();
}

int runMainLoop()
{
    mainLoopRunning = true;
    const int rc = QApplication::exec();
    mainLoopRunning = false;
    return rc;
}

bool stoppedForDamage()
{
    return stopped;
}

bool waitForDamageCheck(QWidget* over)
{
    if (stopped)
        return false;
    DatabaseCheckRun* check = DM ? DM->damageCheck() : nullptr;
    if (!check)
        return true;
    check->start();
    if (!check->isDone()) {
        QProgressDialog note(QStringLiteral("正在检查数据库文件，请稍候....."), QString(), 0, 0, over);
        note.setObjectName(QStringLiteral("DamageCheckNote"));
        note.setWindowModality(Qt::ApplicationModal);
        note.setMinimumDuration(0);
        note.setAutoClose(false);
        QEventLoop loop;
        QObject::connect(check, &DatabaseCheckRun::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        note.show();
        if (!check->isDone())
            loop.exec();
    }
    if (!check->problem().isEmpty()) {
        stopForDamagedDatabase(check->problem());
        return false;
    }
    return !stopped;
}

void resetDamageStop()
{
    ++generation;
    stopped = false;
    GuardedApplication::setQuiet(false);
    Connection::setDamageObserver({});
}

} // namespace tp
