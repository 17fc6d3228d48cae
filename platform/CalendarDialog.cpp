/*
 * Shows one month of the calendar in a fixed grid of day buttons and lets the user pick a day. The
 * constructor builds the widgets once; afterwards a change of month only relabels the same
 * buttons. The navigation and today buttons, and clicks on a day of another month, go through
 * setSelectedDate, which sets the selected day and the shown month together and calls fill. fill
 * redraws the grid and ends in updateInfo, which writes the line at the bottom. A click inside the
 * shown month needs only updateInfo.
 */
#include "CalendarDialog.h"

#include "Clock.h"
#include "Lunar.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tp
{

namespace
{

// Six rows are needed at worst: a month of 31 days starting on a Saturday has six cells before it,
// and 6 + 31 = 37 is more than five weeks hold.
constexpr int kWeeks = 6;

QToolButton* navButton(const QString& text, const QString& name, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setObjectName(name);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    return b;
}

} // namespace

CalendarDialog::CalendarDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("万年历"));

    auto* prevYear =
        navButton(QStringLiteral("<<"), QStringLiteral("btnPrevYear"), QStringLiteral("上一年"), this);
    auto* prevMonth =
        navButton(QStringLiteral("<"), QStringLiteral("btnPrevMonth"), QStringLiteral("上一月"), this);
    auto* nextMonth =
        navButton(QStringLiteral(">"), QStringLiteral("btnNextMonth"), QStringLiteral("下一月"), this);
    auto* nextYear =
        navButton(QStringLiteral(">>"), QStringLiteral("btnNextYear"), QStringLiteral("下一年"), this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("lblMonth"));
    m_title->setAlignment(Qt::AlignCenter);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    m_title->setFont(titleFont);

    auto* nav = new QHBoxLayout;
    nav->addWidget(prevYear);
    nav->addWidget(prevMonth);
    nav->addWidget(m_title, 1);
    nav->addWidget(nextMonth);
    nav->addWidget(nextYear);

    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    // The order must match fill(), which puts a Sunday in the first cell; columns 0 and 6 are thus
    // the weekend.
    static const char* const weekdays[7] = {"日", "一", "二", "三", "四", "五", "六"};
    for (int c = 0; c < 7; ++c) {
        auto* head = new QLabel(QString::fromUtf8(weekdays[c]), this);
        head->setAlignment(Qt::AlignCenter);
        if (c == 0 || c == 6)
            head->setStyleSheet(QStringLiteral("color: #c00000;"));
        grid->addWidget(head, 0, c);
    }
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < kWeeks * 7; ++i) {
        auto* cell = new QToolButton(this);
        cell->setCheckable(true);
        cell->setAutoRaise(true);
        cell->setMinimumSize(56, 44);
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        group->addButton(cell);
        // Row 0 holds the weekday heads, so cell 9 goes to row 2, column 2.
        grid->addWidget(cell, 1 + i / 7, i % 7);
        connect(cell, &QToolButton::clicked, this, [this, cell] {
            // The date is read from the button at the time of the click, because fill() gives the
            // same button other dates later.
            const QDate d = cell->property("date").toDate();
            if (d.year() != m_year || d.month() != m_month) {
                setSelectedDate(d);
                return;
            }
            // The exclusive group has already moved the check mark and the month is unchanged, so
            // no refill is needed.
            m_selected = d;
            updateInfo();
        });
        m_cells << cell;
    }

    m_info = new QLabel(this);
    m_info->setObjectName(QStringLiteral("lblLunar"));
    m_info->setAlignment(Qt::AlignCenter);

    auto* today = new QPushButton(QStringLiteral("今天"), this);
    today->setObjectName(QStringLiteral("btnToday"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_info, 1);
    bottom->addWidget(today);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(nav);
    layout->addLayout(grid);
    layout->addLayout(bottom);

    connect(prevYear, &QToolButton::clicked, this, [this] { stepMonths(-12); });
    connect(prevMonth, &QToolButton::clicked, this, [this] { stepMonths(-1); });
    connect(nextMonth, &QToolButton::clicked, this, [this] { stepMonths(1); });
    connect(nextYear, &QToolButton::clicked, this, [this] { stepMonths(12); });
    connect(today, &QPushButton::clicked, this, [this] { setSelectedDate(Clock::today()); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Must stay last: it runs fill() and updateInfo(), which use the title, the cells and the info
    // label created above.
    setSelectedDate(Clock::today());
}

void CalendarDialog::setSelectedDate(const QDate& date)
{
    // An invalid date changes nothing, which keeps m_year, m_month and m_selected in step.
    if (!date.isValid())
        return;
    m_selected = date;
    m_year = date.year();
    m_month = date.month();
    fill();
}

void CalendarDialog::stepMonths(int months)
{
    // Counts from the 1st, a day that exists in every month, so the target month is not affected
    // by the selected day.
    const QDate first = QDate(m_year, m_month, 1).addMonths(months);
    if (!first.isValid())
        return;
    // Keep the selected day of the month where the new month has it.
    const int day = std::min(m_selected.day(), first.daysInMonth());
    // From 31 January 2024 one step forward selects min(31, 29) = 29 February. A second step gives
    // 29 March, since the earlier 31 is not remembered.
    setSelectedDate(QDate(first.year(), first.month(), day));
}

QToolButton* CalendarDialog::dayButton(const QDate& date) const
{
    // Relies on the names fill() sets. The button found stands for another date after the next
    // fill, so callers should not keep it for the day's sake.
    return findChild<QToolButton*>(QStringLiteral("day_") + date.toString(QStringLiteral("yyyyMMdd")));
}

void CalendarDialog::fill()
{
    m_title->setText(QStringLiteral("%1年%2月").arg(m_year).arg(m_month));
    const QDate first(m_year, m_month, 1);
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, and the remainder turns Sunday into 0. 1
    // May 2024, a Wednesday, goes back 3 days to 28 April, and the 42 cells end on 8 June.
    const QDate start = first.addDays(-(first.dayOfWeek() % 7)); // Sunday on or before the 1st
    const QDate today = Clock::today();
    for (int i = 0; i < m_cells.size(); ++i) {
        QToolButton* cell = m_cells[i];
        const QDate d = start.addDays(i);
        // Comparing the month alone is enough, as 42 days cannot reach the same month of another
        // year.
        const bool inMonth = d.month() == m_month;
        cell->setProperty("date", d);
        cell->setObjectName(QStringLiteral("day_") + d.toString(QStringLiteral("yyyyMMdd")));
        // Outside the lunar table only the solar day is shown.
        const QString lunar = LunarDayName(d);
        cell->setText(lunar.isEmpty() ? QString::number(d.day())
                                      : QString::number(d.day()) + QLatin1Char('\n') + lunar);
        QString style;
        if (!inMonth)
            style = QStringLiteral("color: #a0a0a0;");
        else if (d.dayOfWeek() >= 6)
            style = QStringLiteral("color: #c00000;");
        // Added to the colour chosen above, so today keeps its weekend or out-of-month colour.
        if (d == today)
            style += QStringLiteral("font-weight: bold;");
        cell->setStyleSheet(style.isEmpty() ? QString() : QStringLiteral("QToolButton { %1 }").arg(style));
        // The checked button of an exclusive group cannot be unchecked directly; checking the
        // selected day's cell is what moves the mark. That cell exists because setSelectedDate
        // shows the month of the selected day.
        cell->setChecked(d == m_selected);
    }
    updateInfo();
}

void CalendarDialog::updateInfo()
{
    // Empty for a date outside the lunar table; the line then ends with the weekday.
    const QString lunar = LunarDateName(m_selected);
    QString text = m_selected.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                   QLocale(QLocale::Chinese, QLocale::China).dayName(m_selected.dayOfWeek());
    if (!lunar.isEmpty())
        text += QStringLiteral("  农历：") + lunar;
    m_info->setText(text);
}

void ShowCalender(QWidget* parent)
{
    // exec() blocks until the dialog is closed. The chosen day is not passed back.
    CalendarDialog dialog(parent);
    dialog.exec();
}

} // namespace tp
