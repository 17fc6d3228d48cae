#include "EntrySequence.h"

#include "AppGlobals.h"
#include "ApplyRights.h"
#include "GoodsIndex.h"
#include "GuardedApplication.h"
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

namespace tp
{

int runEntrySequence()
{
    // Lunar birthdays at the cashier compare today's lunar month and day.
    pos::setLunarToday(
        [](const QDate& d) { return LunarMonthNumStr(d) + QLatin1Char('-') + LunarDayNumStr(d); });
    // Every edit selects its text when the keyboard or the program gives it the focus.
    installSelectOnFocus();
    // Data module first: it connects, upgrades and repairs; its errors surface at the first query.
    DM = new TDM(qApp);
    DM->DataModuleCreate();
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
    bool loggedIn = false;
    {
        // The login's operator list is the first query: a database that failed to open
        // raises its error here, and the guard reports it.
        TLoginFrm login(nullptr);
        setTag(&login, 0);
        login.LoadLoginOperators();
        loggedIn = login.exec() == QDialog::Accepted;
    }
    int rc = 0;
    if (loggedIn) {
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
    } catch (const std::exception&) {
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
