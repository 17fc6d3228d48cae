/*
 * Reads the query through its own model and serves cells as formatted text under the names "c0",
 * "c1" and so on, which value() parses back to a column index.
 */
#include "QueryGridDataset.h"
#include "DataGridModel.h"

#include "Progress.h"

namespace tp
{

QueryGridDataset::QueryGridDataset(const QueryModel& source, QVector<Column> columns)
    : m_model(source.connection()), m_columns(std::move(columns))
{
    m_model.shareQuery(source);
    m_model.setPageSize(500);
    m_model.setMaxPages(3);
}

QStringList QueryGridDataset::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_columns.size(); ++i)
        names << QStringLiteral("c%1").arg(i);
    return names;
}

QVariant QueryGridDataset::value(int row, const QString& field) const
{
    bool ok = false;
    const int i = field.mid(1).toInt(&ok);
    if (!ok || i < 0 || i >= m_columns.size() || row < 0 || row >= rowCount())
        return QVariant();
    // Progress is reported when the row enters another block of 500, so rows 0 to 499 read in
    // order report once.
    if (m_progress && row / 500 != m_lastPage) {
        m_lastPage = row / 500;
        if (!m_progress->advance(row))
            throw Cancelled();
    }
    const Column& c = m_columns.at(i);
    // A column without a source field prints as an empty value.
    return DataGridModel::cellText(c.sourceCol >= 0 ? raw(row, i) : QVariant(), c.format, c.checkBox);
}

} // namespace tp
