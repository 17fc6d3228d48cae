/*
 * Builds the lines of a purchase or purchase return, typed or imported, and writes the finished
 * document with its effect on the goods' prices. The line list belongs to the caller: addStockLine
 * and importStockLines only change that list, and saveStockDocument later stores it. Quantities
 * and amounts stay positive in the lines; the sign of the mode is applied while saving. Refusals
 * come back as an Outcome, mostly with the field to focus, while database errors are raised,
 * except those met while the import reads its rows.
 */
#include "StockDocument.h"

#include "Clock.h"
#include "CoreRoutines.h"
#include "DbError.h"
#include "DocNumber.h"
#include "GoodsIndex.h"
#include "Suppliers.h"
#include "TypedNumber.h"
#include "WorkbookReader.h"

#include <QHash>
#include <cmath>

namespace tp::goods
{

namespace
{

// The document window's fields a refusal sends the operator back to.
const QString kSupplierField = QStringLiteral("btnSupplier");
const QString kNumberField = QStringLiteral("edtNO");
const QString kGoodsField = QStringLiteral("edtGoodsID");
const QString kQuantityField = QStringLiteral("cneNum");
const QString kPriceField = QStringLiteral("atceInprice");

// A quantity, price or amount is kept when it is admissible (tp::isAdmissibleNumber), as every
// number the program stores.
QString quantityProblem(double quantity)
{
    // NaN compares false with everything, so it needs the isfinite test. The rounded test refuses
    // amounts that vanish at six decimals: 0.0000004 is above 0 but rounds to 0.
    if (!std::isfinite(quantity) || quantity <= 0 || roundDecimal(quantity, 6) <= 0)
        return QStringLiteral("数量必须大于0！");
    if (!isAdmissibleNumber(quantity))
        return QStringLiteral("数量太大！");
    return QString();
}

QString priceProblem(double price)
{
    // Zero is a valid price. NaN would pass "price < 0", hence isfinite first.
    if (!std::isfinite(price) || price < 0)
        return QStringLiteral("进价不能小于0！");
    if (!isAdmissibleNumber(price))
        return QStringLiteral("进价太大！");
    return QString();
}

QString amountProblem(double price, double quantity)
{
    // Two admissible factors can still give a product that is too large, so the amount has its own
    // test.
    return isAdmissibleNumber(price * quantity) ? QString() : QStringLiteral("金额太大！");
}

// A row that cannot become a line; the text is what the operator reads.
struct RowError {
    // Thrown inside the import loop so that one handler adds the worksheet row to the message.
    QString text;
};

} // namespace

int stockSign(StockMode mode)
{
    return mode == StockMode::Purchase ? 1 : -1;
}

QString stockCaption(StockMode mode)
{
    // saveStockDocument stores this text as transtype, so a changed wording would no longer equal
    // that of documents already written.
    return mode == StockMode::Purchase ? QStringLiteral("采购入库") : QStringLiteral("采购退货");
}

QString stockReportTitle(StockMode mode)
{
    return mode == StockMode::Purchase ? QStringLiteral("采购入库单") : QStringLiteral("采购退货单");
}

double stockTotal(const QList<StockLine>& lines)
{
    double total = 0;
    // Adds the amounts already rounded per line, so the total agrees with the lines as shown; the
    // last rounding removes binary residue such as 0.1 + 0.2 = 0.30000000000000004.
    for (const StockLine& l : lines)
        total += l.totalmoney;
    return roundMoney(total);
}

QString nextStockDocNo(Connection& db, StockMode mode, const QDate& date)
{
    return nextDocumentNumber(db, mode == StockMode::Purchase ? DocKind::Purchase : DocKind::PurchaseReturn,
                              QDateTime(date, QTime(0, 0)));
}

tp::Recordset findStockGoods(Connection& db, const QString& text, bool exactId)
{
    const QString t = text.trimmed();
    // These conditions also apply to the ids from the index, so a row that does not meet them
    // drops out here. A null isstop does not equal 0 and is left out.
    const QString select = QStringLiteral(
        "select goodsid, goodsname, unit, spec, inprice from goodsinfo where isingoods=1 and isstop=0 and ");
    if (exactId)
        return db.query(select + QStringLiteral("goodsid=:gid"), {t});
    // The text can stand anywhere in four columns: the (at most two) ids come from the goods
    // index, then only the matching rows are read.
    const QStringList ids = matchGoods(db, t, GoodsFilter::ActiveStock, 2, false, GoodsColumns::Entry).ids;
    // Completes the condition with a constant false: no rows, but the same columns as a hit.
    if (ids.isEmpty())
        return db.query(select + QStringLiteral("0"));
    // A single id is bound twice and still gives one row; two different ids give two, which tells
    // the caller the text is ambiguous.
    return db.query(select + QStringLiteral("goodsid in (:g0, :g1) order by goodsid"),
                    {ids.first(), ids.last()});
}

// Every check comes before the list is touched, so a refusal leaves the lines as they were. The
// order of the checks decides which field is focused when several entries are wrong.
StockLineResult addStockLine(Connection& db, QList<StockLine>& lines, const QString& goodsId,
                             const QString& goodsName, const QString& unit, const QString& spec, double price,
                             double quantity)
{
    StockLineResult r;
    const QString id = goodsId.trimmed();
    if (id.isEmpty()) {
        r.outcome = Outcome::refuse(QStringLiteral("请选择商品！"), kGoodsField);
        return r;
    }
    if (db.query(QStringLiteral("select goodsid from goodsinfo where goodsid=:gid"), {id}).rowCount() == 0) {
        r.outcome = Outcome::refuse(QStringLiteral("对不起，商品编号不存在！"), kGoodsField);
        return r;
    }
    if (const QString q = quantityProblem(quantity); !q.isEmpty()) {
        r.outcome = Outcome::refuse(q, kQuantityField);
        return r;
    }
    if (const QString p = priceProblem(price); !p.isEmpty()) {
        r.outcome = Outcome::refuse(p, kPriceField);
        return r;
    }
    if (const QString a = amountProblem(price, quantity); !a.isEmpty()) {
        r.outcome = Outcome::refuse(a, kQuantityField);
        return r;
    }
    // Compared in folded form, so an id typed in another letter case grows the existing line
    // instead of adding a second one.
    const QString key = nocaseKey(id);
    for (int i = 0; i < lines.size(); ++i) {
        StockLine& l = lines[i];
        if (nocaseKey(l.goodsid) != key)
            continue;
        // Rounding at each step keeps repeated additions exact to six decimals: 0.1 + 0.2 is held
        // as 0.3.
        const double grown = roundDecimal(l.incount + quantity, 6);
        // The sum is tested again, since two admissible quantities can together exceed the limit,
        // or their amount can at the price of this line.
        if (!isAdmissibleNumber(grown) || !amountProblem(l.inprice, grown).isEmpty()) {
            r.outcome = Outcome::refuse(QStringLiteral("数量太大！"), kQuantityField);
            return r;
        }
        l.incount = grown;
        // Uses the price of the line, not the one passed in: a line of 3 at 2.00 that gets 2 more
        // entered at 2.50 becomes 5 for 10.00.
        l.totalmoney = roundMoney(l.incount * l.inprice);
        r.merged = true;
        r.row = i;
        return r;
    }
    StockLine l;
    l.goodsid = id;
    l.goodsname = goodsName.trimmed();
    l.unit = unit.trimmed();
    l.spec = spec.trimmed();
    l.inprice = roundMoney(price);
    l.incount = quantity;
    // Computed from the rounded price, so the amount matches the price the line shows.
    l.totalmoney = roundMoney(l.inprice * l.incount);
    lines.append(l);
    r.row = int(lines.size()) - 1;
    return r;
}

StockSaveResult saveStockDocument(Shop& shop, const StockDocument& doc)
{
    StockSaveResult r;
    // Sets r by reference as well as returning it. The transaction below relies on the first, as
    // its lambda drops the returned copy.
    auto refuse = [&r](const QString& text, const QString& focus) {
        r.outcome = Outcome::refuse(text, focus);
        return r;
    };
    const QString supplierName = doc.supplierName.trimmed();
    if (supplierName.isEmpty())
        return refuse(QStringLiteral("请选择供应商！"), kSupplierField);
    QString supplierId = doc.supplierId;
    // An id carried by the field wins; the name is looked up only without one. The name must be
    // filled in either case.
    if (supplierId.isEmpty())
        supplierId = supplierIdByName(shop.db, supplierName);
    if (supplierId.isEmpty())
        return refuse(QStringLiteral("没有名为【%1】的供应商，请选择供应商！").arg(supplierName),
                      kSupplierField);
    if (doc.lines.isEmpty())
        return refuse(QStringLiteral("没有要保存的业务数据！"), QString());
    const QString code = doc.number.trimmed();
    if (code.isEmpty())
        return refuse(QStringLiteral("请填写单据编号！"), kNumberField);
    // The list comes from the caller, so its quantities and prices are tested again before
    // anything is written.
    for (const StockLine& l : doc.lines) {
        if (!quantityProblem(l.incount).isEmpty() || !priceProblem(l.inprice).isEmpty())
            return refuse(QStringLiteral("【%1】的数量或进价不正确！").arg(l.goodsname), QString());
    }

    const int sign = stockSign(doc.mode);
    const double total = stockTotal(doc.lines);
    // The day comes from the document, the time of day from the clock at saving.
    const QDateTime when(doc.date, Clock::now().time());

    // The refusals in here all come before the first insert or update, so leaving the lambda early
    // has written nothing. Testing the number inside the transaction keeps the test and the insert
    // together.
    tp::inTransaction(shop.db, [&] {
        if (shop.db.query(QStringLiteral("select transcode from transinfo where transcode=:tc"), {code})
                .rowCount() > 0) {
            refuse(QStringLiteral("单据编号已存在，请更换！"), kNumberField);
            return;
        }
        // Each goods item's stock and cost price, read once and carried from line to line (a
        // later line of the same goods counts the earlier ones, as the lines written would).
        QHash<QString, GoodsStockCost> held;
        // Returns a reference into the hash, so a change to it reaches later lines of the same
        // goods. Use it before the next call: a new id inserts an entry, which can move the
        // others.
        auto heldOf = [&](const QString& goodsId) -> GoodsStockCost& {
            const QString key = nocaseKey(goodsId);
            auto it = held.find(key);
            if (it == held.end())
                it = held.insert(key, readGoodsStockCost(shop.db, goodsId));
            return *it;
        };
        if (doc.mode == StockMode::Return) {
            // Each goods over all its lines together: two lines of 3 need a stock of 6.
            QHash<QString, double> need;
            // Keeps the order of first appearance, which a QHash does not, so the refusal names
            // the first goods of the document that falls short.
            QList<const StockLine*> firsts;
            for (const StockLine& l : doc.lines) {
                const QString key = nocaseKey(l.goodsid);
                if (!need.contains(key))
                    firsts << &l;
                need[key] += l.incount;
            }
            for (const StockLine* l : firsts) {
                // Without the rounding, returning the whole stock could fail: 0.3 less 0.1 + 0.2
                // is slightly below 0 in binary, but 0 at six decimals.
                if (roundDecimal(heldOf(l->goodsid).stock - need.value(nocaseKey(l->goodsid)), 6) < 0) {
                    r.outcome = Outcome::refuse(QStringLiteral("【") + l->goodsname +
                                                QStringLiteral("】库存不足，停止退货！"));
                    return;
                }
            }
        }
        // Money runs against the goods: a purchase of 100 writes transmoney -100 with inoutflag 1,
        // a return of 100 writes 100 with -1.
        shop.db.exec(
            QStringLiteral("insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney,"
                           "factmoney,yhmoney,remark,inoutflag) values(:tc,:tt,:td,:csid,:opid,:tm,:fm,:ym,"
                           ":rm,:ifg)"),
            {code, stockCaption(doc.mode), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), supplierId,
             shop.operatorId, roundMoney(-sign * total), 0.0, 0.0, doc.remark.trimmed(), sign});
        for (const StockLine& l : doc.lines) {
            GoodsStockCost& h = heldOf(l.goodsid);
            const double quantity = sign * l.incount;
            const double amount = sign * l.totalmoney;
            // Needs stock and cost as they were before this line. Without a known cost the line's
            // own unit cost is taken; the signs cancel, as in -30 / -5 = 6, and the quantity check
            // above rules out a division by 0.
            const double cost = h.known ? averageCostPrice(h.stock, h.cost, quantity, amount)
                                        : RoundFloat(5, amount / quantity);
            // Runs once per line, so when goods appear on several lines the last one leaves its
            // price in goodsinfo.
            shop.db.exec(QStringLiteral("update goodsinfo set inprice=:ip,costprice=:cp where goodsid=:gid"),
                         {roundMoney(l.inprice), roundMoney(cost), l.goodsid});
            // The stock is the sum of num over the document lines (see stockQuery), so num must
            // carry the sign: a return of 3 for 30 writes num -3 and nmoney 30.
            shop.db.exec(QStringLiteral(
                             "insert into transdetail(transcode,goodsid,goodscost,goodsprice,rebate,reprice,"
                             "num,nmoney) values(:tc,:gid,:gc,:gp,:rb,:rp,:num,:nm)"),
                         {code, l.goodsid, roundMoney(l.inprice), 0.0, 1.0, roundMoney(l.inprice),
                          sign * l.incount, roundMoney(-sign * l.totalmoney)});
            // Moves the held values on only after the cost is computed. The cost is kept rounded
            // as written, so the next line of these goods starts from the stored value; an unknown
            // cost stays unknown.
            h.stock += quantity;
            if (h.known)
                h.cost = roundMoney(cost);
        }
        // Reached only after all the writes, so a refused document leaves both fields empty.
        r.transcode = code;
        r.supplierId = supplierId;
    });
    return r;
}

StockImportResult importStockLines(Connection& db, const QString& fileName, QList<StockLine>& lines)
{
    StockImportResult r;
    tp::WorkbookTable table;
    // A workbook that cannot be read is refused before any line is added, with failedRow left at
    // 0.
    try {
        const tp::WorkbookReader book(fileName);
        table = book.readFirstSheet();
    } catch (const tp::WorkbookError& e) {
        r.outcome = Outcome::refuse(QStringLiteral("错误：") + e.message());
        return r;
    }

    // A sheet name without a matching supplier is no error: supplierFound stays false and the rows
    // are still read.
    const QString supplierId = supplierIdByName(db, table.sheetName);
    if (!supplierId.isEmpty()) {
        r.supplierFound = true;
        r.supplierId = supplierId;
        r.supplierName = table.sheetName;
    }

    int n = 1; // the worksheet row of the line being read is n + 1, the titles being row 1
    // The counter lives outside the try so that the handlers can name the row: when the third data
    // row fails, n is 3 and row 4 is reported.
    try {
        table.requireColumns({QStringLiteral("商品编号"), QStringLiteral("单价"), QStringLiteral("数量")});
        for (int row = 0; row < table.rowCount(); ++row, ++n) {
            const QString goodsid = table.cell(row, QStringLiteral("商品编号")).text().trimmed();
            const tp::Recordset g = db.query(
                QStringLiteral("select goodsid, goodsname, unit, spec from goodsinfo where goodsid=:gid"),
                {goodsid});
            if (g.rowCount() == 0) {
                r.failedRow = n + 1;
                r.outcome = Outcome::refuse(
                    QStringLiteral("导入出错，该商品编号不存在！--第[%1]条错误。").arg(n + 1));
                return r;
            }
            const double price = table.number(row, QStringLiteral("单价"));
            const double quantity = table.number(row, QStringLiteral("数量"));
            // All the checks of a row come before its line is appended, so the failing row leaves
            // nothing in the list.
            if (const QString p = priceProblem(price); !p.isEmpty())
                throw RowError{p};
            if (const QString q = quantityProblem(quantity); !q.isEmpty())
                throw RowError{q};
            if (const QString a = amountProblem(price, quantity); !a.isEmpty())
                throw RowError{a};
            StockLine l;
            l.goodsid = goodsid;
            l.goodsname = g.str(QStringLiteral("goodsname"));
            l.unit = g.str(QStringLiteral("unit"));
            l.spec = g.str(QStringLiteral("spec"));
            // Same order as in addStockLine: the price is rounded first, then the amount is taken
            // from it, so typed and imported lines agree.
            l.inprice = roundMoney(price);
            l.incount = quantity;
            l.totalmoney = roundMoney(l.inprice * l.incount);
            lines.append(l);
            ++r.added;
        }
    } catch (const RowError& e) {
        r.failedRow = n + 1;
        r.outcome = Outcome::refuse(QStringLiteral("错误：%1(%2)").arg(e.text, QString::number(n + 1)));
        return r;
    } catch (const tp::WorkbookError& e) {
        r.failedRow = n + 1;
        r.outcome = Outcome::refuse(QStringLiteral("错误：%1(%2)").arg(e.message(), QString::number(n + 1)));
        return r;
    } catch (const tp::DbError& e) {
        // Turned into a refusal instead of being raised, so the caller still gets the failing row
        // and the count of lines already added.
        r.failedRow = n + 1;
        r.outcome = Outcome::refuse(QStringLiteral("错误：%1(%2)").arg(e.message(), QString::number(n + 1)));
        return r;
    }
    // Replaces the refusal the result starts with. A sheet with titles but no data rows also ends
    // here, with added at 0.
    r.outcome = Outcome::done(QStringLiteral("导入完成！"));
    return r;
}

} // namespace tp::goods
