#pragma once

#include "Shop.h"

#include <QDate>

namespace tp::bench
{

// The member moves and points on the generated shop: the member list's filters of members
// without and with sales in a month and in a year (count, sums and first page), the search
// of the manual points change, one member's points history, and the card change of the
// busiest member; each beside the best hand-written SQL for the same result. Prints its own
// table. The card change is undone by the next run, so the shop keeps its ids.
void benchMoves(const Shop& shop, const QDate& today, bool small);

} // namespace tp::bench
