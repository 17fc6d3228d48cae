#include "CategorySubtree.h"

namespace tp::goods
{

QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

tp::Statement categoryCondition(const QString& column, const QString& id, bool withSubtree)
{
    if (!withSubtree)
        return {column + QStringLiteral("=:cid"), {id}};
    return {column + QStringLiteral(" like :cid escape '\\'"), {likeLiteral(id) + QLatin1Char('%')}};
}

} // namespace tp::goods
