/*
 * Keeps the category tree in goodscategory, where a category's id begins with its parent's id, and
 * keeps goodsinfo.gcid in step with it. Adding, saving and deleting each do their checks and
 * writes inside one inTransaction call, and the lambda reports a refusal through a captured
 * Outcome. A DbError caught there becomes a refusal too, so callers of these three read one result
 * type. Ids are compared through nocaseKey or collate nocase in the helpers, and an empty parent
 * id is turned into the root id before use.
 */
#include "GoodsCategories.h"

#include "DbError.h"

#include <QHash>
#include <QSet>

namespace tp::goods
{

namespace
{

const QString kSameAsParent = QStringLiteral("所属类别不能与类别相同！");

QString normParent(const QString& parentId)
{
    const QString p = parentId.trimmed();
    return p.isEmpty() ? rootCategoryId() : p;
}

// The prefix of the ids under a parent: "G" at the top level.
QString idPrefix(const QString& parentId)
{
    const QString p = normParent(parentId);
    return p == rootCategoryId() ? QStringLiteral("G") : p;
}

// Lets "00" through; checkCategoryId refuses that number itself.
bool twoDigits(const QString& s)
{
    return s.size() == 2 && s.at(0).isDigit() && s.at(1).isDigit();
}

// The length test matters because left() returns a shorter text whole. Callers cut the text at
// prefix.size() afterwards and rely on it being at least that long.
bool startsWithNocase(const QString& s, const QString& prefix)
{
    return nocaseKey(s.left(prefix.size())) == nocaseKey(prefix) && s.size() >= prefix.size();
}

// Category ids that begin with the text (compared as the database compares ids).
QStringList idsBeginningWith(Connection& db, const QString& prefix)
{
    QStringList ids;
    // substr compares plain text, so a "%" or "_" in the prefix has no special meaning as it would
    // with like. The answer holds the id equal to the prefix and deeper descendants, not just
    // direct children.
    Recordset rs =
        db.query(QStringLiteral(
                     "select categoryid from goodscategory where substr(categoryid,1,:n)=:p collate nocase"),
                 {int(prefix.size()), prefix});
    for (rs.first(); !rs.eof(); rs.next())
        ids << rs.str(QStringLiteral("categoryid"));
    return ids;
}

bool categoryExists(Connection& db, const QString& id)
{
    return !db.scalar(QStringLiteral("select categoryid from goodscategory where categoryid=:cid"), {id})
                .isNull();
}

struct CategoryRow {
    QString id;
    QString parentId;
};

QVector<CategoryRow> allCategories(Connection& db)
{
    QVector<CategoryRow> rows;
    Recordset rs =
        db.query(QStringLiteral("select categoryid,parentid from goodscategory order by categoryid"));
    for (rs.first(); !rs.eof(); rs.next())
        rows.push_back({rs.str(QStringLiteral("categoryid")), rs.str(QStringLiteral("parentid"))});
    return rows;
}

// The category and every category below it, parents before children.
QStringList subtree(const QVector<CategoryRow>& rows, const QString& id)
{
    QStringList out{id};
    // Guards against parent ids that form a loop: a category already listed is not added again, so
    // the walk ends.
    QSet<QString> seen{nocaseKey(id)};
    // The list grows while it is walked, so size() is read again on each turn and an index is used
    // rather than an iterator. This visits the tree level by level.
    for (int i = 0; i < out.size(); ++i) {
        const QString parent = nocaseKey(out.at(i));
        for (const CategoryRow& r : rows)
            if (nocaseKey(r.parentId) == parent && !seen.contains(nocaseKey(r.id))) {
                seen.insert(nocaseKey(r.id));
                out << r.id;
            }
    }
    return out;
}

// Used for adding and for saving, so an edit also needs a non-empty id field although saveCategory
// does not store it.
Outcome checkInput(const CategoryInput& in)
{
    if (in.id.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("请填写类别编号!"), QStringLiteral("txtID"));
    if (in.name.trimmed().isEmpty())
        return Outcome::refuse(QStringLiteral("请填写类别名称!"), QStringLiteral("edtName"));
    if (in.name.trimmed() == in.parentName.trimmed())
        return Outcome::refuse(QStringLiteral("所属类别与类别名称不能相同!"), QStringLiteral("edtName"));
    return Outcome::done();
}

Outcome failed(const DbError& e)
{
    return Outcome::refuse(e.message());
}

} // namespace

NextCategoryId nextCategoryId(Shop& shop, const QString& parentId)
{
    const QString prefix = idPrefix(parentId);
    QSet<int> used;
    int highest = 0;
    for (const QString& id : idsBeginningWith(shop.db, prefix)) {
        // Only the two characters after the prefix count. Under "G01", "G010305" marks 03 as used
        // even if "G0103" has no row, and "G01" itself has an empty tail and is skipped.
        const QString tail = id.mid(prefix.size(), 2);
        if (!twoDigits(tail))
            continue;
        const int n = tail.toInt();
        used.insert(n);
        highest = qMax(highest, n);
    }
    auto idOf = [&](int n) { return prefix + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // With 01 and 03 in use the answer is 04, leaving the gap at 02. Gaps are filled only once 99
    // is in use: 01, 02, 04 and 99 give 03.
    if (highest < 99)
        return {idOf(highest + 1), Outcome::done()};
    for (int n = 1; n <= 99; ++n)
        if (!used.contains(n))
            return {idOf(n), Outcome::done()};
    return {QString(), Outcome::refuse(QStringLiteral("此类别下已有99个类别，不能再添加！"))};
}

Outcome checkCategoryId(Shop& shop, const QString& id, const QString& parentId)
{
    const QString idField = QStringLiteral("txtID");
    const QString prefix = idPrefix(parentId);
    const QString t = id.trimmed();
    // mid() without a length takes the whole rest, so exactly two digits must follow the prefix:
    // under "G01", "G0105" passes and "G010" or "G010501" does not.
    if (!startsWithNocase(t, prefix) || !twoDigits(t.mid(prefix.size())) ||
        t.mid(prefix.size()) == QLatin1String("00"))
        return Outcome::refuse(QStringLiteral("类别编号应为%1加两位数字（01-99）！").arg(prefix), idField);
    // A longer id blocks too: "G0305" alone makes "G03" taken, since a new "G03" would otherwise
    // take in that row by its prefix.
    if (!idsBeginningWith(shop.db, t).isEmpty())
        return Outcome::refuse(QStringLiteral("此类别编号已存在！"), idField);
    return Outcome::done();
}

Outcome addCategory(Shop& shop, const CategoryInput& in)
{
    Outcome r = checkInput(in);
    if (!r.ok)
        return r;
    const QString parent = normParent(in.parentId);
    try {
        inTransaction(shop.db, [&] {
            // The root id is exempt because it stands for the top level and needs no row of its
            // own.
            if (parent != rootCategoryId() && !categoryExists(shop.db, parent)) {
                r = Outcome::refuse(QStringLiteral("所属类别不存在！"));
                return;
            }
            r = checkCategoryId(shop, in.id, parent);
            if (!r.ok)
                return;
            shop.db.exec(QStringLiteral(
                             "insert into goodscategory(categoryid,category,parentid) values(:cid,:cg,:pid)"),
                         {in.id.trimmed(), in.name.trimmed(), parent});
        });
    } catch (const DbError& e) {
        return failed(e);
    }
    return r;
}

Outcome saveCategory(Shop& shop, const QString& oldId, const CategoryInput& in, QString* newId)
{
    Outcome r = checkInput(in);
    if (!r.ok)
        return r;
    const QString parent = normParent(in.parentId);
    // Tested before the transaction, as it needs no rows. Deeper descendants are tested below,
    // once the subtree is known.
    if (nocaseKey(parent) == nocaseKey(oldId))
        return Outcome::refuse(kSameAsParent);
    QString finalId = oldId;
    try {
        inTransaction(shop.db, [&] {
            const QVector<CategoryRow> rows = allCategories(shop.db);
            const CategoryRow* self = nullptr;
            for (const CategoryRow& row : rows)
                if (nocaseKey(row.id) == nocaseKey(oldId))
                    self = &row;
            if (!self) {
                r = Outcome::refuse(QStringLiteral("此类别已不存在！"));
                return;
            }
            // From here the stored spelling of the id is used, which may differ in case from
            // oldId.
            finalId = self->id;
            // normParent makes a stored empty parent equal to "0", so saving such a top-level
            // category does not count as a move.
            const bool moved = nocaseKey(normParent(self->parentId)) != nocaseKey(parent);
            const QStringList below = subtree(rows, self->id);
            if (moved) {
                for (const QString& id : below)
                    if (nocaseKey(id) == nocaseKey(parent)) {
                        r = Outcome::refuse(QStringLiteral("所属类别不能是此类别的下级类别！"));
                        return;
                    }
                if (parent != rootCategoryId() && !categoryExists(shop.db, parent)) {
                    r = Outcome::refuse(QStringLiteral("所属类别不存在！"));
                    return;
                }
            }
            shop.db.exec(
                QStringLiteral("update goodscategory set category=:cg,parentid=:pid where categoryid=:cid"),
                {in.name.trimmed(), parent, self->id});
            if (!moved)
                return;
            // Asked for before any renaming, so the numbers in use are read from the old ids; the
            // update above changed no categoryid.
            const NextCategoryId next = nextCategoryId(shop, parent);
            if (next.id.isEmpty()) {
                // Set before the throw so that the catch block can tell this refusal, where r.ok
                // is false, from a database error.
                r = next.outcome;
                throw DbError(r.text); // undo the update above
            }
            // Every id of the subtree that begins with the old id takes the new one in its place.
            for (const QString& id : below) {
                if (!startsWithNocase(id, self->id))
                    continue;
                // Moving "G0102" to "G04" turns "G010201" into "G0401": the new id plus what
                // followed the old one. The parentid update then points the direct children at the
                // new id, while their own ids wait for their turn in the loop.
                const QString renamed = next.id + id.mid(self->id.size());
                shop.db.exec(QStringLiteral("update goodscategory set categoryid=:n where categoryid=:o"),
                             {renamed, id});
                shop.db.exec(QStringLiteral("update goodscategory set parentid=:n where parentid=:o"),
                             {renamed, id});
                shop.db.exec(QStringLiteral("update goodsinfo set gcid=:n where gcid=:o"), {renamed, id});
            }
            finalId = next.id;
        });
    } catch (const DbError& e) {
        return r.ok ? failed(e) : r;
    }
    if (r.ok && newId)
        *newId = finalId;
    return r;
}

// Sub-categories are asked about first, so the goods query only needs goods filed directly under
// this id.
QString categoryDeleteRefusal(Shop& shop, const QString& id)
{
    if (!shop.db
             .scalar(QStringLiteral("select categoryid from goodscategory where parentid=:cid limit 1"), {id})
             .isNull())
        return QStringLiteral("此类别下有子类，请先删除子类别！");
    if (!shop.db.scalar(QStringLiteral("select goodsid from goodsinfo where gcid=:cid limit 1"), {id})
             .isNull())
        return QStringLiteral("此类别已经使用，不能删除！");
    return QString();
}

Outcome deleteCategory(Shop& shop, const QString& id)
{
    Outcome r;
    try {
        inTransaction(shop.db, [&] {
            // Checked again inside the transaction, so the delete does not depend on an answer the
            // caller got earlier.
            const QString refusal = categoryDeleteRefusal(shop, id);
            if (!refusal.isEmpty()) {
                r = Outcome::refuse(refusal);
                return;
            }
            shop.db.exec(QStringLiteral("delete from goodscategory where categoryid=:cid"), {id});
        });
    } catch (const DbError& e) {
        return failed(e);
    }
    return r;
}

} // namespace tp::goods
