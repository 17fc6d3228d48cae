#pragma once

#include "LinePricing.h"
#include "PosMessage.h"
#include "SaleCart.h"
#include "Shop.h"

#include <QChar>
#include <QList>
#include <QString>

namespace tp::pos
{

enum class GoodsMatch {
    Typed,        // id, name, short code, barcode or spec field containing the text
    Programmatic, // exact goods id (after the goods picker)
};

// At most two goods rows with today's first promotion: enough to tell none, one, several.
QList<GoodsForSale> findGoods(tp::Connection& db, const QString& text, GoodsMatch kind);

struct GoodsEntryResult {
    enum Outcome {
        Added,        // a new line at `row`
        Merged,       // the line at `row` got one more unit
        NotFound,     // message; focus the goods field and select its text
        Stopped,      // stopped goods: message; focus the goods field and select its text
        OpenPicker,   // several goods match: open the goods picker with `pickerText`
        OpenCheckout, // blank field and a non-empty cart: check the stock and open the settlement
    };
    Outcome outcome = NotFound;
    int row = -1;
    QString pickerText;
    PosMessages messages;
    bool clearField() const { return outcome == Added || outcome == Merged; }
};

// Enter in the goods field: looks the goods up and merges it into its line (bgoodsmerger)
// or appends a new line priced for the member.
GoodsEntryResult enterGoods(tp::Connection& db, SaleCart& cart, const QString& fieldText, GoodsMatch kind,
                            const MemberRebates& member, const PricingRules& rules, bool mergeLines);

// The keys "*" (discount in per cent), "+" (quantity) and "/" (unit price) typed after a
// number act on the current line. They are always swallowed; `applied` says whether the
// line changed (the form then clears the goods field).
bool isLineHotKey(QChar key);
struct HotKeyResult {
    bool applied = false;
};
HotKeyResult applyLineHotKey(const tp::Shop& shop, SaleCart& cart, int currentRow, QChar key,
                             const QString& fieldText);

// True when the goods item exists and is special-price goods.
bool IsSpecialPriceGoods(tp::Connection& db, const QString& goodsid);

// Stock check of the cart before a sale. Each stock line is checked alone against the whole
// stock; the first line that fails gives `row` and the message.
struct StockCheckResult {
    bool ok = true;
    int row = -1;
    double stock = 0;
    PosMessages messages;
};
StockCheckResult CheckCartStock(tp::Connection& db, const SaleCart& cart, bool zeroSale);

// Stock of goods items in one query (ids without any document line are absent).
QHash<QString, double> loadStock(tp::Connection& db, const QStringList& goodsIds);

} // namespace tp::pos
