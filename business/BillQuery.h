#pragma once

#include "Outcome.h"
#include "Shop.h"
#include "Statement.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

namespace tp::business
{

// The bill list shows sale documents (sales and sale returns) or purchase documents
// (purchases and purchase returns).
enum class BillMode { Sale = 0, Purchase = 1 };

// The bill list's filters: the days from..to (whole days), the party text (matched against
// the member's or supplier's id, name and short code), a fragment of the bill number, and
// the kind: 0 all, 1 sales (purchases), 2 returns.
struct BillFilter {
    BillMode mode = BillMode::Sale;
    QDate from;
    QDate to;
    QString party;
    QString billNo;
    int kind = 0;
};

// The bill list: transcode, transdate, transtype, mname, transmoney, factmoney, yhmoney,
// remark, opername, csid (and operid in sale mode). Purchase documents are listed with
// amount and paid amount turned positive and their date without the time. The statement
// has no ORDER BY: the key field is transcode, the order that of billListOrder().
Statement billListQuery(const BillFilter& filter);
// Newest first in sale mode; purchase documents keep the table's order (none given).
QString billListOrder(BillMode mode);

// The lines of one bill: rid (the line's row id, the key), goodsid, goodsname, unit, the list
// price (saleprice in sale mode, goodsprice in purchase mode), rebate, reprice, num, nmoney,
// spec (and isfree in sale mode); a sale's quantities and a purchase's amounts turned
// positive. No ORDER BY.
Statement billLinesQuery(BillMode mode, const QString& transcode);

// A listed bill is shown red and bold when its open amount (amount − paid − discount, the
// values as listed) is not zero at 4 decimals.
bool billIsOpen(double transmoney, double factmoney, double yhmoney);

// Deletes a bill with its lines, settlements, pay-mode rows and points rows in one
// transaction, lowers the member's points by the bill's points and writes the log row
// "删除单据". Answers done, or the refusal of a blank reason or of a bill gone meanwhile, or the
// database's message (nothing is changed then).
Outcome deleteBill(const Shop& shop, const QString& transcode, const QString& reason);

// What a stored sale or return prints on its receipt, all amounts positive (as the till
// prints a return).
struct BillReceiptLine {
    QString goodsid;
    QString goodsname;
    QString unit;
    QString spec;
    double saleprice = 0;
    double rebate = 1;
    double reprice = 0;
    double amount = 0;
    double totalmoney = 0;
    bool isfree = false;
};

struct BillReceiptPay {
    QString paymode;
    double paymoney = 0;
    QString pmid;
};

struct BillReceipt {
    bool found = false;
    QString billNo;
    bool isReturn = false;
    QString memberId;
    QString memberName;
    QString operatorShown; // the operator's name when bDisOperName is set, else the id
    double billMoney = 0;
    double discount = 0;
    double received = 0;
    QString remark;
    QList<BillReceiptLine> lines;
    QList<BillReceiptPay> payList;
};

// The receipt of a stored sale or sale return (found = false when there is no such bill).
BillReceipt billReceipt(const Shop& shop, const QString& transcode);

// The print variables of the bill list ("报表标题", "开始日期", "结束日期") and of a
// purchase document ("单据名称" … "备注信息", from the listed row's values); an invalid
// value for other names. Names of the purchase document are compared without regard to case.
QVariant billListPrintValue(BillMode mode, const QDate& from, const QDate& to, const QString& name);
struct ListedBill {
    QString transcode;
    QString transtype;
    QString transdate;
    QString csid;
    QString mname;
    QString opername;
    QString remark;
    double transmoney = 0;
};
QVariant purchaseDocumentValue(const ListedBill& bill, const QString& name);

} // namespace tp::business
