#include "CategorySubtree.h"

namespace tp::goods
{

tp::Statement categoryCondition(const QString& column, const QString& id, bool withSubtree)
{
    if (!withSubtree)
        return {column + QStringLiteral("=:cid"), {id}};
    // Ids compare without regard to ASCII case and otherwise byte by byte (UTF-8): every id that
    // begins with the prefix lies between it and the prefix followed by the last code point. A
    // range the category index answers (an ESCAPE clause would keep LIKE from using it).
    static const QString last = QString::fromUcs4(U"\U0010FFFF", 1);
    return {column + QStringLiteral(">=:cid and ") + column + QStringLiteral("<:cidend"), {id, id + last}};
}

} // namespace tp::goods
