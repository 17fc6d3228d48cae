#include "DatabaseAdmin.h"

#include "DatabaseCheck.h"
#include "DbError.h"
#include "SafeFile.h"
#include "Schema.h"
#include "SharedRoutines.h"
#include "Shop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tp::admin
{

QString proposedBackupFile(const QString& folder, const QDateTime& now)
{
    return QDir::toNativeSeparators(
        QDir(folder).filePath(now.toString(QStringLiteral("yyyyMMddHHmm")) + QStringLiteral(".dbbak")));
}

QString checkRestoreFile(const QString& path, const QString& key)
{
    const QString damage = checkDatabaseFile(path, key);
    if (!damage.isEmpty())
        return QStringLiteral("所选文件不是本店的数据库备份，或者已经损坏：") + damage;
    try {
        Connection db;
        db.open(path, key);
        const QVariant ver = db.scalar(QStringLiteral("select max(ver) from dbver"));
        const int v = ver.toInt();
        if (ver.isNull() || v < 1 || v > Schema::CurrentVersion)
            return QStringLiteral("所选文件的数据库版本（%1）无法使用。").arg(ver.toString());
    } catch (const DbError& e) {
        return QStringLiteral("所选文件不是本店的数据库备份：") + e.message();
    }
    return QString();
}

Outcome restoreDatabase(const QString& dbPath, const QString& key, const QString& backupFile,
                        const RestoreSteps& steps)
{
    const auto refuse = [](const QString& why) {
        return Outcome::refuse(QStringLiteral("数据库恢复失败，当前数据没有改变。\n") + why);
    };
    const QString incoming = dbPath + QStringLiteral(".restore");
    const QString previous = dbPath + QStringLiteral(".old");
    QFile::remove(incoming);
    QString why;
    if (!steps.copy(backupFile, incoming, &why,
                    [&key](const QString& copy) { return checkRestoreFile(copy, key); })) {
        QFile::remove(incoming);
        return refuse(why);
    }
    QFile::setPermissions(incoming, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    steps.closeDatabase();
    QFile::remove(previous);
    if (!QFile::rename(dbPath, previous)) {
        QFile::remove(incoming);
        const QString problem = steps.openDatabase(false);
        return refuse(QStringLiteral("无法替换数据库文件 %1").arg(dbPath) +
                      (problem.isEmpty() ? QString() : QStringLiteral("\n") + problem));
    }
    if (!QFile::rename(incoming, dbPath)) {
        QFile::rename(previous, dbPath);
        QFile::remove(incoming);
        steps.openDatabase(false);
        return refuse(QStringLiteral("无法替换数据库文件 %1").arg(dbPath));
    }
    syncFolder(QFileInfo(dbPath).absolutePath());
    const QString problem = steps.openDatabase(true);
    if (!problem.isEmpty()) {
        steps.closeDatabase();
        QFile::remove(dbPath);
        QFile::rename(previous, dbPath);
        syncFolder(QFileInfo(dbPath).absolutePath());
        steps.openDatabase(false);
        return refuse(problem);
    }
    QFile::remove(previous);
    return Outcome::done();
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
        return Outcome::refuse(QStringLiteral("数据库清理失败，数据没有改变：") + e.message());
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
        Outcome o = Outcome::refuse(e.message());
        o.caption = QStringLiteral("错误提示");
        return o;
    }
    Outcome o = Outcome::done(QStringLiteral("执行完成!"));
    o.caption = QStringLiteral("提示");
    return o;
}

} // namespace tp::admin
