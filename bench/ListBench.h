#pragma once

#include <QDate>
#include <QString>

namespace tp
{
class Connection;
}

namespace tp::bench
{

// The sale lines of two years before `today` as a list window shows them (the query model's
// SQL, with :from and :to).
const QString& saleLinesSql();

// Lists at scale on the generated shop: opening the sale lines of two years, a jump to the
// last row, a sort by amount, the memory with the list open, exports of 60,000 rows; each
// beside the same work done by hand. Prints its own table.
void benchLists(Connection& conn, const QDate& today, bool small);

} // namespace tp::bench
