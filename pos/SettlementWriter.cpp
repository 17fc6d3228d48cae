/*
 * Writes a settled cart to the database as one document, together with what it does to the
 * member's card balance and points. The money figures come ready from the Reckoning; here they
 * mostly just receive the document's sign. The steps share one document number and a running net
 * of the card movements, which is tested after the last balance change. A failure in any step
 * leaves the transaction as an exception, and the catch block turns it into the message of a fresh
 * result.
 */
#include "SettlementWriter.h"
#include "PosNames.h"

#include "Clock.h"
#include "Connection.h"
#include "CoreRoutines.h"
#include "DocNumber.h"
#include "MemberIndex.h"
#include "QueryRoutines.h"
#include "Shop.h"

#include <cmath>
#include <stdexcept>

namespace tp::pos
{

namespace
{

const QString kStored = storedValueCardName();
const QString kDiscountCard = discountCardName();
const QString kCard = cardPayModeName();

// A refusal found inside the transaction; its text is shown as it is.
struct Refused : std::runtime_error {
    // toStdString encodes as UTF-8 and the catch block in writeSettlement decodes with fromUtf8,
    // so the Chinese text passes through what() intact.
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// Nearest whole number, halves to the even one; decimal noise is taken off first.
double roundHalfEven(double x)
{
    // nearbyint follows the current rounding mode, by default halves to even: 2.5 gives 2 and 3.5
    // gives 4. A computed 3.4999999999996 first becomes 3.5 and so gives 4 instead of 3.
    return std::nearbyint(tp::roundDecimal(x, 9));
}

bool transCodeExists(tp::Connection& db, const QString& code)
{
    return bool(
        tp::openQuery(db, QStringLiteral("select transcode from transinfo where transcode=:tc"), {code}));
}

} // namespace

SettlementResult writeSettlement(const tp::Shop& shop, const SettlementRequest& req)
{
    tp::Connection& db = shop.db;
    const tp::Settings& set = shop.settings;
    SettlementResult res;
    // The caller must set all three pointers, which default to null in the request, and keep their
    // objects alive for the whole call.
    const Reckoning& rk = *req.reckoning;
    const SaleCart& cart = *req.cart;
    const SaleMember& member = *req.member;
    const QString memberId = member.memid;
    res.isReturn = rk.isReturn();
    res.memberId = memberId;

    if (!MemberExistsActive(db, memberId)) {
        res.outcome.messages << tp::UserMessage::error(QStringLiteral("会员编号不存在，停止结帐！"));
        return res;
    }

    // The Reckoning's figures are positive for a return too, so this factor turns them into
    // bookings. A return of 30.00 writes a transmoney of -30.00. Quantities take the opposite
    // sign: selling 2 writes num -2, returning 2 writes +2.
    const double s = rk.isReturn() ? -1.0 : 1.0;
    const double billMoney = rk.billMoney();
    const double discount = rk.discount();
    const double received = rk.received();
    const double change = rk.change();
    // Taken once, so that a newly drawn number, the header, the points log and the recharge row
    // all rest on the same moment.
    const QDateTime when = tp::Clock::now();
    const QString now = tp::momentText(when);
    auto money = [](double v) { return tp::roundMoney(v); };

    try {
        tp::inTransaction(db, [&] {
            // The number shown when the sale began, unless another document has taken it meanwhile.
            QString billNo = req.billNo;
            if (billNo.isEmpty() || transCodeExists(db, billNo))
                billNo = tp::nextDocumentNumber(db, tp::DocKind::Sale, when);

            // 1. Header.
            tp::execQuery(
                db,
                QStringLiteral("insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney,"
                               "factmoney,yhmoney,remark,inoutflag) "
                               "values(:tc,:tt,:td,:csid,:opid,:tm,:fm,:ym,:rm,:ifg)"),
                {billNo, rk.isReturn() ? QStringLiteral("销售退货") : QStringLiteral("销售出库"), now,
                 memberId, shop.operatorId, money(s * billMoney), money(s * rk.factMoney()),
                 money(s * discount), req.remark.trimmed(), rk.isReturn() ? 1 : -1});

            // Goes along with each balance update below. A new step that changes the balance must
            // add its amount here as well, or the check before the pay rows will not see it.
            double cardNet = 0; // what the document puts on the card, less what it takes

            // 2. Payment from the stored value. A sale never takes the card below zero: the
            // balance is read again under the transaction's write lock.
            if (member.cardTypeName == kStored) {
                for (const PayRow& row : rk.payList()) {
                    if (row.paymode != kCard)
                        continue;
                    if (!rk.isReturn()) {
                        const tp::Recordset b = tp::openQuery(
                            db,
                            QStringLiteral(
                                "select ifnull(balance,0) as balance from memberinfo where memid=:mid"),
                            {memberId});
                        const double balance = b ? b.num(QStringLiteral("balance")) : 0.0;
                        // Rounding before the comparison keeps binary noise from refusing a
                        // payment that empties the card exactly. With 50.00 on the card, paying
                        // 50.00 passes and 60.00 is refused.
                        if (money(balance - row.paymoney) < 0)
                            throw Refused(QStringLiteral("会员卡内共有余额：") + formatYuan(balance) +
                                          QStringLiteral("，余额不足，停止结帐！"));
                    }
                    // On a return s is -1, so subtracting the signed amount credits the card:
                    // 20.00 paid back raises both the balance and cardNet by 20.00.
                    tp::execQuery(db,
                                  QStringLiteral(
                                      "update memberinfo set balance=ifnull(balance,0)-:bc where memid=:mid"),
                                  {money(s * row.paymoney), memberId});
                    cardNet -= money(s * row.paymoney);
                    // Just the first card row is booked, so the pay list has to carry the card
                    // payment as a single row.
                    break;
                }
            }

            // 3. Lines, collecting what the points need.
            double fixedRuleMoney = 0; // by fixed points per unit
            double noPointsMoney = 0;  // without points
            double fixedPoints = 0;    // fixed points, a running whole number
            for (const SaleLine& l : cart.lines()) {
                tp::execQuery(
                    db,
                    QStringLiteral(
                        "insert into transdetail(transcode,goodsid,goodscost,goodsprice,rebate,reprice,"
                        "num,nmoney,isfree) values(:tc,:gid,:gc,:gp,:rb,:rp,:num,:nm,:free)"),
                    {billNo, l.goodsid, money(l.inprice), money(l.saleprice), l.rebate, money(l.reprice),
                     -s * l.amount, money(s * l.totalmoney), l.isFree ? 1 : 0});
                // Lines with a points rule of their own are summed apart, to be taken out of the
                // amount-based points in step 5; a line with integral 0 adds to neither sum. The
                // two money sums stay unsigned because step 5 signs that part as a whole, while
                // fixedPoints takes its sign here.
                if (l.integral >= 1) {
                    fixedRuleMoney += l.totalmoney;
                    // Rounding the running total at each line is not the same as rounding once at
                    // the end. Two lines of 0.5 units at 1 point each give 0.5, rounded to 0, then
                    // 0.5 again, rounded to 0, where a single rounding would give 1.
                    fixedPoints = roundHalfEven(fixedPoints + l.integral * s * l.amount);
                } else if (l.integral == -1) {
                    noPointsMoney += l.totalmoney;
                }
            }

            // 4. Spend bonus of the member's scheme.
            const tp::Recordset yh = tp::openQuery(
                db,
                QStringLiteral(
                    "select T2.summoney as summoney, T2.addmoney as addmoney, T2.iflag as iflag "
                    "from memberinfo T1 inner join memyh T2 on T1.myhid=T2.yhid where T1.memid=:mid"),
                {memberId});
            // The inner join gives no row for a member without a scheme. The threshold is
            // inclusive, and the bonus is booked once however often it fits: with summoney 100 and
            // addmoney 10, a bill of 250 adds 10, and returning it takes 10 back.
            if (yh && yh.num(QStringLiteral("iflag")) == 2 &&
                money(billMoney - yh.num(QStringLiteral("summoney"))) >= 0) {
                tp::execQuery(
                    db,
                    QStringLiteral("update memberinfo set balance=ifnull(balance,0)+:bc where memid=:mid"),
                    {money(s * yh.num(QStringLiteral("addmoney"))), memberId});
                cardNet += money(s * yh.num(QStringLiteral("addmoney")));
            }

            // 5. Points of a discount-card member.
            if (set.bZKIntegral && member.cardTypeName == kDiscountCard && !member.isDefaultMember) {
                if (set.dZKMoneyJF == 0.0)
                    throw std::runtime_error("Floating point division by zero");
                // With a bill of 100, fixed-rule lines of 30, no-points lines of 20 and a divisor
                // of 10, the remaining 50 gives 5 points; 3 fixed points make it 8. The same
                // document as a return gives -5 and -3, so -8.
                const double points =
                    s * roundHalfEven((billMoney - fixedRuleMoney - noPointsMoney) / set.dZKMoneyJF) +
                    fixedPoints;
                if (!std::isfinite(points))
                    throw std::runtime_error("Invalid floating point operation");
                tp::execQuery(
                    db,
                    QStringLiteral("update memberinfo set integral=ifnull(integral,0)+:ig where memid=:cid"),
                    {points, memberId});
                tp::execQuery(
                    db,
                    QStringLiteral(
                        "insert into integralchangelog(memid,cintegral,transcode,changetype,changedate) "
                        "values(:p1,:p2,:p3,:p4,:p5)"),
                    {memberId, points, billNo, QStringLiteral("消费积分"), now});
                res.points = points;
                if (member.autoLevel) {
                    // Has to follow the points update above, so that the level is worked out with
                    // this document's points already in the row.
                    UpdateMemberLevel(db, memberId);
                    tp::members::MemberIndex::of(db).changed(memberId);
                }
            }

            // 6. Change booked onto the card: only a real change.
            if (rk.changeToCard() && money(change) > 0) {
                // Not multiplied by s: change put on the card raises the balance on a return as
                // well.
                tp::execQuery(
                    db,
                    QStringLiteral("update memberinfo set balance=ifnull(balance,0)+:rm where memid=:mid"),
                    {money(change), memberId});
                cardNet += money(change);
                tp::execQuery(
                    db,
                    QStringLiteral("insert into memfilllog(memid,filltime,fillmoney,addmoney,operid) "
                                   "values(:mid,:ft,:fm,:adm,:opid)"),
                    {memberId, now, money(change), 0.0, shop.operatorId});
                res.changeBookedToCard = true;
            }

            // Whatever the document is, when it takes more from the card than it puts on it (a
            // return of a negative line paid by card, the spend bonus taken back), the balance
            // read again here under the write lock must not have gone below zero.
            if (money(cardNet) < 0) {
                // Skipped when the card gains or breaks even, so a balance that is already
                // negative does not block a document that adds to it.
                const tp::Recordset b = tp::openQuery(
                    db,
                    QStringLiteral("select ifnull(balance,0) as balance from memberinfo where memid=:mid"),
                    {memberId});
                const double after = b ? b.num(QStringLiteral("balance")) : 0.0;
                // The balance read here already contains this document's movements. Taking cardNet
                // off again shows the cashier the balance from before: -5 after a net of -15 is
                // reported as 10.
                if (money(after) < 0)
                    throw Refused(QStringLiteral("会员卡内共有余额：") + formatYuan(money(after - cardNet)) +
                                  QStringLiteral("，余额不足，停止结帐！"));
            }

            // 7. Pay rows.
            for (const PayRow& row : rk.payList())
                tp::execQuery(
                    db,
                    QStringLiteral(
                        "insert into trans_money_list(transcode,paymode,paymoney) values(:tc,:mt,:im)"),
                    {billNo, row.pmid, money(s * row.paymoney)});

            // Read after the points are written and inside the same transaction, so the figure
            // includes this document.
            res.memberIntegral = GetMemberIntegral(db, memberId);
            res.billNo = billNo;
        });
    } catch (const std::exception& e) {
        // The lambda may already have set points or changeBookedToCard, which the rollback makes
        // untrue. Starting from a new result drops them.
        res = SettlementResult();
        res.isReturn = rk.isReturn();
        res.memberId = memberId;
        res.outcome.messages << tp::UserMessage::error(QString::fromUtf8(e.what()));
        return res;
    }

    res.outcome.ok = true;
    // Passed on without the sign factor, since the receipt shows a return's figures as positive.
    res.billMoney = billMoney;
    res.received = received;
    res.discount = discount;
    res.change = change;
    return res;
}

} // namespace tp::pos
