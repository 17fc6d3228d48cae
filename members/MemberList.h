#pragma once

#include "MemberEditor.h"
#include "MemberSearch.h"

#include <QDate>

namespace tp::members
{

// The member list's columns (those of the grid: never the password or the photo), joined to
// the card type and the level.
QString memberListBase();
// Members whose id, name, short code, document number, telephone, mobile or e-mail contains
// the filter (exact: equals it), without an ORDER BY.
Statement memberListQuery(const QString& filter, bool exact);
// Members in one state.
Statement memberStateQuery(const QString& state);
// Members with at least one sale or sale return on a day from `from` to `to` (withSales),
// or without any (purchases never count). The test per member reads the party index of the
// documents.
Statement memberSalesQuery(bool withSales, const QDate& from, const QDate& to);

// Every match, by member id (print and export).
Recordset loadAllMembers(const Shop& shop, const Statement& q);

// The member marked as the walk-in member (isdef), which the list never traces.
bool isWalkInMember(const Shop& shop, const QString& memid);
// The walk-in member is never edited from the list.
Outcome checkEditMember(const QString& memid);
// Refuses the walk-in member and a member with sales or sale returns.
Outcome checkDeleteMember(const Shop& shop, const QString& memid);
// Deletes the member with its recharge rows in one transaction (points rows stay).
Outcome deleteMember(const Shop& shop, const QString& memid);

// "会员级别统计：" and "name-count  " per level held; empty when no member has a level.
QString levelCountText(const Shop& shop);
// Sets every member's points to 0; levels stay, no points rows are written.
void resetPoints(const Shop& shop);

// The text lists of the export menu, by the menu item's tag.
enum class TextList { Email = 1, Mobile = 2, LunarBirthday = 10, SolarBirthday = 11, AllBirthdays = 12 };
struct TextListResult {
    Outcome outcome;
    QByteArray bytes; // GBK, CR LF line ends
    int rows = 0;
};
TextListResult memberTextList(const Shop& shop, TextList kind, const QDate& today);
// One line: the three fields left-aligned in 10, 10 and 30 bytes of GBK, never cut.
QByteArray textListLine(const QString& a, const QString& b, const QString& c);

} // namespace tp::members
