/*
 * Builds a short code by walking the GBK bytes of a text and choosing a rule by the lead byte of
 * each pair. Rows 0xA2, 0xA3 and 0xA6 have rules of their own; other pairs get a syllable number
 * from kCharSyllable and its letters from kSyllables. The QString overload converts to GBK, calls
 * the byte version and converts the result back.
 */
#include "Pinyin.h"

#include "TextCodec.h"

namespace tp
{

namespace
{

#include "PinyinTable.inc"

bool isAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Bytes outside a to z pass unchanged, those of 0x80 and above included.
char upper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : char(c);
}

// Row 0xA2: numbered symbols, each read as its number; some places of the row read as nothing.
// Returns false for a trail byte with no place in the row table.
bool numberedSymbol(unsigned char trail, QByteArray& text)
{
    struct Range {
        unsigned char first, last;
    };
    static const Range ranges[] = {{0xA1, 0xAA}, {0xB1, 0xC4}, {0xC5, 0xD8},
                                   {0xD9, 0xE2}, {0xE5, 0xEE}, {0xF1, 0xFC}};
    // A trail byte between the ranges, such as 0xAB, still answers true with empty text, so it
    // gives no "?".
    if (trail < 0xA1 || trail > 0xFE)
        return false;
    text.clear();
    for (const Range& r : ranges) {
        if (trail >= r.first && trail <= r.last) {
            // Counting restarts in each range: 0xB1 gives 1, 0xC4 gives 20 and 0xC5 gives 1 again.
            text = QByteArray::number(trail - r.first + 1);
            break;
        }
    }
    return true;
}

// In alphabet order, shared by the capital and small letters of row 0xA6.
const char* const kGreek[24] = {"a", "b", "g", "d", "e", "z", "e", "th", "i",  "k",  "l",  "m",
                                "n", "x", "o", "p", "r", "s", "t", "u",  "ph", "kh", "ps", "o"};

void appendUpper(QByteArray& out, const char* text, int maxLetters)
{
    for (int i = 0; i < maxLetters && text[i] != '\0'; ++i)
        out.append(upper(static_cast<unsigned char>(text[i])));
}

} // namespace

QByteArray GetPinyinCode(const QByteArray& gbkText, int flags, int maxLength)
{
    if (flags < 0 || maxLength <= 0)
        return QByteArray();
    const bool full = flags & PinyinFullSyllables;
    const bool markUnknown = flags & PinyinMarkUnknown;
    const bool keepOthers = flags & PinyinKeepOthers;

    // The text ends at its first zero byte.
    const qsizetype zero = gbkText.indexOf('\0');
    const qsizetype n = zero < 0 ? gbkText.size() : zero;
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(gbkText.at(i)); };

    QByteArray out;
    qsizetype i = 0;
    while (i < n) {
        const unsigned char lead = at(i);
        // A byte that cannot start a pair is taken alone and the walk moves on by one, so a broken
        // pair does not swallow the next character: 0xB0 before "5" is dropped and the "5" is
        // kept.
        if (lead < 0x81 || i + 1 >= n || at(i + 1) < 0x40) {
            if (isAsciiAlnum(lead) || keepOthers)
                out.append(upper(lead));
            ++i;
            continue;
        }
        const unsigned char trail = at(i + 1);
        i += 2;
        if (lead == 0xA2) {
            QByteArray text;
            if (numberedSymbol(trail, text))
                out.append(text);
            else if (markUnknown)
                out.append('?');
        } else if (lead == 0xA3) {
            // Full-width ASCII, kept as it is (not upper-cased).
            const unsigned char c = static_cast<unsigned char>(trail - 0x80);
            // Trail 0xB1 gives "1" and 0xE1 gives "a".
            if (isAsciiAlnum(c) || keepOthers)
                out.append(char(c));
        } else if (lead == 0xA6) {
            if (trail >= 0xA1 && trail <= 0xB8)
                appendUpper(out, kGreek[trail - 0xA1], 6);
            else if (trail >= 0xC1 && trail <= 0xD8)
                appendUpper(out, kGreek[trail - 0xC1], 6);
        } else {
            // Codes outside the table (lead or trail byte 0xFF) have no reading.
            const int number = (lead <= 0xFE && trail <= 0xFE) ? kCharSyllable[lead - 0x81][trail - 0x40] : 0;
            // The pair test above keeps both table indexes from going negative. Number 0 means no
            // reading.
            if (number == 0) {
                if (markUnknown)
                    out.append('?');
            } else {
                appendUpper(out, kSyllables[number], full ? 6 : 1);
            }
        }
    }
    // The cut counts bytes of the finished code, so it can fall inside a syllable or a number.
    if (out.size() > maxLength)
        out.truncate(maxLength);
    return out;
}

QString GetPinyinCode(const QString& text, int flags, int maxLength)
{
    return fromGbk(GetPinyinCode(toGbk(text), flags, maxLength));
}

} // namespace tp
