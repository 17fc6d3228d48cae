#pragma once

#include "LinePricing.h"
#include "Settings.h"
#include "UserMessage.h"

#include <QDate>
#include <QString>
#include <functional>

namespace tp::pos
{

// The cashier's member field, by object name: where a refused member puts the focus.
inline QString memberFieldName()
{
    return QStringLiteral("edtFindMem");
}

// The walk-in member every sale starts with.
inline QString walkInMemberId()
{
    return QStringLiteral("000");
}

// The member the cashier is selling to: what pricing and settlement read. Set only by a
// completed lookup; `valid` is false when no member could be loaded at all.
struct SaleMember {
    bool valid = false;
    QString memid; // the member looked up; checkout, settlement and hanging act on it
    QString mname;
    double levelRebate = 1.0;
    double memberRebate = 1.0;
    double balance = 0.0;
    double integral = 0.0;
    QString cardTypeName;
    bool isDefaultMember = false;
    bool autoLevel = false;

    MemberRebates rebates() const { return {levelRebate, memberRebate}; }
};

// The texts of the member boxes of the cashier page.
struct MemberPanel {
    QString edtFindMem;
    QString edtName;
    QString edtLevel;
    QString edtType;
    QString edtIntegral;
    QString edtsumconsume;
    QString edtLastDate;
};

// One row of the member lookup.
struct MemberRow {
    QString memid, mname, mtypename, levelname, state;
    double integral = 0, balance = 0, mrebate = 1, memrebate = 1;
    bool birthdayNull = true, birthdaytypeNull = true;
    QString birthday, birthdaytype;
    bool isdef = false, autoupdate = false;
    QString lastdate;   // newest sale or return document, "YYYY-MM-DD", empty for none
    double consume = 0; // sum of (transmoney - yhmoney) of the member's sales and returns
};

enum class MemberMatch {
    Typed,        // Enter typed in the field: id, name, short code or mobile containing the text
    Programmatic, // exact id
};

// Ids of members whose id, name, short code or mobile contain a text (four "%text%"
// parameters, then the limit); it scans only the narrow search index. The lookup asks the
// member index first and runs this statement only while the index cannot answer.
QString memberSearchStatement();
// The found member's row with its type, level, last visit and spending (marker: the id).
QString memberLookupStatement(MemberMatch kind);

// Runs the lookup: at most two members, enough to tell none, one and several. Only a single
// match is read in full; several answer their ids alone (the picker reads what it shows).
// Members whose card type or level row is missing are not found.
QList<MemberRow> findMembers(tp::Connection& db, const QString& text, MemberMatch kind);

// "YYYY-MM-DD" of the member's newest sale or return, empty when there is none.
QString GetLastConsumeDate(tp::Connection& db, const QString& memid);
// "￥0.00"-formatted sum of the member's sales and returns less discounts; "￥0.00" for the
// walk-in member without a query.
QString GetTotalConsume(tp::Connection& db, const QString& memid, bool isDefaultMember);
// True when the member exists in the state "正常".
bool MemberExistsActive(tp::Connection& db, const QString& memid);
// The member's points (0 when there is no such member).
double GetMemberIntegral(tp::Connection& db, const QString& memid);

// Texts in the cashier's formats.
QString formatYuan(double value);         // "￥0.00"
QString formatBalanceShort(double value); // "#0.0#"

// Today's lunar month and day as "MM-DD" (leap months give their month's digits). The
// program installs the lunar calendar here; without it lunar birthdays raise no notice.
using LunarTodayFn = std::function<QString(const QDate&)>;
void setLunarToday(LunarTodayFn fn);

// The notices of a found member: birthday first, then the low-balance warning. A solar
// birthday that is not a date raises std::runtime_error.
tp::UserMessages memberNotices(const tp::Settings& settings, const MemberRow& row);
MemberPanel panelFor(const MemberRow& row);
SaleMember stateFor(const tp::Settings& settings, const MemberRow& row);

} // namespace tp::pos
