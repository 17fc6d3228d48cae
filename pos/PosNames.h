#pragma once

#include <QString>

namespace tp::pos
{

// The card types (memtypeinfo.mtypename) and pay modes (paymodeinfo.paymode) the cashier
// recognises by name: the one place that spells them.
inline QString storedValueCardName()
{
    return QStringLiteral("储值卡");
}
inline QString discountCardName()
{
    return QStringLiteral("折扣卡");
}
inline QString cashPayModeName()
{
    return QStringLiteral("现金");
}
inline QString cardPayModeName()
{
    return QStringLiteral("会员卡");
}

} // namespace tp::pos
