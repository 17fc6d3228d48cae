/*
 * Runs a count of the whole stock in one window. The first show loads the lines into a CountTable,
 * the grid displays them and lets only the pdcount column be edited, and the edits go back into
 * the same table. Saving and printing read that table, while the export goes through the grid. A
 * successful save empties the table and closes the window; a failed one leaves everything in place
 * for another try.
 */
#include "TAllPDFrm.h"

#include "AppGlobals.h"
#include "DataGrid.h"
#include "GoodsUi.h"
#include "MsgBox.h"
#include "ReportPreview.h"
#include "Shop.h"
#include "ShowOutcome.h"

#include <QApplication>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tp::goods;
using tp::goods::ui::named;

TAllPDFrm::TAllPDFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("AllPDFrm"));
    setWindowTitle(QStringLiteral("库存全面盘点"));

    auto* bar = new QToolBar(this);
    QToolButton* saveButton = addToolBarButton(bar, "ToolButton1", QStringLiteral("保存单据"));
    QToolButton* exportButton = addToolBarButton(bar, "ToolButton2", QStringLiteral("导出数据"));
    QToolButton* printButton = addToolBarButton(bar, "ToolButton3", QStringLiteral("打印单据"));
    QToolButton* closeButton = addToolBarButton(bar, "ToolButton4", QStringLiteral("返回系统"));

    table = new tp::goods::ui::CountTable(this);
    table->setObjectName(QStringLiteral("ATMemTable1"));
    grid = named<tp::DataGrid>(this, "DBGridEh1");
    tp::goods::ui::addCountColumns(grid);
    grid->setColumnFooter(QStringLiteral("goodsid"), tp::FooterKind::Count, QStringLiteral("合计：0条"));
    grid->setSourceModel(table);
    grid->setReadOnly(false);
    // The grid as a whole was just made editable, so each column but pdcount is locked again here.
    // The columns are copied, changed and set back together.
    QVector<tp::DataGridColumn> columns;
    for (int c = 0; c < grid->columnCount(); ++c) {
        tp::DataGridColumn col = grid->column(c);
        col.readOnly = col.field != QLatin1String("pdcount");
        columns << col;
    }
    grid->setColumns(columns);
    grid->setFrozenColumns(5);
    // A view does not take ownership of a column delegate, so the grid is made its parent and
    // frees it. The column is looked up by field after setColumns, so the index belongs to the
    // final layout.
    grid->view()->setItemDelegateForColumn(grid->columnIndex(QStringLiteral("pdcount")),
                                           new tp::goods::ui::CountDelegate(grid));
    // The editor opens as soon as a cell becomes current or a key is pressed, so the operator can
    // type count after count without a double click.
    grid->view()->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // The count column stands out: bold on a coloured background.
    grid->setCellParamsHook([](int, const QString& field, tp::CellParams& p) {
        if (field.compare(QLatin1String("pdcount"), Qt::CaseInsensitive) != 0)
            return;
        p.font.setBold(true);
        p.background = QColor(0xFF, 0xF2, 0xCC);
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(grid, 1);
    resize(900, 600);

    connect(saveButton, &QToolButton::clicked, this, &TAllPDFrm::saveClick);
    connect(exportButton, &QToolButton::clicked, this, &TAllPDFrm::exportClick);
    connect(printButton, &QToolButton::clicked, this, &TAllPDFrm::printClick);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
    // A refused count is shown once the cell's editor has closed.
    connect(
        table, &tp::goods::ui::CountTable::countRefused, this,
        [this](const QString& text) { tp::MsgBox::error(this, text); }, Qt::QueuedConnection);
}

void TAllPDFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Together with m_loaded this limits the automatic load to once per window; a second
    // one would replace the counts typed so far.
    if (event->spontaneous() || m_loaded)
        return;
    m_loaded = true;
    LoadAllGoods();
}

void TAllPDFrm::LoadAllGoods()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    table->setLines(loadAllCountLines(tp::currentShop().db));
    QApplication::restoreOverrideCursor();
    // An empty stock has no row 0 to select.
    if (!table->isEmpty())
        grid->setCurrentSourceRow(0);
}

void TAllPDFrm::saveClick()
{
    tp::Shop shop = tp::currentShop();
    const StockTakingSaved r = saveStockTaking(shop, table->lines(), true);
    // The document is committed before the window says so; a failure keeps the counts.
    if (!tp::showOutcome(this, r.outcome))
        return;
    // Emptied once the document is stored, so the same counts cannot be saved a second time
    // through this window object.
    table->clear();
    accept();
}

void TAllPDFrm::exportClick()
{
    if (table->isEmpty())
        return;
    tp::goods::ui::exportCountLines(grid);
}

// Builds the report without showing it, so printClick and a caller from outside get the same one,
// made out to the operator who is logged in at the time of the call.
tp::Report TAllPDFrm::countReport() const
{
    return tp::goods::ui::countReport(*table, tp::currentOperator().id);
}

void TAllPDFrm::printClick()
{
    if (table->isEmpty())
        return;
    tp::ReportPreview::showReport(countReport(), this);
}
