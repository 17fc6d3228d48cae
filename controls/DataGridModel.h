#pragma once

#include "DataGrid.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace tp
{

class MemTable;
class QueryModel;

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

    MemTable* memTable() const;
    QueryModel* query() const;

    // Rows shown; a query model's rows are shown in its own order, the others in `order`.
    int rows() const;
    int toSource(int viewRow) const;
    int toView(int sourceRow) const;

    int resolve(const QString& field) const;
    QString sourceFieldName(int c) const;

    // Columns as defined, or every source field when none are.
    void resolveColumns(bool autoColumns);
    void rebuildOrder();
    void reset(bool autoColumns = false);

    QString displayFormat(int col) const;
    bool isCheckBox(int col) const;

    QVariant raw(int viewRow, int col) const;
    QString text(int viewRow, int col) const { return textOf(raw(viewRow, col), col); }
    // A stored value as column `col` shows it.
    QString textOf(const QVariant& value, int col) const
    {
        return cellText(value, displayFormat(col), isCheckBox(col));
    }
    static QString cellText(const QVariant& value, const QString& format, bool checkBox);

    CellParams params(int viewRow, int col) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : rows();
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    bool editable(int col) const;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A source row changed: its cells and, when sorted by a changed value, the order.
    void sourceDataChanged(const QModelIndex& tl, const QModelIndex& br);

private:
    DataGrid* m_grid;
};

} // namespace tp
