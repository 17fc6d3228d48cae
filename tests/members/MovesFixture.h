#pragma once

// Every row of a shop as text, to tell what a write changed: a refusal must leave all of
// them as they were.

#include "MemberFixture.h"

#include <QStringList>

namespace tp::test::members
{

// The rows of one table, in the order they were written, each "v1|v2|..." (Null as "<null>").
inline QStringList tableRows(tp::Connection& db, const QString& table)
{
    QStringList out;
    const tp::Recordset rs = db.query(QStringLiteral("select * from %1 order by rowid").arg(table));
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList cells;
        for (const QVariant& v : rs.row(r))
            cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Every row of every table, each prefixed with its table's name.
inline QStringList shopRows(tp::Connection& db)
{
    QStringList out;
    const tp::Recordset tables = db.query(QStringLiteral(
        "select name from sqlite_master where type='table' and name not like 'sqlite%' order by name"));
    for (int t = 0; t < tables.rowCount(); ++t) {
        const QString name = tables.value(t, 0).toString();
        for (const QString& row : tableRows(db, name))
            out << name + QLatin1Char(':') + row;
    }
    return out;
}

} // namespace tp::test::members
