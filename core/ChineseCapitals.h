#pragma once

#include <QString>

#include <concepts>

// Money amounts in Chinese financial capital numerals, as printed on documents
// (壹佰零壹元整 for 101), for amounts from 0 to 99999999999999.999, down to the 厘.
// The amount is taken as the decimal number its shortest text shows (so 0.0025 is
// exactly 0.0025) and rounded to thousandths with halves to even. Out of range:
// defaultText.
QString MoneyToChineseCapitals(double amount, const QString& defaultText = QString());
QString MoneyToChineseCapitals(long double amount, const QString& defaultText = QString());

template <std::integral T> QString MoneyToChineseCapitals(T amount, const QString& defaultText = QString())
{
    return MoneyToChineseCapitals(static_cast<long double>(amount), defaultText);
}

namespace tp
{

// The same for an amount given as decimal text ("12345.678", "1e3"); a text that is
// no number gives defaultText.
QString moneyTextToChineseCapitals(const QString& decimalText, const QString& defaultText = QString());

} // namespace tp
