#include "Lunar.h"

#include <QtTest>

using namespace tp;

class TestLunar : public QObject
{
    Q_OBJECT
private slots:
    void lunarValue_data();
    void lunarValue();
    void texts_data();
    void texts();
    void outsideTableGivesNothing();
    void everyDayFollowsFromTheDayBefore();
    void newYearDates();
};

void TestLunar::lunarValue_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("value");
    QTest::newRow("first day of the table") << QDate(1901, 1, 1) << 1111;
    QTest::newRow("new year 1901") << QDate(1901, 2, 19) << 101;
    QTest::newRow("new year 2025") << QDate(2025, 1, 29) << 101;
    QTest::newRow("leap 6th month starts") << QDate(2025, 7, 25) << -601;
    QTest::newRow("leap 6th month, day 29") << QDate(2025, 8, 22) << -629;
    QTest::newRow("after the leap month") << QDate(2025, 8, 23) << 701;
    QTest::newRow("end of 2025") << QDate(2025, 12, 31) << 1112;
    QTest::newRow("leap 11th month 2033") << QDate(2033, 12, 22) << -1101;
    QTest::newRow("leap month over new solar year") << QDate(2034, 1, 1) << -1111;
    QTest::newRow("month after the leap 11th") << QDate(2034, 1, 20) << 1201;
    QTest::newRow("last day of the table") << QDate(2050, 12, 31) << 1118;
    QTest::newRow("before the table") << QDate(1900, 12, 31) << 0;
    QTest::newRow("after the table") << QDate(2051, 1, 1) << 0;
    QTest::newRow("invalid date") << QDate() << 0;
}

void TestLunar::lunarValue()
{
    QFETCH(QDate, date);
    QFETCH(int, value);
    QCOMPARE(SolarToLunar(date), value);
}

void TestLunar::texts_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("monthNum");
    QTest::addColumn<QString>("dayNum");
    QTest::addColumn<QString>("monthName");
    QTest::addColumn<QString>("dayName");
    QTest::newRow("new year") << QDate(2025, 1, 29) << "01" << "01" << "正月" << "初一";
    QTest::newRow("leap month") << QDate(2025, 7, 25) << "06" << "01" << "闰六" << "初一";
    QTest::newRow("11th month") << QDate(2025, 12, 31) << "11" << "12" << "冬月" << "十二";
    QTest::newRow("12th month") << QDate(2026, 2, 16) << "12" << "29" << "蜡月" << "廿九";
    QTest::newRow("30th day") << QDate(2025, 2, 27) << "01" << "30" << "正月" << "三十";
    QTest::newRow("leap 11th") << QDate(2033, 12, 22) << "11" << "01" << "闰冬" << "初一";
    QTest::newRow("day 20") << QDate(2025, 2, 17) << "01" << "20" << "正月" << "二十";
}

void TestLunar::texts()
{
    QFETCH(QDate, date);
    QFETCH(QString, monthNum);
    QFETCH(QString, dayNum);
    QFETCH(QString, monthName);
    QFETCH(QString, dayName);
    QCOMPARE(LunarMonthNumStr(date), monthNum);
    QCOMPARE(LunarDayNumStr(date), dayNum);
    QCOMPARE(LunarMonthName(date), monthName);
    QCOMPARE(LunarDayName(date), dayName);
    QCOMPARE(LunarDateName(date), monthName + dayName);
}

void TestLunar::outsideTableGivesNothing()
{
    for (const QDate& d : {QDate(1900, 12, 31), QDate(2051, 1, 1), QDate(1, 1, 1), QDate()}) {
        QVERIFY(LunarMonthNumStr(d).isEmpty());
        QVERIFY(LunarDayNumStr(d).isEmpty());
        QVERIFY(LunarMonthName(d).isEmpty());
        QVERIFY(LunarDayName(d).isEmpty());
        QVERIFY(LunarDateName(d).isEmpty());
    }
    QCOMPARE(SolarDayOfYear(QDate(2024, 12, 31)), 366);
    QCOMPARE(SolarDayOfYear(QDate(2025, 3, 1)), 60);
}

// Walks every day of the table: a day either continues its month, or a new month starts
// after day 29 or 30 of the one before; a leap month follows the ordinary month of the same
// number, the month after a leap month is the next number, and there is at most one leap
// month between two new years.
void TestLunar::everyDayFollowsFromTheDayBefore()
{
    const QDate first(kLunarFirstYear, 1, 1);
    const QDate last(kLunarLastYear, 12, 31);
    int prev = SolarToLunar(first);
    int leapMonthsThisYear = 0;
    int newYears = 0;
    int leapMonths = 0;
    for (QDate d = first.addDays(1); d <= last; d = d.addDays(1)) {
        const int cur = SolarToLunar(d);
        QVERIFY2(cur != 0, qPrintable(d.toString(Qt::ISODate)));
        const int pm = std::abs(prev) / 100, pd = std::abs(prev) % 100;
        const int cm = std::abs(cur) / 100, cd = std::abs(cur) % 100;
        const bool pLeap = prev < 0, cLeap = cur < 0;
        const QByteArray where = d.toString(Qt::ISODate).toLatin1() + " " + QByteArray::number(prev) + " -> "
                                 + QByteArray::number(cur);
        prev = cur;
        if (cd != 1) {
            QVERIFY2(cm == pm && cLeap == pLeap && cd == pd + 1, where.constData());
            continue;
        }
        QVERIFY2(pd == 29 || pd == 30, where.constData());
        if (cLeap) {
            QVERIFY2(!pLeap && cm == pm, where.constData());
            ++leapMonths;
            ++leapMonthsThisYear;
        } else {
            QVERIFY2(cm == pm % 12 + 1, where.constData());
        }
        if (cm == 1 && !cLeap) {
            ++newYears;
            leapMonthsThisYear = 0;
        }
        QVERIFY2(leapMonthsThisYear <= 1, where.constData());
    }
    QCOMPARE(newYears, 150);
    QCOMPARE(leapMonths, 55);
}

// New year's days cross-checked against published calendars, including years whose
// new moon falls close to midnight.
void TestLunar::newYearDates()
{
    const QDate dates[] = {QDate(1901, 2, 19), QDate(1917, 1, 23), QDate(1949, 1, 29), QDate(1954, 2, 3),
                           QDate(2000, 2, 5),  QDate(2008, 2, 7),  QDate(2024, 2, 10), QDate(2025, 1, 29),
                           QDate(2026, 2, 17), QDate(2027, 2, 6),  QDate(2050, 1, 23)};
    for (const QDate& d : dates) {
        QVERIFY2(SolarToLunar(d) == 101, qPrintable(d.toString(Qt::ISODate)));
        QVERIFY2(SolarToLunar(d.addDays(-1)) / 100 == 12, qPrintable(d.toString(Qt::ISODate)));
    }
    // 1917 has a leap 2nd month, 1987 a leap 6th month.
    QCOMPARE(SolarToLunar(QDate(1917, 3, 23)), -201);
    QCOMPARE(SolarToLunar(QDate(1987, 7, 26)), -601);
}

QTEST_MAIN(TestLunar)
#include "test_lunar.moc"
