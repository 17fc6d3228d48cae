#pragma once

#include "Outcome.h"
#include "Shop.h"
#include "Statement.h"

#include <QDate>
#include <QString>

namespace tp::business
{

// Settling what is still open on documents: receivables of members (mode 0: sales and sale
// returns) or payables to suppliers (mode 1: purchases and purchase returns). Purchases are
// stored negative; every amount of mode 1 is shown and entered with its sign turned, and
// every settled amount is written times the mode's sign (1 or -1).
enum class SettleMode { Receivable = 0, Payable = 1 };
double settleSign(SettleMode mode);

// The SQL condition of a document that is still open: its amount less the paid amount and
// the discount is not 0 at 4 decimals (the partial index ix_transinfo_open holds these).
QString openCondition();

// The open documents of the mode: mname, jianma, transcode, transdate (the day), transtype,
// csid, transmoney and qmoney (the open amount; both turned positive for purchases), remark.
// The text is matched against the party's id, name and short code and the document number:
// equal to it (as LIKE compares) when exact, else containing it; an empty text that is not
// exact lists every open document. Key field `transcode`; shown newest day first.
Statement openDocumentsQuery(SettleMode mode, const QString& text, bool exact);

// One document as the single settlement shows it.
struct OpenDocument {
    bool found = false;
    QString transcode;
    QString day;     // "YYYY-MM-DD"
    double bill = 0; // sign × transmoney
    double open = 0; // sign × (transmoney − factmoney − yhmoney)
};
OpenDocument openDocument(Connection& db, SettleMode mode, const QString& transcode);

// What a settlement books of a typed amount: the open amount when both have the same sign
// and the amount is at least as large, else the amount as typed.
double settledAmount(double typed, double open);

// Settles one document on `day` (the clock's time of day): one settlement row, one "PM001"
// pay-mode row and the document's paid amount and discount raised, in one transaction.
// Refuses an amount and discount that are both 0 ("请填写冲减金额！", focus ATCurrencyEdit5);
// the discount counts only for receivables. The open amount is read again in the
// transaction: a document that is gone is refused with "此单据已不存在！", one with nothing
// open with "此单据已经结清，不能再冲减！", and nothing is written. A database error is answered
// with its message and leaves nothing written.
Outcome settleDocument(const Shop& shop, SettleMode mode, const QString& transcode, const QString& partyId,
                       const QDate& day, double amount, double discount);

// The first party (by id) whose id or name is like `text` (as given) with its total open
// amount; an empty id when none matches.
struct PartyTotal {
    QString id;
    QString name;
    double total = 0;
};
PartyTotal findParty(Connection& db, SettleMode mode, const QString& text);

// The checks of a lump sum before anything is asked: a party found ("请先查找汇总对象！",
// focus LabeledEdit1) and an amount that is not 0 ("请填写金额！", focus ATCurrencyEdit2).
Outcome checkLumpSum(const QString& partyId, double amount);
// The question asked before a lump sum below the party's total, or an empty text.
QString lumpSumQuestion(SettleMode mode, double amount, double total);

// Spreads `amount` over the party's open documents, oldest day first: each takes its open
// amount, the last one reached what remains; a document owed the other way (a return) is
// settled in full and raises what remains. Stops when nothing remains (0 at 4 decimals);
// what is left over after every document is not booked. One transaction; "没有记录！" when
// the party has no open document; a database error is answered with its message and
// leaves nothing written.
Outcome settleLumpSum(const Shop& shop, SettleMode mode, const QString& partyId, const QDate& day,
                      double amount);

// The settlements of one document: duedate (the day), cjmoney (as stored), opername; key rid.
Statement settlementHistoryQuery(const QString& transcode);

// The settlements of the days from..to whose party is a member (mode 0) or a supplier (mode
// 1): transcode, csid, duedate, arrear (payments to suppliers turned positive), csname,
// opername; the trimmed text is matched inside the document number, the party id or name.
// Key field `rid`.
Statement settlementLogQuery(SettleMode mode, const QDate& from, const QDate& to, const QString& text);

} // namespace tp::business
