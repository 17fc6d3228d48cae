#pragma once

#include <QDate>
#include <QString>

namespace tp::bench
{

struct ShopSize {
    int goods = 100000;
    int members = 20000;
    int days = 730;          // history length, ending the day before `today`
    int saleLines = 1000000; // about this many sale lines over the history
    quint32 seed = 20261217;
};

struct ShopStats {
    qint64 goods = 0, members = 0, documents = 0, saleLines = 0, lines = 0, payRows = 0, pointRows = 0,
           recharges = 0, settlements = 0, incomeExpense = 0, exchanges = 0, creditSales = 0;
    double seconds = 0;
};

// Fills the database of the program folder (made by the install code) with a shop of the
// given size: a three-level category tree, goods with Chinese names, short codes and
// barcodes, members of both card types with levels and schemes, promotions, and a history
// of sales (by five operators, with discounts, gifts and credit sales settled later),
// returns, purchases, recharges, points rows and exchanges, income and expense, and
// stock-takings. Deterministic for a seed. Runs on the data module's connection.
ShopStats generateShop(const ShopSize& size, const QDate& today);

// Adds to a generated shop what the daily business settles and books (generateShop calls
// it, inside its transaction): for each day of the history four credit sales to members
// (paid 0 to half at the till; settled in full when older than a month, half of what is open
// settled when older than a week, the rest still open) and every fiftieth day a member
// return still owed in part; supplier payments for every purchase older than two months (a
// settlement row, a "PM001" row and the paid amount); and eight more income and expense
// records a day at times through the day with a handful of remarks.
void addDailyBusiness(const ShopSize& size, const QDate& today, ShopStats& st);

// Ids the benchmarks pick from.
QString goodsId(int i);      // i in [0, goods)
QString goodsBarcode(int i); // EAN-13
QString memberId(int i);     // i in [0, members)

} // namespace tp::bench
