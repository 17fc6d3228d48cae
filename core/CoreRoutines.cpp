/*
 * Works out stock cover, rounding, average purchase cost and member levels from the database and
 * writes back only a member's level. The cost path reads stock and cost price in one query, then
 * hands them to a pure calculation that a caller holding those figures can use directly. Overloads
 * without a connection run the same rules on the data module's connection.
 */
#include "CoreRoutines.h"
#include "Connection.h"
#include "QueryRoutines.h"

#include <cmath>

bool CheckStockQty(tp::Connection& db, const QString& goodsId, double& stock, double need)
{
    const tp::Recordset rs = tp::openQuery(
        db,
        QStringLiteral("select T2.goodsid as goodsid, ifnull(sum(T2.num),0) as sumnum from transdetail T2 "
                       "inner join transinfo T3 on T2.transcode=T3.transcode where T2.goodsid=:gid "
                       "group by T2.goodsid"),
        {goodsId});
    // An item without lines forms no group, so even a need of 0 answers false here.
    if (!rs)
        return false;
    stock = rs.num(QStringLiteral("sumnum"));
    // Rounding the difference absorbs binary noise: stock 0.3 against a need of 0.1 + 0.2 differs
    // by about -5.6e-17, which counts as 0 and passes.
    return tp::roundDecimal(stock - need, 6) >= 0;
}

double RoundFloat(int digits, double value)
{
    if (value == 0.0 || digits < 0)
        return value;
    // Work on the decimal value, so 100 * 0.55 counts as 55 and not 55.000000000000007.
    const double v = tp::roundDecimal(value, 12);
    if (digits == 0) {
        const double ip = std::trunc(v);
        if (v != ip)
            return ip + 1;
        return v;
    }
    return tp::roundDecimal(v, digits);
}

double averageCostPrice(double stock, double cost, double quantity, double amount)
{
    const double t = tp::roundDecimal(stock + quantity, 6);
    // A quantity of 0 makes this infinite or NaN; the check at the end then answers the current
    // cost.
    double result = RoundFloat(5, amount / quantity);
    // Without stock before, the purchase's own price.
    if (tp::roundDecimal(stock, 6) != 0) {
        // Stock still below zero keeps the cost. Stock 10 at cost 2 plus 10 bought for 40 gives
        // (20 + 40) / 20 = 3. Where no branch applies, the purchase's own price stays: stock -5
        // plus 8 for 16 gives 2.
        if (t < 0)
            result = cost;
        else if (t > 0 && t < quantity && tp::isZeroMoney(amount))
            result = RoundFloat(5, cost / t);
        else if (t > 0 && t > quantity && !tp::isZeroMoney(amount))
            result = RoundFloat(5, (stock * cost + amount) / t);
    }
    if (!std::isfinite(result) || result < 0)
        return cost;
    return result;
}

GoodsStockCost readGoodsStockCost(tp::Connection& db, const QString& goodsId)
{
    // The left join from a one-row select yields a row even when the goods row is gone. Both :gid
    // markers share one name and so take one value.
    const tp::Recordset rs =
        db.query(QStringLiteral("select G.goodsid is not null as known, ifnull(G.costprice,0) as costprice, "
                                "(select ifnull(sum(T2.num),0) from transdetail T2 inner join transinfo T3 "
                                "on T2.transcode=T3.transcode where T2.goodsid=:gid) as gnum "
                                "from (select 1) left join goodsinfo G on G.goodsid=:gid"),
                 {goodsId});
    return {rs.flag(QStringLiteral("known")), rs.num(QStringLiteral("gnum")),
            rs.num(QStringLiteral("costprice"))};
}

double CalcAvgCostPrice(tp::Connection& db, const QString& goodsId, double quantity, double amount)
{
    // Called inside the writes of a document: a failing read raises (the write rolls back), it
    // never answers a cost made up without the stock.
    const GoodsStockCost s = readGoodsStockCost(db, goodsId);
    if (!s.known)
        return RoundFloat(5, amount / quantity);
    return averageCostPrice(s.stock, s.cost, quantity, amount);
}

void UpdateMemberLevel(tp::Connection& db, const QString& memberId)
{
    const tp::Recordset m = tp::openQuery(
        db, QStringLiteral("select mlid,integral,autoupdate from memberinfo where memid=:cid"), {memberId});
    if (!m || !m.flag(QStringLiteral("autoupdate")))
        return;
    const double points = m.num(QStringLiteral("integral"));
    // The highest threshold reached wins, the lowest levelid on a tie: with thresholds 0, 100 and
    // 500, 250 points pick 100. The current level is not compared, so fewer points can also lower
    // it.
    const tp::Recordset lv =
        tp::openQuery(db,
                      QStringLiteral("select levelid,updatepoint from memlevel where updatepoint<=:pts "
                                     "order by updatepoint desc, levelid limit 1"),
                      {points});
    if (!lv)
        return;
    tp::execQuery(db, QStringLiteral("update memberinfo set mlid=:lid where memid=:cid"),
                  {lv.str(QStringLiteral("levelid")), memberId});
}

bool CheckStockQty(const QString& goodsId, double& stock, double need)
{
    return CheckStockQty(tp::dataModuleConnection(), goodsId, stock, need);
}

double CalcAvgCostPrice(const QString& goodsId, double quantity, double amount)
{
    // Outside a write a failed read answers the new lines' own price.
    try {
        return CalcAvgCostPrice(tp::dataModuleConnection(), goodsId, quantity, amount);
    } catch (const std::exception&) {
        const double r = RoundFloat(5, amount / quantity);
        return std::isfinite(r) ? r : 0.0;
    }
}

void UpdateMemberLevel(const QString& memberId)
{
    UpdateMemberLevel(tp::dataModuleConnection(), memberId);
}
