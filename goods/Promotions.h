#pragma once

#include "GoodsSearch.h"
#include "Outcome.h"
#include "Shop.h"

#include <QDate>

namespace tp::goods
{

// A promotion as its editor enters it: stored as entered, without checks.
struct PromotionInput {
    QString goodsid;
    QDate begin;
    QDate end;
    double price = 0;
    bool rebate = false; // the member's discount still applies on top
};

// Adds a promotion for the operator of the shop context; answers its id.
qint64 addPromotion(Shop& shop, const PromotionInput& in);
// Changes the dates, price and rebate flag of the promotion with this id; its goods item
// and its operator stay.
void updatePromotion(Shop& shop, qint64 id, const PromotionInput& in);
void deletePromotion(Shop& shop, qint64 id);

// Promotions of existing goods whose goods id, name, barcode or short code contains the
// text: not expired (ending today or later) or expired (ending before today), by end date.
Statement promotionListQuery(const QString& filter, bool expired, const QDate& today);

// One promotion with its goods' name, barcode and spec (null when it or its goods is gone).
Recordset promotionById(Shop& shop, qint64 id);

// Goods the promotion editor's id field finds: not stopped, id, name, short code or
// barcode containing the text.
Recordset promotionGoodsByText(Shop& shop, const QString& text);

} // namespace tp::goods
