#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace tp
{

class Connection;

// SQLite's page and record check of an open database: empty when the file is sound,
// else the first problems it reports.
QString quickCheckProblems(Connection& db);

// Opens a database file read-only with its key and runs the quick check. Answers empty
// when the file opens and passes, else why not (in Chinese, SQLite's text after it).
// When `stop` turns true the check ends early and answers that it was interrupted.
// `onReadLock` (tests) runs each time the check has taken its read lock on the file;
// `onKeyed` once the file's key is derived and its schema read, before the check reads the rest.
QString checkDatabaseFile(const QString& path, const QString& key, const std::atomic<bool>* stop = nullptr,
                          const std::function<void()>& onReadLock = {},
                          const std::function<void()>& onKeyed = {});

// The quick check of a database file on a thread of its own, with its own read-only
// connection, so that a start need not wait for it. finished() is emitted (from the check's
// thread; queued to the receivers' threads) once the answer is there.
// The check holds a read lock on the file while it reads, which keeps a writer from
// committing: a writer that meets it calls yieldToWriter(), the check lets go of the file at
// once and reads it again from the start a moment later, so the program's writes never wait
// for the check.
class DatabaseCheckRun : public QObject
{
    Q_OBJECT
public:
    DatabaseCheckRun(const QString& path, const QString& key, QObject* parent = nullptr);
    // Stops a check that still runs and waits for its thread.
    ~DatabaseCheckRun() override;

    void start();
    bool isStarted() const { return m_started.load(); }
    bool isDone() const { return m_done.load(); }
    // Blocks until the answer is there (starting the check if it was not started).
    void wait();
    // Empty when the file passed, else why not; meaningful once isDone().
    QString problem() const;
    // Ends the pass that runs now (its answer is not taken) and starts another shortly;
    // nothing before the check has started. Any thread may call it.
    void yieldToWriter();
    // How many passes were given up for a writer (tests).
    int yieldedPasses() const { return m_yieldedPasses.load(); }

    // Tests make the check slow: the hook runs on the check's thread each time the check has
    // taken its read lock, with the flag that tells the pass to end.
    static void setReadLockHook(std::function<void(const std::atomic<bool>& interrupted)> hook);

signals:
    void finished();

private:
    void run();

    QString m_path;
    QString m_key;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_interrupt{false}; // ends the pass that runs: m_stop or a writer
    std::atomic<bool> m_yielded{false};
    std::atomic<int> m_yieldedPasses{0};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_done{false};
    mutable std::mutex m_mutex;
    QString m_problem;
};

// The start-up message for a damaged database file: what is wrong and where the backups are.
QString damagedDatabaseMessage(const QString& path, const QString& backupFolder, const QString& detail);

} // namespace tp
