#pragma once

#include "NumberFormat.h"

#include <QString>
#include <QVariant>

namespace tp
{

// Display text of a stored value under a pattern: numbers follow the pattern (formatNumber),
// other values show as text; Null shows nothing.
QString formatValue(const QString& pattern, const QVariant& value);

// True for values that hold a number (not text, not Boolean).
bool isNumericValue(const QVariant& value);

} // namespace tp
