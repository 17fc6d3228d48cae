#pragma once

#include "Shop.h"

#include <QDate>

namespace tp::bench
{

// The backup and the restore of the generated shop's database against a plain file copy and a
// quick check of the same file, and the system log viewer over a year of log rows against the
// hand-written statements for the same page. Prints its own table. Adds the year of log rows
// when the shop has fewer. The restore puts the shop's own backup back in place.
void benchAdmin(const Shop& shop, const QDate& today, bool small);
// The system log viewer's cases alone (part of benchAdmin).
void benchLogViewer(const Shop& shop, const QDate& today, bool small);

} // namespace tp::bench
