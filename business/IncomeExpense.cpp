/*
 * Books other income and expense, keeps a remark history per mode in a text file, and builds the
 * query and print variables of the list. A save writes the database record first and touches the
 * history only once that has succeeded. The caller holds the history list between loading and
 * saving, and the file is rewritten from it.
 */
#include "IncomeExpense.h"

#include "Clock.h"
#include "DateFilter.h"
#include "DbError.h"
#include "SafeFile.h"
#include "TextCodec.h"
#include "TypedNumber.h"

#include <QFile>

namespace tp::business
{

// The name is appended without a separator, so appPath must end with one.
QString remarkHistoryFile(const QString& appPath, CostMode mode)
{
    return appPath + (mode == CostMode::Income ? QStringLiteral("inm.dat") : QStringLiteral("outm.dat"));
}

QStringList loadRemarkHistory(const QString& appPath, CostMode mode)
{
    QFile f(remarkHistoryFile(appPath, mode));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    QString text = isValidUtf8(bytes) ? QString::fromUtf8(bytes) : fromGbk(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only one empty piece is dropped. A stored blank remark therefore survives: the entries "a"
    // and "" are written as "a\n\n", split into three pieces, and come back as two.
    QStringList lines = text.split(QLatin1Char('\n'));
    // The file ends with a line break: the empty piece after it is no entry.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

Outcome saveCostRecord(const Shop& shop, const QString& appPath, CostMode mode, const QDate& day,
                       double amount, const QString& remark, QStringList& history)
{
    // An amount such as 0.00001 is refused too, since it would be booked as 0 after rounding.
    if (!isAdmissibleNumber(amount) || isZeroMoney(amount))
        return Outcome::refuse(QStringLiteral("请填写金额！"), QStringLiteral("ATCurrencyEdit1"));
    const double money = roundMoney(amount);
    const bool income = mode == CostMode::Income;
    try {
        inTransaction(shop.db, [&] {
            shop.db.exec(
                QStringLiteral("insert into costinfo(eventdate,inmoney,outmoney,operid,remark,inout) "
                               "values(:ed,:im,:otm,:opid,:rm,:inout)"),
                {momentText(QDateTime(day, Clock::now().time())), income ? money : 0.0, income ? 0.0 : money,
                 shop.operatorId, remark, income ? QStringLiteral("收入") : QStringLiteral("支出")});
        });
    } catch (const DbError& e) {
        return Outcome::refuse(e.message());
    }
    // The record keeps the remark as typed, the history its trimmed form. The list must be the one
    // loaded for this mode, because the file is replaced by its contents. If this write throws,
    // the record is already booked, and calling again would book a second one.
    const QString entry = remark.trimmed();
    if (!history.contains(entry)) {
        history << entry;
        writeFileSafely(remarkHistoryFile(appPath, mode),
                        (history.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    return Outcome::done(QStringLiteral("操作完成！"));
}

Statement incomeExpenseQuery(const QDate& from, const QDate& to)
{
    // The lo/hi range lets an index on eventdate serve the filter; the prefix bounds decide which
    // rows count.
    const DayRange r = dayRange(from, to, 10);
    return {
        QStringLiteral("select T1.id as id,substr(T1.eventdate,1,10) as eventdate,T1.inmoney as inmoney,"
                       "T1.outmoney as outmoney,T1.operid as operid,T1.remark as remark,T2.opername as "
                       "opername,T1.inout as inout from costinfo T1 join operinfo T2 on T1.operid=T2.operid "
                       "where T1.eventdate>=:lo and T1.eventdate<:hi and substr(T1.eventdate,1,10)>=:d1 and "
                       "substr(T1.eventdate,1,10)<=:d2"),
        {r.lo, r.hi, r.first, r.last}};
}

QVariant incomeExpensePrintValue(const QDate& from, const QDate& to, const QString& name)
{
    if (name.compare(QStringLiteral("开始日期"), Qt::CaseInsensitive) == 0)
        return dayText(from);
    if (name.compare(QStringLiteral("结束日期"), Qt::CaseInsensitive) == 0)
        return dayText(to);
    return {};
}

} // namespace tp::business
