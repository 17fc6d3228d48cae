#include "Reckoning.h"
#include "PosNames.h"

#include "Connection.h"
#include "QueryRoutines.h"

namespace tp::pos {

namespace {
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

Reckoning::Reckoning(double billMoney, bool isReturn, const MemberState& member, const tp::Settings& settings)
    : m_isReturn(isReturn), m_member(member)
{
    m_qkSale = settings.bQKSale;
    m_changeToFill = settings.bChangeToFill;
    m_B = tp::roundMoney(billMoney);
    m_A = m_B;
    m_C = 0;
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
    return (m_member.CardTypeName != kDiscountCard && payModeCount > 1) ? 1 : 0;
}

void Reckoning::changed()
{
    const double c = tp::roundMoney(m_R + m_A + m_D - m_B);
    if (c == m_C)
        return;
    m_C = c;
    if (m_qkSale) {
        m_creditEnabled = m_C < 0;
        if (!m_creditEnabled)
            m_credit = false;
    }
}

void Reckoning::setAmount(double a)
{
    m_A = tp::roundMoney(a);
    changed();
}

void Reckoning::setDiscount(double d)
{
    m_D = tp::roundMoney(d);
    m_A = tp::roundMoney(m_B - m_D);
    changed();
}

PosMessages Reckoning::leaveDiscount() const
{
    if (tp::roundMoney(m_D - m_B) >= 0)
        return {PosMessage::error(QStringLiteral("优惠金额应小于帐单金额！"))};
    return {};
}

PosMessages Reckoning::enter(const PayMode& mode)
{
    if (tp::isZeroMoney(m_A))
        return {};
    const bool discountCard = m_member.CardTypeName == kDiscountCard;
    if (m_changeToFill && !discountCard && !m_isReturn && mode.paymode == kCash)
        m_changeToCardEnabled = m_C > 0;
    if (discountCard && mode.paymode == kCard)
        return {PosMessage::error(QStringLiteral("此会员卡为折扣模式不能使用会员卡支付！"))};
    if (!discountCard && mode.paymode == kCard && !m_isReturn) {
        double k = 0;
        for (const PayRow& r : m_rows)
            if (r.paymode == kCard)
                k = r.paymoney;
        if (tp::roundMoney(m_member.MemberBalance - k - m_A) < 0)
            return {PosMessage::error(QStringLiteral("会员卡内共有余额：") + formatYuan(m_member.MemberBalance)
                                      + QStringLiteral("，已付：") + formatYuan(k)
                                      + QStringLiteral("，余额不足，余款请使用现金！"))};
    }
    if (!tp::isZeroMoney(payListSum() - (m_B - m_D))) {
        const double accepted = tp::roundMoney(m_C > 0 ? m_A - m_C : m_A);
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
    m_R = tp::roundMoney(m_R + m_A);
    m_A = 0;
    changed();
    return {};
}

void Reckoning::deletePayRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // The row leaves with the over-payment that is in no row, so R ends equal to what the
    // remaining rows hold and the next payment is accepted in full again.
    const double unlisted = tp::roundMoney(m_R - payListSum());
    const double share = m_rows.at(row).paymoney + (unlisted > 0 ? unlisted : 0.0);
    m_rows.removeAt(row);
    m_R = tp::roundMoney(m_R - share);
    changed();
}

PosMessages Reckoning::setCredit(bool checked)
{
    if (!checked) {
        m_credit = false;
        return {};
    }
    if (!m_creditEnabled)
        return {};
    if (tp::isZeroMoney(m_B - m_D - payListSum()))
        return {PosMessage::error(QStringLiteral("支付金额等于帐单金额，不能欠款结帐！"))};
    m_credit = true;
    m_A = 0;
    changed();
    return {};
}

void Reckoning::setChangeToCard(bool on)
{
    if (!on || m_changeToCardEnabled)
        m_changeToCard = on;
}

Reckoning::Confirm Reckoning::confirm(const PayMode& selected)
{
    Confirm c;
    if (!tp::isZeroMoney(m_A))
        c.messages << enter(selected);
    if (!m_credit && tp::roundMoney(m_R + m_D - m_B) < 0) {
        c.messages << PosMessage::error(QStringLiteral("实付金额小于帐单金额，不能结帐！"));
        return c;
    }
    c.ok = true;
    return c;
}

double Reckoning::factMoney() const
{
    const double due = tp::roundMoney(m_B - m_D);
    return tp::roundMoney(m_R) >= due ? due : tp::roundMoney(m_R);
}

} // namespace tp::pos
