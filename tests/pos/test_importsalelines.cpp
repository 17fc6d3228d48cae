/*
 * Checks that sale lines read from an .xls file are added to the cart with the figures the file
 * states, and that a bad row ends the import with its row number. Each test opens a shop whose
 * cart already holds one line of A, imports a fixture file and compares the result, the session
 * and the cart. Because of that first line, imported lines start at index 1 and expected counts
 * are one above the number added. Rows taken before a failure stay in the cart.
 */
#include "PosFixture.h"
#include "PosSession.h"
#include "SaleLineImport.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::pos;
using namespace tp::test::pos;

namespace
{

// Needs TP_SOURCE_DIR in the environment. If it is unset the path starts at /tests, and the
// fixtures are not found.
QString fixture(const QString& name)
{
    return qEnvironmentVariable("TP_SOURCE_DIR") + QStringLiteral("/tests/fixtures/sale_lines/") + name;
}

struct TestShop {
    tp::test::TestProgramDir dir;
    PosSession session;
    TestShop()
    {
        MemberSpec m;
        m.id = QStringLiteral("1001");
        m.name = QStringLiteral("张三");
        addMember(dir.db(), m);
        // Sells at 15 with a cost of 6 and a lowest price of 14. These differ from the prices in
        // the files, so a test can tell which figures come from the file and which from the goods
        // record.
        GoodsSpec a = goods(QStringLiteral("A"), QStringLiteral("甲"), 15, 6, 14);
        a.integral = 2;
        a.stockGoods = true;
        a.spec = QStringLiteral("500g");
        addGoods(dir.db(), a);
        // An id made of digits, which a spreadsheet may store as a number. The import has to turn
        // such a cell back into the text 1001 to find the goods.
        addGoods(dir.db(), goods(QStringLiteral("1001"), QStringLiteral("数字编号"), 4, 3));
        session.newSale(tp::currentShop());
        session.enterGoods(tp::currentShop(), QStringLiteral("A"), GoodsMatch::Programmatic);
    }
};

} // namespace

class TestImportSaleLines : public QObject
{
    Q_OBJECT
private slots:
    void orderOfAMemberStopsAtTheBadRow();
    void linesAreTakenAsTheyStand();
    void badRows_data();
    void badRows();
    void unreadableFiles();
    void pointsRuleRoundsAsTheTill();
};

// The sheet name selects the member here, so the lookup happens as part of the import. The test
// then follows two good rows and the bad one after them.
void TestImportSaleLines::orderOfAMemberStopsAtTheBadRow()
{
    TestShop shop;
    const SaleLineImportResult r =
        importSaleLines(tp::currentShop(), shop.session, fixture(QStringLiteral("member_order.xls")));
    QVERIFY(r.memberLookedUp);
    QCOMPARE(r.lookup.fieldText, QStringLiteral("1001"));
    QCOMPARE(shop.session.member().memid, QStringLiteral("1001"));
    QVERIFY(!r.outcome.ok);
    // Rows are counted as in the sheet, with the headings in row 1: rows 2 and 3 are added, row 4
    // fails.
    QCOMPARE(r.failedRow, 4);
    // The list holds just what the member lookup had to say; the error of the row goes into the
    // text.
    QCOMPARE(r.outcome.messages, r.lookup.outcome.messages);
    QCOMPARE(r.outcome.text, QStringLiteral("错误：该商品编号不存在(错误行数：4)"));
    QCOMPARE(r.outcome.kind, tp::MsgIcon::Error);
    // The lines before the failure stay, after the one already in the cart.
    QCOMPARE(r.added, 2);
    const SaleCart& cart = shop.session.cart();
    QCOMPARE(cart.count(), 3);
    const SaleLine& a = cart.at(1);
    QCOMPARE(a.goodsid, QStringLiteral("A"));
    QCOMPARE(a.goodsname, QStringLiteral("甲"));
    QCOMPARE(a.spec, QStringLiteral("500g"));
    QCOMPARE(a.saleprice, 12.5); // below the lowest price 14: taken as it stands
    QCOMPARE(a.rebate, 0.9);
    // 12.5 x 0.9 = 11.25, and two pieces make 22.5.
    QCOMPARE(a.reprice, 11.25);
    QCOMPARE(a.amount, 2.0);
    QCOMPARE(a.totalmoney, 22.5);
    // Cost, points and stock flag match the goods record, while the prices above follow the file.
    QCOMPARE(a.inprice, 6.0);
    QCOMPARE(a.integral, 2);
    QVERIFY(a.isIngoods);
    QVERIFY(!a.isFree);
    // The limit of 14 is not carried over; at 12.5 the line would already be below it.
    QCOMPARE(a.lowestprice, 0.0);
    QCOMPARE(cart.at(2).goodsid, QStringLiteral("1001")); // a numeric id cell
    QCOMPARE(cart.at(2).totalmoney, 14.0);
}

void TestImportSaleLines::linesAreTakenAsTheyStand()
{
    TestShop shop;
    for (int round = 1; round <= 2; ++round) {
        const SaleLineImportResult r =
            importSaleLines(tp::currentShop(), shop.session, fixture(QStringLiteral("good_order.xls")));
        QVERIFY(!r.memberLookedUp); // "Sheet1" names no member
        QVERIFY(r.outcome.ok);
        QVERIFY(r.outcome.messages.isEmpty());
        QCOMPARE(r.outcome.text, QStringLiteral("导入完成！"));
        QCOMPARE(r.outcome.kind, tp::MsgIcon::Information);
        QCOMPARE(r.added, 2);
        // Gives 3 lines after the first import and 5 after the second.
        QCOMPARE(shop.session.cart().count(), 1 + 2 * round); // a second import doubles the lines
    }
    QCOMPARE(shop.session.member().memid, QStringLiteral("000"));
    const SaleLine& a = shop.session.cart().at(1);
    QCOMPARE(a.rebate, 0.955);
    QCOMPARE(a.reprice, 9.54); // 9.99 x 0.955 to two decimals
    // Three times the rounded price of 9.54.
    QCOMPARE(a.totalmoney, 28.62);
    QCOMPARE(shop.session.cart().at(2).amount, 1.5);
    QCOMPARE(shop.session.cart().at(2).totalmoney, 3.0);
    QCOMPARE(shop.session.cart().findGoods(QStringLiteral("A")), 0); // not merged into the first line
    QCOMPARE(shop.session.cart().at(0).amount, 1.0);
}

// Here row is the sheet row named in the error, added the number of lines kept from before it, and
// reason a piece of text the message must contain.
void TestImportSaleLines::badRows_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("reason");
    QTest::newRow("price no number") << "bad_number.xls" << 3 << 1 << QStringLiteral("十元");
    // A missing column is reported with the first data row, row 2, so nothing has been added by
    // then.
    QTest::newRow("no quantity column") << "missing_column.xls" << 2 << 0 << QStringLiteral("数量");
    QTest::newRow("price inf") << "inf_price.xls" << 3 << 1 << QStringLiteral("“售价”列的“inf”不是数字");
    // 1e308 is a finite number, so it has to be refused for its size and not as unreadable.
    QTest::newRow("quantity 1e308") << "huge_quantity.xls" << 2 << 0 << QStringLiteral("超出范围");
}

void TestImportSaleLines::badRows()
{
    QFETCH(QString, file);
    QFETCH(int, row);
    QFETCH(int, added);
    QFETCH(QString, reason);
    TestShop shop;
    const SaleLineImportResult r = importSaleLines(tp::currentShop(), shop.session, fixture(file));
    QVERIFY(!r.outcome.ok);
    QCOMPARE(r.failedRow, row);
    QCOMPARE(r.added, added);
    // The bad row itself adds nothing: a failure in row 3 leaves the line from the start and the
    // one from row 2.
    QCOMPARE(shop.session.cart().count(), 1 + added);
    QVERIFY(r.outcome.messages.isEmpty());
    const QString text = r.outcome.text;
    QVERIFY2(text.startsWith(QStringLiteral("错误：")) && text.contains(reason) &&
                 text.endsWith(QStringLiteral("(错误行数：%1)").arg(row)),
             qPrintable(text));
}

// A file without lines is a success that adds nothing; a damaged or absent file is an error.
void TestImportSaleLines::unreadableFiles()
{
    TestShop shop;
    SaleLineImportResult r =
        importSaleLines(tp::currentShop(), shop.session, fixture(QStringLiteral("empty_order.xls")));
    QVERIFY(r.outcome.ok);
    QCOMPARE(r.added, 0);
    QCOMPARE(r.outcome.text, QStringLiteral("导入完成！"));

    for (const QString& name : {QStringLiteral("malformed.xls"), QStringLiteral("no_such_file.xls")}) {
        r = importSaleLines(tp::currentShop(), shop.session, fixture(name));
        QVERIFY(!r.outcome.ok);
        // 0 says that the failure belongs to no row, as data rows start at 2.
        QCOMPARE(r.failedRow, 0);
        QCOMPARE(r.outcome.kind, tp::MsgIcon::Error);
        QVERIFY(!r.outcome.text.isEmpty());
        QCOMPARE(shop.session.cart().count(), 1);
    }
}

// A points rule of 1.5 per unit is 2 at the till (half to even), so also when imported.
void TestImportSaleLines::pointsRuleRoundsAsTheTill()
{
    TestShop shop;
    // Both 1.5 and 2.5 give 2, since halves go to the even neighbour; rounding up would make 3 of
    // the latter. -0.6 gives -1, where cutting off the decimals would give 0.
    for (const auto& [stored, expected] : {std::pair{1.5, 2}, std::pair{2.5, 2}, std::pair{-0.6, -1}}) {
        shop.dir.db().exec(QStringLiteral("update goodsinfo set integral=:i where goodsid='A'"), {stored});
        shop.session.cart().clear();
        shop.session.enterGoods(tp::currentShop(), QStringLiteral("A"),
                                GoodsMatch::Programmatic); // the till's own line
        QVERIFY(importSaleLines(tp::currentShop(), shop.session, fixture(QStringLiteral("good_order.xls")))
                    .outcome.ok);
        // The cart was cleared in this pass, so index 0 is the line entered at the till and index
        // 1 the first imported one. Both must carry the same points.
        const SaleCart& cart = shop.session.cart();
        QCOMPARE(cart.at(1).goodsid, QStringLiteral("A"));
        QCOMPARE(cart.at(0).integral, expected);
        QCOMPARE(cart.at(1).integral, expected);
    }
}

QTEST_MAIN(TestImportSaleLines)
#include "test_importsalelines.moc"
