/*
 * Resolves the field name to a column and checks both indexes before reading the recordset.
 */
#include "ReportDataset.h"

namespace tp
{

QVariant RecordsetDataset::value(int row, const QString& field) const
{
    const int col = m_rs.fieldIndex(field);
    if (col < 0 || row < 0 || row >= m_rs.rowCount())
        return QVariant();
    return m_rs.value(row, col);
}

} // namespace tp
