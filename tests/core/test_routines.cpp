/*
 * Checks the core routines against known results: stock checks, average cost, rounding, parsing of
 * typed numbers, member levels, document numbers and passwords. Tests that need data first create
 * a TestProgramDir and insert rows through its connection. The routines get no connection
 * argument, so that object must exist before they are called and stay alive until the last check.
 * Table-driven tests take their cases from the slot of the same name ending in _data, and run once
 * per row.
 */
#include "Clock.h"
#include "CoreRoutines.h"
#include "DocNumber.h"
#include "Password.h"
#include "QueryRoutines.h"
#include "TestSupport.h"
#include "TypedNumber.h"

#include <QtTest>

using namespace tp;

namespace
{

// A document with one line of `num` for goods G1.
void addLine(Connection& db, const QString& code, double num, bool withHeader = true)
{
    // Without the header the detail row points at a document that does not exist, which checkStock
    // uses as an orphan.
    if (withHeader)
        db.exec("insert into transinfo(transcode,transtype,transdate,csid,operid) "
                "values(:c,'采购入库','2024-01-01','','000')",
                {code});
    db.exec("insert into transdetail(transcode,goodsid,num) values(:c,'G1',:n)", {code, num});
}

} // namespace

class TestRoutines : public QObject
{
    Q_OBJECT
private slots:
    void checkStock();
    void averageCost_data();
    void averageCost();
    void roundFloat_data();
    void roundFloat();
    void typedNumbers_data();
    void typedNumbers();
    void memberLevelFollowsPoints();
    void documentNumbers();
    void passwords();
};

void TestRoutines::checkStock()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    db.exec("insert into goodsinfo(goodsid,goodsname) values('G1','a')");
    // -99 is a marker that no stock total here could produce, so an untouched output argument can
    // be told from one set to 0.
    double stock = -99;
    QVERIFY(!CheckStockQty("G1", stock, 1));
    QCOMPARE(stock, -99.0); // no lines: left as it was
    // The counted lines give 3 + 2 = 5. If the orphan were included the total would be 105 and the
    // request for 5.5 below would wrongly succeed.
    addLine(db, "D1", 3);
    addLine(db, "D2", 2);
    addLine(db, "ORPHAN", 100, false); // a line without its document does not count
    // Asking for exactly what is there succeeds, so the comparison includes equality.
    QVERIFY(CheckStockQty("G1", stock, 5));
    QCOMPARE(stock, 5.0);
    // Once lines exist, the total is reported even when the answer is no; only goods without lines
    // leave the argument alone.
    QVERIFY(!CheckStockQty("G1", stock, 5.5));
    QCOMPARE(stock, 5.0);
}

// The normal case is the weighted average (stock * cost + amount) / (stock + qty): (10 * 2 + 40) /
// 20 = 3. The other rows cover stock or amounts for which that formula gives no usable price.
void TestRoutines::averageCost_data()
{
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("expected");
    // cost price 2 throughout
    QTest::newRow("average") << 10.0 << 10.0 << 40.0 << 3.0;
    QTest::newRow("no stock") << 0.0 << 10.0 << 40.0 << 4.0;
    // -15 + 10 leaves -5 in stock, so the old cost price 2 is kept.
    QTest::newRow("still negative") << -15.0 << 10.0 << 40.0 << 2.0;
    // The plain average would be (-5 * 2 + 0) / 5 = -2; the expected cost is a positive 0.4
    // instead.
    QTest::newRow("free goods fill a gap") << -5.0 << 10.0 << 0.0 << 0.4;
    // -10 + 10 makes the divisor zero, so the price of the delivery itself counts: 40 / 10 = 4.
    QTest::newRow("back to zero") << -10.0 << 10.0 << 40.0 << 4.0;
    // (20 - 100) / 20 would be -4, so the old cost stays.
    QTest::newRow("negative amount never gives negative cost") << 10.0 << 10.0 << -100.0 << 2.0;
}

void TestRoutines::averageCost()
{
    QFETCH(double, stock);
    QFETCH(double, qty);
    QFETCH(double, amount);
    QFETCH(double, expected);
    test::TestProgramDir dir;
    Connection& db = dir.db();
    db.exec("insert into goodsinfo(goodsid,goodsname,costprice) values('G1','a',2)");
    if (stock != 0)
        addLine(db, "D1", stock);
    QCOMPARE(CalcAvgCostPrice("G1", qty, amount), expected);
    // Goods that are not in goodsinfo have no old cost or stock to mix in, which leaves 10 / 4 =
    // 2.5.
    QCOMPARE(CalcAvgCostPrice("NONE", 4, 10), 2.5);
}

void TestRoutines::roundFloat_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("two places") << 2 << 3.14159 << 3.14;
    // 0.125 is exact in binary, so this is a true tie; rounding to even would give 0.12.
    QTest::newRow("half away") << 2 << 0.125 << 0.13;
    QTest::newRow("whole stays") << 0 << 7.0 << 7.0;
    QTest::newRow("4.0") << 0 << 4.0 << 4.0;
    // With 0 digits a fraction moves up to the next whole number instead of the nearest one, so
    // 4.01 becomes 5 while 4.0 stays.
    QTest::newRow("4.01 up") << 0 << 4.01 << 5.0;
    QTest::newRow("2.1 up") << 0 << 2.1 << 3.0;
    QTest::newRow("2.9 up") << 0 << 2.9 << 3.0;
    // Cutting off the fraction gives -2, and adding one gives -1. Neither rounding to nearest nor
    // a ceiling would return this.
    QTest::newRow("-2.5") << 0 << -2.5 << -1.0;
    // The product is slightly above 55 as a double. Taken literally, that trace of a fraction
    // would push the result up to 56.
    QTest::newRow("binary noise 100*0.55") << 0 << 100 * 0.55 << 55.0;
    // The double nearest to 1.005 lies just below it, so rounding its exact value would give 1.00.
    QTest::newRow("binary noise 1.005") << 2 << 1.005 << 1.01;
    QTest::newRow("zero") << 2 << 0.0 << 0.0;
    QTest::newRow("negative digits") << -1 << 3.14159 << 3.14159;
    // whole digits and decimals together past 15 significant digits
    QTest::newRow("13 whole digits") << 2 << 1234567890123.125 << 1234567890123.13;
    QTest::newRow("13 whole digits negative") << 2 << -1234567890123.125 << -1234567890123.13;
    QTest::newRow("11 whole digits, 4 places") << 4 << 12345678901.23456 << 12345678901.2346;
    QTest::newRow("binary noise at 15 digits") << 2 << 114.99999999999999 << 115.0;
}

void TestRoutines::roundFloat()
{
    QFETCH(int, digits);
    QFETCH(double, value);
    QFETCH(double, expected);
    QCOMPARE(RoundFloat(digits, value), expected);
}

void TestRoutines::typedNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << " 12.5 " << true << 12.5;
    QTest::newRow("signed") << "-3" << true << -3.0;
    QTest::newRow("point first") << ".5" << true << 0.5;
    QTest::newRow("exponent") << "1e3" << true << 1000.0;
    // The limit is exclusive: values just under 1e11 pass and 1e11 itself is refused.
    QTest::newRow("just below the limit") << "99999999999.9999" << true << 99999999999.9999;
    QTest::newRow("the limit") << "1e11" << false << 0.0;
    QTest::newRow("huge") << "1e308" << false << 0.0;
    // 1e400 does not fit in a double at all, whereas 1e308 above does and is refused only for its
    // size.
    QTest::newRow("overflow") << "1e400" << false << 0.0;
    QTest::newRow("inf") << "inf" << false << 0.0;
    QTest::newRow("-inf") << "-inf" << false << 0.0;
    QTest::newRow("nan") << "nan" << false << 0.0;
    QTest::newRow("hex") << "0x10" << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("word") << "abc" << false << 0.0;
}

void TestRoutines::typedNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const std::optional<double> n = parseTypedNumber(text);
    QCOMPARE(n.has_value(), ok);
    // For refused text the value column is only a filler, and an empty optional must not be
    // dereferenced.
    if (ok)
        QCOMPARE(*n, value);
}

void TestRoutines::memberLevelFollowsPoints()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    // MV01 is updated, not inserted, so the new database must already contain it. The thresholds
    // become 0, 500 and 1000; members A and F differ only in autoupdate.
    db.execScript(
        "update memlevel set updatepoint=0 where levelid='MV01';"
        "insert into memlevel(levelid,levelname,mrebate,updatepoint) values('MV02','银卡',0.95,500);"
        "insert into memlevel(levelid,levelname,mrebate,updatepoint) values('MV03','金卡',0.9,1000);"
        "insert into memberinfo(memid,mcid,mlid,state,integral,autoupdate,isdef) "
        "values('A','01','MV01','正常',950,1,0);"
        "insert into memberinfo(memid,mcid,mlid,state,integral,autoupdate,isdef) "
        "values('F','01','MV01','正常',950,0,0);");
    // 950 points reach 500 but not 1000, so A gets MV02. F has autoupdate 0 and keeps its level,
    // and an unknown member must not raise an error.
    UpdateMemberLevel("A");
    UpdateMemberLevel("F");
    UpdateMemberLevel("NOBODY");
    QCOMPARE(db.scalar("select mlid from memberinfo where memid='A'").toString(), QStringLiteral("MV02"));
    QCOMPARE(db.scalar("select mlid from memberinfo where memid='F'").toString(), QStringLiteral("MV01"));
    // Levels also go down: 100 points only reach the threshold 0 of MV01.
    db.exec("update memberinfo set integral=100 where memid='A'");
    UpdateMemberLevel("A");
    QCOMPARE(db.scalar("select mlid from memberinfo where memid='A'").toString(), QStringLiteral("MV01"));
}

void TestRoutines::documentNumbers()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    // A fixed time makes the numbers predictable. A sale number is XS, then 240305 for the date,
    // 1407 for hour and minute, and a counter; the seconds do not appear.
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 30));
    QCOMPARE(nextDocumentNumber(DocKind::Sale, t), QStringLiteral("XS240305140701"));
    db.exec("insert into transinfo(transcode) values('XS240305140701')");
    QCOMPARE(nextDocumentNumber(DocKind::Sale, t), QStringLiteral("XS240305140702"));
    // After 01 is deleted, count+1 points at the taken 02: the next free one is used.
    db.exec("insert into transinfo(transcode) values('XS240305140702')");
    db.exec("delete from transinfo where transcode='XS240305140701'");
    QCOMPARE(nextDocumentNumber(DocKind::Sale, t), QStringLiteral("XS240305140703"));
    // These kinds use a four-digit year, no time of day and a four-digit counter, and the sales
    // already stored do not advance it.
    QCOMPARE(nextDocumentNumber(DocKind::Purchase, t), QStringLiteral("CG202403050001"));
    QCOMPARE(nextDocumentNumber(DocKind::PurchaseReturn, t), QStringLiteral("CT202403050001"));
    QCOMPARE(nextDocumentNumber(DocKind::StockTaking, t), QStringLiteral("PD202403050001"));
    // Hung bills are looked up in tmptransinfo, so a row there is what moves their counter on.
    db.exec("insert into tmptransinfo(transcode) values('GD240305140701')");
    QCOMPARE(nextDocumentNumber(DocKind::HungBill, t), QStringLiteral("GD240305140702"));
    // More than 99 in a minute: the number grows a digit.
    for (int i = 3; i <= 99; ++i)
        db.exec("insert into transinfo(transcode) values(:c)",
                {QStringLiteral("XS2403051407%1").arg(i, 2, 10, QLatin1Char('0'))});
    // Numbers 02 to 99 are stored, 98 rows in all. Count + 1 gives 99, which is taken, so 100
    // follows; the free 01 is not used again.
    QCOMPARE(nextDocumentNumber(DocKind::Sale, t), QStringLiteral("XS2403051407100"));
}

void TestRoutines::passwords()
{
    const QString a = Password::hash("1234");
    const QString b = Password::hash("1234");
    QVERIFY(a.startsWith("$argon2id$"));
    QVERIFY(a != b); // salted
    QVERIFY(Password::verify(a, "1234"));
    QVERIFY(!Password::verify(a, "1235"));
    QVERIFY(Password::verify(QString(), QString())); // the empty initial password
    // A stored value that is not a hash is compared as plain text, with case mattering.
    // needsRehash picks out such values and leaves a new hash alone.
    QVERIFY(Password::verify("plain", "plain"));
    QVERIFY(!Password::verify("plain", "Plain"));
    QVERIFY(Password::needsRehash("plain"));
    QVERIFY(!Password::needsRehash(a));
}

// The class is declared in a .cpp file, so the moc output has to be included after it for its
// slots to be found.
QTEST_MAIN(TestRoutines)
#include "test_routines.moc"
