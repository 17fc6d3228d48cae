/*
 * Lists the open documents of members or suppliers and starts their settlement. A description
 * chosen by the mode gives the shared query-list form its columns, statement and button names, and
 * the constructor adds an exact-match box and the settlement buttons. readValues hands the state
 * of that box to the statement. The handlers that settle something run the query again once their
 * dialog was accepted, because a settlement changes what is still open; the two that show
 * settlements leave the list alone.
 */
#include "TPGMoneyMngFrm.h"

#include "Settlements.h"
#include "TCJMoneyFrm.h"
#include "THZReckonFrm.h"
#include "TLookCJRecFrm.h"
#include "TZemLabeledEdit.h"
#include "ThkfkLogFrm.h"

#include <QCheckBox>
#include <QHBoxLayout>

using namespace tp::business;

namespace
{

tp::QueryListDescription managerDescription(int mode)
{
    const bool receivable = mode == 0;
    tp::QueryListDescription d;
    d.objectName = QStringLiteral("PGMoneyMngFrm");
    d.caption = receivable ? QStringLiteral("销售收款管理") : QStringLiteral("采购付款管理");
    d.size = QSize(1000, 600);
    d.search.on = true;
    d.search.name = QStringLiteral("LabeledEdit1");
    d.search.label = QStringLiteral("万能模糊查询（名称、编号、简码、业务单号）：");
    d.runName = QStringLiteral("BitBtn1");
    d.runText = QStringLiteral("查询");
    // The "精确查询" box comes after the drop-downs' data (there are none).
    d.statement = [mode](const tp::QueryListValues& v) {
        // With no entry in comboData, value(0) is an invalid QVariant and toBool() gives false, so
        // the search is then not an exact one.
        return openDocumentsQuery(SettleMode(mode), v.text, v.comboData.value(0).toBool());
    };
    d.keyField = QStringLiteral("transcode");
    d.order = {{QStringLiteral("transdate"), Qt::DescendingOrder}};
    const QString money = QStringLiteral("￥0.00");
    // The handlers below read "transcode", "csid" and "mname" of the current row by name, so these
    // fields must stay in the statement's result.
    d.columns = {
        {QStringLiteral("csid"), receivable ? QStringLiteral("会员卡号") : QStringLiteral("供应商编号"), 100,
         QString(), tp::FooterKind::Text, QStringLiteral("合计：")},
        {QStringLiteral("mname"), receivable ? QStringLiteral("会员名称") : QStringLiteral("供应商名称"), 120,
         QString(), tp::FooterKind::Count, QStringLiteral("0条记录")},
        {QStringLiteral("transdate"), QStringLiteral("日期"), 90},
        {QStringLiteral("transcode"), QStringLiteral("业务单号"), 130},
        {QStringLiteral("transtype"), QStringLiteral("单据类型"), 80},
        {QStringLiteral("transmoney"), receivable ? QStringLiteral("应收金额") : QStringLiteral("应付金额"),
         100, money, tp::FooterKind::None, QString(), true},
        {QStringLiteral("qmoney"), QStringLiteral("欠款余额"), 100, money, tp::FooterKind::Sum, money, true},
        {QStringLiteral("remark"), QStringLiteral("备注"), 200}};
    d.exportName = QStringLiteral("ToolButton6");
    d.printName = QStringLiteral("ToolButton2");
    d.closeName = QStringLiteral("ToolButton7");
    d.applyRights = false;
    d.printTitle = receivable ? QStringLiteral("销售收款报表") : QStringLiteral("采购付款报表");
    return d;
}

} // namespace

TPGMoneyMngFrm::TPGMoneyMngFrm(int mode, QWidget* parent)
    : tp::QueryListFrm(managerDescription(mode), parent), m_mode(mode)
{
    setProperty("tag", mode);
    const bool receivable = mode == 0;
    // readValues uses exactBox without a null test, so the box has to exist before the first query
    // runs.
    exactBox = new QCheckBox(QStringLiteral("精确查询"), this);
    exactBox->setObjectName(QStringLiteral("CheckBox1"));
    filterRow()->addWidget(exactBox);
    addToolButton("ToolButton5", receivable ? QStringLiteral("应收款冲减") : QStringLiteral("应付款冲减"), 0,
                  [this] { ToolButton5Click(); });
    addToolButton("ToolButton1", QStringLiteral("查看冲减记录"), 0, [this] { ToolButton1Click(); });
    addToolButton("ToolButton10", QStringLiteral("查询所有冲减记录"), 0, [this] { ToolButton10Click(); });
    addToolButton("ToolButton8", receivable ? QStringLiteral("汇总收款") : QStringLiteral("汇总付款"), 0,
                  [this] { ToolButton8Click(); });
}

void TPGMoneyMngFrm::readValues(tp::QueryListValues& values) const
{
    // Appended, not assigned: as the description has no drop-downs, the state lands at index 0,
    // where the statement lambda reads it. A drop-down added to the description would shift that
    // index.
    values.comboData << exactBox->isChecked();
}

void TPGMoneyMngFrm::ToolButton5Click()
{
    // An empty list has no current document to settle.
    if (rowCount() == 0)
        return;
    TCJMoneyFrm dialog(m_mode, currentValue(QStringLiteral("transcode")).toString(),
                       currentValue(QStringLiteral("csid")).toString(),
                       currentValue(QStringLiteral("mname")).toString(), this);
    // A cancelled dialog leaves the search and the rows as they were.
    if (dialog.exec() != QDialog::Accepted)
        return;
    // After a settlement the search is dropped: every open document again.
    if (auto* search = findChild<TZemLabeledEdit*>(QStringLiteral("LabeledEdit1")))
        search->clear();
    // Both filters must be reset before runQuery, since the statement is built from their values.
    exactBox->setChecked(false);
    runQuery();
}

void TPGMoneyMngFrm::ToolButton1Click()
{
    if (rowCount() == 0)
        return;
    ShowLookCJRec(currentValue(QStringLiteral("transcode")).toString(), this);
}

void TPGMoneyMngFrm::ToolButton10Click()
{
    // The log covers all documents of the mode, so no current row is needed here.
    ShowHkfkLog(m_mode, this);
}

void TPGMoneyMngFrm::ToolButton8Click()
{
    // Unlike after settling one document, the search text and the box are kept, and the same
    // filter runs again.
    if (THZReckonFrm::ShowHZReckon(m_mode, this) == QDialog::Accepted)
        runQuery();
}

void TPGMoneyMngFrm::ShowPGMoneyMng(int mode, QWidget* parent)
{
    TPGMoneyMngFrm f(mode, parent);
    f.exec();
}
