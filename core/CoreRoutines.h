#pragma once

#include <QString>

namespace tp
{
class Connection;
}

// Business rules shared by several windows.

// True when the stock of the goods item covers the needed quantity. Stock is set to the sum
// of the item's document lines; it is left as the caller set it when the item has none.
bool CheckStockQty(tp::Connection& db, const QString& goodsId, double& stock, double need);
bool CheckStockQty(const QString& goodsId, double& stock, double need); // on the data module

// A goods item's stock (the sum of its document lines, also where its goods row is gone) and
// cost price, in one read; `known`: the goods row exists. A failed read raises DbError.
struct GoodsStockCost {
    bool known = false;
    double stock = 0;
    double cost = 0;
};
GoodsStockCost readGoodsStockCost(tp::Connection& db, const QString& goodsId);

// Moving-average cost price per unit after a purchase of `quantity` for `amount`.
// Never negative: where the average would fall below 0 the current cost stays. A failed read
// raises DbError (inside a document's writes, the save rolls back); the data module's version
// answers amount / quantity instead.
double CalcAvgCostPrice(tp::Connection& db, const QString& goodsId, double quantity, double amount);
double CalcAvgCostPrice(const QString& goodsId, double quantity, double amount); // on the data module
// The same from the stock and cost price before the purchase, read by the caller.
double averageCostPrice(double stock, double cost, double quantity, double amount);

// Rounds to `digits` decimals half away from zero on the decimal value. With 0 digits
// any fractional part rounds up (2.1 -> 3, -2.5 -> -1). Negative digits or 0 leave the value.
double RoundFloat(int digits, double value);

// Moves a member with the automatic-level flag to the highest level its points reach.
void UpdateMemberLevel(tp::Connection& db, const QString& memberId);
void UpdateMemberLevel(const QString& memberId); // on the data module
