#pragma once

#include "Shop.h"

#include <QDate>

namespace tp::bench
{

// The bill query and the business statistics on the generated shop: the bill list of a
// month and of every date (count, sums and first page), the lines of one bill, one deletion,
// and the statistics by day and by month; each beside the best hand-written SQL for the same
// result. Prints its own table. The deletions remove a few of the oldest bills.
void benchBills(const Shop& shop, const QDate& today, bool small);

} // namespace tp::bench
