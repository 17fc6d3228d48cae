#pragma once

#include <QString>

#include <optional>

namespace tp
{

// Amounts, prices, quantities and totals stay below this in magnitude: up to it, a money
// column keeps a value to 4 decimals exactly.
inline constexpr double kNumberLimit = 1e11;

// True for a finite value below kNumberLimit in magnitude.
bool isAdmissibleNumber(double x);

// A number as a person types it: blanks around it, an optional sign, digits with at most
// one decimal point, an optional exponent. Anything else - words such as "inf" or "nan",
// hexadecimal, an empty text - and any value that is not admissible answers nothing.
std::optional<double> parseTypedNumber(const QString& text);

} // namespace tp
