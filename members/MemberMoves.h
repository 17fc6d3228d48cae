#pragma once

#include "Outcome.h"
#include "Shop.h"

#include <QString>

namespace tp::members
{

// Runs a statement that must change exactly one row (an update by key); any other count
// raises DbError, so the transaction around it rolls back.
void execOneRow(Connection& db, const QString& sql, const QVariantList& params);

// --- card-to-card transfer ----------------------------------------------------------------

// A stored-value member as a transfer's look-up found it.
struct TransferMember {
    tp::Outcome outcome;
    QString memid, mname;
    double balance = 0;
};
// Looks a card up for one side of a transfer: "没有此会员记录！" when no member has it,
// "此会员不是储值卡，不能转帐！" for any card but a stored-value card. `field` is the object
// name of the card field the refusal focuses.
TransferMember lookupTransferMember(const Shop& shop, const QString& id, const QString& field);

// Moves `amount` of stored value from one looked-up member to another in one transaction:
// the source's balance falls and the target's rises by the amount; no recharge or points
// rows are written. Refused with nothing written: the same id on both sides (also both
// empty), a side not looked up, an amount of 0 or less (or no number), a side that is no
// stored-value member by now, and a source balance, read again inside the transaction, that
// does not cover the amount. A failing statement rolls everything back and is answered.
tp::Outcome transferBalance(const Shop& shop, const QString& fromId, const QString& toId, double amount);

// --- card change -----------------------------------------------------------------------

// The member whose card is changed, as the look-up found it.
struct CardChangeMember {
    tp::Outcome outcome;
    QString memid, mname, cardtype, cardid;
};
// "没有此会员记录！" when no member has the id, "系统默认记录不能操作！" for the walk-in member.
CardChangeMember lookupCardChangeMember(const Shop& shop, const QString& id);

struct CardChangeInput {
    QString oldId;         // the member found by the look-up; empty when none was found
    QString newId;         // as typed (trimmed here)
    QString password;      // as typed (never trimmed)
    QString passwordAgain; //
};
// The checks before the question, in their order: a member looked up ("请先查找会员！"),
// a new id ("请填写新卡卡号！"), equal passwords ("设置密码不一致！"), a new id no member has
// ("新卡卡号已经存在，请更换！").
tp::Outcome checkCardChange(const Shop& shop, const CardChangeInput& in);

// The question before a change, naming the member and both card numbers (trimmed).
QString cardChangeQuestion(const QString& mname, const QString& oldId, const QString& newId);

// The line a card change appends to the member's remark: the moment, a blank, then
// "更换会员卡：old->new#13#10" with the six characters "#13#10" as they stand.
QString cardChangeRemark(const QString& oldId, const QString& newId, const QDateTime& when);

// Gives the member a new id in one transaction: the member row (new id, the new password's
// hash, the remark line appended; a Null remark stays Null), its recharges, exchanges, sale
// and sale-return documents and hung bills move to the new id; the points log and the
// settlements keep the old one. The checks run again inside the transaction (the walk-in
// member and a member gone meanwhile included). A failure rolls back: "更换新卡错误！".
tp::Outcome changeCard(const Shop& shop, const CardChangeInput& in);

} // namespace tp::members
