/*
 * Checks the conversion of a solar date into a lunar one, held in a single int: month * 100 + day,
 * negative in a leap month, and 0 where the table has no answer. Fixed dates are checked first, as
 * numbers and as texts, then dates the table does not cover. A walk from the first day to the last
 * then compares each value with the one before, which proves that the days follow one another but
 * not that they fall on the right dates. The lists of new years and leap months at the end pin the
 * dates themselves.
 */
#include "Lunar.h"

#include <QtTest>

using namespace tp;

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the rows for
// the slot it is named after. There are no data members, so no test depends on another having run.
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
    void publishedNewYearsAndLeapMonths();
};

void TestLunar::lunarValue_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("value");
    // The new year of 1901 falls on 19 February, so the table opens inside the 11th month of the
    // lunar year before: month 11, day 11 gives 1111.
    QTest::newRow("first day of the table") << QDate(1901, 1, 1) << 1111;
    QTest::newRow("new year 1901") << QDate(1901, 2, 19) << 101;
    QTest::newRow("new year 2025") << QDate(2025, 1, 29) << 101;
    // The sign covers the whole value: day 1 of the leap 6th month is -(6 * 100 + 1) = -601.
    QTest::newRow("leap 6th month starts") << QDate(2025, 7, 25) << -601;
    QTest::newRow("leap 6th month, day 29") << QDate(2025, 8, 22) << -629;
    // This leap month has 29 days, so the value after -629 is 701 and not -630.
    QTest::newRow("after the leap month") << QDate(2025, 8, 23) << 701;
    QTest::newRow("end of 2025") << QDate(2025, 12, 31) << 1112;
    QTest::newRow("leap 11th month 2033") << QDate(2033, 12, 22) << -1101;
    // The leap month began on 22 December, so 1 January is its 11th day; the solar new year must
    // not break the count.
    QTest::newRow("leap month over new solar year") << QDate(2034, 1, 1) << -1111;
    QTest::newRow("month after the leap 11th") << QDate(2034, 1, 20) << 1201;
    QTest::newRow("last day of the table") << QDate(2050, 12, 31) << 1118;
    // Month and day both start at 1, so 0 can't be confused with a real lunar date.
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
    // The values streamed into each row must follow the order of these columns, and the names and
    // types must match the QFETCH calls in texts().
    QTest::addColumn<QString>("monthNum");
    QTest::addColumn<QString>("dayNum");
    QTest::addColumn<QString>("monthName");
    QTest::addColumn<QString>("dayName");
    QTest::newRow("new year") << QDate(2025, 1, 29) << "01"
                              << "01"
                              << "正月"
                              << "初一";
    // The number text drops the leap mark, "06" as in the ordinary month. Only the name tells them
    // apart, with 闰 in front and no 月 at the end.
    QTest::newRow("leap month") << QDate(2025, 7, 25) << "06"
                                << "01"
                                << "闰六"
                                << "初一";
    // The 11th and 12th months have names of their own, 冬月 and 蜡月, instead of a numeral.
    QTest::newRow("11th month") << QDate(2025, 12, 31) << "11"
                                << "12"
                                << "冬月"
                                << "十二";
    // The eve of the new year of 17 February 2026, in a 12th month of 29 days. Day 29 is written
    // with 廿, while days 20 and 30 below have their own forms.
    QTest::newRow("12th month") << QDate(2026, 2, 16) << "12"
                                << "29"
                                << "蜡月"
                                << "廿九";
    QTest::newRow("30th day") << QDate(2025, 2, 27) << "01"
                              << "30"
                              << "正月"
                              << "三十";
    QTest::newRow("leap 11th") << QDate(2033, 12, 22) << "11"
                               << "01"
                               << "闰冬"
                               << "初一";
    QTest::newRow("day 20") << QDate(2025, 2, 17) << "01"
                            << "20"
                            << "正月"
                            << "二十";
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
    // The full name is the two names joined without a separator, such as 闰六初一.
    QCOMPARE(LunarDateName(date), monthName + dayName);
}

void TestLunar::outsideTableGivesNothing()
{
    // One day beyond each end of the table, a date far before it, and a null date.
    for (const QDate& d : {QDate(1900, 12, 31), QDate(2051, 1, 1), QDate(1, 1, 1), QDate()}) {
        QVERIFY(LunarMonthNumStr(d).isEmpty());
        QVERIFY(LunarDayNumStr(d).isEmpty());
        QVERIFY(LunarMonthName(d).isEmpty());
        QVERIFY(LunarDayName(d).isEmpty());
        QVERIFY(LunarDateName(d).isEmpty());
    }
    // The day of the year counts from 1: a leap year ends on 366, and 1 March 2025 is 31 + 28 + 1
    // = 60.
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
    // The first day has no day before it to compare with, so it only seeds prev and the loop
    // starts on the second.
    int prev = SolarToLunar(first);
    int leapMonthsThisYear = 0;
    int newYears = 0;
    int leapMonths = 0;
    for (QDate d = first.addDays(1); d <= last; d = d.addDays(1)) {
        const int cur = SolarToLunar(d);
        QVERIFY2(cur != 0, qPrintable(d.toString(Qt::ISODate)));
        // The sign has to go before the split, because % keeps it in C++: -629 % 100 is -29, while
        // the absolute value gives month 6 and day 29.
        const int pm = std::abs(prev) / 100, pd = std::abs(prev) % 100;
        const int cm = std::abs(cur) / 100, cd = std::abs(cur) % 100;
        const bool pLeap = prev < 0, cLeap = cur < 0;
        // Built before prev is overwritten, so that a failure shows both values of the step.
        const QByteArray where = d.toString(Qt::ISODate).toLatin1() + " " + QByteArray::number(prev) +
                                 " -> " + QByteArray::number(cur);
        // Must happen before the continue below, or prev would stay behind within a month. The old
        // value is already split into pm, pd and pLeap.
        prev = cur;
        if (cd != 1) {
            QVERIFY2(cm == pm && cLeap == pLeap && cd == pd + 1, where.constData());
            continue;
        }
        QVERIFY2(pd == 29 || pd == 30, where.constData());
        if (cLeap) {
            // A leap month repeats the number of the ordinary month before it, as in 630 to -601.
            // Requiring !pLeap rules out two leap months in a row.
            QVERIFY2(!pLeap && cm == pm, where.constData());
            ++leapMonths;
            ++leapMonthsThisYear;
        } else {
            // Month 12 wraps to 1 (12 % 12 + 1), and month 6 goes to 7. As pm has no sign, the
            // step from -629 to 701 passes too.
            QVERIFY2(cm == pm % 12 + 1, where.constData());
        }
        // A leap 1st month would not be a new year, hence the sign test. The count restarts here
        // and not on 1 January, since a leap month belongs to its lunar year.
        if (cm == 1 && !cLeap) {
            ++newYears;
            leapMonthsThisYear = 0;
        }
        QVERIFY2(leapMonthsThisYear <= 1, where.constData());
    }
    // One new year for each solar year from 1901 to 2050; that of 1901 counts because the walk
    // starts before it.
    QCOMPARE(newYears, 150);
    QCOMPARE(leapMonths, 55);
}

// The table against the published calendar: the new year's day of every year, and the
// first day and number of every leap month (yyyymmdd). A fault in a row's leap number or
// month lengths moves one of these days even where the days still follow one another.
static QDate ymd(int v)
{
    // Integer division cuts the digits apart: 20250129 gives 2025, then 202501 % 100 = 1, then 29.
    return QDate(v / 10000, v / 100 % 100, v % 100);
}

void TestLunar::publishedNewYearsAndLeapMonths()
{
    static const int newYears[] = {
        19010219, 19020208, 19030129, 19040216, 19050204, 19060125, 19070213, 19080202, 19090122, 19100210,
        19110130, 19120218, 19130206, 19140126, 19150214, 19160203, 19170123, 19180211, 19190201, 19200220,
        19210208, 19220128, 19230216, 19240205, 19250124, 19260213, 19270202, 19280123, 19290210, 19300130,
        19310217, 19320206, 19330126, 19340214, 19350204, 19360124, 19370211, 19380131, 19390219, 19400208,
        19410127, 19420215, 19430205, 19440125, 19450213, 19460202, 19470122, 19480210, 19490129, 19500217,
        19510206, 19520127, 19530214, 19540203, 19550124, 19560212, 19570131, 19580218, 19590208, 19600128,
        19610215, 19620205, 19630125, 19640213, 19650202, 19660121, 19670209, 19680130, 19690217, 19700206,
        19710127, 19720215, 19730203, 19740123, 19750211, 19760131, 19770218, 19780207, 19790128, 19800216,
        19810205, 19820125, 19830213, 19840202, 19850220, 19860209, 19870129, 19880217, 19890206, 19900127,
        19910215, 19920204, 19930123, 19940210, 19950131, 19960219, 19970207, 19980128, 19990216, 20000205,
        20010124, 20020212, 20030201, 20040122, 20050209, 20060129, 20070218, 20080207, 20090126, 20100214,
        20110203, 20120123, 20130210, 20140131, 20150219, 20160208, 20170128, 20180216, 20190205, 20200125,
        20210212, 20220201, 20230122, 20240210, 20250129, 20260217, 20270206, 20280126, 20290213, 20300203,
        20310123, 20320211, 20330131, 20340219, 20350208, 20360128, 20370215, 20380204, 20390124, 20400212,
        20410201, 20420122, 20430210, 20440130, 20450217, 20460206, 20470126, 20480214, 20490202, 20500123,
    };
    // The first day of each leap month, with the number it shares with the ordinary month before
    // it.
    static const struct {
        int first;
        int month;
    } leapMonths[] = {
        {19030625, 5},  {19060523, 4}, {19090322, 2}, {19110726, 6}, {19140623, 5}, {19170323, 2},
        {19190825, 7},  {19220625, 5}, {19250522, 4}, {19280322, 2}, {19300726, 6}, {19330623, 5},
        {19360421, 3},  {19380825, 7}, {19410724, 6}, {19440522, 4}, {19470323, 2}, {19490824, 7},
        {19520622, 5},  {19550422, 3}, {19570924, 8}, {19600724, 6}, {19630523, 4}, {19660421, 3},
        {19680824, 7},  {19710623, 5}, {19740522, 4}, {19760924, 8}, {19790724, 6}, {19820523, 4},
        {19841123, 10}, {19870726, 6}, {19900623, 5}, {19930422, 3}, {19950925, 8}, {19980624, 5},
        {20010523, 4},  {20040321, 2}, {20060824, 7}, {20090623, 5}, {20120521, 4}, {20141024, 9},
        {20170723, 6},  {20200523, 4}, {20230322, 2}, {20250725, 6}, {20280623, 5}, {20310422, 3},
        {20331222, 11}, {20360723, 6}, {20390622, 5}, {20420322, 2}, {20440823, 7}, {20470623, 5},
        {20500421, 3},
    };
    for (int v : newYears) {
        const QDate d = ymd(v);
        QVERIFY2(SolarToLunar(d) == 101, qPrintable(d.toString(Qt::ISODate)));
        // Dividing drops the day, so an eve on day 29 or 30 passes, but it keeps the sign: a leap
        // 12th month would give -12 and fail.
        QVERIFY2(SolarToLunar(d.addDays(-1)) / 100 == 12, qPrintable(d.toString(Qt::ISODate)));
    }
    // Guards the list itself, since a lost row would otherwise just go unchecked.
    QCOMPARE(std::size(newYears), size_t(150));
    for (const auto& l : leapMonths) {
        const QDate d = ymd(l.first);
        QVERIFY2(SolarToLunar(d) == -(l.month * 100 + 1), qPrintable(d.toString(Qt::ISODate)));
        // The positive number shows that the day before lies in the ordinary month, so the leap
        // month starts neither early nor late.
        QVERIFY2(SolarToLunar(d.addDays(-1)) / 100 == l.month, qPrintable(d.toString(Qt::ISODate)));
    }
    QCOMPARE(std::size(leapMonths), size_t(55));
}

QTEST_MAIN(TestLunar)
#include "test_lunar.moc"
