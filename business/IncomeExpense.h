#pragma once

#include "Outcome.h"
#include "Shop.h"
#include "Statement.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tp::business
{

// Other income (mode 0, "收入") and other expense (mode 1, "支出").
enum class CostMode { Income = 0, Expense = 1 };

// The remark history of a mode: the lines of inm.dat (income) or outm.dat (expense) in the
// program folder `appPath`, read as UTF-8 or, failing that, GBK; empty when the file is
// missing or unreadable.
QString remarkHistoryFile(const QString& appPath, CostMode mode);
QStringList loadRemarkHistory(const QString& appPath, CostMode mode);

// Books one record: `eventdate` is `day` with the clock's time of day, the amount goes to
// inmoney or outmoney by mode (rounded to 4 decimals), the remark as typed. Refuses an
// amount that is 0 at 4 decimals ("请填写金额！", focus ATCurrencyEdit1) and one that is no
// admissible number. When the trimmed remark is not yet in `history`, it is added and the
// whole history written (UTF-8, through a safe file write). A database error is answered
// as a refusal carrying its message (nothing written); a failed history write after the
// record is stored raises tp::FileWriteError.
Outcome saveCostRecord(const Shop& shop, const QString& appPath, CostMode mode, const QDate& day,
                       double amount, const QString& remark, QStringList& history);

// The income and expense query: id, eventdate (the day), inmoney, outmoney, operid, remark,
// opername, inout of the records of the days from..to whose operator exists. Key field `id`.
Statement incomeExpenseQuery(const QDate& from, const QDate& to);

// The print variables "开始日期" and "结束日期"; an invalid value for other names.
QVariant incomeExpensePrintValue(const QDate& from, const QDate& to, const QString& name);

} // namespace tp::business
