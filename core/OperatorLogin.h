#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace tp
{

struct LoginEntry {
    QString operId;
    QString operName;
};

// Active operators (isoper 1) in id order, as the login list shows them.
QList<LoginEntry> loadLoginOperators();

// Compares a typed password with an operator's stored one. A stored value that is not
// yet a hash (older databases, the empty initial password, Null) is compared as plain
// text and replaced by its hash on success. False when the operator does not exist.
// `meanwhile`, when given, runs on this thread while the hash is compared on another.
bool checkOperatorPassword(const QString& operId, const QString& typed,
                           const std::function<void()>& meanwhile = {});

// Whether the login writes its "操作员登录" log row itself, or leaves it to the caller
// (writeLoginLog), which writes it once the main window shows.
enum class LoginLog { Now, ByCaller };

// The login: on a matching password makes the operator current (tp::setCurrentOperator)
// and writes the "操作员登录" log row (`log`). Answers whether it succeeded. `meanwhile` as above.
bool loginOperator(const QString& operId, const QString& operName, const QString& typed,
                   const std::function<void()>& meanwhile = {}, LoginLog log = LoginLog::Now);
// The login's "操作员登录" log row of the current operator.
void writeLoginLog(const QString& operName);

// Member card passwords follow the same rule.
bool checkMemberPassword(const QString& memId, const QString& typed);

} // namespace tp
