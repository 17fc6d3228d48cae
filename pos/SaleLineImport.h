#pragma once

#include "PosSession.h"

#include <QString>

namespace tp::pos
{

// "导入Excel": sale lines from the first worksheet of an .xls workbook, appended to the cart.
struct SaleLineImportResult {
    // Done with "导入完成！" when every row was read, else refused with the error; its messages
    // are the member lookup's.
    tp::Outcome outcome = tp::Outcome::refuse(QString());
    int added = 0;               // lines appended (they stay when a later row fails)
    int failedRow = 0;           // worksheet row of the failing line (titles are row 1), 0 for none
    bool memberLookedUp = false; // the sheet named a member: apply `lookup`'s field text and panel
    MemberLookupResult lookup;
};

// Reads the workbook. The first worksheet's name selects the member when a member has
// exactly that name; then each row, first to last, becomes a cart line: the goods id
// ("商品编号", which must exist), the price ("售价"), the discount ("折扣") and the
// quantity ("数量") as they stand, the rest from the goods row. The lines are neither
// merged, nor checked for stopped goods, nor priced by member, promotion or lowest price.
// The first bad row stops the import with "错误：<reason>(错误行数：<row>)"; a file that
// is no readable workbook stops it before any row with the reader's message.
SaleLineImportResult importSaleLines(const tp::Shop& shop, PosSession& session, const QString& fileName);

} // namespace tp::pos
