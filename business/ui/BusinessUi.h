#pragma once

#include "QueryModel.h"
#include "ReportDataset.h"

#include <QDate>
#include <QString>
#include <QWidget>

class QComboBox;
class QDateEdit;

namespace tp::business::ui
{

// A child widget made with its object name (the name tests find it by).
template <typename W, typename... Args> W* named(QWidget* parent, const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A date picker with a calendar, showing "yyyy-MM-dd".
QDateEdit* datePicker(QWidget* parent, const char* name);

// Applies the preset chosen in `list` to the two pickers (the full or the monthly list).
void applyPreset(QComboBox* list, QDateEdit* from, QDateEdit* to, bool monthly);

// A query model's whole result as a report dataset, read in pages of its own.
class QueryModelDataset : public tp::ReportDataset
{
public:
    explicit QueryModelDataset(const tp::QueryModel& source);
    int rowCount() const override { return m_model.rowCount(); }
    QStringList fieldNames() const override { return m_model.fieldNames(); }
    QVariant value(int row, const QString& field) const override;

private:
    mutable tp::QueryModel m_model;
};

} // namespace tp::business::ui
