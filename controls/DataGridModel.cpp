/*
 * Presents a source model to the table view with its own choice of columns and its own row order,
 * without moving anything in the source. Each grid column is paired with a source column by
 * sourceCols, and rows are translated by order (view to source) and inverse (source to view). A
 * query model skips both row tables, since its rows are shown in the order it delivers. Reset
 * resolves the columns first and builds the order second, because sorting needs the resolved
 * column. Reads and edits then pass through these mappings, and changes in the source come back
 * through sourceDataChanged.
 */
#include "DataGridModel.h"

#include "DisplayFormat.h"
#include "MemTable.h"
#include "QueryModel.h"
#include "Recordset.h"
#include "RecordsetModel.h"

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

MemTable* DataGridModel::memTable() const
{
    return qobject_cast<MemTable*>(source.data());
}
QueryModel* DataGridModel::query() const
{
    return qobject_cast<QueryModel*>(source.data());
}

int DataGridModel::rows() const
{
    if (query())
        return source->rowCount();
    return int(order.size());
}
int DataGridModel::toSource(int viewRow) const
{
    if (query())
        return viewRow >= 0 && viewRow < source->rowCount() ? viewRow : -1;
    // The default of -1 answers for a negative row or one past the end, so callers test for -1
    // instead of checking the range.
    return order.value(viewRow, -1);
}
int DataGridModel::toView(int sourceRow) const
{
    if (query())
        return sourceRow >= 0 && sourceRow < source->rowCount() ? sourceRow : -1;
    return inverse.value(sourceRow, -1);
}

int DataGridModel::resolve(const QString& field) const
{
    if (!source)
        return -1;
    if (auto* m = memTable())
        return m->fieldIndex(field);
    if (auto* r = qobject_cast<RecordsetModel*>(source.data()))
        return r->fieldColumn(field);
    if (auto* q = query())
        return q->fieldColumn(field);
    // For any other model the header text serves as the field name, the same text sourceFieldName
    // returns; the first match wins.
    for (int c = 0; c < source->columnCount(); ++c)
        if (source->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QString DataGridModel::sourceFieldName(int c) const
{
    if (auto* m = memTable())
        return m->fields().at(c).name;
    if (auto* r = qobject_cast<RecordsetModel*>(source.data()))
        return r->recordset().fieldName(c);
    if (auto* q = query())
        return q->fieldNames().at(c);
    return source->headerData(c, Qt::Horizontal).toString();
}

void DataGridModel::resolveColumns(bool autoColumns)
{
    // Without a source the existing columns stay, and each of them resolves to -1 below.
    if (autoColumns && source) {
        columns.clear();
        for (int c = 0; c < source->columnCount(); ++c) {
            DataGridColumn col;
            col.field = sourceFieldName(c);
            col.title = source->headerData(c, Qt::Horizontal).toString();
            columns.append(col);
        }
    }
    // One entry per column, -1 for a field that isn't found, so columns and sourceCols always
    // share an index. Code that changes columns must come through here again.
    sourceCols.clear();
    for (const DataGridColumn& c : columns)
        sourceCols.append(resolve(c.field));
}

void DataGridModel::rebuildOrder()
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
    // A sort column whose field isn't in the source leaves the rows in source order.
    if (sortCol >= 0 && sortCol < columns.size() && sourceCols.value(sortCol, -1) >= 0) {
        const int sc = sourceCols.at(sortCol);
        // The keys are read once per row, so the comparisons don't call the source model again and
        // again.
        QVector<QVariant> keys(n);
        for (int i = 0; i < n; ++i)
            keys[i] = source->data(source->index(i, sc), Qt::EditRole);
        const bool asc = sortOrder == Qt::AscendingOrder;
        // Rows with equal keys keep their source order in both directions, because descending
        // tests c > 0 rather than reversing the ascending result.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = compareValues(keys.at(a), keys.at(b));
            return asc ? c < 0 : c > 0;
        });
    }
    // Keys 30, 10, 20 ascending give order 1, 2, 0 and inverse 2, 0, 1: source row 0 is shown in
    // view row 2.
    inverse.fill(-1, n);
    for (int i = 0; i < n; ++i)
        inverse[order.at(i)] = i;
}

void DataGridModel::reset(bool autoColumns)
{
    // Columns and rows may both change here, so everything up to endResetModel lies inside one
    // reset and views drop their old indexes.
    beginResetModel();
    resolveColumns(autoColumns);
    if (auto* q = query()) {
        // The query model's order is the one shown.
        sortCol = -1;
        // An unsorted query, or one sorted by a field the grid doesn't show, leaves sortCol at -1.
        for (int c = 0; c < columns.size() && !q->sortField().isEmpty(); ++c)
            if (columns.at(c).field.compare(q->sortField(), Qt::CaseInsensitive) == 0)
                sortCol = c;
        sortOrder = q->sortOrder();
    }
    rebuildOrder();
    endResetModel();
}

QString DataGridModel::displayFormat(int col) const
{
    const DataGridColumn& c = columns.at(col);
    if (!c.displayFormat.isEmpty())
        return c.displayFormat;
    // The column's own format wins; the money default needs a memory table and a resolved field.
    const int sc = sourceCols.at(col);
    if (auto* m = memTable(); m && sc >= 0 && m->fieldType(sc) == FieldType::Currency)
        return QStringLiteral("￥0.00");
    return QString();
}

bool DataGridModel::isCheckBox(int col) const
{
    if (columns.at(col).checkBox)
        return true;
    const int sc = sourceCols.at(col);
    auto* m = memTable();
    return m && sc >= 0 && m->fieldType(sc) == FieldType::Boolean;
}

QVariant DataGridModel::raw(int viewRow, int col) const
{
    const int sc = sourceCols.value(col, -1);
    const int sr = toSource(viewRow);
    if (!source || sc < 0 || sr < 0)
        return QVariant();
    // The edit role fetches the value itself, so sorting, alignment and formatting work on it and
    // not on the source's display text.
    return source->data(source->index(sr, sc), Qt::EditRole);
}

QString DataGridModel::cellText(const QVariant& value, const QString& format, bool checkBox)
{
    if (checkBox)
        return variantFlag(value) ? QStringLiteral("√") : QString();
    return formatValue(format, value);
}

CellParams DataGridModel::params(int viewRow, int col) const
{
    CellParams p;
    p.background = background;
    p.foreground = QColor(Qt::black);
    p.font = m_grid->font();
    // The hook gets the source row, so its answer doesn't depend on the sorting. It runs anew for
    // the background, foreground and font of a cell, so it should be quick.
    if (hook)
        hook(toSource(viewRow), columns.at(col).field, p);
    return p;
}

QVariant DataGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows())
        return QVariant();
    const int r = index.row(), c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // A check box column has no display text, otherwise the text would stand beside the box.
        return isCheckBox(c) ? QVariant() : QVariant(text(r, c));
    case Qt::EditRole:
        return raw(r, c);
    case Qt::CheckStateRole:
        if (isCheckBox(c))
            return variantFlag(raw(r, c)) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole: {
        const QVariant v = raw(r, c);
        // Alignment follows the value in each cell, not the column.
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

bool DataGridModel::editable(int col) const
{
    const int sc = sourceCols.value(col, -1);
    // The source is asked about its row 0 only, and that answer holds for the whole column. The
    // test of sc comes first, which also keeps columns.at within range.
    return !readOnly && source && sc >= 0 && !columns.at(col).readOnly &&
           (source->flags(source->index(0, sc)) & Qt::ItemIsEditable);
}

Qt::ItemFlags DataGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // A check box is toggled in place, so it gets the checkable flag instead of the one that opens
    // an editor.
    if (editable(index.column()))
        f |= isCheckBox(index.column()) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

bool DataGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !editable(index.column()))
        return false;
    const int sc = sourceCols.at(index.column());
    const QModelIndex si = source->index(toSource(index.row()), sc);
    // The check state becomes a plain true or false, stored under the edit role. No dataChanged is
    // emitted here; that is left to the source's own signal.
    if (role == Qt::CheckStateRole && isCheckBox(index.column()))
        return source->setData(si, value.toInt() == Qt::Checked, Qt::EditRole);
    if (role == Qt::EditRole)
        return source->setData(si, value, Qt::EditRole);
    return false;
}

QVariant DataGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        if (orientation == Qt::Horizontal && section >= 0 && section < columns.size()) {
            QString t = columns.at(section).title;
            return t.replace(QLatin1Char('|'), QLatin1Char('\n'));
        }
        // Row numbers count view rows from 1, so they stay in sequence after sorting.
        if (orientation == Qt::Vertical)
            return section + 1;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void DataGridModel::sourceDataChanged(const QModelIndex& tl, const QModelIndex& br)
{
    if (query()) {
        emit dataChanged(index(tl.row(), 0), index(br.row(), columnCount() - 1));
        return;
    }
    if (sortCol >= 0) {
        const int sc = sourceCols.value(sortCol, -1);
        // Only a change that touches the sort column can move rows; others just repaint below.
        if (sc >= tl.column() && sc <= br.column()) {
            emit layoutAboutToBeChanged();
            const QModelIndexList old = persistentIndexList();
            QVector<int> oldSource;
            // Persistent indexes, such as the selection, must stay with their record, so their
            // source rows are noted before the order is rebuilt.
            for (const QModelIndex& i : old)
                oldSource.append(order.value(i.row(), -1));
            rebuildOrder();
            QModelIndexList now;
            // With keys 30, 10, 20, an index in view row 0 belongs to source row 1. If that key
            // becomes 40, inverse is 1, 2, 0 and the index moves to view row 2.
            for (int k = 0; k < old.size(); ++k)
                now.append(oldSource.at(k) >= 0 ? index(inverse.at(oldSource.at(k)), old.at(k).column())
                                                : QModelIndex());
            changePersistentIndexList(old, now);
            emit layoutChanged();
            return;
        }
    }
    // Neighbouring source rows can lie far apart in the view, so each is signalled alone, and
    // across all columns because the hook may colour the whole row by the changed field.
    for (int r = tl.row(); r <= br.row(); ++r) {
        const int v = inverse.value(r, -1);
        if (v >= 0)
            emit dataChanged(index(v, 0), index(v, columnCount() - 1));
    }
}

} // namespace tp
