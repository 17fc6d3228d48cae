/*
 * Fills the receipt template with a settled sale and sends it to the receipt printer or to a sink
 * set in its place. printReceipt checks what it needs, then prepareReceipt binds two datasets and
 * a handler that resolves the template's variables through receiptValue. The datasets and the
 * handler hold their own copies of the data, so the report does not depend on the caller's
 * ReceiptData staying alive. Operator and settings are different: they are read at the moment a
 * variable is asked for.
 */
#include "PosReceipt.h"

#include "AppGlobals.h"
#include "ChineseCapitals.h"
#include "Connection.h"
#include "CoreRoutines.h"
#include "DrawerPorts.h"
#include "MemberLookup.h"
#include "MsgBox.h"
#include "QueryRoutines.h"
#include "Report.h"
#include "Shop.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QtMath>

namespace tp::pos
{

namespace
{

ReceiptSink& receiptSink()
{
    // One sink for the whole process, created on first use and returned by reference so that
    // setReceiptSink can assign through it. While it is empty, printReceipt uses the printer.
    static ReceiptSink sink;
    return sink;
}

// Rounded on the decimal value, as RoundFloat does: 2.675 prints 2.68, not the 2.67 of
// the binary double.
QString twoDecimals(double value)
{
    const double v = RoundFloat(2, value);
    // A small negative such as -0.001 can round to negative zero. That compares equal to 0.0 and
    // is replaced, so no stray minus sign is printed.
    return QString::number(v == 0.0 ? 0.0 : v, 'f', 2);
}

QString withLineBreaks(const QString& text)
{
    // Copied because replace works in place. Each slash becomes a line break, so "A/B" prints on
    // two lines and a title or footer cannot show a slash itself.
    QString t = text;
    return t.replace(QLatin1Char('/'), QStringLiteral("\r\n"));
}

// The cart lines as the receipt's dataset frxDB_pos.
class LinesDataset : public tp::ReportDataset
{
public:
    explicit LinesDataset(QVector<SaleLine> lines) : m_lines(std::move(lines)) {}
    int rowCount() const override { return int(m_lines.size()); }
    QStringList fieldNames() const override
    {
        return {QStringLiteral("goodsid"),   QStringLiteral("goodsname"),  QStringLiteral("unit"),
                QStringLiteral("spec"),      QStringLiteral("saleprice"),  QStringLiteral("rebate"),
                QStringLiteral("amount"),    QStringLiteral("totalmoney"), QStringLiteral("inprice"),
                QStringLiteral("isIngoods"), QStringLiteral("isFree"),     QStringLiteral("reprice"),
                QStringLiteral("integral"),  QStringLiteral("lowestprice")};
    }
    QVariant value(int row, const QString& field) const override
    {
        if (row < 0 || row >= m_lines.size())
            return {};
        const SaleLine& l = m_lines.at(row);
        // Fields are matched in lower case, which is why "isIngoods" from fieldNames is compared
        // as "isingoods". A new field needs an entry in fieldNames and a lower-case comparison
        // here; an unknown name gives an invalid value.
        const QString f = field.toLower();
        if (f == QLatin1String("goodsid"))
            return l.goodsid;
        if (f == QLatin1String("goodsname"))
            return l.goodsname;
        if (f == QLatin1String("unit"))
            return l.unit;
        if (f == QLatin1String("spec"))
            return l.spec;
        if (f == QLatin1String("saleprice"))
            return l.saleprice;
        if (f == QLatin1String("rebate"))
            return l.rebate;
        if (f == QLatin1String("amount"))
            return l.amount;
        if (f == QLatin1String("totalmoney"))
            return l.totalmoney;
        if (f == QLatin1String("inprice"))
            return l.inprice;
        if (f == QLatin1String("isingoods"))
            return l.isIngoods;
        if (f == QLatin1String("isfree"))
            return l.isFree;
        if (f == QLatin1String("reprice"))
            return l.reprice;
        if (f == QLatin1String("integral"))
            return l.integral;
        if (f == QLatin1String("lowestprice"))
            return l.lowestprice;
        return {};
    }

private:
    QVector<SaleLine> m_lines;
};

// The pay list as the receipt's dataset frxDBDataset1.
class PayListDataset : public tp::ReportDataset
{
public:
    explicit PayListDataset(QList<PayRow> rows) : m_rows(std::move(rows)) {}
    int rowCount() const override { return int(m_rows.size()); }
    QStringList fieldNames() const override
    {
        return {QStringLiteral("paymode"), QStringLiteral("paymoney"), QStringLiteral("pmid")};
    }
    // Follows the same rules as LinesDataset: case does not matter, and a row out of range or an
    // unknown field gives an invalid value.
    QVariant value(int row, const QString& field) const override
    {
        if (row < 0 || row >= m_rows.size())
            return {};
        const PayRow& r = m_rows.at(row);
        const QString f = field.toLower();
        if (f == QLatin1String("paymode"))
            return r.paymode;
        if (f == QLatin1String("paymoney"))
            return r.paymoney;
        if (f == QLatin1String("pmid"))
            return r.pmid;
        return {};
    }

private:
    QList<PayRow> m_rows;
};

} // namespace

QVariant receiptValue(const ReceiptData& d, double integral, const QString& name)
{
    if (name == QStringLiteral("会员名称"))
        return d.memberName;
    if (name == QStringLiteral("可用积分"))
        return qint64(qRound64(integral));
    if (name == QStringLiteral("销售单号"))
        return d.isReturn ? d.billNo + QStringLiteral("(退货)") : d.billNo;
    if (name == QStringLiteral("找零欠款")) {
        // A debt wins over the recharge label. Rounding first keeps binary noise just below zero
        // from being labelled as debt.
        if (tp::roundMoney(d.change) < 0)
            return QStringLiteral("欠    款");
        return d.changeToCard ? QStringLiteral("充    值") : QStringLiteral("找    零");
    }
    if (name == QStringLiteral("收银员")) {
        const tp::Operator op = tp::currentOperator();
        return tp::currentSettings().bDisOperName ? op.name : op.id;
    }
    if (name == QStringLiteral("支付金额"))
        return twoDecimals(d.received);
    if (name == QStringLiteral("优惠金额"))
        return twoDecimals(d.discount);
    // The sign is carried by the label of 找零欠款 instead: a change of -5 prints as 欠    款 with 5.00.
    if (name == QStringLiteral("找零"))
        return twoDecimals(qAbs(d.change));
    if (name == QStringLiteral("标题"))
        return withLineBreaks(tp::currentSettings().sSmallTitle);
    if (name == QStringLiteral("脚注"))
        return withLineBreaks(tp::currentSettings().sSmallFooter);
    // The amount due after the discount, not the cash handed over: a bill of 100 with a discount
    // of 5 is spelled out as 95.
    if (name == QStringLiteral("大写金额"))
        return MoneyToChineseCapitals(tp::roundMoney(d.billMoney - d.discount), QString());
    if (name == QStringLiteral("备注信息"))
        return d.remark;
    return {};
}

void prepareReceipt(tp::Report& report, const ReceiptData& data)
{
    // Drops what an earlier use of the same report object may have bound.
    report.clearDatasets();
    report.setDataset(QStringLiteral("frxDB_pos"), std::make_shared<LinesDataset>(data.lines));
    report.setDataset(QStringLiteral("frxDBDataset1"), std::make_shared<PayListDataset>(data.payList));
    report.loadFromFile(AppPath + QStringLiteral("report/pos.fr3"));
    // Read once and then fixed in the handler, so this must run after the settlement is committed
    // for the receipt to show the new points.
    const double integral = GetMemberIntegral(tp::dataModuleConnection(), data.memberId);
    // Captures by value because the handler is called after this function has returned. For a name
    // receiptValue does not know it returns false and leaves value untouched.
    report.setValueHandler([data, integral](const QString& name, QVariant& value) {
        const QVariant v = receiptValue(data, integral, name);
        if (!v.isValid())
            return false;
        value = v;
        return true;
    });
}

bool printReceipt(QWidget* parent, const ReceiptData& data)
{
    // The sale is already committed when this runs, so a fault is shown to the cashier and
    // returned as false instead of being thrown at the caller.
    try {
        // With a sink set the printer check is skipped, so a receipt can be produced on a machine
        // without a printer. The template check below applies either way.
        if (!receiptSink()) {
            // Said plainly, with what to do: a shop without a printer meets this after each sale.
            const QString problem = tp::printerChoiceProblem(tp::currentSettings().iSmallIdx,
                                                             QPrinterInfo::availablePrinterNames().size(),
                                                             QStringLiteral("小票打印机"));
            if (!problem.isEmpty())
                throw tp::ReportError(problem +
                                      QStringLiteral("不打印小票时，可在“系统设置”中取消“结帐后打印小票”。"));
        }
        // A preview may show an empty receipt; a printed one would be a blank slip.
        const QString templatePath = AppPath + QStringLiteral("report/pos.fr3");
        if (!QFileInfo::exists(templatePath))
            throw tp::ReportError(QStringLiteral("找不到小票模板 ") + QDir::toNativeSeparators(templatePath));
        tp::Report report;
        prepareReceipt(report, data);
        if (receiptSink())
            receiptSink()(report);
        else
            report.printTo(tp::currentSettings().iSmallIdx);
        return true;
    } catch (const std::exception& e) {
        // The reason follows, so the cashier knows what to mend: no printer, no template.
        const QString reason = QString::fromUtf8(e.what()).trimmed();
        tp::MsgBox::error(parent, reason.isEmpty() ? QStringLiteral("打印出错！")
                                                   : QStringLiteral("打印出错！\n") + reason);
        return false;
    }
}

void setReceiptSink(ReceiptSink sink)
{
    receiptSink() = std::move(sink);
}

ReceiptData sampleReceipt()
{
    // The figures agree with each other, and should after a change: 2 x 12.5 = 25 and 8 x 0.9 =
    // 7.2 make the bill of 32.2, and 50 received leaves 17.8 change. The pay row holds 32.2, the
    // payment less the change.
    ReceiptData d;
    SaleLine a;
    a.goodsid = QStringLiteral("0001");
    a.goodsname = QStringLiteral("示例商品一");
    a.unit = QStringLiteral("个");
    a.saleprice = 12.5;
    a.rebate = 1;
    a.reprice = 12.5;
    a.amount = 2;
    a.totalmoney = 25;
    SaleLine b;
    b.goodsid = QStringLiteral("0002");
    b.goodsname = QStringLiteral("示例商品二");
    b.unit = QStringLiteral("瓶");
    b.spec = QStringLiteral("500ml");
    b.saleprice = 8;
    b.rebate = 0.9;
    b.reprice = 7.2;
    b.amount = 1;
    b.totalmoney = 7.2;
    d.lines = {a, b};
    d.payList = {PayRow{QStringLiteral("现金"), 32.2, QStringLiteral("PM001")}};
    // prepareReceipt looks up the points of this member, so the sample uses the walk-in member's
    // id and not an invented one.
    d.memberId = walkInMemberId();
    d.memberName = QStringLiteral("散客");
    d.billNo = QStringLiteral("XS000000000001");
    d.billMoney = 32.2;
    d.received = 50;
    d.change = 17.8;
    return d;
}

} // namespace tp::pos
