/*
 * Accepts typed text in two gates: its shape first, then the size of its value.
 */
#include "TypedNumber.h"

#include <QRegularExpression>

#include <cmath>

namespace tp
{

bool isAdmissibleNumber(double x)
{
    return std::isfinite(x) && std::fabs(x) < kNumberLimit;
}

std::optional<double> parseTypedNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    const QString t = text.trimmed();
    if (t.size() > 64 || !number.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // The shape alone admits 1e12; the limit is exclusive, so 1e11 itself fails too.
    if (!ok || !isAdmissibleNumber(v))
        return std::nullopt;
    return v;
}

} // namespace tp
