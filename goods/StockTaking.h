#pragma once

#include "Outcome.h"
#include "Shop.h"

#include <QList>
#include <QString>

namespace tp::goods
{

// A stock-taking ("库存盘点", number "PD") books what the shelves hold: one document whose
// lines carry the differences counted - book as quantities, so that afterwards the stock of
// each counted goods item equals its count.

// One counted goods item.
struct CountLine {
    QString goodsid;
    QString goodsname;
    QString unit;
    double saleprice = 0; // the goods' cost price when it was read
    double sumnum = 0;    // the book stock when it was read
    double pdcount = 0;   // the counted quantity
};

// cycount: counted - book.
double countDifference(const CountLine& line);
// cymoney: the difference x the price, as money.
double countValue(const CountLine& line);
// The line amount written (nmoney): minus the absolute value for a gain and a loss alike
// (for a price that is not negative).
double countLineMoney(const CountLine& line);

// A counted quantity: a number at least 0 (the refusal names the field to focus).
Outcome checkCount(double quantity, const QString& focus = QString());
// A count typed into a cell: empty counts 0; text that is no number, or a negative number,
// is refused.
Outcome parseCount(const QString& text, double* quantity);

// A goods item found for counting: every goods item (stock or not, stopped or not).
struct CountGoods {
    int matches = 0; // 0, 1 or 2 (two: several)
    QString goodsid;
    QString goodsname;
    QString unit;
    double costprice = 0;
    double sumnum = 0; // the book stock now
};

// The goods whose id, name, short code or barcode contains the trimmed text (`exactId`: whose
// id is the text); the row and the book stock when exactly one matches.
CountGoods findCountGoods(Connection& db, const QString& text, bool exactId);

// "添加": appends the entry as a line, or adds the count to the line of the same goods (ids
// without regard to case; that line keeps its book stock and price). `row` answers the line.
Outcome addCountLine(QList<CountLine>& lines, const CountLine& entry, int* row = nullptr);

// Every goods item with its book stock (0 without lines) and cost price, the count equal to
// the book: one grouped statement, in goods id order.
QList<CountLine> loadAllCountLines(Connection& db);

struct StockTakingSaved {
    Outcome outcome;
    QString transcode;
    int linesWritten = 0;
};

// Writes the stock-taking in one transaction, numbered inside it ("PD" + today's date + four
// digits, past any number that is taken): the header, then a line per count in order, with
// `onlyDifferences` only those whose difference is not 0. Refuses an empty list and a negative
// count among the lines written; a database error rolls everything back and answers its text.
StockTakingSaved saveStockTaking(Shop& shop, const QList<CountLine>& lines, bool onlyDifferences);

} // namespace tp::goods
