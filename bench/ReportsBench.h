#pragma once

#include "Shop.h"

#include <QDate>

namespace tp::bench
{

// The reports on the generated shop, each for the last month and for "所有": recharges, goods
// sales and purchase summaries, sales details, exchanges, the goods summary (the window's
// first query, which sums the history, and a later one), operator takings and pay modes with
// their details. Ours is the window's work (the statement, the count and sums, the first page);
// beside it the best hand-written SQL for the same result, read in one pass. Prints its own
// table.
void benchReports(const Shop& shop, const QDate& today, bool small);

// What the reports read that the generated shop lacks: the exchange goods of its exchanges.
void addReportData(Connection& db);

} // namespace tp::bench
