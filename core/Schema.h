#pragma once

#include <QString>
#include <QStringList>

namespace tp
{

class Connection;

// The shop database: tables, indexes and the rows a new shop starts with.
namespace Schema
{

constexpr int CurrentVersion = 10;

// Creates every table, index and seed row of the given schema version (1 or 10) on an
// empty database, in one transaction. Version 1 exists for tests of the upgrade chain.
void create(Connection& db, int version = CurrentVersion);

// Creates the indexes the cashier path and the reports rely on, and the triggers that tell
// the in-memory indexes' kept builds of a write (idempotent).
void createIndexes(Connection& db);
// Whether createIndexes() would leave the database as it is (every index there, none to drop).
bool indexesComplete(Connection& db);

// What a database at `version` lacks of that version's tables and columns: "数据表 name" or
// "字段 table.column", in table order; empty when it holds them all (tables and columns of
// its own beside them do not count).
QStringList missingParts(Connection& db, int version);

// Right ids of the tree at a schema version, in tree order.
QStringList rightIds(int version = CurrentVersion);

// DDL of the tables the upgrade chain adds.
QString goodsActionLogDdl();
QString integralChangeLogDdl();

} // namespace Schema
} // namespace tp
