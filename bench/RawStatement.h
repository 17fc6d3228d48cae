#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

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

    // Texts are kept until the next bind of the same marker, so SQLite reads them in place.
    Raw& text(int i, const QString& v);
    Raw& real(int i, double v);
    Raw& integer(int i, int v);
    // Binds the texts to the markers from `first` on, and NULL to the rest of the statement's
    // markers (a fixed "in (?1, ..., ?n)" list holding fewer values).
    Raw& textList(int first, const QStringList& values);
    // Steps to the end reading every column; answers the rows seen and keeps the first
    // column of the first row.
    int run(double* first = nullptr);
    // The first column of the first row (0 when there is none).
    double first();
    // The first column of every row, as text.
    QStringList texts();
    // Hands every row to `read` (which takes its values with sqlite3_column_*); answers the
    // rows seen.
    template <typename F> int each(F&& read)
    {
        int rows = 0;
        while (step()) {
            read(m_stmt);
            ++rows;
        }
        return rows;
    }

private:
    // The next row: true on a row, false at the end (the statement reset for its next run).
    bool step();

    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<QByteArray> m_texts; // by marker index
};

// Median of `runs` timings of `op`, in microseconds.
double medianMicros(int runs, const std::function<void(int)>& op);

} // namespace tp::bench
