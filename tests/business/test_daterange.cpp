/*
 * Checks that ApplyDateRangePreset turns a preset index and a given day into the right first and
 * last date. The day is passed in rather than read from the clock, so the month-end and January
 * cases give the same answer on any run. A data table feeds one test body, which compares both
 * dates and the enabled flag, and a separate test covers index -1, where the range handed in
 * matters.
 */
#include "DateRangePreset.h"

#include <QtTest>

using tp::ApplyDateRangePreset;
using tp::DateRange;
using tp::PresetList;

class TestDateRange : public QObject
{
    Q_OBJECT
private slots:
    void presets_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("list"); // 0 full, 1 monthly
        QTest::addColumn<int>("index");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("enabled");

        const QDate d(2026, 12, 17);
        QTest::newRow("当天") << d << 0 << 0 << d << d << true;
        QTest::newRow("当月") << d << 0 << 1 << QDate(2026, 12, 1) << QDate(2026, 12, 31) << true;
        QTest::newRow("上月") << d << 0 << 2 << QDate(2026, 11, 1) << QDate(2026, 11, 30) << true;
        QTest::newRow("当年") << d << 0 << 3 << QDate(2026, 1, 1) << QDate(2026, 12, 31) << true;
        QTest::newRow("上年") << d << 0 << 4 << QDate(2025, 1, 1) << QDate(2025, 12, 31) << true;
        // An unlimited range is written as two extreme dates, not as null dates, and this preset
        // turns enabled off.
        QTest::newRow("所有") << d << 0 << 5 << QDate(1900, 1, 1) << QDate(9999, 12, 31) << false;
        // Going back a month from the 31st must end on February's own last day: the 29th in 2024,
        // the 28th in 2025.
        QTest::newRow("上月 on 31 March, leap year")
            << QDate(2024, 3, 31) << 0 << 2 << QDate(2024, 2, 1) << QDate(2024, 2, 29) << true;
        QTest::newRow("上月 on 31 March, common year")
            << QDate(2025, 3, 31) << 0 << 2 << QDate(2025, 2, 1) << QDate(2025, 2, 28) << true;
        // The year steps back together with the month, so January 2026 gives December 2025.
        QTest::newRow("上月 in January")
            << QDate(2026, 1, 9) << 0 << 2 << QDate(2025, 12, 1) << QDate(2025, 12, 31) << true;
        QTest::newRow("上年 in January")
            << QDate(2026, 1, 9) << 0 << 4 << QDate(2025, 1, 1) << QDate(2025, 12, 31) << true;
        QTest::newRow("当月 on the last day")
            << QDate(2026, 2, 28) << 0 << 1 << QDate(2026, 2, 1) << QDate(2026, 2, 28) << true;
        // The monthly list stands one lower: no "当天".
        QTest::newRow("monthly 当月") << d << 1 << 0 << QDate(2026, 12, 1) << QDate(2026, 12, 31) << true;
        QTest::newRow("monthly 上月") << d << 1 << 1 << QDate(2026, 11, 1) << QDate(2026, 11, 30) << true;
        QTest::newRow("monthly 当年") << d << 1 << 2 << QDate(2026, 1, 1) << QDate(2026, 12, 31) << true;
        QTest::newRow("monthly 上年") << d << 1 << 3 << QDate(2025, 1, 1) << QDate(2025, 12, 31) << true;
        QTest::newRow("monthly 所有") << d << 1 << 4 << QDate(1900, 1, 1) << QDate(9999, 12, 31) << false;
    }

    void presets()
    {
        QFETCH(QDate, today);
        QFETCH(int, list);
        QFETCH(int, index);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, enabled);
        const DateRange r =
            ApplyDateRangePreset(today, index, list ? PresetList::Monthly : PresetList::Full, {});
        QCOMPARE(r.from, from);
        QCOMPARE(r.to, to);
        QCOMPARE(r.enabled, enabled);
    }

    // No selection keeps the dates picked by hand and enables the pickers again after "所有".
    void noSelectionKeepsTheDates()
    {
        // enabled starts as false, so the true expected below cannot be a mere copy of picked.
        const DateRange picked{QDate(2026, 5, 3), QDate(2026, 6, 7), false};
        const DateRange r = ApplyDateRangePreset(QDate(2026, 12, 17), -1, PresetList::Full, picked);
        QCOMPARE(r.from, picked.from);
        QCOMPARE(r.to, picked.to);
        QVERIFY(r.enabled);
    }
};

QTEST_MAIN(TestDateRange)
#include "test_daterange.moc"
