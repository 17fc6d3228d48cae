#pragma once

#include "Reckoning.h"
#include "SaleCart.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace tp
{
class Report;
}

namespace tp::pos
{

// What a receipt shows: the settled lines, the pay list and the settlement's figures
// (B, D, R and C positive also for a return; C negative on a credit sale).
struct ReceiptData {
    QVector<SaleLine> lines;
    QList<PayRow> payList;
    QString memberId;
    QString memberName; // the member's name as shown on the cashier page
    QString billNo;
    bool isReturn = false;
    double billMoney = 0; // B
    double discount = 0;  // D
    double received = 0;  // R
    double change = 0;    // C
    bool changeToCard = false;
    QString remark; // as typed
};

// The receipt's variables. `integral` is the member's points after the document.
// Returns an invalid QVariant for a name the receipt does not know.
QVariant receiptValue(const ReceiptData& data, double integral, const QString& name);

// Loads AppPath + "report/pos.fr3" into the report and binds the datasets frxDB_pos (the
// lines) and frxDBDataset1 (the pay list) and the variables. The member's points are read
// here. A missing template leaves an empty report; other faults raise.
void prepareReceipt(tp::Report& report, const ReceiptData& data);

// Prints the receipt on the receipt printer (entry iSmallIdx of the printer list) without
// a dialog. Any fault shows "打印出错！" and returns false; nothing is undone.
bool printReceipt(QWidget* parent, const ReceiptData& data);

// Where a prepared receipt goes; by default the receipt printer. Tests send it elsewhere
// (an empty function restores the printer).
using ReceiptSink = std::function<void(const tp::Report& report)>;
void setReceiptSink(ReceiptSink sink);

// A receipt of sample goods, for previewing the template.
ReceiptData sampleReceipt();

} // namespace tp::pos
