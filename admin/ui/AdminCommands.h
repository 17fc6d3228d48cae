#pragma once

class QWidget;

// The system menu's windows and commands.
void ShowSysSetup(QWidget* owner);
void ShowShortkeySet(QWidget* owner);
void ShowOperSet(QWidget* owner);
void ShowModPsw(QWidget* owner);
void ShowPayMode(QWidget* owner);
void ShowCleanDB(QWidget* owner);
void ShowSysLog(QWidget* owner);
void ShowAbout(QWidget* owner);

// "备份数据库": asks for the file, creates its folder, copies the database with the verified
// backup and logs "数据库备份" once a copy was made; a failed copy is shown with its reason.
// Answers whether a backup was made.
bool BackupDatabaseDialog(QWidget* owner);
// "恢复数据库": asks for the file and restores it (checked before anything is replaced);
// logs "数据库恢复" once the restore happened. Answers whether it did.
bool RestoreDatabaseDialog(QWidget* owner);
namespace tp::admin
{
struct RestoreSteps;
// The program's restore: the copy with its progress window over `owner`, and the data module
// closed and started again.
RestoreSteps programRestoreSteps(QWidget* owner);
} // namespace tp::admin

// "SQL命令执行": the administrator's password, the warning, the backup offered, then the console.
void SqlConsoleCommand(QWidget* owner);
