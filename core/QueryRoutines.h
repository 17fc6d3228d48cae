#pragma once

#include "Recordset.h"

#include <QByteArray>
#include <QVariantList>

class QIODevice;
class QBuffer;

// The routines every form reaches the shop database through, on the data module's connection.
// Logic uses the versions in namespace tp that take the connection they work on.

namespace tp
{
class Connection;

// The data module's connection, opened when closed; DbError when there is no data module.
// Only the routines below and tp::currentShop() reach it: logic gets its connection passed.
Connection& dataModuleConnection();

// One statement on `db`, its i-th value bound to the i-th ":name" marker. openQuery answers a
// null recordset when there are no rows; execQuery the number of rows changed.
Recordset openQuery(Connection& db, const QString& sql, const QVariantList& params = {});
int execQuery(Connection& db, const QString& sql, const QVariantList& params = {});
} // namespace tp

// Runs (IsExec) or opens one statement; the i-th value is bound to the i-th ":name" marker.
// RS receives the result set only when it has at least one row. Errors are raised as tp::DbError.
void OpenQueryWithParams(bool& Ok, const QString& SQL, const QVariantList& Params, bool IsExec,
                         tp::Recordset& RS);

// Shorter forms of the same routine for new code.
tp::Recordset OpenQuery(const QString& sql, const QVariantList& params = {}); // null when no rows
int ExecQuery(const QString& sql, const QVariantList& params = {});           // rows changed

bool DBInTransaction();
// Commits an open transaction first, then begins a new one (there is no nesting).
void DBBeginTrans();
void DBCommitTrans();
void DBRollbackTrans();

namespace tp
{
// Runs `work` in one transaction on the data module's connection: commit on return,
// rollback and rethrow on an exception.
template <typename F> void inTransaction(F&& work)
{
    DBBeginTrans();
    try {
        work();
        DBCommitTrans();
    } catch (...) {
        if (DBInTransaction())
            DBRollbackTrans();
        throw;
    }
}
} // namespace tp

// Picture bytes <-> a stream / a stored value (memberinfo.photopath).
void VariantToStream(const QVariant& V, QBuffer& stream);
// Stored value of a picture: the bytes of a bitmap; Null for an empty picture.
class QImage;
void ImageToVariant(const QImage& picture, QVariant& V);
