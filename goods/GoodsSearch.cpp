#include "GoodsSearch.h"

#include "CategorySubtree.h"
#include "SearchText.h"

#include "Connection.h"
#include "GoodsIndex.h"
#include "QueryRoutines.h"
#include "Shop.h"

#include <QSet>
#include <functional>

namespace tp::goods
{

namespace
{

// The part of a search after "where", with its values.
struct Filter {
    QString where;
    QVariantList params;
};

QString restrictions(const GoodsSearchOptions& options)
{
    return options.stockOnly ? QStringLiteral(" and T1.isingoods=1") : QString();
}

Filter categoryFilter(const QString& categoryId, bool withSubcategories, const GoodsSearchOptions& options)
{
    const tp::Statement c = categoryCondition(QStringLiteral("T1.gcid"), categoryId, withSubcategories);
    return {c.sql + QStringLiteral(" and ifnull(T1.isstop,0)=:st") + restrictions(options),
            c.params + QVariantList{false}};
}

Statement pageQuery(const Filter& f, int limit)
{
    return {QStringLiteral("select T1.* from goodsinfo T1 where ") + f.where +
                QStringLiteral(" order by T1.goodsid limit :lim"),
            f.params + QVariantList{limit}};
}

int countMatches(tp::Connection& db, const Filter& f)
{
    const tp::Recordset rs = tp::openQuery(
        db, QStringLiteral("select count(*) as cnt from goodsinfo T1 where ") + f.where, f.params);
    return rs ? int(rs.integer(QStringLiteral("cnt"))) : 0;
}

// The rows of the given goods, in id order.
tp::Recordset goodsRows(tp::Connection& db, const QStringList& ids)
{
    if (ids.isEmpty())
        return {};
    QStringList markers;
    QVariantList params;
    for (int i = 0; i < ids.size(); ++i) {
        markers << QStringLiteral(":g%1").arg(i);
        params << ids.at(i);
    }
    return tp::openQuery(db,
                         QStringLiteral("select T1.* from goodsinfo T1 where T1.goodsid in (") +
                             markers.join(QLatin1Char(',')) + QStringLiteral(") order by T1.goodsid"),
                         params);
}

// A page of the matches in id order and the count of all, for `want` rows.
struct Page {
    tp::Recordset rows;
    int total = 0;
};
using PageSource = std::function<Page(int want)>;

PageSource filterPages(tp::Connection& db, const Filter& filter)
{
    return [&db, filter](int want) {
        const Statement page = pageQuery(filter, want);
        Page p;
        p.rows = tp::openQuery(db, page.sql, page.params);
        p.total = p.rows.rowCount() < want ? p.rows.rowCount() : countMatches(db, filter);
        return p;
    };
}

// A typed text: the ids and the count from the goods index, then the rows of the page.
PageSource textPages(tp::Connection& db, const QString& text, const GoodsSearchOptions& options)
{
    return [&db, text, options](int want) {
        const GoodsIdMatch m = matchGoods(
            db, text, options.stockOnly ? GoodsFilter::NotStoppedStock : GoodsFilter::NotStopped, want, true);
        return Page{goodsRows(db, m.ids), m.total};
    };
}

// The first rows of the matches, led by the exact matches when there is such a query; only
// the rows shown are read, and the stock only of them.
GoodsSearchResult runSearch(tp::Connection& db, const PageSource& pages, const Statement* exact,
                            const GoodsSearchOptions& options)
{
    GoodsSearchResult result;
    const int limit = qMax(1, options.limit);

    const tp::Recordset leading = exact ? tp::openQuery(db, exact->sql, exact->params) : tp::Recordset();
    // Enough rows that the exact matches read again still leave a full page.
    const int want = limit + leading.rowCount();
    const Page page = pages(want);
    const tp::Recordset& rest = page.rows;
    result.total = page.total;
    if (result.total == 0)
        return result;

    const tp::Recordset& shape = rest ? rest : leading;
    QStringList fields = shape.fieldNames();
    const int idCol = shape.fieldIndex(QStringLiteral("goodsid"));
    QVector<QVariantList> rows = tp::mergeRowsById(leading, rest, QStringLiteral("goodsid"), limit);

    if (options.withStock) {
        QStringList ids;
        for (const QVariantList& row : rows)
            ids << row.at(idCol).toString();
        const QHash<QString, double> stock = goodsStock(db, ids);
        const int stockCol = shape.fieldIndex(QStringLiteral("isingoods"));
        for (QVariantList& row : rows) {
            // Goods that are not kept in stock always show 0.
            const bool kept = tp::variantFlag(row.at(stockCol));
            row << (kept ? stock.value(row.at(idCol).toString(), 0.0) : 0.0);
        }
        fields << QStringLiteral("sumnum");
    }
    result.rows = tp::Recordset(fields, std::move(rows));
    return result;
}

} // namespace

Statement textMatchQuery(const QString& text, const GoodsSearchOptions& options)
{
    // What answers when the goods index cannot (a wildcard in the text, not built yet).
    const QString pattern = containsPattern(text);
    return {goodsMatchStatement(options.stockOnly ? GoodsFilter::NotStoppedStock : GoodsFilter::NotStopped),
            {pattern, pattern, pattern, pattern, pattern, qMax(1, options.limit)}};
}

Statement exactMatchQuery(const QString& text, const GoodsSearchOptions& options)
{
    // Each term reads through an index: the key, the barcode, the short code and the name.
    return {QStringLiteral("select T1.* from goodsinfo T1 where (T1.goodsid=:gid or T1.barcode=:bc or "
                           "T1.gjianma=:jm collate nocase or T1.goodsname=:gn) and ifnull(T1.isstop,0)=:st") +
                restrictions(options) + QStringLiteral(" order by T1.goodsid limit :lim"),
            {text, text, text, text, false, qMax(1, options.limit)}};
}

Statement categoryQuery(const QString& categoryId, bool withSubcategories, const GoodsSearchOptions& options)
{
    return pageQuery(categoryFilter(categoryId, withSubcategories, options), qMax(1, options.limit));
}

Statement stockQuery(const QStringList& goodsIds)
{
    QStringList markers;
    QVariantList params;
    for (int i = 0; i < goodsIds.size(); ++i) {
        markers << QStringLiteral(":g%1").arg(i);
        params << goodsIds.at(i);
    }
    // Only lines whose document exists count.
    return {QStringLiteral("select T2.goodsid as goodsid, sum(T2.num) as sumnum from transdetail T2 "
                           "inner join transinfo T3 on T2.transcode=T3.transcode where T2.goodsid in (") +
                markers.join(QLatin1Char(',')) + QStringLiteral(") group by T2.goodsid"),
            params};
}

QHash<QString, double> goodsStock(tp::Connection& db, const QStringList& goodsIds)
{
    QHash<QString, QString> given; // folded id -> id as given
    for (const QString& id : goodsIds)
        given.insert(tp::nocaseKey(id), id);

    QHash<QString, double> out;
    constexpr int chunk = 400; // well below the limit of markers in one statement
    for (int from = 0; from < goodsIds.size(); from += chunk) {
        const Statement q = stockQuery(goodsIds.mid(from, chunk));
        const tp::Recordset rs = tp::openQuery(db, q.sql, q.params);
        for (rs.first(); !rs.eof(); rs.next()) {
            const QString id = given.value(tp::nocaseKey(rs.str(QStringLiteral("goodsid"))));
            if (!id.isEmpty())
                out.insert(id, tp::roundDecimal(rs.num(QStringLiteral("sumnum")), 6));
        }
    }
    return out;
}

GoodsSearchResult searchGoodsByText(tp::Connection& db, const QString& text,
                                    const GoodsSearchOptions& options)
{
    if (text.isEmpty())
        return runSearch(db, textPages(db, text, options), nullptr, options);
    const Statement exact = exactMatchQuery(text, options);
    return runSearch(db, textPages(db, text, options), &exact, options);
}

GoodsSearchResult searchGoodsByCategory(tp::Connection& db, const QString& categoryId, bool withSubcategories,
                                        const GoodsSearchOptions& options)
{
    return runSearch(db, filterPages(db, categoryFilter(categoryId, withSubcategories, options)), nullptr,
                     options);
}

} // namespace tp::goods
