#pragma once

#include "LinePricing.h"
#include "SaleCart.h"
#include "UserMessage.h"

#include <optional>

namespace tp::pos
{

// The four figures of the line-edit dialog and how they keep in step. Which box has the
// focus decides what a change does, so every change names it:
//   Price    - the price box has the focus,
//   Rebate   - the discount box has the focus,
//   Other    - neither of them (the discounted-price box, the quantity, or the program
//              while the dialog opens).
// A change that leaves a figure as it was raises nothing, as an edit's change event.
class LineEditValues
{
public:
    enum class Focus { Other, Price, Rebate };

    // The dialog opening on a line: quantity, discount and price set in this order from
    // Other, which brings the discounted price and the two-decimal discount along.
    // The boxes' enabling: the discount (and the discounted price) when bModRebate is set
    // and the goods is no special-price goods; the price when bModSalePrice is set.
    static LineEditValues open(const SaleLine& line, bool bModRebate, bool bModSalePrice, bool specialPrice,
                               const PricingRules& rules);

    double amount() const { return m_amount; }
    double rebate() const { return m_rebate; }
    double price() const { return m_price; }
    double reprice() const { return m_reprice; }
    double MinPrice() const { return m_minPrice; }
    bool rebateEnabled() const { return m_rebateEnabled; }
    bool priceEnabled() const { return m_priceEnabled; }
    bool repriceEnabled() const { return m_rebateEnabled; }

    void setAmount(double v) { m_amount = v; }
    void setPrice(double v, Focus focus);
    void setRebate(double v, Focus focus);
    void setReprice(double v, Focus focus);

    // "确定": the refusal of figures beyond what money columns hold, the lowest-price
    // refusal, or nothing when the figures may be taken.
    std::optional<tp::UserMessage> check() const;
    // Writes the figures to the line: amount, price, rebate, the discounted price rounded to
    // iXSW decimals and the total from it. A gift line stays marked as a gift.
    void apply(SaleLine& line) const;

private:
    void priceChanged(Focus focus);
    void rebateChanged(Focus focus);
    void repriceChanged(Focus focus);
    void assignRebate(double v, Focus focus);
    void assignReprice(double v, Focus focus);

    PricingRules m_rules;
    double m_amount = 0;
    double m_rebate = 0;
    double m_price = 0;
    double m_reprice = 0;
    double m_minPrice = 0;
    bool m_rebateEnabled = false;
    bool m_priceEnabled = false;
};

// What "设置记录为赠送" does with the line at `row`.
enum class GiftStep {
    Nothing, // gifts are off, or there is no such line
    Ask,     // ask giftQuestion() first
    Mark,    // mark it at once
};
GiftStep giftStep(const SaleCart& cart, int row, bool bUseZSGoods, bool bUseZSOper);
QString giftQuestion(const SaleLine& line);
// Makes the line a gift: price, discounted price and total 0; rebate, quantity, cost and
// points rule stay.
void markAsGift(SaleLine& line);

} // namespace tp::pos
