/*
 * Lets the user choose a period, either from a list of presets or directly in two date pickers. A
 * preset only writes into the pickers, and these are the single source from which the caller reads
 * the dates. The tag selects the window title, so it has to be set before the dialog is shown.
 */
#include "TNoSaleFrm.h"

#include "ApplyRights.h"
#include "Clock.h"
#include "DateRangeControls.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

TNoSaleFrm::TNoSaleFrm(QWidget* parent) : TBaseFrm(parent)
{
    setObjectName(QStringLiteral("NoSaleFrm"));
    setWindowTitle(QStringLiteral("查询最近无消费会员"));
    auto* box = new QGroupBox(QStringLiteral("指定查询时间段"), this);
    presetBox = new QComboBox(box);
    presetBox->setObjectName(QStringLiteral("ComboBox1"));
    tp::addPresetItems(presetBox, false);
    presetBox->setCurrentIndex(0);
    fromPicker = tp::datePicker(box, "DateTimePicker1");
    toPicker = tp::datePicker(box, "DateTimePicker2");
    auto* row = new QHBoxLayout(box);
    row->addWidget(new QLabel(QStringLiteral("日期："), box));
    row->addWidget(presetBox);
    row->addWidget(new QLabel(QStringLiteral("自"), box));
    row->addWidget(fromPicker);
    row->addWidget(new QLabel(QStringLiteral("至"), box));
    row->addWidget(toPicker);

    auto* query = new QPushButton(QStringLiteral("查询"), this);
    query->setObjectName(QStringLiteral("Button1"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(query);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);

    // Connected after the first preset was selected, so that selection does not yet run the slot;
    // the starting dates are set in showEvent().
    connect(presetBox, &QComboBox::currentIndexChanged, this, &TNoSaleFrm::ComboBox1Change);
    connect(query, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TNoSaleFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Returning here keeps the dates already chosen instead of setting them back to
    // today.
    if (event->spontaneous())
        return;
    fromPicker->setDate(tp::Clock::today());
    toPicker->setDate(tp::Clock::today());
    // The constructor's title is the one for tag 0, so only tag 1 needs a change.
    if (tp::tagOf(this) == 1)
        setWindowTitle(QStringLiteral("查询最近有消费会员"));
}

void TNoSaleFrm::ComboBox1Change()
{
    tp::applyPreset(presetBox, fromPicker, toPicker, false);
}

// Read from the picker at the moment of the call, so it still answers after the dialog has closed,
// as long as the object exists.
QDate TNoSaleFrm::fromDate() const
{
    return fromPicker->date();
}

QDate TNoSaleFrm::toDate() const
{
    return toPicker->date();
}
