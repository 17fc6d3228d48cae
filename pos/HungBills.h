#pragma once

#include "PosSession.h"

#include <QString>

namespace tp::pos
{

// Hanging the cart: the bill waits in tmptransinfo/tmptransdetail under a "GD" number
// until it is recalled.
struct HangResult {
    // Done: written and the cart emptied. A refusal of the member focuses the member field.
    tp::Outcome outcome = tp::Outcome::refuse(QString());
    QString transcode;           // the number it was hung under
    bool memberLookedUp = false; // `lookup` ran: apply its field text and panel
    MemberLookupResult lookup;
};

// Hangs the session's cart for the member of the member field. The header and every line
// are written in one transaction under the next free "GD" number; only after the commit is
// the cart emptied. When the write fails nothing is kept in the database, the cart stays as
// it was and the error comes back as a message. The member, the member boxes and the bill
// number stay as they are.
HangResult hangBill(const tp::Shop& shop, PosSession& session, const QString& memberFieldText);

// Recalling: `pickedKey` is a hung bill's number, or a member id when every hung bill of
// that member is taken at once (`allOfMember`).
struct RecallResult {
    // Done: the cart holds the recalled lines; its messages are the member lookup's. Refused
    // (gone meanwhile, or the error): nothing changed.
    tp::Outcome outcome = tp::Outcome::refuse(QString());
    int lines = 0;
    QString memberId;          // the member the bill was hung for
    MemberLookupResult lookup; // the member lookup: apply its field text and panel when recalled
};

// Reads the hung lines and deletes the hung rows in one transaction, so a hung bill is
// recalled once only: when it is gone already (taken meanwhile) or anything fails, the
// transaction rolls back, the hung bill stays where it was, the cart is left alone and a
// message says why. After the commit the member is looked up again (a refused member falls
// back to the walk-in member) and the cart is replaced by the lines as they were stored,
// without repricing; the points rule and the lowest price of such lines stay empty.
RecallResult recallHungBill(const tp::Shop& shop, PosSession& session, const QString& pickedKey,
                            bool allOfMember);

// The hung-bill list: every hung bill whose member still exists, newest first; with a
// search text, those whose member id or name contains it. Fields transcode, transdate,
// csid, mname.
tp::Recordset LoadHungBills(tp::Connection& db);
tp::Recordset SearchHungBills(tp::Connection& db, const QString& text);

} // namespace tp::pos
