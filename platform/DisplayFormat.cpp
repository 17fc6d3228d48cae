/*
 * Turns a stored value into display text: isNumericValue() decides by the variant's type alone,
 * and formatValue() applies the pattern just to the values it accepts.
 */
#include "DisplayFormat.h"

#include "Recordset.h"

namespace tp
{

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
    // Tested first, because a null variant can still carry a numeric type.
    if (value.isNull())
        return QString();
    if (isNumericValue(value))
        return pattern.isEmpty() ? variantText(value) : formatNumber(pattern, value.toDouble());
    return variantText(value);
}

} // namespace tp
