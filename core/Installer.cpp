#include "Installer.h"
#include "Connection.h"
#include "IniFile.h"
#include "SafeFile.h"
#include "Schema.h"
#include "VirtualKeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sodium.h>
#include <stdexcept>

namespace tp
{

QString newDatabasePassword()
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    unsigned char bytes[24];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool installHotkeys(const QString& programFolder)
{
    const QString path = QDir(programFolder).filePath(QStringLiteral("hotkey.dat"));
    if (QFileInfo::exists(path))
        return false;
    writeFileSafely(path, initialHotkeyFileText());
    return true;
}

bool installShop(const QString& programFolder)
{
    QDir dir(programFolder);
    const QString dbPath = dir.filePath(QStringLiteral("data/vtdb.mdb"));
    if (QFileInfo::exists(dbPath))
        return false;
    if (!dir.mkpath(QStringLiteral("data")))
        throw std::runtime_error(QStringLiteral("Cannot create %1").arg(dir.filePath("data")).toStdString());

    // The database is built first, under a temporary name, and setup.ini is written last: a
    // failed install (a full disk) leaves no key naming a database that is not there, and no
    // half-made database. The failure's reason goes to the caller.
    const QString iniPath = dir.filePath(QStringLiteral("setup.ini"));
    IniFile ini(iniPath);
    const bool hasKey = ini.valueExists(QStringLiteral("setup"), QStringLiteral("dbpsw"));
    const QString key = hasKey ? ini.readString(QStringLiteral("setup"), QStringLiteral("dbpsw"), QString())
                               : newDatabasePassword();
    const QString tmpPath = dbPath + QStringLiteral(".new");
    QFile::remove(tmpPath);
    try {
        Connection db;
        db.create(tmpPath, key);
        Schema::create(db);
        db.close();
        if (!hasKey) {
            // setup.ini holds the database key: it is the owner's alone before the key is written.
            if (!QFileInfo::exists(iniPath))
                writeFileSafely(iniPath, QByteArray(), 0600);
            QFile::setPermissions(iniPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            ini.writeString(QStringLiteral("setup"), QStringLiteral("dbpsw"), key);
        }
    } catch (...) {
        QFile::remove(tmpPath);
        QFile::remove(tmpPath + QStringLiteral("-journal"));
        throw;
    }
    if (!QFile::rename(tmpPath, dbPath)) {
        QFile::remove(tmpPath);
        throw std::runtime_error(QStringLiteral("Cannot create %1").arg(dbPath).toStdString());
    }
    QFile::setPermissions(dbPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace tp
