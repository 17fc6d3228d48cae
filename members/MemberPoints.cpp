#include "MemberPoints.h"

#include "DbError.h"
#include "MemberEditor.h"
#include "MemberIndex.h"
#include "MemberMoves.h"
#include "TypedNumber.h"

#include <cmath>

namespace tp::members
{

namespace
{
qint64 wholePoints(double x)
{
    return std::isfinite(x) ? std::llround(x) : 0;
}
} // namespace

// --- points exchange -------------------------------------------------------------------

ExchangeMember findExchangeMember(const Shop& shop, const QString& text)
{
    ExchangeMember r;
    const QString t = text.trimmed();
    // Two rows tell "several" from "one"; the short code compares without regard to case.
    const Recordset rs = shop.db.query(
        QStringLiteral(
            "select memid,mname,state,integral,isdef,autoupdate from memberinfo where memid = :memid "
            "or mname = :nm or jianma =:jm collate nocase limit 2"),
        {t, t, t});
    if (rs.rowCount() == 0) {
        r.outcome = tp::Outcome::refuse(QStringLiteral("没有此会员信息！"), QStringLiteral("edtFindMem"));
        return r;
    }
    if (rs.rowCount() > 1)
        return r;
    const QString state = rs.str(QStringLiteral("state"));
    if (state != normalState()) {
        r.outcome = tp::Outcome::refuse(QStringLiteral("此会员状态为%1，不能继续！").arg(state),
                                        QStringLiteral("edtFindMem"));
        return r;
    }
    r.memid = rs.str(QStringLiteral("memid"));
    r.mname = rs.str(QStringLiteral("mname"));
    r.integral = wholePoints(rs.num(QStringLiteral("integral")));
    return r;
}

qint64 exchangeTotal(const QList<ExchangeLine>& lines)
{
    qint64 total = 0;
    for (const ExchangeLine& l : lines)
        total += l.cintegral;
    return total;
}

tp::Outcome checkExchangePick(const QString& memid, qint64 points, const ExchangeGoodsItem& item,
                              const QList<ExchangeLine>& lines, ExchangeLine* line)
{
    if (memid.trimmed().isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请先查找会员！"), QStringLiteral("edtFindMem"));
    // The units already listed are taken from the stock first: a gift in stock once is
    // picked once.
    double listed = 0;
    for (const ExchangeLine& l : lines)
        if (l.goodsid.compare(item.goodsid, Qt::CaseInsensitive) == 0)
            listed += l.curnum;
    if (!(item.curnum - listed > 0))
        return tp::Outcome::refuse(QStringLiteral("此商品库存不足！"));
    const qint64 p = wholePoints(item.cintegral);
    if (p > points || exchangeTotal(lines) + p > points)
        return tp::Outcome::refuse(QStringLiteral("积分不足！"));
    if (line)
        *line = {item.goodsid, item.goodsname, item.unit, item.spec, 1, p};
    return tp::Outcome::done();
}

tp::Outcome saveExchange(const Shop& shop, const QString& memid, const QList<ExchangeLine>& lines)
{
    if (lines.isEmpty())
        return tp::Outcome::done();
    const QString m = memid.trimmed();
    if (m.isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请先查找会员！"), QStringLiteral("edtFindMem"));
    const qint64 total = exchangeTotal(lines);
    const QString now = Clock::nowText();
    try {
        inTransaction(shop.db, [&] {
            for (const ExchangeLine& l : lines) {
                shop.db.exec(
                    QStringLiteral("insert into changegoodslog(goodsid,memid,changedate,cgintegral,cgnum,"
                                   "operid) values(:gid,:mid,:cd,:cg,:cm,:opid)"),
                    {l.goodsid, m, now, l.cintegral, qint64(std::llround(l.curnum)), shop.operatorId});
                execOneRow(shop.db,
                           QStringLiteral("update changegoodsinfo set curnum=curnum-:cn where goodsid=:gid "),
                           {l.curnum, l.goodsid});
            }
            execOneRow(shop.db,
                       QStringLiteral("update memberinfo set integral=integral-:ig where memid=:mid"),
                       {total, m});
            shop.db.exec(QStringLiteral("insert into integralchangelog(memid,cintegral,transcode,changetype,"
                                        "changedate) values(:p1,:p2,:p3,:p4,:p5)"),
                         {m, -total, QString(), QStringLiteral("积分兑换"), now});
        });
    } catch (const DbError& e) {
        return tp::Outcome::refuse(QStringLiteral("兑换失败：%1").arg(e.message()));
    }
    return tp::Outcome::done();
}

// --- manual points change --------------------------------------------------------------

Recordset searchPointsMembers(const Shop& shop, const QString& text, int limit)
{
    limit = qMax(1, limit);
    // The walk-in member may be among the matches: one more is asked for.
    const TextMatch match =
        matchMembers(shop.db, text.trimmed(), MemberColumns::Lookup, MemberFilter::All, limit + 1, false);
    if (match.ids.isEmpty())
        return Recordset();
    QStringList markers;
    QVariantList params;
    for (int i = 0; i < match.ids.size(); ++i) {
        markers << QStringLiteral(":m%1").arg(i);
        params << match.ids.at(i);
    }
    params << limit;
    return shop.db.query(
        QStringLiteral("select memid,mname,state,integral,cardtype,cardid,mobile from memberinfo "
                       "where isdef=0 and memid in (") +
            markers.join(QLatin1Char(',')) + QStringLiteral(") order by memid limit :lim"),
        params);
}

QString pointsChangeReason(const QString& typed)
{
    const QString r = typed.trimmed().left(kPointsReasonLength).trimmed();
    return r.isEmpty() ? QStringLiteral("积分增减") : r;
}

tp::Outcome changePoints(const Shop& shop, const QString& memid, qint64 change, const QString& reason)
{
    const QString m = memid.trimmed();
    if (m.isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请先查找会员！"), QStringLiteral("LabeledEdit1"));
    if (!isAdmissibleNumber(double(change)))
        return tp::Outcome::refuse(QStringLiteral("积分增减数值不正确！"), QStringLiteral("ZemNumEdit1"));
    try {
        inTransaction(shop.db, [&] {
            execOneRow(shop.db,
                       QStringLiteral("update memberinfo set integral=integral+:ig where memid=:mid"),
                       {change, m});
            shop.db.exec(QStringLiteral("insert into integralchangelog(memid,cintegral,transcode,changetype,"
                                        "changedate) values(:p1,:p2,:p3,:p4,:p5)"),
                         {m, change, QString(), pointsChangeReason(reason), Clock::nowText()});
        });
    } catch (const DbError& e) {
        return tp::Outcome::refuse(QStringLiteral("积分增减失败：%1").arg(e.message()));
    }
    return tp::Outcome::done(QStringLiteral("积分增减完成！"));
}

// --- points history --------------------------------------------------------------------

tp::Statement pointsLogQuery(const QString& memid)
{
    return {QStringLiteral("select id,changedate,changetype,cintegral,transcode from integralchangelog "
                           "where memid=:mid"),
            {memid}};
}

} // namespace tp::members
