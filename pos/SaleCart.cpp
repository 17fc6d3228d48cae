/*
 * Keeps the sale lines in entry order and works out lookups and totals from them on demand, so no
 * stored total can go stale.
 */
#include "SaleCart.h"

#include "Connection.h"

namespace tp::pos
{

int SaleCart::append(const SaleLine& line)
{
    m_lines.append(line);
    return count() - 1;
}

void SaleCart::removeAt(int row)
{
    if (row >= 0 && row < count())
        m_lines.removeAt(row);
}

int SaleCart::findGoods(const QString& goodsid) const
{
    for (int i = 0; i < count(); ++i)
        if (m_lines.at(i).goodsid == goodsid)
            return i;
    return -1;
}

double SaleCart::billTotal() const
{
    double sum = 0;
    for (const SaleLine& l : m_lines)
        sum += l.totalmoney;
    // Rounded once, on the finished sum, to clear binary noise from adding doubles.
    return tp::roundMoney(sum);
}

double SaleCart::totalAmount() const
{
    double sum = 0;
    for (const SaleLine& l : m_lines)
        sum += l.amount;
    return tp::roundDecimal(sum, 6);
}

} // namespace tp::pos
