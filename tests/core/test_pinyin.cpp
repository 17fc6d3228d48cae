/*
 * Checks the letter code made from Chinese text: the first letter of each hanzi's reading, or
 * whole syllables, cut to a maximum length. The flags tried are 1 for whole syllables, 2 to put
 * "?" for a character without a reading, and 4 to keep other characters. One set of rows passes
 * text, another raw GBK bytes, and a last test goes through a whole block of hanzi.
 */
#include "Pinyin.h"
#include "TextCodec.h"

#include <QtTest>

using namespace tp;

class TestPinyin : public QObject
{
    Q_OBJECT
private slots:
    void names_data();
    void names();
    void rawBytes_data();
    void rawBytes();
    void everyCommonHanziHasAReading();
};

void TestPinyin::names_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<QString>("code");
    QTest::newRow("initials") << "中国" << 0 << 4 << "ZG";
    QTest::newRow("full syllables") << "中国" << 1 << 100 << "ZHONGGUO";
    QTest::newRow("letters, digits, blank") << "可口可乐 500ml" << 0 << 13 << "KKKL500ML";
    QTest::newRow("cut to maximum length") << "可口可乐" << 0 << 2 << "KK";
    QTest::newRow("empty text") << "" << 0 << 10 << "";
    // As bits, -1 would turn on every flag; a negative value gives an empty code instead.
    QTest::newRow("negative flags") << "中国" << -1 << 10 << "";
    QTest::newRow("zero maximum length") << "中国" << 0 << 0 << "";
    // A hanzi with several readings gets one fixed reading whatever stands beside it, such as
    // ZHANG for 长 and LE for 乐.
    QTest::newRow("chosen readings") << "啊国中重长行乐一丂龘" << 1 << 100
                                     << "AGUOZHONGZHONGZHANGHANGLEYIYUDA";
    // Full-width letters become ASCII but keep their case, whereas an ASCII "a" comes out as "A".
    QTest::newRow("full-width letter kept as it is") << "ａＢ１" << 0 << 10 << "aB1";
    QTest::newRow("full-width punctuation dropped") << "Ａ！" << 0 << 10 << "A";
    QTest::newRow("full-width punctuation kept") << "Ａ！" << 4 << 10 << "A!";
    QTest::newRow("circled numbers") << "①⑩" << 0 << 10 << "110";
    // One symbol may give several digits: 20, 1, 12 and 10 run together.
    QTest::newRow("numbered symbols") << "⒇⑴Ⅻ㈩" << 0 << 10 << "2011210";
    QTest::newRow("greek") << "αΩθ" << 0 << 10 << "AOTH";
    QTest::newRow("no reading") << "〇中" << 0 << 10 << "Z";
    QTest::newRow("no reading marked") << "〇中" << 2 << 10 << "?Z";
    QTest::newRow("other characters kept") << "a-b c" << 4 << 10 << "A-B C";
    QTest::newRow("other characters dropped") << "a-b c" << 0 << 10 << "ABC";
    QTest::newRow("kana has no reading") << "あ" << 2 << 10 << "?";
}

void TestPinyin::names()
{
    QFETCH(QString, text);
    QFETCH(int, flags);
    QFETCH(int, maxLength);
    QFETCH(QString, code);
    QCOMPARE(GetPinyinCode(text, flags, maxLength), code);
}

// Byte sequences a GBK encoder never makes: no table is read out of its range.
void TestPinyin::rawBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QByteArray>("code");
    QTest::newRow("lead byte at the end") << QByteArray("A\xB0") << 0 << QByteArray("A");
    QTest::newRow("lead byte at the end kept") << QByteArray("A\xB0") << 4 << QByteArray("A\xB0");
    // The literal is split because a hex escape takes in every hex digit after it, so "1" would
    // join \xB0. The digit must survive the stray lead byte.
    QTest::newRow("lead byte before ASCII") << QByteArray("\xB0"
                                                          "1")
                                            << 0 << QByteArray("1");
    QTest::newRow("trail byte FF") << QByteArray("\xB0\xFF") << 2 << QByteArray("?");
    QTest::newRow("lead byte FF") << QByteArray("\xFF\xA1") << 2 << QByteArray("?");
    QTest::newRow("lead byte FF unmarked") << QByteArray("\xFF\xFF"
                                                         "A")
                                           << 0 << QByteArray("A");
    QTest::newRow("row A2, trail FF") << QByteArray("\xA2\xFF") << 2 << QByteArray("?");
    QTest::newRow("row A2, low trail") << QByteArray("\xA2\x40") << 2 << QByteArray("?");
    // A place inside the row that holds nothing gives no "?", unlike the trail bytes outside the
    // row above.
    QTest::newRow("row A2, empty place") << QByteArray("\xA2\xAB") << 2 << QByteArray("");
    QTest::newRow("row A6, outside letters") << QByteArray("\xA6\xFF\xA6\xB9") << 2 << QByteArray("");
    // The length is given so that the bytes after the zero are really passed in; the conversion
    // itself has to stop there.
    QTest::newRow("ends at zero byte") << QByteArray("AB\0CD", 5) << 0 << QByteArray("AB");
}

void TestPinyin::rawBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, flags);
    QFETCH(QByteArray, code);
    QCOMPARE(GetPinyinCode(bytes, flags, 100), code);
}

// The GB2312 hanzi (rows B0-F7) all have a reading, except the five unused places D7FA-D7FE.
void TestPinyin::everyCommonHanziHasAReading()
{
    int missing = 0;
    for (int lead = 0xB0; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const char bytes[] = {char(lead), char(trail)};
            const QByteArray ch(bytes, 2);
            // Room for two letters, so that a code longer than the one expected shows up in the
            // size.
            const QByteArray code = GetPinyinCode(ch, 0, 2);
            // The unused places must give an empty code, not a letter borrowed from a neighbour.
            if (lead == 0xD7 && trail >= 0xFA) {
                QCOMPARE(code, QByteArray());
                continue;
            }
            // The size is tested first, so code[0] is not read from an empty code. Counting on
            // instead of stopping makes a failure report how many hanzi lack a reading.
            if (code.size() != 1 || code[0] < 'A' || code[0] > 'Z')
                ++missing;
        }
    }
    QCOMPARE(missing, 0);
}

QTEST_MAIN(TestPinyin)
#include "test_pinyin.moc"
