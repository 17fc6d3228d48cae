// Measures, keeps and publishes benchmark figures. The timing helpers return microseconds;
// record() collects finished cases in a process-wide list, keepRecorded() merges that list into a
// tab-separated file with one line per case and shop size, and writeTable() turns such a file into
// the Markdown table between two markers of the readme. The eleven columns that rowOf() writes are
// read back by position, so the writer and both readers have to change together. MemLimit is a
// separate baseline that searches a query's rows in one block of memory.
#define SQLITE_HAS_CODEC 1
#include "BenchTools.h"

#include <sqlcipher/sqlite3.h>

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QMap>
#include <QProcess>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tp::bench
{

std::vector<double> timings(int runs, const std::function<void(int)>& op)
{
    std::vector<double> t;
    t.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        op(i);
        t.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    return t;
}

double timedMicros(const std::function<void()>& op)
{
    QElapsedTimer t;
    t.start();
    op();
    return double(t.nsecsElapsed()) / 1000.0;
}

PairedMedians paired(int runs, const std::function<void()>& ours, const std::function<void()>& base)
{
    const PairedTimings t = pairedTimings(
        runs, [&](int) { ours(); }, [&](int) { base(); });
    return {median(t.ours), median(t.base)};
}

// The side that goes first alternates: the base in runs 0, 2, 4, ours in runs 1, 3, 5, so a gain
// from going second, such as pages already cached, is shared out. Both sides of a pair get the
// same run number.
PairedTimings pairedTimings(int runs, const std::function<void(int)>& ours,
                            const std::function<void(int)>& base)
{
    PairedTimings t;
    for (int i = 0; i < runs; ++i) {
        if (i % 2) {
            t.ours.push_back(timedMicros([&] { ours(i); }));
            t.base.push_back(timedMicros([&] { base(i); }));
        } else {
            t.base.push_back(timedMicros([&] { base(i); }));
            t.ours.push_back(timedMicros([&] { ours(i); }));
        }
    }
    return t;
}

double quantile(std::vector<double> t, double q)
{
    if (t.empty())
        return 0;
    std::sort(t.begin(), t.end());
    // The index is q times the size, rounded down: 15 times with q 0.5 give 7.5, so index 7, the
    // middle one; 4 times give index 2, the upper of the middle two. With q 1 it would be the size
    // itself, so it is capped at the last element. q must not be negative.
    return t[std::min(t.size() - 1, size_t(q * double(t.size())))];
}

// Parameters are bound by position: text and doubles as such, every other type as a 64-bit
// integer. SQL that does not prepare ends the process with exit code 2.
int stepAll(sqlite3* db, const QString& sql, const QVariantList& params)
{
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n%s\n", sqlite3_errmsg(db), text.constData());
        std::exit(2);
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        if (v.typeId() == QMetaType::QString) {
            const QByteArray b = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, i + 1, v.toDouble());
        } else {
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        }
    }
    int rows = 0;
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c)
            sqlite3_column_value(st, c);
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

bool caseWanted(const QString& name)
{
    // TP_BENCH_ONLY holds parts of names set apart by |, and case matters: "backup|viewer" selects
    // the cases whose names contain either. Unset or empty selects every case.
    const QString only = qEnvironmentVariable("TP_BENCH_ONLY");
    if (only.isEmpty())
        return true;
    for (const QString& part : only.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (name.contains(part))
            return true;
    return false;
}

double statusMegabytes(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The colon keeps a field from matching a longer name that starts the same. The kernel gives
    // memory sizes here in kB: "VmRSS: 204800 kB" comes out as 200.
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

namespace
{

std::vector<TableCase>& recorded()
{
    static std::vector<TableCase> cases;
    return cases;
}

double firstLoad = -1; // the load when the first case was recorded, and the highest since
double highestLoad = 0;

// The commit the benchmark was built from, "+" when the worktree had changes.
QString commitNow()
{
    // Asks git in TP_SOURCE_DIR and waits up to 10 seconds for each of the two calls. If the first
    // does not start or finish in time the result is "?". Untracked files do not bring the "+".
    QProcess git;
    git.start(QStringLiteral("git"),
              {QStringLiteral("-C"), QStringLiteral(TP_SOURCE_DIR), QStringLiteral("rev-parse"),
               QStringLiteral("--short"), QStringLiteral("HEAD")});
    if (!git.waitForFinished(10000))
        return QStringLiteral("?");
    QString commit = QString::fromLatin1(git.readAllStandardOutput()).trimmed();
    QProcess status;
    status.start(QStringLiteral("git"),
                 {QStringLiteral("-C"), QStringLiteral(TP_SOURCE_DIR), QStringLiteral("status"),
                  QStringLiteral("--porcelain"), QStringLiteral("--untracked-files=no")});
    if (status.waitForFinished(10000) && !status.readAllStandardOutput().trimmed().isEmpty())
        commit += QLatin1Char('+');
    return commit;
}

// A kept row: size, case, ours, base, baseline, target, unit, limit, commit, load, time (tabs apart).
QStringList rowOf(int size, const TableCase& c, const QString& commit, const QString& load,
                  const QString& when)
{
    auto clean = [](QString t) { return t.replace(QLatin1Char('\t'), QLatin1Char(' ')); };
    return {QString::number(size),
            clean(c.name),
            QString::number(c.ours, 'f', 1),
            QString::number(c.base, 'f', 1),
            clean(c.baseline),
            QString::number(c.target),
            c.unit,
            QString::number(c.limit),
            commit,
            load,
            when};
}

QString figure(double v, const QString& unit)
{
    const QLocale en(QLocale::English);
    // One decimal for microseconds below 100, none otherwise, with English grouping: 42.37 µs
    // gives 42.4 and 1234.6 µs gives 1,235.
    return en.toString(v, 'f', v >= 100 || unit != QLatin1String("µs") ? 0 : 1);
}

} // namespace

double loadNow()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readAll().split(' ').value(0).toDouble();
}

void record(const TableCase& c)
{
    const double load = loadNow();
    if (firstLoad < 0)
        firstLoad = load;
    highestLoad = std::max(highestLoad, load);
    recorded().push_back(c);
}

void keepRecorded(const QString& file, int size)
{
    if (recorded().empty())
        return;
    const double lowest = std::min(firstLoad, loadNow());
    const double highest = std::max(highestLoad, loadNow());
    const QString load = QStringLiteral("%1–%2").arg(lowest, 0, 'f', 1).arg(highest, 0, 'f', 1);
    const QString commit = commitNow();
    const QString when = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QStringList lines;
    QFile in(file);
    if (in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QStringList old = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // An old line is dropped when its size and its case name both match a recorded case, so
        // the other sizes of that case stay. The new lines go at the end, which moves a case
        // measured again behind the kept ones.
        for (const QString& line : old) {
            const QStringList f = line.split(QLatin1Char('\t'));
            bool again = false;
            for (const TableCase& c : recorded())
                again = again || (f.value(0) == QString::number(size) && f.value(1) == c.name);
            if (!again)
                lines << line;
        }
        in.close();
    }
    for (const TableCase& c : recorded())
        lines << rowOf(size, c, commit, load, when).join(QLatin1Char('\t'));
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        out.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    std::printf("kept %d cases of the %d-goods shop in %s\n", int(recorded().size()), size, qPrintable(file));
}

// Returns false and leaves the readme as it was when either file cannot be opened, a marker is
// missing or the end marker comes first.
bool writeTable(const QString& file, const QString& readme)
{
    QFile in(file);
    QFile doc(readme);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text) || !doc.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString text = QString::fromUtf8(doc.readAll());
    doc.close();
    const QString begin = QStringLiteral("<!-- today: begin -->");
    const QString end = QStringLiteral("<!-- today: end -->");
    const qsizetype b = text.indexOf(begin);
    const qsizetype e = text.indexOf(end);
    if (b < 0 || e < b)
        return false;
    // Cases in the order first kept; each with its figures by size.
    QStringList order;
    QMap<QString, QMap<int, QStringList>> rows;
    QList<int> sizes;
    for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // Positions up to 10 are read below, so a shorter line is passed over.
        if (f.size() < 11)
            continue;
        const int size = f.at(0).toInt();
        if (!sizes.contains(size))
            sizes << size;
        if (!order.contains(f.at(1)))
            order << f.at(1);
        rows[f.at(1)][size] = f;
    }
    std::sort(sizes.begin(), sizes.end());
    const QLocale en(QLocale::English);
    QString t = begin + QLatin1Char('\n');
    t += QStringLiteral("| case | baseline |");
    for (int size : sizes)
        t += QStringLiteral(" %1 goods: ours / base | ratio |").arg(en.toString(size));
    t += QStringLiteral(" target |\n|---|---|");
    for (int i = 0; i < sizes.size(); ++i)
        t += QStringLiteral("---:|---:|");
    t += QStringLiteral("---:|\n");
    int missed = 0;
    for (const QString& name : std::as_const(order)) {
        QString baseline, targetText;
        QString cells;
        for (int size : sizes) {
            const QStringList f = rows[name].value(size);
            if (f.isEmpty()) {
                cells += QStringLiteral(" — | — |");
                continue;
            }
            const double ours = f.at(2).toDouble(), base = f.at(3).toDouble(), target = f.at(5).toDouble();
            const double limit = f.at(7).toDouble();
            const QString unit = f.at(6);
            // Set anew for each size, so the row shows the baseline and target of the largest size
            // that has figures.
            baseline = f.at(4);
            const QString u = unit == QLatin1String("µs") ? QString() : QLatin1Char(' ') + unit;
            bool met = true;
            QString ratio = QStringLiteral("—");
            if (base > 0) {
                const double r = ours / base;
                ratio = QString::number(r, 'f', 2);
                // A target or limit of 0 or less does not apply; where both are set, both must
                // hold. Ours 30 and base 20 give 1.50, which meets a target of 1.5, but with a
                // limit of 25 the case is still missed.
                met = (target <= 0 || r <= target) && (limit <= 0 || ours <= limit);
                targetText = target > 0 ? QStringLiteral("≤ %1").arg(target) : QString();
                if (limit > 0 && target <= 0) // a time of its own, whatever the baseline's
                    targetText =
                        unit == QLatin1String("µs") && limit >= 1000
                            ? QStringLiteral("≤ %1 ms").arg(figure(limit / 1000, QStringLiteral("ms")))
                            : QStringLiteral("≤ %1%2").arg(figure(limit, unit), u);
                cells += QStringLiteral(" %1 / %2%3 |").arg(figure(ours, unit), figure(base, unit), u);
            } else {
                // Without a baseline there is no ratio, so the limit alone decides.
                met = limit <= 0 || ours <= limit;
                targetText = limit > 0 ? QStringLiteral("≤ %1%2").arg(figure(limit, unit), u) : QString();
                cells += QStringLiteral(" %1%2 |").arg(figure(ours, unit), u);
            }
            if (!met) {
                // Counts table cells: a case that misses at two sizes counts twice.
                ++missed;
                ratio = ratio == QLatin1String("—") ? QStringLiteral("**missed**")
                                                    : QStringLiteral("**%1 — missed**").arg(ratio);
            }
            cells += QLatin1Char(' ') + ratio + QStringLiteral(" |");
        }
        t += QStringLiteral("| %1 | %2 |%3 %4 |\n").arg(name, baseline, cells, targetText);
    }
    t += QStringLiteral("\nTimes in µs unless a unit is given; medians. %1 of the figures above miss their "
                        "target.\n")
             .arg(missed);
    // Commit and load: each run gave one pair to all its cases; the pairs of each size.
    for (int size : sizes) {
        // Counts the cases by commit, time and load together, so a size measured in two runs gets
        // a part for each, with its number of cases.
        QMap<QString, int> pairs;
        for (const QString& name : std::as_const(order)) {
            const QStringList f = rows[name].value(size);
            if (!f.isEmpty())
                pairs[QStringLiteral("commit %1, %2 UTC, load %3").arg(f.at(8), f.at(10), f.at(9))]++;
        }
        t += QStringLiteral("\n%1 goods, measured at: ").arg(en.toString(size));
        QStringList parts;
        for (auto it = pairs.begin(); it != pairs.end(); ++it)
            parts << QStringLiteral("%1 (%2 cases)").arg(it.key()).arg(it.value());
        t += parts.join(QStringLiteral("; ")) + QStringLiteral(".\n");
    }
    // t starts with the begin marker and the end marker stays in the kept tail, so the next call
    // finds both again.
    const QString out = text.left(b) + t + text.mid(e);
    QFile w(readme);
    if (!w.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    w.write(out.toUtf8());
    return true;
}

// Packs the rows into one string, each column followed by a zero byte, which keeps a match from
// running across two columns. The first column must be the id. Call it once per object: the
// closing end mark would otherwise sit among the row starts and put them out of step with m_ids.
void MemLimit::load(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        std::exit(2);
    }
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        m_starts.push_back(m_text.size());
        for (int c = 0; c < cols; ++c) {
            const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            m_text.append(p ? p : "", size_t(sqlite3_column_bytes(st, c)));
            m_text.push_back('\0');
        }
        m_ids.push_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
    }
    // One start more than there are rows, so that matchPage can look up the end of the last row as
    // well.
    m_starts.push_back(m_text.size());
    sqlite3_finalize(st);
    // Only A to Z are folded; the bytes of Chinese characters in UTF-8 lie outside that range and
    // stay as they are. matchPage folds the search text in the same way.
    for (char& ch : m_text)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch + 32);
}

QStringList MemLimit::match(const QString& text) const
{
    return matchPage(text, 2, nullptr);
}

// Gives up to want ids in load order. With total set it searches to the end to count every
// matching row; without it, the search stops once the page is full.
QStringList MemLimit::matchPage(const QString& text, int want, int* total) const
{
    QByteArray n = text.toUtf8();
    for (char& ch : n)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch + 32);
    QStringList out;
    int seen = 0;
    size_t from = 0;
    while ((total || out.size() < want) && from < m_text.size()) {
        const void* hit = memmem(m_text.data() + from, m_text.size() - from, n.constData(), size_t(n.size()));
        if (!hit)
            break;
        const size_t off = size_t(static_cast<const char*>(hit) - m_text.data());
        // The row is the last one that starts at or before the hit. With starts 0, 10, 25 and a
        // hit at 12, upper_bound gives index 2, and 1 less is row 1.
        const size_t row =
            size_t(std::upper_bound(m_starts.begin(), m_starts.end(), off) - m_starts.begin()) - 1;
        if (out.size() < want)
            out << m_ids[row];
        ++seen;
        // Goes on at the next row, so a row with several hits counts once.
        from = m_starts[row + 1];
    }
    if (total)
        *total = seen;
    return out;
}

} // namespace tp::bench
