/*
 * Keeps the operator accounts in operinfo: listing, adding, editing, disabling and deleting them,
 * and changing passwords. Each change first runs its checks and returns a refusal before anything
 * is written; some refusals also name the input field at fault. The administrator's row is guarded
 * separately in several places, with ids compared through nocaseKey(). Rights travel as a single
 * text with one id per line, which rightsText() builds and splitRights() takes apart.
 */
#include "Operators.h"

#include "Password.h"

#include <QRegularExpression>

namespace tp::admin
{

QString rightsText(const QStringList& rightIds)
{
    return rightIds.join(QStringLiteral("\r\n"));
}

QStringList splitRights(const QString& stored)
{
    // "\r\n" is tried first so that a pair counts as one break. Empty parts are dropped, so a
    // trailing break or blank line adds no right.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return stored.split(lineEnd, Qt::SkipEmptyParts);
}

QStringList storedRights(Connection& db, const QString& operId)
{
    // A null answer turns into an empty text and so into an empty list of rights.
    return splitRights(
        db.scalar(QStringLiteral("select rights from operinfo where operid=:rid"), {operId}).toString());
}

Recordset operatorList(Connection& db)
{
    // The psw column is left out, so password hashes do not travel with the list.
    return db.query(QStringLiteral("select operid, opername, tel, mobile, remark, isoper, rights, usedweb "
                                   "from operinfo order by operid"));
}

Outcome setOperatorActive(Connection& db, const QString& operId, bool enable)
{
    // Tested before enable is looked at, so the administrator's isoper is not changed here in
    // either direction.
    if (nocaseKey(operId) == administratorId())
        return Outcome::refuse(QStringLiteral("您无权停用此操作员！"));
    db.exec(QStringLiteral("update operinfo set isoper=:on where operid=:wid"), {enable ? 1 : 0, operId});
    return Outcome::done();
}

Outcome checkOperatorDelete(Connection& db, const QString& operId)
{
    if (nocaseKey(operId) == administratorId())
        return Outcome::refuse(QStringLiteral("系统管理员不能删除！"));
    // One log row is enough to block the delete. sysLogStatement() joins syslog to operinfo, so
    // the rows of a deleted operator would drop out of the log viewer.
    if (!db.scalar(QStringLiteral("select 1 from syslog where operid=:id limit 1"), {operId}).isNull())
        return Outcome::refuse(QStringLiteral("操作员已产生记录不能删除！"));
    return Outcome::done();
}

Outcome deleteOperator(Connection& db, const QString& operId)
{
    // Checked again here, so the delete does not depend on the caller having asked first.
    const Outcome allowed = checkOperatorDelete(db, operId);
    if (!allowed)
        return allowed;
    db.exec(QStringLiteral("delete from operinfo where operid=:id"), {operId});
    return Outcome::done();
}

Outcome saveOperator(Connection& db, const OperatorInput& in)
{
    const QString id = in.id.trimmed();
    if (id.isEmpty())
        return Outcome::refuse(QStringLiteral("请填写编号！"), QStringLiteral("ZemLabeledEdit1"));
    if (in.name.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("请填写姓名！"), QStringLiteral("ZemLabeledEdit2"));
    if (in.password != in.confirm)
        return Outcome::refuse(QStringLiteral("输入密码不一致！"), QStringLiteral("ZemLabeledEdit3"));
    if (!in.adding) {
        QString name = in.name.trimmed();
        if (nocaseKey(id) == administratorId()) {
            // The administrator's name is taken from the database, so a name typed in the dialog
            // is ignored while the other fields are still saved.
            const QVariant stored =
                db.scalar(QStringLiteral("select opername from operinfo where operid=:wid"), {id});
            if (!stored.isNull())
                name = stored.toString();
        }
        // Both texts are equal by now, so this means an empty password: the edit then leaves psw
        // out of the statement and the old password stays.
        const bool newPassword = !(in.password.isEmpty() && in.confirm.isEmpty());
        QString sql = QStringLiteral("update operinfo set opername=:name, tel=:tel, remark=:rm, rights=:rg, "
                                     "usedweb=:web");
        QVariantList params{name, in.tel.trimmed(), in.remark.trimmed(), in.rights, in.usedweb ? 1 : 0};
        if (newPassword) {
            sql += QStringLiteral(", psw=:psw");
            params << Password::hash(in.password.trimmed());
        }
        sql += QStringLiteral(" where operid=:wid");
        // The parameters carry no names, so they must be added in the order the placeholders
        // appear: the hash, if there is one, before the id.
        params << id;
        db.exec(sql, params);
        return Outcome::done();
    }
    if (!db.scalar(QStringLiteral("select operid from operinfo where operid=:wid"), {id}).isNull())
        return Outcome::refuse(QStringLiteral("此编号已存在，请更换编号！"),
                               QStringLiteral("ZemLabeledEdit1"));
    // isoper is a fixed 1, so a new operator starts out active. The update above touches neither
    // isoper nor mobile.
    db.exec(
        QStringLiteral("insert into operinfo(operid,opername,tel,mobile,remark,isoper,psw,rights,usedweb) "
                       "values(:id,:name,:tel,:mobile,:rm,1,:psw,:rg,:web)"),
        {id, in.name.trimmed(), in.tel.trimmed(), QString(), in.remark.trimmed(), Password::hash(in.password),
         in.rights, in.usedweb ? 1 : 0});
    return Outcome::done();
}

Outcome changePassword(Connection& db, const QString& operId, const QString& oldTyped,
                       const QString& newPassword, const QString& confirm)
{
    const Recordset rs = db.query(QStringLiteral("select psw from operinfo where operid=:wid"), {operId});
    bool matches = false;
    if (!rs.isNull() && rs.rowCount() > 0) {
        const QString stored = rs.value(QStringLiteral("psw")).toString();
        // saveOperator() hashes the trimmed password on an edit but the untrimmed one on an add,
        // so the old password is tried in both forms.
        matches = Password::verify(stored, oldTyped) || Password::verify(stored, oldTyped.trimmed());
    }
    // An operator without a row gets this same refusal, as matches is still false.
    if (!matches)
        return Outcome::refuse(QStringLiteral("原始密码不正确！"), QStringLiteral("LabeledEdit1"));
    if (newPassword != confirm)
        return Outcome::refuse(QStringLiteral("新密码不一致！"), QStringLiteral("LabeledEdit2"));
    db.exec(QStringLiteral("update operinfo set psw=:psw where operid=:wid"),
            {Password::hash(confirm), operId});
    return Outcome::done();
}

} // namespace tp::admin
