#pragma once

#include <QString>
#include <QVector>

namespace tp::pos
{

// One line of the cashier's cart. Money fields hold Currency values (4 decimals).
struct SaleLine {
    QString goodsid;
    QString goodsname;
    QString unit;
    QString spec;
    double saleprice = 0;   // list or promotion price; 0 on a gift line
    double rebate = 1;      // 1 = no discount, 0.9 = ten per cent off
    double amount = 0;      // quantity
    double totalmoney = 0;  // reprice x amount rounded to iXSW decimals; 0 on a gift line
    double inprice = 0;     // cost price when the line was entered
    bool isIngoods = false; // stock goods: checked against the stock at checkout
    bool isFree = false;    // gift line
    double reprice = 0;     // discounted unit price
    int integral = 0;       // points per unit: >0 fixed, -1 none, 0 by amount
    double lowestprice = 0; // lowest allowed unit price; 0 none
};

// The cart: sale lines in the order they were entered.
class SaleCart
{
public:
    const QVector<SaleLine>& lines() const { return m_lines; }
    int count() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.isEmpty(); }
    const SaleLine& at(int row) const { return m_lines.at(row); }
    SaleLine& line(int row) { return m_lines[row]; }

    int append(const SaleLine& line);
    void removeAt(int row);
    void clear() { m_lines.clear(); }
    // Row of the first line of that goods item, -1 when there is none.
    int findGoods(const QString& goodsid) const;

    // The bill total: the sum of the lines' totalmoney.
    double billTotal() const;
    double totalAmount() const;

private:
    QVector<SaleLine> m_lines;
};

} // namespace tp::pos
