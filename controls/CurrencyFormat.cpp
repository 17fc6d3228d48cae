/*
 * Holds the program's one money format and turns it into a display pattern.
 */
#include "CurrencyFormat.h"

namespace tp
{

const CurrencyFormat& CurrencyFormat::system()
{
    static const CurrencyFormat format;
    return format;
}

QString CurrencyFormat::displayFormat(int decimalCount) const
{
    QString number = QStringLiteral(",0");
    if (decimalCount > 0)
        number += u'.' + QString(decimalCount, u'0');
    QString sym;
    for (QChar c : symbol) {
        // Quoted, so that the pattern's reader does not take the symbol's character for a
        // separator.
        if (c == u',' || c == u'.')
            sym += u'\'' + QString(c) + u'\'';
        else
            sym += c;
    }
    QString r;
    switch (position) {
    case 1:
        r = number + sym;
        break;
    case 2:
        r = sym + u' ' + number;
        break;
    case 3:
        r = number + u' ' + sym;
        break;
    default:
        r = sym + number;
        break;
    }
    // The defaults with two decimals give "￥,0.00;-￥,0.00"; with none, "￥,0;-￥,0".
    return r + QStringLiteral(";-") + r;
}

} // namespace tp
