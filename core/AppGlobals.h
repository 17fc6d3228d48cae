#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Process-wide state of the main program.

// Folder of the program, with a trailing "/". Every file of the program is addressed from it.
extern QString AppPath;
// Operator who logged in last, and the name shown in the login list.
extern QString CurOperId;
extern QString CurOperName;
// Right ids of the logged-in operator, one per entry; read only by ApplyRights.
extern QStringList RightsList;
// Cashier hotkey map loaded from hotkey.dat ("value=action" lines).
extern QStringList HotkeyList;

struct TCategoryRec {
    QString Id;       // at most 50 characters
    QString Name;     // at most 50 characters
    QString ParentId; // at most 50 characters
};
// The shared table that either the goods categories or the rights tree are loaded into.
extern QVector<TCategoryRec> CategoryArray;
extern int CategoryCount;

// remind column of a weekday, indexed by Qt's day of week (1 = Monday ... 7 = Sunday).
QString weekdayColumn(int qtDayOfWeek);

namespace tp
{
// Sets AppPath from a folder (adds the trailing "/").
void setAppPath(const QString& folder);
// Folder of the running executable.
QString executableFolder();
// Makes an operator the logged-in one (CurOperId, CurOperName, RightsList).
void setCurrentOperator(const QString& operId, const QString& operName, const QStringList& rights);
// Clears the operator and the lists (program end, tests).
void resetGlobals();
} // namespace tp
