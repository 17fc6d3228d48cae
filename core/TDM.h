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

    // Builds the connection settings from AppPath and setup.ini, then connects, upgrades,
    // marks expired cards and repairs zero cost prices. Errors are swallowed: the first
    // query later raises them.
    void DataModuleCreate();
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

    tp::Connection ADOConnection1;

private:
    void buildConnectionSettings();
    void applyStep(int from);

    QString m_dbPath;
    QString m_key;
};

extern TDM* DM;
