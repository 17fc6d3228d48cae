/*
 * Turns an amount into capital numerals by way of decimal text, so no binary fraction reaches the
 * rounding. parseDecimal splits the text into digits and a power of ten, toThousandths rounds
 * these to an integer, and capitals spells that integer. A refusal by either of the first two
 * gives defaultText, so capitals relies on a value from 0 to kMaxThousandths.
 */
#include "ChineseCapitals.h"

#include <array>
#include <charconv>
#include <cmath>

#include <QRegularExpression>

namespace
{

const QString kDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// Indexed by digit position in capitals: 0 is 整, 4 is 元, and 万, 亿 and 兆 follow at every fourth
// position.
const QString kUnits = QStringLiteral("整厘分角元拾佰仟万拾佰仟亿拾佰仟兆拾");

// 99999999999999.999 in thousandths
constexpr qint64 kMaxThousandths = 99999999999999999LL;

// Parses a plain decimal text (optional sign, digits, optional point and digits,
// optional exponent) into its sign, its digits and the power of ten of the last digit.
struct Decimal {
    bool negative = false;
    QString digits;   // without leading zeros; empty for zero
    int exponent = 0; // value = digits * 10^exponent
};

bool parseDecimal(const QString& text, Decimal& out)
{
    const QString s = text.trimmed();
    int i = 0;
    const int n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-')) {
        out.negative = s[i] == u'-';
        ++i;
    }
    QString digits;
    int fractionDigits = 0;
    bool seenPoint = false;
    bool anyDigit = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            anyDigit = true;
            if (seenPoint)
                ++fractionDigits;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return false;
    long exp = 0;
    if (i < n && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (s[i] == u'+' || s[i] == u'-')) {
            expNegative = s[i] == u'-';
            ++i;
        }
        bool expDigit = false;
        for (; i < n && s[i].isDigit() && s[i].unicode() < 128; ++i) {
            expDigit = true;
            // Further exponent digits are dropped from 100000 on, which keeps exp from
            // overflowing.
            if (exp < 100000)
                exp = exp * 10 + s[i].digitValue();
        }
        if (!expDigit)
            return false;
        if (expNegative)
            exp = -exp;
    }
    if (i != n)
        return false;
    int lead = 0;
    while (lead < digits.size() && digits[lead] == u'0')
        ++lead;
    out.digits = digits.mid(lead);
    // "12.5e2" has digits 125 and one fraction digit, so the exponent is 2 - 1 = 1: 125 * 10^1.
    out.exponent = int(exp) - fractionDigits;
    return true;
}

// The amount in thousandths, rounded half to even; false when out of range.
bool toThousandths(const Decimal& d, qint64& out)
{
    if (d.digits.isEmpty()) { // zero, also "-0"
        out = 0;
        return true;
    }
    if (d.negative)
        return false;
    // Shift so that the last digit is at 10^-3.
    const int shift = d.exponent + 3;
    QString whole; // digits of the thousandths
    QString rest;  // digits below the thousandth
    if (shift >= 0) {
        // Tested before the zeros are appended, so a huge exponent builds no huge string.
        if (d.digits.size() + shift > 18)
            return false;
        whole = d.digits + QString(shift, u'0');
    } else {
        const int cut = d.digits.size() + shift; // digits that stay
        if (cut > 0) {
            whole = d.digits.left(cut);
            rest = d.digits.mid(cut);
        } else {
            // The zeros keep rest[0] at the ten-thousandth: 0.00004 gives "04", which rounds down.
            rest = QString(-cut, u'0') + d.digits;
        }
    }
    if (whole.size() > 18)
        return false;
    qint64 value = whole.isEmpty() ? 0 : whole.toLongLong();
    const bool restNonZero = rest.contains(QRegularExpression(QStringLiteral("[1-9]")));
    // Above 99999999999999.999 before rounding is out of range.
    if (value > kMaxThousandths || (value == kMaxThousandths && restNonZero))
        return false;
    if (!rest.isEmpty()) {
        const int first = rest[0].digitValue();
        const bool tail = rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
        // 0.0025 stays at 2, 0.0035 becomes 4, and 0.00251 becomes 3 because of its tail. The
        // range check above leaves room for the increment.
        if (first > 5 || (first == 5 && (tail || (value % 2) == 1)))
            ++value;
    }
    out = value;
    return true;
}

QString capitals(qint64 thousandths)
{
    constexpr int kPositions = 18;
    std::array<int, kPositions> digit{};
    std::array<int, kPositions> mark{}; // digit to print, -1 for none
    std::array<bool, kPositions> unit{};
    mark.fill(-1);

    // The factor 10 puts a zero at position 0, the place of 整, so that 元 falls on 4 and the groups
    // of four line up.
    qint64 n = thousandths * 10;
    int z = 0;
    int last = 0;
    for (int p = 0; p < kPositions; ++p) {
        const int d = int(n % 10);
        digit[p] = d;
        const int place = p % 4;
        const int base = p - place;
        unit[p] = d > 0;
        if (d == 0) {
            ++z;
            mark[p] = -1;
        } else {
            if (z > 0) {
                // z counts the zeros directly below this digit in its group. If they stop short of
                // the group's base, one 零 stands for them, as in 壹佰零壹. If they reach it, the base
                // prints no digit but still needs its unit, as 万 in 壹拾万.
                if (z < place)
                    mark[p - 1] = 0;
                else
                    unit[base] = true;
                z = 0;
            }
            mark[p] = d;
        }
        if (n < 10 && p >= 4) {
            if (p == 4 && mark[4] < 0)
                mark[4] = 0;
            unit[4] = true;
            // Overwrites what the loop may have set here: 整 is printed only without 角, 分 and 厘.
            unit[0] = digit[1] == 0 && digit[2] == 0 && digit[3] == 0;
            last = p;
            break;
        }
        // Zeros at the top of a group that has digits below give one 零: 10100 is 壹万零壹佰元整. An empty
        // group gives one only if the group below starts with a digit: 100001000 is 壹亿零壹仟元整.
        if (place == 3) {
            if (z > 0 && z < 4)
                mark[p] = 0;
            else if (z == 4 && p / 4 >= 2 && digit[p - 4] > 0)
                mark[p] = 0;
            z = 0;
        }
        n /= 10;
        last = p;
    }

    QString out;
    for (int p = last; p >= 0; --p) {
        if (mark[p] >= 0)
            out += kDigits[mark[p]];
        if (unit[p])
            out += kUnits[p];
    }
    return out;
}

// The shortest text that reads back as the same value; it may carry an exponent, which
// parseDecimal accepts.
template <typename F> QString shortestText(F value)
{
    char buf[128];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, int(r.ptr - buf));
}

} // namespace

namespace tp
{

QString moneyTextToChineseCapitals(const QString& decimalText, const QString& defaultText)
{
    Decimal d;
    qint64 thousandths = 0;
    if (!parseDecimal(decimalText, d) || !toThousandths(d, thousandths))
        return defaultText;
    return capitals(thousandths);
}

} // namespace tp

QString MoneyToChineseCapitals(double amount, const QString& defaultText)
{
    if (!std::isfinite(amount))
        return defaultText;
    return tp::moneyTextToChineseCapitals(shortestText(amount), defaultText);
}

// Doubles near the upper limit lie 1/64 apart, so thousandths there need a wider long double.
QString MoneyToChineseCapitals(long double amount, const QString& defaultText)
{
    if (!std::isfinite(amount))
        return defaultText;
    return tp::moneyTextToChineseCapitals(shortestText(amount), defaultText);
}
