/*
 * Shows the settlement records of one document in a query window with export and print switched
 * off.
 */
#include "TLookCJRecFrm.h"

#include "Settlements.h"

using namespace tp::business;

tp::QueryListDescription lookCJRecDescription(const QString& transcode)
{
    tp::QueryListDescription d;
    d.objectName = QStringLiteral("LookCJRecFrm");
    d.caption = QStringLiteral("查看冲减记录");
    d.size = QSize(460, 360);
    d.runName.clear();
    // transcode is captured by copy, so the statement stays usable after this function has
    // returned. The query values are ignored, because the document alone decides the rows.
    d.statement = [transcode](const tp::QueryListValues&) { return settlementHistoryQuery(transcode); };
    d.keyField = QStringLiteral("rid");
    const QString money = QStringLiteral("￥0.00");
    d.columns = {
        {QStringLiteral("duedate"), QStringLiteral("日期"), 100, QString(), tp::FooterKind::Text,
         QStringLiteral("合计：")},
        {QStringLiteral("cjmoney"), QStringLiteral("冲减金额"), 110, money, tp::FooterKind::Sum, money, true},
        {QStringLiteral("opername"), QStringLiteral("操作员"), 90}};
    d.canExport = false;
    d.canPrint = false;
    d.applyRights = false;
    return d;
}

void ShowLookCJRec(const QString& transcode, QWidget* parent)
{
    tp::QueryListFrm f(lookCJRecDescription(transcode), parent);
    f.exec();
}
