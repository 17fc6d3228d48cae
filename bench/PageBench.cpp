#define SQLITE_HAS_CODEC 1
#include "PageBench.h"

#include "BenchTools.h"
#include "ListBench.h"

#include "BillQuery.h"
#include "GoodsCatalog.h"
#include "QueryModel.h"

#include <sqlcipher/sqlite3.h>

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
        QStringLiteral("SELECT * FROM (%1) WHERE (%2) %3 (%4) ORDER BY %5 LIMIT %6")
            .arg(l.sql, sortColumns.join(QLatin1Char(',')),
                 descending ? QStringLiteral("<") : QStringLiteral(">"), markers.join(QLatin1Char(',')),
                 l.orderBy)
            .arg(pageSize),
        true,
        QStringLiteral("a seek from the sort values of the row before the page (WHERE (sort columns) > "
                       "(values) LIMIT page)"),
        seekParams};
    for (const Case& c : {cases[0], cases[1], later}) {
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
        out.push_back({QStringLiteral("%1, %2").arg(QString::fromUtf8(l.name), QLatin1String(c.what)), count,
                       median(ours), median(base), c.baseline});
        std::printf("done: %s, %s  ours %.1f  base %.1f\n", l.name, c.what, out.back().ours, out.back().base);
        std::fflush(stdout);
    }
}

} // namespace

void benchPages(const Shop& shop, const QDate& today, bool small)
{
    const int runs = small ? 9 : 7;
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
