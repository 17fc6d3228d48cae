#include "ExchangeGoods.h"
#include "SearchText.h"

#include "DbError.h"

#include <cmath>

namespace tp::goods
{

namespace
{

CatalogResult checkInput(const ExchangeGoodsInput& in)
{
    if (in.goodsid.trimmed().isEmpty())
        return CatalogResult::refuse(QStringLiteral("请填写商品编号！"), ExchangeIdField);
    if (in.goodsname.trimmed().isEmpty())
        return CatalogResult::refuse(QStringLiteral("请填写商品名称！"), ExchangeNameField);
    if (!std::isfinite(in.curnum) || !std::isfinite(in.cintegral))
        return CatalogResult::refuse(QStringLiteral("请填写有效的数值！"), ExchangeNumberField);
    return CatalogResult::done();
}

} // namespace

CatalogResult addExchangeGoods(Shop& shop, const ExchangeGoodsInput& in)
{
    CatalogResult r = checkInput(in);
    if (!r.ok)
        return r;
    const QString id = in.goodsid.trimmed();
    try {
        inTransaction(shop.db, [&] {
            if (!shop.db
                     .scalar(QStringLiteral("select goodsid from changegoodsinfo where goodsid=:gid"), {id})
                     .isNull()) {
                r = CatalogResult::refuse(QStringLiteral("此商品编号已存在！"), ExchangeIdField);
                return;
            }
            shop.db.exec(
                QStringLiteral(
                    "insert into changegoodsinfo(goodsid,goodsname,gjianma,barcode,unit,inprice,curnum,"
                    "cintegral,gremark) values(:gid,:gn,:gjm,:bc,:ut,:ip,:curn,:ig,:gr)"),
                {id, in.goodsname.trimmed(), shortCodeOf(in.goodsname), in.barcode.trimmed(),
                 in.unit.trimmed(), 0.0, in.curnum, in.cintegral, QString()});
        });
    } catch (const DbError& e) {
        return CatalogResult::refuse(e.message());
    }
    return r;
}

CatalogResult updateExchangeGoods(Shop& shop, const ExchangeGoodsInput& in)
{
    CatalogResult r = checkInput(in);
    if (!r.ok)
        return r;
    try {
        shop.db.exec(
            QStringLiteral("update changegoodsinfo set goodsname=:gn,gjianma=:gjm,barcode=:bc,unit=:ut,"
                           "curnum=:minn,cintegral=:ig where goodsid=:gid"),
            {in.goodsname.trimmed(), shortCodeOf(in.goodsname), in.barcode.trimmed(), in.unit.trimmed(),
             in.curnum, in.cintegral, in.goodsid.trimmed()});
    } catch (const DbError& e) {
        return CatalogResult::refuse(e.message());
    }
    return r;
}

QString exchangeGoodsDeleteRefusal(Shop& shop, const QString& goodsId)
{
    const bool used =
        !shop.db
             .scalar(QStringLiteral("select goodsid from changegoodslog where goodsid=:gid limit 1"),
                     {goodsId})
             .isNull();
    return used ? QStringLiteral("此兑换商品已使用不能删除！") : QString();
}

CatalogResult deleteExchangeGoods(Shop& shop, const QString& goodsId)
{
    CatalogResult r;
    try {
        inTransaction(shop.db, [&] {
            const QString refusal = exchangeGoodsDeleteRefusal(shop, goodsId);
            if (!refusal.isEmpty()) {
                r = CatalogResult::refuse(refusal);
                return;
            }
            shop.db.exec(QStringLiteral("delete from changegoodsinfo where goodsid=:gid"), {goodsId});
        });
    } catch (const DbError& e) {
        return CatalogResult::refuse(e.message());
    }
    return r;
}

GoodsStatement exchangeGoodsQuery(const QString& filter)
{
    const QString like = containsPattern(filter);
    return {QStringLiteral("select * from changegoodsinfo where goodsid like :gid or goodsname like :gn or "
                           "gjianma like :jm order by goodsid"),
            {like, like, like}};
}

} // namespace tp::goods
