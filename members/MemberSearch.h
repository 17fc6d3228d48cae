#pragma once

#include "Connection.h"
#include "Recordset.h"
#include "Statement.h"

#include <QString>
#include <QVariantList>

namespace tp::members
{

// The member picker shows at most this many rows of a search; the count of every match is
// shown beside them, so the clerk types more of the text to narrow a long list down.
constexpr int kPickerRows = 200;

struct MemberSearchResult {
    // memid, mname, sex, mtypename, levelname, state, integral, balance, birthday,
    // birthdaytype, mrebate, isdef, autoupdate; null when nothing matched. Members whose id,
    // mobile number, short code or name equals the text come first, then the others by id.
    tp::Recordset rows;
    int total = 0; // every match, also those beyond the rows shown
    bool truncated() const { return total > rows.rowCount(); }
};

// Members whose id, name, short code, telephone or mobile number contains the text (compared
// as LIKE does: "%" and "_" in the text are wildcards, letters without regard to case).
// Every member is listed, also one whose card type or level row is missing.
MemberSearchResult searchMembers(tp::Connection& db, const QString& text, int limit = kPickerRows);

// The statements behind the search (the query plans are checked against them).
Statement memberMatchQuery(const QString& text, int limit);
Statement memberExactQuery(const QString& text, int limit);

} // namespace tp::members
