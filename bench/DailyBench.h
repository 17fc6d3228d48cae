#pragma once

#include <QDate>

namespace tp
{
struct Shop;
}

namespace tp::bench
{

// The daily business on the generated shop: the open-document lists of receivables and
// payables, the lump-sum find and a month of the income and expense query, each beside the
// best hand-written SQL for the same result. Prints its own table.
void benchDaily(const Shop& shop, const QDate& today, bool small);

} // namespace tp::bench
