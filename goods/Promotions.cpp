/*
 * Stores, changes, deletes and lists promotions in goodsactionlog. The list and the single read
 * share kSelect, whose inner join drops a promotion when its goods row is gone. Dates pass through
 * dateText on their way to the database, so writing and filtering use the same form.
 */
#include "Promotions.h"
#include "SearchText.h"

#include "GoodsIndex.h"

namespace tp::goods
{

namespace
{
QString dateText(const QDate& d)
{
    // Year first and zero padded, so comparing as text follows the calendar: "2024-09-30" <
    // "2024-10-01". The actionend filter and sort rest on this.
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}
const char* const kSelect = "select T1.*,T2.goodsname as goodsname,T2.barcode as barcode,T2.spec as spec "
                            "from goodsactionlog T1 join goodsinfo T2 on T2.goodsid=T1.goodsid ";
} // namespace

qint64 addPromotion(Shop& shop, const PromotionInput& in)
{
    shop.db.exec(QStringLiteral(
                     "insert into goodsactionlog(goodsid,actionbegin,actionend,actionprice,isrebate,operid) "
                     "values(:gid,:ab,:ae,:ap,:ir,:op)"),
                 {in.goodsid.trimmed(), dateText(in.begin), dateText(in.end), roundMoney(in.price),
                  in.rebate ? 1 : 0, shop.operatorId});
    // Must follow the insert directly on this connection; another insert in between would change
    // the answer.
    return shop.db.lastInsertId();
}

void updatePromotion(Shop& shop, qint64 id, const PromotionInput& in)
{
    shop.db.exec(
        QStringLiteral("update goodsactionlog set actionbegin=:ab,actionend=:ae,actionprice=:ap,isrebate=:ir "
                       "where id=:id"),
        {dateText(in.begin), dateText(in.end), roundMoney(in.price), in.rebate ? 1 : 0, id});
}

void deletePromotion(Shop& shop, qint64 id)
{
    shop.db.exec(QStringLiteral("delete from goodsactionlog where id=:gid"), {id});
}

Statement promotionListQuery(const QString& filter, bool expired, const QDate& today)
{
    const QString like = containsPattern(filter);
    // Only the comparison sign goes into the text. A promotion ending today meets ">=" and still
    // counts as running.
    const QString sql =
        QLatin1String(kSelect) +
        QStringLiteral("where (T1.goodsid like :gid or T2.goodsname like :gn or T2.barcode like :bc or "
                       "T2.gjianma like :jm) and (T1.actionend %1 :ae) order by T1.actionend, T1.id")
            .arg(expired ? QStringLiteral("<") : QStringLiteral(">="));
    return {sql, {like, like, like, like, dateText(today)}};
}

Recordset promotionById(Shop& shop, qint64 id)
{
    return shop.db.query(QLatin1String(kSelect) + QStringLiteral("where T1.id=:gid"), {id});
}

Recordset promotionGoodsByText(Shop& shop, const QString& text)
{
    // The (at most two) ids come from the goods index, then only the matching rows are read.
    const QStringList ids =
        matchGoods(shop.db, text.trimmed(), GoodsFilter::Active, 2, false, GoodsColumns::Entry).ids;
    // The constant false condition gives no rows but still the goodsinfo columns.
    if (ids.isEmpty())
        return shop.db.query(QStringLiteral("select * from goodsinfo where 0"));
    // With a single id, first and last are the same, and "in" still returns its row once.
    return shop.db.query(
        QStringLiteral("select * from goodsinfo where goodsid in (:g0, :g1) order by goodsid"),
        {ids.first(), ids.last()});
}

} // namespace tp::goods
