#define SQLITE_HAS_CODEC 1
#include "PageBench.h"

#include "BenchTools.h"
#include "ListBench.h"

#include "BillQuery.h"
#include "GoodsCatalog.h"
#include "QueryModel.h"

#include <sqlcipher/sqlite3.h>

#include <malloc.h>

#include <cstdio>
#include <vector>

namespace tp::bench
{

namespace
{

// A list as its window opens it, and its order written by hand.
struct List {
    const char* name;
    QString sql;
    QVariantList params;
    QString key;
    QList<QueryModel::SortKey> order;
    QString orderBy;    // the same order by hand, the key breaking ties
    QString reversedBy; // and reversed
};

struct Line {
    QString name;
    int rows;
    double ours, base;
    QString baseline;
};

// Ours: a model just opened (its count and sums read, no page yet), then the row asked for;
// the baseline: the hand-written page. In turn, the one going first changing every round.
void pageCases(Connection& conn, const List& l, int runs, std::vector<Line>& out)
{
    sqlite3* db = conn.handle();
    int count = 0;
    {
        QueryModel m(conn);
        m.setQuery(l.sql, l.params, l.key, l.order);
        count = m.rowCount();
    }
    const int pageSize = QueryModel(conn).pageSize();
    struct Case {
        const char* what;
        int row;
        QString sql;
        bool afterMiddle = false; // the middle page read first (untimed)
        QString baseline;
        QVariantList params; // empty: the list's own
    };
    const int middle = count / 2;
    const Case cases[] = {
        {"last page",
         count - 1,
         QStringLiteral("SELECT * FROM (%1) ORDER BY %2 LIMIT %3").arg(l.sql, l.reversedBy).arg(pageSize),
         false,
         QStringLiteral("the reversed order's first page (ORDER BY … DESC LIMIT page)"),
         {}},
        {"middle page",
         middle,
         QStringLiteral("SELECT * FROM (%1) ORDER BY %2 LIMIT %3 OFFSET %4")
             .arg(l.sql, l.orderBy)
             .arg(pageSize)
             .arg(middle / pageSize * pageSize),
         false,
         QStringLiteral("LIMIT page OFFSET the middle (nothing read before)"),
         {}},
    };
    // After a first jump to the middle, a page a quarter of the way down: what scrolling far
    // costs once the list has been read that far (for an order no index serves, the model
    // has then read the keys of the whole order). The baseline has what scrolling there gave it
    // too, the sort values of the row before the page, and seeks from them.
    const int quarter = count / 4;
    const int quarterStart = quarter / pageSize * pageSize;
    QStringList sortColumns;
    bool descending = false;
    for (const QString& part : l.orderBy.split(QLatin1Char(','))) {
        QString c = part.trimmed();
        descending = c.endsWith(QLatin1String(" DESC"));
        sortColumns << c.remove(QLatin1String(" DESC")).trimmed();
    }
    QVariantList seekParams = l.params;
    {
        const Recordset rs = conn.query(QStringLiteral("SELECT %1 FROM (%2) ORDER BY %3 LIMIT 1 OFFSET %4")
                                            .arg(sortColumns.join(QLatin1Char(',')), l.sql, l.orderBy)
                                            .arg(qMax(0, quarterStart - 1)),
                                        l.params);
        for (int c = 0; c < sortColumns.size(); ++c)
            seekParams << rs.value(0, c);
    }
    QStringList markers;
    for (int c = 0; c < sortColumns.size(); ++c)
        markers << QStringLiteral(":seek%1").arg(c);
    const Case later{
        "a page a quarter down, after the middle",
        quarter,
        QStringLiteral(
            "SELECT * FROM (%1) WHERE likelihood(%2 %3= :seek0, 0.01) AND (%4) %3 (%5) ORDER BY %6 "
            "LIMIT %7")
            .arg(l.sql, sortColumns.first(), descending ? QStringLiteral("<") : QStringLiteral(">"),
                 sortColumns.join(QLatin1Char(',')), markers.join(QLatin1Char(',')), l.orderBy)
            .arg(pageSize),
        true,
        QStringLiteral("a seek from the sort values of the row before the page (WHERE (sort columns) > "
                       "(values) LIMIT page, the leading column's bound marked narrow so that the index "
                       "range starts at it)"),
        seekParams};
    for (const Case& c : {cases[0], cases[1], later}) {
        const QString name = QStringLiteral("%1, %2").arg(QString::fromUtf8(l.name), QLatin1String(c.what));
        if (!caseWanted(name))
            continue;
        std::vector<double> ours, base;
        for (int i = 0; i < runs; ++i) {
            QueryModel m(conn);
            m.setQuery(l.sql, l.params, l.key, l.order);
            if (c.afterMiddle)
                m.rowValues(middle);
            const auto oursOnce = [&] { m.rowValues(c.row); };
            const auto baseOnce = [&] { stepAll(db, c.sql, c.params.isEmpty() ? l.params : c.params); };
            if (i % 2) {
                ours.push_back(timedMicros(oursOnce));
                base.push_back(timedMicros(baseOnce));
            } else {
                base.push_back(timedMicros(baseOnce));
                ours.push_back(timedMicros(oursOnce));
            }
        }
        out.push_back({name, count, median(ours), median(base), c.baseline});
        std::printf("done: %s, %s  ours %.1f  base %.1f\n", l.name, c.what, out.back().ours, out.back().base);
        std::fflush(stdout);
    }
}

// The resident memory the goods list adds, opened as its window opens it and walked as a person
// walks it: the first page, the last, the middle, a quarter down, then sorted by a column no
// index serves (the sale price) and a far page in that order. Taken with the connection's
// page cache already filled by the same rows (it is the connection's, bounded by its size
// and shared by every list) and the allocator's free memory given back first, so the figure
// is what the list itself holds; the page cache's own growth is printed beside it.
void goodsListMemory(Connection& conn)
{
    const QString name = QStringLiteral("goods list opened and walked, memory added");
    if (!caseWanted(name))
        return;
    const Statement list = goods::goodsListQuery(QString(), QStringLiteral("%"), goods::GoodsState::Active);
    const QString count = QStringLiteral("SELECT count(*), total(saleprice) FROM (%1)").arg(list.sql);
    stepAll(conn.handle(), count, list.params);
    stepAll(conn.handle(), count, list.params);
    const auto cacheMb = [&] {
        int used = 0, high = 0;
        sqlite3_db_status(conn.handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &high, 0);
        return used / 1048576.0;
    };
    malloc_trim(0);
    const double before = residentMb();
    const double cacheBefore = cacheMb();
    double after = 0;
    int pagesKept = 0;
    int rows = 0;
    {
        QueryModel m(conn);
        m.setQuery(list.sql, list.params, QStringLiteral("goodsid"), {{QStringLiteral("goodsid")}});
        const int n = m.rowCount();
        rows = n;
        QStringList steps;
        const auto step = [&](const char* what) {
            steps << QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(residentMb() - before, 0, 'f', 1);
        };
        m.rowValues(0);
        step("first page");
        m.rowValues(n - 1);
        step("last page");
        m.rowValues(n / 2);
        step("middle");
        m.rowValues(n / 4);
        step("a quarter");
        m.setSort(QStringLiteral("saleprice"), Qt::AscendingOrder);
        m.rowValues(0);
        step("sorted by price");
        m.rowValues(n / 3);
        step("a third down in it");
        after = residentMb();
        malloc_trim(0);
        step("the allocator's free memory given back");
        std::printf("goods list walked, MB added after each step: %s\n",
                    qPrintable(steps.join(QStringLiteral(", "))));
        pagesKept = m.pagesKept();
    }
    const double added = after - before;
    std::printf(
        "goods list of %d goods: resident %.1f MB before, %.1f MB open and walked (%d pages kept): %.1f MB "
        "added (target < 30); the page cache grew %.1f MB within it\n",
        rows, before, after, pagesKept, added, cacheMb() - cacheBefore);
    TableCase row{name, added, 0, QStringLiteral("—"), 0, QStringLiteral("MB")};
    row.limit = 30;
    record(row);
}

} // namespace

void benchPages(const Shop& shop, const QDate& today, bool small)
{
    const int runs = small ? 9 : 7;
    goodsListMemory(shop.db);
    const Statement bills = business::billListQuery(
        {business::BillMode::Sale, QDate(1900, 1, 1), QDate(9999, 12, 31), QString(), QString(), 0});
    const tp::Statement goodsList =
        goods::goodsListQuery(QString(), QStringLiteral("%"), goods::GoodsState::Active);
    const List lists[] = {
        {"sale lines of two years",
         saleLinesSql(),
         QVariantList{today.addYears(-2).toString(Qt::ISODate), today.toString(Qt::ISODate)},
         QStringLiteral("lineid"),
         {{QStringLiteral("transdate"), Qt::AscendingOrder}},
         QStringLiteral("transdate, lineid"),
         QStringLiteral("transdate DESC, lineid DESC")},
        {"bill list \"所有\"",
         bills.sql,
         bills.params,
         QStringLiteral("transcode"),
         {{QStringLiteral("transdate"), Qt::DescendingOrder}},
         QStringLiteral("transdate DESC, transcode DESC"),
         QStringLiteral("transdate, transcode")},
        {"goods list, every category",
         goodsList.sql,
         goodsList.params,
         QStringLiteral("goodsid"),
         {{QStringLiteral("goodsid"), Qt::AscendingOrder}},
         QStringLiteral("goodsid"),
         QStringLiteral("goodsid DESC")},
    };
    std::vector<Line> out;
    for (const List& l : lists)
        pageCases(shop.db, l, runs, out);

    std::printf("\n%-44s %10s %12s %12s %8s %8s\n", "case (medians, us)", "rows", "ours", "base", "ratio",
                "target");
    for (const Line& l : out) {
        const double ratio = l.base > 0 ? l.ours / l.base : 0;
        std::printf("%-44s %10d %12.1f %12.1f %8.2f %8.2f %s\n", qPrintable(l.name), l.rows, l.ours, l.base,
                    ratio, 2.0, ratio <= 2.0 ? "ok" : "MISSED");
        record({l.name, l.ours, l.base, l.baseline, 2.0});
    }
    std::fflush(stdout);
}

} // namespace tp::bench
