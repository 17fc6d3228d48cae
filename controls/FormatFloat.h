#pragma once

#include <QString>

namespace tp
{

// Number formatting on the decimal text of a value (its shortest round-trip text), so
// that 1.005 is taken as exactly 1.005. Rounding is half away from zero.

// Format strings of up to three sections "positive;negative;zero" built of the digit
// placeholders "0" and "#", the decimal point ".", the thousands separator "," and
// literal text (quoted in '...' or "..." or plain). A negative value uses the second
// section without a sign of its own, or the first with "-" when there is none; a value
// that rounds to zero uses the third section when there is one.
QString formatFloat(const QString& format, double value, QChar decimalSeparator = u'.',
                    QChar thousandSeparator = u',');

// Fixed notation with `decimals` decimals, rounded at whichever comes first: the last
// decimal or the `significant`-th significant digit.
QString fixedText(double value, int decimals, int significant = 15, QChar decimalSeparator = u'.');

} // namespace tp
