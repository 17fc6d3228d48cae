/*
 * Keeps typed rows in memory and serves them to Qt views as a flat item model. Values written
 * through setRows, setValue or setData pass through coerce, so a cell holds either Null or its
 * field's type. The cursor is the pair m_current and m_eof: after a change of rows both are
 * brought back in step and currentRowChanged tells listeners. Fields have to be set before rows
 * are added, since each row holds one value per field.
 */
#include "MemTable.h"

#include "Connection.h"
#include "Recordset.h"

#include <stdexcept>

namespace tp
{

MemTable::MemTable(QObject* parent) : QAbstractTableModel(parent) {}

void MemTable::setFields(const QVector<FieldDef>& fields)
{
    // Rows laid out for the old fields would not match the new ones, so both change inside one
    // reset. The cursor is set before endResetModel, so slots run by the reset already see the
    // empty state.
    beginResetModel();
    m_fields = fields;
    m_rows.clear();
    m_current = -1;
    m_eof = true;
    endResetModel();
    emit currentRowChanged(-1);
}

void MemTable::addField(const QString& name, FieldType type, int size)
{
    // Goes through setFields, so each call also empties the table.
    QVector<FieldDef> f = m_fields;
    f.append(FieldDef{name, type, size});
    setFields(f);
}

int MemTable::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int MemTable::column(const QString& field) const
{
    const int c = fieldIndex(field);
    if (c < 0)
        throw std::runtime_error(QStringLiteral("Field '%1' not found").arg(field).toStdString());
    return c;
}

void MemTable::checkCurrent() const
{
    if (m_current < 0 || m_current >= m_rows.size())
        throw std::runtime_error("No current row");
}

void MemTable::clear()
{
    beginResetModel();
    m_rows.clear();
    m_current = -1;
    m_eof = true;
    endResetModel();
    emit currentRowChanged(-1);
}

void MemTable::setRows(QVector<QVariantList> rows)
{
    // Typing happens before the reset begins, so an exception from it leaves the old rows in
    // place. Short rows are padded with Null and long ones cut: with three fields, a row of two
    // values gets a Null third.
    for (QVariantList& row : rows) {
        row.resize(m_fields.size());
        for (int c = 0; c < row.size(); ++c)
            row[c] = coerce(c, row.at(c));
    }
    beginResetModel();
    m_rows = std::move(rows);
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_eof = m_rows.isEmpty();
    endResetModel();
    emit currentRowChanged(m_current);
}

void MemTable::setRecNo(int row)
{
    if (m_rows.isEmpty()) {
        row = -1;
    } else {
        // Out-of-range rows are clamped: with three rows, 7 becomes 2 and -4 becomes 0.
        row = qBound(0, row, int(m_rows.size()) - 1);
    }
    // Done before the early return so that first() on a one-row table clears the end mark even
    // though the row stays the same.
    m_eof = m_rows.isEmpty();
    if (row == m_current)
        return;
    m_current = row;
    emit currentRowChanged(row);
}

void MemTable::next()
{
    if (m_rows.isEmpty())
        return;
    // Moving past the last row only sets the end mark; the last row stays current and no signal is
    // sent. A loop of first(), eof() and next() thus visits each row once.
    if (m_current + 1 >= m_rows.size()) {
        m_eof = true;
        return;
    }
    setRecNo(m_current + 1);
}

void MemTable::prior()
{
    if (m_current > 0)
        setRecNo(m_current - 1);
}

bool MemTable::locate(const QString& field, const QVariant& v)
{
    const int c = column(field);
    for (int r = 0; r < m_rows.size(); ++r) {
        const QVariant& cell = m_rows.at(r).at(c);
        // If either side is a string, both are compared as text; otherwise QVariant compares the
        // values themselves.
        const bool eq = (cell.typeId() == QMetaType::QString || v.typeId() == QMetaType::QString)
                            ? variantText(cell).compare(variantText(v), Qt::CaseInsensitive) == 0
                            : cell == v;
        if (eq) {
            setRecNo(r);
            return true;
        }
    }
    return false;
}

void MemTable::append()
{
    const int r = int(m_rows.size());
    beginInsertRows(QModelIndex(), r, r);
    QVariantList row;
    row.reserve(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        row.append(QVariant());
    m_rows.append(row);
    endInsertRows();
    m_eof = false;
    m_current = -1;
    // Comes after endInsertRows, so a view reacting to currentRowChanged already knows the new
    // row.
    setRecNo(r);
}

void MemTable::deleteCurrent()
{
    checkCurrent();
    deleteRow(m_current);
}

void MemTable::deleteRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        throw std::runtime_error("No such row");
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    int cur = m_current;
    // Keeps the cursor on the same record when an earlier row goes: current 2, deleting 0, gives
    // 1. Deleting the current last row steps back one, to -1 when the table is left empty.
    if (cur > row || cur >= m_rows.size())
        --cur;
    // Deleting row 1 of three while it is current leaves the number at 1 but puts another record
    // there; without this, setRecNo would see no change and stay silent.
    m_current = -2; // force the signal
    setRecNo(cur);
}

QVariant MemTable::coerce(int col, const QVariant& v) const
{
    // Null stays Null whatever the field type. An empty string is kept in a Text field but becomes
    // Null in the others, so a cleared number or date is not stored as zero or blank text.
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty() &&
                       m_fields.at(col).type != FieldType::Text))
        return QVariant();
    switch (m_fields.at(col).type) {
    case FieldType::Text:
    case FieldType::DateTime:
        return variantText(v);
    case FieldType::Currency:
        return roundMoney(variantNumber(v));
    case FieldType::Float:
        return variantNumber(v);
    case FieldType::Integer:
        // The cast drops the fraction: 2.9 is stored as 2.
        return qint64(variantNumber(v));
    case FieldType::Boolean:
        return variantFlag(v);
    }
    return v;
}

void MemTable::setValue(const QString& field, const QVariant& v)
{
    checkCurrent();
    setValue(m_current, field, v);
}

void MemTable::setValue(int row, const QString& field, const QVariant& v)
{
    const int c = column(field);
    if (row < 0 || row >= m_rows.size())
        throw std::runtime_error("No such row");
    m_rows[row][c] = coerce(c, v);
    const QModelIndex i = index(row, c);
    // Views refresh the cell from this signal, so a write that bypassed it would leave old text on
    // screen.
    emit dataChanged(i, i);
}

QVariant MemTable::value(const QString& field) const
{
    checkCurrent();
    return m_rows.at(m_current).at(column(field));
}

QVariant MemTable::value(int row, const QString& field) const
{
    return m_rows.at(row).at(column(field));
}

QString MemTable::str(const QString& field) const
{
    return variantText(value(field));
}
double MemTable::num(const QString& field) const
{
    return variantNumber(value(field));
}
qint64 MemTable::integer(const QString& field) const
{
    return qint64(variantNumber(value(field)));
}
bool MemTable::flag(const QString& field) const
{
    return variantFlag(value(field));
}

double MemTable::sum(const QString& field) const
{
    const int c = column(field);
    double s = 0.0;
    for (const QVariantList& row : m_rows)
        s += variantNumber(row.at(c));
    // Adding doubles leaves small binary errors, such as 0.30000000000000004 for 0.1 + 0.2, which
    // rounding the total removes.
    return m_fields.at(c).type == FieldType::Currency ? roundMoney(s) : s;
}

int MemTable::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent has no rows; only the root does.
    return parent.isValid() ? 0 : int(m_rows.size());
}
int MemTable::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant MemTable::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_fields.size())
        return QVariant();
    const QVariant& v = m_rows.at(index.row()).at(index.column());
    if (role == Qt::EditRole)
        return v;
    // Doubles are shown through variantText instead of the view's own number formatting, while
    // editors get the raw value.
    if (role == Qt::DisplayRole)
        return v.typeId() == QMetaType::Double ? QVariant(variantText(v)) : v;
    return QVariant();
}

bool MemTable::setData(const QModelIndex& index, const QVariant& v, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= m_rows.size())
        return false;
    // The stored value may differ from what was typed, and the signal makes views read it back.
    m_rows[index.row()][index.column()] = coerce(index.column(), v);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags MemTable::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant MemTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 && section < m_fields.size())
        return m_fields.at(section).name;
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace tp
