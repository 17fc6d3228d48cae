#pragma once

#include "QueryModel.h"
#include "ReportDataset.h"

#include <QVector>

namespace tp
{

class Progress;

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

    QueryGridDataset(const QueryModel& source, QVector<Column> columns);

    void setProgress(Progress* progress) { m_progress = progress; }
    QVariant raw(int row, int i) const { return m_model.rowValues(row).value(m_columns.at(i).sourceCol); }

    int rowCount() const override { return m_model.rowCount(); }
    QStringList fieldNames() const override;
    QVariant value(int row, const QString& field) const override;

private:
    QueryModel m_model;
    QVector<Column> m_columns;
    Progress* m_progress = nullptr;
    mutable int m_lastPage = -1;
};

} // namespace tp
