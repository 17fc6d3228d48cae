#pragma once

#include "Outcome.h"
#include "Shop.h"

#include <QStringList>
#include <optional>

namespace tp::members
{

// The member a recharge is for, as the look-up found it.
struct RechargeMember {
    Outcome outcome;
    QString memid, mname, yhname, yhremark, cardTypeName;
    double balance = 0; // read at the look-up
    double factor = 1;  // factmoney of the member's scheme
};
RechargeMember lookupRechargeMember(const Shop& shop, const QString& id);

struct RechargeResult {
    Outcome outcome;
    double points = 0;
    double credited = 0;   // amount x factor
    double newBalance = 0; // the balance read at the look-up plus the credit
};
// Loads `amount` onto the card of the looked-up member in one transaction: the balance grows
// by amount x factor, the points by amount / dCZJFMoney (halves to even) when recharges earn
// points, a recharge row and a points row are written and the level is re-evaluated.
RechargeResult recharge(const Shop& shop, const RechargeMember& member, double amount);
// Points a recharge earns (the shop rule), or an error when the rule cannot be applied.
std::optional<double> rechargePoints(const Settings& settings, double amount);

// Card states.
QStringList cardStates();
struct CardStateMember {
    Outcome outcome;
    QString memid, mname, state;
};
CardStateMember lookupCardState(const Shop& shop, const QString& id);
// Sets the state of one member; fails when no row changed.
Outcome setCardState(const Shop& shop, const QString& memid, const QString& state);

} // namespace tp::members
