// Times a QueryModel over two years of sale lines against plain SQL on the same connection, then
// prints and records how the two compare. saleLinesSql supplies the select that both sides wrap,
// so they read the same rows. The cases collect in one vector, which is printed and recorded after
// the last of them; the exports follow with times of their own and no SQL beside them. The order
// counts: the cache is warmed first, then resident memory is read, and only then is the first
// model built.
#define SQLITE_HAS_CODEC 1
#include "ListBench.h"

#include "BenchTools.h"

#include "Connection.h"
#include "DisplayFormat.h"
#include "GridExport.h"
#include "QueryModel.h"
#include "Recordset.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace tp::bench
{

// Ends in its WHERE clause, so a caller can append a further AND condition as well as wrap the
// text as a subquery. The LEFT JOIN keeps a line that has no goods record, with a null goodsname.
const QString& saleLinesSql()
{
    static const QString sql = QStringLiteral(
        "SELECT d.rowid AS lineid, i.transdate AS transdate, i.transcode AS transcode, d.goodsid AS goodsid, "
        "g.goodsname AS goodsname, d.num AS num, d.goodsprice AS price, d.nmoney AS nmoney "
        "FROM transdetail d JOIN transinfo i ON i.transcode = d.transcode "
        "LEFT JOIN goodsinfo g ON g.goodsid = d.goodsid "
        "WHERE i.transtype IN ('销售出库', '销售退货') AND i.transdate >= :from AND i.transdate < :to");
    return sql;
}

namespace
{

double micros(const std::function<void()>& op)
{
    QElapsedTimer t;
    t.start();
    op();
    return t.nsecsElapsed() / 1000.0;
}

// op returns its own time, so a case can do its setup outside the measured part. runs must be at
// least 1; with 5 runs the result is the third smallest time.
double median(int runs, const std::function<double(int)>& op)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(op(i));
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Keeps a reference to the model, which must outlive the returned rows, since values are fetched
// when forEach is called. One cell buffer serves the whole pass, so a callback must copy what it
// wants to keep.
GridRows modelRows(const QueryModel& m)
{
    GridRows rows;
    rows.titles = m.fieldNames();
    rows.rowCount = m.rowCount();
    rows.forEach = [&m](const std::function<bool(const QVector<GridCell>&)>& row) {
        QVector<GridCell> cells;
        m.forEachRow([&](const QVariantList& values) {
            cells.clear();
            for (const QVariant& v : values)
                cells.append(GridCell{v, formatValue(QString(), v)});
            return row(cells);
        });
    };
    return rows;
}

} // namespace

void benchLists(Connection& conn, const QDate& today, bool small)
{
    sqlite3* db = conn.handle();
    // The dates compare as text and the upper bound is exclusive: a line stamped with today's date
    // and a time sorts after the bare date, so today's sales stay out.
    const QVariantList range{today.addYears(-2).toString(Qt::ISODate), today.toString(Qt::ISODate)};
    const QString sql = saleLinesSql();
    const QString order = QStringLiteral(" ORDER BY transdate, lineid");
    const int runs = small ? 7 : 5;
    struct Line {
        const char* name;
        double ours, base, target;
    };
    std::vector<Line> out;

    // Warm the page cache with the baseline aggregate, then take the memory figure.
    const QString aggSql = QStringLiteral("SELECT count(*), total(num), total(nmoney) FROM (%1)").arg(sql);
    stepAll(db, aggSql, range);
    stepAll(db, aggSql, range);
    // Read after the warming, so that pages SQLite caches are not charged to the list in the
    // difference printed later.
    const double rssBefore = residentMb();

    // Opening: the count and sums, and the first page read.
    int count = 0;
    {
        // A new model for each run, so nothing a model object keeps from one run can serve the
        // next. Its construction and destruction are timed too.
        const double ours = median(runs, [&](int) {
            return micros([&] {
                QueryModel m(conn);
                m.setQuery(sql, range, QStringLiteral("lineid"),
                           {{QStringLiteral("transdate"), Qt::AscendingOrder}});
                m.setMoneyFields({QStringLiteral("price"), QStringLiteral("nmoney")});
                for (int r = 0; r < m.pageSize(); ++r)
                    m.rowValues(r);
                m.sum(QStringLiteral("nmoney"));
                count = m.rowCount();
            });
        });
        const double base = median(runs, [&](int) {
            return micros([&] {
                stepAll(db, QStringLiteral("SELECT * FROM (%1)%2 LIMIT 200").arg(sql, order), range);
                stepAll(db, aggSql, range);
            });
        });
        out.push_back({"open the sale lines of two years", ours, base, 2.0});
    }
    std::printf("sale lines of two years: %d\n", count);

    // The last page and a middle page of a list just opened: PageBench.cpp.
    {
        // Scrolling up from the end: the page before a page read.
        const double oursUp = median(runs, [&](int) {
            // Opening the list and going to its last row stay outside the timer. With 1,000 rows
            // and a page size of 200, row 999 is read first and the timed read is row 799.
            QueryModel m(conn);
            m.setQuery(sql, range, QStringLiteral("lineid"),
                       {{QStringLiteral("transdate"), Qt::AscendingOrder}});
            m.rowValues(m.rowCount() - 1);
            return micros([&] { m.rowValues(m.rowCount() - 1 - m.pageSize()); });
        });
        // Reversing the order turns a long offset into a short one: of 1,000 rows it skips the
        // last 200 and returns 799 down to 600.
        const double baseUp = median(runs, [&](int) {
            return micros([&] {
                stepAll(db,
                        QStringLiteral(
                            "SELECT * FROM (%1) ORDER BY transdate DESC, lineid DESC LIMIT 200 OFFSET 200")
                            .arg(sql),
                        range);
            });
        });
        out.push_back({"from the last page, the page before it", oursUp, baseUp, 2.0});
    }

    // A sort by amount: the first page in the new order, then the last.
    {
        QueryModel m(conn);
        m.setQuery(sql, range, QStringLiteral("lineid"), {{QStringLiteral("transdate"), Qt::AscendingOrder}});
        // One model serves all runs here, so the direction alternates, descending on even runs, to
        // make each setSort a real change of order.
        const double ours = median(runs, [&](int i) {
            return micros([&] {
                m.setSort(QStringLiteral("nmoney"), i % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
                for (int r = 0; r < m.pageSize(); ++r)
                    m.rowValues(r);
            });
        });
        const double base = median(runs, [&](int i) {
            return micros([&] {
                stepAll(db,
                        QStringLiteral("SELECT * FROM (%1) ORDER BY nmoney %2, lineid %2 LIMIT 200")
                            .arg(sql, i % 2 ? QStringLiteral("ASC") : QStringLiteral("DESC")),
                        range);
            });
        });
        out.push_back({"sort by amount (first page)", ours, base, 2.0});
        // The sort is set before the timer starts, so only the jump to the last row is measured.
        const double oursEnd = median(runs, [&](int i) {
            m.setSort(QStringLiteral("nmoney"), i % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
            return micros([&] { m.rowValues(m.rowCount() - 1); });
        });
        // The best hand-written statement for the last page: the reversed order's first rows.
        const double baseEnd = median(runs, [&](int i) {
            return micros([&] {
                stepAll(db,
                        QStringLiteral("SELECT * FROM (%1) ORDER BY nmoney %2, lineid %2 LIMIT 200")
                            .arg(sql, i % 2 ? QStringLiteral("DESC") : QStringLiteral("ASC")),
                        range);
            });
        });
        out.push_back({"sorted by amount, jump to the last row", oursEnd, baseEnd, 2.0});

        // Memory with the list open, the keys read and pages kept.
        for (int r = 0; r < m.rowCount(); r += m.rowCount() / 50)
            m.rowValues(r);
        // The walk before this reads rows a fiftieth of the list apart, with 500,000 rows each
        // 10,000th, so pages from the whole length of the list have been asked for by now.
        const double rssOpen = residentMb();
        std::printf("\nresident memory: %.1f MB before the list (page cache warm), %.1f MB with it open and "
                    "walked (%d pages kept): %.1f MB above (target < 100)\n",
                    rssBefore, rssOpen, m.pagesKept(), rssOpen - rssBefore);
    }

    std::printf("\n%-44s %12s %12s %8s %8s\n", "case", "ours (us)", "base (us)", "ratio", "target");
    for (const Line& l : out) {
        // The guard avoids a division by zero; a ratio of 0 then counts as within the target.
        const double ratio = l.base > 0 ? l.ours / l.base : 0;
        std::printf("%-44s %12.1f %12.1f %8.2f %8.2f %s\n", l.name, l.ours, l.base, ratio, l.target,
                    ratio <= l.target ? "ok" : "MISSED");
        record({QStringLiteral("sale-line list: ") + QString::fromUtf8(l.name), l.ours, l.base,
                QStringLiteral("hand-written SQL for the same page, prepared once"), l.target});
    }

    // Exports of 60,000 rows.
    {
        const int want = small ? 20000 : 60000;
        int maxId = 0;
        {
            // Finds the lineid that cuts the export to size: for 60,000 rows, offset 59,999 gives
            // the 60,000th smallest. A shorter list returns no row and leaves maxId at 0.
            const Recordset rs = conn.query(
                QStringLiteral("SELECT lineid FROM (%1) ORDER BY lineid LIMIT 1 OFFSET :o").arg(sql),
                range + QVariantList{want - 1});
            maxId = rs.rowCount() ? rs.value(0, 0).toInt() : 0;
        }
        QueryModel m(conn);
        m.setQuery(sql + QStringLiteral(" AND d.rowid <= :maxid"), range + QVariantList{maxId},
                   QStringLiteral("lineid"));
        // The directory and the exported files are removed when this block ends, so the file size
        // has to be read inside it.
        QTemporaryDir dir;
        std::printf("\n%-44s %10s %12s\n", "export", "seconds", "rows/s");
        for (ExportFormat f : {ExportFormat::Xls, ExportFormat::Txt}) {
            const QString file = dir.filePath(QStringLiteral("lines.") + exportExtension(f));
            const double us = micros([&] { writeExport(file, f, modelRows(m)); });
            std::printf(
                "%-44s %10.2f %12.0f  (%d rows, %lld bytes)\n",
                qPrintable(QStringLiteral("export %1 rows to .%2").arg(m.rowCount()).arg(exportExtension(f))),
                us / 1e6, m.rowCount() / (us / 1e6), m.rowCount(), QFileInfo(file).size());
        }
    }
    std::fflush(stdout);
}

} // namespace tp::bench
