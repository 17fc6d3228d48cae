/*
 * Adds, changes and deletes member levels (memlevel) and bonus schemes (memyh). A save trims the
 * name, tests the numbers, then writes, and answers with an Outcome whose refusal can name the
 * input field; database errors inside a save become refusals too. Deleting takes two calls: the
 * check looks for members that still hold the row, and the delete itself doesn't repeat that test.
 * Adding or deleting a level also invalidates MemberIndex, whose carded condition depends on which
 * levels exist.
 */
#include "MemberLevels.h"
#include "TypedNumber.h"

#include "DbError.h"
#include "MemberIndex.h"

#include <cmath>

namespace tp::members
{

namespace
{

// Starts at the row count plus one, padded to two digits, and moves on while that id is taken.
// With MV01, MV03 and MV04 stored the count is 3, so MV04 is tried first, is found, and MV05 is
// returned. From 100 on the number simply gets wider. Table and key go into the SQL as text, so
// pass fixed names here, not input.
QString nextId(Connection& db, const QString& prefix, const QString& table, const QString& key)
{
    qint64 n = db.scalar(QStringLiteral("select count(*) from %1").arg(table)).toLongLong() + 1;
    // n is captured by reference, so a call after ++n gives the next id.
    auto candidate = [&] { return prefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    const QString sql = QStringLiteral("select %2 from %1 where %2=:lid").arg(table, key);
    while (db.query(sql, {candidate()}).rowCount() > 0)
        ++n;
    return candidate();
}

bool validNumber(double x, double lo, double hi)
{
    return std::isfinite(x) && x >= lo && x <= hi;
}

// A typed number not below `lo`: no refusal, or why (too large: past tp::isAdmissibleNumber).
QString numberProblem(double x, double lo, const QString& what)
{
    // NaN and the infinities are refused as invalid here, so the size test below sees finite
    // numbers.
    if (!std::isfinite(x) || x < lo)
        return what + QStringLiteral("无效！");
    if (!isAdmissibleNumber(x))
        return what + QStringLiteral("太大！");
    return QString();
}

} // namespace

QString nextLevelId(Connection& db)
{
    return nextId(db, QStringLiteral("MV"), QStringLiteral("memlevel"), QStringLiteral("levelid"));
}

QString nextSchemeId(Connection& db)
{
    return nextId(db, QStringLiteral("YH"), QStringLiteral("memyh"), QStringLiteral("yhid"));
}

Outcome saveLevel(const Shop& shop, const LevelInput& in, QString* writtenId)
{
    const QString name = in.name.trimmed();
    if (name.isEmpty())
        return Outcome::refuse(QStringLiteral("请填写级别名称！"), QStringLiteral("Edit1"));
    if (!validNumber(in.rebate, 0, 1))
        return Outcome::refuse(QStringLiteral("折扣应在0到1之间！"), QStringLiteral("ZemNumEdit1"));
    // The lower limit is -kNumberLimit and not 0, so negative points are accepted.
    if (const QString p = numberProblem(in.points, -kNumberLimit, QStringLiteral("升级积分")); !p.isEmpty())
        return Outcome::refuse(p, QStringLiteral("ZemNumEdit2"));
    try {
        QString id = in.levelid;
        if (id.isEmpty()) {
            id = nextLevelId(shop.db);
            shop.db.exec(QStringLiteral("insert into memlevel(levelid,levelname,mrebate,updatepoint) "
                                        "values(:lid,:lv,:rb,:tg)"),
                         {id, name, in.rebate, std::round(in.points)});
            // Members of a level that was missing are found again.
            MemberIndex::of(shop.db).invalidate();
        } else {
            // A changed level keeps its id, so which members count as carded stays the same and
            // the index needs no invalidate here.
            shop.db.exec(
                QStringLiteral(
                    "update memlevel set levelname=:lv,mrebate=:rb,updatepoint=:tg where levelid=:lid"),
                {name, in.rebate, std::round(in.points), id});
        }
        if (writtenId)
            *writtenId = id;
    } catch (const DbError& e) {
        return Outcome::refuse(QStringLiteral("保存失败：%1").arg(e.message()));
    }
    return Outcome::done();
}

Outcome checkDeleteLevel(const Shop& shop, const QString& levelid)
{
    if (shop.db.query(QStringLiteral("select memid from memberinfo where mlid=:lid limit 1"), {levelid})
            .rowCount() > 0)
        return Outcome::refuse(QStringLiteral("此级别已使用，不能删除！"));
    return Outcome::done();
}

void deleteLevel(const Shop& shop, const QString& levelid)
{
    shop.db.exec(QStringLiteral("delete from memlevel where levelid=:lid"), {levelid});
    MemberIndex::of(shop.db).invalidate();
}

QStringList schemeKinds()
{
    return {QStringLiteral("充值优惠"), QStringLiteral("消费金额转现金")};
}

QString schemeRemark(int kind, double factor, double spend, double credit)
{
    // Kind 1 describes spend and credit and ignores the factor; other kinds describe the factor,
    // 1.5 giving "X 1.50".
    if (kind == 1)
        return QStringLiteral("消费满 %1元 转换现金 %2元").arg(spend, 0, 'f', 2).arg(credit, 0, 'f', 2);
    return QStringLiteral("实际充值金额=充值金额 X %1").arg(factor, 0, 'f', 2);
}

Outcome saveScheme(const Shop& shop, const SchemeInput& in, QString* writtenId)
{
    const QString name = in.name.trimmed();
    if (name.isEmpty())
        return Outcome::refuse(QStringLiteral("请填写名称！"), QStringLiteral("ZemLabeledEdit1"));
    if (const QString p = numberProblem(in.factor, 0, QStringLiteral("充值倍数")); !p.isEmpty())
        return Outcome::refuse(p, QStringLiteral("ZemNumEdit1"));
    if (const QString p = numberProblem(in.spend, 0, QStringLiteral("消费金额")); !p.isEmpty())
        return Outcome::refuse(p, QStringLiteral("ATCurrencyEdit1"));
    if (const QString p = numberProblem(in.credit, 0, QStringLiteral("转现金金额")); !p.isEmpty())
        return Outcome::refuse(p, QStringLiteral("ATCurrencyEdit2"));
    try {
        const Recordset same =
            shop.db.query(QStringLiteral("select yhid from memyh where yhname=:yh"), {name});
        // A name match refuses a new scheme outright; when editing, the scheme's own row is passed
        // over, its id compared through nocaseKey, so saving under an unchanged name works.
        for (int i = 0; i < same.rowCount(); ++i)
            if (in.yhid.isEmpty() || nocaseKey(same.value(i, 0).toString()) != nocaseKey(in.yhid))
                return Outcome::refuse(QStringLiteral("此名称已经存在，请更换！"),
                                       QStringLiteral("ZemLabeledEdit1"));
        if (in.yhid.isEmpty()) {
            // Anything but 1 becomes 0, which keeps the index into schemeKinds in range. The row
            // stores kind + 1 in iflag, so 0 is written as 1 and 1 as 2.
            const int kind = in.kind == 1 ? 1 : 0;
            const QString id = nextSchemeId(shop.db);
            shop.db.exec(
                QStringLiteral("insert into memyh(yhid,yhname,category,yhremark,summoney,addmoney,factmoney,"
                               "iflag) values(:yhid,:yn,:cg,:yhm,:sm,:am,:fm,:fg)"),
                {id, name, schemeKinds().at(kind), schemeRemark(kind, in.factor, in.spend, in.credit),
                 roundMoney(in.spend), roundMoney(in.credit), in.factor, kind + 1});
            if (writtenId)
                *writtenId = id;
        } else {
            const Recordset cur =
                shop.db.query(QStringLiteral("select iflag from memyh where yhid=:yhid"), {in.yhid});
            if (cur.rowCount() == 0)
                return Outcome::refuse(QStringLiteral("没有此优惠方式！"));
            // Undoes the + 1 of the insert: iflag 2 is kind 1, anything else kind 0. in.kind is
            // ignored here, and the stored kind picks the wording of the rebuilt remark.
            const int kind = cur.num(QStringLiteral("iflag")) == 2 ? 1 : 0;
            shop.db.exec(QStringLiteral("update memyh set yhname=:yh,yhremark=:yhm,summoney=:sm,addmoney=:am,"
                                        "factmoney=:fm where yhid=:yhid"),
                         {name, schemeRemark(kind, in.factor, in.spend, in.credit), roundMoney(in.spend),
                          roundMoney(in.credit), in.factor, in.yhid});
            if (writtenId)
                *writtenId = in.yhid;
        }
    } catch (const DbError& e) {
        return Outcome::refuse(QStringLiteral("保存失败：%1").arg(e.message()));
    }
    return Outcome::done();
}

Outcome checkDeleteScheme(const Shop& shop, const QString& yhid)
{
    if (shop.db.query(QStringLiteral("select memid from memberinfo where myhid=:mid limit 1"), {yhid})
            .rowCount() > 0)
        return Outcome::refuse(QStringLiteral("该优惠方式已经使用，不能删除！"));
    return Outcome::done();
}

void deleteScheme(const Shop& shop, const QString& yhid)
{
    // No check here: run checkDeleteScheme first, or members may be left with a myhid that has no
    // scheme.
    shop.db.exec(QStringLiteral("delete from memyh where yhid=:yhid"), {yhid});
}

} // namespace tp::members
