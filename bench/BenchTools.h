#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <string>
#include <vector>

struct sqlite3;

namespace tp::bench
{

// Timings of `op` for each of `runs` inputs, in microseconds.
std::vector<double> timings(int runs, const std::function<void(int)>& op);
// The q-quantile of the timings (0.5: the median, the upper middle of an even count).
double quantile(std::vector<double> t, double q);
inline double median(std::vector<double> t)
{
    return quantile(std::move(t), 0.5);
}

// The time `op` takes once, in microseconds.
double timedMicros(const std::function<void()>& op);
// Ours and the baseline timed in turn, `runs` times each, the one going first changing every
// round, so both meet the same load of the machine and the same page cache: the two medians.
struct PairedMedians {
    double ours = 0;
    double base = 0;
};
PairedMedians paired(int runs, const std::function<void()>& ours, const std::function<void()>& base);
// The same for `runs` inputs, each timed once on both sides: every timing of each.
struct PairedTimings {
    std::vector<double> ours;
    std::vector<double> base;
};
PairedTimings pairedTimings(int runs, const std::function<void(int)>& ours,
                            const std::function<void(int)>& base);

// Prepares a hand-written statement, binds its values in order (texts, numbers) and steps it
// to its end, reading every column as the query model does; answers the rows.
int stepAll(sqlite3* db, const QString& sql, const QVariantList& params);

// Whether a case runs: TP_BENCH_ONLY holds parts of case names separated by "|" (unset: every
// case), so one slow case can be repeated without the others.
bool caseWanted(const QString& name);

// A field of /proc/self/status ("VmRSS", "VmHWM"), in megabytes.
double statusMegabytes(const char* field);
// The process's resident memory, in megabytes.
inline double residentMb()
{
    return statusMegabytes("VmRSS");
}

// The table at the head of bench/README.md, written by the benchmark itself: every case a run
// measures is recorded (record), kept by shop size in a file of rows with the commit and the
// machine's load (keepRecorded, --table FILE), and the table is made from that file
// (writeTable, --write-table FILE README).
struct TableCase {
    QString name;
    double ours = 0;   // the median, in `unit`
    double base = 0;   // the baseline's median (0: a figure without a baseline)
    QString baseline;  // what the baseline is
    double target = 0; // the highest ratio ours/base allowed (0: none)
    QString unit = QStringLiteral("µs");
    double limit = 0; // for a figure without a baseline: the highest value allowed (0: none)
};
void record(const TableCase& c);
// The machine's one-minute load average now.
double loadNow();
// Adds what this process recorded to `file`, as the figures of the shop `size` (its goods
// count): a case measured again replaces its earlier row of that size.
void keepRecorded(const QString& file, int size);
// Replaces the table between the marks "<!-- today: begin -->" and "<!-- today: end -->" of
// `readme` with the rows of `file`; false when the file or the marks are missing.
bool writeTable(const QString& file, const QString& readme);

// The in-memory limit of a typed lookup: the matched columns of every row held in memory
// in id order, ASCII lowered, each column ended by a zero byte, all rows in one buffer that
// memmem scans until two rows matched. Loaded by a statement that already leaves out the
// rows the lookup's filter refuses (its first column is the id), so the scan does nothing
// else. Written apart from the program's indexes.
class MemLimit
{
public:
    void load(sqlite3* db, const char* sql);
    // Ids of at most two rows containing the text.
    QStringList match(const QString& text) const;
    // Ids of the first `want` rows containing the text, in id order; `total` gets the count
    // of every row containing it (a picker's page and count).
    QStringList matchPage(const QString& text, int want, int* total) const;
    qint64 bytes() const { return qint64(m_text.capacity() + m_starts.capacity() * sizeof(size_t)); }

private:
    std::string m_text;
    std::vector<size_t> m_starts;
    std::vector<QString> m_ids;
};

} // namespace tp::bench
