/*
 * Loads money onto stored-value cards and reads or sets a card's state. A look-up returns a
 * snapshot of the member with an Outcome, which the caller checks before passing the snapshot on
 * to recharge. recharge takes the id, balance and factor from that snapshot, confirms that the row
 * still exists, and finishes its checks and sums before it opens the transaction. Refusals and
 * database errors in the transaction both end up in the result's outcome, so the amounts in the
 * result are filled only on success.
 */
#include "MemberCards.h"

#include "CoreRoutines.h"

#include "DbError.h"
#include "MemberEditor.h"
#include "MemberIndex.h"
#include "TypedNumber.h"

#include <cmath>
#include <stdexcept>

namespace tp::members
{

namespace
{
// Whole points, halves to the even neighbour, on the decimal value.
double roundHalfEven(double x)
{
    // nearbyint follows the current rounding mode, to-even by default: 2.5 gives 2 and 3.5 gives
    // 4. Rounding to nine decimals first lets a quotient a hair off a half count as that half.
    return std::nearbyint(roundDecimal(x, 9));
}
} // namespace

RechargeMember lookupRechargeMember(const Shop& shop, const QString& id)
{
    RechargeMember r;
    // The joins are inner ones, so a member whose scheme or card type row is missing is reported
    // as not found.
    const Recordset rs = shop.db.query(
        QStringLiteral(
            "select Memid,mname,balance,yhname,yhremark,mtypename,factmoney from memberinfo T1,memyh T2,"
            "memtypeinfo T3 where T1.myhid=T2.yhid and T1.mcid=T3.mtypeid and memid=:mid"),
        {id.trimmed()});
    if (rs.rowCount() == 0) {
        r.outcome = Outcome::refuse(QStringLiteral("没有此会员记录！"), QStringLiteral("edtFind"));
        return r;
    }
    r.cardTypeName = rs.str(QStringLiteral("mtypename"));
    // Only the discount card is turned away by name. The refusal leaves memid empty and balance at
    // its default.
    if (r.cardTypeName == discountCardName()) {
        r.outcome = Outcome::refuse(QStringLiteral("此会员不是储值卡不能充值！"), QStringLiteral("edtFind"));
        return r;
    }
    r.memid = rs.str(QStringLiteral("memid"));
    r.mname = rs.str(QStringLiteral("mname"));
    r.balance = rs.num(QStringLiteral("balance"));
    r.yhname = rs.str(QStringLiteral("yhname"));
    r.yhremark = rs.str(QStringLiteral("yhremark"));
    r.factor = rs.num(QStringLiteral("factmoney"));
    return r;
}

// Zero points is a valid answer (rule switched off, or a small amount), so failure needs its own
// value, nullopt. With dCZJFMoney at 10, an amount of 25 earns 2 points and 35 earns 4.
std::optional<double> rechargePoints(const Settings& settings, double amount)
{
    if (!settings.bCZIntegral)
        return 0.0;
    if (settings.dCZJFMoney == 0.0 || !std::isfinite(settings.dCZJFMoney))
        return std::nullopt;
    const double p = roundHalfEven(amount / settings.dCZJFMoney);
    // A tiny divisor can still overflow the quotient to infinity, which must not reach the points
    // column.
    if (!std::isfinite(p))
        return std::nullopt;
    return p;
}

RechargeResult recharge(const Shop& shop, const RechargeMember& member, double amount)
{
    RechargeResult r;
    const QString memid = member.memid.trimmed();
    if (shop.db.query(QStringLiteral("select memid from memberinfo where memid=:mid"), {memid}).rowCount() ==
        0) {
        r.outcome = Outcome::refuse(QStringLiteral("无此会员信息！"), QStringLiteral("edtFind"));
        return r;
    }
    // A negative amount would lower the balance and log a negative recharge.
    if (!std::isfinite(amount) || roundMoney(amount) <= 0) {
        r.outcome = Outcome::refuse(QStringLiteral("请填写充值金额！"), QStringLiteral("atceFill"));
        return r;
    }
    // The amount and what it credits are kept as every stored number is (isAdmissibleNumber).
    if (!isAdmissibleNumber(amount) || !isAdmissibleNumber(amount * member.factor) ||
        !isAdmissibleNumber(member.balance + amount * member.factor)) {
        r.outcome = Outcome::refuse(QStringLiteral("充值金额太大！"), QStringLiteral("atceFill"));
        return r;
    }
    // From here on everything uses the rounded amount, so the logged recharge, the points and the
    // credit agree.
    amount = roundMoney(amount);
    const std::optional<double> points = rechargePoints(shop.settings, amount);
    if (!points) {
        r.outcome = Outcome::refuse(QStringLiteral("充值失败：充值积分比例为零，不能计算积分！"));
        return r;
    }
    // An amount of 100 with factor 1.2 credits 120, and the bonus logged beside the paid 100 is
    // 20. A factor below 1 makes the bonus negative.
    const double credit = roundMoney(amount * member.factor);
    const double bonus = roundMoney(amount * (member.factor - 1));
    const QString now = Clock::nowText();
    // The update adds to the stored balance instead of writing the one from the look-up, so a sale
    // settled in between is not overwritten.
    try {
        inTransaction(shop.db, [&] {
            // A balance or points never set count as 0, as the settlement counts them; a member
            // deleted since the look-up gets no recharge row.
            if (shop.db.exec(QStringLiteral("update memberinfo set balance=ifnull(balance,0)+:bc,"
                                            "integral=ifnull(integral,0)+:ig where memid=:mid"),
                             {credit, *points, memid}) == 0) {
                r.outcome = Outcome::refuse(QStringLiteral("无此会员信息！"), QStringLiteral("edtFind"));
                return;
            }
            // An amount too small to earn a whole point leaves no row in the points log.
            if (*points != 0)
                shop.db.exec(
                    QStringLiteral("insert into integralchangelog(memid,cintegral,transcode,changetype,"
                                   "changedate) values(:p1,:p2,:p3,:p4,:p5)"),
                    {memid, *points, QString(), QStringLiteral("充值积分"), now});
            shop.db.exec(QStringLiteral("insert into memfilllog(memid,filltime,fillmoney,addmoney,operid) "
                                        "values(:mid,:ft,:fm,:adm,:opid)"),
                         {memid, now, amount, bonus, shop.operatorId});
            // Runs after the points were added, within the same transaction.
            UpdateMemberLevel(shop.db, memid);
            MemberIndex::of(shop.db).changed(memid);
        });
    } catch (const DbError& e) {
        r.outcome = Outcome::refuse(QStringLiteral("充值失败：%1").arg(e.message()));
        return r;
    }
    // The lambda refuses a vanished member by returning, not by throwing, so the catch above does
    // not see that case.
    if (!r.outcome.ok)
        return r;
    r.points = *points;
    r.credited = credit;
    r.newBalance = member.balance + credit;
    r.outcome.text = QStringLiteral("充值完成，充值后金额为：￥%1").arg(r.newBalance, 0, 'f', 2);
    return r;
}

// These texts are what the state column stores and what setCardState accepts; changing one here
// makes rows already stored with the old text fall outside the list.
QStringList cardStates()
{
    return {QStringLiteral("正常"), QStringLiteral("挂失"), QStringLiteral("禁用"), QStringLiteral("失效")};
}

CardStateMember lookupCardState(const Shop& shop, const QString& id)
{
    CardStateMember r;
    const Recordset rs = shop.db.query(
        QStringLiteral("select Memid,mname,state from memberinfo where memid=:mid"), {id.trimmed()});
    if (rs.rowCount() == 0) {
        r.outcome = Outcome::refuse(QStringLiteral("没有此会员记录！"), QStringLiteral("edtfind"));
        return r;
    }
    r.memid = rs.str(QStringLiteral("memid"));
    r.mname = rs.str(QStringLiteral("mname"));
    r.state = rs.str(QStringLiteral("state"));
    return r;
}

Outcome setCardState(const Shop& shop, const QString& memid, const QString& state)
{
    if (!cardStates().contains(state))
        return Outcome::refuse(QStringLiteral("请选择会员状态！"), QStringLiteral("cmbState"));
    // The blank id is tested first, so it never reaches the database. An update that touches no
    // row means that the member does not exist.
    if (memid.trimmed().isEmpty() ||
        shop.db.exec(QStringLiteral("update memberinfo set state=:st where memid=:id"),
                     {state, memid.trimmed()}) == 0)
        return Outcome::refuse(QStringLiteral("请先查找会员！"), QStringLiteral("edtfind"));
    return Outcome::done();
}

} // namespace tp::members
