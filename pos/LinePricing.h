#pragma once

#include "Connection.h"
#include "Recordset.h"
#include "SaleCart.h"
#include "Settings.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace tp::pos
{

// The settings that price a cart line.
struct PricingRules {
    bool bMoneyDZ = true; // goods priced below dMoneyDZ get no discount
    double dMoneyDZ = 5.0;
    int iXSW = 2; // decimals of cashier amounts

    static PricingRules fromSettings(const tp::Settings& settings);
    double round(double value) const; // RoundFloat to iXSW decimals, kept as Currency
};

// The two rebates of the current member; the better (smaller) one is applied.
struct MemberRebates {
    double levelRebate = 1.0;
    double memberRebate = 1.0;
    double best() const { return levelRebate < memberRebate ? levelRebate : memberRebate; }
};

// A goods row as the cashier reads it, with today's first promotion.
struct GoodsForSale {
    QString goodsid;
    QString goodsname;
    QString unit;
    QString spec;
    double costprice = 0;
    double saleprice = 0;
    double saleprice3 = 0; // lowest sale price, 0 none
    bool isstop = false;
    bool istjgoods = false; // special-price goods, never discounted
    bool isingoods = false;
    int integral = 0;
    bool hasPromotion = false;
    double actionprice = 0;
    bool isrebate = false; // the member discount applies on top of the promotion price
};

// The rebate of a line: 1 for special-price goods and (with bMoneyDZ) for goods below the
// threshold; under a promotion the member's rebate only when the promotion allows it;
// otherwise the better of the level's and the member's own rebate.
double lineRebate(const PricingRules& rules, bool special, double saleprice, bool hasPromotion,
                  bool promoIsRebate, const MemberRebates& member);

// A new cart line of quantity 1 for the goods item, priced by the member's rebates.
SaleLine priceNewLine(const GoodsForSale& goods, const MemberRebates& member, const PricingRules& rules);

// What repricing needs to know of a cart line's goods item.
struct RepriceInfo {
    bool istjgoods = false;
    bool hasPromotion = false;
    bool isrebate = false;
};

// Reprices one line for a new member: keeps saleprice, amount, lowestprice, integral and
// isFree; sets rebate, reprice and totalmoney (a gift line stays at 0).
void repriceLine(SaleLine& line, const RepriceInfo& info, const MemberRebates& member,
                 const PricingRules& rules);

// Goods columns and today's first promotion, as one select; the caller appends its WHERE.
// Markers :ba and :ea (today, twice) come first.
QString goodsWithPromotionSelect();
GoodsForSale goodsFromRow(const tp::Recordset& rs);

// Repricing facts for many goods ids in one query per 400 ids.
QHash<QString, RepriceInfo> loadRepriceInfo(tp::Connection& db, const QStringList& goodsIds);

// Reprices every line of the cart for the member.
void repriceCart(tp::Connection& db, SaleCart& cart, const MemberRebates& member, const PricingRules& rules);

} // namespace tp::pos
