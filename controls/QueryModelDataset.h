#pragma once

#include "QueryModel.h"
#include "ReportDataset.h"

namespace tp
{

// A query model's whole result as a report dataset, read in pages of its own (the grid's
// pages stay as they are).
class QueryModelDataset : public ReportDataset
{
public:
    explicit QueryModelDataset(const QueryModel& source);
    int rowCount() const override { return m_model.rowCount(); }
    QStringList fieldNames() const override { return m_model.fieldNames(); }
    QVariant value(int row, const QString& field) const override;

private:
    mutable QueryModel m_model;
};

} // namespace tp
