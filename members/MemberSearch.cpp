#include "MemberSearch.h"

#include "Connection.h"
#include "QueryRoutines.h"

#include <QSet>

namespace tp::members
{

namespace
{

// The photo stays out: a search runs at every keystroke and no caller reads it here.
const QString kSelect = QStringLiteral(
    "select T1.memid as memid, T1.mname as mname, T1.sex as sex, T2.mtypename as mtypename, "
    "T3.levelname as levelname, T1.state as state, T1.integral as integral, T1.balance as balance, "
    "T1.birthday as birthday, T1.birthdaytype as birthdaytype, T3.mrebate as mrebate, T1.isdef as isdef, "
    "T1.autoupdate as autoupdate from memberinfo T1 left join memtypeinfo T2 on T1.mcid=T2.mtypeid "
    "left join memlevel T3 on T1.mlid=T3.levelid where ");

const QString kMatch = QStringLiteral("(T1.memid like :memid or T1.mname like :nm or T1.jianma like :jm or "
                                      "T1.tel like :tel or T1.mobile like :mb)");

QVariantList matchParams(const QString& text)
{
    const QString pattern = QLatin1Char('%') + text + QLatin1Char('%');
    return {pattern, pattern, pattern, pattern, pattern};
}

} // namespace

MemberStatement memberMatchQuery(const QString& text, int limit)
{
    return {kSelect + kMatch + QStringLiteral(" order by T1.memid limit :lim"),
            matchParams(text) + QVariantList{qMax(1, limit)}};
}

MemberStatement memberExactQuery(const QString& text, int limit)
{
    // Each term reads through an index: the key, the mobile number, the short code and the name.
    return {kSelect + QStringLiteral("(T1.memid=:memid or T1.mobile=:mb or T1.jianma=:jm collate nocase or "
                                     "T1.mname=:nm) order by T1.memid limit :lim"),
            {text, text, text, text, qMax(1, limit)}};
}

MemberSearchResult searchMembers(tp::Connection& db, const QString& text, int limit)
{
    MemberSearchResult result;
    limit = qMax(1, limit);

    tp::Recordset leading;
    if (!text.isEmpty()) {
        const MemberStatement exact = memberExactQuery(text, limit);
        leading = tp::openQuery(db, exact.sql, exact.params);
    }
    // Enough rows that the exact matches read again still leave a full page.
    const int want = limit + leading.rowCount();
    const MemberStatement page = memberMatchQuery(text, want);
    const tp::Recordset rest = tp::openQuery(db, page.sql, page.params);
    if (rest.rowCount() < want) {
        result.total = rest.rowCount();
    } else {
        const tp::Recordset n =
            tp::openQuery(db, QStringLiteral("select count(*) as cnt from memberinfo T1 where ") + kMatch,
                          matchParams(text));
        result.total = n ? int(n.integer(QStringLiteral("cnt"))) : 0;
    }
    if (result.total == 0)
        return result;

    const tp::Recordset& shape = rest ? rest : leading;
    QVector<QVariantList> rows = tp::mergeRowsById(leading, rest, QStringLiteral("memid"), limit);
    result.rows = tp::Recordset(shape.fieldNames(), std::move(rows));
    return result;
}

} // namespace tp::members
