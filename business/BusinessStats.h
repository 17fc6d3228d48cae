#pragma once

#include "BillQuery.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace tp::business
{

// Business statistics per day ("YYYY-MM-DD") or per month ("YYYY-MM"): one row per period
// that has a sale, return, purchase, purchase return, sale line, income or expense, or
// recharge, with the columns transdate, cg, ct, xs, xt, inmoney, outmoney, yh, cb, cz, fc,
// ml, ly, sml and qk. The range is applied to each source before grouping; the periods are
// those of the days from..to (for months, of the months they fall in).
enum class StatsPeriod { Day, Month };
Statement businessStatsQuery(StatsPeriod period, const QDate& from, const QDate& to);

// The report's variables: "报表名称", "开始日期", "结束日期", "日月", answered for the tab
// that prints (its own pickers' dates); names compared without regard to case.
QVariant businessStatsPrintValue(StatsPeriod period, const QDate& from, const QDate& to, const QString& name);

} // namespace tp::business
