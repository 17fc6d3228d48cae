#pragma once

#include "Recordset.h"

#include <QStringList>
#include <QVariant>
#include <memory>

namespace tp
{

// What a report reads from a table: rows by index, fields by name without regard to case.
class ReportDataset
{
public:
    virtual ~ReportDataset() = default;
    virtual int rowCount() const = 0;
    virtual QStringList fieldNames() const = 0;
    // An invalid QVariant when there is no such field or row.
    virtual QVariant value(int row, const QString& field) const = 0;
};

// A recordset as a report dataset. The recordset's rows are shared, not copied; its cursor
// is left alone.
class RecordsetDataset : public ReportDataset
{
public:
    explicit RecordsetDataset(Recordset rs) : m_rs(std::move(rs)) {}
    int rowCount() const override { return m_rs.rowCount(); }
    QStringList fieldNames() const override { return m_rs.fieldNames(); }
    QVariant value(int row, const QString& field) const override;

private:
    Recordset m_rs;
};

} // namespace tp
