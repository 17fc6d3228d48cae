/*
 * Finds members and turns a member's row into what the cashier needs. findMembers() resolves typed
 * text to ids first and reads the full row only when a single member matches; a known id is read
 * directly. From such a row memberNotices(), panelFor() and stateFor() derive messages, display
 * texts and the state for pricing without querying the database. Lunar birthdays depend on a
 * function installed beforehand through setLunarToday(). The smaller queries fetch single figures
 * by member id.
 */
#include "MemberLookup.h"
#include "PosNames.h"

#include "Clock.h"
#include "Connection.h"
#include "MemberIndex.h"
#include "QueryRoutines.h"

#include <cmath>
#include <stdexcept>

namespace tp::pos
{

namespace
{

// Holds the installed function as a local static, created on first use; it is empty until
// setLunarToday() runs, so callers test it before calling.
LunarTodayFn& lunarToday()
{
    static LunarTodayFn fn;
    return fn;
}

// The balance notice, the panel's type text and the level rebate all depend on comparing the card
// type with this name.
const QString kStored = storedValueCardName();

// The member with its type, level and panel figures in one statement. Only sales and
// returns count as the member's purchases: a supplier may carry the same id. Figures an
// older shop left empty read as their columns' defaults: no points, no balance, rebate 1.
QString memberSelect()
{
    // The last date and the spending are subqueries evaluated for each member returned, so a
    // caller should narrow the rows by id. The default member's spending is set to 0 without
    // summing its sales. The trailing space lets a WHERE clause be appended.
    return QStringLiteral(
        "select T1.memid as memid, T1.mname as mname, T2.mtypename as mtypename, T3.levelname as levelname, "
        "T1.state as state, ifnull(T1.integral,0) as integral, ifnull(T1.balance,0) as balance, "
        "T1.birthday as birthday, T1.birthdaytype as birthdaytype, ifnull(T3.mrebate,1) as mrebate, "
        "T1.isdef as isdef, T1.autoupdate as autoupdate, ifnull(T1.memrebate,1) as memrebate, "
        "(select X.transdate from transinfo X where X.csid=T1.memid and X.transtype in "
        "('销售出库','销售退货') "
        "order by X.transdate desc limit 1) as lastdate, "
        "case when T1.isdef=1 then 0 else (select sum(Y.transmoney-Y.yhmoney) from transinfo Y "
        "where Y.csid=T1.memid and Y.transtype in ('销售出库','销售退货')) end as consume "
        "from memberinfo T1 inner join memtypeinfo T2 on T1.mcid=T2.mtypeid "
        "inner join memlevel T3 on T1.mlid=T3.levelid ");
}

} // namespace

QString memberSearchStatement()
{
    return tp::members::memberMatchStatement(tp::members::MemberColumns::Lookup,
                                             tp::members::MemberFilter::Carded);
}

QString memberLookupStatement(MemberMatch)
{
    // A typed text is matched to ids first; either way one member's row is read by its id.
    return memberSelect() + QStringLiteral("where T1.memid=:memid");
}

// Returns no row when nothing matches, one full row for a single member, or id-only rows when
// typed text fits several. Callers must check the count before using anything but memid.
QList<MemberRow> findMembers(tp::Connection& db, const QString& text, MemberMatch kind)
{
    const QString t = text.trimmed();
    tp::Recordset rs;
    if (kind == MemberMatch::Typed) {
        // The (at most two) matching ids come from the member index (or, until it is built,
        // the narrow search index): the text can stand anywhere in four columns. Members whose
        // card type or level is missing are not found, as the full statement's joins say.
        const QStringList ids = tp::members::matchMembers(db, t, tp::members::MemberColumns::Lookup,
                                                          tp::members::MemberFilter::Carded, 2, false)
                                    .ids;
        if (ids.isEmpty())
            return {};
        // Several members: the picker opens and reads the rows it shows when it shows them,
        // so nothing of theirs is read here (the last visit and the spending cost a
        // subquery each). Their rows carry the ids alone.
        if (ids.size() > 1) {
            QList<MemberRow> several;
            for (const QString& id : ids) {
                MemberRow r;
                r.memid = id;
                several << r;
            }
            return several;
        }
        // The member is read in a second query, so the result is empty if the row has gone since
        // the match.
        rs = tp::openQuery(db, memberLookupStatement(kind), {ids.first()});
    } else {
        rs = tp::openQuery(db, memberLookupStatement(kind), {t});
    }
    QList<MemberRow> rows;
    for (rs.first(); !rs.eof(); rs.next()) {
        MemberRow r;
        r.memid = rs.str(QStringLiteral("memid"));
        r.mname = rs.str(QStringLiteral("mname"));
        r.mtypename = rs.str(QStringLiteral("mtypename"));
        r.levelname = rs.str(QStringLiteral("levelname"));
        r.state = rs.str(QStringLiteral("state"));
        r.integral = rs.num(QStringLiteral("integral"));
        r.balance = rs.num(QStringLiteral("balance"));
        // Null is recorded apart from the text, because memberNotices() skips the birthday check
        // when either the date or its type is null.
        r.birthdayNull = rs.isNullField(QStringLiteral("birthday"));
        r.birthday = rs.str(QStringLiteral("birthday"));
        r.birthdaytypeNull = rs.isNullField(QStringLiteral("birthdaytype"));
        r.birthdaytype = rs.str(QStringLiteral("birthdaytype"));
        r.mrebate = rs.num(QStringLiteral("mrebate"));
        r.memrebate = rs.num(QStringLiteral("memrebate"));
        r.isdef = rs.num(QStringLiteral("isdef")) == 1.0;
        r.autoupdate = rs.flag(QStringLiteral("autoupdate"));
        r.lastdate = rs.str(QStringLiteral("lastdate")).left(10);
        r.consume = rs.num(QStringLiteral("consume"));
        rows << r;
    }
    return rows;
}

// Counts the same two transaction types as memberSelect(); change them together or this date and
// the panel's will differ. Without any such transaction the result is empty.
QString GetLastConsumeDate(tp::Connection& db, const QString& memid)
{
    const tp::Recordset rs = tp::openQuery(
        db,
        QStringLiteral("select X.transdate as transdate from transinfo X where X.csid=:csid "
                       "and X.transtype in ('销售出库','销售退货') order by X.transdate desc limit 1"),
        {memid});
    return rs ? rs.str(QStringLiteral("transdate")).left(10) : QString();
}

// The default member gets zero without a query, matching the case in memberSelect().
QString GetTotalConsume(tp::Connection& db, const QString& memid, bool isDefaultMember)
{
    if (isDefaultMember)
        return formatYuan(0);
    const tp::Recordset rs = tp::openQuery(
        db,
        QStringLiteral("select sum(Y.transmoney-Y.yhmoney) as consume from transinfo Y where Y.csid=:csid "
                       "and Y.transtype in ('销售出库','销售退货')"),
        {memid});
    return formatYuan(rs ? rs.num(QStringLiteral("consume")) : 0.0);
}

bool MemberExistsActive(tp::Connection& db, const QString& memid)
{
    // A blank id is answered without asking the database; otherwise the member must exist and its
    // state must equal the normal one exactly.
    if (memid.trimmed().isEmpty())
        return false;
    return bool(tp::openQuery(db,
                              QStringLiteral("select memid from memberinfo where memid=:mid and state=:st"),
                              {memid.trimmed(), QStringLiteral("正常")}));
}

// An unknown member yields 0, which the caller cannot tell from a member without points.
double GetMemberIntegral(tp::Connection& db, const QString& memid)
{
    const tp::Recordset rs = tp::openQuery(
        db, QStringLiteral("select integral from memberinfo where memid=:mid"), {memid.trimmed()});
    return rs ? rs.num(QStringLiteral("integral")) : 0.0;
}

QString formatYuan(double value)
{
    // Rounding comes before the sign is chosen, so -0.004 shows as ￥0.00 without a minus, while
    // -12.5 shows as -￥12.50.
    const double v = tp::roundDecimal(value, 2);
    const QString digits = QString::number(std::abs(v), 'f', 2);
    return (v < 0 ? QStringLiteral("-￥") : QStringLiteral("￥")) + digits;
}

QString formatBalanceShort(double value)
{
    QString s = QString::number(tp::roundDecimal(value, 2), 'f', 2);
    // Drops one trailing zero at most: 12.50 becomes 12.5, 12.00 becomes 12.0 and 12.34 stays.
    if (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    return s;
}

// Replaces the function used for lunar birthdays; with none installed, memberNotices() reports no
// such birthday.
void setLunarToday(LunarTodayFn fn)
{
    lunarToday() = std::move(fn);
}

tp::UserMessages memberNotices(const tp::Settings& settings, const MemberRow& row)
{
    tp::UserMessages out;
    const QDate today = tp::Clock::today();
    if (settings.bBirthdayRem && !row.birthdaytypeNull && !row.birthdayNull) {
        bool birthday = false;
        if (row.birthdaytype == QStringLiteral("公历") && !row.birthday.isEmpty()) {
            const QDate d = QDate::fromString(row.birthday.trimmed(), QStringLiteral("yyyy-MM-dd"));
            // An unreadable solar date throws, so the caller gets no notices at all, not even the
            // one about the balance.
            if (!d.isValid())
                throw std::runtime_error(
                    QStringLiteral("'%1' is not a valid date").arg(row.birthday).toStdString());
            // Only month and day count, so a birthday on 02-29 is announced in leap years only.
            birthday = d.toString(QStringLiteral("MM-dd")) == today.toString(QStringLiteral("MM-dd"));
        } else if (row.birthdaytype == QStringLiteral("农历") && !row.birthday.isEmpty() && lunarToday()) {
            // Compares the last five characters, so the installed function must return today's
            // lunar month and day in the same form as the stored text ends with.
            birthday = row.birthday.right(5) == lunarToday()(today);
        }
        if (birthday)
            out << tp::UserMessage::info(QStringLiteral("今天此会员生日!"));
    }
    // Applies to stored-value cards only, and strictly below the limit: with a limit of 50, a
    // balance of 49.99 brings the notice and 50.00 does not.
    if (row.mtypename == kStored && settings.bFillCProm &&
        tp::roundMoney(row.balance - settings.dBalanceRem) < 0)
        out << tp::UserMessage::info(QStringLiteral("此会员卡内余额不足！!"));
    return out;
}

MemberPanel panelFor(const MemberRow& row)
{
    MemberPanel p;
    p.edtFindMem = row.memid;
    p.edtName = row.mname;
    p.edtLevel = row.levelname;
    p.edtType = row.mtypename;
    if (row.mtypename == kStored)
        p.edtType += QStringLiteral("(余额：") + formatBalanceShort(row.balance) + QStringLiteral(")");
    // Fifteen significant digits print 120 as 120 and 12.5 as 12.5, without padding zeros or
    // binary rounding noise.
    p.edtIntegral = QString::number(row.integral, 'g', 15);
    p.edtLastDate = row.lastdate;
    p.edtsumconsume = formatYuan(row.isdef ? 0.0 : row.consume);
    return p;
}

// Marks the state valid whatever the row holds, so pass a fully read row, not one of the id-only
// rows findMembers() gives for several matches.
SaleMember stateFor(const tp::Settings& settings, const MemberRow& row)
{
    SaleMember s;
    s.valid = true;
    s.memid = row.memid;
    s.mname = row.mname;
    const bool czRebate = settings.bCZMemRebate;
    // With the setting off, a stored-value card loses its level rebate but keeps the member's own.
    // For a level rebate of 0.8 and an own rebate of 0.95, the smaller of the two is then 0.95
    // instead of 0.8.
    s.levelRebate = (!czRebate && row.mtypename == kStored) ? 1.0 : row.mrebate;
    s.memberRebate = row.memrebate;
    s.balance = row.balance;
    s.integral = row.integral;
    s.cardTypeName = row.mtypename;
    s.isDefaultMember = row.isdef;
    s.autoLevel = row.autoupdate;
    return s;
}

} // namespace tp::pos
