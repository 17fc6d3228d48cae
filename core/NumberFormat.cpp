/*
 * Turns doubles into display text by way of decimal digit strings, so that rounding and padding
 * work on characters and not on binary fractions. formatNumber cuts the pattern into sections,
 * parses the one that applies, rounds the value to its decimals with roundedOf and lays the digits
 * out through splitDigits. fixedText starts from the shortest round-trip digits instead, rounds
 * them in roundAt and shares only splitDigits. Both pass a Dec along, in which no digits means
 * zero and zero carries no sign. fileSizeText stands apart and uses Qt's own formatting.
 */
#include "NumberFormat.h"

#include "Connection.h"

#include <QStringList>

#include <charconv>
#include <cmath>

namespace tp
{

namespace
{

// value = (negative ? -1 : 1) * digits * 10^exponent; digits without leading zeros
struct Dec {
    bool negative = false;
    QString digits;
    int exponent = 0;
    bool isZero() const { return digits.isEmpty(); }
};

// Reads the digits off the shortest text that gives the same double back. A value that is not
// finite comes back as zero.
Dec decimalOf(double value)
{
    Dec d;
    if (!std::isfinite(value))
        return d;
    // The shortest scientific text of a double takes at most 24 characters, so to_chars has room
    // and its error code needs no check.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const QString s = QString::fromLatin1(buf, int(r.ptr - buf)); // "-1.2345e+02"
    int i = 0;
    if (s.startsWith(u'-')) {
        d.negative = true;
        i = 1;
    }
    const int e = s.indexOf(u'e');
    QString mant = s.mid(i, e - i);
    const int exp10 = s.mid(e + 1).toInt();
    const int point = mant.indexOf(u'.');
    int fraction = 0;
    if (point >= 0) {
        fraction = mant.size() - point - 1;
        mant.remove(point, 1);
    }
    int lead = 0;
    while (lead < mant.size() && mant[lead] == u'0')
        ++lead;
    d.digits = mant.mid(lead);
    // "1.2345e+02" has four fraction digits: 12345 with exponent 2 - 4 = -2, that is 123.45.
    d.exponent = exp10 - fraction;
    if (d.digits.isEmpty())
        d.negative = false;
    return d;
}

// Rounds half away from zero so that the last digit is at 10^pos.
void roundAt(Dec& d, int pos)
{
    if (d.isZero() || d.exponent >= pos)
        return;
    // 12345 with exponent -2 rounded at -1 drops one digit: 1234 is kept, the dropped 5 rounds it
    // up, and 1235 with exponent -1 stands for 123.5.
    const int drop = pos - d.exponent;
    const int len = d.digits.size();
    QString kept;
    bool up = false;
    // Here the value is below a tenth of 10^pos and gives zero. With drop equal to len nothing is
    // kept, but the first digit still decides: 0.07 at pos -1 becomes 0.1.
    if (drop > len) {
        up = false;
    } else {
        kept = d.digits.left(len - drop);
        up = d.digits[len - drop].digitValue() >= 5;
    }
    if (up) {
        // The carry runs left through the nines; when it passes the first digit a 1 goes in front,
        // so 999 becomes 1000.
        int i = kept.size() - 1;
        while (i >= 0 && kept[i] == u'9') {
            kept[i] = u'0';
            --i;
        }
        if (i < 0)
            kept.prepend(u'1');
        else
            kept[i] = QChar(u'0' + kept[i].digitValue() + 1);
    }
    int lead = 0;
    while (lead < kept.size() && kept[lead] == u'0')
        ++lead;
    d.digits = kept.mid(lead);
    d.exponent = pos;
    if (d.digits.isEmpty())
        d.negative = false;
}

// The value rounded to `decimals` decimals as roundDecimal rounds it, with the digits of
// that double written out to `decimals` decimals.
Dec roundedOf(double value, int decimals)
{
    Dec d;
    const QString text = QString::number(roundDecimal(value, decimals), 'f', decimals);
    int i = 0;
    if (text.startsWith(u'-')) {
        d.negative = true;
        i = 1;
    }
    QString digits = text.mid(i);
    digits.remove(u'.');
    int lead = 0;
    while (lead < digits.size() && digits[lead] == u'0')
        ++lead;
    d.digits = digits.mid(lead);
    // The text has exactly `decimals` fraction digits, so without its point it counts units of
    // 10^-decimals: "1.01" is 101 with exponent -2.
    d.exponent = -decimals;
    if (d.digits.isEmpty())
        d.negative = false;
    return d;
}

// Integer digits and exactly `decimals` fraction digits of a rounded value.
void splitDigits(const Dec& d, int decimals, QString& intPart, QString& fracPart)
{
    // all digits at 10^-decimals
    QString all = d.digits;
    // A negative shift cuts digits without rounding, so callers round to `decimals` or coarser
    // first.
    const int shift = d.exponent + decimals;
    if (shift > 0)
        all += QString(shift, u'0');
    else if (shift < 0)
        all.chop(-shift);
    // Leaves at least one integer digit: 5 with exponent -2 at two decimals is padded to "005" and
    // splits into "0" and "05".
    if (all.size() <= decimals)
        all = QString(decimals - all.size() + 1, u'0') + all;
    intPart = all.left(all.size() - decimals);
    fracPart = all.right(decimals);
    int lead = 0;
    while (lead < intPart.size() - 1 && intPart[lead] == u'0')
        ++lead;
    intPart = intPart.mid(lead);
}

// One parsed pattern section: "#,##0.00" has minInt 1, minFrac 2, maxFrac 2 and thousands set;
// "0.##" has minFrac 0 and maxFrac 2.
struct Section {
    QString prefix;
    QString suffix;
    int minInt = 0;
    int minFrac = 0;
    int maxFrac = 0;
    bool thousands = false;
    bool hasDigits = false;
};

// Literal text goes to the prefix until the first placeholder or point and to the suffix from then
// on, even when it stands between digits. A comma outside quotes is never literal.
Section parseSection(const QString& f)
{
    Section s;
    bool inFraction = false;
    bool seenPlaceholder = false;
    bool intZeroSeen = false;
    for (int i = 0; i < f.size(); ++i) {
        const QChar c = f[i];
        if (c == u'\'' || c == u'"') {
            const int end = f.indexOf(c, i + 1);
            // A quote without its closing mark runs to the end of the section.
            const QString lit = end < 0 ? f.mid(i + 1) : f.mid(i + 1, end - i - 1);
            (seenPlaceholder ? s.suffix : s.prefix) += lit;
            i = end < 0 ? f.size() : end;
        } else if (c == u'0' || c == u'#') {
            seenPlaceholder = true;
            s.hasDigits = true;
            if (inFraction) {
                ++s.maxFrac;
                if (c == u'0')
                    s.minFrac = s.maxFrac;
            } else {
                if (c == u'0')
                    intZeroSeen = true;
                // Each place from the first "0" up to the point is compulsory, so "#0#" needs two
                // integer digits.
                if (intZeroSeen)
                    ++s.minInt;
            }
        } else if (c == u'.') {
            inFraction = true;
            seenPlaceholder = true;
        } else if (c == u',') {
            if (!inFraction)
                s.thousands = true;
        } else {
            (seenPlaceholder ? s.suffix : s.prefix) += c;
        }
    }
    return s;
}

// Splits at semicolons outside quotes. The quote marks stay in the pieces because parseSection
// still needs them. The result has at least one entry.
QStringList splitSections(const QString& format)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            cur += c;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
            cur += c;
        } else if (c == u';') {
            out << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    out << cur;
    return out;
}

} // namespace

QString formatNumber(const QString& pattern, double value, QChar decimalSeparator, QChar thousandSeparator)
{
    if (pattern.isEmpty())
        return QString::number(value, 'g', 15);
    if (!std::isfinite(value))
        return QString::number(value);
    const QStringList sections = splitSections(pattern);
    // The first section's decimals decide whether the value counts as zero or negative: with
    // "0.0;(0.00)" the value -0.04 rounds to zero and shows as "0.0".
    Section sec = parseSection(sections.value(0));
    Dec d = roundedOf(value, sec.maxFrac);
    bool addMinus = false;
    if (d.isZero() && sections.size() > 2 && !sections[2].isEmpty()) {
        sec = parseSection(sections[2]);
    } else if (d.negative) {
        if (sections.size() > 1 && !sections[1].isEmpty()) {
            sec = parseSection(sections[1]);
            // The negative section may have other decimals, so the original value is rounded
            // again, not the rounded one.
            d = roundedOf(value, sec.maxFrac);
        } else {
            addMinus = true;
        }
    }
    if (!sec.hasDigits)
        return sec.prefix + sec.suffix;

    QString intPart, fracPart;
    splitDigits(d, sec.maxFrac, intPart, fracPart);
    while (fracPart.size() > sec.minFrac && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    // Without a compulsory integer digit the lone zero goes: "#.##" shows 0.5 as ".5".
    if (intPart == QLatin1String("0") && sec.minInt == 0)
        intPart.clear();
    if (intPart.size() < sec.minInt)
        intPart = QString(sec.minInt - intPart.size(), u'0') + intPart;
    // Grouping comes after the zero padding, so "0,000" shows 12 as "0,012". Working from the
    // right keeps the remaining insert positions valid.
    if (sec.thousands) {
        for (int i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, thousandSeparator);
    }
    QString number = intPart;
    if (!fracPart.isEmpty())
        number += decimalSeparator + fracPart;
    return (addMinus ? QStringLiteral("-") : QString()) + sec.prefix + number + sec.suffix;
}

QString fixedText(double value, int decimals, int significant, QChar decimalSeparator)
{
    Dec d = decimalOf(value);
    if (!d.isZero()) {
        // position of the significant-th digit
        const int top = d.exponent + d.digits.size() - 1; // power of the first digit
        // 123.45 has its first digit at 10^2, so the fourth significant digit is at 10^-1. The
        // larger of the two positions is the coarser rounding and wins.
        const int sigPos = top - significant + 1;
        roundAt(d, std::max(-decimals, sigPos));
    }
    QString intPart, fracPart;
    splitDigits(d, decimals, intPart, fracPart);
    // The sign is read after rounding, so -0.004 at two decimals shows as "0.00".
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += intPart;
    if (decimals > 0)
        out += decimalSeparator + fracPart;
    return out;
}

QString fileSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    // Steps of 1024 end at TB, so larger sizes just get a longer number there; 1536 bytes never
    // enter the loop and show as "1.5 KB".
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

} // namespace tp
