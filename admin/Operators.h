#pragma once

#include "Connection.h"
#include "Outcome.h"

#include <QString>
#include <QStringList>

namespace tp::admin
{

// The built-in administrator: never disabled, deleted, renamed or given fewer rights.
inline QString administratorId()
{
    return QStringLiteral("000");
}

// An operator's rights as stored: the right ids joined by CR LF, none after the last.
QString rightsText(const QStringList& rightIds);
// The ids of a stored rights text (CR LF, CR or LF end a line; empty lines dropped).
QStringList splitRights(const QString& stored);
// The stored right ids of an operator (none for a missing operator or an empty value).
QStringList storedRights(Connection& db, const QString& operId);

// The operator list, in id order.
Recordset operatorList(Connection& db);

// Disables (enable false) or enables an operator; the administrator is refused.
Outcome setOperatorActive(Connection& db, const QString& operId, bool enable);
// Whether the operator may be deleted: not the administrator, and no system-log row of theirs.
Outcome checkOperatorDelete(Connection& db, const QString& operId);
// Deletes after checkOperatorDelete() (which it runs again).
Outcome deleteOperator(Connection& db, const QString& operId);

// What the operator editor saves.
struct OperatorInput {
    bool adding = true;
    QString id;
    QString name;
    QString password; // as typed
    QString confirm;  // as typed
    QString tel;
    QString remark;
    QString rights; // rightsText() of the checked rights
    bool usedweb = false;
};
// Saves an operator. Refusals (focus on the editor's field): no id, no name, password and
// confirmation differ (exactly), an id already used when adding. Editing keeps the stored
// password when both password fields are empty, else stores the hash of the trimmed password;
// adding stores the hash of the password as typed (also an empty one). The administrator keeps
// its name when edited. One statement; nothing is written on a refusal.
Outcome saveOperator(Connection& db, const OperatorInput& input);

// The logged-in operator changes their own password. The old password matches as typed (as
// the login compares it) or trimmed; otherwise "原始密码不正确！". A confirmation that differs
// from the new password (exactly) is refused with "新密码不一致！". The hash of the new
// password is stored; an empty one is accepted.
Outcome changePassword(Connection& db, const QString& operId, const QString& oldTyped,
                       const QString& newPassword, const QString& confirm);

} // namespace tp::admin
