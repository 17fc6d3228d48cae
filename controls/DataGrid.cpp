#include "DataGrid.h"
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

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace tp
{

namespace
{
int compareValues(const QVariant& a, const QVariant& b)
{
    // Null sorts first; numbers by value; anything else as text.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if ((isNumericValue(a) || a.typeId() == QMetaType::Bool) &&
        (isNumericValue(b) || b.typeId() == QMetaType::Bool)) {
        const double x = variantNumber(a), y = variantNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(variantText(a), variantText(b), Qt::CaseInsensitive);
}
} // namespace

// The grid's own model: the grid's columns over the source's fields, rows in sort order.
class DataGridModel : public QAbstractTableModel
{
public:
    explicit DataGridModel(DataGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    QPointer<QAbstractItemModel> source;
    QVector<DataGridColumn> columns;
    QVector<int> sourceCols; // per grid column, -1 when the source lacks the field
    QVector<int> order;      // view row -> source row (a query model orders its own rows)
    QVector<int> inverse;    // source row -> view row
    int sortCol = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    bool readOnly = true;
    DataGrid::CellParamsHook hook;
    QColor background = Qt::white;

    MemTable* memTable() const { return qobject_cast<MemTable*>(source.data()); }
    QueryModel* query() const { return qobject_cast<QueryModel*>(source.data()); }

    // Rows shown; a query model's rows are shown in its own order, the others in `order`.
    int rows() const
    {
        if (query())
            return source->rowCount();
        return int(order.size());
    }
    int toSource(int viewRow) const
    {
        if (query())
            return viewRow >= 0 && viewRow < source->rowCount() ? viewRow : -1;
        return order.value(viewRow, -1);
    }
    int toView(int sourceRow) const
    {
        if (query())
            return sourceRow >= 0 && sourceRow < source->rowCount() ? sourceRow : -1;
        return inverse.value(sourceRow, -1);
    }

    int resolve(const QString& field) const
    {
        if (!source)
            return -1;
        if (auto* m = memTable())
            return m->fieldIndex(field);
        if (auto* r = qobject_cast<RecordsetModel*>(source.data()))
            return r->fieldColumn(field);
        if (auto* q = query())
            return q->fieldColumn(field);
        for (int c = 0; c < source->columnCount(); ++c)
            if (source->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }

    QString sourceFieldName(int c) const
    {
        if (auto* m = memTable())
            return m->fields().at(c).name;
        if (auto* r = qobject_cast<RecordsetModel*>(source.data()))
            return r->recordset().fieldName(c);
        if (auto* q = query())
            return q->fieldNames().at(c);
        return source->headerData(c, Qt::Horizontal).toString();
    }

    // Columns as defined, or every source field when none are.
    void resolveColumns(bool autoColumns)
    {
        if (autoColumns && source) {
            columns.clear();
            for (int c = 0; c < source->columnCount(); ++c) {
                DataGridColumn col;
                col.field = sourceFieldName(c);
                col.title = source->headerData(c, Qt::Horizontal).toString();
                columns.append(col);
            }
        }
        sourceCols.clear();
        for (const DataGridColumn& c : columns)
            sourceCols.append(resolve(c.field));
    }

    void rebuildOrder()
    {
        if (query()) {
            order.clear();
            inverse.clear();
            return;
        }
        const int n = source ? source->rowCount() : 0;
        order.resize(n);
        for (int i = 0; i < n; ++i)
            order[i] = i;
        if (sortCol >= 0 && sortCol < columns.size() && sourceCols.value(sortCol, -1) >= 0) {
            const int sc = sourceCols.at(sortCol);
            QVector<QVariant> keys(n);
            for (int i = 0; i < n; ++i)
                keys[i] = source->data(source->index(i, sc), Qt::EditRole);
            const bool asc = sortOrder == Qt::AscendingOrder;
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                const int c = compareValues(keys.at(a), keys.at(b));
                return asc ? c < 0 : c > 0;
            });
        }
        inverse.fill(-1, n);
        for (int i = 0; i < n; ++i)
            inverse[order.at(i)] = i;
    }

    void reset(bool autoColumns = false)
    {
        beginResetModel();
        resolveColumns(autoColumns);
        if (auto* q = query()) {
            // The query model's order is the one shown.
            sortCol = -1;
            for (int c = 0; c < columns.size() && !q->sortField().isEmpty(); ++c)
                if (columns.at(c).field.compare(q->sortField(), Qt::CaseInsensitive) == 0)
                    sortCol = c;
            sortOrder = q->sortOrder();
        }
        rebuildOrder();
        endResetModel();
    }

    QString displayFormat(int col) const
    {
        const DataGridColumn& c = columns.at(col);
        if (!c.displayFormat.isEmpty())
            return c.displayFormat;
        const int sc = sourceCols.at(col);
        if (auto* m = memTable(); m && sc >= 0 && m->fieldType(sc) == FieldType::Currency)
            return QStringLiteral("￥0.00");
        return QString();
    }

    bool isCheckBox(int col) const
    {
        if (columns.at(col).checkBox)
            return true;
        const int sc = sourceCols.at(col);
        auto* m = memTable();
        return m && sc >= 0 && m->fieldType(sc) == FieldType::Boolean;
    }

    QVariant raw(int viewRow, int col) const
    {
        const int sc = sourceCols.value(col, -1);
        const int sr = toSource(viewRow);
        if (!source || sc < 0 || sr < 0)
            return QVariant();
        return source->data(source->index(sr, sc), Qt::EditRole);
    }

    QString text(int viewRow, int col) const { return textOf(raw(viewRow, col), col); }
    // A stored value as column `col` shows it.
    QString textOf(const QVariant& value, int col) const
    {
        return cellText(value, displayFormat(col), isCheckBox(col));
    }
    static QString cellText(const QVariant& value, const QString& format, bool checkBox)
    {
        if (checkBox)
            return variantFlag(value) ? QStringLiteral("√") : QString();
        return formatValue(format, value);
    }

    CellParams params(int viewRow, int col) const
    {
        CellParams p;
        p.background = background;
        p.foreground = QColor(Qt::black);
        p.font = m_grid->font();
        if (hook)
            hook(toSource(viewRow), columns.at(col).field, p);
        return p;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : rows();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rows())
            return QVariant();
        const int r = index.row(), c = index.column();
        switch (role) {
        case Qt::DisplayRole:
            return isCheckBox(c) ? QVariant() : QVariant(text(r, c));
        case Qt::EditRole:
            return raw(r, c);
        case Qt::CheckStateRole:
            if (isCheckBox(c))
                return variantFlag(raw(r, c)) ? Qt::Checked : Qt::Unchecked;
            return QVariant();
        case Qt::TextAlignmentRole: {
            const QVariant v = raw(r, c);
            return int((isNumericValue(v) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        }
        case Qt::BackgroundRole:
            return params(r, c).background;
        case Qt::ForegroundRole:
            return params(r, c).foreground;
        case Qt::FontRole:
            return params(r, c).font;
        default:
            return QVariant();
        }
    }

    bool editable(int col) const
    {
        const int sc = sourceCols.value(col, -1);
        return !readOnly && source && sc >= 0 && !columns.at(col).readOnly &&
               (source->flags(source->index(0, sc)) & Qt::ItemIsEditable);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (editable(index.column()))
            f |= isCheckBox(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
        return f;
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || !editable(index.column()))
            return false;
        const int sc = sourceCols.at(index.column());
        const QModelIndex si = source->index(toSource(index.row()), sc);
        if (role == Qt::CheckStateRole && isCheckBox(index.column()))
            return source->setData(si, value.toInt() == Qt::Checked, Qt::EditRole);
        if (role == Qt::EditRole)
            return source->setData(si, value, Qt::EditRole);
        return false;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role == Qt::DisplayRole) {
            if (orientation == Qt::Horizontal && section >= 0 && section < columns.size()) {
                QString t = columns.at(section).title;
                return t.replace(QLatin1Char('|'), QLatin1Char('\n'));
            }
            if (orientation == Qt::Vertical)
                return section + 1;
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // A source row changed: its cells and, when sorted by a changed value, the order.
    void sourceDataChanged(const QModelIndex& tl, const QModelIndex& br)
    {
        if (query()) {
            emit dataChanged(index(tl.row(), 0), index(br.row(), columnCount() - 1));
            return;
        }
        if (sortCol >= 0) {
            const int sc = sourceCols.value(sortCol, -1);
            if (sc >= tl.column() && sc <= br.column()) {
                emit layoutAboutToBeChanged();
                const QModelIndexList old = persistentIndexList();
                QVector<int> oldSource;
                for (const QModelIndex& i : old)
                    oldSource.append(order.value(i.row(), -1));
                rebuildOrder();
                QModelIndexList now;
                for (int k = 0; k < old.size(); ++k)
                    now.append(oldSource.at(k) >= 0 ? index(inverse.at(oldSource.at(k)), old.at(k).column())
                                                    : QModelIndex());
                changePersistentIndexList(old, now);
                emit layoutChanged();
                return;
            }
        }
        for (int r = tl.row(); r <= br.row(); ++r) {
            const int v = inverse.value(r, -1);
            if (v >= 0)
                emit dataChanged(index(v, 0), index(v, columnCount() - 1));
        }
    }

private:
    DataGrid* m_grid;
};

// A printed list over a query model: its own reader of the same query (so printing never
// disturbs the pages the view holds), the rows formatted as the grid's columns show them.
class QueryGridDataset : public ReportDataset
{
public:
    struct Column {
        int sourceCol;
        QString format;
        bool checkBox;
    };

    QueryGridDataset(const QueryModel& source, QVector<Column> columns)
        : m_model(source.connection()), m_columns(std::move(columns))
    {
        m_model.shareQuery(source);
        m_model.setPageSize(500);
        m_model.setMaxPages(3);
    }

    void setProgress(Progress* progress) { m_progress = progress; }
    QVariant raw(int row, int i) const { return m_model.rowValues(row).value(m_columns.at(i).sourceCol); }

    int rowCount() const override { return m_model.rowCount(); }
    QStringList fieldNames() const override
    {
        QStringList names;
        for (int i = 0; i < m_columns.size(); ++i)
            names << QStringLiteral("c%1").arg(i);
        return names;
    }
    QVariant value(int row, const QString& field) const override
    {
        bool ok = false;
        const int i = field.mid(1).toInt(&ok);
        if (!ok || i < 0 || i >= m_columns.size() || row < 0 || row >= rowCount())
            return QVariant();
        if (m_progress && row / 500 != m_lastPage) {
            m_lastPage = row / 500;
            if (!m_progress->advance(row))
                throw Cancelled();
        }
        const Column& c = m_columns.at(i);
        return DataGridModel::cellText(c.sourceCol >= 0 ? raw(row, i) : QVariant(), c.format, c.checkBox);
    }

private:
    QueryModel m_model;
    QVector<Column> m_columns;
    Progress* m_progress = nullptr;
    mutable int m_lastPage = -1;
};

// The grid's table view; carries a second view over the frozen leading columns.
class DataGridView : public QTableView
{
public:
    explicit DataGridView(QWidget* parent) : QTableView(parent)
    {
        m_frozen = new QTableView(this);
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->verticalHeader()->hide();
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollMode(ScrollPerPixel);
        m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        m_frozen->horizontalHeader()->setHighlightSections(false);
        m_frozen->hide();
        viewport()->stackUnder(m_frozen);
        setHorizontalScrollMode(ScrollPerPixel);
        setVerticalScrollMode(ScrollPerPixel);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (logical < m_count)
                m_frozen->setColumnWidth(logical, size);
            placeFrozen();
        });
        connect(verticalHeader(), &QHeaderView::sectionResized, this,
                [this](int logical, int, int size) { m_frozen->setRowHeight(logical, size); });
        connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
                &QAbstractSlider::setValue);
        connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
                &QAbstractSlider::setValue);
    }

    QTableView* frozenView() const { return m_frozen; }

    void setModelBoth(QAbstractItemModel* model)
    {
        setModel(model);
        m_frozen->setModel(model);
        m_frozen->setSelectionModel(selectionModel());
    }

    void setFrozenCount(int n)
    {
        m_count = n;
        refreshFrozen();
    }

    // Shows the frozen columns of the main view in the overlay, with the same looks.
    void refreshFrozen()
    {
        const int cols = model() ? model()->columnCount() : 0;
        int shown = 0;
        for (int c = 0; c < cols; ++c) {
            const bool frozen = c < m_count && !isColumnHidden(c);
            m_frozen->setColumnHidden(c, !frozen);
            if (frozen) {
                m_frozen->setColumnWidth(c, columnWidth(c));
                ++shown;
            }
        }
        m_frozen->setSelectionBehavior(selectionBehavior());
        m_frozen->setSelectionMode(selectionMode());
        m_frozen->setEditTriggers(editTriggers());
        m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        m_frozen->setStyleSheet(styleSheet());
        m_frozen->setVisible(shown > 0);
        placeFrozen();
    }

    int frozenWidth() const
    {
        int w = 0;
        for (int c = 0; c < m_count && model() && c < model()->columnCount(); ++c)
            if (!isColumnHidden(c))
                w += columnWidth(c);
        return w;
    }

    void placeFrozen()
    {
        const int vh = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
        m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
        m_frozen->setGeometry(vh + frameWidth(), frameWidth(), frozenWidth(),
                              viewport()->height() + horizontalHeader()->height());
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QTableView::resizeEvent(e);
        placeFrozen();
    }
    void updateGeometries() override
    {
        QTableView::updateGeometries();
        if (m_frozen)
            placeFrozen();
    }
    // Keeps the current cell from hiding under the frozen columns.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        const QModelIndex current = QTableView::moveCursor(action, modifiers);
        if (action == MoveLeft && current.column() >= m_count &&
            visualRect(current).topLeft().x() < frozenWidth()) {
            const int newValue =
                horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozenWidth();
            horizontalScrollBar()->setValue(newValue);
        }
        return current;
    }

private:
    QTableView* m_frozen = nullptr;
    int m_count = 0;
};

// The footer row under the table, its cells lined up with the columns.
class DataGridFooter : public QWidget
{
public:
    explicit DataGridFooter(DataGrid* grid) : QWidget(grid), m_grid(grid)
    {
        QFont f = font();
        f.setBold(true);
        setFont(f);
    }

    QColor color = QColor(Qt::yellow);

    QSize sizeHint() const override { return QSize(100, fontMetrics().height() + 8); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), color);
        auto* view = static_cast<DataGridView*>(m_grid->view());
        QHeaderView* h = view->horizontalHeader();
        const int left =
            view->frameWidth() + (view->verticalHeader()->isVisible() ? view->verticalHeader()->width() : 0);
        const int right = width() - view->frameWidth() -
                          (view->verticalScrollBar()->isVisible() ? view->verticalScrollBar()->width() : 0);
        p.setPen(palette().color(QPalette::Mid));
        auto cell = [&](int col, int x) {
            const int w = h->sectionSize(col);
            const QRect r(x, 0, w, height() - 1);
            p.fillRect(r, color);
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r.adjusted(0, 0, -1, 0));
            p.setPen(Qt::black);
            const bool right = m_grid->column(col).footer == FooterKind::Sum;
            p.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignVCenter | (right ? Qt::AlignRight : Qt::AlignLeft),
                       m_grid->footerText(col));
        };
        const int frozen = m_grid->frozenColumns();
        p.save();
        p.setClipRect(QRect(left, 0, qMax(0, right - left), height()));
        for (int c = 0; c < m_grid->columnCount(); ++c)
            if (!view->isColumnHidden(c) && c >= frozen)
                cell(c, left + h->sectionViewportPosition(c));
        int x = left;
        for (int c = 0; c < frozen && c < m_grid->columnCount(); ++c)
            if (!view->isColumnHidden(c)) {
                cell(c, x);
                x += h->sectionSize(c);
            }
        p.restore();
    }

private:
    DataGrid* m_grid;
};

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

    auto repaintFooter = [this] { m_footer->update(); };
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int logical, int, int size) {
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
    connect(m_view->frozenView()->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &DataGrid::titleClicked);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int oldVisual, int newVisual) {
                // The grid keeps visual and model order the same; a dragged title moves the column.
                QHeaderView* h = m_view->horizontalHeader();
                h->blockSignals(true);
                h->moveSection(newVisual, oldVisual);
                h->blockSignals(false);
                moveColumn(oldVisual, newVisual);
            });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DataGrid::viewCurrentChanged);
    connect(m_view, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit rowDoubleClicked(sourceRow(i.row())); });
    connect(m_view->frozenView(), &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& i) { emit rowDoubleClicked(sourceRow(i.row())); });
}

DataGrid::~DataGrid()
{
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
    for (const auto& c : m_sourceLinks)
        disconnect(c);
    m_sourceLinks.clear();
    m_model->source = model;
    const bool autoColumns = m_model->columns.isEmpty() || m_model->property("autoColumns").toBool();
    m_model->setProperty("autoColumns", autoColumns);
    if (model) {
        auto rebuild = [this] {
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
            restoreCurrent(-1);
        });
        m_sourceLinks << connect(model, &QAbstractItemModel::rowsInserted, this, rebuild);
        m_sourceLinks << connect(model, &QAbstractItemModel::rowsRemoved, this,
                                 [this](const QModelIndex&, int first, int) {
                                     const int was = currentSourceRow();
                                     m_model->reset();
                                     applyColumns();
                                     restoreCurrent(was > first ? was - 1 : was);
                                 });
        m_sourceLinks << connect(model, &QAbstractItemModel::layoutChanged, this, rebuild);
        if (auto* mt = qobject_cast<MemTable*>(model))
            m_sourceLinks << connect(mt, &MemTable::currentRowChanged, this, &DataGrid::syncFromSource);
    }
    m_model->reset(autoColumns);
    applyColumns();
    restoreCurrent(-1);
}

void DataGrid::setColumns(const QVector<DataGridColumn>& columns)
{
    m_model->setProperty("autoColumns", columns.isEmpty());
    m_model->columns = columns;
    m_model->sortCol = -1;
    m_model->reset(columns.isEmpty());
    applyColumns();
    restoreCurrent(-1);
}

DataGridColumn& DataGrid::addColumn(const QString& field, const QString& title, int width)
{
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

int DataGrid::columnIndex(const QString& field) const
{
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
    const QString sortField = m_model->sortCol >= 0 ? m_model->columns.at(m_model->sortCol).field : QString();
    m_model->columns.move(from, to);
    m_model->sortCol = sortField.isEmpty() ? -1 : columnIndex(sortField);
    m_model->reset();
    applyColumns();
    restoreCurrent(keep);
}

// Widths, visibility, frozen overlay and footer after the columns changed.
void DataGrid::applyColumns()
{
    const QFontMetrics fm(m_view->horizontalHeader()->font());
    bool anyFooter = false;
    for (int c = 0; c < m_model->columns.size(); ++c) {
        const DataGridColumn& col = m_model->columns.at(c);
        m_view->setColumnHidden(c, !col.visible);
        const int w = col.width > 0 ? col.width : qMax(40, fm.horizontalAdvance(col.title) + 16);
        m_view->setColumnWidth(c, w);
        m_model->columns[c].width = w;
        anyFooter = anyFooter || col.footer != FooterKind::None;
    }
    if (anyFooter)
        m_footer->show();
    m_view->horizontalHeader()->setSortIndicatorShown(m_model->sortCol >= 0);
    if (m_model->sortCol >= 0)
        m_view->horizontalHeader()->setSortIndicator(m_model->sortCol, m_model->sortOrder);
    m_view->refreshFrozen();
    m_footer->update();
}

void DataGrid::setReadOnly(bool readOnly)
{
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
    m_view->placeFrozen();
    m_footer->update();
}

bool DataGrid::rowNumbersVisible() const
{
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
    m_view->frozenView()->viewport()->update();
}

void DataGrid::titleClicked(int col)
{
    if (!m_titleSorting || col < 0 || col >= columnCount())
        return;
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
        if (!q->setSort(valid ? m_model->columns.at(col).field : QString(), order))
            return;
        m_model->sortCol = valid ? col : -1;
        m_model->sortOrder = order;
        applyColumns();
        return;
    }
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
    const int v = viewRow(sourceRow);
    if (v < 0)
        return;
    int col = m_view->currentIndex().isValid() ? m_view->currentIndex().column() : 0;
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
        emit currentRowChanged(-1);
        return;
    }
    if (auto* mt = m_model->memTable(); mt && mt->recNo() >= 0)
        sourceRow = mt->recNo();
    if (viewRow(sourceRow) < 0)
        sourceRow = this->sourceRow(0);
    const bool was = m_syncing;
    m_syncing = true;
    setCurrentSourceRow(sourceRow);
    m_syncing = was;
}

void DataGrid::syncFromSource(int sourceRow)
{
    if (m_syncing || sourceRow < 0)
        return;
    m_syncing = true;
    setCurrentSourceRow(sourceRow);
    m_syncing = false;
}

void DataGrid::viewCurrentChanged()
{
    const int row = currentSourceRow();
    if (auto* mt = m_model->memTable(); mt && row >= 0 && mt->recNo() != row) {
        const bool was = m_syncing;
        m_syncing = true;
        mt->setRecNo(row);
        m_syncing = was;
    } else if (auto* rm = qobject_cast<RecordsetModel*>(m_model->source.data()); rm && row >= 0) {
        Recordset rs = rm->recordset(); // copies share the cursor
        rs.setRecNo(row);
    }
    emit currentRowChanged(row);
}

QVariant DataGrid::value(int viewRow, const QString& field) const
{
    const int sc = m_model->resolve(field);
    const int sr = sourceRow(viewRow);
    if (!m_model->source || sc < 0 || sr < 0)
        return QVariant();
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
    double s = 0.0;
    const int n = m_model->source->rowCount();
    for (int r = 0; r < n; ++r)
        s += variantNumber(m_model->source->data(m_model->source->index(r, sc), Qt::EditRole));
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
        return c.footerText.isEmpty() ? QString::number(rowCount()) : formatNumber(c.footerText, rowCount());
    case FooterKind::Sum: {
        const double s = columnSum(c.field);
        const QString pattern = c.footerText.isEmpty() ? m_model->displayFormat(col) : c.footerText;
        return pattern.isEmpty() ? variantText(QVariant(s)) : formatNumber(pattern, s);
    }
    }
    return QString();
}

void DataGrid::saveLayout(IniFile& ini, const QString& section) const
{
    QStringList fields, widths;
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
    if (fields.isEmpty())
        return;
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
            if (c >= 0 && ok && w > 0)
                cols[c].width = w;
        }
    }
    if (parts & LayoutOrder) {
        // Saved fields first in their saved order; columns the file does not name keep
        // their relative order after them.
        QVector<DataGridColumn> ordered;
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
    m_model->sortCol = sortField.isEmpty() ? -1 : columnIndex(sortField);
    m_model->reset();
    applyColumns();
    restoreCurrent(keep);
}

GridTable DataGrid::exportTable() const
{
    GridTable t;
    QVector<int> cols;
    for (int c = 0; c < columnCount(); ++c)
        if (m_model->columns.at(c).visible) {
            cols << c;
            QString title = m_model->columns.at(c).title;
            t.titles << title.replace(QLatin1Char('|'), QLatin1Char(' '));
        }
    t.rows.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r) {
        QVector<GridCell> row;
        row.reserve(cols.size());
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
        out.forEach = [model, q, cols](const std::function<bool(const QVector<GridCell>&)>& row) {
            QVector<GridCell> cells;
            q->forEachRow([&](const QVariantList& values) {
                cells.clear();
                for (int c : cols) {
                    const int sc = model->sourceCols.value(c, -1);
                    const QVariant v = sc >= 0 ? values.value(sc) : QVariant();
                    cells.append(GridCell{v, model->textOf(v, c)});
                }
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
    QList<int> widths;
    for (int c = 0; c < columnCount(); ++c)
        if (m_model->columns.at(c).visible) {
            footers << (footerVisible() ? footerText(c) : QString());
            widths << view()->columnWidth(c);
        }
    QueryModel* q = m_model->query();
    if (!q)
        return makeTableReport(title, exportTable(), footers, widths);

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
        bool num = rows->rowCount() > 0;
        for (int r = 0; r < qMin(20, rows->rowCount()) && num; ++r) {
            const QVariant v = rows->raw(r, i);
            num = v.isNull() || isNumericValue(v);
        }
        numeric << num;
    }
    if (dataset)
        *dataset = rows;
    return makeTableReport(title, titles, rows, numeric, footers, widths);
}

void DataGrid::print(const QString& title)
{
    std::shared_ptr<QueryGridDataset> rows;
    const Report report = printReport(title, &rows);
    if (!rows) {
        ReportPreview::showReport(report, this);
        return;
    }
    // A long list is laid out under a progress window; cancelling it shows no preview.
    ProgressDialog progress(this, QStringLiteral("打印"));
    progress.start(QStringLiteral("正在准备打印……"), rows->rowCount());
    rows->setProgress(&progress);
    std::unique_ptr<ReportPreview> preview;
    try {
        preview = std::make_unique<ReportPreview>(report, this);
    } catch (const Cancelled&) {
        progress.finish();
        return;
    }
    rows->setProgress(nullptr);
    progress.finish();
    preview->exec();
}

} // namespace tp
