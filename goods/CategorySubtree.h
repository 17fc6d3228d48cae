#pragma once

#include "SearchText.h"
#include "Statement.h"

#include <QString>

namespace tp::goods
{

// The condition on a goods column (`gcid`, `T1.gcid`) that selects category `id` alone, or
// with `withSubtree` the category and every category below it: the ids that begin with its id
// (child ids extend their parent's). The id is a value, never a pattern: a "%" or "_" in it
// stands for itself. The markers are `:cid` (and `:cidend` for a subtree: a range the
// category index answers).
tp::Statement categoryCondition(const QString& column, const QString& id, bool withSubtree);

using tp::likeLiteral;

} // namespace tp::goods
