#pragma once

#include "Shop.h"

#include <QDate>

namespace tp::bench
{

// The stock lists and the stock-takings on the generated shop: the current stock of every
// goods item and of one category, the stock warnings (count, sums and first page of each), the
// load of the stock-taking of all goods, its save with every goods item changed, and the
// stock-taking query over a year; each beside the hand-written SQL for the same result.
// Prints its own table. The saved stock-takings are removed again.
void benchStock(Shop& shop, const QDate& today, bool small);

} // namespace tp::bench
