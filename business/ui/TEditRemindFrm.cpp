/*
 * Edits one reminder: its kind, the timing that belongs to the kind, the content and the result. A
 * radio group selects the kind and flips a stack of four pages, each holding the timing fields of
 * one kind. FormShow presets today's date and, in mode 1, loads the stored reminder into the
 * matching page; the save button gathers the fields into a Reminder and hands it to saveReminder.
 * Radio ids, page indexes and RemindKind values are used interchangeably, so all three must keep
 * the same order.
 */
#include "TEditRemindFrm.h"

#include "BusinessUi.h"
#include "Clock.h"
#include "MsgBox.h"
#include "Reminders.h"
#include "ShowOutcome.h"
#include "TZemNumEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace tp::business;
using tp::business::ui::named;

namespace
{
// Creates a number field that runs from 1 to max and starts at 1; it serves the day of the month
// (up to 28) and the month of the year (up to 12).
TZemNumEdit* dayEdit(QWidget* parent, const char* name, double max)
{
    auto* e = named<TZemNumEdit>(parent, name);
    e->setMinValue(1);
    e->setMaxValue(max);
    e->setValue(1);
    return e;
}
} // namespace

TEditRemindFrm::TEditRemindFrm(int mode, int id, QWidget* parent) : TBaseFrm(parent), m_mode(mode), m_id(id)
{
    setObjectName(QStringLiteral("EditRemindFrm"));
    setWindowTitle(QStringLiteral("提醒编辑"));
    setProperty("tag", mode);

    auto* kindBox = named<QGroupBox>(this, "RadioGroup1", QStringLiteral("提醒类型"));
    auto* kindRow = new QHBoxLayout(kindBox);
    kindGroup = new QButtonGroup(this);
    const char* const kinds[] = {"一次性", "每周", "每月", "每年"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(kinds[i]), kindBox);
        // The loop index becomes the button id. The third button, \"每月\", has id 2, which selects
        // the page at index 2 and is cast to the RemindKind with value 2.
        kindGroup->addButton(b, i);
        kindRow->addWidget(b);
    }
    kindGroup->button(0)->setChecked(true);

    kindPages = named<QStackedWidget>(this, "Notebook1");
    auto* oncePage = new QWidget(kindPages);
    oncePage->setObjectName(QStringLiteral("Default"));
    auto* onceRow = new QHBoxLayout(oncePage);
    onceRow->addWidget(new QLabel(QStringLiteral("提醒时间："), oncePage));
    onceDate = ui::datePicker(oncePage, "DateTimePicker1");
    onceRow->addWidget(onceDate);
    onceRow->addStretch(1);
    auto* weekPage = new QWidget(kindPages);
    weekPage->setObjectName(QStringLiteral("week"));
    auto* weekRow = new QHBoxLayout(weekPage);
    const char* const days[] = {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"};
    // Index 0 is Monday and 6 is Sunday; loading and saving use the same index into the reminder's
    // weekdays.
    for (int d = 0; d < 7; ++d) {
        weekdayBoxes[d] = new QCheckBox(QString::fromUtf8(days[d]), weekPage);
        weekdayBoxes[d]->setObjectName(QStringLiteral("CheckBox%1").arg(d + 1));
        weekRow->addWidget(weekdayBoxes[d]);
    }
    auto* monthPage = new QWidget(kindPages);
    monthPage->setObjectName(QStringLiteral("month"));
    auto* monthRow = new QHBoxLayout(monthPage);
    monthRow->addWidget(new QLabel(QStringLiteral("每月"), monthPage));
    // Each month has a day 28, so a monthly reminder never falls on a day that February lacks.
    monthDayEdit = dayEdit(monthPage, "ZemNumEdit_m1", 28);
    monthRow->addWidget(monthDayEdit);
    monthRow->addWidget(new QLabel(QStringLiteral("日提醒（说明：此处最大值为28）"), monthPage));
    monthRow->addStretch(1);
    auto* yearPage = new QWidget(kindPages);
    yearPage->setObjectName(QStringLiteral("year"));
    auto* yearRow = new QHBoxLayout(yearPage);
    yearRow->addWidget(new QLabel(QStringLiteral("每年"), yearPage));
    yearMonthEdit = dayEdit(yearPage, "ZemNumEdit_m2", 12);
    yearRow->addWidget(yearMonthEdit);
    yearRow->addWidget(new QLabel(QStringLiteral("月"), yearPage));
    yearDayEdit = named<TZemNumEdit>(yearPage, "ZemNumEdit_d");
    yearDayEdit->setValue(1);
    yearRow->addWidget(yearDayEdit);
    yearRow->addWidget(new QLabel(QStringLiteral("日提醒"), yearPage));
    yearRow->addStretch(1);
    // The order of insertion sets the page indexes and has to match the radio ids: once, week,
    // month, year.
    for (QWidget* p : {oncePage, weekPage, monthPage, yearPage})
        kindPages->addWidget(p);

    // memo is a reference to the member pointer, so the call both builds the box and sets
    // contentMemo or resultMemo.
    const auto memoBox = [this](const char* title, const char* name, QPlainTextEdit*& memo) {
        auto* box = new QGroupBox(QString::fromUtf8(title), this);
        memo = named<QPlainTextEdit>(box, name);
        (new QVBoxLayout(box))->addWidget(memo);
        return box;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(kindBox);
    layout->addWidget(kindPages);
    layout->addWidget(memoBox("提醒内容", "Memo1", contentMemo), 1);
    layout->addWidget(memoBox("处理结果", "Memo2", resultMemo), 1);
    // confirmCancelRow sets saveButton, which the connect below needs.
    layout->addLayout(confirmCancelRow(QStringLiteral("保存"), saveButton));
    resize(520, 420);

    connect(kindGroup, &QButtonGroup::idClicked, this, &TEditRemindFrm::RadioGroup1Click);
    connect(saveButton, &QPushButton::clicked, this, &TEditRemindFrm::BitBtn1Click);
}

void TEditRemindFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Reloading on a show from the window system, such as a restore, would overwrite what the user
    // has typed.
    if (!event->spontaneous())
        FormShow();
}

void TEditRemindFrm::RadioGroup1Click()
{
    // checkedId is -1 when no button is checked; qMax turns that into the first page.
    kindPages->setCurrentIndex(qMax(0, kindGroup->checkedId()));
}

void TEditRemindFrm::FormShow()
{
    // Today is the starting date for a new reminder, and it also stays in place when a loaded
    // one-time reminder has no valid date.
    onceDate->setDate(tp::Clock::today());
    if (m_mode != 1)
        return;
    const Reminder r = loadReminder(tp::currentShop().db, m_id);
    contentMemo->setPlainText(r.content);
    resultMemo->setPlainText(r.result);
    kindGroup->button(int(r.kind))->setChecked(true);
    // setChecked does not emit idClicked, so the page has to be switched by hand to follow the
    // loaded kind.
    RadioGroup1Click();
    // Just the fields of the stored kind are filled; the pages of the other kinds keep the values
    // they had, at first the constructor's defaults.
    switch (r.kind) {
    case RemindKind::Once:
        if (r.date.isValid())
            onceDate->setDate(r.date);
        break;
    case RemindKind::Weekly:
        for (int d = 0; d < 7; ++d)
            weekdayBoxes[d]->setChecked(r.weekdays[size_t(d)]);
        break;
    case RemindKind::Monthly:
        monthDayEdit->setValue(r.monthDay);
        break;
    case RemindKind::Yearly:
        yearMonthEdit->setValue(r.yearMonth);
        yearDayEdit->setValue(r.yearDay);
        break;
    }
}

void TEditRemindFrm::BitBtn1Click()
{
    Reminder r;
    // In add mode the id is 0 whatever the constructor was given; in edit mode it names the
    // reminder to change.
    r.id = m_mode == 1 ? m_id : 0;
    r.content = contentMemo->toPlainText();
    r.result = resultMemo->toPlainText();
    r.kind = RemindKind(qMax(0, kindGroup->checkedId()));
    // The fields of all four pages are copied, not just those of the chosen kind. A weekly
    // reminder thus also carries the date of the first page and the month day; r.kind tells which
    // of them counts.
    r.date = onceDate->date();
    for (int d = 0; d < 7; ++d)
        r.weekdays[size_t(d)] = weekdayBoxes[d]->isChecked();
    r.monthDay = int(monthDayEdit->value());
    r.yearMonth = int(yearMonthEdit->value());
    r.yearDay = int(yearDayEdit->value());
    // A failed save returns here, so the window stays open with the input intact and no signal
    // goes out.
    if (!tp::showOutcome(this, saveReminder(tp::currentShop(), r)))
        return;
    // Directly connected listeners run here, before accept closes the editor.
    emit saved(r.id);
    accept();
}
