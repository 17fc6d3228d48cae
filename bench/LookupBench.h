#pragma once

#include "Shop.h"

#include <QString>

namespace tp::bench
{

// The typed lookups that go through the in-memory indexes, on the generated shop: the
// cashier's member lookup (warm, and the first lookups after a start, while the index builds
// and right after), and the purchase window's goods entry, each beside the same answer from
// the rows held in memory and scanned with memmem; the indexes' build time and memory.
// Prints its own table. `key` opens the shop's database a second time.
void benchLookups(const Shop& shop, const QString& key, bool small);

} // namespace tp::bench
