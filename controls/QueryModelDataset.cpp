/*
 * Answers a report's cell requests by row and field name from a second model sharing the source's
 * query.
 */
#include "QueryModelDataset.h"

namespace tp
{

QueryModelDataset::QueryModelDataset(const QueryModel& source) : m_model(source.connection())
{
    m_model.shareQuery(source);
    m_model.setPageSize(500);
    m_model.setMaxPages(3);
}

QVariant QueryModelDataset::value(int row, const QString& field) const
{
    const int col = m_model.fieldColumn(field);
    // An unknown field or row gives an empty value.
    if (col < 0 || row < 0 || row >= m_model.rowCount())
        return {};
    return m_model.rowValues(row).value(col);
}

} // namespace tp
