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
QString checkDatabaseFile(const QString& path, const QString& key, const std::atomic<bool>* stop = nullptr);

// The quick check of a database file on a thread of its own, with its own read-only
// connection, so that a start need not wait for it. finished() is emitted (from the check's
// thread; queued to the receivers' threads) once the answer is there.
class DatabaseCheckRun : public QObject
{
    Q_OBJECT
public:
    DatabaseCheckRun(const QString& path, const QString& key, QObject* parent = nullptr);
    // Stops a check that still runs and waits for its thread.
    ~DatabaseCheckRun() override;

    void start();
    bool isDone() const { return m_done.load(); }
    // Blocks until the answer is there (starting the check if it was not started).
    void wait();
    // Empty when the file passed, else why not; meaningful once isDone().
    QString problem() const;

    // Tests make the check slow: the hook runs on the check's thread before the check.
    static void setBeforeCheckHook(std::function<void()> hook);

signals:
    void finished();

private:
    void run();

    QString m_path;
    QString m_key;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
    mutable std::mutex m_mutex;
    QString m_problem;
};

// The start-up message for a damaged database file: what is wrong and where the backups are.
QString damagedDatabaseMessage(const QString& path, const QString& backupFolder, const QString& detail);

} // namespace tp
