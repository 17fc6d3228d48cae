/*
 * Finds the members a typed text matches, first in a text index held per connection and otherwise
 * by a like statement with the same meaning. matchMembers gets the connection's MemberIndex and
 * asks it; an empty answer sends the call to tp::matchByStatement with SQL put together from
 * textMatch and filterClause. The index takes its columns and its carded condition from
 * memberSpec, so the column order there, the bits and the SQL text have to change together.
 */
#include "MemberIndex.h"

#include "Connection.h"

namespace tp::members
{

namespace
{

// A member is found by the cashier only with its card type and level, as the lookup's joins
// say.
const char* const kCarded = "exists (select 1 from memtypeinfo T2 where T2.mtypeid=T1.mcid) "
                            "and exists (select 1 from memlevel T3 where T3.levelid=T1.mlid)";

tp::TextIndexSpec memberSpec()
{
    return {"memberinfo",
            "memid",
            {"memid", "mname", "jianma", "mobile", "tel"},
            {kCarded},
            {"memtypeinfo", "memlevel"},
            0x01u}; // memid: the card number, scanned or typed whole
}

// Bits of the index's columns: memid 0, mname 1, jianma 2, mobile 3, tel 4.
std::uint32_t columnBits(MemberColumns columns)
{
    // Lookup takes bits 0 to 3, 0x0F, which leaves out tel; Picker adds bit 4 and gets 0x1F.
    // Reordering memberSpec's columns without changing these masks would search the wrong columns.
    return columns == MemberColumns::Lookup ? 0x0Fu : 0x1Fu;
}

QString textMatch(MemberColumns columns)
{
    return columns == MemberColumns::Lookup
               ? QStringLiteral("(T1.memid like :memid or T1.mname like :nm or T1.jianma like :jm or "
                                "T1.mobile like :mb)")
               : QStringLiteral("(T1.memid like :memid or T1.mname like :nm or T1.jianma like :jm or "
                                "T1.tel like :tel or T1.mobile like :mb)");
}

QString filterClause(MemberFilter filter)
{
    return filter == MemberFilter::Carded ? QStringLiteral(" and ") + QLatin1String(kCarded) : QString();
}

} // namespace

MemberIndex::MemberIndex(Connection& db) : m_index(db, memberSpec()) {}

MemberIndex& MemberIndex::of(Connection& db)
{
    return *db.attached<MemberIndex>();
}

std::optional<tp::TextMatch> MemberIndex::match(const QString& text, MemberColumns columns,
                                                MemberFilter filter, int limit, bool countAll)
{
    // 1 asks for the carded condition, the sole entry in memberSpec's list; 0 leaves members
    // without a card type or level in.
    return m_index.match(text, columnBits(columns), filter == MemberFilter::Carded ? 1 : 0, limit, countAll);
}

int memberMatchColumnCount(MemberColumns columns)
{
    // Has to equal the number of like placeholders in textMatch, since the pattern is bound once
    // per column and the limit comes after it.
    return columns == MemberColumns::Lookup ? 4 : 5;
}

QString memberMatchStatement(MemberColumns columns, MemberFilter filter)
{
    return QStringLiteral("select T1.memid as memid from memberinfo T1 where ") + textMatch(columns) +
           filterClause(filter) + QStringLiteral(" order by T1.memid limit :lim");
}

QString memberCountStatement(MemberColumns columns, MemberFilter filter)
{
    return QStringLiteral("select count(*) as cnt from memberinfo T1 where ") + textMatch(columns) +
           filterClause(filter);
}

tp::TextMatch matchMembers(Connection& db, const QString& text, MemberColumns columns, MemberFilter filter,
                           int limit, bool countAll)
{
    if (std::optional<tp::TextMatch> m = MemberIndex::of(db).match(text, columns, filter, limit, countAll))
        return *m;
    return tp::matchByStatement(db, text, memberMatchColumnCount(columns),
                                memberMatchStatement(columns, filter), memberCountStatement(columns, filter),
                                limit, countAll);
}

} // namespace tp::members
