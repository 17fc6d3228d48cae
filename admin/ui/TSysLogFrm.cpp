/*
 * Shows the system log with a date range and an operator filter, and can clear it. Nearly all of
 * the window comes from the description that describe() hands to the base class; its two lambdas
 * supply the operator choices and the statement for the chosen filter. The only addition is the
 * button that clears the log and runs the query again.
 */
#include "TSysLogFrm.h"

#include "AppGlobals.h"
#include "DatabaseAdmin.h"
#include "MsgBox.h"
#include "QueryRoutines.h"
#include "Shop.h"

tp::QueryListDescription TSysLogFrm::describe()
{
    tp::QueryListDescription d;
    d.objectName = QStringLiteral("SysLogFrm");
    d.caption = QStringLiteral("系统日志");
    d.size = QSize(900, 560);
    d.dates.on = true;
    tp::QueryListCombo operators;
    operators.name = QStringLiteral("ComboBox4");
    operators.label = QStringLiteral("操作员：");
    operators.fill = [] {
        // The entry for all operators must stay first, since the statement below recognises it by
        // index 0.
        QList<QPair<QString, QVariant>> items{{QStringLiteral("全部"), QString()}};
        for (const auto& [id, name] : tp::admin::logOperators(tp::dataModuleConnection()))
            items.append({name, id});
        return items;
    };
    d.combos << operators;
    d.statement = [](const tp::QueryListValues& v) {
        // Index 0 gives an empty operator id, so no operator is singled out; index 1 passes the
        // value of the first operator listed.
        return tp::admin::sysLogStatement(v.from, v.to, v.combos.value(0) > 0 ? v.combo(0) : QString());
    };
    d.keyField = QStringLiteral("logid");
    d.order = {{QStringLiteral("eventdate"), Qt::DescendingOrder}};
    const char* columns[][2] = {{"eventdate", "日期时间"},
                                {"eventtype", "事件类型"},
                                {"eventcontent", "事件内容"},
                                {"opername", "操作员"}};
    const int widths[] = {150, 120, 380, 100};
    // Names and widths are paired by index: i = 2 gives eventcontent the widest column, 380.
    for (int i = 0; i < 4; ++i) {
        tp::QueryListColumn c;
        c.field = QLatin1String(columns[i][0]);
        c.title = QString::fromUtf8(columns[i][1]);
        c.width = widths[i];
        d.columns << c;
    }
    d.exportName = QStringLiteral("ToolButton5");
    d.closeName = QStringLiteral("ToolButton7");
    d.canPrint = false;
    d.applyRights = false;
    return d;
}

// describe() runs before the base class is constructed, so it must not rely on any member of the
// form.
TSysLogFrm::TSysLogFrm(QWidget* parent) : tp::QueryListFrm(describe(), parent)
{
    addToolButton("ToolButton1", QStringLiteral("清空日志"), 0, [this] { ToolButton1Click(); });
}

void TSysLogFrm::ToolButton1Click()
{
    if (!tp::MsgBox::question(this, QStringLiteral("确定清空所有系统日志吗？"), tp::MsgBox::defaultCaption(),
                              QMessageBox::No))
        return;
    if (rowCount() == 0)
        return;
    try {
        tp::admin::clearSysLog(tp::currentShop(), tp::currentOperator().name);
    } catch (const std::exception& e) {
        // If clearing throws, the message is shown and the list is left as it was, without a new
        // query.
        tp::MsgBox::error(this, QString::fromUtf8(e.what()));
        return;
    }
    runQuery();
}
