/*
 * Passes SQL from the program's global routines to the data module's connection, and gathers the
 * current settings and operator for code in namespace tp. The global forms fetch the connection
 * through connection(), which may open it or throw, while the tp forms use the one they are given.
 * A transaction belongs to that shared connection, so statements from different callers fall into
 * whichever one is open.
 */
#include "QueryRoutines.h"
#include "DbError.h"
#include "TDM.h"

#include <QBuffer>
#include <QImage>

// The one place where the database routines reach the process-wide data module.
tp::Connection& tp::dataModuleConnection()
{
    if (!DM)
        throw tp::DbError(QStringLiteral("The data module has not been created"));
    DM->ensureOpen();
    return DM->ADOConnection1;
}

static tp::Connection& connection()
{
    return tp::dataModuleConnection();
}

tp::Recordset tp::openQuery(Connection& db, const QString& sql, const QVariantList& params)
{
    tp::Recordset rs = db.query(sql, params);
    // An empty result loses its field names here: fieldIndex() on the answer gives -1.
    return rs.rowCount() > 0 ? rs : tp::Recordset();
}

int tp::execQuery(Connection& db, const QString& sql, const QVariantList& params)
{
    return db.exec(sql, params);
}

void OpenQueryWithParams(bool& Ok, const QString& SQL, const QVariantList& Params, bool IsExec,
                         tp::Recordset& RS)
{
    // Both outputs are reset before the connection is fetched, so an exception leaves false and a
    // null set, not an earlier answer.
    RS = tp::Recordset();
    Ok = false;
    tp::Connection& db = connection();
    if (IsExec) {
        db.exec(SQL, Params);
    } else {
        tp::Recordset rs = db.query(SQL, Params);
        if (rs.rowCount() > 0)
            RS = rs;
    }
    Ok = true;
}

tp::Recordset OpenQuery(const QString& sql, const QVariantList& params)
{
    return tp::openQuery(connection(), sql, params);
}

int ExecQuery(const QString& sql, const QVariantList& params)
{
    return tp::execQuery(connection(), sql, params);
}

bool DBInTransaction()
{
    // Looks at the module directly and does not open the connection, so a catch block can ask even
    // when DM is null.
    return DM && DM->ADOConnection1.inTransaction();
}

void DBBeginTrans()
{
    tp::Connection& db = connection();
    // Beginning inside another caller's transaction makes that caller's earlier changes permanent,
    // out of reach of its rollback.
    if (db.inTransaction())
        db.commit();
    db.begin();
}

void DBCommitTrans()
{
    connection().commit();
}
void DBRollbackTrans()
{
    connection().rollback();
}

void VariantToStream(const QVariant& V, QBuffer& stream)
{
    // QBuffer ignores setData() while it is open.
    stream.close();
    stream.setData(V.toByteArray());
    stream.open(QIODevice::ReadWrite);
    stream.seek(0);
}

void ImageToVariant(const QImage& picture, QVariant& V)
{
    V = QVariant();
    if (picture.isNull())
        return;
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    picture.save(&buf, "BMP");
    if (!bytes.isEmpty())
        V = bytes;
}

#include "AppGlobals.h"
#include "Shop.h"
#include "TSysSetCls.h"

tp::Shop tp::currentShop()
{
    return tp::Shop{connection(), currentSettings(), CurOperId};
}

tp::Settings tp::currentSettings()
{
    return SysSet ? tp::Settings(*SysSet) : tp::Settings();
}

tp::Operator tp::currentOperator()
{
    return tp::Operator{CurOperId, CurOperName, RightsList};
}

TSysSetCls* tp::settingsStore()
{
    return SysSet;
}
