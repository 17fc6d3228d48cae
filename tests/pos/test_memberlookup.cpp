/*
 * Drives the cashier's member lookup through PosSession and compares what comes back: outcome,
 * messages, panel texts, field text and focus, along with the member the session then holds. In
 * each test a TestProgramDir comes first, because it supplies the database; members, levels, goods
 * and documents are stored in it, and only then is a session created. A lookup can end in a
 * picker, an accepted member, or a refusal that falls back to walk-in member 000. Later tests
 * follow the effects of that result into the cart's prices, the notices and the checkout.
 */
#include "MemberLookup.h"
#include "PosFixture.h"
#include "PosSession.h"
#include "QueryRoutines.h"
#include "TSysSetCls.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::pos;
using namespace tp::test::pos;

namespace
{
// The tests' fixed today. The birthday 1980-05-14 falls on it and promotions from 2024-05-01 to
// 2024-05-31 are running on it, so changing this date changes those expectations.
const QDateTime kNow(QDate(2024, 5, 14), QTime(12, 30));

// Sets id and name and leaves the other MemberSpec fields at their defaults, so a test spells out
// just the fields its expectations depend on.
MemberSpec member(const QString& id, const QString& name)
{
    MemberSpec m;
    m.id = id;
    m.name = name;
    return m;
}
} // namespace

class TestMemberLookup : public QObject
{
    Q_OBJECT
private slots:
    void outcomesAndMessages();
    void panelAndState();
    void purchasesOfASupplierDoNotCount();
    void noticesInOrder();
    void repricingAfterLookup();
    // Qt Test pairs this slot with walkInMemberMissing by its _data suffix: it fills the table,
    // and the test then runs once for each row.
    void walkInMemberMissing_data();
    void walkInMemberMissing();
};

void TestMemberLookup::outcomesAndMessages()
{
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock(kNow);
    auto& db = dir.db();
    addMember(db, member(QStringLiteral("1002"), QStringLiteral("张三")));
    // This id contains 1002, so typing 1002 finds two members and cannot be settled without the
    // picker.
    addMember(db, member(QStringLiteral("11002"), QStringLiteral("李四")));
    MemberSpec lost = member(QStringLiteral("2001"), QStringLiteral("王五"));
    // The state text comes back inside the refusal message, so the two have to match word for
    // word.
    lost.state = QStringLiteral("挂失");
    addMember(db, lost);
    MemberSpec byMobile = member(QStringLiteral("3001"), QStringLiteral("赵六"));
    byMobile.mobile = QStringLiteral("13912345678");
    byMobile.jianma = QStringLiteral("ZL");
    addMember(db, byMobile);
    MemberSpec noLevel = member(QStringLiteral("4001"), QStringLiteral("孙七"));
    // No level MV99 is added here. The member's row exists, but the lookup cannot complete it and
    // answers as it does for an unknown id.
    noLevel.level = QStringLiteral("MV99");
    addMember(db, noLevel);

    PosSession s;
    s.newSale(tp::currentShop());

    // A typed id that is part of another id opens the picker, with the text as typed; nothing
    // of the matches (their last visit, their spending) is read before the picker shows them.
    QStringList ran;
    // The observer writes into the local list ran, so it is taken off right after the one lookup
    // it watches. That happens before the first check, since a failing QVERIFY returns from the
    // test at once.
    db.setStatementObserver([&](const QString& sql, const QVariantList&) { ran << sql; });
    MemberLookupResult r = s.lookupMember(tp::currentShop(), QStringLiteral("1002"), MemberMatch::Typed);
    db.setStatementObserver(nullptr);
    QVERIFY(r.openPicker);
    QCOMPARE(r.pickerText, QStringLiteral("1002"));
    // Opening the picker decides nothing yet: the session keeps the walk-in member that newSale
    // put there.
    QCOMPARE(s.member().memid, QStringLiteral("000"));
    // The check works on the text of each recorded statement, so one that merely names transinfo,
    // even in a join, fails it.
    for (const QString& sql : ran)
        QVERIFY2(!sql.contains(QLatin1String("transinfo")), qPrintable(sql));
    // The picker answers with an exact id.
    r = s.lookupMember(tp::currentShop(), QStringLiteral("1002"), MemberMatch::Programmatic);
    // 11002 still contains this text, but a programmatic lookup compares the whole id and so finds
    // one member.
    QVERIFY(r.outcome.ok);
    QCOMPARE(r.fieldText, QStringLiteral("1002"));
    // Success sends the focus on to the goods field; a refusal, further down, sends it back to the
    // member field.
    QCOMPARE(r.outcome.focus, tp::pos::goodsFieldName());

    // Mobile and short code match; the field then holds the member's id.
    r = s.lookupMember(tp::currentShop(), QStringLiteral("  12345 "), MemberMatch::Typed);
    // The blanks around the text are ignored, and 12345 is found in the middle of 13912345678.
    QVERIFY(r.outcome.ok);
    QCOMPARE(r.fieldText, QStringLiteral("3001"));
    // The stored short code is ZL, so this also pins that letter case does not matter.
    QCOMPARE(s.lookupMember(tp::currentShop(), QStringLiteral("zl"), MemberMatch::Typed).fieldText,
             QStringLiteral("3001"));

    // An empty field matches every member.
    QVERIFY(s.lookupMember(tp::currentShop(), QString(), MemberMatch::Typed).openPicker);

    // Refusals fall back to the walk-in member.
    r = s.lookupMember(tp::currentShop(), QStringLiteral("2001"), MemberMatch::Typed);
    // The two flags answer different questions: ok is about the member asked for, fellBack says
    // that the walk-in member was put in its place.
    QVERIFY(!r.outcome.ok && r.fellBack);
    QCOMPARE(r.outcome.messages,
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("此会员状态为挂失，不能继续！"))});
    QCOMPARE(r.fieldText, QStringLiteral("000"));
    QCOMPARE(s.member().memid, QStringLiteral("000"));
    QCOMPARE(r.outcome.focus, tp::pos::memberFieldName());

    // 9999 matches no member, while 4001 matches one whose level is missing. Both must give the
    // same message and the same fall-back.
    for (const char* text : {"9999", "4001"}) {
        // A valid member is loaded before each refusal. Without it the session would already hold
        // 000, and the check for 000 below would pass even if the refusal changed nothing.
        s.lookupMember(tp::currentShop(), QStringLiteral("3001"), MemberMatch::Programmatic);
        r = s.lookupMember(tp::currentShop(), QString::fromLatin1(text), MemberMatch::Typed);
        QVERIFY(!r.outcome.ok && r.fellBack);
        QCOMPARE(r.outcome.messages,
                 tp::UserMessages{tp::UserMessage::error(QStringLiteral("没有此会员信息！"))});
        QCOMPARE(r.panel.edtName, QStringLiteral("散客"));
        QCOMPARE(s.member().memid, QStringLiteral("000"));
    }
}

void TestMemberLookup::panelAndState()
{
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock(kNow);
    auto& db = dir.db();
    addLevel(db, QStringLiteral("MV02"), QStringLiteral("金卡"), 0.7, 100);
    MemberSpec stored = member(QStringLiteral("5001"), QStringLiteral("周八"));
    // Type 02 is shown as 储值卡, the stored-value card. It brings the balance into the panel's type
    // text and makes the level's rebate depend on a setting.
    stored.type = QStringLiteral("02");
    stored.level = QStringLiteral("MV02");
    stored.balance = 80;
    stored.integral = 120;
    stored.memrebate = 0.95;
    stored.autoupdate = true;
    addMember(db, stored);
    // Member 5001 has spent 100 - 10 on this sale and -20 on the return below, which makes the
    // 70.00 expected in the panel. The sale of 50 belongs to 000 and must stay out of that sum.
    addDocument(db, QStringLiteral("XS2405010101"), QStringLiteral("销售出库"),
                QStringLiteral("2024-05-01 09:00:00"), QStringLiteral("5001"), 100, 10, QString(), 0);
    // The return is the member's latest document, so it sets the last visit to 2024-05-03 although
    // no goods were sold that day.
    addDocument(db, QStringLiteral("XS2405030101"), QStringLiteral("销售退货"),
                QStringLiteral("2024-05-03 10:00:00"), QStringLiteral("5001"), -20, 0, QString(), 0);
    // Stored last but dated between the other two. It gives the walk-in member a last visit, while
    // its 50 must not appear as total spend.
    addDocument(db, QStringLiteral("XS2405020101"), QStringLiteral("销售出库"),
                QStringLiteral("2024-05-02 10:00:00"), QStringLiteral("000"), 50, 0, QString(), 0);

    PosSession s;
    s.newSale(tp::currentShop());
    MemberLookupResult r = s.lookupMember(tp::currentShop(), QStringLiteral("5001"), MemberMatch::Typed);
    QCOMPARE(r.panel.edtFindMem, QStringLiteral("5001"));
    QCOMPARE(r.panel.edtName, QStringLiteral("周八"));
    QCOMPARE(r.panel.edtLevel, QStringLiteral("金卡"));
    // The balance of 80 is written into the type text with one decimal, whereas the spending below
    // has two.
    QCOMPARE(r.panel.edtType, QStringLiteral("储值卡(余额：80.0)"));
    QCOMPARE(r.panel.edtIntegral, QStringLiteral("120"));
    QCOMPARE(r.panel.edtsumconsume, QStringLiteral("￥70.00"));
    QCOMPARE(r.panel.edtLastDate, QStringLiteral("2024-05-03"));
    // A stored-value card ignores the level's rebate unless the setting allows it.
    QCOMPARE(s.member().levelRebate, 1.0);
    QCOMPARE(s.member().memberRebate, 0.95);
    QCOMPARE(s.member().balance, 80.0);
    QCOMPARE(s.member().cardTypeName, QStringLiteral("储值卡"));
    QVERIFY(!s.member().isDefaultMember);
    QVERIFY(s.member().autoLevel);
    // The member is looked up again after the setting changes, and that lookup brings the level's
    // 0.7 into the session in place of 1.0.
    SysSet->bCZMemRebate = true;
    s.lookupMember(tp::currentShop(), QStringLiteral("5001"), MemberMatch::Programmatic);
    QCOMPARE(s.member().levelRebate, 0.7);

    // The walk-in member shows no total spend whatever documents carry its id.
    r = s.lookupMember(tp::currentShop(), QStringLiteral("000"), MemberMatch::Programmatic);
    QCOMPARE(r.panel.edtsumconsume, QStringLiteral("￥0.00"));
    QCOMPARE(r.panel.edtLastDate, QStringLiteral("2024-05-02"));
    QCOMPARE(r.panel.edtType, QStringLiteral("折扣卡"));
    QVERIFY(s.member().isDefaultMember);
    // The query routines are called directly as well, so that they and the panel are held to the
    // same figures.
    QCOMPARE(GetTotalConsume(tp::dataModuleConnection(), QStringLiteral("5001"), false),
             QStringLiteral("￥70.00"));
    QCOMPARE(GetLastConsumeDate(tp::dataModuleConnection(), QStringLiteral("5001")),
             QStringLiteral("2024-05-03"));
    // An id without documents gives an empty text, not an error or a placeholder date.
    QCOMPARE(GetLastConsumeDate(tp::dataModuleConnection(), QStringLiteral("none")), QString());
}

// A supplier may carry a member's id: its purchases are not the member's spending.
void TestMemberLookup::purchasesOfASupplierDoNotCount()
{
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    addMember(db, member(QStringLiteral("S01"), QStringLiteral("吴九")));
    addDocument(db, QStringLiteral("XS2405010101"), QStringLiteral("销售出库"),
                QStringLiteral("2024-05-01 09:00:00"), QStringLiteral("S01"), 30, 0, QString(), 0);
    // Both purchase documents are dated after the sale, so counting them would show twice: the
    // total would be 30 - 500 + 100 = -370 instead of 30, and the last visit 2024-05-07 instead of
    // 2024-05-01.
    addDocument(db, QStringLiteral("CG202405060001"), QStringLiteral("采购入库"),
                QStringLiteral("2024-05-06 09:00:00"), QStringLiteral("S01"), -500, 0, QString(), 0);
    addDocument(db, QStringLiteral("CT202405070001"), QStringLiteral("采购退货"),
                QStringLiteral("2024-05-07 09:00:00"), QStringLiteral("S01"), 100, 0, QString(), 0);
    // No sale is started first: a lookup works on a session that has just been created.
    PosSession s;
    const MemberLookupResult r =
        s.lookupMember(tp::currentShop(), QStringLiteral("S01"), MemberMatch::Programmatic);
    QCOMPARE(r.panel.edtsumconsume, QStringLiteral("￥30.00"));
    QCOMPARE(r.panel.edtLastDate, QStringLiteral("2024-05-01"));
    QCOMPARE(GetTotalConsume(tp::dataModuleConnection(), QStringLiteral("S01"), false),
             QStringLiteral("￥30.00"));
    QCOMPARE(GetLastConsumeDate(tp::dataModuleConnection(), QStringLiteral("S01")),
             QStringLiteral("2024-05-01"));
}

void TestMemberLookup::noticesInOrder()
{
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock(kNow);
    auto& db = dir.db();
    MemberSpec m = member(QStringLiteral("6001"), QStringLiteral("郑十"));
    m.type = QStringLiteral("02");
    // A balance of 5 on a stored-value card is low enough to bring up the balance notice.
    m.balance = 5;
    // Month and day equal those of the fixed clock; the year differs, which must not matter.
    m.birthday = QStringLiteral("1980-05-14");
    addMember(db, m);
    MemberSpec bad = member(QStringLiteral("6002"), QStringLiteral("钱一"));
    // Month 13 and day 45 cannot be read as a date, which is what makes the lookup throw further
    // down.
    bad.birthday = QStringLiteral("1980-13-45");
    addMember(db, bad);
    MemberSpec lunar = member(QStringLiteral("6003"), QStringLiteral("冯二"));
    lunar.birthday = QStringLiteral("1975-04-07");
    // With this type the birthday is held against the lunar calendar's today, not against 14 May.
    lunar.birthdaytype = QStringLiteral("农历");
    addMember(db, lunar);

    PosSession s;
    MemberLookupResult r =
        s.lookupMember(tp::currentShop(), QStringLiteral("6001"), MemberMatch::Programmatic);
    // Comparing the whole list pins the order, birthday before balance, and that nothing else is
    // reported. The extra parentheses are needed because the preprocessor would otherwise take the
    // comma between the messages as a new macro argument.
    QCOMPARE(r.outcome.messages,
             (tp::UserMessages{tp::UserMessage::info(QStringLiteral("今天此会员生日!")),
                               tp::UserMessage::info(QStringLiteral("此会员卡内余额不足！!"))}));
    // With both reminders switched off the same member is accepted without a message.
    SysSet->bBirthdayRem = false;
    SysSet->bFillCProm = false;
    QVERIFY(s.lookupMember(tp::currentShop(), QStringLiteral("6001"), MemberMatch::Programmatic)
                .outcome.messages.isEmpty());
    // Only the birthday reminder is switched on again, since the remaining cases are about
    // birthdays. The balance reminder stays off.
    SysSet->bBirthdayRem = true;

    // A solar birthday that is no date stops the lookup; the previous member stays.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.lookupMember(tp::currentShop(), QStringLiteral("6002"),
                                                                MemberMatch::Programmatic));
    // An exception is not a refusal: there is no fall-back to 000, and the session is left as the
    // last successful lookup made it.
    QCOMPARE(s.member().memid, QStringLiteral("6001"));

    // Lunar birthdays compare with today's lunar month and day from the calendar.
    setLunarToday([](const QDate&) { return QStringLiteral("04-07"); });
    // The stored 1975-04-07 matches the month and day 04-07 given by the replaced calendar, again
    // without regard to the year.
    r = s.lookupMember(tp::currentShop(), QStringLiteral("6003"), MemberMatch::Programmatic);
    // The replacement is set through a free function and not on the session, so it would outlive
    // this test. It is cleared before the comparison because a failing QCOMPARE would return and
    // leave it in place.
    setLunarToday({});
    QCOMPARE(r.outcome.messages, tp::UserMessages{tp::UserMessage::info(QStringLiteral("今天此会员生日!"))});
}

void TestMemberLookup::repricingAfterLookup()
{
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock(kNow);
    auto& db = dir.db();
    addLevel(db, QStringLiteral("MV02"), QStringLiteral("银卡"), 0.9, 100);
    MemberSpec vip = member(QStringLiteral("7001"), QStringLiteral("陈三"));
    vip.level = QStringLiteral("MV02");
    // Better than the 0.9 of the member's level, so 0.8 is the rate expected on the lines that can
    // be discounted.
    vip.memrebate = 0.8;
    addMember(db, vip);
    MemberSpec stored = member(QStringLiteral("7002"), QStringLiteral("褚四"));
    stored.type = QStringLiteral("02");
    stored.level = QStringLiteral("MV02");
    stored.memrebate = 0.95;
    addMember(db, stored);
    // One product for each pricing case: P has a price of 10 and a lowest price of 9, T is
    // special-price goods, N and R get promotions, C is too cheap to be discounted, and G becomes
    // a gift.
    addGoods(db, goods(QStringLiteral("P"), QStringLiteral("普通"), 10, 6, 9));
    addGoods(db, goods(QStringLiteral("T"), QStringLiteral("特价"), 10, 6, 0, true));
    addGoods(db, goods(QStringLiteral("N"), QStringLiteral("促销无折"), 10));
    addGoods(db, goods(QStringLiteral("R"), QStringLiteral("促销打折"), 10));
    addGoods(db, goods(QStringLiteral("C"), QStringLiteral("低价"), 4.5));
    addGoods(db, goods(QStringLiteral("G"), QStringLiteral("赠品"), 10));
    // N and R both sell at 8 during May; the last argument decides whether the member's discount
    // comes on top, which it does for R alone.
    addPromotion(db, QStringLiteral("N"), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"), 8,
                 false);
    addPromotion(db, QStringLiteral("R"), QStringLiteral("2024-05-01"), QStringLiteral("2024-05-31"), 8,
                 true);

    PosSession s;
    s.newSale(tp::currentShop());
    for (const char* id : {"P", "T", "N", "R", "C", "G"})
        s.enterGoods(tp::currentShop(), QString::fromLatin1(id), GoodsMatch::Programmatic);
    // The plus key sets the quantity to 2 and does not add 2 to the one unit already there.
    s.lineHotKey(tp::currentShop(), 0, QLatin1Char('+'), QStringLiteral("2"));
    s.lineHotKey(tp::currentShop(), 0, QLatin1Char('/'), QStringLiteral("9.5")); // a price changed by hand
    SaleLine& gift = s.cart().line(5);
    gift.isFree = true;
    gift.saleprice = gift.reprice = gift.totalmoney = 0;

    struct Want {
        double rebate, reprice, totalmoney;
    };
    // Compares the cart line by line, in order, with the expected rows. QCOMPARE allows doubles a
    // small tolerance, so products such as 8 × 0.8 need no rounding here. A failing comparison
    // returns from the lambda, not from the test.
    auto check = [&](const QList<Want>& want) {
        QCOMPARE(s.cart().count(), want.size());
        for (int i = 0; i < want.size(); ++i) {
            QCOMPARE(s.cart().at(i).rebate, want[i].rebate);
            QCOMPARE(s.cart().at(i).reprice, want[i].reprice);
            QCOMPARE(s.cart().at(i).totalmoney, want[i].totalmoney);
        }
    };

    const MemberLookupResult r =
        s.lookupMember(tp::currentShop(), QStringLiteral("7001"), MemberMatch::Typed);
    // This flag reports that the lookup also changed the lines in the cart, in addition to the
    // member.
    QVERIFY(r.cartRepriced);
    // The hand price is replaced and the lowest price is not applied on repricing.
    check({{0.8, 8, 16}, {1, 10, 10}, {1, 8, 8}, {0.8, 6.4, 6.4}, {1, 4.5, 4.5}, {1, 0, 0}});
    // The list price stays on the line; the discount appears in rebate and reprice only.
    QCOMPARE(s.cart().at(0).saleprice, 10.0);
    // The limit of 9 is kept on the line even though repricing has set the price to 8, below it.
    QCOMPARE(s.cart().at(0).lowestprice, 9.0);
    QCOMPARE(s.cart().at(2).saleprice, 8.0);
    QVERIFY(s.cart().at(5).isFree);
    // The sum of the line totals: 16 for two of P at 8, then 10, 8, 6.4 and 4.5, and 0 for the
    // gift.
    QCOMPARE(s.cart().billTotal(), 44.9);

    // A stored-value member: the level's 0.9 is ignored, the member's own 0.95 applies.
    s.lookupMember(tp::currentShop(), QStringLiteral("7002"), MemberMatch::Typed);
    // P becomes 10 × 0.95 = 9.5, or 19 for two, and R becomes 8 × 0.95 = 7.6. The calculation
    // starts from the list or promotion price, not from the price the previous member had.
    check({{0.95, 9.5, 19}, {1, 10, 10}, {1, 8, 8}, {0.95, 7.6, 7.6}, {1, 4.5, 4.5}, {1, 0, 0}});

    // A refused member reprices for the walk-in member it falls back to.
    s.lookupMember(tp::currentShop(), QStringLiteral("nobody"), MemberMatch::Typed);
    // N and R stay at 8 because a promotion belongs to the goods and not to the member; only the
    // member's discount is gone.
    check({{1, 10, 20}, {1, 10, 10}, {1, 8, 8}, {1, 8, 8}, {1, 4.5, 4.5}, {1, 0, 0}});
}

void TestMemberLookup::walkInMemberMissing_data()
{
    // Each row holds an SQL statement that makes member 000 unusable in a different way.
    QTest::addColumn<QString>("fault");
    QTest::newRow("missing") << QStringLiteral("delete from memberinfo where memid='000'");
    QTest::newRow("disabled") << QStringLiteral("update memberinfo set state='禁用' where memid='000'");
    // Member 000 keeps its row but loses its level, and that must be reported like a missing
    // member.
    QTest::newRow("level gone") << QStringLiteral("delete from memlevel where levelid='MV01'");
}

// Without a usable walk-in member the lookup says so once and stops: no endless fall-back,
// no member, and checkout is refused.
void TestMemberLookup::walkInMemberMissing()
{
    QFETCH(QString, fault);
    tp::test::TestProgramDir dir;
    auto& db = dir.db();
    MemberSpec other = member(QStringLiteral("8001"), QStringLiteral("卫五"));
    // A level of its own, so that deleting MV01 does not make this member unusable too.
    other.level = QStringLiteral("MV02");
    addLevel(db, QStringLiteral("MV02"), QStringLiteral("银卡"), 0.9, 100);
    addMember(db, other);
    addGoods(db, goods(QStringLiteral("A"), QStringLiteral("甲"), 10));
    // The damage is done after the test data is stored and before the session exists, so newSale
    // is the first to meet it.
    db.exec(fault);
    // Only the row that disables the member expects a message naming the state; the other two
    // expect the one for an unknown member.
    const QString walkInMessage = fault.contains(QStringLiteral("禁用"))
                                      ? QStringLiteral("此会员状态为禁用，不能继续！")
                                      : QStringLiteral("没有此会员信息！");

    PosSession s;
    PosSession::NewSaleResult ns = s.newSale(tp::currentShop());
    // newSale looks up the walk-in member itself. When that lookup is refused there is nothing
    // left to fall back to, so both flags are false.
    QVERIFY(!ns.lookup.outcome.ok && !ns.lookup.fellBack);
    QCOMPARE(ns.lookup.outcome.messages, tp::UserMessages{tp::UserMessage::error(walkInMessage)});
    QCOMPARE(ns.lookup.fieldText, QStringLiteral("000"));
    QVERIFY(!s.member().valid);
    // The new sale still gets its bill number; the lack of a member does not undo it.
    QVERIFY(!ns.billNo.isEmpty());

    // A refused typed member: its message, then the walk-in member's, then stop.
    MemberLookupResult r = s.lookupMember(tp::currentShop(), QStringLiteral("nobody"), MemberMatch::Typed);
    QVERIFY(!r.outcome.ok && !r.fellBack);
    // Both messages are kept even when their texts are equal, as in the rows where the walk-in
    // member is not found.
    QCOMPARE(r.outcome.messages, (tp::UserMessages{tp::UserMessage::error(QStringLiteral("没有此会员信息！")),
                                                   tp::UserMessage::error(walkInMessage)}));

    // A good member still works, and a refusal after it leaves no member behind.
    QVERIFY(s.lookupMember(tp::currentShop(), QStringLiteral("8001"), MemberMatch::Typed).outcome.ok);
    QCOMPARE(s.member().levelRebate, 0.9);
    s.lookupMember(tp::currentShop(), QStringLiteral("nobody"), MemberMatch::Typed);
    QVERIFY(!s.member().valid);
    // The rate returns from 0.9 to 1.0, so the discount of member 8001 cannot leak into later
    // lines.
    QCOMPARE(s.member().levelRebate, 1.0);

    // A line is entered so that the cart is not empty when the checkout is tried.
    s.enterGoods(tp::currentShop(), QStringLiteral("A"), GoodsMatch::Programmatic);
    const CheckoutResult c = s.checkout(tp::currentShop(), QStringLiteral("000"), false);
    QVERIFY(!c.outcome.ok);
    QCOMPARE(c.outcome.messages, tp::UserMessages{tp::UserMessage::error(walkInMessage)});
    QCOMPARE(c.outcome.focus, tp::pos::memberFieldName());
    // The checkout started from the goods field is a second way in and must refuse as well.
    QVERIFY(!s.checkoutFromGoodsField(tp::currentShop(), QStringLiteral("000")).outcome.ok);
}

QTEST_MAIN(TestMemberLookup)
#include "test_memberlookup.moc"
