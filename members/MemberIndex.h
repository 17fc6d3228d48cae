#pragma once

#include "TextIndex.h"

#include <QString>
#include <optional>

namespace tp
{
class Connection;
}

namespace tp::members
{

// Which columns a typed text is looked for in.
enum class MemberColumns {
    Lookup, // id, name, short code and mobile number (the cashier's member field)
    Picker, // id, name, short code, mobile and telephone number (the member picker)
};

// Which members a typed text may answer.
enum class MemberFilter {
    All,    // every member
    Carded, // members whose card type and level rows exist (the cashier's lookup, the picker)
};

// The id, name, short code, mobile and telephone number of every member held in memory, so
// a text typed into a member field is matched without scanning the table; it answers what
// the statements below answer, in the same order (see tp::TextIndex). One index per open
// connection (of()). Every write to the members, card types or levels is seen by the index
// itself (a member row is read again, a card type or level write rebuilds it).
class MemberIndex
{
public:
    explicit MemberIndex(Connection& db);

    // The index of an open connection, made (not built) on first use.
    static MemberIndex& of(Connection& db);

    void startBuilding() { m_index.startBuilding(); }
    // What the first code lookup after a start reads, opened beforehand (see
    // tp::TextIndex::prepareCodes).
    void prepareCodes() { m_index.prepareCodes(); }
    void buildNow() { m_index.buildNow(); }
    bool isReady() const { return m_index.isReady(); }
    // Whether the rows came from the build kept by an earlier start.
    bool fromSnapshot() const { return m_index.fromSnapshot(); }
    void changed(const QString& memid) { m_index.changed(memid); }
    void invalidate() { m_index.invalidate(); }

    // The members whose columns contain `text` (used as it is: trim it first), or nothing
    // when the index cannot answer now (see tp::TextIndex::match).
    std::optional<tp::TextMatch> match(const QString& text, MemberColumns columns, MemberFilter filter,
                                       int limit, bool countAll);

    // Lookups answered by a whole code before the rows were built (see tp::TextIndex::match).
    int codeAnswers() const { return m_index.codeAnswers(); }
    qint64 memoryBytes() const { return m_index.memoryBytes(); }
    int size() const { return m_index.size(); }

private:
    tp::TextIndex m_index;
};

// The member ids a typed text matches, in id order: from the connection's index when it can
// answer, else from the statement (with the same total). The ids come as the index holds
// them (ASCII lowered) or as stored: compare them as the database does.
tp::TextMatch matchMembers(Connection& db, const QString& text, MemberColumns columns, MemberFilter filter,
                           int limit, bool countAll);

// The statements behind matchMembers ("%" + text + "%" bound once per column, then the
// limit); their query plans are checked.
QString memberMatchStatement(MemberColumns columns, MemberFilter filter);
QString memberCountStatement(MemberColumns columns, MemberFilter filter);
int memberMatchColumnCount(MemberColumns columns);

} // namespace tp::members
