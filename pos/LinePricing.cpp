/*
 * Prices cart lines for a member, both when goods are added and when the member changes.
 * priceNewLine() builds a line from a goods row, while repriceCart() gathers the goods ids, loads
 * their current facts in blocks and passes each line to repriceLine(). Both paths take the
 * discount from lineRebate(), so a rule changed there affects new and existing lines alike. Unit
 * prices are rounded before the total is formed from them.
 */
#include "LinePricing.h"

#include "Clock.h"
#include "Connection.h"
#include "CoreRoutines.h"
#include "QueryRoutines.h"
#include "Recordset.h"

#include <QSet>
#include <cmath>

namespace tp::pos
{

PricingRules PricingRules::fromSettings(const tp::Settings& settings)
{
    PricingRules r;
    r.bMoneyDZ = settings.bMoneyDZ;
    r.dMoneyDZ = settings.dMoneyDZ;
    r.iXSW = settings.iXSW;
    return r;
}

double PricingRules::round(double value) const
{
    return tp::roundMoney(RoundFloat(iXSW, value));
}

// The tests run in order and the first that applies settles the rebate, so special goods stay at 1
// even under a promotion that allows the member's discount.
double lineRebate(const PricingRules& rules, bool special, double saleprice, bool hasPromotion,
                  bool promoIsRebate, const MemberRebates& member)
{
    if (special)
        return 1.0;
    // Strictly below: with a threshold of 5, a price of 4.99 gets no discount and 5.00 may. The
    // price tested is the line's own, which is the promotion price when one applies.
    if (rules.bMoneyDZ && tp::roundMoney(saleprice - rules.dMoneyDZ) < 0)
        return 1.0;
    if (hasPromotion && !promoIsRebate)
        return 1.0;
    return member.best();
}

SaleLine priceNewLine(const GoodsForSale& goods, const MemberRebates& member, const PricingRules& rules)
{
    SaleLine line;
    line.goodsid = goods.goodsid;
    line.goodsname = goods.goodsname;
    line.unit = goods.unit;
    line.spec = goods.spec;
    line.inprice = tp::roundMoney(goods.costprice);
    line.isIngoods = goods.isingoods;
    line.isFree = false;
    line.integral = goods.integral;
    line.saleprice = tp::roundMoney(goods.hasPromotion ? goods.actionprice : goods.saleprice);
    line.rebate =
        lineRebate(rules, goods.istjgoods, line.saleprice, goods.hasPromotion, goods.isrebate, member);
    line.reprice = rules.round(line.saleprice * line.rebate);
    // The lowest price binds only outside a promotion; under one, lowestprice keeps its default.
    // Price 10 at rebate 0.8 with a lowest price of 9 first gives 8.00, then is lifted to 9.00 and
    // the rebate becomes 0.9, so the line shows the discount really given. A lowest price of 0
    // means there is none.
    if (!goods.hasPromotion) {
        line.lowestprice = tp::roundMoney(goods.saleprice3);
        if (!tp::isZeroMoney(goods.saleprice3) && tp::roundMoney(line.reprice - goods.saleprice3) < 0) {
            line.reprice = tp::roundMoney(goods.saleprice3);
            const double divisor = tp::isZeroMoney(line.saleprice) ? 1.0 : line.saleprice;
            line.rebate = RoundFloat(2, goods.saleprice3 / divisor);
        }
    }
    line.amount = 1;
    line.totalmoney = rules.round(line.reprice * 1);
    return line;
}

// Starts again from saleprice rather than from the previous discounted price, so changing members
// repeatedly does not pile up discounts. The total needs the new reprice and therefore comes last.
void repriceLine(SaleLine& line, const RepriceInfo& info, const MemberRebates& member,
                 const PricingRules& rules)
{
    line.rebate = lineRebate(rules, info.istjgoods, line.saleprice, info.hasPromotion, info.isrebate, member);
    line.reprice = rules.round(line.saleprice * line.rebate);
    line.totalmoney = rules.round(line.amount * line.reprice);
}

// The left join keeps goods without a promotion, whose promotion columns are then null. The inner
// select yields at most one id, so overlapping promotions cannot return a goods item twice. Both
// end dates count as promotion days.
QString goodsWithPromotionSelect()
{
    // The promotion is the first of today's rows (lowest id), as the promotion list returns them.
    return QStringLiteral(
        "select G.goodsid as goodsid, G.goodsname as goodsname, G.unit as unit, G.spec as spec, "
        "G.costprice as costprice, G.saleprice as saleprice, G.saleprice3 as saleprice3, G.isstop as isstop, "
        "G.istjgoods as istjgoods, G.isingoods as isingoods, G.integral as integral, "
        "A.id as promoid, A.actionprice as actionprice, A.isrebate as isrebate "
        "from goodsinfo G left join goodsactionlog A on A.id=(select P.id from goodsactionlog P "
        "where P.goodsid=G.goodsid and P.actionbegin<=:ba and P.actionend>=:ea order by P.id limit 1) ");
}

GoodsForSale goodsFromRow(const tp::Recordset& rs)
{
    GoodsForSale g;
    g.goodsid = rs.str(QStringLiteral("goodsid"));
    g.goodsname = rs.str(QStringLiteral("goodsname"));
    g.unit = rs.str(QStringLiteral("unit"));
    g.spec = rs.str(QStringLiteral("spec"));
    g.costprice = rs.num(QStringLiteral("costprice"));
    g.saleprice = rs.num(QStringLiteral("saleprice"));
    g.saleprice3 = rs.num(QStringLiteral("saleprice3"));
    g.isstop = rs.flag(QStringLiteral("isstop"));
    g.istjgoods = rs.flag(QStringLiteral("istjgoods"));
    g.isingoods = rs.flag(QStringLiteral("isingoods"));
    // Rounds to the nearest whole number instead of cutting off, so 2.9 becomes 3.
    g.integral = int(std::nearbyint(rs.num(QStringLiteral("integral"))));
    // The joined id tells whether a promotion exists; a promotion price of 0 would not.
    g.hasPromotion = !rs.isNullField(QStringLiteral("promoid"));
    g.actionprice = rs.num(QStringLiteral("actionprice"));
    g.isrebate = rs.flag(QStringLiteral("isrebate"));
    return g;
}

QHash<QString, RepriceInfo> loadRepriceInfo(tp::Connection& db, const QStringList& goodsIds)
{
    QHash<QString, RepriceInfo> out;
    // Read once, so all blocks are judged by the same day even when midnight passes between
    // queries.
    const QString today = tp::Clock::todayText();
    constexpr int chunk = 400; // well below SQLite's limit of bound values
    // 900 ids make three queries of 400, 400 and 100; an empty list makes none.
    for (int from = 0; from < goodsIds.size(); from += chunk) {
        const QStringList ids = goodsIds.mid(from, chunk);
        QStringList markers;
        // The two dates must lead the list, because their markers stand before the id markers in
        // the statement.
        QVariantList params{today, today};
        for (int i = 0; i < ids.size(); ++i) {
            markers << QStringLiteral(":g%1").arg(i);
            params << ids.at(i);
        }
        // Only generated marker names enter the statement text.
        tp::Recordset rs = tp::openQuery(db,
                                         goodsWithPromotionSelect() + QStringLiteral("where G.goodsid in (") +
                                             markers.join(QLatin1Char(',')) + QStringLiteral(")"),
                                         params);
        for (rs.first(); !rs.eof(); rs.next()) {
            RepriceInfo info;
            info.istjgoods = rs.flag(QStringLiteral("istjgoods"));
            info.hasPromotion = !rs.isNullField(QStringLiteral("promoid"));
            info.isrebate = rs.flag(QStringLiteral("isrebate"));
            // The key is case-folded, so lookups in the result must fold the id the same way, as
            // repriceCart() does.
            out.insert(rs.str(QStringLiteral("goodsid")).toCaseFolded(), info);
        }
    }
    return out;
}

void repriceCart(tp::Connection& db, SaleCart& cart, const MemberRebates& member, const PricingRules& rules)
{
    if (cart.isEmpty())
        return;
    QStringList ids;
    QSet<QString> seen;
    // Goods on several lines, or ids differing only in case, are asked for once, under the
    // spelling met first.
    for (const SaleLine& l : cart.lines())
        if (!seen.contains(l.goodsid.toCaseFolded())) {
            seen.insert(l.goodsid.toCaseFolded());
            ids << l.goodsid;
        }
    // The facts are complete before the first line is touched, so an exception while loading
    // leaves the cart's prices as they were.
    const QHash<QString, RepriceInfo> info = loadRepriceInfo(db, ids);
    // A goods item deleted meanwhile is priced as ordinary goods without a promotion.
    for (int i = 0; i < cart.count(); ++i)
        repriceLine(cart.line(i), info.value(cart.at(i).goodsid.toCaseFolded()), member, rules);
}

} // namespace tp::pos
