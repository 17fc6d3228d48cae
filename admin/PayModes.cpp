/*
 * Reads and writes the rows of the paymodeinfo table: listing, numbering, renaming, adding and
 * deleting pay modes. Changes pass through refusal checks before a write, so a refused call leaves
 * the table as it was. A save takes the edit path or the add path by whether an id was given.
 */
#include "PayModes.h"

namespace tp::admin
{

namespace
{
bool isSystemRow(Connection& db, const QString& pmid)
{
    // An unknown id yields an empty value, which converts to 0, so it counts as an ordinary row.
    return db.scalar(QStringLiteral("select issys from paymodeinfo where pmid=:pm"), {pmid}).toInt() != 0;
}
} // namespace

Recordset payModeList(Connection& db)
{
    return db.query(QStringLiteral("select pmid, paymode, remark, issys from paymodeinfo order by pmid"));
}

QString nextPayModeId(Connection& db)
{
    qint64 highest = 0;
    db.forEachRow(QStringLiteral("select pmid from paymodeinfo"), {}, [&highest](const QVariantList& row) {
        // The first two characters are skipped without being compared: PM007 gives the tail 007
        // and the number 7, so the next id is PM008.
        const QString tail = row.value(0).toString().mid(2);
        bool ok = !tail.isEmpty();
        for (const QChar c : tail)
            ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // Fifteen digits always fit a qint64; longer or non-numeric tails become -1 and can never
        // raise the highest number.
        const qint64 n = ok && tail.size() <= 15 ? tail.toLongLong() : -1;
        if (n > highest)
            highest = n;
        return true;
    });
    return QStringLiteral("PM") + QStringLiteral("%1").arg(highest + 1, 3, 10, QLatin1Char('0'));
}

Outcome checkPayModeEdit(Connection& db, const QString& pmid)
{
    if (isSystemRow(db, pmid))
        return Outcome::refuse(QStringLiteral("系统默认项不能修改！"));
    return Outcome::done();
}

Outcome deletePayMode(Connection& db, const QString& pmid)
{
    if (isSystemRow(db, pmid))
        return Outcome::refuse(QStringLiteral("系统默认项不能删除！"));
    // Bills refer to a pay mode by its id, so deleting a used one would leave them pointing at
    // nothing.
    if (db.scalar(QStringLiteral("select count(*) from trans_money_list where paymode=:pm"), {pmid})
            .toInt() != 0)
        return Outcome::refuse(QStringLiteral("此项目已使用，不能删除！"));
    db.exec(QStringLiteral("delete from paymodeinfo where pmid=:pm"), {pmid});
    return Outcome::done();
}

Outcome savePayMode(Connection& db, const QString& pmid, const QString& name, QString* savedId)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return Outcome::refuse(QStringLiteral("请填写付款方式！"), QStringLiteral("LabeledEdit1"));
    // Leaving out the row's own id lets an edit save its name unchanged.
    if (!db.scalar(
               QStringLiteral("select pmid from paymodeinfo where trim(paymode)=:pm and pmid<>:id limit 1"),
               {trimmed, pmid})
             .isNull())
        return Outcome::refuse(QStringLiteral("付款方式“%1”已存在，请更换名称！").arg(trimmed),
                               QStringLiteral("LabeledEdit1"));
    if (!pmid.isEmpty()) {
        const Outcome editable = checkPayModeEdit(db, pmid);
        if (!editable)
            return editable;
        db.exec(QStringLiteral("update paymodeinfo set paymode=:pm where pmid=:id"), {trimmed, pmid});
        if (savedId)
            *savedId = pmid;
        return Outcome::done(QStringLiteral("操作完成！"));
    }
    const QString id = nextPayModeId(db);
    db.exec(QStringLiteral("insert into paymodeinfo(pmid,paymode,remark,issys) values(:pmid,:pm,:rm,:sys)"),
            {id, trimmed, QString(), 0});
    if (savedId)
        *savedId = id;
    return Outcome::done();
}

} // namespace tp::admin
