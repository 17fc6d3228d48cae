/*
 * Joins a table view, its overlay of frozen columns and a footer into one grid over a source
 * model. DataGridModel stands between them: it holds the column settings and maps view rows to
 * source rows. Most changes follow one path: note the current source row, change the settings,
 * reset the model, call applyColumns, then restoreCurrent. With a QueryModel the database sorts
 * and sums, and export and print read the rows one after another. m_syncing keeps the view and a
 * MemTable from answering each other's change of current row.
 */
#include "DataGrid.h"
#include "DataGridFooter.h"
#include "DataGridModel.h"
#include "DataGridView.h"
#include "QueryGridDataset.h"
#include "ReportPreview.h"
#include "TableReport.h"

#include "Connection.h"
#include "DisplayFormat.h"
#include "IniFile.h"
#include "MemTable.h"
#include "MsgBox.h"
#include "ProgressDialog.h"
#include "QueryModel.h"
#include "Recordset.h"
#include "RecordsetModel.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace tp
{

DataGrid::DataGrid(QWidget* parent) : QWidget(parent)
{
    m_model = new DataGridModel(this);
    m_view = new DataGridView(this);
    m_view->setObjectName(QStringLiteral("gridView"));
    m_view->setModelBoth(m_model);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(false);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setSectionsMovable(true);
    m_view->horizontalHeader()->setSortIndicatorShown(false);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setWordWrap(false);

    m_footer = new DataGridFooter(this);
    m_footer->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_footer);

    // The footer is a widget of its own below the view, so it does not follow scrolling or new
    // values unless it is told to repaint.
    auto repaintFooter = [this] { m_footer->update(); };
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
                // Keeps a dragged width in the column settings, from where applyColumns and
                // saveLayout take it.
                if (logical < m_model->columns.size() && !m_view->isColumnHidden(logical))
                    m_model->columns[logical].width = size;
                m_footer->update();
            });
    connect(m_view->horizontalScrollBar(), &QAbstractSlider::valueChanged, this, repaintFooter);
    connect(m_view->horizontalScrollBar(), &QAbstractSlider::rangeChanged, this, repaintFooter);
    connect(m_model, &QAbstractItemModel::dataChanged, this, repaintFooter);
    connect(m_model, &QAbstractItemModel::modelReset, this, repaintFooter);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, repaintFooter);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::titleClicked);
    // The frozen overlay has its own header, so clicks on its titles need their own connection.
    connect(m_view->frozenView()->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &DataGrid::titleClicked);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int oldVisual, int newVisual) {
                // The grid keeps visual and model order the same; a dragged title moves the column.
                QHeaderView* h = m_view->horizontalHeader();
                // Moving the section back would emit sectionMoved again and enter this handler
                // anew. A title dragged from 0 to 2 is first put back from 2 to 0 in the header,
                // then moveColumn moves the column itself from 0 to 2.
                h->blockSignals(true);
                h->moveSection(newVisual, oldVisual);
                h->blockSignals(false);
                moveColumn(oldVisual, newVisual);
            });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DataGrid::viewCurrentChanged);
    // Listeners get the source row, which differs from the view row once the grid is sorted.
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit rowDoubleClicked(sourceRow(i.row())); });
    connect(m_view->frozenView(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit rowDoubleClicked(sourceRow(i.row())); });
}

DataGrid::~DataGrid()
{
    // The source may outlive the grid. Its links are cut before the members go, so no late signal
    // reaches a half-destroyed grid.
    for (const auto& c : m_sourceLinks)
        disconnect(c);
}

QTableView* DataGrid::view() const
{
    return m_view;
}
QAbstractItemModel* DataGrid::sourceModel() const
{
    return m_model->source;
}

void DataGrid::setSourceModel(QAbstractItemModel* model)
{
    // The old source must stop driving the grid before the new one is set.
    for (const auto& c : m_sourceLinks)
        disconnect(c);
    m_sourceLinks.clear();
    m_model->source = model;
    // The "autoColumns" property records that the columns were derived from the source and not set
    // by a caller. It stays true over a change of source until setColumns or addColumn brings
    // columns of their own.
    const bool autoColumns = m_model->columns.isEmpty() || m_model->property("autoColumns").toBool();
    m_model->setProperty("autoColumns", autoColumns);
    if (model) {
        auto rebuild = [this] {
            // Read before the reset, while the old row map still holds. Automatic columns are
            // derived again only if the source's column count has changed; otherwise the columns
            // and their widths stay.
            const int keep = currentSourceRow();
            m_model->reset(m_model->property("autoColumns").toBool() &&
                           m_model->columns.size() != m_model->source->columnCount());
            applyColumns();
            restoreCurrent(keep);
        };
        m_sourceLinks << connect(
            model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& a, const QModelIndex& b) { m_model->sourceDataChanged(a, b); });
        m_sourceLinks << connect(model, &QAbstractItemModel::modelReset, this, [this] {
            m_model->reset(m_model->property("autoColumns").toBool());
            applyColumns();
            // After a reset of the source the old row numbers mean nothing, so no row is carried
            // over.
            restoreCurrent(-1);
        });
        m_sourceLinks << connect(model, &QAbstractItemModel::rowsInserted, this, rebuild);
        m_sourceLinks << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                 [this](const QModelIndex&, int first, int) {
                                     const int was = currentSourceRow();
                                     m_model->reset();
                                     applyColumns();
                                     // With row 5 current, removing row 2 makes it row 4. Removing
                                     // row 5 itself keeps the number 5, which is now the row that
                                     // followed it.
                                     restoreCurrent(was > first ? was - 1 : was);
                                 });
        m_sourceLinks << connect(model, &QAbstractItemModel::layoutChanged, this, rebuild);
        // A MemTable has a current record of its own, and the grid follows it when other code
        // moves it.
        if (auto* mt = qobject_cast<MemTable*>(model))
            m_sourceLinks << connect(mt, &MemTable::currentRowChanged, this, &DataGrid::syncFromSource);
    }
    m_model->reset(autoColumns);
    applyColumns();
    restoreCurrent(-1);
}

void DataGrid::setColumns(const QVector<DataGridColumn>& columns)
{
    // An empty list switches the grid back to columns derived from the source.
    m_model->setProperty("autoColumns", columns.isEmpty());
    m_model->columns = columns;
    // The sort column is an index into the old list, so it cannot be kept.
    m_model->sortCol = -1;
    m_model->reset(columns.isEmpty());
    applyColumns();
    restoreCurrent(-1);
}

DataGridColumn& DataGrid::addColumn(const QString& field, const QString& title, int width)
{
    // The first column added by hand replaces all the derived ones.
    if (m_model->property("autoColumns").toBool()) {
        m_model->columns.clear();
        m_model->setProperty("autoColumns", false);
    }
    DataGridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    m_model->columns.append(c);
    m_model->reset();
    applyColumns();
    // The reference points into the column list and is valid only until the list changes, for
    // example by the next addColumn. Settings made through it that applyColumns passes on, such as
    // the visibility, show after its next run.
    return m_model->columns.last();
}

int DataGrid::columnCount() const
{
    return int(m_model->columns.size());
}
const DataGridColumn& DataGrid::column(int col) const
{
    return m_model->columns.at(col);
}

QStringList DataGrid::sumFooterFields() const
{
    // Callers hand this list to QueryModel::setSumFields, so it is to be asked for after the
    // footers are set.
    QStringList fields;
    for (const DataGridColumn& c : std::as_const(m_model->columns))
        if (c.footer == FooterKind::Sum)
            fields << c.field;
    return fields;
}

int DataGrid::columnIndex(const QString& field) const
{
    // Names are compared without regard to case, and the first match wins. The setters below
    // return without effect on -1.
    for (int i = 0; i < m_model->columns.size(); ++i)
        if (m_model->columns.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void DataGrid::setColumnTitle(const QString& field, const QString& title)
{
    const int c = columnIndex(field);
    if (c < 0)
        return;
    m_model->columns[c].title = title;
    emit m_model->headerDataChanged(Qt::Horizontal, c, c);
}

void DataGrid::setColumnVisible(const QString& field, bool visible)
{
    const int c = columnIndex(field);
    if (c < 0)
        return;
    m_model->columns[c].visible = visible;
    applyColumns();
}

void DataGrid::setColumnFooter(const QString& field, FooterKind kind, const QString& text)
{
    const int c = columnIndex(field);
    if (c < 0)
        return;
    m_model->columns[c].footer = kind;
    m_model->columns[c].footerText = text;
    setFooterVisible(true);
    m_footer->update();
}

void DataGrid::setColumnDisplayFormat(const QString& field, const QString& format)
{
    const int c = columnIndex(field);
    if (c < 0)
        return;
    m_model->columns[c].displayFormat = format;
    // Without rows the last index would be row -1, which is no valid range for the signal.
    if (m_model->rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0, c), m_model->index(m_model->rowCount() - 1, c));
    m_footer->update();
}

void DataGrid::moveColumn(int from, int to)
{
    const int n = columnCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    const int keep = currentSourceRow();
    // The sort column is remembered by its field, because its index shifts. With columns a, b, c
    // sorted by c, moving 2 to 0 changes the sort index from 2 to 0.
    const QString sortField = m_model->sortCol >= 0 ? m_model->columns.at(m_model->sortCol).field : QString();
    m_model->columns.move(from, to);
    m_model->sortCol = sortField.isEmpty() ? -1 : columnIndex(sortField);
    m_model->reset();
    applyColumns();
    restoreCurrent(keep);
}

namespace
{
// What a column without a set width must show whole, known from its field's type or name
// before any row is read: a date ("indate", "transdate", "birthday"), a date and time (a
// memory table's date field shows its stored form), a 13-digit barcode.
QString widestContent(const DataGridModel& model, int col)
{
    const QString field = model.columns.at(col).field.toLower();
    const int sc = model.sourceCols.value(col, -1);
    // Checked before the names, so a date field of a memory table gets room for the time as well.
    if (const MemTable* m = model.memTable(); m && sc >= 0 && m->fieldType(sc) == FieldType::DateTime)
        return QStringLiteral("0000-00-00 00:00:00");
    // "update" also ends in "date" but does not count as a date here.
    if ((field.endsWith(QLatin1String("date")) && !field.endsWith(QLatin1String("update"))) ||
        field == QLatin1String("birthday"))
        return QStringLiteral("0000-00-00");
    if (field.contains(QLatin1String("barcode")))
        return QString(13, QLatin1Char('0'));
    // Empty means that the title alone decides the width.
    return QString();
}
} // namespace

// Widths, visibility, frozen overlay and footer after the columns changed. A column without a
// set width gets one here, once: its title's, or what its content needs when that is wider.
void DataGrid::applyColumns()
{
    // Titles are measured in the header's font and contents in the grid's, as the two may differ.
    const QFontMetrics fm(m_view->horizontalHeader()->font());
    const QFontMetrics cells(font());
    bool anyFooter = false;
    for (int c = 0; c < m_model->columns.size(); ++c) {
        const DataGridColumn& col = m_model->columns.at(c);
        m_view->setColumnHidden(c, !col.visible);
        int w = col.width;
        if (w <= 0) {
            // A title 30 pixels wide gives 46, and one of 10 gives the least width of 40. If the
            // widest content takes 70 pixels, its 86 wins over both.
            w = qMax(40, fm.horizontalAdvance(col.title) + 16);
            if (const QString widest = widestContent(*m_model, c); !widest.isEmpty())
                w = qMax(w, cells.horizontalAdvance(widest) + 16);
        }
        m_view->setColumnWidth(c, w);
        // Stored, so that the next call takes it as a set width and saveLayout can write it.
        m_model->columns[c].width = w;
        anyFooter = anyFooter || col.footer != FooterKind::None;
    }
    // The footer is only ever shown here; hiding it is left to setFooterVisible.
    if (anyFooter)
        m_footer->show();
    m_view->horizontalHeader()->setSortIndicatorShown(m_model->sortCol >= 0);
    if (m_model->sortCol >= 0)
        m_view->horizontalHeader()->setSortIndicator(m_model->sortCol, m_model->sortOrder);
    // Last, because the overlay and the footer depend on the widths and visibility set above.
    m_view->refreshFrozen();
    m_footer->update();
}

void DataGrid::setReadOnly(bool readOnly)
{
    // The model's flag and the view's edit triggers are changed together, so that both agree on
    // whether a cell can be edited.
    m_readOnly = readOnly;
    m_model->readOnly = readOnly;
    m_view->setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                                     : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                           QAbstractItemView::AnyKeyPressed);
    m_view->refreshFrozen();
}

void DataGrid::setFrozenColumns(int count)
{
    m_frozen = qMax(0, count);
    m_view->setFrozenCount(m_frozen);
    m_footer->update();
}

void DataGrid::setRowNumbersVisible(bool visible)
{
    m_view->verticalHeader()->setVisible(visible);
    // The row numbers take up room at the left and shift the columns, so the overlay must be
    // placed anew.
    m_view->placeFrozen();
    m_footer->update();
}

bool DataGrid::rowNumbersVisible() const
{
    // isHidden() tells the setting itself; isVisible() would be false as long as the grid is not
    // on screen.
    return !m_view->verticalHeader()->isHidden();
}

void DataGrid::setFooterVisible(bool visible)
{
    m_footer->setVisible(visible);
}
bool DataGrid::footerVisible() const
{
    return !m_footer->isHidden();
}

void DataGrid::setFooterColor(const QColor& color)
{
    m_footer->color = color;
    m_footer->update();
}

void DataGrid::setFooterFont(const QFont& font)
{
    m_footer->setFont(font);
    m_footer->updateGeometry();
}

void DataGrid::setRowHeight(int pixels)
{
    // A header does not go below its minimum section size, so that is lowered first and never
    // raised. With a minimum of 24, a height of 18 lowers it to 18, while a height of 30 leaves it
    // at 24.
    m_view->verticalHeader()->setMinimumSectionSize(
        qMin(pixels, m_view->verticalHeader()->minimumSectionSize()));
    m_view->verticalHeader()->setDefaultSectionSize(pixels);
    m_view->refreshFrozen();
}

void DataGrid::setGridColor(const QColor& background)
{
    m_model->background = background;
    m_view->viewport()->update();
}

void DataGrid::setCellParamsHook(CellParamsHook hook)
{
    m_model->hook = std::move(hook);
    m_view->viewport()->update();
    // The frozen overlay paints its cells itself and needs its own repaint.
    m_view->frozenView()->viewport()->update();
}

void DataGrid::titleClicked(int col)
{
    if (!m_titleSorting || col < 0 || col >= columnCount())
        return;
    // The first click on a title sorts ascending, the next one descending, then ascending again. A
    // click on another title starts ascending.
    const Qt::SortOrder order = (m_model->sortCol == col && m_model->sortOrder == Qt::AscendingOrder)
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    sortByColumn(col, order);
}

void DataGrid::sortByColumn(int col, Qt::SortOrder order)
{
    if (auto* q = m_model->query()) {
        // The database orders the rows, by the grid's own column; a column the query lacks
        // leaves the order as it was.
        const bool valid = col >= 0 && col < columnCount();
        // A column outside the grid, as clearSort passes with -1, becomes an empty field name. If
        // the model refuses the sort, the marks stay unchanged, so the header's arrow keeps
        // matching the rows.
        if (!q->setSort(valid ? m_model->columns.at(col).field : QString(), order))
            return;
        m_model->sortCol = valid ? col : -1;
        m_model->sortOrder = order;
        applyColumns();
        return;
    }
    // Other sources are sorted by the grid's own row map. The source row is noted first, since its
    // view row changes with the new order.
    const int keep = currentSourceRow();
    m_model->sortCol = col;
    m_model->sortOrder = order;
    m_model->reset();
    applyColumns();
    restoreCurrent(keep);
}

void DataGrid::clearSort()
{
    sortByColumn(-1, Qt::AscendingOrder);
}
int DataGrid::sortColumn() const
{
    return m_model->sortCol;
}
Qt::SortOrder DataGrid::sortOrder() const
{
    return m_model->sortOrder;
}

int DataGrid::rowCount() const
{
    return m_model->rowCount();
}
int DataGrid::sourceRow(int viewRow) const
{
    return m_model->toSource(viewRow);
}
int DataGrid::viewRow(int sourceRow) const
{
    return m_model->toView(sourceRow);
}

int DataGrid::currentSourceRow() const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? sourceRow(i.row()) : -1;
}

void DataGrid::setCurrentSourceRow(int sourceRow)
{
    // A source row the view does not hold leaves the current row alone.
    const int v = viewRow(sourceRow);
    if (v < 0)
        return;
    int col = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : 0;
    // Steps right from a hidden column to the next visible one, and stops at the last column at
    // the latest.
    while (col < columnCount() - 1 && m_view->isColumnHidden(col))
        ++col;
    m_view->setCurrentIndex(m_model->index(v, col));
    m_view->scrollTo(m_model->index(v, col));
}

// After the rows were rebuilt: back to the row that was current, else to the source's own
// current row, else to the first row.
void DataGrid::restoreCurrent(int sourceRow)
{
    if (rowCount() == 0) {
        // With no row to choose, the listeners are told directly that nothing is current.
        emit currentRowChanged(-1);
        return;
    }
    // The current record of a MemTable takes precedence over the row the caller passed.
    if (auto* mt = m_model->memTable(); mt && mt->recNo() >= 0)
        sourceRow = mt->recNo();
    // Covers -1 as well as a row that is gone. It takes the first row as shown, which in a sorted
    // grid can be any source row.
    if (viewRow(sourceRow) < 0)
        sourceRow = this->sourceRow(0);
    // The old value is put back instead of false, because this can run inside another
    // synchronisation.
    const bool was = m_syncing;
    m_syncing = true;
    setCurrentSourceRow(sourceRow);
    m_syncing = was;
}

void DataGrid::syncFromSource(int sourceRow)
{
    // A change that began in the view comes back here through the table's signal and must stop.
    if (m_syncing || sourceRow < 0)
        return;
    m_syncing = true;
    setCurrentSourceRow(sourceRow);
    m_syncing = false;
}

void DataGrid::viewCurrentChanged()
{
    const int row = currentSourceRow();
    // Moves the table to the row chosen in the view. Comparing first avoids setting a record that
    // is already current.
    if (auto* mt = m_model->memTable(); mt && row >= 0 && mt->recNo() != row) {
        const bool was = m_syncing;
        m_syncing = true;
        mt->setRecNo(row);
        m_syncing = was;
    } else if (auto* rm = qobject_cast<RecordsetModel*>(m_model->source.data()); rm && row >= 0) {
        Recordset rs = rm->recordset(); // copies share the cursor
        rs.setRecNo(row);
    }
    // Sent last, so that a listener finds the source already on the new record. The row is -1 when
    // nothing is current.
    emit currentRowChanged(row);
}

QVariant DataGrid::value(int viewRow, const QString& field) const
{
    const int sc = m_model->resolve(field);
    const int sr = sourceRow(viewRow);
    if (!m_model->source || sc < 0 || sr < 0)
        return QVariant();
    // The edit role gives the raw value, not the formatted text. A missing source, field or row
    // gives an invalid QVariant.
    return m_model->source->data(m_model->source->index(sr, sc), Qt::EditRole);
}

QVariant DataGrid::currentValue(const QString& field) const
{
    const QModelIndex i = m_view->currentIndex();
    return i.isValid() ? value(i.row(), field) : QVariant();
}

QString DataGrid::displayText(int viewRow, int col) const
{
    return m_model->text(viewRow, col);
}

double DataGrid::columnSum(const QString& field) const
{
    const int sc = m_model->resolve(field);
    if (!m_model->source || sc < 0)
        return 0.0;
    if (auto* q = m_model->query())
        return q->sum(field); // over the whole result, by the database
    // Adds up the rows of the source, not those of the view.
    double s = 0.0;
    const int n = m_model->source->rowCount();
    for (int r = 0; r < n; ++r)
        s += variantNumber(m_model->source->data(m_model->source->index(r, sc), Qt::EditRole));
    // Money is rounded as money, anything else to 10 decimals, which removes binary remainders:
    // 0.1 + 0.2 gives 0.3 and not 0.30000000000000004.
    if (auto* mt = m_model->memTable(); mt && mt->fieldType(sc) == FieldType::Currency)
        return roundMoney(s);
    return roundDecimal(s, 10);
}

QString DataGrid::footerText(int col) const
{
    if (col < 0 || col >= columnCount())
        return QString();
    const DataGridColumn& c = m_model->columns.at(col);
    switch (c.footer) {
    case FooterKind::None:
        return QString();
    case FooterKind::Text:
        return c.footerText;
    case FooterKind::Count:
        // A pattern such as "0条记录" holds the place of the number; without one the bare count is
        // shown.
        return c.footerText.isEmpty() ? QString::number(rowCount()) : formatNumber(c.footerText, rowCount());
    case FooterKind::Sum: {
        const double s = columnSum(c.field);
        // The footer's own pattern comes first, then the column's display format, and with neither
        // the plain number is shown.
        const QString pattern = c.footerText.isEmpty() ? m_model->displayFormat(col) : c.footerText;
        return pattern.isEmpty() ? variantText(QVariant(s)) : formatNumber(pattern, s);
    }
    }
    return QString();
}

void DataGrid::saveLayout(IniFile& ini, const QString& section) const
{
    QStringList fields, widths;
    // Both lists follow the column order, so a width belongs to the field at the same position and
    // the field list doubles as the saved order.
    for (const DataGridColumn& c : m_model->columns) {
        fields << c.field;
        widths << QString::number(c.width);
    }
    // One write: a failed save leaves the old layout whole.
    ini.replaceSection(section, {{QStringLiteral("Columns"), fields.join(QLatin1Char(','))},
                                 {QStringLiteral("Widths"), widths.join(QLatin1Char(','))}});
}

void DataGrid::restoreLayout(const IniFile& ini, const QString& section, int parts)
{
    const QStringList fields = ini.readString(section, QStringLiteral("Columns"), QString())
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // With no saved layout the columns stay as they are.
    if (fields.isEmpty())
        return;
    // Empty parts are kept here, unlike in the field list, so that in "80,,120" the 120 still
    // belongs to the third field.
    const QStringList widths =
        ini.readString(section, QStringLiteral("Widths"), QString()).split(QLatin1Char(','));
    const int keep = currentSourceRow();
    const QString sortField = m_model->sortCol >= 0 ? m_model->columns.at(m_model->sortCol).field : QString();
    QVector<DataGridColumn>& cols = m_model->columns;
    if (parts & LayoutWidths) {
        for (int i = 0; i < fields.size() && i < widths.size(); ++i) {
            const int c = columnIndex(fields.at(i).trimmed());
            bool ok = false;
            const int w = widths.at(i).trimmed().toInt(&ok);
            // An unknown field, or a width that is no number or not above zero, is passed over and
            // the column keeps its width.
            if (c >= 0 && ok && w > 0)
                cols[c].width = w;
        }
    }
    if (parts & LayoutOrder) {
        // Saved fields first in their saved order; columns the file does not name keep
        // their relative order after them.
        QVector<DataGridColumn> ordered;
        // Guards against a field named twice in the file, which would double the column. With
        // columns a, b, c, d and the saved order c, a, the result is c, a, b, d.
        QVector<bool> taken(cols.size(), false);
        for (const QString& f : fields) {
            const int c = columnIndex(f.trimmed());
            if (c >= 0 && !taken.at(c)) {
                ordered.append(cols.at(c));
                taken[c] = true;
            }
        }
        for (int c = 0; c < cols.size(); ++c)
            if (!taken.at(c))
                ordered.append(cols.at(c));
        cols = ordered;
    }
    // The index is looked up again, as the sorted column may now stand elsewhere.
    m_model->sortCol = sortField.isEmpty() ? -1 : columnIndex(sortField);
    m_model->reset();
    applyColumns();
    restoreCurrent(keep);
}

GridTable DataGrid::exportTable() const
{
    GridTable t;
    QVector<int> cols;
    // Hidden columns are left out of the titles and the rows alike, so the two stay aligned.
    for (int c = 0; c < columnCount(); ++c)
        if (m_model->columns.at(c).visible) {
            cols << c;
            // A copy, because replace() changes the string in place.
            QString title = m_model->columns.at(c).title;
            t.titles << title.replace(QLatin1Char('|'), QLatin1Char(' '));
        }
    t.rows.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        QVector<GridCell> row;
        row.reserve(cols.size());
        // Each cell carries the raw value together with the text shown in the grid. All rows are
        // held in memory at once; exportRows hands them out one by one instead.
        for (int c : cols)
            row.append(GridCell{m_model->raw(r, c), m_model->text(r, c)});
        t.rows.append(row);
    }
    return t;
}

GridRows DataGrid::exportRows() const
{
    GridRows out;
    QVector<int> cols;
    for (int c = 0; c < columnCount(); ++c)
        if (m_model->columns.at(c).visible) {
            cols << c;
            QString title = m_model->columns.at(c).title;
            out.titles << title.replace(QLatin1Char('|'), QLatin1Char(' '));
        }
    out.rowCount = rowCount();
    const DataGridModel* model = m_model;
    if (QueryModel* q = m_model->query()) {
        // Nothing is read yet: the rows are fetched when forEach is called. It holds plain
        // pointers to the grid's model and the query model, so both must still exist at that time.
        out.forEach = [model, q, cols](const std::function<bool(const QVector<GridCell>&)>& row) {
            QVector<GridCell> cells;
            q->forEachRow([&](const QVariantList& values) {
                // The same vector is filled for each row, so a receiver that wants to keep a row
                // has to copy it.
                cells.clear();
                for (int c : cols) {
                    const int sc = model->sourceCols.value(c, -1);
                    // A grid column without a matching source column gives an empty value instead
                    // of shifting the others.
                    const QVariant v = sc >= 0 ? values.value(sc) : QVariant();
                    cells.append(GridCell{v, model->textOf(v, c)});
                }
                // The receiver's false is passed on to the query model as the request to stop; the
                // loop for other sources returns on it.
                return row(cells);
            });
        };
    } else {
        out.forEach = [model, cols](const std::function<bool(const QVector<GridCell>&)>& row) {
            QVector<GridCell> cells;
            for (int r = 0; r < model->rows(); ++r) {
                cells.clear();
                for (int c : cols)
                    cells.append(GridCell{model->raw(r, c), model->text(r, c)});
                if (!row(cells))
                    return;
            }
        };
    }
    return out;
}

Report DataGrid::printReport(const QString& title) const
{
    return printReport(title, nullptr);
}

Report DataGrid::printReport(const QString& title, std::shared_ptr<QueryGridDataset>* dataset) const
{
    QStringList footers;
    for (int c = 0; c < columnCount(); ++c)
        if (m_model->columns.at(c).visible)
            footers << (footerVisible() ? footerText(c) : QString());
    QueryModel* q = m_model->query();
    // Other sources are copied whole into the report.
    if (!q)
        return makeTableReport(title, exportTable(), footers);

    // A query model's rows are read while the report is laid out, never held by the grid.
    QStringList titles;
    QVector<QueryGridDataset::Column> columns;
    for (int c = 0; c < columnCount(); ++c)
        if (m_model->columns.at(c).visible) {
            QString t = m_model->columns.at(c).title;
            titles << t.replace(QLatin1Char('|'), QLatin1Char(' '));
            columns.append(
                {m_model->sourceCols.value(c, -1), m_model->displayFormat(c), m_model->isCheckBox(c)});
        }
    auto rows = std::make_shared<QueryGridDataset>(*q, columns);
    // Numbers right-aligned: a column is numeric when its first rows hold numbers.
    QList<bool> numeric;
    for (int i = 0; i < columns.size(); ++i) {
        // An empty result makes no column numeric.
        bool num = rows->rowCount() > 0;
        // Looks at 20 rows at most and stops at the first value that is no number. Nulls do not
        // count against a column, so one with only nulls in those rows is taken as numeric.
        for (int r = 0; r < qMin(20, rows->rowCount()) && num; ++r) {
            const QVariant v = rows->raw(r, i);
            num = v.isNull() || isNumericValue(v);
        }
        numeric << num;
    }
    // Lets print() attach its progress window to the rows; callers that pass null do without.
    if (dataset)
        *dataset = rows;
    return makeTableReport(title, titles, rows, numeric, footers);
}

void DataGrid::print(const QString& title)
{
    std::shared_ptr<QueryGridDataset> rows;
    const Report report = printReport(title, &rows);
    // rows stays null when the source is no query model. That report is complete already and needs
    // no progress window.
    if (!rows) {
        ReportPreview::showReport(report, this);
        return;
    }
    // A long list is laid out under a progress window; cancelling it shows no preview.
    ProgressDialog progress(this, QStringLiteral("打印"));
    progress.start(QStringLiteral("正在准备打印……"), rows->rowCount());
    // Must be set before the preview is created, as the rows are read during its construction.
    rows->setProgress(&progress);
    // Declared outside the try block, so that the preview is still there once the layout is done.
    std::unique_ptr<ReportPreview> preview;
    try {
        // Cancelling ends the layout by an exception out of this constructor, so no half-made
        // preview is left.
        preview = std::make_unique<ReportPreview>(report, this);
    } catch (const Cancelled&) {
        progress.finish();
        return;
    }
    // The preview keeps using the rows, so they are detached from the progress window before it is
    // finished.
    rows->setProgress(nullptr);
    progress.finish();
    preview->exec();
}

} // namespace tp
