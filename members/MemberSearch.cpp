#include "MemberSearch.h"
#include "SearchText.h"

#include "Connection.h"
#include "MemberIndex.h"
#include "QueryRoutines.h"

#include <QSet>

namespace tp::members
{

namespace
{

// The photo stays out: a search runs at every keystroke and no caller reads it here. A member
// is listed only while its card type and level exist, as the cashier's lookup finds it.
const QString kSelect = QStringLiteral(
    "select T1.memid as memid, T1.mname as mname, T1.sex as sex, T2.mtypename as mtypename, "
    "T3.levelname as levelname, T1.state as state, T1.integral as integral, T1.balance as balance, "
    "T1.birthday as birthday, T1.birthdaytype as birthdaytype, T3.mrebate as mrebate, T1.isdef as isdef, "
    "T1.autoupdate as autoupdate from memberinfo T1 join memtypeinfo T2 on T1.mcid=T2.mtypeid "
    "join memlevel T3 on T1.mlid=T3.levelid where ");

// The rows of the members with these ids, in id order.
tp::Recordset memberRows(tp::Connection& db, const QStringList& ids)
{
    QStringList markers;
    QVariantList params;
    for (int i = 0; i < ids.size(); ++i) {
        markers << QStringLiteral(":m%1").arg(i);
        params << ids.at(i);
    }
    return tp::openQuery(db,
                         kSelect + QStringLiteral("T1.memid in (") + markers.join(QLatin1Char(',')) +
                             QStringLiteral(") order by T1.memid"),
                         params);
}

} // namespace

Statement memberMatchQuery(const QString& text, int limit)
{
    QVariantList params;
    for (int i = 0; i < memberMatchColumnCount(MemberColumns::Picker); ++i)
        params << containsPattern(text);
    return {memberMatchStatement(MemberColumns::Picker, MemberFilter::Carded),
            params + QVariantList{qMax(1, limit)}};
}

Statement memberExactQuery(const QString& text, int limit)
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
        const Statement exact = memberExactQuery(text, limit);
        leading = tp::openQuery(db, exact.sql, exact.params);
    }
    // Enough rows that the exact matches read again still leave a full page. The ids and the
    // count come from the member index, then only the rows of the page are read.
    const int want = limit + leading.rowCount();
    const tp::TextMatch page =
        matchMembers(db, text, MemberColumns::Picker, MemberFilter::Carded, want, true);
    result.total = page.total;
    const tp::Recordset rest = page.ids.isEmpty() ? tp::Recordset() : memberRows(db, page.ids);
    if (result.total == 0)
        return result;

    const tp::Recordset& shape = rest ? rest : leading;
    QVector<QVariantList> rows = tp::mergeRowsById(leading, rest, QStringLiteral("memid"), limit);
    result.rows = tp::Recordset(shape.fieldNames(), std::move(rows));
    return result;
}

} // namespace tp::members
