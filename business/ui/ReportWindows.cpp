/*
 * Builds the report windows, mostly as descriptions that a generic list form turns into filters, a
 * query, a grid and a printout. A description holds lambdas that the form calls later with the
 * current filter values, so they capture what they need by value. Windows with extra widgets
 * derive from the form and put their state into the values' `extra` map, from which the statement
 * lambda reads it back under the same key. Two reports add a second grid, whose query depends on
 * the current row of the first and is loaded again by signals connected in the derived
 * constructors.
 */
#include "ReportWindows.h"

#include "ExportGrid.h"
#include "GoodsSummary.h"
#include "MsgBox.h"
#include "Report.h"
#include "ReportPreview.h"
#include "ReportQueries.h"
#include "ReportTemplate.h"
#include "Shop.h"
#include "TSelClientFrm.h"
#include "TSelSupplierFrm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::business;
using tp::FooterKind;
using tp::QueryListColumn;
using tp::QueryListDescription;
using tp::QueryListValues;

namespace
{

const QString kMoney = QStringLiteral("￥0.00");
// The hex value at the end has its bytes in the order blue, green, red: EDA3FA there is FA, A3, ED
// here.
const QColor kGiftBackground(0xFA, 0xA3, 0xED); // $00EDA3FA
const QColor kDebtBackground(0x99, 0xFF, 0xFF); // $00FFFF99

// The last member is true just for columns formatted with kMoney, so a money column has to use
// that constant; "0.0" or an empty format leaves it false. Titles go through fromUtf8 because they
// are narrow literals with Chinese text.
QueryListColumn column(const char* field, const char* title, int width, const QString& format = QString(),
                       FooterKind footer = FooterKind::None, const char* footerText = "")
{
    return {QLatin1String(field),          QString::fromUtf8(title), width, format, footer,
            QString::fromUtf8(footerText), format == kMoney};
}

// A date range with the presets and the button "汇总".
QueryListDescription reportList(const char* objectName, const QString& caption)
{
    QueryListDescription d;
    d.objectName = QLatin1String(objectName);
    d.caption = caption;
    d.dates.on = true;
    d.runText = QStringLiteral("汇总");
    // These two rights are defaults; a report under other rights overwrites them after this call.
    d.exportRight = 411;
    d.printRight = 412;
    return d;
}

// The goods filters of the goods reports: the customer field with its picker, the type, the
// operator, the category tree and the goods search (which runs after a pause in the typing).
void addGoodsFilters(QueryListDescription& d, BillMode mode)
{
    const bool sale = mode == BillMode::Sale;
    d.party.on = true;
    d.party.name = QStringLiteral("ButtonEdit2");
    d.party.label = sale ? QStringLiteral("  客户：") : QStringLiteral("供应商：");
    // Stored in the description and run after this function has returned, so it captures `sale` by
    // value and not `d`. When the picker is cancelled it answers false and leaves `id` and `text`
    // as they were.
    d.party.pick = [sale](QWidget* parent, QString& id, QString& text) {
        if (!sale) {
            TSelSupplierFrm picker(parent);
            if (picker.exec() != QDialog::Accepted)
                return false;
            id = picker.selectedSupplierId();
            text = picker.selectedSupplierName();
            return true;
        }
        TSelClientFrm picker(parent);
        // The member picker starts with what was already typed. The field is found by its object
        // name, which must stay equal to `party.name` above.
        if (const auto* edit = parent->findChild<QLineEdit*>(QStringLiteral("ButtonEdit2")))
            if (!edit->text().trimmed().isEmpty())
                picker.setSearchText(edit->text().trimmed());
        if (picker.exec() != QDialog::Accepted)
            return false;
        id = picker.selectedMemberId();
        text = picker.selectedMemberName();
        return true;
    };
    // Must stay the first combo, with the entries in this order: goodsFilter() takes its index as
    // the kind, 0 for all, 1 for sales or purchases and 2 for returns.
    d.combos << tp::QueryListCombo(QStringLiteral("ComboBox3"), QStringLiteral("类型："),
                                   {QStringLiteral("全部"),
                                    sale ? QStringLiteral("销售") : QStringLiteral("采购"),
                                    QStringLiteral("退货")});
    tp::QueryListCombo operators(QStringLiteral("ComboBox5"), QStringLiteral("操作员："), {});
    // The operators are read when the form calls `fill`, not when the description is built. The
    // first entry carries an empty QVariant and stands for no restriction.
    operators.fill = [] {
        QList<QPair<QString, QVariant>> items{{QStringLiteral("全部"), QVariant()}};
        tp::currentShop().db.forEachRow(QStringLiteral("select operid,opername from operinfo"), {},
                                        [&](const QVariantList& row) {
                                            // The query gives the id first, but an item is the
                                            // shown text followed by its value, hence the swapped
                                            // columns.
                                            items.append({row.at(1).toString(), row.at(0)});
                                            return true;
                                        });
        return items;
    };
    // Second in the list, so goodsFilter() finds the operator at index 1.
    d.combos << operators;
    d.tree.on = true;
    d.search.on = true;
    d.search.name = QStringLiteral("LabeledEdit1");
    d.search.label = QStringLiteral("万能模糊查询（商品编号、条码、品名、简码）：");
    d.search.pauseMs = 400;
    d.twoFilterRows = true;
    d.runOnShow = false;
}

// Prints through a template whose variables are the range's dates.
void printsWithDates(QueryListDescription& d, const char* templateFile, const char* dataset)
{
    d.templateFile = QLatin1String(templateFile);
    d.datasetName = QLatin1String(dataset);
    // The dates come from the values handed over at printing, so nothing of the range is fixed
    // when the description is made.
    d.printValue = [](const QueryListValues& v, const QString& name) {
        return dateRangePrintValue(v.from, v.to, name);
    };
}

// Turns the form's values into the filter of the goods queries. It relies on the combo order set
// up by addGoodsFilters(); `giftsOnly` is left at its default for the details report to set.
GoodsReportFilter goodsFilter(BillMode mode, const QueryListValues& v)
{
    GoodsReportFilter f;
    f.mode = mode;
    f.from = v.from;
    f.to = v.to;
    f.kind = v.combos.value(0);
    f.partyText = v.partyText;
    f.partyId = v.partyId;
    // Index 0 is "全部" and -1 means nothing is selected; both give an empty id. From index 1 on,
    // the id stored with the entry is used.
    f.operatorId = v.combos.value(1) > 0 ? v.combo(1) : QString();
    f.categoryId = v.categoryId;
    f.categoryHasChildren = v.categoryHasChildren;
    f.text = v.text;
    return f;
}

} // namespace

// --- recharges ------------------------------------------------------------------------------

QueryListDescription fillMoneyFloodDescription()
{
    QueryListDescription d = reportList("FillMoneyFloodFrm", QStringLiteral("会员充值统计"));
    d.search.on = true;
    d.statement = [](const QueryListValues& v) { return rechargeStatsQuery(v.from, v.to, v.text); };
    d.keyField = QStringLiteral("fillid");
    d.order = {{QStringLiteral("filltime")}};
    d.columns = {column("filltime", "日期", 140, {}, FooterKind::Text, "合计："),
                 column("memid", "会员编号", 90),
                 column("mname", "会员名称", 90),
                 column("fillmoney", "充值金额", 90, kMoney, FooterKind::Sum),
                 column("addmoney", "返还金额", 90, kMoney),
                 column("opername", "操作员", 90)};
    printsWithDates(d, "memfillrpt.fr3", "frxDBD_CltFL");
    return d;
}

void ShowFillMoneyFlood(QWidget* parent)
{
    tp::QueryListFrm f(fillMoneyFloodDescription(), parent);
    f.exec();
}

// --- goods sales and purchase summary ---------------------------------------------------------

QueryListDescription goodsSaleReportDescription(int mode)
{
    // Just 1 selects purchases; any other number gives the sales report.
    const BillMode m = mode == 1 ? BillMode::Purchase : BillMode::Sale;
    const bool sale = m == BillMode::Sale;
    QueryListDescription d = reportList("GoodsSaleReportFrm", sale ? QStringLiteral("商品销售报表")
                                                                   : QStringLiteral("商品采购报表"));
    addGoodsFilters(d, m);
    // Enter in the customer field takes the one party the text names (else the picker opens).
    d.party.resolve = [m](const QString& typed, QString& id, QString& text) {
        return uniqueParty(tp::currentShop(), m, typed, id, text);
    };
    // Captures the mode alone; the filter is built anew from the form's values each time the
    // statement is asked for.
    d.statement = [m](const QueryListValues& v) { return goodsSaleSummaryQuery(goodsFilter(m, v)); };
    d.keyField = QStringLiteral("goodsid");
    d.order = {{QStringLiteral("goodsid")}};
    // The average price has no footer because averages of different goods do not add up; quantity
    // and amount do.
    d.columns = {column("goodsid", "商品编码", 110, {}, FooterKind::Text, "合计："),
                 column("goodsname", "商品品名", 180),
                 column("unit", "单位", 50),
                 column("spec", "规格", 70),
                 column("reprice", "平均单价", 80, kMoney),
                 column("cnum", "数量", 70, {}, FooterKind::Sum),
                 column("cmoney", "金额", 90, kMoney, FooterKind::Sum)};
    // Profit is a sales figure, so the sales report has eight columns and the purchase report
    // seven.
    if (sale)
        d.columns << column("lr", "利润", 90, kMoney, FooterKind::Sum);
    // The two modes print through different templates but under one dataset name, so both
    // templates have to refer to the name set below.
    d.templateFile = sale ? QStringLiteral("ssrpt.fr3") : QStringLiteral("cgrpt.fr3");
    d.datasetName = QStringLiteral("frxDB_SSrpt");
    d.printValue = [m](const QueryListValues& v, const QString& name) {
        return goodsSaleSummaryPrintValue(m, v.from, v.to, v.partyText, name);
    };
    return d;
}

void TGoodsSaleReportFrm::ShowGoodsSaleReport(int mode, QWidget* parent)
{
    tp::QueryListFrm f(goodsSaleReportDescription(mode), parent);
    // Keeps the number as passed in: a mode of 5 shows the sales report, yet the property reads 5.
    f.setProperty("tag", mode);
    f.exec();
}

// --- goods sales and purchase details ---------------------------------------------------------

namespace
{

QueryListDescription stockSaleListDescription(int mode)
{
    // The same rule as in the summary: 1 is purchases, anything else sales.
    const BillMode m = mode == 1 ? BillMode::Purchase : BillMode::Sale;
    const bool sale = m == BillMode::Sale;
    QueryListDescription d = reportList("StockSaleListFrm", sale ? QStringLiteral("商品销售明细")
                                                                 : QStringLiteral("商品采购明细"));
    addGoodsFilters(d, m);
    d.statement = [m](const QueryListValues& v) {
        GoodsReportFilter f = goodsFilter(m, v);
        // Put there by TStockSaleListFrm::readValues(). Without the entry the QVariant is invalid
        // and toBool() gives false, so all goods are listed.
        f.giftsOnly = v.extra.value(QStringLiteral("gifts")).toBool();
        return goodsSaleDetailsQuery(f);
    };
    // The key identifies a single line of a document. It is not among the columns below, but the
    // statement has to deliver it.
    d.keyField = QStringLiteral("lineid");
    d.rowNumbers = true;
    // Both modes read the same fields and differ in the titles alone, so the statement must use
    // these names for members and suppliers alike.
    d.columns = {sale ? column("transdate", "销售日期", 90, {}, FooterKind::Text, "合计：")
                      : column("transdate", "采购日期", 90, {}, FooterKind::Text, "合计："),
                 sale ? column("csid", "会员编号", 80) : column("csid", "供应商编号", 80),
                 sale ? column("mname", "会员名称", 90) : column("mname", "供应商", 90),
                 column("mobile", "电话", 90),
                 column("goodsid", "商品编码", 100),
                 column("shownname", "商品名称", 160),
                 column("unit", "单位", 50),
                 column("spec", "规格", 60),
                 column("reprice", "单价", 70, kMoney),
                 column("cnum", "数量", 60, {}, FooterKind::Sum),
                 column("cmoney", "金额", 80, kMoney, FooterKind::Sum),
                 column("opername", "操作员", 70),
                 column("transcode", "单据编号", 120),
                 column("transtype", "单据类型", 70)};
    d.templateFile = QStringLiteral("ssmxrpt.fr3");
    d.datasetName = QStringLiteral("frxDB_SSMX");
    d.printValue = [m](const QueryListValues& v, const QString& name) {
        return goodsSaleDetailsPrintValue(m, v.from, v.to, name);
    };
    return d;
}

} // namespace

TStockSaleListFrm::TStockSaleListFrm(int mode, QWidget* parent)
    : tp::QueryListFrm(stockSaleListDescription(mode), parent)
{
    setProperty("tag", mode);
    // readValues() follows `optionsGroup` and `giftsButton` without a null check, so it must not
    // run before both are set here.
    optionsGroup = new QGroupBox(QStringLiteral("商品选项"), this);
    optionsGroup->setObjectName(QStringLiteral("RadioGroup1"));
    auto* all = new QRadioButton(QStringLiteral("所有商品"), optionsGroup);
    giftsButton = new QRadioButton(QStringLiteral("赠送商品"), optionsGroup);
    all->setChecked(true);
    auto* row = new QHBoxLayout(optionsGroup);
    row->addWidget(all);
    row->addWidget(giftsButton);
    // Puts the group before the last two items of the row: with six items it goes to index 4 and
    // those two stay at the end.
    filterRow()->insertWidget(filterRow()->count() - 2, optionsGroup);
    // For purchases the group is hidden but still exists, so readValues() can ask it in either
    // mode.
    optionsGroup->setVisible(mode != 1);
    // a gift line: coloured, its name marked in the statement's shownname
    grid()->setCellParamsHook([this](int row, const QString&, tp::CellParams& params) {
        // `isfree` is not a grid column; it is read from the model by name, so the statement has
        // to return it for the colouring to work.
        if (model()->fieldValue(row, QStringLiteral("isfree")).toInt() != 0)
            params.background = kGiftBackground;
    });
}

void TStockSaleListFrm::readValues(QueryListValues& values) const
{
    // isHidden() tells whether the group was hidden on purpose. isVisible() would also be false
    // while the window itself is not shown yet, and the choice of gifts would be lost then.
    values.extra.insert(QStringLiteral("gifts"), !optionsGroup->isHidden() && giftsButton->isChecked());
}

void TStockSaleListFrm::ShowStockSaleList(int mode, QWidget* parent)
{
    TStockSaleListFrm f(mode, parent);
    f.exec();
}

// --- exchanges ---------------------------------------------------------------------------------

namespace
{

QueryListDescription dhQueryDescription()
{
    QueryListDescription d = reportList("DhQueryFrm", QStringLiteral("商品兑换查询"));
    d.search.on = true;
    d.search.name = QStringLiteral("LabeledEdit1");
    d.search.label = QStringLiteral("请输入要查询的内容（编号、名称、简码）：");
    d.twoFilterRows = true;
    d.statement = [](const QueryListValues& v) {
        // The cast reverses the int stored by TDhQueryFrm::readValues(), so the key "by" has to be
        // the same in both places.
        return exchangeQuery(v.from, v.to, ExchangeSearch(v.extra.value(QStringLiteral("by")).toInt()),
                             v.text);
    };
    d.keyField = QStringLiteral("logid");
    d.order = {{QStringLiteral("changedate")}};
    d.gridName = QStringLiteral("DBGridEh2");
    // The time and the member number stay in place while the other columns scroll sideways.
    d.frozenColumns = 2;
    d.columns = {column("changedate", "兑换时间", 140, {}, FooterKind::Count, "合计：0条记录"),
                 column("memid", "会员编号", 80),
                 column("mname", "会员名称", 90),
                 column("goodsid", "商品编号", 90),
                 column("goodsname", "商品名称", 150),
                 column("unit", "单位", 50),
                 column("cgnum", "兑换数量", 70, {}, FooterKind::Sum),
                 column("cgintegral", "兑换积分", 70, {}, FooterKind::Sum),
                 column("opername", "操作员", 80)};
    d.canPrint = false; // printed below with the range under the title
    return d;
}

} // namespace

TDhQueryFrm::TDhQueryFrm(QWidget* parent) : tp::QueryListFrm(dhQueryDescription(), parent)
{
    // Radio buttons with the same parent exclude each other, so sharing this group is enough to
    // keep one of the three checked.
    auto* group = new QGroupBox(this);
    allButton = new QRadioButton(QStringLiteral("查找全部"), group);
    memberButton = new QRadioButton(QStringLiteral("按会员查找"), group);
    goodsButton = new QRadioButton(QStringLiteral("按商品查找"), group);
    allButton->setObjectName(QStringLiteral("RadioButton1"));
    memberButton->setObjectName(QStringLiteral("RadioButton2"));
    goodsButton->setObjectName(QStringLiteral("RadioButton3"));
    allButton->setChecked(true);
    auto* row = new QHBoxLayout(group);
    for (QRadioButton* b : {allButton, memberButton, goodsButton})
        row->addWidget(b);
    filterRow()->insertWidget(filterRow()->count() - 2, group);
    // Takes the place of the standard print button, which the description turns off, and uses the
    // same right, 412. The preview opens only if prepareGridReport() had rows to print.
    addToolButton("ToolButton2", QStringLiteral("打印单据"), 412, [this] {
        tp::Report report;
        if (prepareGridReport(report))
            tp::ReportPreview::showReport(report, this);
    });
}

void TDhQueryFrm::readValues(QueryListValues& values) const
{
    // Stored as a plain int because `extra` holds QVariants. "All" is the fallback when neither of
    // the other buttons is checked.
    values.extra.insert(QStringLiteral("by"), memberButton->isChecked()  ? int(ExchangeSearch::Member)
                                              : goodsButton->isChecked() ? int(ExchangeSearch::Goods)
                                                                         : int(ExchangeSearch::All));
}

// Makes the grid's own report and adds the date range to its title band. Answers false, with
// `report` untouched, when the list is empty.
bool TDhQueryFrm::prepareGridReport(tp::Report& report) const
{
    if (rowCount() == 0)
        return false;
    report = grid()->printReport(QStringLiteral("商品兑换统计"));
    // the range of the pickers as they stand, under the title at the left
    const QueryListValues v = values();
    // This is a copy: the changes to its bands reach the report only through setTemplate() below.
    tp::ReportTemplate t = report.reportTemplate();
    for (tp::ReportBand& band : t.bands)
        if (band.type == tp::ReportBand::ReportTitle) {
            tp::ReportText range;
            range.text = QStringLiteral("统计日期：%1 至 %2").arg(tp::dayText(v.from), tp::dayText(v.to));
            // Taken from the height before the band grows. With a band 12 high the text starts at
            // 13 and ends at 18, and the band becomes 19, which leaves 1 free above and below the
            // text.
            range.y = band.height + 1;
            range.width = 120;
            range.height = 5;
            band.height += 7;
            band.texts << range;
        }
    report.setTemplate(t);
    return true;
}

void ShowDhQuery(QWidget* parent)
{
    TDhQueryFrm f(parent);
    f.exec();
}

// --- goods summary -----------------------------------------------------------------------------

QueryListDescription wnStorageStatDescription(std::shared_ptr<GoodsSummary> summary)
{
    QueryListDescription d = reportList("WNStorageStatFrm", QStringLiteral("商品综合统计"));
    d.tree.on = true;
    d.search.on = true;
    d.search.name = QStringLiteral("LabeledEdit1");
    d.search.label = QStringLiteral("万能模糊查询（商品编号、条码、品名、简码）：");
    d.search.pauseMs = 400;
    d.runOnShow = false;
    // Captures the shared pointer, so the summary lives as long as any copy of this lambda and all
    // copies work on the same object.
    d.statement = [summary](const QueryListValues& v) {
        return summary->statement({v.from, v.to, v.text, v.categoryId, v.categoryHasChildren});
    };
    d.keyField = QStringLiteral("goodsid");
    d.order = {{QStringLiteral("goodsid")}};
    const QString qty = QStringLiteral("0.0");
    d.columns = {column("goodsid", "商品编号", 110, {}, FooterKind::Count, "合计：0"),
                 column("goodsname", "品名", 180),
                 column("qc", "期初库存", 80, qty, FooterKind::Sum),
                 column("cr", "采购入库", 80, qty, FooterKind::Sum),
                 column("ct", "采购退货", 80, qty, FooterKind::Sum),
                 column("xs", "销售出库", 80, qty, FooterKind::Sum),
                 column("xt", "销售退货", 80, qty, FooterKind::Sum),
                 column("qm", "期末库存", 80, qty, FooterKind::Sum)};
    printsWithDates(d, "wnrpt.fr3", "frxDBD_StorageHZ");
    return d;
}

void ShowWNStorageStat(QWidget* parent)
{
    // The caller keeps no pointer of its own; the statement lambda in the description is what
    // keeps the summary alive while the window is open.
    tp::QueryListFrm f(wnStorageStatDescription(std::make_shared<GoodsSummary>(tp::currentShop().db)),
                       parent);
    f.exec();
}

// --- two grids -----------------------------------------------------------------------------------

TTwoGridReportFrm::TTwoGridReportFrm(QueryListDescription description, const QString& detailTitle,
                                     const QVector<QueryListColumn>& detailColumns, QWidget* parent)
    : tp::QueryListFrm(std::move(description), parent)
{
    m_detailGroup = new QGroupBox(detailTitle, this);
    m_detailGrid = new tp::DataGrid(m_detailGroup);
    m_detailGrid->setObjectName(QStringLiteral("DBGridEh2"));
    m_detailModel = new tp::QueryModel(tp::currentShop().db, this);
    tp::setUpListGrid(m_detailGrid, m_detailModel, detailColumns);
    auto* box = new QVBoxLayout(m_detailGroup);
    box->addWidget(m_detailGrid);
    // The cast is not checked at run time, so the base form must have a QVBoxLayout as its top
    // layout. The stretch of 1 lets the detail grid grow with the window.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_detailGroup, 1);
}

// Loads the lower grid for the current row of the upper one. The steps are fixed here, while the
// derived window supplies the statement and the order and may react in detailLoaded(). The derived
// constructors connect the signals that call it, as the windows follow different ones.
void TTwoGridReportFrm::loadDetail()
{
    if (rowCount() == 0) {
        // Without a summary row there is nothing to show details of, so the grid is detached
        // instead of keeping the lines of an earlier row.
        m_detailGrid->setSourceModel(nullptr);
        return;
    }
    try {
        // The filters are read at this moment, so the details follow the dates now in the pickers.
        const tp::Statement st = detailStatement(values());
        m_detailModel->setQuery(st.sql, st.params, detailKey(), detailOrder());
        // Attaches the model on the first load and again after an empty summary detached it;
        // otherwise the grid keeps its source.
        if (m_detailGrid->sourceModel() != m_detailModel)
            m_detailGrid->setSourceModel(m_detailModel);
    } catch (const std::exception& e) {
        // Returning here skips detailLoaded(), so a window does not put the new row's name above
        // lines that were not loaded.
        showError(QString::fromUtf8(e.what()));
        return;
    }
    detailLoaded();
}

// --- operator takings ----------------------------------------------------------------------------

namespace
{

QueryListDescription operSaleRptDescription()
{
    QueryListDescription d = reportList("OperSaleRptFrm", QStringLiteral("营业员销售报表"));
    d.statement = [](const QueryListValues& v) { return operatorTakingsQuery(v.from, v.to); };
    d.keyField = QStringLiteral("operid");
    d.order = {{QStringLiteral("operid")}};
    d.columns = {column("opername", "营业员", 120, {}, FooterKind::Text, "合计："),
                 column("totalmoney", "金额", 120, kMoney, FooterKind::Sum)};
    // export and print take the detail grid, under the rights of those buttons
    d.canExport = false;
    d.canPrint = false;
    return d;
}

} // namespace

// The details follow the upper grid closely: a new query, a click and a move of the current row
// each load them again.
TOperSaleRptFrm::TOperSaleRptFrm(QWidget* parent)
    : TTwoGridReportFrm(operSaleRptDescription(), QStringLiteral("营业员销售明细"),
                        {column("transdate", "日期", 100, {}, FooterKind::Text, "合计："),
                         column("paymode", "付款方式", 120),
                         column("paymoney", "金额", 120, kMoney, FooterKind::Sum)},
                        parent)
{
    addToolButton("ToolButton1", QStringLiteral("导出数据"), 219, [this] {
        if (detailModel()->rowCount() > 0)
            ExportGrid(detailGrid());
    });
    addToolButton("ToolButton2", QStringLiteral("打印单据"), 220, [this] {
        if (detailModel()->rowCount() > 0)
            detailGrid()->print(detailGroup()->title());
    });
    detailGrid()->setCellParamsHook([this](int row, const QString&, tp::CellParams& params) {
        // Compared with the pay mode's name as the query returns it, so the colour depends on that
        // exact text.
        if (detailModel()->fieldValue(row, QStringLiteral("paymode")).toString() ==
            QStringLiteral("客户欠款"))
            params.background = kDebtBackground;
    });
    connect(this, &tp::QueryListFrm::queried, this, &TTwoGridReportFrm::loadDetail);
    // A click is connected as well as the row change because it also comes for the row that is
    // already current, which lets the user reload the details.
    connect(grid()->view(), &QTableView::clicked, this, &TTwoGridReportFrm::loadDetail);
    connect(grid(), &tp::DataGrid::currentRowChanged, this, &TTwoGridReportFrm::loadDetail);
}

// The operator comes from the current row of the upper grid. The id is not a visible column there,
// but it is the key field and so part of the result.
tp::Statement TOperSaleRptFrm::detailStatement(const QueryListValues& v) const
{
    return operatorTakingsDetailQuery(v.from, v.to, currentValue(QStringLiteral("operid")).toString());
}

// Groups the lines by branch, then by date and pay mode id. `branch` and `pmid` are not shown in
// the grid, yet the detail statement has to return them for the sort.
QList<tp::QueryModel::SortKey> TOperSaleRptFrm::detailOrder() const
{
    return {{QStringLiteral("branch")}, {QStringLiteral("transdate")}, {QStringLiteral("pmid")}};
}

// The title names the operator whose lines are shown. It is also the heading of the printout,
// since the print button passes the group's title on.
void TOperSaleRptFrm::detailLoaded()
{
    detailGroup()->setTitle(
        QStringLiteral("营业员【%1】销售明细").arg(currentValue(QStringLiteral("opername")).toString()));
}

// --- pay modes -------------------------------------------------------------------------------------

namespace
{

QueryListDescription getMethodtjDescription()
{
    QueryListDescription d = reportList("GetMethodtjFrm", QStringLiteral("收款方式统计"));
    // The window opens without running the summary; the details stay empty until a pay mode is
    // clicked.
    d.runOnShow = false;
    d.statement = [](const QueryListValues& v) { return payModeStatsQuery(v.from, v.to); };
    d.keyField = QStringLiteral("pmid");
    d.order = {{QStringLiteral("pmid")}};
    d.columns = {column("paymode", "收款方式", 140, {}, FooterKind::Text, "合计："),
                 column("smoney", "金额", 120, kMoney, FooterKind::Sum)};
    // Replaces the rights 411 and 412 set by reportList(), so it has to come after that call.
    d.exportRight = 219;
    d.printRight = 220;
    d.printTitle = QStringLiteral("收款方式统计");
    return d;
}

} // namespace

// Unlike the operator report, this window connects the click alone, so moving through the rows by
// keyboard does not load details.
TGetMethodtjFrm::TGetMethodtjFrm(QWidget* parent)
    : TTwoGridReportFrm(getMethodtjDescription(), QStringLiteral("收款方式明细"),
                        {column("transdate", "日期", 140, {}, FooterKind::Text, "合计："),
                         column("transcode", "单据编号", 130, {}, FooterKind::Count, "0条记录"),
                         column("paymoney", "金额", 100, kMoney, FooterKind::Sum),
                         column("memid", "会员编号", 90), column("mname", "会员名称", 90)},
                        parent)
{
    // the detail follows a click on a pay mode; a new summary keeps the detail as it is
    connect(grid()->view(), &QTableView::clicked, this, &TTwoGridReportFrm::loadDetail);
}

// The pay mode is passed by its id, not by the name shown, so modes with equal names are kept
// apart.
tp::Statement TGetMethodtjFrm::detailStatement(const QueryListValues& v) const
{
    return payModeDetailQuery(v.from, v.to, currentValue(QStringLiteral("pmid")).toString());
}

QList<tp::QueryModel::SortKey> TGetMethodtjFrm::detailOrder() const
{
    return {{QStringLiteral("transdate")}};
}
