#pragma once

#include "Clock.h"
#include "Connection.h"
#include "Settings.h"

#include <QString>
#include <QStringList>

class TSysSetCls;

namespace tp
{

// What logic works on: the shop's connection, a snapshot of its settings, the operator
// who acts and the clock (tp::Clock, pinned by tests). Logic takes a Shop (or the part it
// needs) as an argument and never reads the process-wide DM, SysSet or CurOperId; forms
// build one with currentShop().
struct Shop {
    Connection& db;
    Settings settings;
    QString operatorId;
};

// Runs `work` in one transaction on `db`: commit on return, rollback and rethrow on an
// exception. There is no nesting: a transaction already open is an error of the caller.
template <typename F> void inTransaction(Connection& db, F&& work)
{
    db.begin();
    try {
        work();
        db.commit();
    } catch (...) {
        if (db.inTransaction())
            db.rollback();
        throw;
    }
}

// The main program's shop: the data module's connection (opened when closed), the
// settings object's current values and the logged-in operator.
Shop currentShop();

// The windows read the settings, the operator and the rights only through these (and
// currentShop()); the process-wide objects behind them belong to the start-up.

// The settings object's current values; the defaults of Settings before the start-up has
// made it. Needs no connection.
Settings currentSettings();

// The operator who logged in last; all empty before a login.
struct Operator {
    QString id;
    QString name;
    QStringList rights; // right ids, one per entry

    // True when the operator holds this right.
    bool holds(int rightId) const { return rights.contains(QString::number(rightId)); }
};
Operator currentOperator();

// The settings object the settings windows change, save and reread; nullptr before the
// start-up has made it.
TSysSetCls* settingsStore();

} // namespace tp
