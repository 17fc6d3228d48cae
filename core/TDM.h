#pragma once

#include "Connection.h"

#include <QObject>

#include <memory>

namespace tp
{
class DatabaseCheckRun;
}

// The data module: the main program's one database connection, the schema upgrade and
// the start-up repairs.
class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    // When the file's damage check runs.
    enum class DamageCheck {
        First,     // before anything else; the start-up is complete when DataModuleCreate() returns
        Alongside, // on a thread of its own while the program goes on; see finishStartup()
        Done,      // none: the caller checked the file just before (a restored backup)
    };
    // Builds the connection settings from AppPath and setup.ini, then connects, checks the
    // file for damage, upgrades, marks expired cards and repairs zero cost prices, and
    // checks that the database is at the current version and can be written. What makes
    // the database unusable is kept in startupProblem() (the connection is then closed);
    // a missing file is left to the first query, which raises it.
    // With DamageCheck::Alongside the damage check reads the file on its own read-only
    // connection in the background, started by startDamageCheck() (or by whatever waits for
    // it), and nothing is written to the file until it passed: a database that needs an
    // upgrade or a new index waits for the check here as with First; otherwise the repairs
    // wait for finishStartup().
    void DataModuleCreate(DamageCheck check = DamageCheck::First);
    // The background damage check of the last DataModuleCreate(DamageCheck::Alongside), or
    // null when there is none (the check ran first, or the file did not open).
    tp::DatabaseCheckRun* damageCheck() const { return m_damageCheck.get(); }
    // Starts the background damage check; nothing when there is none or it was started.
    void startDamageCheck();
    // Waits for the background damage check (if any). False when the file is damaged:
    // startupProblem() then says so and the connection is closed.
    bool awaitDamageCheck();
    // awaitDamageCheck(), then, when the file passed, the start-up repairs that waited for it.
    // Later calls answer the same without doing anything again.
    bool finishStartup();
    // Why the database cannot be used, in Chinese; empty when it can.
    QString startupProblem() const { return m_startupProblem; }
    // The file was found damaged (by the check or by a statement that met a damaged page):
    // closes the connection for good (ensureOpen() then refuses) and keeps the message.
    void refuseDamagedFile(const QString& detail);
    bool damageFound() const { return m_damaged; }
    // Brings dbver.ver from any of 1..9 up to 10, one committed step at a time. A failed
    // step is rolled back whole and the chain stops there.
    void UpgradeDatabase();
    void ExpireMemberCards();
    void FixCostPrice();
    // The two repairs' statements (their query plans are checked).
    static QString expireCardsStatement();
    static QString fixCostStatement();
    // Creates any of the lookup indexes the database lacks.
    void ensureIndexes();

    // Opens the connection when it is closed (also after a failed start-up connect); a file
    // found damaged is never opened again (raises the damage message).
    void ensureOpen();
    // Closes the connection, committing an open transaction first.
    void closeConnection();
    QString databasePath() const { return m_dbPath; }
    QString databaseKey() const { return m_key; }

    tp::Connection ADOConnection1;

private:
    void buildConnectionSettings();
    void applyStep(int from);
    QString usabilityProblem();
    bool schemaIsCurrent();
    QString damageProblem();
    void refuseDamaged(const QString& detail);
    void runRepairs();
    void watchLocks();

    QString m_dbPath;
    QString m_key;
    QString m_backupFolder;
    QString m_startupProblem;
    QString m_upgradeError; // why the last upgrade step failed
    std::unique_ptr<tp::DatabaseCheckRun> m_damageCheck;
    bool m_repairsPending = false;
    bool m_damaged = false;
};

extern TDM* DM;
