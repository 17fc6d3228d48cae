#pragma once

#include <QString>

namespace tp
{

// The money format the edits paint with. It is one fixed setting of the program, so
// that amounts look the same on every machine whatever its locale.
struct CurrencyFormat {
    QChar decimalSeparator = u'.';
    QChar thousandSeparator = u',';
    QString symbol = QStringLiteral("￥");
    // 0: symbol before the number, 1: after it, 2: symbol, blank, number, 3: number, blank, symbol
    int position = 0;
    int decimals = 2;

    static const CurrencyFormat& system();

    // The two-section display format R;-R where R is ",0." and `decimals` zeros with the
    // symbol placed by `position` (a "," or "." of the symbol quoted).
    QString displayFormat(int decimals) const;
};

} // namespace tp
