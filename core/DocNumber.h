#pragma once

#include <QDateTime>
#include <QString>

namespace tp
{

// Document kinds and their numbering: prefix, date text and a running number.
enum class DocKind {
    Sale,           // "XS" + YYMMDDHHMM + 2 digits, in transinfo (sales and sale returns)
    HungBill,       // "GD" + YYMMDDHHMM + 2 digits, in tmptransinfo
    Purchase,       // "CG" + YYYYMMDD + 4 digits, in transinfo
    PurchaseReturn, // "CT" + YYYYMMDD + 4 digits, in transinfo
    StockTaking,    // "PD" + YYYYMMDD + 4 digits, in transinfo
};

// Takes the next free number of a kind: one above the
// count of numbers with the same prefix and date text, moved on past any number that is
// already held (a deletion can leave the count pointing at a taken number). Call it
// inside the transaction that writes the document.
class Connection;
QString nextDocumentNumber(Connection& db, DocKind kind, const QDateTime& when);
QString nextDocumentNumber(DocKind kind, const QDateTime& when); // on the data module

} // namespace tp
