#pragma once

#include <QDate>
#include <QDialog>
#include <QList>

class QLabel;
class QToolButton;

namespace tp
{

// Perpetual calendar: one month as a grid of weeks (Sunday first), each day with its
// lunar day name, and buttons to step by month and by year. Opens on today's month.
class CalendarDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CalendarDialog(QWidget* parent = nullptr);

    // Shows the month of `date` and selects that day.
    void setSelectedDate(const QDate& date);
    QDate selectedDate() const { return m_selected; }
    int shownYear() const { return m_year; }
    int shownMonth() const { return m_month; }

    // The day button of a shown date (objectName "day_yyyyMMdd"), null when not shown.
    QToolButton* dayButton(const QDate& date) const;

private:
    void stepMonths(int months);
    void fill();
    void updateInfo();

    int m_year = 0;
    int m_month = 0;
    QDate m_selected;
    QLabel* m_title = nullptr;
    QLabel* m_info = nullptr;
    QList<QToolButton*> m_cells;
};

// Shows the calendar modally.
void ShowCalender(QWidget* parent = nullptr);

} // namespace tp
