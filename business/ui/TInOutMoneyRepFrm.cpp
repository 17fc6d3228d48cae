/*
 * Describes and opens the income and expense query: one description object supplies the columns,
 * the date-range statement and the print values, and the generic query window works from it. The
 * row colours are added after the window is made, through a hook on its grid.
 */
#include "TInOutMoneyRepFrm.h"

#include "IncomeExpense.h"

using namespace tp::business;

tp::QueryListDescription inOutMoneyRepDescription()
{
    tp::QueryListDescription d;
    d.objectName = QStringLiteral("InOutMoneyRepFrm");
    d.caption = QStringLiteral("收支查询");
    d.size = QSize(860, 560);
    d.dates.on = true;
    d.runName = QStringLiteral("BitBtn1");
    d.runText = QStringLiteral("汇总");
    d.statement = [](const tp::QueryListValues& v) { return incomeExpenseQuery(v.from, v.to); };
    d.keyField = QStringLiteral("id");
    d.gridName = QStringLiteral("DBGridEh1");
    const QString money = QStringLiteral("￥0.00");
    d.columns = {
        {QStringLiteral("eventdate"), QStringLiteral("日期"), 90},
        {QStringLiteral("inout"), QStringLiteral("支出/收入"), 70},
        {QStringLiteral("inmoney"), QStringLiteral("收入"), 100, money, tp::FooterKind::Sum, money, true},
        {QStringLiteral("outmoney"), QStringLiteral("支出"), 100, money, tp::FooterKind::Sum, money, true},
        {QStringLiteral("remark"), QStringLiteral("备注"), 260}};
    d.exportName = QStringLiteral("ToolButton5");
    d.printName = QStringLiteral("ToolButton6");
    d.closeName = QStringLiteral("ToolButton7");
    d.templateFile = QStringLiteral("moneyinoutrpt.fr3");
    d.datasetName = QStringLiteral("frxDBDataset1");
    d.printValue = [](const tp::QueryListValues& v, const QString& name) {
        return incomeExpensePrintValue(v.from, v.to, name);
    };
    return d;
}

std::unique_ptr<tp::QueryListFrm> makeInOutMoneyRep(QWidget* parent)
{
    auto f = std::make_unique<tp::QueryListFrm>(inOutMoneyRepDescription(), parent);
    // The hook keeps this plain pointer: moving the unique_ptr out to the caller does not move the
    // window itself, so the address stays good as long as the window lives.
    tp::QueryListFrm* frm = f.get();
    frm->grid()->setCellParamsHook([frm](int sourceRow, const QString&, tp::CellParams& p) {
        const bool expense =
            frm->model()->fieldValue(sourceRow, QStringLiteral("inout")).toString() == QStringLiteral("支出");
        p.background = expense ? QColor(250, 163, 237) : QColor(Qt::white);
    });
    return f;
}

void ShowInOutMoneyRep(QWidget* parent)
{
    // The temporary unique_ptr lives until the end of the statement, so the window is destroyed
    // only after exec() has returned.
    makeInOutMoneyRep(parent)->exec();
}
