/*
 * Settles a restore that was cut short, then clears backup leftovers from the configured folder
 * and shows the restore's message last.
 */
#include "InterruptedCopies.h"

#include "AppGlobals.h"
#include "DatabaseAdmin.h"
#include "IniFile.h"
#include "MsgBox.h"

namespace tp
{

void tidyInterruptedCopies()
{
    const QString message = admin::finishInterruptedRestore(AppPath + QStringLiteral("data/vtdb.mdb"));
    // This default stays in force when the setting is absent or reading it throws.
    QString backupFolder = AppPath + QStringLiteral("backup");
    try {
        backupFolder = IniFile(AppPath + QStringLiteral("setup.ini"))
                           .readString(QStringLiteral("setup"), QStringLiteral("sBackPath"), backupFolder);
    } catch (const std::exception&) {
        // The settings' load reports an unreadable file.
    }
    admin::removeBackupLeftovers(backupFolder);
    if (!message.isEmpty())
        MsgBox::warning(nullptr, message);
}

} // namespace tp
