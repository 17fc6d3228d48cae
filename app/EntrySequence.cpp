#include "EntrySequence.h"

#include "AppGlobals.h"
#include "ApplyRights.h"
#include "DatabaseCheck.h"
#include "GoodsIndex.h"
#include "GuardedApplication.h"
#include "IniFile.h"
#include "Lunar.h"
#include "MemberIndex.h"
#include "MemberLookup.h"
#include "MsgBox.h"
#include "QueryRoutines.h"
#include "SelectOnFocus.h"
#include "SingleInstance.h"
#include "TDM.h"
#include "TForm1.h"
#include "TLoginFrm.h"
#include "TSysSetCls.h"
#include "Translations.h"

#include <QEventLoop>
#include <QTimer>

namespace tp
{

namespace
{

// The answer of the damage check that reads the file while the login shows. It is waited
// for before the login writes anything and before the main window opens; a damaged file
// ends the start with the same message as one found before the login.
class DamageCheckAnswer
{
public:
    // Whether the file passed (the start-up repairs then ran). Waits with a busy cursor, and
    // `over` disabled, while the check has not answered; a damaged file's message shows once.
    bool passed(QWidget* over);
    bool waiting() const { return m_waiting; }
    bool refused() const { return m_answered && !m_passed; }

private:
    bool m_answered = false;
    bool m_passed = false;
    bool m_waiting = false;
};

bool DamageCheckAnswer::passed(QWidget* over)
{
    if (m_answered)
        return m_passed;
    DatabaseCheckRun* check = DM->damageCheck();
    if (check && !check->isDone() && !m_waiting) {
        m_waiting = true;
        QEventLoop loop;
        QObject::connect(check, &DatabaseCheckRun::finished, &loop, &QEventLoop::quit);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (over)
            over->setEnabled(false);
        if (!check->isDone())
            loop.exec();
        if (over)
            over->setEnabled(true);
        QApplication::restoreOverrideCursor();
        m_waiting = false;
        if (m_answered) // answered while this waited
            return m_passed;
    }
    m_answered = true;
    m_passed = DM->finishStartup();
    if (!m_passed)
        MsgBox::error(over, DM->startupProblem());
    return m_passed;
}

} // namespace

int runEntrySequence()
{
    // Lunar birthdays at the cashier compare today's lunar month and day.
    pos::setLunarToday(
        [](const QDate& d) { return LunarMonthNumStr(d) + QLatin1Char('-') + LunarDayNumStr(d); });
    // Every edit selects its text when the keyboard or the program gives it the focus.
    installSelectOnFocus();
    // Data module first: it connects and upgrades; its errors surface at the first query. The
    // file's damage check reads it beside the login, and the repairs wait for its pass.
    DM = new TDM(qApp);
    DM->DataModuleCreate(TDM::DamageCheck::Alongside);
    // The goods and member indexes for the typed lookups build in slices while the login
    // shows; the lookups use their statements until they are ready.
    if (DM->ADOConnection1.isOpen()) {
        goods::GoodsIndex::of(DM->ADOConnection1).startBuilding();
        members::MemberIndex::of(DM->ADOConnection1).startBuilding();
    }
    SysSet->LoadSettings();
    // A damaged, read-only or half-upgraded database stops the start with the reason.
    if (!DM->startupProblem().isEmpty()) {
        MsgBox::error(nullptr, DM->startupProblem());
        return 1;
    }
    Form1 = new TForm1();
    DamageCheckAnswer damage;
    bool loggedIn = false;
    {
        // The login's operator list is the first query: a database that failed to open
        // raises its error here, and the guard reports it.
        TLoginFrm login(nullptr);
        setTag(&login, 0);
        login.LoadLoginOperators();
        // The login writes (its log row), so it waits for the check's pass.
        login.setBeforeLogin([&damage, &login] { return damage.passed(&login); });
        // A damaged file found while the login shows ends the start at once.
        if (DatabaseCheckRun* check = DM->damageCheck()) {
            const auto answer = [&damage, &login] {
                if (!damage.waiting() && !damage.passed(&login))
                    login.reject();
            };
            QObject::connect(check, &DatabaseCheckRun::finished, &login, answer);
            if (check->isDone())
                QTimer::singleShot(0, &login, answer);
        }
        loggedIn = login.exec() == QDialog::Accepted;
    }
    int rc = damage.refused() ? 1 : 0;
    if (loggedIn && damage.passed(nullptr)) {
        Form1->showMaximized();
        rc = QApplication::exec();
    }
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
