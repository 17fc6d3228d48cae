#pragma once

#include "Outcome.h"
#include "Recordset.h"
#include "Shop.h"

#include <QString>

namespace tp::goods
{

// One row of Supplierinfo, every column text.
struct SupplierRecord {
    QString supplierId; // Supplierid
    QString name;       // Supplier
    QString jianma;
    QString linker;
    QString tel;
    QString mobile;
    QString fax;
    QString address;
    QString postcode;
    QString area;
    QString indate; // "YYYY-MM-DD"
    QString email;
    QString homepage;
    QString bankname;
    QString bankcode;
    QString taxcode;
    QString remark;

    // Every text trimmed, as it is written.
    SupplierRecord trimmed() const;
};

// Every supplier, by id.
tp::Recordset listSuppliers(Connection& db);

// Suppliers whose id, name, short code, contact person or telephone contains the text (as LIKE
// compares: "%" and "_" are wildcards, letters without regard to case), by id. The empty text
// lists every supplier.
tp::Recordset searchSuppliers(Connection& db, const QString& text);

// The supplier with this id; found tells.
SupplierRecord loadSupplier(Connection& db, const QString& supplierId, bool* found = nullptr);

// Adds a supplier (the record's id must be new) or, with a non-empty `editId`, rewrites the
// supplier of that id (its id stays). Texts are trimmed. Refusals: an empty id or name, and an
// added id that is already held; they focus the editor's id (Edit1) or name (Edit2) field.
Outcome saveSupplier(Shop& shop, const SupplierRecord& record, const QString& editId = QString());

// True when a document or a hung bill names the supplier as its party.
bool supplierInUse(Connection& db, const QString& supplierId);

// Deletes a supplier that no document or hung bill names; `name` is for the refusal.
Outcome deleteSupplier(Shop& shop, const QString& supplierId, const QString& name);

// The id of the one supplier named exactly `name`; empty when none or several have it.
QString supplierIdByName(Connection& db, const QString& name);

} // namespace tp::goods
