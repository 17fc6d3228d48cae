#pragma once

#include "Outcome.h"
#include "Shop.h"

#include <QString>

namespace tp::goods
{

// Category ids: "G" and two digits at the top level, the parent's id and two digits below
// it. An id is free only when no category id begins with it, so that the id followed by
// "%" selects exactly the category and its subtree.

// The root parent id of top-level categories.
inline QString rootCategoryId()
{
    return QStringLiteral("0");
}

struct NextCategoryId {
    QString id;      // empty when every number under the parent is taken
    Outcome outcome; // refused when there is no id
};

// The next id under a parent ("0" or empty: top level): one above the highest two-digit
// number in use there, or once that passes 99 the lowest free number.
NextCategoryId nextCategoryId(Shop& shop, const QString& parentId);

// The form an id must have under a parent, and that it is free; a refusal focuses the id
// field (txtID).
Outcome checkCategoryId(Shop& shop, const QString& id, const QString& parentId);

struct CategoryInput {
    QString id; // the id field (add mode)
    QString name;
    QString parentId;   // "0" or empty: top level
    QString parentName; // the parent combo's text
};

// Adds a category after the editor's checks and the id rule.
Outcome addCategory(Shop& shop, const CategoryInput& in);

// Saves an edit of category oldId: the name, and when the parent changed the move: the
// category gets the next id under its new parent and its whole subtree is renamed (every
// descendant's id and parent id, the gcid of every goods item in it) in one transaction.
// A move below itself or one of its descendants is refused. newId answers the id it has.
Outcome saveCategory(Shop& shop, const QString& oldId, const CategoryInput& in, QString* newId = nullptr);

// Refuses a category with sub-categories or with goods filed under it; else deletes it.
QString categoryDeleteRefusal(Shop& shop, const QString& id);
Outcome deleteCategory(Shop& shop, const QString& id);

} // namespace tp::goods
