/*
 * Feeds a recordset to a Qt table view by row and column number, so painting does not move the
 * cursor shared with other copies. setRecordset() swaps the data inside a model reset, while
 * titles stay in a map of their own and outlive the swap. data() and headerData() look values up
 * when the view asks.
 */
#include "RecordsetModel.h"

namespace tp
{

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordsetModel::setRecordset(const Recordset& rs)
{
    beginResetModel();
    m_rs = rs;
    m_fields = rs.fieldNames();
    endResetModel();
}

void RecordsetModel::setTitle(const QString& field, const QString& title)
{
    // Kept even when the current set lacks the field, so a title can be given before the data
    // arrives.
    m_titles.insert(field.toLower(), title);
    const int col = m_rs.fieldIndex(field);
    if (col >= 0)
        emit headerDataChanged(Qt::Horizontal, col, col);
}

QVariant RecordsetModel::fieldValue(int row, const QString& field) const
{
    const int col = m_rs.fieldIndex(field);
    if (col < 0 || row < 0 || row >= m_rs.rowCount())
        return QVariant();
    return m_rs.value(row, col);
}

int RecordsetModel::rowCount(const QModelIndex& parent) const
{
    // Cells of a table have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_rs.rowCount();
}

int RecordsetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rs.fieldCount();
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rs.rowCount() || index.column() >= m_rs.fieldCount())
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const QVariant v = m_rs.value(index.row(), index.column());
        // Only the displayed text is shortened; EditRole gets the stored number.
        if (role == Qt::DisplayRole && v.typeId() == QMetaType::Double)
            return variantText(v);
        return v;
    }
    return QVariant();
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal && section >= 0 && section < m_fields.size())
        return m_titles.value(m_fields.at(section).toLower(), m_fields.at(section));
    return section + 1;
}

} // namespace tp
