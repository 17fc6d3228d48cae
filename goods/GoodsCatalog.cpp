/*
 * Maintains the goods records: stores, renames and deletes single goods, lists them by text and
 * category, and changes flags or prices for a whole scope at once. Adding, updating and deleting
 * do their tests against the database and their writes in one transaction, pass a refusal out
 * through a captured Outcome, and afterwards name the touched ids to GoodsIndex. List queries are
 * Statements assembled from a fixed select and a category condition; countRows and goodsRowInList
 * wrap such a Statement as a subquery. Markers and values are appended in the same order
 * throughout.
 */
#include "GoodsCatalog.h"
#include "CategorySubtree.h"
#include "GoodsIndex.h"
#include "SearchText.h"

#include "DbError.h"
#include "Pinyin.h"
#include "TextCodec.h"
#include "TypedNumber.h"

#include <cmath>

namespace tp::goods
{

namespace
{

const QString kIdTaken = QStringLiteral("此商品编号已存在！");
const QString kInUse = QStringLiteral("此商品已使用，不能删除！");

bool finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

// Flags are stored as the numbers 1 and 0, the form the list and price conditions compare with.
QVariant flag(bool b)
{
    return b ? 1 : 0;
}

bool goodsIdExists(Connection& db, const QString& id)
{
    return !db.scalar(QStringLiteral("select goodsid from goodsinfo where goodsid=:gid"), {id}).isNull();
}

Outcome failed(const DbError& e)
{
    return Outcome::refuse(e.message());
}

} // namespace

QString shortCodeOf(const QString& name)
{
    // The GBK byte count caps the length of the code: two Chinese characters and one "A" allow 2 +
    // 2 + 1 = 5.
    const QString t = name.trimmed();
    return tp::GetPinyinCode(t, 0, int(tp::toGbk(t).size()));
}

Outcome checkGoodsInput(const GoodsInput& in)
{
    if (in.categoryText.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("请选择商品类别！"), QStringLiteral("fcTreeCombo1"));
    if (in.goodsid.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("请填写商品编号！"), QStringLiteral("edtGoodsid"));
    // Must run before the price comparison, since a comparison with NaN is false and would let it
    // pass.
    if (!finite({in.inprice, in.saleprice, in.costprice, in.saleprice3, in.integral, in.minnum, in.maxnum}))
        return Outcome::refuse(QStringLiteral("请填写有效的数值！"));
    if (!isAdmissibleNumber(in.integral))
        return Outcome::refuse(QStringLiteral("商品积分太大！"), QStringLiteral("cneIntegral"));
    // Both prices are compared as they will be stored, so a difference that rounding removes is no
    // reason to refuse. Equal prices pass.
    if (roundMoney(in.saleprice3) > roundMoney(in.saleprice))
        return Outcome::refuse(QStringLiteral("商品最低售价不能大于商品售价！"),
                               QStringLiteral("LowestPrice"));
    return Outcome::done();
}

// Neither addGoods nor updateGoods asks this, so a name in use does not make them refuse; the
// caller decides what to do with the answer.
bool goodsNameExists(Shop& shop, const QString& name)
{
    return !shop.db
                .scalar(QStringLiteral("select goodsname from goodsinfo where goodsname=:gn"),
                        {name.trimmed()})
                .isNull();
}

Outcome addGoods(Shop& shop, const GoodsInput& in)
{
    Outcome r = checkGoodsInput(in);
    if (!r.ok)
        return r;
    const QString id = in.goodsid.trimmed();
    try {
        inTransaction(shop.db, [&] {
            if (goodsIdExists(shop.db, id)) {
                r = Outcome::refuse(kIdTaken, QStringLiteral("edtGoodsid"));
                // Ends the lambda only; the refusal waits in r and the insert is skipped.
                return;
            }
            // The values stand in the order of the markers, so a new column needs its marker and
            // its value at the same position.
            shop.db.exec(
                QStringLiteral(
                    "insert into "
                    "goodsinfo(goodsid,goodsname,gjianma,barcode,gcid,unit,spec,inprice,saleprice,"
                    "minnum,maxnum,isstop,istjgoods,integral,isingoods,gremark,costprice,saleprice3) "
                    "values(:gid,:gn,:gjm,:bc,:gcid,:ut,:spc,:ip,:sp,:minn,:maxn,:ist,:tj,:ig,:ing,:gr,:cpc,:"
                    "sp3)"),
                {id, in.goodsname.trimmed(), in.gjianma.trimmed(), in.barcode.trimmed(), in.gcid.trimmed(),
                 in.unit.trimmed(), in.spec.trimmed(), roundMoney(in.inprice), roundMoney(in.saleprice),
                 in.minnum, in.maxnum, flag(in.isstop), flag(in.istjgoods), in.integral, flag(in.isingoods),
                 in.gremark.trimmed(), roundMoney(in.costprice), roundMoney(in.saleprice3)});
        });
    } catch (const DbError& e) {
        return failed(e);
    }
    // A DbError has already returned above, so the index is not told of a write that failed.
    GoodsIndex::of(shop.db).changed(id);
    return r;
}

Outcome updateGoods(Shop& shop, const GoodsInput& in, const GoodsEdit& edit)
{
    Outcome r = checkGoodsInput(in);
    if (!r.ok)
        return r;
    const QString oldId = edit.goodsId.trimmed();
    const QString newId = edit.newId.trimmed();
    // The new id counts only when changeId is set; otherwise whatever it holds is ignored.
    if (edit.changeId && newId.isEmpty())
        return Outcome::refuse(QStringLiteral("请填写商品新编号！"), QStringLiteral("ZemLabeledEdit1"));
    try {
        inTransaction(shop.db, [&] {
            // The same id in other letter case is the goods item itself.
            if (edit.changeId && nocaseKey(newId) != nocaseKey(oldId) && goodsIdExists(shop.db, newId)) {
                r = Outcome::refuse(kIdTaken, QStringLiteral("ZemLabeledEdit1"));
                return;
            }
            // Runs while the row still carries the old id, so it has to come before the moves
            // below. The cost price is left out here because it is written only on request.
            shop.db.exec(
                QStringLiteral("update goodsinfo set "
                               "goodsname=:gn,gjianma=:gjm,barcode=:bc,gcid=:gcid,unit=:ut,spec=:spc,"
                               "inprice=:inp,saleprice=:sp,minnum=:minn,maxnum=:maxn,isstop=:ist,istjgoods=:"
                               "tj,integral=:ig,"
                               "isingoods=:ing,gremark=:gr,saleprice3=:sp3 where goodsid=:gid"),
                {in.goodsname.trimmed(), in.gjianma.trimmed(), in.barcode.trimmed(), in.gcid.trimmed(),
                 in.unit.trimmed(), in.spec.trimmed(), roundMoney(in.inprice), roundMoney(in.saleprice),
                 in.minnum, in.maxnum, flag(in.isstop), flag(in.istjgoods), in.integral, flag(in.isingoods),
                 in.gremark.trimmed(), roundMoney(in.saleprice3), oldId});
            QString currentId = oldId;
            if (edit.changeId) {
                // The goods row and the rows that refer to it move in one transaction. A table
                // missing from this list would keep rows under an id that goodsinfo no longer has.
                static const char* const moves[] = {
                    "update goodsinfo set goodsid=:gid where goodsid=:gd",
                    "update transdetail set goodsid=:gid where goodsid=:gd",
                    "update tmptransdetail set goodsid=:gid where goodsid=:gd",
                    "update goodsactionlog set goodsid=:gid where goodsid=:gd",
                };
                for (const char* sql : moves)
                    shop.db.exec(QLatin1String(sql), {newId, oldId});
                currentId = newId;
            }
            // After a move from A1 to B1 the row is found only under B1, hence currentId and not
            // oldId.
            if (edit.writeCost)
                shop.db.exec(QStringLiteral("update goodsinfo set costprice=:cp where goodsid=:gd"),
                             {roundMoney(in.costprice), currentId});
        });
    } catch (const DbError& e) {
        return failed(e);
    }
    // A change of id touches two entries, the one that vanished and the one that appeared, so both
    // are reported.
    GoodsIndex::of(shop.db).changed(oldId);
    if (edit.changeId)
        GoodsIndex::of(shop.db).changed(newId);
    return r;
}

QString goodsDeleteRefusal(Shop& shop, const QString& goodsId)
{
    // A single row proves use, so each query asks for one at most. Goods count as used in finished
    // documents and in hung bills alike.
    const bool inDocuments =
        !shop.db
             .scalar(QStringLiteral("select goodsid from transdetail where goodsid=:gid limit 1"), {goodsId})
             .isNull();
    const bool inHungBills =
        !shop.db
             .scalar(QStringLiteral("select goodsid from tmptransdetail where goodsid=:gid limit 1"),
                     {goodsId})
             .isNull();
    return inDocuments || inHungBills ? kInUse : QString();
}

Outcome deleteGoods(Shop& shop, const QString& goodsId)
{
    Outcome r;
    try {
        inTransaction(shop.db, [&] {
            const QString refusal = goodsDeleteRefusal(shop, goodsId);
            if (!refusal.isEmpty()) {
                r = Outcome::refuse(refusal);
                return;
            }
            // Action log rows do not block a delete, as goodsDeleteRefusal does not look at them;
            // they go together with the goods item.
            shop.db.exec(QStringLiteral("delete from goodsactionlog where goodsid=:gid"), {goodsId});
            shop.db.exec(QStringLiteral("delete from goodsinfo where goodsid=:gid"), {goodsId});
        });
    } catch (const DbError& e) {
        return failed(e);
    }
    GoodsIndex::of(shop.db).changed(goodsId);
    return r;
}

Recordset goodsForEdit(Shop& shop, const QString& goodsId)
{
    // An inner join: a goods item whose gcid matches no category gives an empty record set.
    return shop.db.query(
        QStringLiteral("select T1.*,T2.category as category from goodsinfo T1 join goodscategory T2 "
                       "on T2.categoryid=T1.gcid where T1.goodsid=:gid"),
        {goodsId});
}

int countRows(Shop& shop, const Statement& query)
{
    // The query becomes a subquery with its own markers, so its parameters pass through unchanged.
    // It has to be one complete select.
    return shop.db.scalar(QStringLiteral("select count(*) from (%1)").arg(query.sql), query.params).toInt();
}

QString categoryPattern(const QString& categoryId, bool hasChildren)
{
    if (categoryId.isEmpty())
        return QStringLiteral("%");
    const QString escaped = likeLiteral(categoryId);
    // With children, "01" becomes "01%", which patternCondition reads back as the subtree of 01.
    return hasChildren ? escaped + QLatin1Char('%') : escaped;
}

namespace
{
// The condition on T1.gcid of a category pattern: every category, a subtree or one category
// compared by value; a pattern of another shape is matched as LIKE matches it.
Statement patternCondition(const QString& pattern)
{
    // The test for null keeps the meaning of LIKE, since a null gcid does not match "%" either.
    if (pattern == QLatin1String("%"))
        return {QStringLiteral("T1.gcid is not null"), {}};
    QString id;
    bool prefix = false;
    // Undoes the escaping to regain the plain id: "a\_b%" gives the id "a_b" with prefix set. Only
    // an unescaped "%" at the very end means a subtree.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            id += pattern.at(++i);
        } else if (c == QLatin1Char('%') && i == pattern.size() - 1) {
            prefix = true;
        } else if (c == QLatin1Char('%') || c == QLatin1Char('_')) {
            // A wildcard elsewhere, as in "0_1", cannot be put as one id or one range; the id
            // gathered so far is dropped and the whole pattern goes to LIKE.
            return {QStringLiteral("T1.gcid like :cid escape '\\'"), {pattern}};
        } else {
            id += c;
        }
    }
    const tp::Statement c = categoryCondition(QStringLiteral("T1.gcid"), id, prefix);
    return {c.sql, c.params};
}
} // namespace

namespace
{
const char* const kListSelect =
    "select T1.*,T2.category as category from goodsinfo T1 join goodscategory T2 on T2.categoryid=T1.gcid ";
}

Statement goodsListQuery(const QString& findText, const QString& pattern, GoodsState state)
{
    QString sql =
        QLatin1String(kListSelect) +
        QStringLiteral("where (T1.goodsid like :gid or T1.goodsname like :gn or T1.gjianma like :jm or "
                       "T1.barcode like :bc) and ");
    const Statement category = patternCondition(pattern);
    sql += category.sql;
    const QString like = containsPattern(findText);
    // Four text values, then those of the category, then the state: the order in which the markers
    // appear in the SQL.
    QVariantList params = QVariantList{like, like, like, like} + category.params;
    if (state != GoodsState::All) {
        sql += QStringLiteral(" and T1.isstop=:st");
        params << (state == GoodsState::Stopped ? 1 : 0);
    }
    return {sql, params};
}

int goodsRowInList(Shop& shop, const Statement& query, const QString& goodsId)
{
    QVariantList params = query.params;
    // The marker :cur follows the wrapped query, so its value goes last.
    params << goodsId;
    // Membership is tested first, because the count below would give a number for an id that is
    // not in the list too.
    if (shop.db.scalar(QStringLiteral("select goodsid from (%1) where goodsid=:cur").arg(query.sql), params)
            .isNull())
        return -1;
    // The zero-based position in goodsid order: among 01, 03 and 07, the id 07 has two smaller
    // ones and answers 2.
    return shop.db
        .scalar(QStringLiteral("select count(*) from (%1) where goodsid<:cur").arg(query.sql), params)
        .toInt();
}

Statement categoryGoodsQuery(const QString& pattern)
{
    const Statement category = patternCondition(pattern);
    return {QLatin1String(kListSelect) + QStringLiteral("where ") + category.sql, category.params};
}

int setCategoryGoodsFlag(Shop& shop, const QString& categoryId, CategoryFlag flag)
{
    // The four flag values split into two choices: which column is written, and whether it gets 1
    // or 0.
    const bool special = flag == CategoryFlag::Special || flag == CategoryFlag::NotSpecial;
    const bool on = flag == CategoryFlag::Special || flag == CategoryFlag::Stopped;
    const QString sql = special ? QStringLiteral("update goodsinfo set istjgoods=:v where gcid=:gcid")
                                : QStringLiteral("update goodsinfo set isstop=:v where gcid=:gcid");
    // Matches this one category by value and leaves those below it alone, unlike changePrices,
    // which takes the subtree. A DbError is not caught here and reaches the caller.
    const int n = shop.db.exec(sql, {on ? 1 : 0, categoryId});
    // The stopped flag of a whole category: the goods index reads the goods again.
    if (!special && n > 0)
        GoodsIndex::of(shop.db).invalidate();
    return n;
}

Outcome changePrices(Shop& shop, const PriceChange& change, int* changed)
{
    if (change.byCategory && change.categoryText.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("请选择商品类别！"), QStringLiteral("fcTreeCombo1"));
    if (!std::isfinite(change.percent) || change.percent == 0)
        return Outcome::refuse(QStringLiteral("请填写调价范围！"), QStringLiteral("ZemNumEdit1"));
    // Below -100 % every price in scope would turn negative.
    if (change.percent < -100)
        return Outcome::refuse(QStringLiteral("调价范围不能小于-100%！"), QStringLiteral("ZemNumEdit1"));

    // The percentage is bound as a fraction and the result is rounded to one decimal: 10 % on
    // 12.34 gives 13.574, stored as 13.6. A change of exactly -100 % is allowed and gives 0.
    QString sql = QStringLiteral("update goodsinfo set saleprice=round(saleprice*(1+:sp),1) where ");
    QVariantList params{change.percent / 100.0};
    QStringList conditions;
    if (change.byCategory) {
        const tp::Statement category = categoryCondition(QStringLiteral("gcid"), change.categoryId, true);
        conditions << category.sql;
        params << category.params;
    } else {
        // Keeps the where clause valid when neither skip option adds a condition.
        conditions << QStringLiteral("1=1");
    }
    // A null flag counts as not set; a plain comparison with 0 would leave such rows out of the
    // change.
    if (change.skipSpecial)
        conditions << QStringLiteral("ifnull(istjgoods,0)=0");
    if (change.skipStopped)
        conditions << QStringLiteral("ifnull(isstop,0)=0");
    sql += conditions.join(QStringLiteral(" and "));
    int n = 0;
    try {
        inTransaction(shop.db, [&] { n = shop.db.exec(sql, params); });
    } catch (const DbError& e) {
        return failed(e);
    }
    // The count is optional and is written only on success; after a refusal the caller's variable
    // keeps its value.
    if (changed)
        *changed = n;
    return Outcome::done();
}

} // namespace tp::goods
