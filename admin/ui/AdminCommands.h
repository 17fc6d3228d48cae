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

// "备份数据库": asks for the file, creates its folder (removing what stopped backups left in
// it), copies the database with the verified backup and says which file it made and its size;
// a failed copy is shown with its reason. Every outcome writes its log row ("数据库备份" for a
// backup made). Answers whether a backup was made.
bool BackupDatabaseDialog(QWidget* owner);
// "恢复数据库": asks for the file and restores it (checked before anything is replaced), and
// says what was done or why not. Every outcome writes its log row ("数据库恢复" for a restore
// made). Answers whether it did: the caller then starts over what showed the replaced data.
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
