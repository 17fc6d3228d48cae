#pragma once

#include "MemberLookup.h"
#include "Outcome.h"
#include "Reckoning.h"
#include "SaleCart.h"
#include "Shop.h"
#include "UserMessage.h"

#include <QString>

namespace tp::pos
{

// What a settled document hands to the receipt and to the last-bill boxes. B, R, D and C
// are the dialog's figures (positive also for a return; C is negative on a credit sale).
struct SettlementResult {
    // Done: the document is committed. Refused: nothing was written; its messages say why
    // (the refusal or the error, after the notices that came before it).
    tp::Outcome outcome = tp::Outcome::refuse(QString());
    bool memberChanged = false; // the member had to be looked up again: close and check out anew

    QString billNo; // the number the document was written under
    bool isReturn = false;
    QString memberId;
    double billMoney = 0; // B
    double received = 0;  // R
    double discount = 0;  // D
    double change = 0;    // C
    bool changeBookedToCard = false;
    double points = 0;         // V, signed as written
    double memberIntegral = 0; // the member's points after this document
};

struct SettlementRequest {
    QString billNo; // the number shown for the sale; taken again when another document holds it
    const SaleCart* cart = nullptr;
    const SaleMember* member = nullptr; // the member looked up: M is its memid
    const Reckoning* reckoning = nullptr;
    QString remark; // trimmed when written
};

// Writes a settled sale or return in one transaction on the shop's connection, as its operator:
// header, card payment, lines, spend bonus, points with their log and the level rule,
// change booked onto the card with its recharge row, pay rows. Anything that fails rolls
// the whole document back and comes back as a message; nothing is then in the database.
//
// The writer neither prints nor opens the drawer. The caller does both after it returns
// done (the cart still holds the settled lines for the receipt); a failure of
// the receipt or the drawer never undoes the committed sale.
SettlementResult writeSettlement(const tp::Shop& shop, const SettlementRequest& request);

} // namespace tp::pos
