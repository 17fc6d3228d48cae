/*
 * Keeps one prepared SQLite statement ready for repeated runs, and times repeated work. The
 * constructor prepares once; callers bind, then step to the end, where the statement is reset for
 * the next run with its bindings kept. The bound texts live in the object because SQLite reads
 * them there.
 */
#include "RawStatement.h"

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tp::bench
{

Raw::Raw(sqlite3* db, const QByteArray& sql) : m_db(db)
{
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &m_stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n%s\n", sqlite3_errmsg(db), sql.constData());
        std::exit(2);
    }
    // Markers count from 1, so slot 0 stays unused.
    m_texts.resize(size_t(sqlite3_bind_parameter_count(m_stmt)) + 1);
}

Raw::~Raw()
{
    sqlite3_finalize(m_stmt);
}

Raw& Raw::text(int i, const QString& v)
{
    QByteArray& b = m_texts.at(size_t(i));
    b = v.toUtf8();
    // SQLITE_STATIC makes SQLite keep the pointer instead of a copy, so the bytes must stay in
    // m_texts while bound.
    sqlite3_bind_text(m_stmt, i, b.constData(), int(b.size()), SQLITE_STATIC);
    return *this;
}

Raw& Raw::integer(int i, int v)
{
    sqlite3_bind_int(m_stmt, i, v);
    return *this;
}

Raw& Raw::textList(int first, const QStringList& values)
{
    const int markers = sqlite3_bind_parameter_count(m_stmt);
    // Three values for 200 markers bind ?1 to ?3 and set ?4 to ?200 to NULL, which equals no id.
    // This also clears the values of a longer list bound before.
    for (int i = first; i <= markers; ++i) {
        if (i - first < values.size())
            text(i, values.at(i - first));
        else
            sqlite3_bind_null(m_stmt, i);
    }
    return *this;
}

bool Raw::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "step failed: %s\n", sqlite3_errmsg(m_db));
        std::exit(2);
    }
    sqlite3_reset(m_stmt);
    return false;
}

Raw& Raw::real(int i, double v)
{
    sqlite3_bind_double(m_stmt, i, v);
    return *this;
}

int Raw::run(double* first)
{
    int rows = 0;
    const int cols = sqlite3_column_count(m_stmt);
    int rc;
    while ((rc = sqlite3_step(m_stmt)) == SQLITE_ROW) {
        if (rows == 0 && first)
            *first = sqlite3_column_double(m_stmt, 0);
        for (int c = 0; c < cols; ++c)
            sqlite3_column_value(m_stmt, c);
        ++rows;
    }
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "step failed: %s\n", sqlite3_errmsg(m_db));
        std::exit(2);
    }
    sqlite3_reset(m_stmt);
    return rows;
}

double Raw::first()
{
    double f = 0;
    run(&f);
    return f;
}

QStringList Raw::texts()
{
    QStringList out;
    while (sqlite3_step(m_stmt) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, 0)));
    sqlite3_reset(m_stmt);
    return out;
}

double medianMicros(int runs, const std::function<void(int)>& op)
{
    std::vector<double> t;
    t.reserve(size_t(std::max(runs, 0)));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        op(i);
        t.push_back(timer.nsecsElapsed() / 1000.0);
    }
    if (t.empty())
        return 0;
    std::sort(t.begin(), t.end());
    // With an even count this is the upper of the two middle timings: of 4, the third smallest.
    return t[t.size() / 2];
}

} // namespace tp::bench
