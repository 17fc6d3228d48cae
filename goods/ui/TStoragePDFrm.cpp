/*
 * Collects counted goods into a list and saves it as one stock-taking. A lookup by text or through
 * the picker fills the goods, price and book quantity, recompute keeps the difference and value in
 * step with the count, and the add button moves the entry into the table. The table itself holds
 * the lines; saving, printing and exporting work from it, and it is emptied only after a
 * successful save.
 */
#include "TStoragePDFrm.h"

#include "AppGlobals.h"
#include "DataGrid.h"
#include "GoodsUi.h"
#include "MsgBox.h"
#include "ReportPreview.h"
#include "Shop.h"
#include "ShowOutcome.h"
#include "TATCurrencyEdit.h"
#include "TAllPDFrm.h"
#include "TButtonEdit.h"
#include "TSelGoodsFrm.h"
#include "TZemNumEdit.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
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
// Gives the book, counted and difference fields the same format with one decimal, so that they can
// be compared at a glance.
TZemNumEdit* quantityEdit(QWidget* parent, const char* name)
{
    auto* e = named<TZemNumEdit>(parent, name);
    e->setValueType(TZemNumEdit::vtFloat);
    e->setDecimal(1);
    return e;
}
} // namespace

TStoragePDFrm::TStoragePDFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("StoragePDFrm"));
    setWindowTitle(QStringLiteral("库存盘点"));

    auto* bar = new QToolBar(this);
    QToolButton* saveButton = addToolBarButton(bar, "ToolButton1", QStringLiteral("保存单据"));
    QToolButton* exportButton = addToolBarButton(bar, "ToolButton2", QStringLiteral("导出数据"));
    QToolButton* printButton = addToolBarButton(bar, "ToolButton3", QStringLiteral("打印单据"));
    QToolButton* allButton = addToolBarButton(bar, "ToolButton4", QStringLiteral("全面盘点"));
    QToolButton* closeButton = addToolBarButton(bar, "ToolButton5", QStringLiteral("返回系统"));

    auto* entry = new QGroupBox(QStringLiteral("盘点商品"), this);
    goodsEdit = named<QLineEdit>(entry, "Edit2");
    goodsNameEdit = named<TButtonEdit>(entry, "ButtonEdit1");
    bookEdit = quantityEdit(entry, "ZemNumEdit3");
    bookEdit->setEnabled(false);
    unitEdit = named<QLineEdit>(entry, "Edit3");
    unitEdit->setEnabled(false);
    priceEdit = named<TATCurrencyEdit>(entry, "ATCurrencyEdit4");
    priceEdit->setReadOnly(true);
    priceEdit->setDisableFocus(true);
    countEdit = quantityEdit(entry, "ZemNumEdit1");
    diffEdit = quantityEdit(entry, "ZemNumEdit2");
    diffEdit->setEnabled(false);
    valueEdit = named<TATCurrencyEdit>(entry, "ATCurrencyEdit1");
    valueEdit->setReadOnly(true);
    valueEdit->setDisableFocus(true);
    addButton = named<QPushButton>(entry, "BitBtn1");
    addButton->setText(QStringLiteral("添加"));
    deleteButton = named<QPushButton>(entry, "BitBtn2");
    deleteButton->setText(QStringLiteral("删除"));
    auto* g = new QGridLayout(entry);
    const std::pair<const char*, QWidget*> cells[] = {
        {"编(条)码：", goodsEdit}, {"商品品名：", goodsNameEdit}, {"库存数量：", bookEdit},
        {"单    位：", unitEdit},  {"价    格：", priceEdit},     {"盘点数量：", countEdit},
        {"差异数量：", diffEdit},  {"金    额：", valueEdit}};
    // Four label and field pairs a row, each pair taking two columns. Index 5 lands in row 5 / 4 =
    // 1 at columns 2 and 3. Columns 0 to 7 are thus used, which leaves column 8 for the buttons.
    for (int i = 0; i < 8; ++i) {
        g->addWidget(new QLabel(QString::fromUtf8(cells[i].first), entry), i / 4, (i % 4) * 2);
        g->addWidget(cells[i].second, i / 4, (i % 4) * 2 + 1);
    }
    g->addWidget(addButton, 0, 8);
    g->addWidget(deleteButton, 1, 8);

    table = new tp::goods::ui::CountTable(this);
    table->setObjectName(QStringLiteral("ATMemTable1"));
    grid = named<tp::DataGrid>(this, "DBGridEh1");
    grid->setReadOnly(true);
    tp::goods::ui::addCountColumns(grid);
    grid->setColumnFooter(QStringLiteral("goodsid"), tp::FooterKind::Text, QStringLiteral("合计："));
    grid->setSourceModel(table);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(entry);
    layout->addWidget(grid, 1);
    resize(900, 560);

    // goodsEdit is not listed, because FormKeyDown takes Enter there for the lookup.
    setEnterKeyNext({goodsNameEdit, countEdit, diffEdit});
    connect(saveButton, &QToolButton::clicked, this, &TStoragePDFrm::saveClick);
    connect(exportButton, &QToolButton::clicked, this, &TStoragePDFrm::exportClick);
    connect(printButton, &QToolButton::clicked, this, &TStoragePDFrm::printClick);
    connect(allButton, &QToolButton::clicked, this, &TStoragePDFrm::allClick);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
    connect(addButton, &QPushButton::clicked, this, &TStoragePDFrm::BitBtn1Click);
    connect(deleteButton, &QPushButton::clicked, this, &TStoragePDFrm::BitBtn2Click);
    connect(goodsNameEdit, &TButtonEdit::buttonClick, this, [this] { openGoodsPicker(QString()); });
    // Only the counted and book quantities trigger the calculation. recompute writes the
    // difference and value fields, which are not connected to it, so it cannot set itself off
    // again.
    connect(countEdit, &TZemNumEdit::changed, this, &TStoragePDFrm::recompute);
    connect(bookEdit, &TZemNumEdit::changed, this, &TStoragePDFrm::recompute);
}

void TStoragePDFrm::ShowStoragePD(QWidget* parent)
{
    TStoragePDFrm frm(parent);
    frm.exec();
}

void TStoragePDFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Restoring a minimised window also causes a show event, a spontaneous one; the focus then
    // stays where the operator left it.
    if (!event->spontaneous())
        goodsEdit->setFocus();
}

// Takes Enter in the goods field before the base form sees it, so the key starts a lookup and does
// not also move the focus.
void TStoragePDFrm::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && QApplication::focusWidget() == goodsEdit) {
        Edit2Enter();
        event->accept();
        return;
    }
    TBaseFrm::FormKeyDown(event);
}

void TStoragePDFrm::Edit2Enter()
{
    lookup(goodsEdit->text(), false);
}

// Fills the entry from exactly one match. For typed text, no match or several open the picker. For
// an exact id a miss just returns, which also ends the cycle: picker and lookup call each other,
// but the picker always passes true.
void TStoragePDFrm::lookup(const QString& text, bool exactId)
{
    const CountGoods found = findCountGoods(tp::currentShop().db, text, exactId);
    if (found.matches != 1) {
        if (!exactId)
            openGoodsPicker(text.trimmed());
        return;
    }
    goodsEdit->setText(found.goodsid);
    goodsNameEdit->setText(found.goodsname);
    unitEdit->setText(found.unit);
    // The price shown is the cost price of the goods; recompute and BitBtn1Click pass it on in the
    // saleprice member of the line.
    priceEdit->setValue(found.costprice);
    bookEdit->setValue(found.sumnum);
    // Needed although bookEdit is connected: a price that changes beside an unchanged book
    // quantity has no signal of its own here.
    recompute();
    countEdit->setFocus();
}

void TStoragePDFrm::openGoodsPicker(const QString& text)
{
    TSelGoodsFrm picker(this);
    picker.setSearchText(text);
    if (picker.exec() != QDialog::Accepted || picker.selectedGoodsId().isEmpty())
        return;
    // Puts the chosen id into the field before the lookup, so it stays visible even if the lookup
    // finds no single match.
    goodsEdit->setText(picker.selectedGoodsId());
    lookup(picker.selectedGoodsId(), true);
}

// Builds a temporary line from the three input values, so that the fields are worked out by the
// shared CountLine functions instead of a formula of their own.
void TStoragePDFrm::recompute()
{
    CountLine l;
    l.saleprice = priceEdit->value();
    l.sumnum = bookEdit->value();
    l.pdcount = countEdit->value();
    diffEdit->setValue(countDifference(l));
    valueEdit->setValue(countValue(l));
}

// Setting the counted and book quantities can run recompute on the way, so the value field is
// written last and ends at 0.
void TStoragePDFrm::clearEntry()
{
    goodsEdit->clear();
    goodsNameEdit->clear();
    unitEdit->clear();
    countEdit->setValue(0);
    diffEdit->setValue(0);
    bookEdit->setValue(0);
    priceEdit->setValue(0);
    valueEdit->setValue(0);
    goodsEdit->setFocus();
}

// Works on a copy of the table's lines and writes it back only when addCountLine accepts the
// entry. After a refusal both the table and the entry fields are unchanged. The row it reports
// becomes the current one.
void TStoragePDFrm::BitBtn1Click()
{
    QList<CountLine> lines = table->lines();
    CountLine entry;
    entry.goodsid = goodsEdit->text();
    entry.goodsname = goodsNameEdit->text();
    entry.unit = unitEdit->text();
    entry.saleprice = priceEdit->value();
    entry.sumnum = bookEdit->value();
    entry.pdcount = countEdit->value();
    int row = -1;
    if (!tp::showOutcome(this, addCountLine(lines, entry, &row)))
        return;
    table->setLines(lines);
    grid->setCurrentSourceRow(row);
    clearEntry();
}

void TStoragePDFrm::BitBtn2Click()
{
    const int row = grid->currentSourceRow();
    // Covers an empty table as well as a grid without a current row; neither brings up the
    // question.
    if (table->isEmpty() || row < 0)
        return;
    if (!tp::MsgBox::question(this, QStringLiteral("确定要删除您选择的记录吗？")))
        return;
    table->deleteRow(row);
}

void TStoragePDFrm::saveClick()
{
    tp::Shop shop = tp::currentShop();
    const StockTakingSaved r = saveStockTaking(shop, table->lines(), false);
    // A refusal or a failed write keeps the lines for another try.
    if (!tp::showOutcome(this, r.outcome))
        return;
    // Reached only after a successful save. clearEntry follows ClearControls to set the numeric
    // fields to 0 and return the focus to the goods field.
    ClearControls(this);
    clearEntry();
    table->clear();
}

void TStoragePDFrm::exportClick()
{
    // With no lines there is nothing to write, so the button does nothing; printing follows the
    // same rule.
    if (table->isEmpty())
        return;
    tp::goods::ui::exportCountLines(grid);
}

tp::Report TStoragePDFrm::countReport() const
{
    return tp::goods::ui::countReport(*table, tp::currentOperator().id);
}

void TStoragePDFrm::printClick()
{
    if (table->isEmpty())
        return;
    tp::ReportPreview::showReport(countReport(), this);
}

// Opens as a modal window on top of this one. The lines collected here are not handed over and
// remain in the table meanwhile.
void TStoragePDFrm::allClick()
{
    TAllPDFrm frm(this);
    frm.exec();
}
