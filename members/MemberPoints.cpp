/*
 * Finds a member for a points exchange, checks each gift picked, books the picked gifts, and
 * changes a member's points by hand. An exchange runs from findExchangeMember through
 * checkExchangePick, once per unit added, to saveExchange, which trusts none of the shown figures
 * and reads points, state and stock again inside its transaction. Manual changes go from
 * searchPointsMembers to changePoints. Both writers lower or raise memberinfo.integral and add the
 * matching integralchangelog row in the same transaction, so the two stay in step. Nothing is kept
 * between calls; the caller holds the member and the lines.
 */
#include "MemberPoints.h"

#include "DbError.h"
#include "MemberEditor.h"
#include "MemberIndex.h"
#include "MemberMoves.h"
#include "TypedNumber.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace tp::members
{

namespace
{
// A stored points figure as a whole number: no number reads as 0, and a figure beyond the
// number limit (written by hand or by an old version) is held at the limit.
qint64 wholePoints(double x)
{
    // Infinity counts as no number too, so it gives 0 and not the limit.
    if (!std::isfinite(x))
        return 0;
    // The clamp comes first because llround has no defined result for a value outside its integer
    // range. Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    return std::llround(std::clamp(x, -kNumberLimit, kNumberLimit));
}

// The points of a gift: 0 or more and below the number limit.
bool admissibleGiftPoints(double x)
{
    // Used for the pick and again for the save, so both refuse the same gifts. Zero passes: a gift
    // may cost nothing.
    return isAdmissibleNumber(x) && x >= 0;
}

const QString kGiftPointsRefusal = QStringLiteral("此商品兑换积分无效！");
} // namespace

// --- points exchange -------------------------------------------------------------------

ExchangeMember findExchangeMember(const Shop& shop, const QString& text)
{
    // Until a single member in the normal state is found, memid stays empty, which is how callers
    // tell that there is nobody to book to.
    ExchangeMember r;
    const QString t = text.trimmed();
    // Two rows tell "several" from "one"; the short code compares without regard to case.
    const Recordset rs = shop.db.query(
        QStringLiteral(
            "select memid,mname,state,integral,isdef,autoupdate from memberinfo where memid = :memid "
            "or mname = :nm or jianma =:jm collate nocase limit 2"),
        {t, t, t});
    // One text is compared with three columns, so the id of one member may be the name of another;
    // that gives two rows, not one.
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
    // The figure is rounded here the same way as in saveExchange, so what is shown and what is
    // checked later agree for unchanged points.
    r.integral = wholePoints(rs.num(QStringLiteral("integral")));
    return r;
}

qint64 exchangeTotal(const QList<ExchangeLine>& lines)
{
    // Adds cintegral once per line without multiplying by curnum, which fits the one-unit lines
    // checkExchangePick makes. Lines of 60 and 50 give 110, no lines give 0.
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
    // Written as a negated comparison so that a stock that is no number is refused as well. With a
    // stock of 2 and two units listed, 2 - 2 = 0 and the third pick is refused.
    if (!(item.curnum - listed > 0))
        return tp::Outcome::refuse(QStringLiteral("此商品库存不足！"));
    if (!admissibleGiftPoints(item.cintegral))
        return tp::Outcome::refuse(kGiftPointsRefusal);
    const qint64 p = wholePoints(item.cintegral);
    // With 100 points and lines worth 60, a gift of 50 is refused since 60 + 50 = 110, while one
    // of 40 just fits.
    if (p > points || exchangeTotal(lines) + p > points)
        return tp::Outcome::refuse(QStringLiteral("积分不足！"));
    // The line stores the rounded points, so later totals add whole numbers. A caller that only
    // wants the check passes no pointer.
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
    // Each line is at least one unit of a gift worth 0 points or more.
    QMap<QString, double> units; // per gift, as the key compares: without regard to case
    QMap<QString, QString> giftIds;
    for (const ExchangeLine& l : lines) {
        // The quantity must equal its own truncation: 1.5 is refused because 1.5 is not 1. This
        // also makes the later cast to qint64 exact.
        if (!isAdmissibleNumber(l.curnum) || l.curnum <= 0 || l.curnum != std::trunc(l.curnum))
            return tp::Outcome::refuse(QStringLiteral("兑换数量无效！"));
        if (!admissibleGiftPoints(double(l.cintegral)))
            return tp::Outcome::refuse(kGiftPointsRefusal);
        const QString key = l.goodsid.trimmed().toUpper();
        // Units are summed per gift because the stock must cover all its lines together: lines for
        // "a1" and "A1" make one entry of 2.
        units[key] += l.curnum;
        // Keeps an id as the line spells it for the stock query; of several spellings the last one
        // stays.
        giftIds.insert(key, l.goodsid);
    }
    const qint64 total = exchangeTotal(lines);
    // Lines that pass one by one can still add up beyond the limit. Stored points are held at that
    // limit by wholePoints, hence the answer that the points do not suffice.
    if (!isAdmissibleNumber(double(total)))
        return tp::Outcome::refuse(QStringLiteral("积分不足！"));
    // Taken once, so that every log row of this exchange carries the same moment.
    const QString now = Clock::nowText();
    // Starts as success; the lambda overwrites it to refuse, and it is returned after the
    // transaction ends.
    tp::Outcome refusal = tp::Outcome::done();
    try {
        inTransaction(shop.db, [&] {
            // The member's points and the gifts' stock as they stand now: another till may
            // have changed them since they were shown.
            const Recordset member =
                shop.db.query(QStringLiteral("select state,integral from memberinfo where memid=:mid"), {m});
            if (member.rowCount() == 0) {
                refusal =
                    tp::Outcome::refuse(QStringLiteral("没有此会员信息！"), QStringLiteral("edtFindMem"));
                // This leaves only the lambda. All refusals come before the first write, so ending
                // the transaction here changes no row.
                return;
            }
            const QString state = member.str(QStringLiteral("state"));
            if (state != normalState()) {
                refusal = tp::Outcome::refuse(QStringLiteral("此会员状态为%1，不能继续！").arg(state),
                                              QStringLiteral("edtFindMem"));
                return;
            }
            if (total > wholePoints(member.num(QStringLiteral("integral")))) {
                refusal = tp::Outcome::refuse(QStringLiteral("积分不足！"));
                return;
            }
            for (auto it = units.cbegin(); it != units.cend(); ++it) {
                const Recordset gift =
                    shop.db.query(QStringLiteral("select curnum from changegoodsinfo where goodsid=:gid"),
                                  {giftIds.value(it.key())});
                // Each gift is checked before any line is booked. A stock of 3 against 4 units
                // gives -1 and refuses the whole exchange, not just one line.
                if (gift.rowCount() == 0 || !(gift.num(QStringLiteral("curnum")) - it.value() >= 0)) {
                    refusal = tp::Outcome::refuse(QStringLiteral("此商品库存不足！"));
                    return;
                }
            }
            for (const ExchangeLine& l : lines) {
                shop.db.exec(
                    QStringLiteral("insert into changegoodslog(goodsid,memid,changedate,cgintegral,cgnum,"
                                   "operid) values(:gid,:mid,:cd,:cg,:cm,:opid)"),
                    {l.goodsid, m, now, l.cintegral, qint64(l.curnum), shop.operatorId});
                // A stock or points that was never set counts as 0.
                execOneRow(shop.db,
                           QStringLiteral("update changegoodsinfo set curnum=coalesce(curnum,0)-:cn where "
                                          "goodsid=:gid "),
                           {l.curnum, l.goodsid});
            }
            // One update for all lines: 500 points and a total of 120 leave 380, and the points
            // log gets -120.
            execOneRow(
                shop.db,
                QStringLiteral("update memberinfo set integral=coalesce(integral,0)-:ig where memid=:mid"),
                {total, m});
            shop.db.exec(QStringLiteral("insert into integralchangelog(memid,cintegral,transcode,changetype,"
                                        "changedate) values(:p1,:p2,:p3,:p4,:p5)"),
                         {m, -total, QString(), QStringLiteral("积分兑换"), now});
        });
    } catch (const DbError& e) {
        // Reached when a statement fails or execOneRow does not change exactly one row; the
        // database's message is passed on to the user.
        return tp::Outcome::refuse(QStringLiteral("兑换失败：%1").arg(e.message()));
    }
    return refusal;
}

// --- manual points change --------------------------------------------------------------

Recordset searchPointsMembers(const Shop& shop, const QString& text, int limit)
{
    // A limit of 0 or less is raised to 1, so the query asks for at least one row.
    limit = qMax(1, limit);
    // The walk-in member may be among the matches: one more is asked for.
    const TextMatch match =
        matchMembers(shop.db, text.trimmed(), MemberColumns::Lookup, MemberFilter::All, limit + 1, false);
    if (match.ids.isEmpty())
        return Recordset();
    QStringList markers;
    QVariantList params;
    // Builds one marker per id, :m0, :m1 and so on. The values are appended in marker order, with
    // the row limit last as in the SQL text.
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
    // The second trim is needed because the cut can fall right after a blank: if character 20 is a
    // blank, 19 or fewer are stored.
    const QString r = typed.trimmed().left(kPointsReasonLength).trimmed();
    return r.isEmpty() ? QStringLiteral("积分增减") : r;
}

tp::Outcome changePoints(const Shop& shop, const QString& memid, double change, const QString& reason)
{
    const QString m = memid.trimmed();
    if (m.isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请先查找会员！"), QStringLiteral("LabeledEdit1"));
    const QString changeField = QStringLiteral("ZemNumEdit1");
    // Tested apart from the size so that an entry that is no number gets its own message.
    if (!std::isfinite(change))
        return tp::Outcome::refuse(QStringLiteral("积分增减数值不正确！"), changeField);
    if (!isAdmissibleNumber(change))
        return tp::Outcome::refuse(QStringLiteral("积分增减数值太大！"), changeField);
    // Truncation goes toward zero: 12.9 adds 12 and -12.9 takes 12 away. The cast comes after the
    // size check, which keeps it in range.
    const qint64 points = qint64(std::trunc(change));
    tp::Outcome refusal = tp::Outcome::done(QStringLiteral("积分增减完成！"));
    try {
        inTransaction(shop.db, [&] {
            // Points that were never set count as 0; the points reached stay within the limit.
            const Recordset rs =
                shop.db.query(QStringLiteral("select integral from memberinfo where memid=:mid"), {m});
            if (rs.rowCount() == 0) {
                refusal =
                    tp::Outcome::refuse(QStringLiteral("没有此会员信息！"), QStringLiteral("LabeledEdit1"));
                return;
            }
            // The stored figure is used unrounded, as the update below adds to it unrounded too.
            if (!isAdmissibleNumber(rs.num(QStringLiteral("integral")) + double(points))) {
                refusal = tp::Outcome::refuse(QStringLiteral("会员积分太大！"), changeField);
                return;
            }
            // If the member's row is not changed, this raises DbError before the log row is
            // inserted, so no log entry stands without its change.
            execOneRow(
                shop.db,
                QStringLiteral("update memberinfo set integral=coalesce(integral,0)+:ig where memid=:mid"),
                {points, m});
            shop.db.exec(QStringLiteral("insert into integralchangelog(memid,cintegral,transcode,changetype,"
                                        "changedate) values(:p1,:p2,:p3,:p4,:p5)"),
                         {m, points, QString(), pointsChangeReason(reason), Clock::nowText()});
        });
    } catch (const DbError& e) {
        return tp::Outcome::refuse(QStringLiteral("积分增减失败：%1").arg(e.message()));
    }
    return refusal;
}

// --- points history --------------------------------------------------------------------

tp::Statement pointsLogQuery(const QString& memid)
{
    // Only builds the statement; the caller runs it. The id is bound exactly as given, without the
    // trimming changePoints does.
    return {QStringLiteral("select id,changedate,changetype,cintegral,transcode from integralchangelog "
                           "where memid=:mid"),
            {memid}};
}

} // namespace tp::members
