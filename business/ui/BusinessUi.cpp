/*
 * Supplies what the business windows share: date pickers that start on today, presets written into
 * a pair of pickers, and a row source for reports. The row source runs the query of an existing
 * model through a model of its own, so reading it does not touch the paging of the grid's model.
 */
#include "BusinessUi.h"

#include "Clock.h"
#include "DateRangePreset.h"

#include <QComboBox>
#include <QDateEdit>

namespace tp::business::ui
{

QDateEdit* datePicker(QWidget* parent, const char* name)
{
    auto* d = named<QDateEdit>(parent, name);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setMinimumDate(QDate(1900, 1, 1));
    d->setMaximumDate(QDate(9999, 12, 31));
    d->setDate(tp::Clock::today());
    return d;
}

void applyPreset(QComboBox* list, QDateEdit* from, QDateEdit* to, bool monthly)
{
    const tp::DateRange r = tp::ApplyDateRangePreset(tp::Clock::today(), list->currentIndex(),
                                                     monthly ? tp::PresetList::Monthly : tp::PresetList::Full,
                                                     {from->date(), to->date()});
    // The dates are set even when the preset then locks both pickers, so they show the range in
    // use.
    from->setDate(r.from);
    to->setDate(r.to);
    from->setEnabled(r.enabled);
    to->setEnabled(r.enabled);
}

QueryModelDataset::QueryModelDataset(const tp::QueryModel& source) : m_model(source.connection())
{
    m_model.shareQuery(source);
    m_model.setPageSize(500);
    m_model.setMaxPages(3);
}

QVariant QueryModelDataset::value(int row, const QString& field) const
{
    const int col = m_model.fieldColumn(field);
    // An unknown field or a row outside the result gives an invalid QVariant.
    if (col < 0 || row < 0 || row >= m_model.rowCount())
        return {};
    return m_model.rowValues(row).value(col);
}

} // namespace tp::business::ui
