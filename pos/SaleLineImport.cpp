/*
 * Turns the first worksheet of a workbook into cart lines, taking from the goods table what the
 * sheet does not carry. The sheet's name is tried as a member first; then the rows are handled in
 * order, and each is appended as soon as it passes. Nothing is rolled back: a failing row ends the
 * loop and the lines before it stay in the session's cart.
 */
#include "SaleLineImport.h"

#include "Connection.h"
#include "DbError.h"
#include "QueryRoutines.h"
#include "TypedNumber.h"
#include "WorkbookReader.h"

#include <cmath>
#include <stdexcept>

namespace tp::pos
{

namespace
{

// A row that cannot become a line; the text is what the cashier reads.
struct RowError {
    QString text;
};

// Stops the import at the n-th line, the worksheet's row n + 1; earlier lines stay.
SaleLineImportResult& fail(SaleLineImportResult& r, const QString& reason, int n)
{
    r.failedRow = n + 1;
    r.outcome.text = QStringLiteral("错误：") + reason + QStringLiteral("(错误行数：") +
                     QString::number(n + 1) + QStringLiteral(")");
    return r;
}

} // namespace

SaleLineImportResult importSaleLines(const tp::Shop& shop, PosSession& session, const QString& fileName)
{
    SaleLineImportResult r;
    tp::WorkbookTable table;
    try {
        const tp::WorkbookReader book(fileName);
        table = book.readFirstSheet();
    } catch (const tp::WorkbookError& e) {
        r.outcome.text = e.message();
        return r;
    }

    const tp::Recordset member =
        tp::openQuery(shop.db, QStringLiteral("select memid from memberinfo where mname=:sn order by memid"),
                      {table.sheetName});
    if (member) {
        r.memberLookedUp = true;
        r.lookup = session.lookupMember(shop, member.str(QStringLiteral("memid")), MemberMatch::Programmatic);
        r.outcome.messages = r.lookup.outcome.messages;
    }

    const PricingRules rules = PricingRules::fromSettings(shop.settings);
    int n = 0;
    try {
        for (int row = 0; row < table.rowCount(); ++row) {
            // Counted before anything in the row can throw, so the handlers see the failing row's
            // position. A fault in the first data row gives n = 1 and failedRow = 2, because the
            // titles take row 1.
            ++n;
            const QString goodsid = table.cell(row, QStringLiteral("商品编号")).text();
            const tp::Recordset g = tp::openQuery(
                shop.db,
                QStringLiteral("select goodsname, unit, spec, isingoods, integral, costprice from goodsinfo "
                               "where goodsid=:gid"),
                {goodsid});
            if (!g)
                throw RowError{QStringLiteral("该商品编号不存在")};
            SaleLine l;
            l.goodsid = goodsid;
            l.goodsname = g.str(QStringLiteral("goodsname"));
            l.unit = g.str(QStringLiteral("unit"));
            l.spec = g.str(QStringLiteral("spec"));
            l.isIngoods = g.flag(QStringLiteral("isingoods"));
            l.integral = int(std::nearbyint(g.num(QStringLiteral("integral")))); // as the till: half to even
            l.inprice = tp::roundMoney(g.num(QStringLiteral("costprice")));
            l.saleprice = tp::roundMoney(table.number(row, QStringLiteral("售价")));
            l.isFree = false;
            l.rebate = table.number(row, QStringLiteral("折扣"));
            // The line total is built on the rounded unit price. With two decimals, 1.99 at 0.85
            // is 1.6915, kept as 1.69, so four units come to 6.76 and not 6.77.
            l.reprice = rules.round(l.saleprice * l.rebate);
            l.amount = table.number(row, QStringLiteral("数量"));
            l.totalmoney = rules.round(l.reprice * l.amount);
            // Must stay ahead of the append, so that an out-of-range figure never enters the cart.
            if (!tp::isAdmissibleNumber(l.reprice) || !tp::isAdmissibleNumber(l.totalmoney))
                throw RowError{QStringLiteral("金额超出范围")};
            l.lowestprice = 0;
            session.cart().append(l);
            ++r.added;
        }
    } catch (const RowError& e) {
        return fail(r, e.text, n);
    } catch (const tp::WorkbookError& e) {
        return fail(r, e.message(), n);
    } catch (const tp::DbError& e) {
        return fail(r, e.message(), n);
    }
    // Also reached for a sheet without data rows: the import is then done with added at 0.
    r.outcome.ok = true;
    r.outcome.text = QStringLiteral("导入完成！");
    r.outcome.kind = tp::MsgIcon::Information;
    return r;
}

} // namespace tp::pos
