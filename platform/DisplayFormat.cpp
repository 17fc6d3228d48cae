#include "DisplayFormat.h"

#include "Connection.h"
#include "Recordset.h"

#include <cmath>

namespace tp
{

namespace
{
bool isPatternChar(QChar c)
{
    return c == u'0' || c == u'#' || c == u',' || c == u'.';
}

QString groupThousands(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits.at(i);
    }
    return out;
}
} // namespace

QString formatNumber(const QString& pattern, double value)
{
    if (pattern.isEmpty())
        return variantText(QVariant(value));
    if (!std::isfinite(value))
        return QString::number(value);

    // The numeric part starts at the first "0" or "#" (or a "." right before one).
    int start = -1;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'0' || c == u'#') {
            start = i;
            break;
        }
        if (c == u'.' && i + 1 < pattern.size() && (pattern.at(i + 1) == u'0' || pattern.at(i + 1) == u'#')) {
            start = i;
            break;
        }
    }
    if (start < 0)
        return pattern; // no digits: the pattern is shown as it is
    int end = start;
    while (end < pattern.size() && isPatternChar(pattern.at(end)))
        ++end;
    const QString num = pattern.mid(start, end - start);
    const QString prefix = pattern.left(start);
    const QString suffix = pattern.mid(end);

    const int dot = int(num.indexOf(u'.'));
    const QString intPart = dot < 0 ? num : num.left(dot);
    const QString fracPart = dot < 0 ? QString() : num.mid(dot + 1);
    const int maxDec = int(fracPart.count(u'0') + fracPart.count(u'#'));
    int minDec = 0;
    for (QChar c : fracPart) {
        if (c == u'0')
            ++minDec;
        else if (c == u'#')
            break;
    }
    const bool thousands = intPart.contains(u',');
    const int minInt = int(intPart.count(u'0'));

    const double rounded = roundDecimal(std::fabs(value), maxDec);
    QString text = QString::number(rounded, 'f', maxDec);
    QString ip = text;
    QString fp;
    const int p = int(text.indexOf(u'.'));
    if (p >= 0) {
        ip = text.left(p);
        fp = text.mid(p + 1);
    }
    while (fp.size() > minDec && fp.endsWith(u'0'))
        fp.chop(1);
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(u'0');
    if (thousands)
        ip = groupThousands(ip);
    QString body = ip;
    if (!fp.isEmpty())
        body += u'.' + fp;
    const bool negative = value < 0 && (rounded != 0.0);
    return (negative ? QStringLiteral("-") : QString()) + prefix + body + suffix;
}

bool isNumericValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString formatValue(const QString& pattern, const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (isNumericValue(value))
        return pattern.isEmpty() ? variantText(value) : formatNumber(pattern, value.toDouble());
    return variantText(value);
}

} // namespace tp
