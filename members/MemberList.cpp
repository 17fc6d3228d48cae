/*
 * Builds the queries behind the member list, guards and carries out deletion, and writes the text
 * lists for export. The list queries append conditions to memberListBase, keep the values as
 * parameters in placeholder order, and go without a sort until loadAllMembers adds it.
 * deleteMember runs checkDeleteMember inside its own transaction before it removes rows.
 * memberTextList streams rows into a text, pads each field by its length in GBK and converts the
 * text in batches.
 */
#include "MemberList.h"
#include "SearchText.h"

#include "DbError.h"
#include "Lunar.h"
#include "MemberIndex.h"
#include "TextCodec.h"

namespace tp::members
{

namespace
{
// Month 05 and day 09 give "%-05-09", which matches a birthday text ending in that day whatever
// the year.
QString dayPattern(const QString& month, const QString& day)
{
    return QStringLiteral("%-") + month + QLatin1Char('-') + day;
}
} // namespace

QString memberListBase()
{
    // The joins leave out members whose card type or level row is missing. The text ends inside
    // its where clause, so callers can append " and ..." directly.
    return QStringLiteral(
        "select T1.memid as memid,T1.mname as mname,T1.sex as sex,T1.birthday as birthday,"
        "T1.birthdaytype as birthdaytype,T2.mtypename as mtypename,T3.levelname as levelname,"
        "T1.memrebate as memrebate,T1.state as state,T1.indate as indate,T1.balance as balance,"
        "T1.integral as integral,T1.cardtype as cardtype,T1.cardid as cardid,T1.tel as tel,T1.mobile as "
        "mobile,"
        "T1.profession as profession,T1.address as address,T1.email as email,T1.exprisedate as exprisedate,"
        "T1.remark as remark "
        "from memberinfo T1,memtypeinfo T2,memlevel T3 where T1.mcid=T2.mtypeid and T1.mlid=T3.levelid");
}

Statement memberListQuery(const QString& filter, bool exact)
{
    Statement q;
    if (exact) {
        q.sql =
            memberListBase() +
            QStringLiteral(" and (T1.memid = :mid or T1.mname = :mn or T1.jianma =:jm or T1.cardid = :cd or "
                           "T1.tel = :tel or T1.mobile = :mb or T1.email = :em)");
        // One copy of the filter for each of the seven placeholders, as in the like branch below;
        // a column added to the condition needs the count raised as well.
        for (int i = 0; i < 7; ++i)
            q.params << filter;
    } else if (filter.isEmpty()) {
        // "%%" matches every member: each has an id.
        q.sql = memberListBase();
    } else {
        q.sql = memberListBase() +
                QStringLiteral(
                    " and (T1.memid like :mid or T1.mname like :mn or T1.jianma like :jm or "
                    "T1.cardid like :cd or T1.tel like :tel or T1.mobile like :mb or T1.email like :em)");
        for (int i = 0; i < 7; ++i)
            q.params << containsPattern(filter);
    }
    return q;
}

Statement memberStateQuery(const QString& state)
{
    return {memberListBase() + QStringLiteral(" and T1.state=:st"), {state}};
}

Statement memberSalesQuery(bool withSales, const QDate& from, const QDate& to)
{
    // A day filter on a time text: "YYYY-MM-DD" <= transdate < "YYYY-MM-DD" of the last day
    // followed by the highest character, which is what comparing the first ten characters
    // with the two days gives, in a form the index on (csid, transdate) answers. The type
    // stays a literal: the partial index of sales is chosen by it.
    const QString sql =
        memberListBase() + (withSales ? QStringLiteral(" and exists") : QStringLiteral(" and not exists")) +
        QStringLiteral(" (select 1 from transinfo where csid=T1.memid and transtype like '销售%' and "
                       "transdate>=:D1 and transdate<:D2)");
    // For a last day D, "D 18:30:00" still sorts below D plus the highest character, because a
    // space is lower than that character; the text of the next day sorts above it.
    return {sql, {dayText(from), dayText(to) + QStringLiteral("\U0010FFFF")}};
}

Recordset loadAllMembers(const Shop& shop, const Statement& q)
{
    // The sort is appended to the end of q.sql, so q must not carry an order by or limit of its
    // own.
    return shop.db.query(q.sql + QStringLiteral(" order by T1.memid"), q.params);
}

bool isWalkInMember(const Shop& shop, const QString& memid)
{
    return shop.db.scalar(QStringLiteral("select isdef from memberinfo where memid=:mid"), {memid})
               .toLongLong() != 0;
}

Outcome checkEditMember(const QString& memid)
{
    if (memid == QStringLiteral("000"))
        return Outcome::refuse(QStringLiteral("系统默认数据不能修改！"));
    return Outcome::done();
}

Outcome checkDeleteMember(const Shop& shop, const QString& memid)
{
    // Reads a recordset and not a scalar, so a missing member gets its own refusal instead of
    // passing for one whose isdef is 0.
    const Recordset m =
        shop.db.query(QStringLiteral("select isdef from memberinfo where memid=:mid"), {memid});
    if (m.rowCount() == 0)
        return Outcome::refuse(QStringLiteral("没有此会员信息！"));
    if (m.integer(QStringLiteral("isdef")) != 0)
        return Outcome::refuse(QStringLiteral("系统默认会员，不能删除！"));
    // Document types starting with 销售 block the deletion; other documents under the same csid
    // don't.
    if (shop.db
            .scalar(QStringLiteral("select count(*) from transinfo where csid=:memid and transtype like :tt"),
                    {memid, QStringLiteral("销售%")})
            .toLongLong() > 0)
        return Outcome::refuse(QStringLiteral("此会员已存在消费消费记录，不能删除！"));
    return Outcome::done();
}

Outcome deleteMember(const Shop& shop, const QString& memid)
{
    try {
        // Declared outside the lambda so that the refusal outlives it. A refused check returns
        // before the first delete, so the transaction ends with nothing written.
        Outcome check;
        inTransaction(shop.db, [&] {
            check = checkDeleteMember(shop, memid);
            if (!check.ok)
                return;
            shop.db.exec(QStringLiteral("delete from memberinfo where memid=:mid"), {memid});
            shop.db.exec(QStringLiteral("delete from memfilllog where memid=:mid"), {memid});
            MemberIndex::of(shop.db).changed(memid);
        });
        return check;
    } catch (const DbError& e) {
        return Outcome::refuse(QStringLiteral("删除失败：%1").arg(e.message()));
    }
}

QString levelCountText(const Shop& shop)
{
    // Grouping is by name, so two levels with the same name are counted together, and members
    // whose level row is missing aren't counted.
    const Recordset rs = shop.db.query(QStringLiteral(
        "select count(*) as cnt,levelname from memberinfo T1,memlevel T3 where T1.mlid=T3.levelid "
        "group by levelname order by levelname"));
    if (rs.rowCount() == 0)
        return QString();
    QString text = QStringLiteral("会员级别统计：");
    for (int i = 0; i < rs.rowCount(); ++i)
        text += QStringLiteral("%1-%2  ").arg(variantText(rs.value(i, 1)), variantText(rs.value(i, 0)));
    return text;
}

void resetPoints(const Shop& shop)
{
    shop.db.exec(QStringLiteral("update memberinfo set integral=0"));
}

namespace
{

// Bytes of a text in GBK: ASCII takes one, a common Chinese character two; anything else is
// measured by converting it.
qsizetype gbkLength(const QString& s)
{
    // The running count holds as long as the characters are ASCII or in the common range; the
    // first other one drops it and measures the whole text by conversion.
    qsizetype n = 0;
    for (QChar c : s) {
        if (c.unicode() < 0x80)
            n += 1;
        else if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FA5)
            n += 2;
        else
            return toGbk(s).size();
    }
    return n;
}

// One line of a text list, before the conversion to GBK, appended to `out`.
void appendTextListText(QString& out, const QString& a, const QString& b, const QString& c)
{
    // 会员卡号 takes 8 bytes, so a width of 10 adds two spaces. A field at or over its width gets no
    // space and pushes the later columns to the right.
    auto pad = [&out](const QString& s, int width) {
        out += s;
        const qsizetype n = gbkLength(s);
        if (n < width)
            out.append(QString(width - n, QLatin1Char(' ')));
    };
    pad(a, 10);
    pad(b, 10);
    pad(c, 30);
}

QString textListText(const QString& a, const QString& b, const QString& c)
{
    QString line;
    appendTextListText(line, a, b, c);
    return line;
}

} // namespace

QByteArray textListLine(const QString& a, const QString& b, const QString& c)
{
    return toGbk(textListText(a, b, c));
}

TextListResult memberTextList(const Shop& shop, TextList kind, const QDate& today)
{
    TextListResult r;
    const QString solar =
        dayPattern(today.toString(QStringLiteral("MM")), today.toString(QStringLiteral("dd")));
    const QString lunar = dayPattern(LunarMonthNumStr(today), LunarDayNumStr(today));
    const QString gl = QStringLiteral("公历"), nl = QStringLiteral("农历");
    QString sql;
    QVariantList params;
    QString third = QStringLiteral("移动电话");
    switch (kind) {
    case TextList::Email:
        // isdef<>1 leaves out the walk-in member; by SQL's rules it also leaves out a row whose
        // isdef is Null.
        sql = QStringLiteral("select memid,mname,email from memberinfo where isdef<>1");
        third = QStringLiteral("电子邮箱");
        break;
    case TextList::Mobile:
        sql = QStringLiteral("select memid,mname,mobile from memberinfo where isdef<>1");
        break;
    // Both cases share one statement; the pattern and the calendar name bound to it decide which
    // birthdays match.
    case TextList::SolarBirthday:
    case TextList::LunarBirthday:
        sql = QStringLiteral(
            "select memid,mname,mobile from memberinfo where isdef<>1 and (birthday like :bd and "
            "birthdaytype=:bt)");
        params = kind == TextList::SolarBirthday ? QVariantList{solar, gl} : QVariantList{lunar, nl};
        break;
    case TextList::AllBirthdays:
        sql = QStringLiteral(
            "select memid,mname,mobile from memberinfo where isdef<>1 and ((birthday like :bd and "
            "birthdaytype=:bt) or (birthday like :bd2 and birthdaytype=:bt2))");
        params = {solar, gl, lunar, nl};
        break;
    }
    // The rows go straight into the text (none is kept), converted to GBK a few thousand
    // lines at a time: one conversion for many lines, and no copy of the whole text.
    constexpr int kLinesPerConversion = 4096;
    QString text =
        textListText(QStringLiteral("会员卡号"), QStringLiteral("会员名称"), third) + QStringLiteral("\r\n");
    int rows = 0;
    shop.db.forEachRow(sql + QStringLiteral(" order by memid"), params, [&](const QVariantList& row) {
        appendTextListText(text, variantText(row.at(0)), variantText(row.at(1)), variantText(row.at(2)));
        text += QStringLiteral("\r\n");
        // Cutting after a complete line keeps characters whole. For 10000 rows this converts at
        // 4096 and 8192, and the last 1808 lines are left for the conversion after the loop.
        if (++rows % kLinesPerConversion == 0) {
            r.bytes += toGbk(text);
            text.clear();
        }
        return true;
    });
    // text already holds the heading line, so emptiness is judged by rows; bytes are cleared to go
    // with the refusal.
    if (rows == 0) {
        r.outcome = Outcome::refuse(QStringLiteral("没有数据可导出！"));
        r.bytes.clear();
        return r;
    }
    r.bytes += toGbk(text);
    r.rows = rows;
    return r;
}

} // namespace tp::members
