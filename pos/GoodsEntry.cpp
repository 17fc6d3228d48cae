/*
 * Handles what the cashier types into the goods field and checks the cart against stock.
 * enterGoods looks goods up through findGoods and, depending on the number of matches, refuses,
 * asks for the picker, or merges or appends a line; applyLineHotKey instead treats the typed text
 * as a number that changes the current line. CheckCartStock collects the cart's stock goods and
 * compares each line with the figures from loadStock. Both functions case-fold the goods ids, and
 * must keep the same folding for the lookup to succeed.
 */
#include "GoodsEntry.h"

#include "Clock.h"
#include "Connection.h"
#include "CoreRoutines.h"
#include "GoodsIndex.h"
#include "QueryRoutines.h"
#include "Shop.h"
#include "TypedNumber.h"

#include <QSet>

namespace tp::pos
{

QList<GoodsForSale> findGoods(tp::Connection& db, const QString& text, GoodsMatch kind)
{
    const QString t = text.trimmed();
    const QString today = tp::Clock::todayText();
    tp::Recordset rs;
    if (kind == GoodsMatch::Typed) {
        // The (at most two) matching ids come from the goods index (the text can stand
        // anywhere in five columns, so the statement would scan), then their rows are read.
        const tp::goods::GoodsIdMatch ids =
            tp::goods::matchGoods(db, t, tp::goods::GoodsFilter::All, 2, false);
        if (ids.ids.isEmpty())
            return {};
        // Values are bound in the order their markers stand in the statement: the two dates belong
        // to goodsWithPromotionSelect(), the ids to the list after it. With two ids that list
        // reads ":g0,:g1".
        QVariantList params{today, today};
        QStringList markers;
        for (int i = 0; i < ids.ids.size(); ++i) {
            markers << QStringLiteral(":g%1").arg(i);
            params << ids.ids.at(i);
        }
        rs = tp::openQuery(db,
                           goodsWithPromotionSelect() + QStringLiteral("where G.goodsid in (") +
                               markers.join(QLatin1Char(',')) + QStringLiteral(") order by G.goodsid"),
                           params);
    } else {
        // The id is compared whole, so a picked item cannot bring up other goods whose id merely
        // contains it.
        rs = tp::openQuery(db, goodsWithPromotionSelect() + QStringLiteral("where G.goodsid=:cid"),
                           {today, today, t});
    }
    QList<GoodsForSale> out;
    for (rs.first(); !rs.eof(); rs.next())
        out << goodsFromRow(rs);
    return out;
}

GoodsEntryResult enterGoods(tp::Connection& db, SaleCart& cart, const QString& fieldText, GoodsMatch kind,
                            const MemberRebates& member, const PricingRules& rules, bool mergeLines)
{
    GoodsEntryResult r;
    // With an empty cart a blank field does not stop here but goes on to the lookup.
    if (fieldText.trimmed().isEmpty() && !cart.isEmpty()) {
        r.step = GoodsEntryResult::OpenCheckout;
        return r;
    }
    const QList<GoodsForSale> found = findGoods(db, fieldText, kind);
    if (found.isEmpty()) {
        r.outcome = tp::Outcome::refuse(QStringLiteral("没有此商品信息！"), goodsFieldName());
        return r;
    }
    if (found.size() > 1) {
        r.step = GoodsEntryResult::OpenPicker;
        r.pickerText = fieldText;
        return r;
    }
    const GoodsForSale& g = found.first();
    if (g.isstop) {
        r.outcome = tp::Outcome::refuse(QStringLiteral("此商品停用！"), goodsFieldName());
        return r;
    }
    if (mergeLines) {
        const int row = cart.findGoods(g.goodsid);
        if (row >= 0) {
            // A reference into the cart, so the changes take effect at once. The line keeps its
            // own reprice and is not priced anew for the member: 2 units at 4.50 become 3 units
            // and 13.50, before the rules' rounding.
            SaleLine& l = cart.line(row);
            l.amount += 1;
            l.totalmoney = rules.round(l.amount * l.reprice);
            r.step = GoodsEntryResult::Merged;
            r.row = row;
            return r;
        }
    }
    r.row = cart.append(priceNewLine(g, member, rules));
    r.step = GoodsEntryResult::Added;
    return r;
}

bool isLineHotKey(QChar key)
{
    return key == QLatin1Char('*') || key == QLatin1Char('+') || key == QLatin1Char('/');
}

HotKeyResult applyLineHotKey(const tp::Shop& shop, SaleCart& cart, int currentRow, QChar key,
                             const QString& fieldText)
{
    HotKeyResult r;
    const QString t = fieldText.trimmed();
    if (!isLineHotKey(key) || t.isEmpty() || cart.isEmpty() || currentRow < 0 || currentRow >= cart.count())
        return r;
    // "inf", "nan" or 1e308 are no numbers here: the line would become infinite.
    const std::optional<double> typed = tp::parseTypedNumber(t);
    if (!typed)
        return r;
    const double n = *typed;
    const PricingRules rules = PricingRules::fromSettings(shop.settings);
    // Works on a copy, so that a return further down leaves the cart's line untouched.
    SaleLine l = cart.line(currentRow);
    // The number is the per cent still to be paid: 85 on a sale price of 20.00 gives rebate 0.85
    // and reprice 17.00, and with 3 units a total of 51.00, before the rules' rounding.
    if (key == QLatin1Char('*')) {
        if (!shop.settings.bModRebate || IsSpecialPriceGoods(shop.db, l.goodsid))
            return r;
        l.rebate = n / 100.0;
        l.reprice = rules.round(l.saleprice * l.rebate);
        l.totalmoney = rules.round(l.reprice * l.amount);
    } else if (key == QLatin1Char('+')) {
        // Sets the quantity and does not add to it: 5 typed on a line of 2 units gives 5.
        l.amount = n;
        l.totalmoney = rules.round(l.reprice * n);
    } else {
        // The rebate is worked out backwards as typed price over sale price, so a zero sale price
        // would mean a division by zero. Typing 18 for a sale price of 20.00 gives rebate 0.9.
        if (!shop.settings.bModSalePrice || tp::isZeroMoney(l.saleprice))
            return r;
        l.rebate = RoundFloat(rules.iXSW, n / l.saleprice);
        l.reprice = tp::roundMoney(n);
        l.totalmoney = rules.round(n * l.amount);
    }
    // A line whose figures money columns cannot hold stays as it was.
    if (!tp::isAdmissibleNumber(l.rebate) || !tp::isAdmissibleNumber(l.reprice) ||
        !tp::isAdmissibleNumber(l.amount) || !tp::isAdmissibleNumber(l.totalmoney))
        return r;
    cart.line(currentRow) = l;
    r.applied = true;
    return r;
}

bool IsSpecialPriceGoods(tp::Connection& db, const QString& goodsid)
{
    const tp::Recordset rs =
        tp::openQuery(db, QStringLiteral("select istjgoods from goodsinfo where goodsid=:gid"), {goodsid});
    // An id without a row gives false before the field is read.
    return rs && rs.num(QStringLiteral("istjgoods")) != 0.0;
}

QHash<QString, double> loadStock(tp::Connection& db, const QStringList& goodsIds)
{
    QHash<QString, double> out;
    // Databases limit the bound values of one statement, so long lists are read in batches: 1000
    // ids make three queries, of 400, 400 and 200.
    constexpr int chunk = 400;
    for (int from = 0; from < goodsIds.size(); from += chunk) {
        const QStringList ids = goodsIds.mid(from, chunk);
        QStringList markers;
        QVariantList params;
        for (int i = 0; i < ids.size(); ++i) {
            markers << QStringLiteral(":g%1").arg(i);
            params << ids.at(i);
        }
        // Only lines whose document header exists count; only generated markers enter the text.
        tp::Recordset rs = tp::openQuery(
            db,
            QStringLiteral(
                "select T2.goodsid as goodsid, ifnull(sum(T2.num),0) as sumnum from transdetail T2 "
                "inner join transinfo T3 on T2.transcode=T3.transcode where T2.goodsid in (") +
                markers.join(QLatin1Char(',')) + QStringLiteral(") group by T2.goodsid"),
            params);
        for (rs.first(); !rs.eof(); rs.next())
            out.insert(rs.str(QStringLiteral("goodsid")).toCaseFolded(), rs.num(QStringLiteral("sumnum")));
    }
    return out;
}

StockCheckResult CheckCartStock(tp::Connection& db, const SaleCart& cart, bool zeroSale)
{
    StockCheckResult r;
    if (zeroSale)
        return r;
    QStringList ids;
    QSet<QString> seen;
    // Ids that differ in case alone are asked for once.
    for (const SaleLine& l : cart.lines())
        if (l.isIngoods && !seen.contains(l.goodsid.toCaseFolded())) {
            seen.insert(l.goodsid.toCaseFolded());
            ids << l.goodsid;
        }
    if (ids.isEmpty())
        return r;
    const QHash<QString, double> stock = loadStock(db, ids);
    for (int i = 0; i < cart.count(); ++i) {
        const SaleLine& l = cart.at(i);
        if (!l.isIngoods)
            continue;
        const auto it = stock.constFind(l.goodsid.toCaseFolded());
        // Goods without any document line have stock 0 and never pass.
        const bool has = it != stock.constEnd();
        const double qty = has ? it.value() : 0.0;
        // Rounding to 6 places removes binary residue: stock summed as 0.7 + 0.1 is a hair under
        // 0.8, and selling 0.8 would otherwise fail.
        if (!has || tp::roundDecimal(qty - l.amount, 6) < 0) {
            r.ok = false;
            r.row = i;
            r.stock = qty;
            r.messages << tp::UserMessage::error(
                QStringLiteral("【") + l.goodsname + QStringLiteral("，当前库存") +
                QString::number(tp::roundDecimal(qty, 2), 'f', 2) + QStringLiteral("】库存不足，停止销售！"));
            return r;
        }
    }
    return r;
}

} // namespace tp::pos
