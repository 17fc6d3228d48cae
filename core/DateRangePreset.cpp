#include "DateRangePreset.h"

namespace tp
{

namespace
{

QDate firstOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}
QDate lastOfMonth(const QDate& d)
{
    return QDate(d.year(), d.month(), d.daysInMonth());
}

} // namespace

DateRange ApplyDateRangePreset(const QDate& today, int index, PresetList list, const DateRange& current)
{
    // The monthly list has no "当天": its indexes stand one lower.
    const int preset = list == PresetList::Monthly && index >= 0 ? index + 1 : index;
    DateRange r = current;
    r.enabled = preset != 5;
    switch (preset) {
    case 0: // 当天
        r.from = today;
        r.to = today;
        break;
    case 1: // 当月
        r.from = firstOfMonth(today);
        r.to = lastOfMonth(today);
        break;
    case 2: { // 上月: one calendar month back, the day clamped to the shorter month
        const QDate p = today.addMonths(-1);
        r.from = firstOfMonth(p);
        r.to = lastOfMonth(p);
        break;
    }
    case 3: // 当年
        r.from = QDate(today.year(), 1, 1);
        r.to = QDate(today.year(), 12, 31);
        break;
    case 4: { // 上年
        const int year = today.addMonths(-12).year();
        r.from = QDate(year, 1, 1);
        r.to = QDate(year, 12, 31);
        break;
    }
    case 5: // 所有
        r.from = QDate(1900, 1, 1);
        r.to = QDate(9999, 12, 31);
        break;
    default:
        break;
    }
    return r;
}

} // namespace tp
