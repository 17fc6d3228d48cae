#pragma once

// Reference rows of report statements. A report's statement runs on the shared business shop
// (BusinessFixture.h) and its rows are compared with a committed file,
// tests/fixtures/report_rows/<name>.rows, so that a changed statement shows as a diff of that
// file in review.
//
//     tp::test::TestProgramDir dir;
//     tp::test::business::fillBusinessShop(dir.db());
//     TP_VERIFY_REFERENCE_ROWS(dir.db(), dayReportQuery(from, to), "day_report");
//
// The file is UTF-8 text: the first line holds the column names, then one line per row, the
// cells separated by a tab. A number is written with at most four decimals and no trailing
// zeros (money is rounded there), a NULL as "NULL", a tab, line break or backslash inside a
// text as \t, \n, \\. The rows are compared in the order the statement answers them (give an
// `orderBy` for a statement without ORDER BY).
//
// To write the files from the statements as they are (a new report, or a change meant to
// alter its rows), run the test with TP_WRITE_REFERENCE_ROWS=1 and review the diff.

#include "Connection.h"
#include "Recordset.h"
#include "Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtTest>
#include <cmath>

namespace tp::test
{

inline QString referenceRowsCell(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        double d = std::round(v.toDouble() * 10000.0) / 10000.0;
        if (d == 0)
            d = 0; // no "-0"
        QString s = QString::number(d, 'f', 4);
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
        return s;
    }
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return QString::number(v.toLongLong());
    default: {
        QString s = v.toString();
        s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        s.replace(QLatin1Char('\t'), QLatin1String("\\t"));
        s.replace(QLatin1Char('\n'), QLatin1String("\\n"));
        s.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        return s;
    }
    }
}

// The statement's rows as the lines of a reference file (names first).
inline QStringList referenceRows(tp::Connection& db, const tp::Statement& st,
                                 const QString& orderBy = QString())
{
    const QString sql =
        orderBy.isEmpty() ? st.sql : QStringLiteral("select * from (%1) order by %2").arg(st.sql, orderBy);
    const tp::Recordset rs = db.query(sql, st.params);
    QStringList lines{rs.fieldNames().join(QLatin1Char('\t'))};
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList cells;
        for (const QVariant& v : rs.row(r))
            cells << referenceRowsCell(v);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines;
}

inline QString referenceRowsPath(const QString& name)
{
    return qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/tests/fixtures/report_rows/") + name +
           QStringLiteral(".rows");
}

// Empty when the rows equal the file's; else what differs (or why there is nothing to compare).
// With TP_WRITE_REFERENCE_ROWS=1 the file is written instead.
inline QString compareReferenceRows(tp::Connection& db, const tp::Statement& st, const QString& name,
                                    const QString& orderBy = QString())
{
    if (qEnvironmentVariable("TP_SOURCE_DIR").isEmpty())
        return QStringLiteral("TP_SOURCE_DIR is not set (run the test through ctest)");
    const QStringList actual = referenceRows(db, st, orderBy);
    const QString path = referenceRowsPath(name);
    if (qEnvironmentVariableIntValue("TP_WRITE_REFERENCE_ROWS") == 1) {
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("cannot write %1").arg(path);
        out.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        return QString();
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("no reference rows %1 (write them with TP_WRITE_REFERENCE_ROWS=1)").arg(path);
    QStringList expected = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
    while (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    QStringList diff;
    const qsizetype n = std::max(expected.size(), actual.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("(none)");
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("(none)");
        if (e != a)
            diff << QStringLiteral("line %1\n  expected: %2\n  actual:   %3").arg(i + 1).arg(e, a);
    }
    if (diff.isEmpty())
        return QString();
    return QStringLiteral("%1 differs from the statement's rows:\n%2")
        .arg(path, diff.join(QLatin1Char('\n')));
}

} // namespace tp::test

// Fails the test with the differing lines when the statement's rows are not the reference's.
#define TP_VERIFY_REFERENCE_ROWS(db, statement, ...)                                                         \
    do {                                                                                                     \
        const QString tpReferenceDiff_ = tp::test::compareReferenceRows(db, statement, __VA_ARGS__);         \
        QVERIFY2(tpReferenceDiff_.isEmpty(), qPrintable(tpReferenceDiff_));                                  \
    } while (false)
