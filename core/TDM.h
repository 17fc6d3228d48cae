#pragma once

#include "Connection.h"

#include <QObject>

// The data module: the main program's one database connection, the schema upgrade and
// the start-up repairs.
class TDM : public QObject
{
    Q_OBJECT
public:
    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    // Builds the connection settings from AppPath and setup.ini, then connects, checks the
    // file for damage, upgrades, marks expired cards and repairs zero cost prices, and
    // checks that the database is at the current version and can be written. What makes
    // the database unusable is kept in startupProblem() (the connection is then closed);
    // a missing file is left to the first query, which raises it.
    void DataModuleCreate();
    // Why the database cannot be used, in Chinese; empty when it can.
    QString startupProblem() const { return m_startupProblem; }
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

    // Opens the connection when it is closed (also after a failed start-up connect).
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

    QString m_dbPath;
    QString m_key;
    QString m_backupFolder;
    QString m_startupProblem;
    QString m_upgradeError; // why the last upgrade step failed
};

extern TDM* DM;
