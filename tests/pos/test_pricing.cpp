/*
 * Checks how a sale line gets its price, starting with the bare calculation and ending at the
 * session. The decision table hands goods, rebates and rules straight to priceNewLine, with no
 * database. The tests in the middle go through enterGoods, which finds the goods in the database,
 * prices them with today's promotion and adds them to a SaleCart or merges them into a line there.
 * The last test changes existing lines with PosSession's hot keys. Where a database is used, goods
 * are stored before anything is entered, and the clock is fixed where the date decides the price.
 */
#include "GoodsEntry.h"
#include "LinePricing.h"
#include "PosFixture.h"
#include "PosSession.h"
#include "QueryRoutines.h"
#include "TSysSetCls.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::pos;
using namespace tp::test::pos;

class TestPricing : public QObject
{
    Q_OBJECT
private slots:
    void newLineDecisionTable_data();
    void newLineDecisionTable();
    void goodsLookup();
    void promotionFromDatabase();
    void mergingLines();
    void lineHotKeys();
};

void TestPricing::newLineDecisionTable_data()
{
    QTest::addColumn<double>("saleprice");
    // The lowest price the member's discount may reach; 0 sets no limit.
    QTest::addColumn<double>("saleprice3");
    QTest::addColumn<bool>("special");
    QTest::addColumn<int>("promo"); // 0 none, 1 without member discount, 2 with it
    QTest::addColumn<double>("actionprice");
    // Level and member rebates are factors on the price: 0.8 means paying 80 percent, 1.0 means no
    // discount.
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("member");
    QTest::addColumn<bool>("moneyDZ");
    // The number of decimals the discounted price is rounded to.
    QTest::addColumn<int>("xsw");
    QTest::addColumn<double>("wantSaleprice");
    QTest::addColumn<double>("wantRebate");
    QTest::addColumn<double>("wantReprice");
    QTest::addColumn<double>("wantLowest");

    //                                    price  low  tj   promo act  level member dz    xsw   sp    rebate
    //                                    reprice low
    QTest::newRow("member rebate") << 10.0 << 0.0 << false << 0 << 0.0 << 1.0 << 0.8 << true << 2 << 10.0
                                   << 0.8 << 8.0 << 0.0;
    // The smaller factor wins and the two are not multiplied: 10 × 0.7 = 7, not 10 × 0.63.
    QTest::newRow("level better than member")
        << 10.0 << 0.0 << false << 0 << 0.0 << 0.7 << 0.9 << true << 2 << 10.0 << 0.7 << 7.0 << 0.0;
    // 10 × 0.8 = 8 is under the limit of 9, so the price becomes 9 and the rebate is worked out
    // again as 9 / 10 = 0.9.
    QTest::newRow("lowest price lifts")
        << 10.0 << 9.0 << false << 0 << 0.0 << 1.0 << 0.8 << true << 2 << 10.0 << 0.9 << 9.0 << 9.0;
    QTest::newRow("lowest price not reached")
        << 10.0 << 7.5 << false << 0 << 0.0 << 1.0 << 0.8 << true << 2 << 10.0 << 0.8 << 8.0 << 7.5;
    // 9 × 0.5 = 4.5 is lifted to 8, and 8 / 9 = 0.888... is kept as 0.89. The price stays at 8 and
    // is not recalculated from the rounded rebate, which would give 8.01.
    QTest::newRow("lowest rebate two decimals")
        << 9.0 << 8.0 << false << 0 << 0.0 << 1.0 << 0.5 << true << 2 << 9.0 << 0.89 << 8.0 << 8.0;
    // Special-price goods take neither rebate, even when both are on offer.
    QTest::newRow("special price goods")
        << 10.0 << 0.0 << true << 0 << 0.0 << 0.7 << 0.8 << true << 2 << 10.0 << 1.0 << 10.0 << 0.0;
    // 4.5 is less than the threshold of 5, so the member pays the full price.
    QTest::newRow("below threshold") << 4.5 << 0.0 << false << 0 << 0.0 << 1.0 << 0.8 << true << 2 << 4.5
                                     << 1.0 << 4.5 << 0.0;
    QTest::newRow("threshold off") << 4.5 << 0.0 << false << 0 << 0.0 << 1.0 << 0.8 << false << 2 << 4.5
                                   << 0.8 << 3.6 << 0.0;
    // A price equal to the threshold is discounted; only prices under it are held back.
    QTest::newRow("at threshold discounts")
        << 5.0 << 0.0 << false << 0 << 0.0 << 1.0 << 0.8 << true << 2 << 5.0 << 0.8 << 4.0 << 0.0;
    // The promotion price replaces the list price and the lowest price is dropped from the line.
    // If the limit of 9 still applied, the 8 would be lifted.
    QTest::newRow("promotion without member discount")
        << 10.0 << 9.0 << false << 1 << 8.0 << 1.0 << 0.8 << true << 2 << 8.0 << 1.0 << 8.0 << 0.0;
    // 8 × 0.9 = 7.2. The limit of 9 does not apply even when the member's discount comes on top.
    QTest::newRow("promotion with member discount")
        << 10.0 << 9.0 << false << 2 << 8.0 << 1.0 << 0.9 << true << 2 << 8.0 << 0.9 << 7.2 << 0.0;
    // The threshold is held against the promotion price of 4, not the list price of 10, so the
    // rebate of 0.5 is not given.
    QTest::newRow("promotion price below threshold")
        << 10.0 << 0.0 << false << 2 << 4.0 << 1.0 << 0.5 << true << 2 << 4.0 << 1.0 << 4.0 << 0.0;
    // Special-price goods do take the promotion price, but still no member discount, although this
    // promotion allows one.
    QTest::newRow("special under promotion")
        << 10.0 << 0.0 << true << 2 << 8.0 << 1.0 << 0.5 << true << 2 << 8.0 << 1.0 << 8.0 << 0.0;
    // 9.99 × 0.85 = 8.4915, which this row and the next two round to 2, 1 and 0 decimals.
    QTest::newRow("rounded to 2 decimals")
        << 9.99 << 0.0 << false << 0 << 0.0 << 1.0 << 0.85 << true << 2 << 9.99 << 0.85 << 8.49 << 0.0;
    QTest::newRow("rounded to 1 decimal")
        << 9.99 << 0.0 << false << 0 << 0.0 << 1.0 << 0.85 << true << 1 << 9.99 << 0.85 << 8.5 << 0.0;
    // With no decimals 8.4915 goes up to 9, while rounding to the nearest whole number would give
    // 8.
    QTest::newRow("0 decimals rounds up")
        << 9.99 << 0.0 << false << 0 << 0.0 << 1.0 << 0.85 << true << 0 << 9.99 << 0.85 << 9.0 << 0.0;
    // 10.25 × 0.5 = 5.125 lies exactly between two cents and goes up to 5.13.
    QTest::newRow("half rounds away from zero")
        << 10.25 << 0.0 << false << 0 << 0.0 << 1.0 << 0.5 << true << 2 << 10.25 << 0.5 << 5.13 << 0.0;
    // A rebate cannot be worked out as 5 / 0 here, so the line is expected to carry 5 both as its
    // rebate and as its price.
    QTest::newRow("lowest price over a zero price")
        << 0.0 << 5.0 << false << 0 << 0.0 << 1.0 << 0.8 << true << 2 << 0.0 << 5.0 << 5.0 << 5.0;
}

void TestPricing::newLineDecisionTable()
{
    QFETCH(double, saleprice);
    QFETCH(double, saleprice3);
    QFETCH(bool, special);
    QFETCH(int, promo);
    QFETCH(double, actionprice);
    QFETCH(double, level);
    QFETCH(double, member);
    QFETCH(bool, moneyDZ);
    QFETCH(int, xsw);
    GoodsForSale g;
    g.goodsid = QStringLiteral("G1");
    g.goodsname = QStringLiteral("测试");
    g.saleprice = saleprice;
    g.saleprice3 = saleprice3;
    g.costprice = 3.5;
    g.istjgoods = special;
    g.integral = 2;
    g.isingoods = true;
    // The promo column is split into two flags: 1 and 2 both mean that a promotion exists, and
    // only 2 lets the member's discount apply to it.
    g.hasPromotion = promo != 0;
    g.actionprice = actionprice;
    g.isrebate = promo == 2;
    PricingRules rules;
    rules.bMoneyDZ = moneyDZ;
    // Fixed for the whole table. The rows with prices of 4, 4.5 and 5 are chosen around this
    // value.
    rules.dMoneyDZ = 5;
    rules.iXSW = xsw;

    const SaleLine l = priceNewLine(g, MemberRebates{level, member}, rules);
    // QTEST takes the expected value from the current row by column name, so these names must
    // match those given to addColumn.
    QTEST(l.saleprice, "wantSaleprice");
    QTEST(l.rebate, "wantRebate");
    QTEST(l.reprice, "wantReprice");
    QTEST(l.lowestprice, "wantLowest");
    // A new line starts with one unit, which is why its total equals its unit price.
    QCOMPARE(l.amount, 1.0);
    QCOMPARE(l.totalmoney, l.reprice);
    QCOMPARE(l.inprice, 3.5);
    QCOMPARE(l.integral, 2);
    QVERIFY(l.isIngoods);
    QVERIFY(!l.isFree);
}

// Typed text matches id, name, short code, barcode or spec field anywhere; one match
// is sold, several open the picker with the text, none and stopped goods are refused.
void TestPricing::goodsLookup()
{
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock(QDateTime(QDate(2024, 5, 14), QTime(12, 30)));
    auto& db = dir.db();
    // The values are given by position: the last three are barcode, short code and spec, and the
    // flag before them marks stopped goods, as for 2001.
    addGoods(db, {QStringLiteral("1001"), QStringLiteral("可口可乐"), 3, 2, 0, false, false, 0, false,
                  QStringLiteral("6901234567890"), QStringLiteral("KKKL"), QStringLiteral("330ml")});
    // Shares 100 in the id and 690 in the barcode with goods 1001, so typing either text finds two
    // products.
    addGoods(db, {QStringLiteral("1002"), QStringLiteral("雪碧"), 3, 2, 0, false, false, 0, false,
                  QStringLiteral("6909999"), QStringLiteral("XB"), QStringLiteral("500ml")});
    addGoods(db, {QStringLiteral("2001"), QStringLiteral("旧货"), 3, 2, 0, false, false, 0, true, QString(),
                  QStringLiteral("JH"), QString()});

    // Null in goods or message means that none is expected, and the loop then checks for the
    // absence.
    struct Case {
        const char* text;
        GoodsMatch kind;
        std::optional<GoodsEntryResult::Step> step; // none: refused with `message`
        const char* goods;
        const char* message;
    };
    // The text 100 appears twice: typed it opens the picker, while as a programmatic entry it must
    // be a complete id and is refused.
    const Case cases[] = {
        {"1001", GoodsMatch::Typed, GoodsEntryResult::Added, "1001", nullptr},
        {"6901234567890", GoodsMatch::Typed, GoodsEntryResult::Added, "1001", nullptr},
        {"kkkl", GoodsMatch::Typed, GoodsEntryResult::Added, "1001", nullptr},
        {"雪", GoodsMatch::Typed, GoodsEntryResult::Added, "1002", nullptr},
        {"500m", GoodsMatch::Typed, GoodsEntryResult::Added, "1002", nullptr},
        {" 690 ", GoodsMatch::Typed, GoodsEntryResult::OpenPicker, nullptr, nullptr},
        {"100", GoodsMatch::Typed, GoodsEntryResult::OpenPicker, nullptr, nullptr},
        {"", GoodsMatch::Typed, GoodsEntryResult::OpenPicker, nullptr, nullptr},
        {"100", GoodsMatch::Programmatic, std::nullopt, nullptr, "没有此商品信息！"},
        {"1002", GoodsMatch::Programmatic, GoodsEntryResult::Added, "1002", nullptr},
        {"芬达", GoodsMatch::Typed, std::nullopt, nullptr, "没有此商品信息！"},
        {"旧货", GoodsMatch::Typed, std::nullopt, nullptr, "此商品停用！"},
    };
    for (const Case& c : cases) {
        // Each case needs an empty cart. With lines left over, a blank field would ask for the
        // checkout and a repeated product would merge instead of being added.
        SaleCart cart;
        const GoodsEntryResult r = enterGoods(tp::dataModuleConnection(), cart, QString::fromUtf8(c.text),
                                              c.kind, MemberRebates{}, PricingRules{}, true);
        QVERIFY2(r.outcome.ok == c.step.has_value(), c.text);
        if (c.step)
            QVERIFY2(r.step == *c.step, c.text);
        if (c.goods) {
            QCOMPARE(cart.count(), 1);
            QCOMPARE(cart.at(0).goodsid, QString::fromUtf8(c.goods));
            // The field is cleared only once goods are in the cart. After a refusal or a picker
            // the typed text stays.
            QVERIFY(r.clearField());
        } else {
            QCOMPARE(cart.count(), 0);
            QVERIFY(!r.clearField());
        }
        if (c.message) {
            QCOMPARE(r.outcome.text, QString::fromUtf8(c.message));
            QCOMPARE(r.outcome.kind, tp::MsgIcon::Error);
            QCOMPARE(r.outcome.focus, tp::pos::goodsFieldName());
        } else {
            QVERIFY(r.outcome.text.isEmpty());
        }
        // Goods entry reports through the single text and icon of the outcome; the message list
        // that member lookups fill stays empty.
        QVERIFY(r.outcome.messages.isEmpty());
        // A refused case has no step and an empty optional equals no value, so it skips this
        // check. The picker gets the text with its blanks, as in " 690 ".
        if (c.step == GoodsEntryResult::OpenPicker)
            QCOMPARE(r.pickerText, QString::fromUtf8(c.text));
    }

    // A blank field with lines in the cart asks for the checkout instead.
    SaleCart cart;
    // The last argument turns on merging; the empty braces stand for default rebates and rules.
    enterGoods(tp::dataModuleConnection(), cart, QStringLiteral("1001"), GoodsMatch::Typed, {}, {}, true);
    QCOMPARE(
        enterGoods(tp::dataModuleConnection(), cart, QStringLiteral("  "), GoodsMatch::Typed, {}, {}, true)
            .step,
        GoodsEntryResult::OpenCheckout);
}

// Today's first promotion prices the line; both ends are inclusive.
void TestPricing::promotionFromDatabase()
{
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock(QDateTime(QDate(2024, 5, 14), QTime(12, 30)));
    auto& db = dir.db();
    addGoods(db, goods(QStringLiteral("A"), QStringLiteral("甲"), 10, 6, 9));
    addGoods(db, goods(QStringLiteral("B"), QStringLiteral("乙"), 10, 6, 9));
    addGoods(db, goods(QStringLiteral("C"), QStringLiteral("丙"), 10, 6, 0));
    // Both promotions of A cover 14 May. The one stored first is used, although the second is
    // cheaper at 7.
    addPromotion(db, QStringLiteral("A"), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-14"), 8,
                 false);
    addPromotion(db, QStringLiteral("A"), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"), 7,
                 true);
    addPromotion(db, QStringLiteral("B"), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-13"), 8,
                 false);
    // 14 May is the first day of this promotion, and the member's rate applies too: 8 × 0.8 = 6.4.
    addPromotion(db, QStringLiteral("C"), QStringLiteral("2024-05-14"), QStringLiteral("2024-05-20"), 8,
                 true);

    SaleCart cart;
    const MemberRebates member{1.0, 0.8};
    for (const char* id : {"A", "B", "C"})
        enterGoods(tp::dataModuleConnection(), cart, QString::fromLatin1(id), GoodsMatch::Programmatic,
                   member, PricingRules{}, true);
    // A: the first promotion of today (8, no member discount), no lowest price.
    QCOMPARE(cart.at(0).saleprice, 8.0);
    QCOMPARE(cart.at(0).rebate, 1.0);
    QCOMPARE(cart.at(0).reprice, 8.0);
    QCOMPARE(cart.at(0).lowestprice, 0.0);
    // B: the promotion ended yesterday; list price, member rebate, lifted to the lowest price.
    QCOMPARE(cart.at(1).saleprice, 10.0);
    // 10 × 0.8 = 8 is lifted to the lowest price of 9, and the rebate becomes 9 / 10.
    QCOMPARE(cart.at(1).reprice, 9.0);
    QCOMPARE(cart.at(1).rebate, 0.9);
    QCOMPARE(cart.at(1).lowestprice, 9.0);
    // C: begins today, member discount on top.
    QCOMPARE(cart.at(2).reprice, 6.4);
}

void TestPricing::mergingLines()
{
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    addGoods(db, goods(QStringLiteral("A"), QStringLiteral("甲"), 10, 6));
    addGoods(db, goods(QStringLiteral("B"), QStringLiteral("乙"), 20, 6));

    SaleCart merged;
    // The first scan makes a line at 10 × 0.9 = 9; the next two raise its quantity, so the total
    // is 3 × 9 = 27.
    for (int i = 0; i < 3; ++i)
        enterGoods(tp::dataModuleConnection(), merged, QStringLiteral("A"), GoodsMatch::Typed,
                   MemberRebates{1, 0.9}, PricingRules{}, true);
    QCOMPARE(merged.count(), 1);
    QCOMPARE(merged.at(0).amount, 3.0);
    QCOMPARE(merged.at(0).totalmoney, 27.0);
    // Merging keeps the first scan's price even when the member has changed since.
    const GoodsEntryResult r = enterGoods(tp::dataModuleConnection(), merged, QStringLiteral("A"),
                                          GoodsMatch::Typed, MemberRebates{}, PricingRules{}, true);
    // This scan brings no rebate, yet the fourth unit joins at 9 and the total is 4 × 9 = 36.
    // Merged is a step of its own, and row tells which line took the unit.
    QCOMPARE(r.step, GoodsEntryResult::Merged);
    QCOMPARE(r.row, 0);
    QCOMPARE(merged.at(0).reprice, 9.0);
    QCOMPARE(merged.at(0).totalmoney, 36.0);
    QCOMPARE(merged.billTotal(), 36.0);

    SaleCart separate;
    // With merging off each scan makes its own line, so three scans give 3 × 10 = 30.
    for (int i = 0; i < 3; ++i)
        enterGoods(tp::dataModuleConnection(), separate, QStringLiteral("A"), GoodsMatch::Typed, {}, {},
                   false);
    QCOMPARE(separate.count(), 3);
    QCOMPARE(separate.billTotal(), 30.0);

    // A repeated scan merged into a gift line adds another free unit.
    SaleCart gifts;
    enterGoods(tp::dataModuleConnection(), gifts, QStringLiteral("B"), GoodsMatch::Typed, {}, {}, true);
    // Makes the line a gift the way the cart stores one: flag set, prices and total at zero. The
    // reference is not used after the next scan, which changes the cart.
    SaleLine& g = gifts.line(0);
    g.isFree = true;
    g.saleprice = g.reprice = g.totalmoney = 0;
    enterGoods(tp::dataModuleConnection(), gifts, QStringLiteral("B"), GoodsMatch::Typed, {}, {}, true);
    QCOMPARE(gifts.count(), 1);
    QCOMPARE(gifts.at(0).amount, 2.0);
    QCOMPARE(gifts.at(0).totalmoney, 0.0);
    QVERIFY(gifts.at(0).isFree);
}

void TestPricing::lineHotKeys()
{
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    addGoods(db, goods(QStringLiteral("A"), QStringLiteral("甲"), 50, 6));
    addGoods(db, goods(QStringLiteral("T"), QStringLiteral("特价"), 50, 6, 0, true));
    PosSession s;
    s.enterGoods(tp::currentShop(), QStringLiteral("A"), GoodsMatch::Programmatic);
    s.enterGoods(tp::currentShop(), QStringLiteral("T"), GoodsMatch::Programmatic);

    // The slash key sets the unit price, and the rebate follows from it: 45 / 50 = 0.9.
    QVERIFY(s.lineHotKey(tp::currentShop(), 0, QLatin1Char('/'), QStringLiteral("45")).applied);
    QCOMPARE(s.cart().at(0).rebate, 0.9);
    QCOMPARE(s.cart().at(0).reprice, 45.0);
    // The plus key replaces the quantity, so 3 means three units and not four: 3 × 45 = 135.
    QVERIFY(s.lineHotKey(tp::currentShop(), 0, QLatin1Char('+'), QStringLiteral("3")).applied);
    QCOMPARE(s.cart().at(0).amount, 3.0);
    QCOMPARE(s.cart().at(0).totalmoney, 135.0);
    // The star key takes a percentage of the list price, not of the price set before: 50 × 0.85 =
    // 42.5, and 3 × 42.5 = 127.5.
    QVERIFY(s.lineHotKey(tp::currentShop(), 0, QLatin1Char('*'), QStringLiteral("85")).applied);
    QCOMPARE(s.cart().at(0).rebate, 0.85);
    QCOMPARE(s.cart().at(0).reprice, 42.5);
    QCOMPARE(s.cart().at(0).totalmoney, 127.5);

    // Refused: special-price goods, the setting off, not a number, a price on a gift line.
    QVERIFY(!s.lineHotKey(tp::currentShop(), 1, QLatin1Char('*'), QStringLiteral("85")).applied);
    QCOMPARE(s.cart().at(1).reprice, 50.0);
    SysSet->bModRebate = false;
    QVERIFY(!s.lineHotKey(tp::currentShop(), 0, QLatin1Char('*'), QStringLiteral("50")).applied);
    // Refused because of the text: neither letters nor a blank give a quantity.
    QVERIFY(!s.lineHotKey(tp::currentShop(), 0, QLatin1Char('+'), QStringLiteral("abc")).applied);
    QVERIFY(!s.lineHotKey(tp::currentShop(), 0, QLatin1Char('+'), QStringLiteral(" ")).applied);
    SaleLine& gift = s.cart().line(1);
    gift.isFree = true;
    gift.saleprice = gift.reprice = gift.totalmoney = 0;
    QVERIFY(!s.lineHotKey(tp::currentShop(), 1, QLatin1Char('/'), QStringLiteral("45")).applied);
    // A gift line accepts a new quantity, and its total must remain 0.
    QVERIFY(s.lineHotKey(tp::currentShop(), 1, QLatin1Char('+'), QStringLiteral("2")).applied);
    QCOMPARE(s.cart().at(1).totalmoney, 0.0);
    QCOMPARE(s.cart().at(0).rebate, 0.85);
}

QTEST_MAIN(TestPricing)
#include "test_pricing.moc"
