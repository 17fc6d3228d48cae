/*
 * Moves money between two stored-value cards and moves a member to a new card number. Both
 * operations run their look-ups or checks inside the transaction that writes, because what was
 * read earlier may have changed since. A refusal found there is kept in a variable outside the
 * lambda and returned after the transaction, while a DbError becomes a failure message. execOneRow
 * turns an update that misses its row into such an error.
 */
#include "MemberMoves.h"

#include "DbError.h"
#include "MemberEditor.h"
#include "MemberIndex.h"
#include "Password.h"
#include "TypedNumber.h"

namespace tp::members
{

namespace
{

// Names of the input fields a refusal points to; the card change uses the first for the old card
// and the second for the new one.
const QString kFindOut = QStringLiteral("edtFindOut");
const QString kFindIn = QStringLiteral("edtFindIn");

bool sameId(const QString& a, const QString& b)
{
    // Member ids compare without regard to case, as the key does.
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

// Throws when the statement touched no row or several, so the exception cuts the transaction's
// body short; without it a transfer could take money from one card and add it to none.
void execOneRow(Connection& db, const QString& sql, const QVariantList& params)
{
    const int n = db.exec(sql, params);
    if (n != 1)
        throw DbError(QStringLiteral("更改了 %1 行，应为 1 行").arg(n));
}

// --- card-to-card transfer ----------------------------------------------------------------

TransferMember lookupTransferMember(const Shop& shop, const QString& id, const QString& field)
{
    TransferMember r;
    const Recordset rs =
        shop.db.query(QStringLiteral("select Memid,mname,balance,mtypename from memberinfo T1,memtypeinfo T2 "
                                     "where T1.mcid=T2.mtypeid and memid=:mid"),
                      {id.trimmed()});
    // The join makes a member whose card type row is missing count as not found too.
    if (rs.rowCount() == 0) {
        r.outcome = tp::Outcome::refuse(QStringLiteral("没有此会员记录！"), field);
        return r;
    }
    if (rs.str(QStringLiteral("mtypename")) != storedValueCardName()) {
        r.outcome = tp::Outcome::refuse(QStringLiteral("此会员不是储值卡，不能转帐！"), field);
        return r;
    }
    r.memid = rs.str(QStringLiteral("memid"));
    r.mname = rs.str(QStringLiteral("mname"));
    r.balance = rs.num(QStringLiteral("balance"));
    return r;
}

tp::Outcome transferBalance(const Shop& shop, const QString& fromId, const QString& toId, double amount)
{
    const QString from = fromId.trimmed();
    const QString to = toId.trimmed();
    if (sameId(from, to))
        return tp::Outcome::refuse(QStringLiteral("转出、转入卡号相同不能继续！"), kFindIn);
    if (from.isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请先查找转出会员！"), kFindOut);
    if (to.isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请先查找转入会员！"), kFindIn);
    const QString amountField = QStringLiteral("atceMoney");
    // The admissible test comes first, so roundMoney isn't handed a number outside the limits. An
    // amount that rounds to 0 is refused along with negative ones.
    if (!isAdmissibleNumber(amount) || roundMoney(amount) <= 0)
        return tp::Outcome::refuse(QStringLiteral("请填写转出金额！"), amountField);
    // Rounded once here, so the same value leaves one card and reaches the other.
    amount = roundMoney(amount);

    tp::Outcome refusal = tp::Outcome::done();
    try {
        inTransaction(shop.db, [&] {
            // Both sides as they stand now: another window may have changed them since the
            // look-ups.
            const TransferMember source = lookupTransferMember(shop, from, kFindOut);
            const TransferMember target = lookupTransferMember(shop, to, kFindIn);
            if (!source.outcome.ok || !target.outcome.ok) {
                refusal = !source.outcome.ok ? source.outcome : target.outcome;
                return;
            }
            // The difference is rounded before the comparison. A balance stored as
            // 0.7999999999999999 less 0.8 is a tiny negative number that rounds to 0, so the card
            // can be emptied.
            if (roundMoney(source.balance - amount) < 0) {
                refusal = tp::Outcome::refuse(QStringLiteral("卡内余额不足，不能转帐！"), amountField);
                return;
            }
            if (!isAdmissibleNumber(target.balance + amount)) {
                refusal = tp::Outcome::refuse(QStringLiteral("转入会员卡内余额太大！"), amountField);
                return;
            }
            // A balance that was never set counts as 0.
            execOneRow(
                shop.db,
                QStringLiteral("update memberinfo set balance=coalesce(balance,0)-:bc where memid=:mid"),
                {amount, source.memid});
            // Both updates change the stored balance by the amount instead of writing a figure
            // worked out from the look-ups, and they share one transaction so that neither stands
            // alone.
            execOneRow(
                shop.db,
                QStringLiteral("update memberinfo set balance=coalesce(balance,0)+:bc where memid=:mid"),
                {amount, target.memid});
        });
    } catch (const DbError& e) {
        return tp::Outcome::refuse(QStringLiteral("转帐失败：%1").arg(e.message()));
    }
    if (!refusal.ok)
        return refusal;
    return tp::Outcome::done(QStringLiteral("操作完成！"));
}

// --- card change -----------------------------------------------------------------------

CardChangeMember lookupCardChangeMember(const Shop& shop, const QString& id)
{
    CardChangeMember r;
    // No join to the card type here, so a member whose type row is missing can still change cards.
    const Recordset rs = shop.db.query(
        QStringLiteral("select Memid,mname,cardid,cardtype,isdef from memberinfo where memid=:mid"),
        {id.trimmed()});
    if (rs.rowCount() == 0) {
        r.outcome = tp::Outcome::refuse(QStringLiteral("没有此会员记录！"), kFindOut);
        return r;
    }
    if (rs.integer(QStringLiteral("isdef")) != 0) {
        r.outcome = tp::Outcome::refuse(QStringLiteral("系统默认记录不能操作！"), kFindOut);
        return r;
    }
    r.memid = rs.str(QStringLiteral("memid"));
    r.mname = rs.str(QStringLiteral("mname"));
    r.cardtype = rs.str(QStringLiteral("cardtype"));
    r.cardid = rs.str(QStringLiteral("cardid"));
    return r;
}

tp::Outcome checkCardChange(const Shop& shop, const CardChangeInput& in)
{
    if (in.oldId.trimmed().isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请先查找会员！"), kFindOut);
    // The member found earlier, as it stands now: gone, or the walk-in member, is refused.
    const CardChangeMember old = lookupCardChangeMember(shop, in.oldId);
    if (!old.outcome.ok)
        return old.outcome;
    const QString newId = in.newId.trimmed();
    if (newId.isEmpty())
        return tp::Outcome::refuse(QStringLiteral("请填写新卡卡号！"), kFindIn);
    if (in.password != in.passwordAgain)
        return tp::Outcome::refuse(QStringLiteral("设置密码不一致！"), QStringLiteral("edtnewpsw"));
    // Looks up the new number among all members, the old card included, so a change to the same
    // number is refused here as well.
    if (shop.db.query(QStringLiteral("select memid from memberinfo where memid=:mid"), {newId}).rowCount() >
        0)
        return tp::Outcome::refuse(QStringLiteral("新卡卡号已经存在，请更换！"), kFindIn);
    return tp::Outcome::done();
}

QString cardChangeQuestion(const QString& mname, const QString& oldId, const QString& newId)
{
    // The three texts are put in by one arg call, so a %1 inside a name stays as typed.
    return QStringLiteral(
               "会员：%1\n旧卡卡号：%2\n新卡卡号：%3\n更还新卡后与之相关的旧卡记录都会更改，是否确定更换？")
        .arg(mname.trimmed(), oldId.trimmed(), newId.trimmed());
}

QString cardChangeRemark(const QString& oldId, const QString& newId, const QDateTime& when)
{
    return momentText(when) + QStringLiteral(" 更换会员卡：%1->%2#13#10").arg(oldId, newId);
}

tp::Outcome changeCard(const Shop& shop, const CardChangeInput& in)
{
    const QString oldId = in.oldId.trimmed();
    const QString newId = in.newId.trimmed();
    // Hashing takes a while: done before the transaction begins.
    const QString hash = Password::hash(in.password);
    const QString remark = cardChangeRemark(oldId, newId, Clock::now());
    tp::Outcome refusal = tp::Outcome::done();
    try {
        inTransaction(shop.db, [&] {
            // The check belongs inside the transaction: the new number may have been taken by
            // another window since the input was filled in.
            refusal = checkCardChange(shop, in);
            if (!refusal.ok)
                return;
            Connection& db = shop.db;
            // remark || line: a Null remark stays Null.
            execOneRow(db,
                       QStringLiteral(
                           "update memberinfo set memid=:memid,psw=:psw,remark=remark||:rm where memid=:mid"),
                       {newId, hash, remark, oldId});
            // A member may have no rows or many in these tables, so plain exec is used and not
            // execOneRow.
            db.exec(QStringLiteral("update changegoodslog set memid=:mid where memid=:id"), {newId, oldId});
            db.exec(QStringLiteral("update memfilllog set memid=:mid where memid=:id"), {newId, oldId});
            // Only documents whose type starts with 销售 follow the member here; others keep their
            // csid even when it equals the old number.
            db.exec(QStringLiteral("update transinfo set csid=:csid where transtype like :tt and csid=:cid"),
                    {newId, QStringLiteral("销售%"), oldId});
            db.exec(QStringLiteral("update tmptransinfo set csid=:csid where  csid=:cid"), {newId, oldId});
            MemberIndex& index = MemberIndex::of(db);
            // Both ids are reported: the row under the old one is gone and one under the new one
            // has appeared.
            index.changed(oldId);
            index.changed(newId);
        });
    } catch (const DbError&) {
        return tp::Outcome::refuse(QStringLiteral("更换新卡错误！"));
    }
    if (!refusal.ok)
        return refusal;
    return tp::Outcome::done(QStringLiteral("操作完成！"));
}

} // namespace tp::members
