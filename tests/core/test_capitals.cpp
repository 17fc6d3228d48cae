/*
 * Checks how money amounts are spelled in Chinese capital numerals, with up to three decimals: 角,
 * 分 and 厘. Two data tables feed the floating-point overload, one for spelling and one for
 * rounding; the other tests cover the limits and the integer and text overloads. An amount that
 * cannot be spelled gives back the caller's default text, so the tests pass a marker string to
 * tell that case from a real result.
 */
#include "ChineseCapitals.h"

#include <QtTest>

class TestCapitals : public QObject
{
    Q_OBJECT
private slots:
    void table_data();
    void table();
    void largestAmounts();
    void halvesToEven_data();
    void halvesToEven();
    void outOfRange();
    void integerAndTextOverloads();
};

void TestCapitals::table_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    // Zero rules the rows pin down: a run of zeros between digits gives one 零 (10001 is 壹万零壹元整),
    // zeros at the end give none, and 整 closes an amount only when it has no fraction. A skipped 角
    // also gives 零, as in 20.07, but 10000.1 goes straight from 元 to 壹角.
    const struct {
        double amount;
        const char* text;
    } rows[] = {
        {0, "零元整"},
        {0.5, "零元伍角"},
        {0.01, "零元零壹分"},
        {0.001, "零元零壹厘"},
        {1, "壹元整"},
        {1.05, "壹元零伍分"},
        {10, "壹拾元整"},
        {101, "壹佰零壹元整"},
        {1010, "壹仟零壹拾元整"},
        {10001, "壹万零壹元整"},
        {10000.1, "壹万元壹角"},
        {100100, "壹拾万零壹佰元整"},
        {1010101, "壹佰零壹万零壹佰零壹元整"},
        {20000000.1, "贰仟万元壹角"},
        {100010000, "壹亿零壹万元整"},
        {12345.678, "壹万贰仟叁佰肆拾伍元陆角柒分捌厘"},
        // more shapes of zeros between groups and inside the fractions
        {100000000, "壹亿元整"},
        {1000000000000, "壹兆元整"},
        {100000001, "壹亿零壹元整"},
        {0.101, "零元壹角零壹厘"},
        {3.2, "叁元贰角"},
        {1234.5, "壹仟贰佰叁拾肆元伍角"},
        {20.07, "贰拾元零柒分"},
    };
    // Three decimals are enough to name each row exactly, as no amount here has more.
    for (const auto& r : rows)
        QTest::newRow(QByteArray::number(r.amount, 'f', 3).constData())
            << r.amount << QString::fromUtf8(r.text);
}

void TestCapitals::table()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(MoneyToChineseCapitals(amount, QString()), text);
}

void TestCapitals::largestAmounts()
{
    const QString nines =
        QStringLiteral("玖拾玖兆玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分玖厘");
    // The L suffix matters: near 1e14 neighbouring doubles are 1/64 apart, too coarse to hold
    // .999.
    QCOMPARE(MoneyToChineseCapitals(99999999999999.999L, QString()), nines);
    QCOMPARE(tp::moneyTextToChineseCapitals(QStringLiteral("99999999999999.999")), nines);
    // Just above the top: not rounded down into range.
    QCOMPARE(tp::moneyTextToChineseCapitals(QStringLiteral("99999999999999.9991"), QStringLiteral("x")),
             QStringLiteral("x"));
    // The digits split into groups of four from the right: 12, 3456, 7890, 1234. The zero ending
    // 7890 gives no 零 before 壹仟.
    QCOMPARE(MoneyToChineseCapitals(12345678901234.567L, QString()),
             QStringLiteral("壹拾贰兆叁仟肆佰伍拾陆亿柒仟捌佰玖拾万壹仟贰佰叁拾肆元伍角陆分柒厘"));
}

void TestCapitals::halvesToEven_data()
{
    // A tie goes to the even last digit: 1.0035 lies between 1.003 and 1.004 and becomes 1.004,
    // while 2.0045 becomes 2.004. Most of these amounts have no exact binary form, so the tie is
    // judged on the decimal value as written. 0.9995 carries into the 元 part.
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("0.0005 down to 0") << 0.0005 << QStringLiteral("零元整");
    QTest::newRow("0.0015 up to 0.002") << 0.0015 << QStringLiteral("零元零贰厘");
    QTest::newRow("0.0025 down to 0.002") << 0.0025 << QStringLiteral("零元零贰厘");
    QTest::newRow("1.0035 up to 1.004") << 1.0035 << QStringLiteral("壹元零肆厘");
    QTest::newRow("2.0045 down to 2.004") << 2.0045 << QStringLiteral("贰元零肆厘");
    QTest::newRow("0.00251 above half") << 0.00251 << QStringLiteral("零元零叁厘");
    QTest::newRow("0.9995 up to 1") << 0.9995 << QStringLiteral("壹元整");
}

void TestCapitals::halvesToEven()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    QCOMPARE(MoneyToChineseCapitals(amount, QString()), text);
}

void TestCapitals::outOfRange()
{
    const QString def = QStringLiteral("default");
    QCOMPARE(MoneyToChineseCapitals(-0.01, def), def);
    // Would round to zero, yet it is refused: the sign counts before rounding.
    QCOMPARE(MoneyToChineseCapitals(-0.0001, def), def);
    // 1e14 is the first whole amount past the range.
    QCOMPARE(MoneyToChineseCapitals(100000000000000.0, def), def);
    QCOMPARE(MoneyToChineseCapitals(std::numeric_limits<double>::infinity(), def), def);
    QCOMPARE(MoneyToChineseCapitals(std::nan(""), def), def);
    // Negative zero equals zero and is spelled as such.
    QCOMPARE(MoneyToChineseCapitals(-0.0, def), QStringLiteral("零元整"));
    QCOMPARE(MoneyToChineseCapitals(-0.01, QString()), QString());
}

void TestCapitals::integerAndTextOverloads()
{
    QCOMPARE(MoneyToChineseCapitals(101), QStringLiteral("壹佰零壹元整"));
    QCOMPARE(MoneyToChineseCapitals(qint64(100000000000000), QStringLiteral("d")), QStringLiteral("d"));
    // Exponent notation is accepted: 1.01e4 is 10100.
    QCOMPARE(tp::moneyTextToChineseCapitals(QStringLiteral("1.01e4")), QStringLiteral("壹万零壹佰元整"));
    QCOMPARE(tp::moneyTextToChineseCapitals(QStringLiteral("abc"), QStringLiteral("d")), QStringLiteral("d"));
}

// Only text is handled, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestCapitals)
#include "test_capitals.moc"
