/*
 * Lists sale or purchase bills by date, party, number and kind, shows the lines of the current
 * bill below them, and deletes, prints or exports from there. The filter widgets feed a query that
 * fills the bill list and empties the line list; moving to or clicking a bill then loads its
 * lines. Both grids read from their own query model, and the print functions take their data from
 * these models, from the current row or afresh from the database. The mode is fixed at
 * construction and decides the wording, the columns, the queries and which print commands are
 * visible.
 */
#include "TLookSaleFrm.h"

#include "AppGlobals.h"
#include "ApplyRights.h"
#include "BusinessUi.h"
#include "Clock.h"
#include "DataGrid.h"
#include "ExportGrid.h"
#include "InputBox.h"
#include "MsgBox.h"
#include "PosReceipt.h"
#include "QueryModel.h"
#include "RecordsetModel.h"
#include "Report.h"
#include "ReportPreview.h"
#include "ShowOutcome.h"
#include "TButtonEdit.h"
#include "TSelClientFrm.h"
#include "TSelSupplierFrm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::business;
using tp::business::ui::named;

namespace
{
// Marks return bills in the upper list and gift lines in the lower one. The value in the trailing
// comment holds the same three bytes in blue, green, red order.
const QColor kReturnBackground(0xFA, 0xA3, 0xED); // $00EDA3FA

// Titles and formats are decoded as UTF-8 because they hold Chinese text and the full-width "￥";
// field names are plain ASCII, for which Latin-1 is enough.
tp::DataGridColumn column(const char* field, const char* title, int width, const char* format = "")
{
    tp::DataGridColumn c;
    c.field = QLatin1String(field);
    c.title = QString::fromUtf8(title);
    c.width = width;
    c.displayFormat = QString::fromUtf8(format);
    return c;
}
} // namespace

// Only mode 1 means purchase; any other value gives the sale form. The constructor builds the
// widgets and connections but runs no bill query, which is left to FormShow.
TLookSaleFrm::TLookSaleFrm(int mode, QWidget* parent)
    : TBaseFrm(parent), m_mode(mode == 1 ? BillMode::Purchase : BillMode::Sale)
{
    const bool sale = m_mode == BillMode::Sale;
    setObjectName(QStringLiteral("LookSaleFrm"));
    setWindowTitle(sale ? QStringLiteral("销售单查询") : QStringLiteral("采购单查询"));
    tp::setTag(this, mode);

    auto* bar = new QToolBar(this);
    deleteButton = addToolBarButton(bar, "ToolButton1", QStringLiteral("删除"), 410);
    printButton = addToolBarButton(bar, "ToolButton2", QStringLiteral("打印"), 412);
    exportButton = addToolBarButton(bar, "ToolButton3", QStringLiteral("导出EXCEL"), 411);
    closeButton = addToolBarButton(bar, "ToolButton4", QStringLiteral("返回系统"));
    printMenu = new QMenu(this);
    printMenu->setObjectName(QStringLiteral("PopupMenu1"));
    printMenu->addAction(QStringLiteral("打印单据列表"), this, &TLookSaleFrm::PrintListClick);
    printMenu->addSeparator();
    receiptAction =
        printMenu->addAction(QStringLiteral("打印单据小票"), this, &TLookSaleFrm::PrintReceiptClick);
    purchaseAction =
        printMenu->addAction(QStringLiteral("打印采购单"), this, &TLookSaleFrm::PrintPurchaseClick);
    // One of the two document commands is hidden by mode, while printing the list stays available
    // in both.
    receiptAction->setVisible(sale);
    purchaseAction->setVisible(!sale);
    printButton->setMenu(printMenu);
    // With InstantPopup a click opens the menu at once, so the print button needs no clicked
    // handler of its own.
    printButton->setPopupMode(QToolButton::InstantPopup);

    auto* filter = new QGroupBox(QStringLiteral("查询操作"), this);
    presetList = named<QComboBox>(filter, "ComboBox1");
    presetList->addItems({QStringLiteral("当天"), QStringLiteral("当月"), QStringLiteral("上月"),
                          QStringLiteral("当年"), QStringLiteral("上年"), QStringLiteral("所有")});
    fromPicker = ui::datePicker(filter, "DateTimePicker1");
    toPicker = ui::datePicker(filter, "DateTimePicker2");
    partyEdit = named<TButtonEdit>(filter, "ButtonEdit1");
    billNoEdit = named<QLineEdit>(filter, "Edit1");
    auto* kinds = new QGroupBox(QStringLiteral("单据类型"), filter);
    kinds->setObjectName(QStringLiteral("RadioGroup1"));
    // The position of a name here is the kind number that BitBtn1Click passes to the query: 0 for
    // all, 1 for sales or purchases, 2 for returns.
    const QString kindNames[3] = {QStringLiteral("所有"),
                                  sale ? QStringLiteral("销售") : QStringLiteral("采购"),
                                  QStringLiteral("退货")};
    auto* kindRow = new QHBoxLayout(kinds);
    for (int i = 0; i < 3; ++i) {
        kindButtons[i] = new QRadioButton(kindNames[i], kinds);
        kindButtons[i]->setObjectName(QStringLiteral("RadioGroup1_%1").arg(i));
        kindRow->addWidget(kindButtons[i]);
    }
    kindButtons[0]->setChecked(true);
    queryButton = named<QPushButton>(filter, "BitBtn1", QStringLiteral("查询"));
    auto* filterRow = new QHBoxLayout(filter);
    filterRow->addWidget(presetList);
    filterRow->addWidget(fromPicker);
    filterRow->addWidget(new QLabel(QStringLiteral("至"), filter));
    filterRow->addWidget(toPicker);
    filterRow->addWidget(
        new QLabel(sale ? QStringLiteral("客户名称：") : QStringLiteral("供 应 商："), filter));
    filterRow->addWidget(partyEdit);
    filterRow->addWidget(new QLabel(QStringLiteral("单据编号："), filter));
    filterRow->addWidget(billNoEdit);
    filterRow->addWidget(kinds);
    filterRow->addWidget(queryButton);

    auto* billBox = new QGroupBox(sale ? QStringLiteral("销售单列表") : QStringLiteral("采购单列表"), this);
    billGrid = named<tp::DataGrid>(billBox, "DBGridEh2");
    billModel = new tp::QueryModel(tp::currentShop().db, this);
    billModel->setMoneyFields(
        {QStringLiteral("transmoney"), QStringLiteral("factmoney"), QStringLiteral("yhmoney")});
    billGrid->setColumns({column("transdate", "日期", 130), column("transtype", "单据类型", 70),
                          column("transcode", "单号", 120), column("csid", "编号", 70),
                          column("mname", sale ? "客户" : "供应商", 90),
                          column("transmoney", "金额", 80, "￥0.00"),
                          column("factmoney", sale ? "已收金额" : "已付金额", 80, "￥0.00"),
                          column("yhmoney", "优惠金额", 80, "￥0.00"), column("remark", "备注", 100),
                          column("opername", "操作员", 70)});
    billGrid->setColumnFooter(QStringLiteral("transdate"), tp::FooterKind::Count,
                              QStringLiteral("合计：0条记录"));
    for (const char* f : {"transmoney", "factmoney", "yhmoney"})
        billGrid->setColumnFooter(QLatin1String(f), tp::FooterKind::Sum);
    // The Sum footers must be set before this line, because the model gets its list of fields to
    // add up from the grid's footers.
    billModel->setSumFields(billGrid->sumFooterFields());
    billGrid->setReadOnly(true);
    billGrid->setFooterVisible(true);
    billGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    billGrid->setCellParamsHook([this](int row, const QString&, tp::CellParams& p) {
        const QVariantList v = billModel->rowValues(row);
        const auto num = [&](const char* f) {
            return v.value(billModel->fieldColumn(QLatin1String(f))).toDouble();
        };
        // Any type whose text contains "退" counts as a return, so the test does not depend on the
        // full wording of the type.
        if (v.value(billModel->fieldColumn(QStringLiteral("transtype")))
                .toString()
                .contains(QStringLiteral("退")))
            p.background = kReturnBackground;
        // The font marks an open bill and the background a return, so a return that is still open
        // shows both.
        if (billIsOpen(num("transmoney"), num("factmoney"), num("yhmoney"))) {
            p.foreground = Qt::red;
            p.font.setBold(true);
        }
    });
    (new QVBoxLayout(billBox))->addWidget(billGrid);

    auto* lineBox = new QGroupBox(sale ? QStringLiteral("销售单据明细") : QStringLiteral("采购单明细"), this);
    lineGrid = named<tp::DataGrid>(lineBox, "DBGridEh1");
    lineModel = new tp::QueryModel(tp::currentShop().db, this);
    QVector<tp::DataGridColumn> lineCols{column("goodsid", "商品编码", 90),
                                         column("shownname", "商品品名", 140),
                                         column("unit", "单位", 40),
                                         column("spec", "规格", 60),
                                         column(sale ? "saleprice" : "goodsprice", "参考价", 60, "0.00"),
                                         column("rebate", "折扣", 50),
                                         column("reprice", "单价", 60, "0.00"),
                                         column("num", "数量", 60),
                                         column("nmoney", "金额", 80, "0.00")};
    // Indexes 4 and 5 are the reference price and the discount, which purchases do not show. They
    // count positions in the list above, so a column inserted before them means changing these
    // numbers.
    if (!sale) {
        lineCols[4].visible = false;
        lineCols[5].visible = false;
    }
    lineGrid->setColumns(lineCols);
    lineGrid->setColumnFooter(QStringLiteral("goodsid"), tp::FooterKind::Text, QStringLiteral("合计："));
    lineGrid->setColumnFooter(QStringLiteral("shownname"), tp::FooterKind::Count, QStringLiteral("0条记录"));
    lineGrid->setColumnFooter(QStringLiteral("num"), tp::FooterKind::Sum);
    lineGrid->setColumnFooter(QStringLiteral("nmoney"), tp::FooterKind::Sum);
    lineModel->setSumFields(lineGrid->sumFooterFields());
    lineGrid->setReadOnly(true);
    lineGrid->setFooterVisible(true);
    // Only sale lines get the gift colour; in purchase mode the isfree field is not looked up at
    // all.
    if (sale)
        lineGrid->setCellParamsHook([this](int row, const QString&, tp::CellParams& p) {
            const QVariantList v = lineModel->rowValues(row);
            if (v.value(lineModel->fieldColumn(QStringLiteral("isfree"))).toInt() != 0)
                p.background = kReturnBackground;
        });
    (new QVBoxLayout(lineBox))->addWidget(lineGrid);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(filter);
    layout->addWidget(billBox, 3);
    layout->addWidget(lineBox, 2);
    resize(960, 620);

    // Connected after the presets were added: adding entries to an empty combo box changes its
    // current index, which would otherwise call ComboBox1Change during construction.
    connect(presetList, &QComboBox::currentIndexChanged, this, &TLookSaleFrm::ComboBox1Change);
    connect(queryButton, &QPushButton::clicked, this, &TLookSaleFrm::BitBtn1Click);
    connect(partyEdit, &TButtonEdit::buttonClick, this, &TLookSaleFrm::ButtonEdit1Click);
    connect(deleteButton, &QToolButton::clicked, this, &TLookSaleFrm::DeleteClick);
    connect(exportButton, &QToolButton::clicked, this, &TLookSaleFrm::ExportClick);
    connect(closeButton, &QToolButton::clicked, this, &QDialog::reject);
    connect(billGrid, &tp::DataGrid::currentRowChanged, this, &TLookSaleFrm::DBGridEh2CellClick);
    // A click on a cell and every key in the list show the current bill's lines, also where the
    // current row stays (the first bill after a query).
    connect(billGrid->view(), &QAbstractItemView::clicked, this, &TLookSaleFrm::DBGridEh2CellClick);
    billGrid->view()->installEventFilter(this);
    // A right click on the bill list opens the same menu as the print button. The position arrives
    // in grid coordinates and popup() wants screen coordinates, hence the mapping.
    connect(billGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { printMenu->popup(billGrid->mapToGlobal(p)); });
}

void TLookSaleFrm::ShowLookSale(int mode, QWidget* parent)
{
    TLookSaleFrm f(mode, parent);
    f.exec();
}

void TLookSaleFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Showing the window again from the window system must not run FormShow, which would set both
    // dates back to today and repeat the query.
    if (!event->spontaneous())
        FormShow();
}

// Applies the user's rights first, then sets both dates to today before querying, so the form
// opens on the bills of the current day.
void TLookSaleFrm::FormShow()
{
    ApplyRights(this);
    fromPicker->setDate(tp::Clock::today());
    toPicker->setDate(tp::Clock::today());
    BitBtn1Click();
}

// Only hands the preset and the two date fields to applyPreset; the list itself is not queried
// again from here.
void TLookSaleFrm::ComboBox1Change()
{
    ui::applyPreset(presetList, fromPicker, toPicker, false);
}

// Runs the query from the current filter fields and resets both lists. FormShow, the query button
// and a successful deletion all come through here.
void TLookSaleFrm::BitBtn1Click()
{
    int kind = 0;
    // The buttons share one parent and so exclude each other; the loop finds the index of the
    // checked one, and kind stays 0 if none is. With the third button checked, for example, kind
    // becomes 2.
    for (int i = 0; i < 3; ++i)
        if (kindButtons[i]->isChecked())
            kind = i;
    const tp::Statement st = billListQuery(
        {m_mode, fromPicker->date(), toPicker->date(), partyEdit->text(), billNoEdit->text(), kind});
    // Sales are listed newest first; purchases pass an empty order and get no sort key from here.
    QList<tp::QueryModel::SortKey> order;
    if (m_mode == BillMode::Sale)
        order << tp::QueryModel::SortKey{QStringLiteral("transdate"), Qt::DescendingOrder};
    billModel->setQuery(st.sql, st.params, QStringLiteral("transcode"), order);
    billGrid->setSourceModel(billModel);
    // "where 0" matches no row but still defines the columns, so the lines of the previous bill
    // disappear. This comes after the bill list has its model, so the lines end up empty even if
    // attaching that model reports a row change.
    lineModel->setQuery(
        QStringLiteral("select '' as goodsid, '' as shownname, 0 as isfree, 0 as rid where 0"), {},
        QStringLiteral("rid"));
    lineGrid->setSourceModel(lineModel);
}

// Watches for key releases in the bill list and then passes the event on, so the key keeps its
// normal effect.
bool TLookSaleFrm::eventFilter(QObject* watched, QEvent* event)
{
    // The form sees the application's events from its first line on, before its lists exist.
    if (billGrid && watched == billGrid->view() && event->type() == QEvent::KeyRelease)
        loadLines(); // after the list has moved on the key
    return TBaseFrm::eventFilter(watched, event);
}

// Serves both the row change and the click. Neither signal's argument is used, since loadLines
// asks the grid for its current row; a click that also changes the row can therefore load the same
// lines twice.
void TLookSaleFrm::DBGridEh2CellClick()
{
    loadLines();
}

// Fills the lower grid with the lines of the bill that is current in the upper one, found by its
// transcode.
void TLookSaleFrm::loadLines()
{
    // Without bills there is no transcode to ask for; the lines were already emptied by
    // BitBtn1Click.
    if (billGrid->rowCount() == 0)
        return;
    const tp::Statement st =
        billLinesQuery(m_mode, billGrid->currentValue(QStringLiteral("transcode")).toString());
    // the line's row id is its key; a gift shows "(赠送)" after its name
    const QString shown =
        m_mode == BillMode::Sale
            ? QStringLiteral("case when isfree<>0 then goodsname||'  (赠送)' else goodsname end")
            : QStringLiteral("goodsname");
    // The line query becomes a subselect so that shownname can be added beside its own columns.
    // The wrapper adds no parameters, so st.params still fit. Both texts go in through one arg()
    // call, which leaves a "%1" inside st.sql alone. A sale line with goodsname "茶" and isfree 1
    // gives "茶  (赠送)"; with isfree 0 it stays "茶".
    lineModel->setQuery(QStringLiteral("select *,%1 as shownname from (%2)").arg(shown, st.sql), st.params,
                        QStringLiteral("rid"));
    lineGrid->setSourceModel(lineModel);
}

// Copies the current row into a plain value, so that a print handler can keep the bill without
// going back to the grid. The row must exist; preparePurchaseReport checks that before calling.
ListedBill TLookSaleFrm::currentBill() const
{
    ListedBill b;
    const auto s = [this](const char* f) { return billGrid->currentValue(QLatin1String(f)).toString(); };
    b.transcode = s("transcode");
    b.transtype = s("transtype");
    b.transdate = s("transdate");
    b.csid = s("csid");
    b.mname = s("mname");
    b.opername = s("opername");
    b.remark = s("remark");
    b.transmoney = billGrid->currentValue(QStringLiteral("transmoney")).toDouble();
    return b;
}

// Opens the supplier or member picker by mode and takes over the chosen name; cancelling leaves
// the field as it was. The id goes only into the tooltip, while BitBtn1Click filters by the text,
// so a name typed by hand works in the same way.
void TLookSaleFrm::ButtonEdit1Click()
{
    if (m_mode != BillMode::Sale) {
        TSelSupplierFrm picker(this);
        if (picker.exec() != QDialog::Accepted)
            return;
        partyEdit->setText(picker.selectedSupplierName());
        partyEdit->setToolTip(picker.selectedSupplierId());
        return;
    }
    TSelClientFrm picker(this);
    if (picker.exec() != QDialog::Accepted)
        return;
    partyEdit->setText(picker.selectedMemberName());
    partyEdit->setToolTip(picker.selectedMemberId());
}

// Deletes the current bill after a confirmation and a prompt for the reason. If the question is
// declined or the outcome is a refusal, the function returns early and the lists stay as they are.
void TLookSaleFrm::DeleteClick()
{
    if (billGrid->rowCount() == 0)
        return;
    if (!tp::MsgBox::question(this, QStringLiteral("确定要删除此单据吗？"), tp::MsgBox::defaultCaption(),
                              QMessageBox::No))
        return;
    const std::optional<QString> reason =
        tp::InputBox::text(this, QStringLiteral("删除单据"), QStringLiteral("请输入删除原因："));
    if (!tp::showOutcome(this, deleteBill(tp::currentShop(),
                                          billGrid->currentValue(QStringLiteral("transcode")).toString(),
                                          reason.value_or(QString()))))
        return;
    // Querying again with the same filter drops the deleted bill from the list and empties its
    // lines.
    BitBtn1Click();
}

// Sets up the printed bill list from the rows now in the bill model. Returns false when there are
// none, and the caller then shows no preview.
bool TLookSaleFrm::prepareListReport(tp::Report& report) const
{
    if (billGrid->rowCount() == 0)
        return false;
    report.clearDatasets();
    report.setDataset(QStringLiteral("frxDB_pos"), std::make_shared<ui::QueryModelDataset>(*billModel));
    report.loadFromFile(AppPath + QStringLiteral("report/salestockrpt.fr3"));
    // The handler captures copies instead of the form, so the printed range stays as it was at
    // preparation even if the date fields change later.
    const BillMode mode = m_mode;
    const QDate from = fromPicker->date(), to = toPicker->date();
    report.setValueHandler([mode, from, to](const QString& name, QVariant& value) {
        value = billListPrintValue(mode, from, to, name);
        // The handler returns false when billListPrintValue gave no valid value for the name.
        return value.isValid();
    });
    return true;
}

// Needs loaded lines as well as a current bill, because the lines are the dataset and the bill
// supplies the header values. Right after a query the lines are empty, so this returns false until
// a bill's lines have been loaded.
bool TLookSaleFrm::preparePurchaseReport(tp::Report& report) const
{
    if (billGrid->rowCount() == 0 || lineGrid->rowCount() == 0)
        return false;
    report.clearDatasets();
    report.setDataset(QStringLiteral("frxDBDataset1"), std::make_shared<ui::QueryModelDataset>(*lineModel));
    report.loadFromFile(AppPath + QStringLiteral("report/stockio.fr3"));
    const ListedBill bill = currentBill();
    report.setValueHandler([bill](const QString& name, QVariant& value) {
        value = purchaseDocumentValue(bill, name);
        return value.isValid();
    });
    return true;
}

// Builds a receipt for the current bill. Its contents are read again through billReceipt, so it
// works without the lower grid having been filled; false means an empty list or a bill that was
// not found.
bool TLookSaleFrm::prepareReceiptReport(tp::Report& report) const
{
    if (billGrid->rowCount() == 0)
        return false;
    const tp::Shop shop = tp::currentShop();
    const BillReceipt r = billReceipt(shop, billGrid->currentValue(QStringLiteral("transcode")).toString());
    if (!r.found)
        return false;
    tp::pos::ReceiptData d;
    // The receipt code has its own line type, so each stored line is copied over field by field,
    // including the gift flag.
    for (const BillReceiptLine& l : r.lines) {
        tp::pos::SaleLine s;
        s.goodsid = l.goodsid;
        s.goodsname = l.goodsname;
        s.unit = l.unit;
        s.spec = l.spec;
        s.saleprice = l.saleprice;
        s.rebate = l.rebate;
        s.reprice = l.reprice;
        s.amount = l.amount;
        s.totalmoney = l.totalmoney;
        s.isFree = l.isfree;
        d.lines << s;
    }
    for (const BillReceiptPay& p : r.payList)
        d.payList << tp::pos::PayRow{p.paymode, p.paymoney, p.pmid};
    d.memberId = r.memberId;
    d.memberName = r.memberName;
    d.billNo = r.billNo;
    d.isReturn = r.isReturn;
    d.billMoney = r.billMoney;
    d.discount = r.discount;
    d.received = r.received;
    d.change = 0;
    d.remark = r.remark;
    tp::pos::prepareReceipt(report, d);
    const QString operatorShown = r.operatorShown;
    // The bill's own operator; a reprint shows no change and no points.
    report.setValueHandler([d, operatorShown](const QString& name, QVariant& value) {
        // Two names are answered here and the rest go to receiptValue. The operator counts as
        // valid even when the text is empty, since a QVariant holding an empty string is still
        // valid; the points return false with value left untouched.
        if (name == QStringLiteral("收银员"))
            value = operatorShown;
        else if (name == QStringLiteral("可用积分"))
            return false;
        else
            value = tp::pos::receiptValue(d, 0, name);
        return value.isValid();
    });
    return true;
}

// Shows the preview only if the report could be prepared; an empty list ends without a message. A
// standard exception from preparing or showing it is reported as a print error.
void TLookSaleFrm::PrintListClick()
{
    try {
        tp::Report report;
        if (prepareListReport(report))
            tp::ReportPreview::showReport(report, this);
    } catch (const std::exception&) {
        tp::MsgBox::error(this, QStringLiteral("打印出错！"));
    }
}

// Does nothing when the current bill has no lines loaded, because preparePurchaseReport then
// returns false.
void TLookSaleFrm::PrintPurchaseClick()
{
    tp::Report report;
    if (preparePurchaseReport(report))
        tp::ReportPreview::showReport(report, this);
}

// The report is a local object, so showReport has to finish with it before this function returns.
void TLookSaleFrm::PrintReceiptClick()
{
    try {
        tp::Report report;
        if (prepareReceiptReport(report))
            tp::ReportPreview::showReport(report, this);
    } catch (const std::exception&) {
        tp::MsgBox::error(this, QStringLiteral("打印出错！"));
    }
}

// Exports the bill list only; the lines of the current bill are not included.
void TLookSaleFrm::ExportClick()
{
    ExportGrid(billGrid);
}
