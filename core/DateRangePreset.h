#pragma once

#include <QDate>

namespace tp
{

// The preset lists beside a pair of date pickers: the full list ("当天", "当月", "上月",
// "当年", "上年", "所有") and the monthly list, the same without "当天".
enum class PresetList { Full, Monthly };

// What a preset puts into the pickers. A preset never queries: the form's query button does.
struct DateRange {
    QDate from;
    QDate to;
    bool enabled = true; // false for "所有": both pickers disabled
};

// The pickers' dates and state for the preset at `index` of the list, on the day `today`.
// An index that names no preset (-1, none selected) keeps `current`'s dates and enables the
// pickers.
DateRange ApplyDateRangePreset(const QDate& today, int index, PresetList list, const DateRange& current = {});

} // namespace tp
