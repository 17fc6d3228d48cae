/*
 * Keeps the goods exchanged for points in changegoodsinfo: adding, editing, deleting and searching
 * them. Adding and editing run the same input check first and store trimmed texts with a short
 * code made from the name. Adding and deleting hold their test and their write in one transaction,
 * and a refusal found there leaves the lambda through the captured Outcome. In these three writers
 * a DbError becomes a refusal carrying its message.
 */
#include "ExchangeGoods.h"
#include "SearchText.h"

#include "DbError.h"
#include "TypedNumber.h"

#include <cmath>

namespace tp::goods
{

namespace
{

Outcome checkInput(const ExchangeGoodsInput& in)
{
    if (in.goodsid.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("请填写商品编号！"), QStringLiteral("edtGoodsid"));
    if (in.goodsname.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("请填写商品名称！"), QStringLiteral("edtName"));
    // Finiteness comes first: NaN would pass the test for negative values, and infinity should
    // read as invalid rather than as too large.
    if (!std::isfinite(in.cintegral) || in.cintegral < 0)
        return Outcome::refuse(QStringLiteral("兑换积分无效！"), QStringLiteral("cneIntegral"));
    if (!isAdmissibleNumber(in.cintegral))
        return Outcome::refuse(QStringLiteral("兑换积分太大！"), QStringLiteral("cneIntegral"));
    if (!std::isfinite(in.curnum))
        return Outcome::refuse(QStringLiteral("库存数量无效！"), QStringLiteral("cneCurnum"));
    // Only the magnitude is limited, so a negative stock such as -5 passes, unlike negative
    // points.
    if (!isAdmissibleNumber(in.curnum))
        return Outcome::refuse(QStringLiteral("库存数量太大！"), QStringLiteral("cneCurnum"));
    return Outcome::done();
}

} // namespace

Outcome addExchangeGoods(Shop& shop, const ExchangeGoodsInput& in)
{
    Outcome r = checkInput(in);
    if (!r.ok)
        return r;
    const QString id = in.goodsid.trimmed();
    try {
        inTransaction(shop.db, [&] {
            if (!shop.db
                     .scalar(QStringLiteral("select goodsid from changegoodsinfo where goodsid=:gid"), {id})
                     .isNull()) {
                r = Outcome::refuse(QStringLiteral("此商品编号已存在！"), QStringLiteral("edtGoodsid"));
                // This leaves the lambda only; r carries the refusal to the final return, and the
                // insert is not reached.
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
        return Outcome::refuse(e.message());
    }
    return r;
}

Outcome updateExchangeGoods(Shop& shop, const ExchangeGoodsInput& in)
{
    Outcome r = checkInput(in);
    if (!r.ok)
        return r;
    try {
        // The id stands in the where clause alone; inprice and gremark are not in the set list and
        // keep what they hold.
        shop.db.exec(
            QStringLiteral("update changegoodsinfo set goodsname=:gn,gjianma=:gjm,barcode=:bc,unit=:ut,"
                           "curnum=:minn,cintegral=:ig where goodsid=:gid"),
            {in.goodsname.trimmed(), shortCodeOf(in.goodsname), in.barcode.trimmed(), in.unit.trimmed(),
             in.curnum, in.cintegral, in.goodsid.trimmed()});
    } catch (const DbError& e) {
        return Outcome::refuse(e.message());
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

Outcome deleteExchangeGoods(Shop& shop, const QString& goodsId)
{
    Outcome r;
    try {
        inTransaction(shop.db, [&] {
            // Asked inside the transaction, so that the test for use and the delete belong to one
            // unit, even if the caller has asked before.
            const QString refusal = exchangeGoodsDeleteRefusal(shop, goodsId);
            if (!refusal.isEmpty()) {
                r = Outcome::refuse(refusal);
                return;
            }
            shop.db.exec(QStringLiteral("delete from changegoodsinfo where goodsid=:gid"), {goodsId});
        });
    } catch (const DbError& e) {
        return Outcome::refuse(e.message());
    }
    return r;
}

Statement exchangeGoodsQuery(const QString& filter)
{
    // One pattern is bound three times, once for each marker.
    const QString like = containsPattern(filter);
    return {QStringLiteral("select * from changegoodsinfo where goodsid like :gid or goodsname like :gn or "
                           "gjianma like :jm order by goodsid"),
            {like, like, like}};
}

} // namespace tp::goods
