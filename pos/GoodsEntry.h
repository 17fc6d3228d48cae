#pragma once

#include "LinePricing.h"
#include "Outcome.h"
#include "SaleCart.h"
#include "Shop.h"
#include "UserMessage.h"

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

// The cashier's goods field, by object name: where a refused goods entry puts the focus.
inline QString goodsFieldName()
{
    return QStringLiteral("edtFindGoods");
}

struct GoodsEntryResult {
    // What the page does after an entry that was not refused.
    enum Step {
        Added,        // a new line at `row`
        Merged,       // the line at `row` got one more unit
        OpenPicker,   // several goods match: open the goods picker with `pickerText`
        OpenCheckout, // blank field and a non-empty cart: check the stock and open the settlement
    };
    // Refused (no such goods, stopped goods): the cart is unchanged; the text is shown and the
    // goods field focused with its text selected.
    tp::Outcome outcome;
    Step step = Added;
    int row = -1;
    QString pickerText;
    bool clearField() const { return outcome.ok && (step == Added || step == Merged); }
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
    tp::UserMessages messages;
};
StockCheckResult CheckCartStock(tp::Connection& db, const SaleCart& cart, bool zeroSale);

// Stock of goods items in one query (ids without any document line are absent).
QHash<QString, double> loadStock(tp::Connection& db, const QStringList& goodsIds);

} // namespace tp::pos
