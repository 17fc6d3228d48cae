/*
 * Checks typed operator and member card passwords against the database and carries out the
 * operator's login. Both checks go through checkStored, which reads the stored value, has it
 * compared and renews its hash where needed. loginOperator goes on only after a match: it reads
 * the rights, makes the operator current and then writes the log row or leaves that to the caller.
 */
#include "OperatorLogin.h"
#include "AppGlobals.h"
#include "Password.h"
#include "QueryRoutines.h"
#include "SharedRoutines.h"

#include <future>

namespace tp
{

QList<LoginEntry> loadLoginOperators()
{
    QList<LoginEntry> out;
    const Recordset rs =
        OpenQuery(QStringLiteral("select * from operinfo where isoper=:iso order by operid"), {1});
    if (!rs)
        return out;
    for (rs.first(); !rs.eof(); rs.next())
        out.append({rs.str(QStringLiteral("operid")), rs.str(QStringLiteral("opername"))});
    return out;
}

namespace
{

// The hash's comparison takes a share of a core for some milliseconds: `meanwhile` runs beside it.
bool verifyBeside(const QString& stored, const QString& typed, const std::function<void()>& meanwhile)
{
    if (!meanwhile)
        return Password::verify(stored, typed);
    // The launch policy forces a thread of its own; a deferred task would not start before get().
    // The texts are captured as copies for that thread.
    auto check = std::async(std::launch::async, [stored, typed] { return Password::verify(stored, typed); });
    meanwhile();
    // Waits for the comparison and rethrows here what it threw.
    return check.get();
}

// `select` reads the stored password of one row; `update` replaces it. Both are fixed texts.
bool checkStored(const QString& select, const QString& update, const QString& id, const QString& typed,
                 const std::function<void()>& meanwhile = {})
{
    const Recordset rs = OpenQuery(select, {id});
    if (!rs)
        return false;
    const QString stored = rs.str(QStringLiteral("psw"));
    if (!verifyBeside(stored, typed, meanwhile))
        return false;
    // Only a match gets here, so the typed text is the right password and can be hashed anew with
    // the current parameters.
    if (Password::needsRehash(stored))
        ExecQuery(update, {Password::hash(typed), id});
    return true;
}

} // namespace

bool checkOperatorPassword(const QString& operId, const QString& typed,
                           const std::function<void()>& meanwhile)
{
    return checkStored(QStringLiteral("select psw from operinfo where operid=:wid"),
                       QStringLiteral("update operinfo set psw=:psw where operid=:wid"), operId, typed,
                       meanwhile);
}

bool checkMemberPassword(const QString& memId, const QString& typed)
{
    return checkStored(QStringLiteral("select psw from memberinfo where memid=:mid"),
                       QStringLiteral("update memberinfo set psw=:psw where memid=:mid"), memId, typed);
}

bool loginOperator(const QString& operId, const QString& operName, const QString& typed,
                   const std::function<void()>& meanwhile, LoginLog log)
{
    if (!checkOperatorPassword(operId, typed, meanwhile))
        return false;
    const Recordset rs = OpenQuery(QStringLiteral("select rights from operinfo where operid=:wid"), {operId});
    // Rights are stored one to a line, and blank lines are skipped. Without a recordset the
    // operator still becomes current, with no rights.
    setCurrentOperator(operId, operName,
                       rs ? rs.str(QStringLiteral("rights")).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
                          : QStringList());
    if (log == LoginLog::Now)
        writeLoginLog(operName);
    return true;
}

void writeLoginLog(const QString& operName)
{
    WriteSysLog(QStringLiteral("操作员登录"), QStringLiteral("【") + operName + QStringLiteral("】登录！"));
}

} // namespace tp
