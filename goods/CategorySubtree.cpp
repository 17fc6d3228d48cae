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
    // Ids compare without regard to ASCII case and otherwise byte by byte (UTF-8): every id that
    // begins with the prefix lies between it and the prefix followed by the last code point. A
    // range the category index answers (an ESCAPE clause would keep LIKE from using it).
    static const QString last = QString::fromUcs4(U"\U0010FFFF", 1);
    return {column + QStringLiteral(">=:cid and ") + column + QStringLiteral("<:cidend"), {id, id + last}};
}

} // namespace tp::goods
