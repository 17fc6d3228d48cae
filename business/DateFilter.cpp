#include "DateFilter.h"

namespace tp::business
{

DayRange dayRange(const QDate& from, const QDate& to, int width)
{
    const QString format = width == 7 ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd");
    DayRange r;
    r.first = from.toString(format);
    r.last = to.toString(format);
    r.lo = r.first;
    // Every text that starts with `last` sorts below `last` followed by the highest code point.
    r.hi = r.last + QString::fromUcs4(U"\U0010FFFF");
    return r;
}

bool spansEveryDay(const QDate& from, const QDate& to)
{
    return from <= QDate(1900, 1, 1) && to >= QDate(9999, 12, 31);
}

} // namespace tp::business
