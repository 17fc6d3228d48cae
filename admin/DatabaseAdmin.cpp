#define SQLITE_HAS_CODEC 1
#include "DatabaseAdmin.h"

#include "DatabaseCheck.h"
#include "DbError.h"
#include "NumberFormat.h"
#include "SafeFile.h"
#include "Schema.h"
#include "SharedRoutines.h"
#include "Shop.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tp::admin
{

QString proposedBackupFile(const QString& folder, const QDateTime& now)
{
    return QDir::toNativeSeparators(
        QDir(folder).filePath(now.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".dbbak")));
}

namespace
{

// Why a backup file cannot be used, for a SQLite result code met opening or reading it.
QString unreadableFile(int code)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("所选文件不是本店的数据库备份：它不是数据库文件，或者是用别的密码加密的"
                              "（例如另一家店的备份）。");
    case SQLITE_CORRUPT:
        return QStringLiteral("所选备份文件已经损坏（不完整或者内容有错），不能用来恢复。"
                              "请选择另一个备份文件。");
    case SQLITE_CANTOPEN:
        return QStringLiteral("无法打开所选文件，请检查文件是否存在、是否可以读取。");
    case SQLITE_IOERR:
        return QStringLiteral("读取所选文件时出错，请检查磁盘。");
    default:
        return QStringLiteral("所选文件无法作为数据库读取（错误代码 %1）。").arg(code);
    }
}

// The folder of a file, flushed after a rename into it.
void syncFolderOf(const QString& path)
{
    syncFolder(QFileInfo(path).absolutePath());
}

// Whether two paths name the same file (one is a hard link of the other).
bool sameInode(const QString& a, const QString& b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The temporary files a copy into `path` leaves when it is stopped (SafeFileWriter's).
QStringList copyLeftovers(const QString& path)
{
    const QFileInfo target(path);
    QStringList out;
    const QString pattern = target.fileName() + QStringLiteral(".tmp-??????");
    for (const QFileInfo& f :
         QDir(target.absolutePath()).entryInfoList({pattern}, QDir::Files | QDir::Hidden))
        out << f.absoluteFilePath();
    return out;
}

// The journal files SQLite keeps beside a database file.
const char* const kJournals[] = {"-journal", "-wal", "-shm"};

} // namespace

QString restoreIncomingPath(const QString& dbPath)
{
    return dbPath + QStringLiteral(".restore");
}

QString restorePreviousPath(const QString& dbPath)
{
    // A name of its own: a copy the shop keeps as "vtdb.mdb.old" is never taken for it.
    return dbPath + QStringLiteral(".restore-old");
}

QString checkRestoreFile(const QString& path, const QString& key)
{
    try {
        Connection db;
        db.open(path, key);
        if (!quickCheckProblems(db).isEmpty())
            return unreadableFile(SQLITE_CORRUPT);
        const auto incomplete = [](const QStringList& missing) {
            const int shown = 5;
            return QStringLiteral("所选文件不是完整的本店数据库，缺少%1%2，不能用它恢复。")
                .arg(missing.mid(0, shown).join(QStringLiteral("、")),
                     missing.size() > shown ? QStringLiteral("等 %1 项").arg(missing.size()) : QString());
        };
        if (db.scalar(QStringLiteral("select count(*) from sqlite_master where type='table' and "
                                     "lower(name)='dbver'"))
                .toInt() == 0)
            return incomplete({QStringLiteral("数据表 dbver")});
        const QVariant ver = db.scalar(QStringLiteral("select max(ver) from dbver"));
        const int v = ver.toInt();
        if (ver.isNull() || v < 1 || v > Schema::CurrentVersion)
            return QStringLiteral("所选文件的数据库版本（%1）无法使用。").arg(ver.toString());
        const QStringList missing = Schema::missingParts(db, v);
        if (!missing.isEmpty())
            return incomplete(missing);
    } catch (const DbError& e) {
        return unreadableFile(e.code());
    }
    return QString();
}

Outcome restoreDatabase(const QString& dbPath, const QString& key, const QString& backupFile,
                        const RestoreSteps& steps)
{
    const auto refuse = [](const QString& why) {
        return Outcome::refuse(QStringLiteral("数据库恢复失败，当前数据没有改变。\n") + why);
    };
    const auto stopPoint = [&steps](const char* step) {
        if (steps.stopPoint)
            steps.stopPoint(step);
    };
    const QString incoming = restoreIncomingPath(dbPath);
    const QString previous = restorePreviousPath(dbPath);
    removeRestoreLeftovers(dbPath);
    // The backup is copied beside the database and checked whole before anything is replaced.
    stopPoint("copy");
    QString why;
    if (!steps.copy(backupFile, incoming, &why,
                    [&key](const QString& copy) { return checkRestoreFile(copy, key); })) {
        QFile::remove(incoming);
        return refuse(why);
    }
    stopPoint("mode");
    QFile::setPermissions(incoming, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    steps.closeDatabase();
    // The old file stays as a second name of itself until the restored one has opened: the
    // database file is replaced in one rename, so at any moment it is either the old file or
    // the restored one (a start after a stop in between puts the old one back).
    stopPoint("keep");
    if (::link(QFile::encodeName(dbPath).constData(), QFile::encodeName(previous).constData()) != 0) {
        const int err = errno;
        QFile::remove(incoming);
        const QString problem = steps.openDatabase(false);
        return refuse(QStringLiteral("无法保留数据库文件 %1 的原件：%2")
                          .arg(QDir::toNativeSeparators(dbPath), fileErrorText(err)) +
                      (problem.isEmpty() ? QString() : QStringLiteral("\n") + problem));
    }
    syncFolderOf(dbPath);
    stopPoint("replace");
    if (::rename(QFile::encodeName(incoming).constData(), QFile::encodeName(dbPath).constData()) != 0) {
        const int err = errno;
        QFile::remove(previous);
        QFile::remove(incoming);
        syncFolderOf(dbPath);
        steps.openDatabase(false);
        return refuse(QStringLiteral("无法替换数据库文件 %1：%2")
                          .arg(QDir::toNativeSeparators(dbPath), fileErrorText(err)));
    }
    syncFolderOf(dbPath);
    stopPoint("open");
    const QString problem = steps.openDatabase(true);
    if (!problem.isEmpty()) {
        // The restored file does not open: the old one goes back in its place.
        steps.closeDatabase();
        for (const char* journal : kJournals)
            QFile::remove(dbPath + QLatin1String(journal));
        stopPoint("putBack");
        ::rename(QFile::encodeName(previous).constData(), QFile::encodeName(dbPath).constData());
        syncFolderOf(dbPath);
        steps.openDatabase(false);
        // The start-up's reason, without its details in SQLite's words.
        return refuse(problem.section(QStringLiteral("\n详细信息："), 0, 0));
    }
    stopPoint("dropOld");
    QFile::remove(previous);
    syncFolderOf(dbPath);
    return Outcome::done(
        QStringLiteral("数据库恢复完成！\n恢复自：%1\n大小：%2")
            .arg(QDir::toNativeSeparators(backupFile), fileSizeText(QFileInfo(dbPath).size())));
}

QStringList removeRestoreLeftovers(const QString& dbPath)
{
    QStringList removed;
    const QString incoming = restoreIncomingPath(dbPath);
    const QString previous = restorePreviousPath(dbPath);
    QStringList files = copyLeftovers(incoming);
    if (QFileInfo::exists(incoming))
        files << incoming;
    // The old file's second name, when the database file is that same file.
    if (QFileInfo::exists(previous) && sameInode(previous, dbPath))
        files << previous;
    for (const QString& f : files)
        if (QFile::remove(f))
            removed << f;
    if (!removed.isEmpty())
        syncFolderOf(dbPath);
    return removed;
}

QString finishInterruptedRestore(const QString& dbPath)
{
    QString previous = restorePreviousPath(dbPath);
    // Earlier versions renamed the database to "vtdb.mdb.old" before putting the restored file
    // in its place: stopped in between, they left no database, and that file is the shop's.
    const QString earlier = dbPath + QStringLiteral(".old");
    if (!QFileInfo::exists(dbPath) && !QFileInfo::exists(previous) && QFileInfo::exists(earlier))
        previous = earlier;
    bool interrupted = false;
    if (QFileInfo::exists(previous) && !sameInode(previous, dbPath)) {
        // The restored file took the database's place but had not opened yet (or no file is in
        // place at all): the old one goes back. The journal beside the database can only be
        // the restored file's, whose writes are dropped with it.
        if (QFileInfo::exists(dbPath))
            for (const char* journal : kJournals)
                QFile::remove(dbPath + QLatin1String(journal));
        if (::rename(QFile::encodeName(previous).constData(), QFile::encodeName(dbPath).constData()) != 0)
            return QStringLiteral("上次的数据库恢复没有完成，程序无法放回恢复前的数据库文件 %1：%2。\n"
                                  "请把它复制为 %3 后再启动程序。")
                .arg(QDir::toNativeSeparators(previous), fileErrorText(errno),
                     QDir::toNativeSeparators(dbPath));
        syncFolderOf(dbPath);
        interrupted = true;
    }
    interrupted = !removeRestoreLeftovers(dbPath).isEmpty() || interrupted;
    if (!interrupted)
        return QString();
    return QStringLiteral("上次的数据库恢复没有完成（程序在恢复时被中断），现在使用的仍是恢复前的数据。\n"
                          "如果仍要恢复，请重新执行“恢复数据库”。");
}

QStringList removeBackupLeftovers(const QString& folder)
{
    QStringList removed;
    const QString pattern = QStringLiteral("*.dbbak.tmp-??????");
    for (const QFileInfo& f : QDir(folder).entryInfoList({pattern}, QDir::Files | QDir::Hidden))
        if (QFile::remove(f.absoluteFilePath()))
            removed << f.absoluteFilePath();
    return removed;
}

QStringList cleanStatements(int scopes)
{
    QStringList out;
    if (scopes & CleanPoints)
        out << QStringLiteral("update memberinfo set integral=0");
    if (scopes & CleanAll)
        out << QStringLiteral("delete from changegoodsinfo") << QStringLiteral("delete from goodsinfo")
            << QStringLiteral("delete from goodscategory")
            << QStringLiteral("delete from memberinfo where isdef=0")
            << QStringLiteral("delete from Supplierinfo");
    if (scopes & CleanBusiness)
        for (const char* table :
             {"syslog", "tmptransinfo", "tmptransdetail", "trans_money_list", "transdetail", "transinfo",
              "memfilllog", "remind", "changegoodslog", "costinfo", "dueinfo", "integralchangelog"})
            out << QStringLiteral("delete from ") + QLatin1String(table);
    return out;
}

Outcome cleanDatabase(Connection& db, int scopes)
{
    try {
        inTransaction(db, [&] {
            for (const QString& sql : cleanStatements(scopes))
                db.exec(sql);
        });
    } catch (const DbError& e) {
        const QString sentence = sqliteErrorSentence(e.code());
        return Outcome::refuse(
            QStringLiteral("数据库清理失败，数据没有改变：") +
            (sentence.isEmpty() ? QStringLiteral("数据库出错（错误代码 %1）").arg(e.code()) : sentence) +
            QStringLiteral("。"));
    }
    return Outcome::done(QStringLiteral("清理完成！"));
}

Statement sysLogStatement(const QDate& from, const QDate& to, const QString& operId)
{
    // Whole days: from the first day's start up to the last day's end. "~" sorts after every
    // character of a stored time, so the bounds compare as the date part does, on the index.
    // A range over the whole calendar ("所有") holds every row: the rows are then read in the
    // table's own order (one pass) instead of walking the date index with a lookup per row;
    // the "+" keeps the index out of the filter, not out of the order.
    const bool wholeCalendar = from <= QDate(1900, 1, 1) && to >= QDate(9999, 12, 31);
    Statement st;
    st.sql = QStringLiteral("select T1.rowid as logid, T1.eventdate as eventdate, T1.eventtype as eventtype, "
                            "T1.eventcontent as eventcontent, T1.operid as operid, T2.opername as opername "
                            "from syslog T1 join operinfo T2 on T1.operid=T2.operid "
                            "where %1T1.eventdate>=:d1 and %1T1.eventdate<=:d2")
                 .arg(wholeCalendar ? QStringLiteral("+") : QString());
    st.params << from.toString(QStringLiteral("yyyy-MM-dd"))
              << to.toString(QStringLiteral("yyyy-MM-dd")) + u'~';
    if (!operId.isEmpty()) {
        st.sql += QStringLiteral(" and T1.operid=:wid");
        st.params << operId;
    }
    return st;
}

QList<QPair<QString, QString>> logOperators(Connection& db)
{
    QList<QPair<QString, QString>> out;
    db.forEachRow(QStringLiteral("select operid, opername from operinfo"), {},
                  [&out](const QVariantList& row) {
                      out.append({row.value(0).toString(), row.value(1).toString()});
                      return true;
                  });
    return out;
}

void clearSysLog(const Shop& shop, const QString& operName)
{
    inTransaction(shop.db, [&] {
        shop.db.exec(QStringLiteral("delete from syslog"));
        writeSysLog(shop, QStringLiteral("清空日志"),
                    QStringLiteral("操作员【") + operName + QStringLiteral("】清空系统日志"));
    });
}

Outcome runConsoleSql(Connection& db, const QString& text)
{
    const QString sql = text.trimmed();
    try {
        if (sql.left(6) == QLatin1String("select"))
            db.query(sql);
        else
            db.exec(sql);
    } catch (const DbError& e) {
        // The engine's own text follows: it is what the administrator needs to mend the statement.
        Outcome o = Outcome::refuse(QStringLiteral("SQL命令执行失败：") + e.message());
        o.caption = QStringLiteral("错误提示");
        return o;
    }
    Outcome o = Outcome::done(QStringLiteral("执行完成!"));
    o.caption = QStringLiteral("提示");
    return o;
}

} // namespace tp::admin
