/*
 * Opens the administration dialogs and carries out the backup, restore and SQL console commands.
 * The plain windows are built on the stack and run modally over the owner. Backup and restore
 * first ask for a file, then work on the database with its connection closed, and end with a log
 * row and a message. They share the global data module DM, which has to be open again before the
 * log row can be written.
 */
#include "AdminCommands.h"

#include "AppGlobals.h"
#include "DatabaseAdmin.h"
#include "FileCopier.h"
#include "InputBox.h"
#include "MsgBox.h"
#include "NumberFormat.h"
#include "OperatorLogin.h"
#include "SharedRoutines.h"
#include "Shop.h"
#include "ShowOutcome.h"
#include "TAboutFrm.h"
#include "TBackDBFrm.h"
#include "TCleanDBFrm.h"
#include "TDM.h"
#include "TModPswFrm.h"
#include "TOperSetFrm.h"
#include "TPayModeFrm.h"
#include "TShortkeySetFrm.h"
#include "TSysLogFrm.h"
#include "TSysSetCls.h"
#include "TSysSetupFrm.h"

#include <QDir>
#include <QFileInfo>

void ShowSysSetup(QWidget* owner)
{
    TSysSetupFrm f(owner);
    f.exec();
}

void ShowShortkeySet(QWidget* owner)
{
    TShortkeySetFrm f(owner);
    // FormShow() runs before the dialog is opened, and an answer of false means the window is not
    // shown at all.
    if (f.FormShow())
        f.exec();
}

void ShowOperSet(QWidget* owner)
{
    TOperSetFrm f(owner);
    f.exec();
}

void ShowModPsw(QWidget* owner)
{
    TModPswFrm f(owner);
    f.exec();
}

void ShowPayMode(QWidget* owner)
{
    TPayModeFrm f(owner);
    f.exec();
}

void ShowCleanDB(QWidget* owner)
{
    TCleanDBFrm f(owner);
    f.exec();
}

void ShowSysLog(QWidget* owner)
{
    TSysLogFrm f(owner);
    f.exec();
}

void ShowAbout(QWidget* owner)
{
    TAboutFrm f(owner);
    f.exec();
}

namespace
{
QString databasePath()
{
    // Without a data module, or while it reports no path, the database is taken from the data
    // folder under the program's path.
    return DM && !DM->databasePath().isEmpty() ? DM->databasePath()
                                               : AppPath + QStringLiteral("data/vtdb.mdb");
}

// The log row of a backup or restore, whatever its outcome; a database that cannot take it
// (a restore that could not reopen it) leaves the row out.
void logBackupRestore(const QString& content)
{
    if (!DM)
        return;
    try {
        // A failure to log is swallowed so that it cannot replace the result of the backup or
        // restore itself.
        WriteSysLog(QStringLiteral("数据备份恢复"), content);
    } catch (const std::exception&) {
    }
}
} // namespace

bool BackupDatabaseDialog(QWidget* owner)
{
    const TSysSetCls* store = tp::settingsStore();
    // The folder from the settings is used for the proposed file name; without a settings store it
    // is the backup folder under the program's path.
    TBackDBFrm dialog(0, store ? store->sBackPath : AppPath + QStringLiteral("backup"), owner);
    if (dialog.exec() != QDialog::Accepted) {
        logBackupRestore(QStringLiteral("数据库备份（已取消）"));
        return false;
    }
    const QString target = QDir::fromNativeSeparators(dialog.fileName());
    const QString folder = QFileInfo(target).absolutePath();
    // Shows the reason, logs the target and answers false, so a failing step can return its result
    // directly. It holds target by reference and must not outlive this function.
    const auto failed = [owner, &target](const QString& why) {
        tp::MsgBox::error(owner, QStringLiteral("数据备份失败：") + why);
        logBackupRestore(QStringLiteral("数据库备份失败：") + QDir::toNativeSeparators(target));
        return false;
    };
    if (!QDir().mkpath(folder))
        return failed(QStringLiteral("无法创建备份目录 ") + QDir::toNativeSeparators(folder));
    // What a stopped backup left in this folder goes before the next one is written.
    tp::admin::removeBackupLeftovers(folder);
    // The key is read while the connection is still open, then the connection is closed so the
    // file is not in use by this program during the copy.
    const QString key = DM ? DM->databaseKey() : QString();
    if (DM)
        DM->closeConnection();
    QString why;
    const bool ok = tp::backupDatabaseFile(owner, databasePath(), key, target, &why);
    // Reopened before the result is looked at: both the failure and the success path write a log
    // row, which needs the database.
    if (DM)
        DM->ensureOpen();
    if (!ok)
        return failed(why);
    logBackupRestore(QStringLiteral("数据库备份"));
    tp::MsgBox::information(
        owner, QStringLiteral("数据库备份完成！\n备份文件：%1\n大小：%2")
                   .arg(QDir::toNativeSeparators(target), tp::fileSizeText(QFileInfo(target).size())));
    return true;
}

tp::admin::RestoreSteps tp::admin::programRestoreSteps(QWidget* owner)
{
    RestoreSteps steps;
    // The steps are only stored here; restoreDatabase() receives them as callbacks. The owner is
    // captured as a pointer and has to live until they have run.
    steps.copy = [owner](const QString& from, const QString& to, QString* why,
                         const std::function<QString(const QString&)>& check) {
        return PluginFormShow(owner, QStringLiteral("正在恢复数据，请稍候....."), from, to, 1, why, check);
    };
    steps.closeDatabase = [] { DM->closeConnection(); };
    // Starts the data module again and hands back its startup problem as text. The flag tells it
    // whether the damage check has already been made or must come first.
    steps.openDatabase = [](bool checked) {
        DM->DataModuleCreate(checked ? TDM::DamageCheck::Done : TDM::DamageCheck::First);
        return DM->startupProblem();
    };
    return steps;
}

bool RestoreDatabaseDialog(QWidget* owner)
{
    TBackDBFrm dialog(1, QString(), owner);
    // The check for DM belongs here because the restore steps use it without testing it.
    if (dialog.exec() != QDialog::Accepted || !DM) {
        logBackupRestore(QStringLiteral("数据库恢复（已取消）"));
        return false;
    }
    const QString file = QDir::fromNativeSeparators(dialog.fileName());
    const tp::Outcome o = tp::admin::restoreDatabase(databasePath(), DM->databaseKey(), file,
                                                     tp::admin::programRestoreSteps(owner));
    // Logged after the restore has ended, so the row goes into whichever database is open by then.
    logBackupRestore(o.ok ? QStringLiteral("数据库恢复")
                          : QStringLiteral("数据库恢复失败：") + QDir::toNativeSeparators(file));
    return tp::showOutcome(owner, o);
}

void SqlConsoleCommand(QWidget* owner)
{
    const auto typed =
        tp::InputBox::password(owner, QStringLiteral("SQL命令执行"), QStringLiteral("请输入系统管理员密码"));
    // A cancelled input box ends the command silently, whereas a wrong password gets a message.
    if (!typed)
        return;
    if (!tp::checkOperatorPassword(QStringLiteral("000"), *typed)) {
        tp::MsgBox::error(owner, QStringLiteral("系统管理员密码不正确！"));
        return;
    }
    if (!tp::MsgBox::question(
            owner,
            QStringLiteral("在执行SQL命令前请做好数据库备份，防止误操作造成丢失数据，确定继续操作吗？"),
            tp::MsgBox::defaultCaption(), QMessageBox::No))
        return;
    // The answer is not used: the console opens even when the backup was cancelled or failed.
    BackupDatabaseDialog(owner);
    TSqlFrm console(owner);
    console.exec();
}
