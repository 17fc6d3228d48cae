#pragma once

#include "Outcome.h"
#include "Recordset.h"
#include "Shop.h"

#include <QDate>
#include <QList>
#include <QString>

namespace tp::goods
{

// A purchase from a supplier (goods into the shop) or a purchase return to a supplier (goods
// back out). The mode gives the sign S of what is written: +1 purchase, -1 return.
enum class StockMode { Purchase = 0, Return = 1 };

int stockSign(StockMode mode);
QString stockCaption(StockMode mode);     // "采购入库" / "采购退货": window caption and transtype
QString stockReportTitle(StockMode mode); // "采购入库单" / "采购退货单"

// One line of a document; the quantity is always positive, the mode gives its sign.
struct StockLine {
    QString goodsid;
    QString goodsname;
    QString unit;
    QString spec;
    double inprice = 0;    // purchase price per unit
    double incount = 0;    // quantity
    double totalmoney = 0; // inprice x incount, as money
};

// The sum of the line amounts.
double stockTotal(const QList<StockLine>& lines);

// The next free number for the mode's prefix ("CG" / "CT") and the date: prefix + YYYYMMDD +
// a running number of at least four digits.
QString nextStockDocNo(Connection& db, StockMode mode, const QDate& date);

// Goods entry in the document: stock goods that are not stopped, whose id, barcode, name or
// short code contains the text (`exactId`: whose id is the text). At most two rows (goodsid,
// goodsname, unit, spec, inprice), so a caller tells none, one and several apart.
tp::Recordset findStockGoods(Connection& db, const QString& text, bool exactId);

// A refusal focuses the goods (edtGoodsID), quantity (cneNum) or price (atceInprice) field.
struct StockLineResult {
    Outcome outcome;
    int row = -1;        // the line added or grown
    bool merged = false; // an existing line of the same goods grew
};

// "添加": checks the entry and appends it as a line, or adds its quantity to the line of the
// same goods (ids compared without regard to case; that line keeps its own price). The
// quantity must be above 0 and the price at least 0.
StockLineResult addStockLine(Connection& db, QList<StockLine>& lines, const QString& goodsId,
                             const QString& goodsName, const QString& unit, const QString& spec, double price,
                             double quantity);

struct StockDocument {
    StockMode mode = StockMode::Purchase;
    QString number;
    QDate date;
    QString supplierName; // what the supplier field shows
    QString supplierId;   // carried by the field; empty for a name typed by hand
    QString remark;
    QList<StockLine> lines;
};

// A refusal focuses the supplier (btnSupplier) or number (edtNO) field, or none.
struct StockSaveResult {
    Outcome outcome;
    QString transcode;
    QString supplierId; // the party written
};

// Checks and writes a document in one transaction: the header, then per line the goods'
// last purchase price and moving-average cost price (computed from the stock before the line,
// earlier lines of the document counting) and the line itself. A return must be covered by
// the stock of each goods over all its lines together. Nothing is written on a refusal or an
// error (errors are raised).
StockSaveResult saveStockDocument(Shop& shop, const StockDocument& doc);

struct StockImportResult {
    // Done with "导入完成！" when every row was read; refused with the error of the row that stopped it.
    Outcome outcome = Outcome::refuse(QString());
    int added = 0;     // lines appended (they stay when a later row fails)
    int failedRow = 0; // worksheet row of the failing line (titles are row 1)
    bool supplierFound = false;
    QString supplierId;
    QString supplierName;
};

// "导入Excel": appends a line per row of the workbook's first worksheet (columns 商品编号, 单价,
// 数量), the rest from the goods row; the sheet's name picks the supplier when exactly one
// supplier has that name. Lines are not merged and not checked for stopped or non-stock goods.
// The first bad row stops the import; the lines appended before stay. Nothing is written.
StockImportResult importStockLines(Connection& db, const QString& fileName, QList<StockLine>& lines);

} // namespace tp::goods
