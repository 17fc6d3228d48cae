#pragma once

#include <QString>

namespace tp
{

class Connection;

// SQLite's page and record check of an open database: empty when the file is sound,
// else the first problems it reports.
QString quickCheckProblems(Connection& db);

// Opens a database file read-only with its key and runs the quick check. Answers empty
// when the file opens and passes, else why not (in Chinese, SQLite's text after it).
QString checkDatabaseFile(const QString& path, const QString& key);

// The start-up message for a damaged database file: what is wrong and where the backups are.
QString damagedDatabaseMessage(const QString& path, const QString& backupFolder, const QString& detail);

} // namespace tp
