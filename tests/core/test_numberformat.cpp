#include "DisplayFormat.h"
#include "NumberFormat.h"
#include "Report.h"

#include <QtTest>

// Number display patterns: the grids and footers, the report fields and the number edits
// read the same pattern language and must show the same text for it.
class TestNumberFormat : public QObject
{
    Q_OBJECT
private slots:
    void patterns_data();
    void patterns();
    void separatorsAndValuesNotFinite();
};

namespace
{
// Who reads a pattern row: the grids (a stored value), the number edits, the report fields.
enum Reader { Grid = 1, Edit = 2, ReportField = 4, All = Grid | Edit | ReportField };
} // namespace

void TestNumberFormat::patterns_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("readers");
    struct Row {
        const char* pattern;
        double value;
        const char* expected;
        int readers;
    };
    const Row rows[] = {
        // zero, signs and rounding halves away from zero, on the decimal value typed
        {"0.00", 0, "0.00", All},
        {"0.00", -0.0, "0.00", All},
        {"0.00", -1, "-1.00", All},
        {"0.00", 0.125, "0.13", All},
        {"0.00", 0.285, "0.29", All},
        {"0.00", 1.005, "1.01", All},
        {"0.00", 2.675, "2.68", All},
        {"0.00", -2.675, "-2.68", All},
        {"0.00", 999.995, "1000.00", All},
        {"0.00", -0.004, "0.00", All}, // no "-" on a value that shows as zero
        {"0.00", 0.1 + 0.2, "0.30", All},
        {"0.00", 123456789012.345, "123456789012.35", All},
        {"0", 0.5, "1", All},
        {"0", 1.5, "2", All},
        {"0", 2.5, "3", All},
        {"0", -2.5, "-3", All},
        {"0", -0.4, "0", All},
        {"0", 123456789012.345, "123456789012", All},
        {"0.0000", 0.00005, "0.0001", All},
        {"0.0000", 3.14159, "3.1416", All},
        // optional digits
        {"0.##", 0, "0", All},
        {"0.##", 1, "1", All},
        {"0.##", 0.5, "0.5", All},
        {"0.##", -2.5, "-2.5", All},
        {"0.##", 0.285, "0.29", All},
        {"0.##", 0.004, "0", All},
        {"0.####", 3.14159, "3.1416", All},
        {"#", 0, "", All},
        {"#", 0.5, "1", All},
        {"#.##", 0.5, ".5", All},
        {"00.0", 1.5, "01.5", All},
        // thousands separators
        {"#,##0.00", 0, "0.00", All},
        {"#,##0.00", 1234567.891, "1,234,567.89", All},
        {"#,##0.00", -1234567.891, "-1,234,567.89", All},
        {"#,##0.00", 999.995, "1,000.00", All},
        {"#,##0.00", 123456789012.345, "123,456,789,012.35", All},
        {"#,##0.00", 1e15, "1,000,000,000,000,000.00", All},
        {"#,##0", 1234567.891, "1,234,568", All},
        {"#,##0", -1000, "-1,000", All},
        {"#,##0", 999, "999", All},
        // literal text around the number; "-" goes in front of the whole text
        {"￥0.00", 12345.5, "￥12345.50", All},
        {"￥0.00", -1, "-￥1.00", All},
        {"共：0个记录", 0, "共：0个记录", All},
        {"共：0个记录", 1234, "共：1234个记录", All},
        {"0个商品", 5, "5个商品", All},
        {"合计：0条记录", 12, "合计：12条记录", All},
        // binary noise of a sum does not tip a half
        {"0.00", 1.1149999999999998, "1.12", All},
        // no pattern: the shortest text of the value
        {"", 1, "1", All},
        {"", 0.1 + 0.2, "0.3", All},
        {"", 123456789012.345, "123456789012.345", All},
        {"", 1e15, "1e+15", All},
        // a pattern without digits is shown as it is; a report field shows the number
        {"合计", 5, "合计", Grid | Edit},
        {"合计", 5, "5", ReportField},
        // a leading point (a report field used to read it as literal text before the number)
        {".00", 0.5, ".50", All},
        {".00", 1234567.891, "1234567.89", All},
        // sections: positive;negative;zero, and quoted text
        {"0.00;-0.00", -1.5, "-1.50", All},
        {"0.00;(0.00)", -1.5, "(1.50)", All},
        {"0.00;-0.00;零", 0.001, "零", All},
        {"'#'0", 7, "#7", All},
    };
    for (const Row& r : rows)
        QTest::addRow("%s | %.17g | %d", r.pattern, r.value, r.readers)
            << QString::fromUtf8(r.pattern) << r.value << QString::fromUtf8(r.expected) << r.readers;
}

void TestNumberFormat::patterns()
{
    QFETCH(QString, pattern);
    QFETCH(double, value);
    QFETCH(QString, expected);
    QFETCH(int, readers);
    if (readers & Grid)
        QCOMPARE(tp::formatValue(pattern, QVariant(value)), expected);
    if (readers & Edit)
        QCOMPARE(tp::formatNumber(pattern, value), expected);
    if (readers & ReportField)
        QCOMPARE(tp::Report::formatValue(QVariant(value), pattern), expected);
}

void TestNumberFormat::separatorsAndValuesNotFinite()
{
    // The edits show the separators of the system's number format.
    QCOMPARE(tp::formatNumber("#,##0.00", -1234567.891, u',', u'.'), QStringLiteral("-1.234.567,89"));
    QCOMPARE(tp::formatNumber("0.##", 0.5, u',', u'.'), QStringLiteral("0,5"));
    QCOMPARE(tp::formatNumber("0.00", qInf()), QStringLiteral("inf"));
    QCOMPARE(tp::formatNumber("0.00", -qInf()), QStringLiteral("-inf"));
    QCOMPARE(tp::formatNumber("0.00", qQNaN()), QStringLiteral("nan"));
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "test_numberformat.moc"
