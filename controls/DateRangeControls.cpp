/*
 * Creates the two date pickers' parts of a filter row and turns the chosen preset into their
 * dates. The preset travels as a list index, so addPresetItems and applyPreset need the same
 * `monthly` flag.
 */
#include "DateRangeControls.h"

#include "Clock.h"
#include "DateRangePreset.h"

#include <QComboBox>
#include <QDateEdit>

namespace tp
{

QDateEdit* datePicker(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setMinimumDate(QDate(1900, 1, 1));
    d->setMaximumDate(QDate(9999, 12, 31));
    d->setDate(tp::Clock::today());
    return d;
}

void applyPreset(QComboBox* list, QDateEdit* from, QDateEdit* to, bool monthly)
{
    // The pickers' present dates go in as well, and the result also decides whether they can be
    // edited.
    const DateRange r =
        ApplyDateRangePreset(Clock::today(), list->currentIndex(),
                             monthly ? PresetList::Monthly : PresetList::Full, {from->date(), to->date()});
    from->setDate(r.from);
    to->setDate(r.to);
    from->setEnabled(r.enabled);
    to->setEnabled(r.enabled);
}

void addPresetItems(QComboBox* list, bool monthly)
{
    const QStringList full{QStringLiteral("当天"), QStringLiteral("当月"), QStringLiteral("上月"),
                           QStringLiteral("当年"), QStringLiteral("上年"), QStringLiteral("所有")};
    // Dropping the first name shifts the indexes: 0 is "当天" in the full list but "当月" in the
    // monthly one.
    list->addItems(monthly ? full.mid(1) : full);
}

} // namespace tp
