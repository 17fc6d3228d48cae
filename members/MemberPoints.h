#pragma once

#include "Outcome.h"
#include "Shop.h"
#include "Statement.h"

#include <QList>
#include <QString>

namespace tp::members
{

// --- points exchange -------------------------------------------------------------------

// The member an exchange is for, as the search found it.
struct ExchangeMember {
    tp::Outcome outcome; // a refusal to show; ok with an empty memid: nothing to do
    QString memid, mname;
    qint64 integral = 0;
};
// Finds the member whose id, name or short code equals the trimmed text: "没有此会员信息！"
// when none does, nothing when several do, "此会员状态为%s，不能继续！" for a member who is
// not "正常".
ExchangeMember findExchangeMember(const Shop& shop, const QString& text);

// An exchange goods item as the goods list shows it.
struct ExchangeGoodsItem {
    QString goodsid, goodsname, unit, spec;
    double curnum = 0;    // stock
    double cintegral = 0; // points per unit
};
// One picked unit.
struct ExchangeLine {
    QString goodsid, goodsname, unit, spec;
    double curnum = 1; // the quantity, always one unit
    qint64 cintegral = 0;
};

// The points total of the lines.
qint64 exchangeTotal(const QList<ExchangeLine>& lines);
// Whether one more unit of `item` may be added for the member shown (`memid` empty: none)
// whose points are `points`: "请先查找会员！", "此商品库存不足！" (the stock less the units of
// the item already listed), "此商品兑换积分无效！" (points below 0 or beyond the number
// limit), "积分不足！" (the item alone, or with the lines listed). On success `line` is the
// new line.
tp::Outcome checkExchangePick(const QString& memid, qint64 points, const ExchangeGoodsItem& item,
                              const QList<ExchangeLine>& lines, ExchangeLine* line = nullptr);

// Books the lines to the member in one transaction: an exchange log row and a stock decrease
// per line, the member's points lowered by the total and one "积分兑换" points row of the
// negative total. The level is not recomputed. Refused with nothing written: a line of less
// than one whole unit ("兑换数量无效！") or of points below 0 or beyond the number limit
// ("此商品兑换积分无效！"), and, read again inside the transaction, a member gone or no longer
// "正常", points (none: 0) below the total ("积分不足！") or a gift whose stock does not cover
// its lines ("此商品库存不足！"). A failure leaves nothing and is answered; no lines: nothing
// happens.
tp::Outcome saveExchange(const Shop& shop, const QString& memid, const QList<ExchangeLine>& lines);

// --- manual points change --------------------------------------------------------------

// The members a manual change may be for: every member but the walk-in member whose id,
// name, short code or mobile number contains the trimmed text (in any state), by id, at most
// `limit` rows. Columns memid, mname, state, integral, cardtype, cardid, mobile.
constexpr int kPointsSearchRows = 200;
Recordset searchPointsMembers(const Shop& shop, const QString& text, int limit = kPointsSearchRows);

// The reason stored with a change: trimmed, at most 20 characters, "积分增减" when blank.
QString pointsChangeReason(const QString& typed);
constexpr int kPointsReasonLength = 20;

// Adds `change`, truncated to a whole number (negative: takes away; 0 is logged too; the
// result may be negative), to the member's points (none: 0) and logs it with the reason as
// its change type, in one transaction. "请先查找会员！" without a member, "积分增减数值太大！"
// for a change beyond the number limit, "会员积分太大！" when the points would pass it,
// "没有此会员信息！" for a member gone; a failure rolls back and is answered.
tp::Outcome changePoints(const Shop& shop, const QString& memid, double change, const QString& reason);

// --- points history --------------------------------------------------------------------

// One member's points log (id, changedate, changetype, cintegral, transcode), without an
// order: the list orders it by date.
tp::Statement pointsLogQuery(const QString& memid);

} // namespace tp::members
