#define SQLITE_HAS_CODEC 1
#include "DatabaseCheck.h"
#include "Connection.h"
#include "DbError.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace tp
{

namespace
{
// At most this many of the check's lines go into a message.
const int kShownProblems = 3;

QString problemsOf(const QStringList& lines)
{
    if (lines.size() == 1 && lines.first() == QLatin1String("ok"))
        return QString();
    if (lines.isEmpty())
        return QStringLiteral("no result");
    return lines.mid(0, kShownProblems).join(QLatin1String("; "));
}
} // namespace

QString quickCheckProblems(Connection& db)
{
    const Recordset rs = db.query(QStringLiteral("PRAGMA quick_check"));
    QStringList lines;
    for (int r = 0; r < rs.rowCount(); ++r)
        lines << rs.value(r, 0).toString();
    return problemsOf(lines);
}

namespace
{
int stopRequested(void* flag)
{
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

std::mutex hookMutex;
std::function<void()> beforeCheckHook;
} // namespace

QString checkDatabaseFile(const QString& path, const QString& key, const std::atomic<bool>* stop)
{
    if (!QFileInfo::exists(path))
        return sqliteErrorText(SQLITE_CANTOPEN, QStringLiteral("Database file not found: %1").arg(path));
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QString problem;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        if (!key.isEmpty()) {
            const QByteArray k = key.toUtf8();
            sqlite3_key(db, k.constData(), int(k.size()));
        }
        if (stop)
            sqlite3_progress_handler(db, 1000, stopRequested, const_cast<std::atomic<bool>*>(stop));
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
        QStringList lines;
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(stmt);
            if (rc == SQLITE_ROW)
                lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
        if (rc == SQLITE_DONE)
            problem = problemsOf(lines);
        sqlite3_finalize(stmt);
        if (rc == SQLITE_DONE && !problem.isEmpty())
            problem = sqliteErrorText(SQLITE_CORRUPT, problem);
    }
    if (rc != SQLITE_DONE)
        problem = sqliteErrorText(db ? sqlite3_extended_errcode(db) : rc,
                                  QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    sqlite3_close(db);
    return problem;
}

DatabaseCheckRun::DatabaseCheckRun(const QString& path, const QString& key, QObject* parent)
    : QObject(parent), m_path(path), m_key(key)
{
}

DatabaseCheckRun::~DatabaseCheckRun()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void DatabaseCheckRun::start()
{
    if (m_thread.joinable() || m_done)
        return;
    m_thread = std::thread([this] { run(); });
}

void DatabaseCheckRun::wait()
{
    start();
    if (m_thread.joinable())
        m_thread.join();
}

QString DatabaseCheckRun::problem() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_problem;
}

void DatabaseCheckRun::setBeforeCheckHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    beforeCheckHook = std::move(hook);
}

void DatabaseCheckRun::run()
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = beforeCheckHook;
    }
    if (hook)
        hook();
    const QString problem = checkDatabaseFile(m_path, m_key, &m_stop);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_problem = problem;
    }
    m_done = true;
    emit finished();
}

QString damagedDatabaseMessage(const QString& path, const QString& backupFolder, const QString& detail)
{
    return QStringLiteral(
               "数据库文件 %1 已损坏，程序不能使用它，也不会再备份它。\n"
               "请退出程序，从备份目录 %2 中选择最近的备份恢复（把备份文件复制为 data/vtdb.mdb）。\n"
               "详细信息：%3")
        .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(backupFolder), detail);
}

} // namespace tp
