#pragma once

#include "Connection.h"
#include "Outcome.h"
#include "Statement.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace tp
{
struct Shop;
}

namespace tp::admin
{

// ---- Backup and restore

// The backup file the backup dialog proposes: the folder, the time as twelve digits
// (year to minute) and ".dbbak", joined with the platform's separator.
QString proposedBackupFile(const QString& folder, const QDateTime& now);

// Why a file cannot be restored as this shop's database, in words for the shop, empty when it
// can: it must open with the shop's key, pass SQLite's quick check, hold a schema version from
// 1 to 10 and every table and column of that version.
QString checkRestoreFile(const QString& path, const QString& key);

// Copies `from` to `to` (with a progress window in the program); `check` looks at the
// complete copy before it is put in place. Answers false with the reason when it failed.
using FileCopy = std::function<bool(const QString& from, const QString& to, QString* why,
                                    const std::function<QString(const QString&)>& check)>;

// What a restore needs from the program: the copy, and the data module's close and open
// (the open runs the start-up steps and answers why the database cannot be used, or empty;
// `checked` says the file passed the damage check just now). `stopPoint` (tests), when set,
// is called with the step's name before each step that changes a file.
struct RestoreSteps {
    FileCopy copy;
    std::function<void()> closeDatabase;
    std::function<QString(bool checked)> openDatabase;
    std::function<void(const char* step)> stopPoint;
};

// The files a restore works with beside the database: the checked copy of the backup, and the
// old database kept until the restored one has opened.
QString restoreIncomingPath(const QString& dbPath);
QString restorePreviousPath(const QString& dbPath);

// Restores the shop's database from a backup file. The file is copied beside the database
// and checked (checkRestoreFile) before anything is replaced; a refused file leaves the
// database as it was, and open. Then the database is closed, the old file kept under a second
// name, the copy renamed over it in one step and opened with the start-up steps (upgrade,
// indexes); when that fails the old file is put back and opened again. Whenever the process
// stops, the database file is the old one or the restored one, and finishInterruptedRestore()
// tidies up at the next start. The restored file has mode 600. Done says from which file and
// its size.
Outcome restoreDatabase(const QString& dbPath, const QString& key, const QString& backupFile,
                        const RestoreSteps& steps);

// At the start, before the database is opened: puts the old database back when a restore
// stopped after the restored file took its place but before it had opened (or, as earlier
// versions could, left no database but "vtdb.mdb.old"), and removes what a stopped restore left
// (the copy, its temporary files, the old file's second name). Answers
// what the shop needs to know (empty: no restore was interrupted).
QString finishInterruptedRestore(const QString& dbPath);
// Removes what a stopped restore left beside the database, never the database nor the only
// copy of the old one. Answers the files removed.
QStringList removeRestoreLeftovers(const QString& dbPath);
// Removes the temporary files stopped backups left in a folder ("*.dbbak.tmp-" and six
// characters); complete backups stay. Answers the files removed.
QStringList removeBackupLeftovers(const QString& folder);

// ---- Database clean

enum CleanScope {
    CleanPoints = 1,   // every member's points to zero
    CleanAll = 2,      // goods, categories, suppliers, exchange goods, members but the default one
    CleanBusiness = 4, // documents, logs, reminders, costs, dues (the system log too)
};
// The statements of the chosen scopes, in the order they run: points, all, business.
QStringList cleanStatements(int scopes);
// Runs them in one transaction; a failing statement rolls every one back and its message is
// the refusal. Done answers "清理完成！".
Outcome cleanDatabase(Connection& db, int scopes);

// ---- System log

// The log rows of the days from..to (whole days) of one operator (empty: all), joined to
// their operators, so rows of deleted operators are not listed: logid (unique per row),
// eventdate, eventtype, eventcontent, operid, opername. No ORDER BY (the viewer sorts by
// eventdate, newest first).
Statement sysLogStatement(const QDate& from, const QDate& to, const QString& operId);
// Operators for the viewer's filter: id and name, in the table's order.
QList<QPair<QString, QString>> logOperators(Connection& db);
// Empties the system log and writes the one row about it, in one transaction.
void clearSysLog(const Shop& shop, const QString& operName);

// ---- SQL console

// Runs one statement the administrator typed (trimmed): opened as a query when it starts with
// "select" (exactly), else executed; the rows are not shown. Done answers "执行完成!" (caption
// "提示"); the database's message is the refusal (caption "错误提示").
Outcome runConsoleSql(Connection& db, const QString& text);

} // namespace tp::admin
