#pragma once

#include <QString>

namespace tp
{

// The longest search text a list, picker or lookup takes. A longer one (a paste) is cut here
// before it reaches SQL, whose LIKE refuses a pattern past 50,000 bytes.
constexpr int kSearchTextLimit = 200;

inline QString boundedSearchText(const QString& text)
{
    int n = int(qMin<qsizetype>(text.size(), kSearchTextLimit));
    if (n > 0 && n < text.size() && text.at(n - 1).isHighSurrogate())
        --n; // never half a character
    return text.left(n);
}

// The LIKE pattern of "holds `text`" ("%" and "_" of the text stay wildcards), bounded.
inline QString containsPattern(const QString& text)
{
    return QLatin1Char('%') + boundedSearchText(text) + QLatin1Char('%');
}

// A text as a LIKE pattern that matches exactly that text, with `escape '\'` in the statement:
// an id is a value, never a pattern, so its "%" and "_" stand for themselves.
inline QString likeLiteral(const QString& text)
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

} // namespace tp
