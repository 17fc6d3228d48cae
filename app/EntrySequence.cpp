#include "EntrySequence.h"

#include "AppGlobals.h"
#include "ApplyRights.h"
#include "DamageStop.h"
#include "GoodsIndex.h"
#include "GuardedApplication.h"
#include "IniFile.h"
#include "InterruptedCopies.h"
#include "Lunar.h"
#include "MemberIndex.h"
#include "MemberLookup.h"
#include "MsgBox.h"
#include "OperatorLogin.h"
#include "QueryRoutines.h"
#include "SelectOnFocus.h"
#include "SingleInstance.h"
#include "TDM.h"
#include "TForm1.h"
#include "TLoginFrm.h"
#include "TSysSetCls.h"
#include "TextIndex.h"
#include "Translations.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QScopeGuard>
#include <QTimer>
#include <exception>
#include <thread>

namespace tp
{

namespace
{

// How long the work beside the start waits for the login to be taken before it starts beside
// the login.
const int kBackgroundDelayMs = 250;
// How long each step of that work waits for the one before it to be handed over before it
// starts anyway.
const int kStepWaitsMs = 3000;
// How long after the main window shows the login's log row is written: its write waits for the
// disk (tens of milliseconds), the window does not.
const int kLoginLogDelayMs = 100;

// Writes the login's log row once, when the connection is open, the file sound and no
// transaction of the program's is open (the row would share its fate); false while it waits.
bool writeLoginLogOnce(bool& pending)
{
    if (!pending || stoppedForDamage() || !DM || !DM->ADOConnection1.isOpen())
        return true;
    if (DM->ADOConnection1.inTransaction())
        return false;
    pending = false;
    try {
        writeLoginLog(CurOperName);
    } catch (const std::exception&) {
        // A file that fails a write is stopped for by its damage check, which follows.
    }
    return true;
}

// The work that goes on beside the login and the main window, one step after the other so that
// the first lookups find what they need soonest: the goods index, the member index, then the
// damage check (its key derivation and reads would hold back the builds).
class BackgroundWork
{
public:
    BackgroundWork()
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { step(); });
    }
    void start()
    {
        if (m_step != Step::NotStarted || !DM || !DM->ADOConnection1.isOpen())
            return;
        m_step = Step::Goods;
        m_waited.start();
        // The first scans' codes are answered before the builds are in: what they read is opened
        // now, before the builds share the processor.
        goods::GoodsIndex::of(DM->ADOConnection1).prepareCodes();
        members::MemberIndex::of(DM->ADOConnection1).prepareCodes();
        goods::GoodsIndex::of(DM->ADOConnection1).startBuilding();
        m_poll.start();
    }

private:
    enum class Step { NotStarted, Goods, Members, Done };
    void step()
    {
        if (!DM || !DM->ADOConnection1.isOpen()) {
            m_poll.stop();
            return;
        }
        Connection& db = DM->ADOConnection1;
        const bool waitedEnough = m_waited.elapsed() > kStepWaitsMs;
        if (m_step == Step::Goods && (goods::GoodsIndex::of(db).isReady() || waitedEnough)) {
            m_step = Step::Members;
            m_waited.start();
            members::MemberIndex::of(db).startBuilding();
        } else if (m_step == Step::Members && (members::MemberIndex::of(db).isReady() || waitedEnough)) {
            m_step = Step::Done;
            m_poll.stop();
            DM->startDamageCheck();
        }
    }
    Step m_step = Step::NotStarted;
    QTimer m_poll;
    QElapsedTimer m_waited;
};

} // namespace

int runEntrySequence()
{
    // Lunar birthdays at the cashier compare today's lunar month and day.
    pos::setLunarToday(
        [](const QDate& d) { return LunarMonthNumStr(d) + QLatin1Char('-') + LunarDayNumStr(d); });
    // Every edit selects its text when the keyboard or the program gives it the focus.
    installSelectOnFocus();
    // Data module first: it connects and upgrades; its errors surface at the first query. The
    // file's damage check reads it beside the login and the main window (after the index builds),
    // and the repairs wait for its pass.
    // The font database (the system's font lists) is read on another thread while the data
    // module derives the file's key: the login's first text would wait for it otherwise.
    std::thread fonts([] { QFontDatabase::families(); });
    const auto joinFonts = qScopeGuard([&fonts] { fonts.join(); });
    // A restore or backup stopped half-way is finished or undone before the file is opened.
    tidyInterruptedCopies();
    DM = new TDM(qApp);
    DM->DataModuleCreate(TDM::DamageCheck::Alongside);
    SysSet->LoadSettings();
    // A damaged, read-only or half-upgraded database stops the start with the reason.
    if (!DM->startupProblem().isEmpty()) {
        MsgBox::error(nullptr, DM->startupProblem());
        return 1;
    }
    // The damage check goes on beside the login and the main window (started below); a damaged
    // file found by it, or met by a statement, stops the program whatever window is open.
    resetDamageStop();
    watchDamageCheck();
    // The goods and member indexes for the typed lookups build in worker threads (from the
    // build kept beside the database, or on read-only connections of their own); the lookups use
    // their statements until each is handed over. They start a moment after the login shows (a
    // person takes longer over the password) or as the main window shows, whichever comes first,
    // and give way while the main window is built; the damage check follows them. A login taken
    // at once does not share the processor with them: on two cores the builds beside the login
    // held the main window back by about as much as they gained the first lookup.
    BackgroundWork background;
    QTimer backgroundStart;
    backgroundStart.setSingleShot(true);
    QObject::connect(&backgroundStart, &QTimer::timeout, [&background] { background.start(); });
    backgroundStart.start(kBackgroundDelayMs);
    bool loggedIn = false;
    std::exception_ptr windowError;
    {
        // The login's operator list is the first query: a database that failed to open
        // raises its error here, and the guard reports it.
        TLoginFrm login(nullptr);
        setTag(&login, 0);
        login.setLogLater(true);
        // The main window is built while the password is compared; a failure to build it
        // goes to the start's guard once the login has closed.
        login.setWhileChecking([&windowError] {
            if (Form1 || windowError)
                return;
            // The main window's construction has the processor with the password's check: the
            // index builds wait meanwhile.
            const TextIndex::BuildsGiveWay hold;
            try {
                Form1 = new TForm1();
                // Its native window is made now, maximized, while the check still runs: showing
                // it after the login then only maps it.
                Form1->setWindowState(Qt::WindowMaximized);
                Form1->winId();
            } catch (...) {
                windowError = std::current_exception();
            }
        });
        login.LoadLoginOperators();
        loggedIn = login.exec() == QDialog::Accepted;
    }
    if (windowError)
        std::rethrow_exception(windowError);
    int rc = 0;
    if (loggedIn && !stoppedForDamage()) {
        if (!Form1)
            Form1 = new TForm1();
        Form1->showMaximized();
        background.start();
        bool logPending = true;
        QTimer loginLog;
        QObject::connect(&loginLog, &QTimer::timeout, [&logPending, &loginLog] {
            if (writeLoginLogOnce(logPending))
                loginLog.stop();
        });
        loginLog.start(kLoginLogDelayMs);
        rc = runMainLoop();
        writeLoginLogOnce(logPending); // the program ended before the moment came
    }
    if (stoppedForDamage())
        rc = 1;
    delete Form1;
    Form1 = nullptr;
    return rc;
}

int runGuardedEntrySequence()
{
    try {
        return runEntrySequence();
    } catch (const SettingsFileError& e) {
        MsgBox::error(nullptr, e.message());
        return 1;
    } catch (const std::exception&) {
        if (stoppedForDamage())
            return 1; // its message was shown
        // A damaged file can fail a query before its check has answered: its message then.
        if (DM && !DM->awaitDamageCheck()) {
            MsgBox::error(nullptr, DM->startupProblem());
            return 1;
        }
        MsgBox::error(nullptr, QStringLiteral("系统运行失败，请检查数据库连接！"));
        return 1;
    }
}

int runProgram(int& argc, char** argv)
{
    SingleInstance guard(QStringLiteral("VTKPX"));
    if (!guard.acquire())
        return 0; // another instance runs: end at once, without a message

    GuardedApplication app(argc, argv);
    installChineseTranslations();
    setAppPath(executableFolder());
    SysSet = new TSysSetCls();
    const int rc = runGuardedEntrySequence();
    delete SysSet;
    SysSet = nullptr;
    resetGlobals();
    return rc;
}

} // namespace tp
