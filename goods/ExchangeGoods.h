#pragma once

#include "GoodsSearch.h"
#include "Outcome.h"
#include "Shop.h"
#include "ShortCode.h"

namespace tp::goods
{

// An exchange goods item (a gift members take for points) as its editor enters it.
struct ExchangeGoodsInput {
    QString goodsid;
    QString goodsname;
    QString barcode;
    QString unit;
    double curnum = 0;    // exchange stock, written as entered
    double cintegral = 0; // points per unit
};

// Adds one: id and name required, the points 0 or more ("兑换积分无效！") and, as the stock,
// below the number limit ("兑换积分太大！", "库存数量太大！"), an id in use refused with
// "此商品编号已存在！"; the short code is made from the name, inprice 0 and an empty remark.
Outcome addExchangeGoods(Shop& shop, const ExchangeGoodsInput& in);
// Saves an edit of the item with that id (the id never changes), checked as an addition;
// the stock is overwritten.
Outcome updateExchangeGoods(Shop& shop, const ExchangeGoodsInput& in);

// "此兑换商品已使用不能删除！" once an exchange names the item, else empty.
QString exchangeGoodsDeleteRefusal(Shop& shop, const QString& goodsId);
Outcome deleteExchangeGoods(Shop& shop, const QString& goodsId);

// Exchange goods whose id, name or short code contains the text, by id.
Statement exchangeGoodsQuery(const QString& filter);

} // namespace tp::goods
