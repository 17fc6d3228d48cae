#pragma once

#include "Shop.h"

#include <QDate>

namespace tp::bench
{

// The last page and a middle page of the long lists as their windows open them (the sale
// lines of two years, the "所有" bill list, the goods list), each beside the best
// hand-written statement for that page: the reversed order's first rows for the last page,
// the order's OFFSET from the nearer end for the middle. Prints its own table.
void benchPages(const Shop& shop, const QDate& today, bool small);

} // namespace tp::bench
