/*
 * Describes and shows the log of settlements for a range of dates. hkfkLogDescription sets the
 * columns, filters, rights and statement, and ShowHkfkLog runs the shared query-list form with
 * them until it is closed. The mode reaches the statement through the lambda and decides whose
 * settlements are read.
 */
#include "ThkfkLogFrm.h"

#include "Settlements.h"

using namespace tp::business;

tp::QueryListDescription hkfkLogDescription(int mode)
{
    tp::QueryListDescription d;
    d.objectName = QStringLiteral("hkfkLogFrm");
    d.caption = QStringLiteral("查看所有冲减记录");
    d.size = QSize(860, 560);
    d.dates.on = true;
    d.search.on = true;
    d.search.name = QStringLiteral("ZemLabeledEdit1");
    d.search.label = QStringLiteral("查询内容：");
    d.runName = QStringLiteral("BitBtn1");
    d.runText = QStringLiteral("汇总");
    // The mode is captured by value, because the lambda is called long after this function has
    // returned.
    d.statement = [mode](const tp::QueryListValues& v) {
        return settlementLogQuery(SettleMode(mode), v.from, v.to, v.text);
    };
    d.keyField = QStringLiteral("rid");
    const QString money = QStringLiteral("￥0.00");
    d.columns = {
        {QStringLiteral("duedate"), QStringLiteral("冲减时间"), 140, QString(), tp::FooterKind::Count,
         QStringLiteral("合计：0条记录")},
        {QStringLiteral("transcode"), QStringLiteral("单据编号"), 130},
        {QStringLiteral("csid"), QStringLiteral("编号"), 90},
        {QStringLiteral("csname"), QStringLiteral("名称"), 140},
        {QStringLiteral("arrear"), QStringLiteral("冲减金额"), 100, money, tp::FooterKind::Sum, money, true},
        {QStringLiteral("opername"), QStringLiteral("操作员"), 80}};
    d.frozenColumns = 2;
    d.exportName = QStringLiteral("ToolButton5");
    d.printName = QStringLiteral("ToolButton6");
    d.closeName = QStringLiteral("ToolButton7");
    d.exportRight = 411;
    d.printRight = 412;
    // Copied from the caption, so it must come after the caption is set.
    d.printTitle = d.caption;
    return d;
}

void ShowHkfkLog(int mode, QWidget* parent)
{
    tp::QueryListFrm f(hkfkLogDescription(mode), parent);
    f.setProperty("tag", mode);
    f.exec();
}
