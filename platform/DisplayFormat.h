#pragma once

#include <QString>
#include <QVariant>

namespace tp
{

// Number display patterns in the manner of the classic FormatFloat: one numeric part made
// of "0" (a digit always shown), "#" (a digit shown when needed), "," (thousands) and "."
// between literal text, e.g. "￥0.00", "0.0", "共：0个记录", "#,##0.00". A negative value
// gets "-" in front of the whole text. An empty pattern gives the shortest decimal form.
QString formatNumber(const QString& pattern, double value);

// Display text of a stored value under a pattern: numbers follow the pattern, other values
// show as text; Null shows nothing.
QString formatValue(const QString& pattern, const QVariant& value);

// True for values that hold a number (not text, not Boolean).
bool isNumericValue(const QVariant& value);

} // namespace tp
