/*
 * Runs one purchase or return document from entry to print. Goods typed or picked are looked up in
 * the shop database, shown in the entry fields and turned into a line of m_lines by the add
 * button; the import hands the same list to the workbook reader. m_lines is the document, and the
 * grid's memory table is rebuilt from it after each change. The supplier id travels in the tooltip
 * of the supplier field. The window's tag carries the mode and must be set before the window is
 * shown, because the caption and the document number are derived from it.
 */
#include "TStockFrm.h"

#include "AppGlobals.h"
#include "ApplyRights.h"
#include "ChineseCapitals.h"
#include "Clock.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "GoodsUi.h"
#include "MemTable.h"
#include "MsgBox.h"
#include "QueryRoutines.h"
#include "ReportPreview.h"
#include "Shop.h"
#include "ShowOutcome.h"
#include "TATCurrencyEdit.h"
#include "TButtonEdit.h"
#include "TGoodsEditFrm.h"
#include "TSelGoodsFrm.h"
#include "TSelSupplierFrm.h"
#include "TSupplierMngFrm.h"
#include "TZemLabeledEdit.h"
#include "TZemNumEdit.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::goods;
using tp::goods::ui::named;

namespace
{

// Field names of the report dataset. documentReport fills its rows by position in this same order,
// so a field added or moved here must be added or moved there too.
const QStringList kLineFields{"goodsid", "goodsname", "unit", "spec", "inprice", "incount", "totalmoney"};

} // namespace

// Builds the widgets and wires them, but fills in no date, number or caption: the mode tag is only
// set after construction, so showEvent does that part.
TStockFrm::TStockFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("StockFrm"));

    auto* bar = new QToolBar(this);
    const char* const names[] = {"ToolButton1", "ToolButton2", "ToolButton3",
                                 "ToolButton4", "ToolButton5", "ToolButton6"};
    const char* const captions[] = {"新增供应商", "新增商品",  "保存单据",
                                    "打印单据",   "导入Excel", "返回系统"};
    QToolButton* tools[6];
    for (int i = 0; i < 6; ++i) {
        tools[i] = named<QToolButton>(this, names[i]);
        tools[i]->setText(QString::fromUtf8(captions[i]));
        bar->addWidget(tools[i]);
    }
    newSupplierButton = tools[0];
    newGoodsButton = tools[1];
    // The two editors create suppliers and goods: they follow the rights of those windows.
    tp::setTag(newSupplierButton, 314);
    // The click handlers of these two buttons test 314 and 301 again, so a changed number has to
    // be changed in both places.
    tp::setTag(newGoodsButton, 301);

    numberEdit = named<QLineEdit>(this, "edtNO");
    dateEdit = named<QDateEdit>(this, "dtpDate");
    dateEdit->setCalendarPopup(true);
    dateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    supplierEdit = named<TButtonEdit>(this, "btnSupplier");
    remarkEdit = named<TZemLabeledEdit>(this, "lbledtRemark");
    remarkEdit->setCaption(QStringLiteral("备注信息："));
    // The caption stands in a separate label of the header grid, so the field's own label is
    // hidden to keep it from appearing twice. Unit and specification below do the same.
    remarkEdit->EditLabel()->hide();
    auto* header = new QGridLayout();
    header->addWidget(new QLabel(QStringLiteral("单据编号："), this), 0, 0);
    header->addWidget(numberEdit, 0, 1);
    header->addWidget(new QLabel(QStringLiteral("日    期："), this), 0, 2);
    header->addWidget(dateEdit, 0, 3);
    header->addWidget(new QLabel(QStringLiteral("供 应 商："), this), 0, 4);
    header->addWidget(supplierEdit, 0, 5);
    header->addWidget(new QLabel(QStringLiteral("备注信息："), this), 1, 0);
    header->addWidget(remarkEdit, 1, 1, 1, 5);

    auto* entry = new QGroupBox(QStringLiteral("添加商品"), this);
    goodsEdit = named<QLineEdit>(entry, "edtGoodsID");
    goodsNameEdit = named<TButtonEdit>(entry, "btnGoodsname");
    unitEdit = named<TZemLabeledEdit>(entry, "edtUnit");
    unitEdit->setCaption(QStringLiteral("单    位："));
    unitEdit->EditLabel()->hide();
    // Unit and specification come from the goods row through showGoods and are not typed, hence
    // read-only and left out of the focus order.
    unitEdit->setReadOnly(true);
    unitEdit->setDisableFocus(true);
    specEdit = named<TZemLabeledEdit>(entry, "edtSpec");
    specEdit->setCaption(QStringLiteral("规    格："));
    specEdit->EditLabel()->hide();
    specEdit->setReadOnly(true);
    specEdit->setDisableFocus(true);
    quantityEdit = named<TZemNumEdit>(entry, "cneNum");
    quantityEdit->setValueType(TZemNumEdit::vtFloat);
    quantityEdit->setDecimal(3);
    priceEdit = named<TATCurrencyEdit>(entry, "atceInprice");
    addButton = named<QPushButton>(entry, "BitBtn1");
    addButton->setText(QStringLiteral("添加"));
    deleteButton = named<QPushButton>(entry, "BitBtn2");
    deleteButton->setText(QStringLiteral("删除"));
    auto* entryGrid = new QGridLayout(entry);
    entryGrid->addWidget(new QLabel(QStringLiteral("编(条)码："), entry), 0, 0);
    entryGrid->addWidget(goodsEdit, 0, 1);
    entryGrid->addWidget(new QLabel(QStringLiteral("商品品名："), entry), 0, 2);
    entryGrid->addWidget(goodsNameEdit, 0, 3);
    entryGrid->addWidget(new QLabel(QStringLiteral("单    位："), entry), 0, 4);
    entryGrid->addWidget(unitEdit, 0, 5);
    entryGrid->addWidget(new QLabel(QStringLiteral("规    格："), entry), 0, 6);
    entryGrid->addWidget(specEdit, 0, 7);
    entryGrid->addWidget(new QLabel(QStringLiteral("数    量："), entry), 1, 0);
    entryGrid->addWidget(quantityEdit, 1, 1);
    entryGrid->addWidget(new QLabel(QStringLiteral("进    价："), entry), 1, 2);
    entryGrid->addWidget(priceEdit, 1, 3);
    entryGrid->addWidget(addButton, 1, 5);
    entryGrid->addWidget(deleteButton, 1, 7);

    // Fields are addressed by name: refreshLines, the grid columns and the footers use these same
    // strings, so a renamed field must be renamed in all of them.
    table = new tp::MemTable(this);
    table->setObjectName(QStringLiteral("ATMemTable1"));
    table->addField(QStringLiteral("goodsid"), tp::FieldType::Text, 50);
    table->addField(QStringLiteral("goodsname"), tp::FieldType::Text, 100);
    table->addField(QStringLiteral("unit"), tp::FieldType::Text, 10);
    table->addField(QStringLiteral("spec"), tp::FieldType::Text, 50);
    table->addField(QStringLiteral("inprice"), tp::FieldType::Currency);
    table->addField(QStringLiteral("incount"), tp::FieldType::Float);
    table->addField(QStringLiteral("totalmoney"), tp::FieldType::Currency);
    grid = named<tp::DataGrid>(this, "DBGridEh1");
    grid->setReadOnly(true);
    grid->addColumn(QStringLiteral("goodsid"), QStringLiteral("商品编码"), 100);
    grid->addColumn(QStringLiteral("goodsname"), QStringLiteral("商品品名"), 160);
    grid->addColumn(QStringLiteral("unit"), QStringLiteral("单位"), 50);
    grid->addColumn(QStringLiteral("spec"), QStringLiteral("规格"), 80);
    grid->addColumn(QStringLiteral("inprice"), QStringLiteral("单价"), 80);
    grid->addColumn(QStringLiteral("incount"), QStringLiteral("数量"), 70);
    grid->addColumn(QStringLiteral("totalmoney"), QStringLiteral("金额"), 90);
    grid->setColumnFooter(QStringLiteral("goodsid"), tp::FooterKind::Text, QStringLiteral("合计："));
    grid->setColumnFooter(QStringLiteral("goodsname"), tp::FooterKind::Count, QStringLiteral("0种商品"));
    grid->setColumnFooter(QStringLiteral("incount"), tp::FooterKind::Sum);
    grid->setColumnFooter(QStringLiteral("totalmoney"), tp::FooterKind::Sum);
    grid->setFooterVisible(true);
    grid->setFooterColor(Qt::yellow);
    grid->setSourceModel(table);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(header);
    layout->addWidget(entry);
    layout->addWidget(grid, 1);
    resize(860, 560);

    // goodsEdit is not in this list, because FormKeyDown takes Enter there to look the goods up.
    setEnterKeyNext({numberEdit, dateEdit, supplierEdit, quantityEdit, priceEdit, goodsNameEdit});
    connect(tools[0], &QToolButton::clicked, this, &TStockFrm::btnNewSupplierClick);
    connect(tools[1], &QToolButton::clicked, this, &TStockFrm::btnNewGoodsClick);
    connect(tools[2], &QToolButton::clicked, this, &TStockFrm::btnSaveClick);
    connect(tools[3], &QToolButton::clicked, this, &TStockFrm::btnPrintClick);
    connect(tools[4], &QToolButton::clicked, this, &TStockFrm::btnImportClick);
    connect(tools[5], &QToolButton::clicked, this, &QWidget::close);
    connect(addButton, &QPushButton::clicked, this, &TStockFrm::BitBtn1Click);
    connect(deleteButton, &QPushButton::clicked, this, &TStockFrm::BitBtn2Click);
    connect(supplierEdit, &TButtonEdit::buttonClick, this, &TStockFrm::btnSupplierClick);
    connect(goodsNameEdit, &TButtonEdit::buttonClick, this, &TStockFrm::btnGoodsnameClick);
    // A name typed by hand carries no id: the save takes the one supplier of that name.
    connect(supplierEdit, &QLineEdit::textEdited, this, [this] { supplierEdit->setToolTip(QString()); });
    // The number is derived from the date, so every change of date fetches a new one and replaces
    // whatever stands in the number field.
    connect(dateEdit, &QDateEdit::dateChanged, this, [this] { numberEdit->setText(NextDocNo()); });
}

// The tag has to be set between construction and exec, since showEvent reads the mode. exec
// returns when the window closes, and the window is destroyed with this scope.
void TStockFrm::ShowStock(int mode, QWidget* parent)
{
    TStockFrm frm(parent);
    tp::setTag(&frm, mode);
    frm.exec();
}

// Only tag 1 means a return; every other value, an unset tag included, counts as a purchase.
StockMode TStockFrm::mode() const
{
    return tp::tagOf(this) == 1 ? StockMode::Return : StockMode::Purchase;
}

// Reads the date field, so that field must already hold the document's date when this is called.
QString TStockFrm::NextDocNo() const
{
    return nextStockDocNo(tp::dataModuleConnection(), mode(), dateEdit->date());
}

// Empty when the name was typed by hand or no supplier was chosen; the save then has only the name
// to go by.
QString TStockFrm::supplierId() const
{
    return supplierEdit->toolTip();
}

// Name and id must be set together through here. setText does not emit textEdited, so the handler
// that drops the id on typing does not fire and the tooltip stays valid.
void TStockFrm::setSupplier(const QString& name, const QString& id)
{
    supplierEdit->setText(name);
    supplierEdit->setToolTip(id);
}

// A spontaneous show comes from the window system, for instance when a minimised window is
// restored. Without the early return, restoring the window would throw away the lines entered so
// far.
void TStockFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    if (event->spontaneous())
        return;
    setWindowTitle(stockCaption(mode()));
    {
        // Without the blocker the new date would fetch a document number through dateChanged, and
        // ResetDocument would then fetch it a second time.
        const QSignalBlocker block(dateEdit);
        dateEdit->setDate(tp::Clock::today());
    }
    // Must follow the date, because the new number is built from it.
    ResetDocument();
    ApplyRights(this);
    goodsEdit->setFocus();
}

// Starts an empty document. ClearControls comes first so that it cannot wipe the number and the
// default quantity of 1 set after it. The -1 asks for no current row.
void TStockFrm::ResetDocument()
{
    ClearControls(this);
    numberEdit->setText(NextDocNo());
    quantityEdit->setValue(1);
    m_lines.clear();
    refreshLines(-1);
}

// Rewrites the whole table from m_lines in list order, so a row index in the table is also the
// index in m_lines. BitBtn2Click relies on this. Call it after every change of m_lines.
void TStockFrm::refreshLines(int currentRow)
{
    table->clear();
    for (const StockLine& l : m_lines) {
        table->append();
        table->setValue(QStringLiteral("goodsid"), l.goodsid);
        table->setValue(QStringLiteral("goodsname"), l.goodsname);
        table->setValue(QStringLiteral("unit"), l.unit);
        table->setValue(QStringLiteral("spec"), l.spec);
        table->setValue(QStringLiteral("inprice"), l.inprice);
        table->setValue(QStringLiteral("incount"), l.incount);
        table->setValue(QStringLiteral("totalmoney"), l.totalmoney);
    }
    // Callers may pass -1 or, for an empty list, size minus one, which is -1 too; the row is then
    // left alone.
    if (currentRow >= 0 && currentRow < m_lines.size())
        grid->setCurrentSourceRow(currentRow);
}

// Handles both the main Enter key and the one on the keypad. The event is accepted and not passed
// to the base form, so the lookup alone decides where the focus goes next.
void TStockFrm::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && QApplication::focusWidget() == goodsEdit) {
        edtGoodsIDEnter();
        event->accept();
        return;
    }
    TBaseFrm::FormKeyDown(event);
}

void TStockFrm::edtGoodsIDEnter()
{
    enterGoods(goodsEdit->text(), false);
}

// Exactly one match fills the entry fields. No match and several matches both open the picker with
// the trimmed text: if " cola " matches three goods, the picker starts with "cola".
void TStockFrm::enterGoods(const QString& text, bool exactId)
{
    const tp::Recordset found = findStockGoods(tp::currentShop().db, text, exactId);
    if (found.rowCount() == 1) {
        showGoods(found);
        return;
    }
    openGoodsPicker(text.trimmed());
}

// Expects a Recordset with one goods row. Quantity starts at 1 and the price at the stored
// purchase price, both still editable. The quantity is selected, so typing 5 replaces the 1
// instead of making 15.
void TStockFrm::showGoods(const tp::Recordset& row)
{
    goodsEdit->setText(row.str(QStringLiteral("goodsid")));
    goodsNameEdit->setText(row.str(QStringLiteral("goodsname")));
    unitEdit->setText(row.str(QStringLiteral("unit")));
    specEdit->setText(row.str(QStringLiteral("spec")));
    quantityEdit->setValue(1);
    priceEdit->setValue(row.num(QStringLiteral("inprice")));
    quantityEdit->setFocus();
    quantityEdit->selectAll();
}

void TStockFrm::openGoodsPicker(const QString& text)
{
    TSelGoodsFrm picker(this);
    picker.setSearchText(text);
    tp::setTag(&picker, 1); // stock goods only
    // An accepted picker may still carry no id; the entry fields then stay as they were, just as
    // after a cancel.
    if (picker.exec() != QDialog::Accepted || picker.selectedGoodsId().isEmpty())
        return;
    // Reads the full row by its exact id, as the picker hands over only the id. It asks
    // findStockGoods directly and not enterGoods, so a miss ends here instead of opening the
    // picker again.
    const tp::Recordset found = findStockGoods(tp::currentShop().db, picker.selectedGoodsId(), true);
    if (found.rowCount() == 1)
        showGoods(found);
}

void TStockFrm::btnGoodsnameClick()
{
    openGoodsPicker(QString());
}

// Cancelling keeps the supplier already entered. Accepting an empty list returns empty texts and
// so clears both name and id.
void TStockFrm::btnSupplierClick()
{
    TSelSupplierFrm picker(this);
    if (picker.exec() == QDialog::Accepted)
        setSupplier(picker.selectedSupplierName(), picker.selectedSupplierId());
}

// Resets only the goods entry and leaves the header alone, then puts the cursor back into the
// goods field for the next code.
void TStockFrm::clearEntry()
{
    goodsEdit->clear();
    goodsNameEdit->clear();
    goodsNameEdit->setToolTip(QString());
    unitEdit->clear();
    specEdit->clear();
    quantityEdit->setValue(1);
    priceEdit->setValue(0);
    goodsEdit->setFocus();
}

// addStockLine works on m_lines and reports the row concerned, which becomes the current one. When
// it refuses, the entry fields keep their contents so the operator can correct them.
void TStockFrm::BitBtn1Click()
{
    const StockLineResult r =
        addStockLine(tp::currentShop().db, m_lines, goodsEdit->text(), goodsNameEdit->text(),
                     unitEdit->text(), specEdit->text(), priceEdit->value(), quantityEdit->value());
    if (!tp::showOutcome(this, r.outcome))
        return;
    refreshLines(r.row);
    clearEntry();
}

void TStockFrm::BitBtn2Click()
{
    // A source row is a row of the memory table and therefore the index in m_lines.
    const int row = grid->currentSourceRow();
    if (m_lines.isEmpty() || row < 0)
        return;
    if (!tp::MsgBox::question(this, QStringLiteral("确定要删除您选择的记录吗？")))
        return;
    m_lines.removeAt(row);
    // Selects the line that moved up, or the new last one. With three lines, deleting row 2 leaves
    // two and gives min(2, 1) = 1; deleting the only line gives min(0, -1) = -1, no selection.
    refreshLines(qMin(row, int(m_lines.size()) - 1));
}

// Gathers header and lines into one StockDocument and saves them in a single call. On a refusal
// nothing is cleared, so the operator can correct the document and save again.
void TStockFrm::btnSaveClick()
{
    StockDocument doc;
    doc.mode = mode();
    doc.number = numberEdit->text();
    doc.date = dateEdit->date();
    doc.supplierName = supplierEdit->text();
    doc.supplierId = supplierId();
    doc.remark = remarkEdit->text();
    doc.lines = m_lines;
    tp::Shop shop = tp::currentShop();
    const StockSaveResult r = saveStockDocument(shop, doc);
    if (!tp::showOutcome(this, r.outcome))
        return;
    // A name typed by hand has no id until the save returns one. Setting it here, before printing,
    // lets the report show the supplier's number.
    setSupplier(supplierEdit->text().trimmed(), r.supplierId);
    if (tp::MsgBox::question(this, QStringLiteral("数据保存完成,是否打印？")))
        btnPrintClick();
    // Must come after the printing, which reads the lines and the header fields that this call
    // clears.
    ResetDocument();
    goodsEdit->setFocus();
}

// Builds the report from the window's present contents, saved or not. Lines go in as a dataset,
// header values as named variables.
tp::Report TStockFrm::documentReport() const
{
    tp::Report report;
    report.loadFromFile(AppPath + QStringLiteral("report/stockinoutrpt.fr3"));
    QVector<QVariantList> rows;
    for (const StockLine& l : m_lines)
        rows << QVariantList{l.goodsid, l.goodsname, l.unit, l.spec, l.inprice, l.incount, l.totalmoney};
    report.setDataset(QStringLiteral("frxDBDataset1"), tp::Recordset(kLineFields, rows));
    // The keys are the variable names the report asks for; they must agree with those used in the
    // template.
    const QHash<QString, QVariant> values{
        {QStringLiteral("单据名称"), stockReportTitle(mode())},
        {QStringLiteral("单据编号"), numberEdit->text()},
        {QStringLiteral("供应商编号"), supplierId()},
        {QStringLiteral("供应商名称"), supplierEdit->text()},
        {QStringLiteral("开单日期"), dateEdit->date().toString(QStringLiteral("yyyy-MM-dd"))},
        {QStringLiteral("操作员"), tp::currentOperator().id},
        {QStringLiteral("大写合计"), MoneyToChineseCapitals(stockTotal(m_lines), QString())},
        {QStringLiteral("备注信息"), remarkEdit->text()},
    };
    // The values are captured by copy, since the handler lives on in the returned report after
    // this function has ended. Names are compared without regard to case, which a QHash lookup
    // cannot do, hence the loop. False tells the report that the name is not one of these.
    report.setValueHandler([values](const QString& name, QVariant& value) {
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                value = it.value();
                return true;
            }
        }
        return false;
    });
    return report;
}

// Also called by btnSaveClick before it clears the document. Without lines it does nothing and
// shows no message.
void TStockFrm::btnPrintClick()
{
    if (m_lines.isEmpty())
        return;
    tp::ReportPreview::showReport(documentReport(), this);
}

void TStockFrm::btnImportClick()
{
    const QString file = tp::Dialogs::openFile(this, QString(), QStringLiteral("*.xls (*.xls)"));
    if (file.isEmpty())
        return;
    // Each override cursor needs one restore, so no return may be put between these two calls. It
    // is restored before the outcome is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const StockImportResult r = importStockLines(tp::currentShop().db, file, m_lines);
    QApplication::restoreOverrideCursor();
    // The supplier in the header is replaced only if the import found one; otherwise the entered
    // one stays.
    if (r.supplierFound)
        setSupplier(r.supplierName, r.supplierId);
    // Runs whatever the outcome, so the grid already matches m_lines when the message appears. The
    // last line becomes current.
    refreshLines(int(m_lines.size()) - 1);
    tp::showOutcome(this, r.outcome);
}

void TStockFrm::btnNewSupplierClick()
{
    if (!tp::currentOperator().holds(314))
        return;
    TSupplierEditFrm dlg(this);
    // Tag 0 opens the editor for a new supplier. The result is not taken over into this document;
    // the operator still has to choose the supplier.
    tp::setTag(&dlg, 0);
    dlg.exec();
}

void TStockFrm::btnNewGoodsClick()
{
    if (!tp::currentOperator().holds(301))
        return;
    ShowGoodsEdit(this);
}

// Only lines count as unsaved data: a header filled in without any line closes without a question,
// and so does the window after a save, which empties m_lines.
void TStockFrm::reject()
{
    // Esc, "返回系统" and the window's close button all end here.
    if (!m_lines.isEmpty() && !tp::MsgBox::question(this, QStringLiteral("单据数据没有保存，确定退出吗？")))
        return;
    TBaseFrm::reject();
}
