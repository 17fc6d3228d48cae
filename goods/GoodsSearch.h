#pragma once

#include "Connection.h"
#include "Recordset.h"
#include "Statement.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace tp::goods
{

// The goods picker shows at most this many rows of a search; the count of every match is
// shown beside them, so the clerk types more of the text to narrow a long list down.
constexpr int kPickerRows = 200;

struct GoodsSearchOptions {
    bool stockOnly = false; // stock goods (isingoods = 1) only
    bool withStock = true;  // add the stock quantity `sumnum` to each row
    int limit = kPickerRows;
};

struct GoodsSearchResult {
    // Every column of goodsinfo, plus sumnum with withStock; null when nothing matched.
    // Goods whose id, barcode, short code or name equals the text come first, then the
    // other matches by id.
    tp::Recordset rows;
    int total = 0; // every match, also those beyond the rows shown
    bool truncated() const { return total > rows.rowCount(); }
};

// Goods that are not stopped whose id, name, short code, barcode or spec contains the text
// (compared as LIKE does: "%" and "_" in the text are wildcards, letters without regard to case).
GoodsSearchResult searchGoodsByText(tp::Connection& db, const QString& text,
                                    const GoodsSearchOptions& options = {});

// Goods that are not stopped in a category: with withSubcategories also those of every
// category below it (their ids begin with its id).
GoodsSearchResult searchGoodsByCategory(tp::Connection& db, const QString& categoryId, bool withSubcategories,
                                        const GoodsSearchOptions& options = {});

// Stock of the given goods: the sum of their document lines that belong to an existing
// document, in one grouped query. Keys are the ids as given; goods without lines are absent.
QHash<QString, double> goodsStock(tp::Connection& db, const QStringList& goodsIds);

// The statements behind the searches (the query plans are checked against them).
Statement textMatchQuery(const QString& text, const GoodsSearchOptions& options);
Statement exactMatchQuery(const QString& text, const GoodsSearchOptions& options);
Statement categoryQuery(const QString& categoryId, bool withSubcategories, const GoodsSearchOptions& options);
Statement stockQuery(const QStringList& goodsIds);

} // namespace tp::goods
