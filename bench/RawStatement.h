#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

struct sqlite3;
struct sqlite3_stmt;

namespace tp::bench
{

// A hand-written baseline statement, prepared once on the bare SQLite handle, its "?n" values
// bound by index. A statement that fails to prepare or step ends the benchmark.
class Raw
{
public:
    Raw(sqlite3* db, const QByteArray& sql);
    ~Raw();
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;

    Raw& text(int i, const QString& v);
    Raw& real(int i, double v);
    // Steps to the end reading every column; answers the rows seen and keeps the first
    // column of the first row.
    int run(double* first = nullptr);
    // The first column of the first row (0 when there is none).
    double first();
    // The first column of every row, as text.
    QStringList texts();

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Median of `runs` timings of `op`, in microseconds.
double medianMicros(int runs, const std::function<void(int)>& op);

} // namespace tp::bench
