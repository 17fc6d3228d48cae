#include "Reckoning.h"

#include "Connection.h"
#include "QueryRoutines.h"
#include "TSysSetCls.h"
#include "TypedNumber.h"

namespace tp::pos {

namespace {
PosMessage negativeDiscount() { return PosMessage::error(QStringLiteral("优惠金额不能小于0！")); }
const QString kDiscountCard = QStringLiteral("折扣卡");
const QString kCash = QStringLiteral("现金");
const QString kCard = QStringLiteral("会员卡");
} // namespace

QList<PayMode> LoadPayModes()
{
    QList<PayMode> out;
    tp::Recordset rs =
        OpenQuery(QStringLiteral("select pmid as pmid, paymode as paymode from paymodeinfo order by pmid"));
    for (rs.first(); !rs.eof(); rs.next())
        out << PayMode{rs.str(QStringLiteral("pmid")), rs.str(QStringLiteral("paymode"))};
    return out;
}

Reckoning::Reckoning(double billMoney, bool isReturn, const MemberState& member)
    : m_isReturn(isReturn), m_member(member)
{
    m_qkSale = SysSet && SysSet->bQKSale;
    m_B = tp::roundMoney(billMoney);
    m_A = m_B;
    m_C = 0;
    m_creditEnabled = m_qkSale;
    m_print = SysSet && SysSet->bReckonPrintsm;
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
    if (!tp::isAdmissibleNumber(a))
        return;
    m_A = tp::roundMoney(a);
    changed();
}

void Reckoning::setDiscount(double d)
{
    if (!tp::isAdmissibleNumber(d))
        return;
    m_D = tp::roundMoney(d);
    m_A = tp::roundMoney(m_B - m_D);
    changed();
}

PosMessages Reckoning::leaveDiscount() const
{
    if (m_D < 0)
        return {negativeDiscount()};
    if (tp::roundMoney(m_D - m_B) >= 0)
        return {PosMessage::error(QStringLiteral("优惠金额应小于帐单金额！"))};
    return {};
}

PosMessages Reckoning::enter(const PayMode& mode)
{
    if (tp::isZeroMoney(m_A))
        return {};
    // Money is taken, never given back through the pay list: on a bill of 0 or more the
    // amount is never negative (a card row of -50 would credit the card unrecorded).
    if (m_A < 0 && m_B >= 0)
        return {PosMessage::error(QStringLiteral("收款金额不能小于0！"))};
    if (!tp::isAdmissibleNumber(m_R + m_A))
        return {};
    const bool discountCard = m_member.CardTypeName == kDiscountCard;
    if (SysSet && SysSet->bChangeToFill && !discountCard && !m_isReturn && mode.paymode == kCash)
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
    m_tenders << Tender{mode, m_A};
    take(mode, m_A);
    m_A = 0;
    changed();
    return {};
}

void Reckoning::take(const PayMode& mode, double a)
{
    if (!tp::isZeroMoney(payListSum() - (m_B - m_D))) {
        const double c = tp::roundMoney(m_R + a + m_D - m_B);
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
    m_R = tp::roundMoney(m_R + a);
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
    m_R = 0;
    for (const Tender& t : tenders) {
        if (t.mode.paymode == mode)
            continue;
        m_tenders << t;
        take(t.mode, t.amount);
    }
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
    if (m_D < 0) {
        c.messages << negativeDiscount();
        return c;
    }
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
