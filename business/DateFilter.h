#pragma once

#include <QDate>
#include <QString>

namespace tp::business
{

// A filter on the first `width` characters of a date text (10: the day, 7: the month):
// `first`/`last` are the bounds of that prefix, and lo <= date < hi a range on the whole
// text that every date whose prefix lies in first..last meets, so an index on the date can
// serve the filter while the prefix comparison keeps the rows exactly the same.
struct DayRange {
    QString first;
    QString last;
    QString lo;
    QString hi;
};

DayRange dayRange(const QDate& from, const QDate& to, int width);

// Whether the days from..to take in every day a date text can name (the choice "所有", from
// 1900-01-01 to 9999-12-31): the date filter then keeps nearly every row, and a walk of the
// date index over all of them costs a lookup of each row that a scan does not.
bool spansEveryDay(const QDate& from, const QDate& to);

} // namespace tp::business
