#pragma once

#include <QString>

namespace tp
{

// Number display patterns, read alike by the grids and their footers, the report fields and
// the number edits: e.g. "0.00", "#,##0.00", "0.##", "￥0.00", "共：0个记录".
//
// A pattern has up to three sections "positive;negative;zero" built of the digit
// placeholders "0" (always shown) and "#" (shown when needed), the decimal point ".", the
// thousands separator "," and literal text (quoted in '...' or "..." or plain). A negative
// value uses the second section without a sign of its own, or the first with "-" in front
// of the whole text when there is none; a value that rounds to zero uses the third section
// when there is one, and never shows "-". A pattern without digits shows as it is.
//
// Rounding is roundDecimal's: half away from zero on the decimal value the double stands
// for (read at 15 significant digits), so 1.005 shows as 1.01 and the binary noise of a sum
// does not tip a half. An empty pattern gives the shortest text of the value
// (15 significant digits); a value that is not finite gives its plain text ("inf", "nan").
QString formatNumber(const QString& pattern, double value, QChar decimalSeparator = u'.',
                     QChar thousandSeparator = u',');

// Fixed notation with `decimals` decimals of the value's shortest round-trip text, rounded
// half away from zero at whichever comes first: the last decimal or the `significant`-th
// significant digit.
QString fixedText(double value, int decimals, int significant = 15, QChar decimalSeparator = u'.');

// A file's size in the program's words: "512 字节", "3.5 KB", "12.0 MB".
QString fileSizeText(qint64 bytes);

} // namespace tp
