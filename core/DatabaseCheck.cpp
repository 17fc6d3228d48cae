#define SQLITE_HAS_CODEC 1
#include "DatabaseCheck.h"
#include "Connection.h"
#include "DbError.h"
#include "FileKey.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <optional>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tp
{

namespace
{
// The check thread's niceness: a share of about a tenth of the processor against one busy
// thread of the program's.
const int kCheckNice = 10;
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
// The check reads the file through a file system layer that fails every read once it is
// told to stop: SQLite's check runs as one step that nothing else interrupts, and a read
// error ends it at once.
struct StoppableFile {
    sqlite3_file base;
    const std::atomic<bool>* stop;
    const std::function<void()>* onReadLock;
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

StoppableFile* stoppable(sqlite3_file* f)
{
    return reinterpret_cast<StoppableFile*>(f);
}

const sqlite3_io_methods* realMethods(sqlite3_file* f)
{
    return stoppable(f)->real()->pMethods;
}

const sqlite3_io_methods stoppableMethods = {
    1,
    [](sqlite3_file* f) { return realMethods(f)->xClose(stoppable(f)->real()); },
    [](sqlite3_file* f, void* buf, int n, sqlite3_int64 at) {
        if (stoppable(f)->stop->load())
            return SQLITE_IOERR_READ;
        return realMethods(f)->xRead(stoppable(f)->real(), buf, n, at);
    },
    [](sqlite3_file* f, const void* buf, int n, sqlite3_int64 at) {
        return realMethods(f)->xWrite(stoppable(f)->real(), buf, n, at);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return realMethods(f)->xTruncate(stoppable(f)->real(), size); },
    [](sqlite3_file* f, int flags) { return realMethods(f)->xSync(stoppable(f)->real(), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) {
        return realMethods(f)->xFileSize(stoppable(f)->real(), size);
    },
    [](sqlite3_file* f, int level) {
        const int rc = realMethods(f)->xLock(stoppable(f)->real(), level);
        if (rc == SQLITE_OK && level == SQLITE_LOCK_SHARED && *stoppable(f)->onReadLock)
            (*stoppable(f)->onReadLock)();
        return rc;
    },
    [](sqlite3_file* f, int level) { return realMethods(f)->xUnlock(stoppable(f)->real(), level); },
    [](sqlite3_file* f, int* out) { return realMethods(f)->xCheckReservedLock(stoppable(f)->real(), out); },
    [](sqlite3_file* f, int op, void* arg) {
        return realMethods(f)->xFileControl(stoppable(f)->real(), op, arg);
    },
    [](sqlite3_file* f) { return realMethods(f)->xSectorSize(stoppable(f)->real()); },
    [](sqlite3_file* f) { return realMethods(f)->xDeviceCharacteristics(stoppable(f)->real()); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The default file system with stoppable files, registered under a name of its own for one check.
class StoppableVfs
{
public:
    StoppableVfs(const std::atomic<bool>* stop, const std::function<void()>& onReadLock)
        : m_stop(stop), m_onReadLock(&onReadLock)
    {
        m_real = sqlite3_vfs_find(nullptr);
        m_vfs.vfs = *m_real;
        m_vfs.owner = this;
        m_name = QByteArray("tp-check-") + QByteArray::number(quintptr(this), 16);
        m_vfs.vfs.zName = m_name.constData();
        m_vfs.vfs.pNext = nullptr;
        m_vfs.vfs.szOsFile = int(sizeof(StoppableFile)) + m_real->szOsFile;
        m_vfs.vfs.xOpen = [](sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
            StoppableVfs* self = reinterpret_cast<Entry*>(vfs)->owner;
            StoppableFile* file = stoppable(f);
            file->stop = self->m_stop;
            file->onReadLock = self->m_onReadLock;
            file->real()->pMethods = nullptr;
            const int rc = self->m_real->xOpen(self->m_real, name, file->real(), flags, outFlags);
            file->base.pMethods = file->real()->pMethods ? &stoppableMethods : nullptr;
            return rc;
        };
        m_registered = sqlite3_vfs_register(&m_vfs.vfs, 0) == SQLITE_OK;
    }
    ~StoppableVfs()
    {
        if (m_registered)
            sqlite3_vfs_unregister(&m_vfs.vfs);
    }
    StoppableVfs(const StoppableVfs&) = delete;
    StoppableVfs& operator=(const StoppableVfs&) = delete;
    // Null (the default file system) when it could not be registered.
    const char* name() const { return m_registered ? m_name.constData() : nullptr; }

private:
    struct Entry {
        sqlite3_vfs vfs; // first: SQLite hands this back
        StoppableVfs* owner;
    };
    Entry m_vfs{};
    sqlite3_vfs* m_real = nullptr;
    const std::atomic<bool>* m_stop;
    const std::function<void()>* m_onReadLock;
    QByteArray m_name;
    bool m_registered = false;
};

std::mutex hookMutex;
std::function<void(const std::atomic<bool>&)> readLockHook;
const std::atomic<bool> neverStop{false};
} // namespace

QString checkDatabaseFile(const QString& path, const QString& key, const std::atomic<bool>* stop,
                          const std::function<void()>& onReadLock, const std::function<void()>& onKeyed)
{
    if (!QFileInfo::exists(path))
        return sqliteErrorText(SQLITE_CANTOPEN, QStringLiteral("Database file not found: %1").arg(path));
    std::optional<StoppableVfs> vfs;
    if (stop || onReadLock)
        vfs.emplace(stop ? stop : &neverStop, onReadLock);
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, vfs ? vfs->name() : nullptr);
    QString problem;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        if (!key.isEmpty()) {
            const QByteArray k = filekey::keyFor(path, key);
            rc = sqlite3_key(db, k.constData(), int(k.size()));
        }
        sqlite3_stmt* stmt = nullptr;
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
        if (rc == SQLITE_OK && onKeyed)
            onKeyed();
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
    m_interrupt = true;
    if (m_thread.joinable())
        m_thread.join();
}

void DatabaseCheckRun::start()
{
    if (m_thread.joinable() || m_done)
        return;
    m_started = true;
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

void DatabaseCheckRun::setReadLockHook(std::function<void(const std::atomic<bool>&)> hook)
{
    std::lock_guard<std::mutex> lock(hookMutex);
    readLockHook = std::move(hook);
}

void DatabaseCheckRun::yieldToWriter()
{
    if (m_done || !m_started)
        return;
    m_yielded = true;
    m_interrupt = true;
}

void DatabaseCheckRun::run()
{
    // The check reads and decrypts the whole file: it gives way to the program's own threads
    // (the windows, the index builds), which a person waits for, when the processor is busy.
    // Not while it derives the file's key and reads the schema, though: that holds its read
    // lock without reading, so it cannot let a write of the program's go before it is done.
    const auto giveWay = [] { setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), kCheckNice); };
    std::function<void(const std::atomic<bool>&)> hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex);
        hook = readLockHook;
    }
    std::function<void()> onReadLock;
    if (hook)
        onReadLock = [this, hook] { hook(m_interrupt); };
    QString problem;
    for (;;) {
        m_interrupt = false;
        if (m_stop)
            m_interrupt = true;
        problem = checkDatabaseFile(m_path, m_key, &m_interrupt, onReadLock, giveWay);
        if (m_stop || !m_yielded.exchange(false))
            break;
        // A writer wanted the file: what this pass read is not taken; the next pass begins
        // once the writer has had a moment.
        ++m_yieldedPasses;
        for (int quiet = 0; quiet < 10 && !m_stop; ++quiet) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (m_yielded.exchange(false))
                quiet = 0;
        }
    }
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
