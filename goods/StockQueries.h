#pragma once

#include "Statement.h"

#include <QDate>
#include <QString>

namespace tp::goods
{

// Stock is the sum of the document lines (transdetail.num) of a goods item whose document
// header exists; there is no stock table. These are the statements of the stock lists; each
// has no ORDER BY and names a key field unique per row (for tp::QueryModel).

// The summed lines of every goods item that has any (goodsid, sumnum), counting only lines
// whose document exists.
QString stockSumsStatement();

// What a search text matches: "%" + the trimmed text + "%" (a "%" or "_" typed in it acts as
// a wildcard).
QString searchPattern(const QString& text);

// The current stock's filter, in the order of its drop-down.
enum class StockFilter { Positive = 0, Zero = 1, Negative = 2, All = 3 };

// The current stock of the stock goods (isingoods = 1) that have at least one line and whose
// category row exists: goodsid, sumnum, category, goodsname, unit, barcode, spec, kcmoney
// (sumnum x costprice), costprice. An empty category id is every category; otherwise the
// category alone, or with `withSubcategories` also every category below it. Key: goodsid.
tp::Statement currentStockQuery(const QString& search, const QString& categoryId, bool withSubcategories,
                                StockFilter filter);

// The warning kinds, in the order of their drop-down.
enum class WarningKind { Low = 0, High = 1 };
QString warningKindText(WarningKind kind);   // "告急预警" / "超限预警"
QString warningLimitTitle(WarningKind kind); // "库存下限" / "库存上限"

// The stock goods whose stock has reached the kind's limit (lower: stock <= minnum, upper:
// stock >= maxnum; a limit of 0 or less switches the warning off), a goods item without lines
// counting 0: every column of goodsinfo, sumnum, category and yjsl (the limit). The category
// always takes its sub-categories. Key: goodsid.
tp::Statement stockWarningQuery(const QString& search, const QString& categoryId, WarningKind kind);

// The lines of the stock-taking documents (numbers beginning with "PD") dated from..to (the
// first ten characters of transdate), of goods that still exist, whose goods id, name, short
// code, barcode or document number is like `pattern`: remark, transtype, goodsname, unit,
// transdate (the day), every column of the line, summoney (-nmoney) and lineid (the line's
// rowid, the key).
tp::Statement stockTakingQuery(const QDate& from, const QDate& to, const QString& pattern);

} // namespace tp::goods
