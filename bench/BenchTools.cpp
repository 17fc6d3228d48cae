#define SQLITE_HAS_CODEC 1
#include "BenchTools.h"

#include <sqlcipher/sqlite3.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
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
    return t[std::min(t.size() - 1, size_t(q * double(t.size())))];
}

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
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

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
    m_starts.push_back(m_text.size());
    sqlite3_finalize(st);
    for (char& ch : m_text)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch + 32);
}

QStringList MemLimit::match(const QString& text) const
{
    return matchPage(text, 2, nullptr);
}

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
        const size_t row =
            size_t(std::upper_bound(m_starts.begin(), m_starts.end(), off) - m_starts.begin()) - 1;
        if (out.size() < want)
            out << m_ids[row];
        ++seen;
        from = m_starts[row + 1];
    }
    if (total)
        *total = seen;
    return out;
}

} // namespace tp::bench
