/*
 * Works out the figures of the settlement dialog: what is owed, what was handed over and what the
 * document records as paid. The amount and discount boxes adjust the pending amount; enter()
 * checks it and take() moves it into the received sum and the pay list. Each amount taken is also
 * kept as a tender, because the list is cut down by the change and its rows alone could not
 * rebuild it after a deletion. confirm() enters a pending amount and tests that the bill is
 * covered.
 */
#include "Reckoning.h"
#include "PosNames.h"

#include "Connection.h"
#include "QueryRoutines.h"
#include "TypedNumber.h"

namespace tp::pos
{

namespace
{
tp::UserMessage negativeDiscount()
{
    return tp::UserMessage::error(QStringLiteral("优惠金额不能小于0！"));
}
const QString kDiscountCard = discountCardName();
const QString kCash = cashPayModeName();
const QString kCard = cardPayModeName();
} // namespace

QList<PayMode> LoadPayModes(tp::Connection& db)
{
    QList<PayMode> out;
    tp::Recordset rs = tp::openQuery(
        db, QStringLiteral("select pmid as pmid, paymode as paymode from paymodeinfo order by pmid"));
    for (rs.first(); !rs.eof(); rs.next())
        out << PayMode{rs.str(QStringLiteral("pmid")), rs.str(QStringLiteral("paymode"))};
    return out;
}

Reckoning::Reckoning(double billMoney, bool isReturn, const SaleMember& member, const tp::Settings& settings)
    : m_isReturn(isReturn), m_member(member)
{
    m_qkSale = settings.bQKSale;
    m_changeToFill = settings.bChangeToFill;
    m_billMoney = tp::roundMoney(billMoney);
    m_amount = m_billMoney;
    m_change = 0;
    m_creditEnabled = m_qkSale;
    m_print = settings.bReckonPrintsm;
}

double Reckoning::payListSum() const
{
    double s = 0;
    for (const PayRow& r : m_rows)
        s += r.paymoney;
    return tp::roundMoney(s);
}

int Reckoning::initialPayModeIndex(int payModeCount) const
{
    return (m_member.cardTypeName != kDiscountCard && payModeCount > 1) ? 1 : 0;
}

void Reckoning::changed()
{
    // The pending amount counts as if already paid: for a bill of 100 with 30 received, 50 pending
    // and 5 off, C is 30 + 50 + 5 - 100 = -15.
    const double c = tp::roundMoney(m_received + m_amount + m_discount - m_billMoney);
    if (c == m_change)
        return;
    m_change = c;
    if (m_qkSale) {
        m_creditEnabled = m_change < 0;
        if (!m_creditEnabled)
            m_credit = false;
    }
}

void Reckoning::setAmount(double a)
{
    if (!tp::isAdmissibleNumber(a))
        return;
    m_amount = tp::roundMoney(a);
    changed();
}

void Reckoning::setDiscount(double d)
{
    if (!tp::isAdmissibleNumber(d))
        return;
    m_discount = tp::roundMoney(d);
    m_amount = tp::roundMoney(m_billMoney - m_discount);
    changed();
}

tp::UserMessages Reckoning::leaveDiscount() const
{
    if (m_discount < 0)
        return {negativeDiscount()};
    if (tp::roundMoney(m_discount - m_billMoney) >= 0)
        return {tp::UserMessage::error(QStringLiteral("优惠金额应小于帐单金额！"))};
    return {};
}

tp::UserMessages Reckoning::enter(const PayMode& mode)
{
    if (tp::isZeroMoney(m_amount))
        return {};
    // Money is taken, never given back through the pay list: on a bill of 0 or more the
    // amount is never negative (a card row of -50 would credit the card unrecorded).
    if (m_amount < 0 && m_billMoney >= 0)
        return {tp::UserMessage::error(QStringLiteral("收款金额不能小于0！"))};
    if (!tp::isAdmissibleNumber(m_received + m_amount))
        return {};
    const bool discountCard = m_member.cardTypeName == kDiscountCard;
    // m_change still includes the pending amount here: 120 in cash on a bill of 100 gives 20 and
    // enables the box.
    if (m_changeToFill && !discountCard && !m_isReturn && mode.paymode == kCash)
        m_changeToCardEnabled = m_change > 0;
    if (discountCard && mode.paymode == kCard)
        return {tp::UserMessage::error(QStringLiteral("此会员卡为折扣模式不能使用会员卡支付！"))};
    if (!discountCard && mode.paymode == kCard && !m_isReturn) {
        double k = 0;
        // take() merges rows by mode, so there is at most one card row. With a balance of 50, 30
        // already paid and 25 entered, 50 - 30 - 25 = -5 refuses the amount.
        for (const PayRow& r : m_rows)
            if (r.paymode == kCard)
                k = r.paymoney;
        if (tp::roundMoney(m_member.balance - k - m_amount) < 0)
            return {tp::UserMessage::error(QStringLiteral("会员卡内共有余额：") +
                                           formatYuan(m_member.balance) + QStringLiteral("，已付：") +
                                           formatYuan(k) + QStringLiteral("，余额不足，余款请使用现金！"))};
    }
    m_tenders << Tender{mode, m_amount};
    take(mode, m_amount);
    m_amount = 0;
    changed();
    return {};
}

void Reckoning::take(const PayMode& mode, double a)
{
    // Once the list covers the bill only R grows. With 120 received on 100 and 10 more entered,
    // the cut below would book 10 - 30 = -20 and shrink a row.
    if (!tp::isZeroMoney(payListSum() - (m_billMoney - m_discount))) {
        // R does not hold `a` yet. With a bill of 100, 70 received and 50 entered, c is 20, the
        // row gets 30 and R becomes 120.
        const double c = tp::roundMoney(m_received + a + m_discount - m_billMoney);
        const double accepted = tp::roundMoney(c > 0 ? a - c : a);
        bool found = false;
        for (PayRow& r : m_rows)
            if (r.paymode == mode.paymode) {
                r.paymoney = tp::roundMoney(r.paymoney + accepted);
                found = true;
                break;
            }
        if (!found)
            m_rows << PayRow{mode.paymode, accepted, mode.pmid};
    }
    m_received = tp::roundMoney(m_received + a);
}

void Reckoning::deletePayRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // What was handed over in the row's pay mode leaves; every other amount stays tendered
    // and settles the bill again in the order it was entered, so R and C stay what the
    // customer handed over and the list holds min(R, B - D).
    const QString mode = m_rows.at(row).paymode;
    const QList<Tender> tenders = m_tenders;
    m_tenders.clear();
    m_rows.clear();
    m_received = 0;
    // For a bill of 100 paid with 80 in cash, then 50 by card, the card row holds 30. Deleting the
    // cash row replays the card's 50 in full, so R and the row are both 50.
    for (const Tender& t : tenders) {
        if (t.mode.paymode == mode)
            continue;
        m_tenders << t;
        take(t.mode, t.amount);
    }
    changed();
}

tp::UserMessages Reckoning::setCredit(bool checked)
{
    if (!checked) {
        m_credit = false;
        return {};
    }
    if (!m_creditEnabled)
        return {};
    if (tp::isZeroMoney(m_billMoney - m_discount - payListSum()))
        return {tp::UserMessage::error(QStringLiteral("支付金额等于帐单金额，不能欠款结帐！"))};
    m_credit = true;
    // A pending amount left here would be taken as payment by confirm(), and one that covers the
    // bill would make changed() untick the credit at once.
    m_amount = 0;
    changed();
    return {};
}

void Reckoning::setChangeToCard(bool on)
{
    if (!on || m_changeToCardEnabled)
        m_changeToCard = on;
}

tp::Outcome Reckoning::confirm(const PayMode& selected)
{
    tp::Outcome c = tp::Outcome::refuse(QString());
    if (m_discount < 0) {
        c.messages << negativeDiscount();
        return c;
    }
    // Entered before the cover test, which counts R and not A. When enter() refuses, the test
    // judges what was received before.
    if (!tp::isZeroMoney(m_amount))
        c.messages << enter(selected);
    if (!m_credit && tp::roundMoney(m_received + m_discount - m_billMoney) < 0) {
        c.messages << tp::UserMessage::error(QStringLiteral("实付金额小于帐单金额，不能结帐！"));
        return c;
    }
    c.ok = true;
    return c;
}

double Reckoning::factMoney() const
{
    // With 100 billed and 10 off, 120 received gives 90 and 50 received gives 50.
    const double due = tp::roundMoney(m_billMoney - m_discount);
    return tp::roundMoney(m_received) >= due ? due : tp::roundMoney(m_received);
}

} // namespace tp::pos
