/*
 * Checks the calendar dialog's day buttons, lunar texts and month and year buttons. The clock is
 * fixed before each dialog is built, because the dialog opens on the clock's today. Widgets are
 * found by object name, so renaming one in the dialog breaks these tests.
 */
#include "CalendarDialog.h"
#include "Clock.h"

#include <QLabel>
#include <QToolButton>
#include <QtTest>

using namespace tp;

class TestCalendarDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function, failed ones included, so a fixed time does not
    // leak into the next test.
    void cleanup() { Clock::reset(); }
    void opensOnTodayWithLunarDays();
    void navigatesByMonthAndYear();
};

void TestCalendarDialog::opensOnTodayWithLunarDays()
{
    Clock::setFixed(QDateTime(QDate(2025, 7, 25), QTime(10, 0)));
    CalendarDialog dlg;
    QCOMPARE(dlg.findChild<QLabel*>("lblMonth")->text(), QStringLiteral("2025年7月"));
    QToolButton* day = dlg.dayButton(QDate(2025, 7, 25));
    QVERIFY(day);
    QCOMPARE(day->text(), QStringLiteral("25\n初一"));
    QVERIFY(day->isChecked());
    QVERIFY(dlg.findChild<QLabel*>("lblLunar")->text().endsWith(QStringLiteral("农历：闰六初一")));
    // The grid starts on the Sunday before the 1st (a Tuesday) and shows its lunar day.
    QToolButton* lead = dlg.dayButton(QDate(2025, 6, 29));
    QVERIFY(lead);
    QCOMPARE(lead->text(), QStringLiteral("29\n初五"));

    // Clicking a day shows its full lunar date.
    dlg.dayButton(QDate(2025, 7, 24))->click();
    QCOMPARE(dlg.selectedDate(), QDate(2025, 7, 24));
    // The last day of the sixth month; the leap sixth month begins on the 25th, so neighbouring
    // days show both.
    QVERIFY(dlg.findChild<QLabel*>("lblLunar")->text().endsWith(QStringLiteral("农历：六月三十")));
}

void TestCalendarDialog::navigatesByMonthAndYear()
{
    Clock::setFixed(QDateTime(QDate(2025, 1, 31), QTime(10, 0)));
    CalendarDialog dlg;
    dlg.findChild<QToolButton*>("btnNextMonth")->click();
    // February 2025 has no 31st, so the selected day is pulled back to the 28th.
    QCOMPARE(dlg.selectedDate(), QDate(2025, 2, 28));
    dlg.findChild<QToolButton*>("btnPrevYear")->click();
    QCOMPARE(dlg.findChild<QLabel*>("lblMonth")->text(), QStringLiteral("2024年2月"));
    QCOMPARE(dlg.dayButton(QDate(2024, 2, 10))->text(), QStringLiteral("10\n初一"));
    dlg.findChild<QToolButton*>("btnNextYear")->click();
    dlg.findChild<QToolButton*>("btnPrevMonth")->click();
    // From February 2024, one year forward and one month back lead to January 2025, where the test
    // began.
    QCOMPARE(dlg.shownYear(), 2025);
    QCOMPARE(dlg.shownMonth(), 1);
    // Outside the lunar table only the solar day is shown.
    dlg.setSelectedDate(QDate(2051, 1, 15));
    QCOMPARE(dlg.dayButton(QDate(2051, 1, 15))->text(), QStringLiteral("15"));
}

QTEST_MAIN(TestCalendarDialog)
#include "test_calendardialog.moc"
