/*
 * Keeps quantity, discount, price and discounted price in step while a line is edited. A setter
 * for the last three does nothing when the value is unchanged; otherwise it stores it and runs a
 * change step that may assign another figure, passing the focus along to decide where the chain
 * ends. apply() writes without testing, so check() has to come first. The remaining functions
 * choose and carry out the gift marking.
 */
#include "LineEdit.h"

#include "Connection.h"
#include "CoreRoutines.h"
#include "TypedNumber.h"

#include <cmath>

namespace tp::pos
{

namespace
{
bool same(double a, double b)
{
    return std::fabs(a - b) < 1e-9;
}
} // namespace

LineEditValues LineEditValues::open(const SaleLine& line, bool bModRebate, bool bModSalePrice,
                                    bool specialPrice, const PricingRules& rules)
{
    LineEditValues v;
    v.m_rules = rules;
    // The discount must precede the price: the price step multiplies by it, and in the other order
    // the discounted price would stay 0. Discount 0.888 on price 10 gives 8.88, then the discount
    // becomes 0.89 while 8.88 stays.
    v.setAmount(line.amount);
    v.setRebate(line.rebate, Focus::Other);
    v.setPrice(line.saleprice, Focus::Other);
    v.m_rebateEnabled = bModRebate && !specialPrice;
    v.m_priceEnabled = bModSalePrice;
    v.m_minPrice = line.lowestprice;
    return v;
}

void LineEditValues::setPrice(double v, Focus focus)
{
    if (same(v, m_price))
        return;
    m_price = v;
    priceChanged(focus);
}

void LineEditValues::setRebate(double v, Focus focus)
{
    assignRebate(v, focus);
}

void LineEditValues::setReprice(double v, Focus focus)
{
    assignReprice(v, focus);
}

void LineEditValues::assignRebate(double v, Focus focus)
{
    if (same(v, m_rebate))
        return;
    m_rebate = v;
    rebateChanged(focus);
}

void LineEditValues::assignReprice(double v, Focus focus)
{
    if (same(v, m_reprice))
        return;
    m_reprice = v;
    repriceChanged(focus);
}

void LineEditValues::priceChanged(Focus focus)
{
    // The discounted price follows unrounded.
    assignReprice(m_rebate * m_price, focus);
}

void LineEditValues::rebateChanged(Focus focus)
{
    if (focus == Focus::Rebate) {
        assignReprice(m_rules.round(m_rebate * m_price), focus);
        return;
    }
    // Set from elsewhere: a discounted price above the price means no discount; otherwise
    // the discounted price stays as it is.
    if (tp::roundMoney(m_reprice - m_price) > 0)
        assignRebate(1.0, focus);
}

void LineEditValues::repriceChanged(Focus focus)
{
    // Assigned directly, so the chain ends here and the discount survives a price change.
    if (focus == Focus::Price) {
        m_reprice = m_rebate * m_price;
        return;
    }
    if (focus == Focus::Rebate)
        return;
    // A zero price divides by 1. Discounted price 12 on price 10 gives 1.2, which rebateChanged()
    // turns into 1.0, leaving 12 as it is.
    const double divisor = tp::isZeroMoney(m_price) ? 1.0 : m_price;
    assignRebate(RoundFloat(2, m_reprice / divisor), focus);
}

std::optional<tp::UserMessage> LineEditValues::check() const
{
    // A line whose figures money columns cannot hold is never taken (1e10 units at 1e5).
    const double total = m_rules.round(m_rules.round(m_reprice) * m_amount);
    for (const double v : {m_amount, m_rebate, m_price, m_reprice, total})
        if (!tp::isAdmissibleNumber(v))
            return tp::UserMessage::error(QStringLiteral("数量或金额超出范围！"));
    if (tp::roundMoney(m_price - m_minPrice) < 0 || tp::roundMoney(m_reprice - m_minPrice) < 0)
        return tp::UserMessage::error(QStringLiteral("您输入的价格不正确，该商品的最低价格为：%1。")
                                          .arg(QString::number(RoundFloat(2, m_minPrice), 'f', 2)));
    return std::nullopt;
}

void LineEditValues::apply(SaleLine& line) const
{
    line.amount = m_amount;
    line.saleprice = tp::roundMoney(m_price);
    line.rebate = m_rebate;
    line.reprice = m_rules.round(m_reprice);
    // Uses the rounded unit price: with two decimals, 3.333 times 3 gives 9.99, not 10.00.
    line.totalmoney = m_rules.round(line.reprice * m_amount);
}

GiftStep giftStep(const SaleCart& cart, int row, bool bUseZSGoods, bool bUseZSOper)
{
    if (!bUseZSGoods || row < 0 || row >= cart.count())
        return GiftStep::Nothing;
    return bUseZSOper ? GiftStep::Ask : GiftStep::Mark;
}

QString giftQuestion(const SaleLine& line)
{
    return QStringLiteral("确定赠送商品【") + line.goodsname + QStringLiteral("】吗？");
}

void markAsGift(SaleLine& line)
{
    line.isFree = true;
    // repriceLine() multiplies by this price, so a later change of member keeps the gift at 0.
    line.saleprice = 0;
    line.totalmoney = 0;
    line.reprice = 0;
}

} // namespace tp::pos
