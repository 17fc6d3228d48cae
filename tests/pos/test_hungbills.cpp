/*
 * Checks that the current sale can be parked as a numbered bill in tmptransinfo and tmptransdetail
 * and brought back into the cart later. A test builds a TestShop, rings up goods for a member
 * through the session, calls the hang or recall function, and compares the returned result, the
 * session and the rows in both tables. The clock stands still until a test advances it, so bill
 * numbers can be predicted. Database triggers provoke failures halfway, which shows whether tables
 * and cart stay in step. The last tests drive the dialog that lists the bills, with the switch it
 * keeps in setup.ini.
 */
#include "AppGlobals.h"
#include "Clock.h"
#include "DataGrid.h"
#include "HungBills.h"
#include "IniFile.h"
#include "PosFixture.h"
#include "PosSession.h"
#include "QueryRoutines.h"
#include "RecordsetModel.h"
#include "THangBillFrm.h"
#include "TZemLabeledEdit.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace tp::pos;
using namespace tp::test::pos;

namespace
{
// Bill numbers are built from this moment: 2024-05-14 12:30 gives GD2405141230, and a running
// number follows, so the first bill is GD240514123001. The 15 seconds do not enter the number;
// they show up only in transdate.
const QDateTime kNow(QDate(2024, 5, 14), QTime(12, 30, 15));

// The order of the fields matters: they are built from top to bottom and destroyed in reverse, so
// directory, database and fixed clock are in place before the session exists and outlive it.
struct TestShop {
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock{kNow};
    PosSession session;

    TestShop()
    {
        auto& db = dir.db();
        MemberSpec a;
        a.id = QStringLiteral("1001");
        a.name = QStringLiteral("张三");
        addMember(db, a);
        MemberSpec b;
        b.id = QStringLiteral("1002");
        b.name = QStringLiteral("李四");
        addMember(db, b);
        // Sells at 10 with a cost of 6 and a lowest price of 9. Points, lowest price and stock
        // flag are filled so that hangAndRecall can tell what a hung bill keeps: the stock flag
        // returns, the other two come back as 0.
        GoodsSpec fixed = goods(QStringLiteral("A"), QStringLiteral("甲"), 10, 6, 9);
        fixed.integral = 2;
        fixed.stockGoods = true;
        addGoods(db, fixed);
        addGoods(db, goods(QStringLiteral("B"), QStringLiteral("乙"), 25.5, 20));
        session.newSale(tp::currentShop());
    }
    tp::Connection& db() { return dir.db(); }
    // Selects the member first and then enters the goods one by one. The same id twice raises the
    // quantity of one line: A, A, B gives two lines, with amount 2 on A. The cart is not emptied
    // here, so a test that needs a fresh one has to clear it beforehand.
    void ring(const QString& member, const QStringList& ids)
    {
        session.lookupMember(tp::currentShop(), member, MemberMatch::Programmatic);
        for (const QString& id : ids)
            session.enterGoods(tp::currentShop(), id, GoodsMatch::Programmatic);
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
};

} // namespace

// QtTest runs each private slot as a test of its own. As every slot builds its own TestShop, no
// hung bill or changed member state passes from one test to the next.
class TestHungBills : public QObject
{
    Q_OBJECT
private slots:
    void hangAndRecall();
    void refusals();
    void failedHangKeepsTheCart();
    void numberOfARecalledBillIsNotTakenAgain();
    void recallAllOfAMember();
    void billIsRecalledOnce();
    void failedRecallLeavesTheBill();
    void refusedMemberStillGetsTheLines();
    void listAndSearch();
    void listDialog();
    void allOfMemberSwitchStaysWhenTheSaveFails();
};

// Makes the full round trip: hangs a cart that contains a gift, hangs a second bill in the same
// minute, then recalls the first one over a cart that is not empty and compares it field by field
// with a copy.
void TestHungBills::hangAndRecall()
{
    TestShop shop;
    shop.ring(QStringLiteral("1001"), {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("B")});
    // Makes B a gift by hand. Its normal price is 25.5, so a recall that took prices from the
    // goods table instead of the stored line would be noticed below.
    shop.session.cart().line(1).isFree = true;
    shop.session.cart().line(1).saleprice = 0;
    shop.session.cart().line(1).reprice = 0;
    shop.session.cart().line(1).totalmoney = 0;
    // Has to be a copy taken now, because hangBill empties the cart when it succeeds.
    const QVector<SaleLine> before = shop.session.cart().lines();
    const QString billNo = shop.session.billNo();

    // The blanks around the id are intended: they are dropped before the member is looked up, and
    // the header stores plain 1001.
    HangResult h = hangBill(tp::currentShop(), shop.session, QStringLiteral(" 1001 "));
    QVERIFY(h.outcome.ok);
    QVERIFY(h.outcome.messages.isEmpty());
    QCOMPARE(h.transcode, QStringLiteral("GD240514123001"));
    QVERIFY(shop.session.cart().isEmpty());
    QCOMPARE(shop.session.member().memid, QStringLiteral("1001")); // the member stays selected
    // Hanging does not use up the session's own bill number; the GD number belongs to the parked
    // bill alone.
    QCOMPARE(shop.session.billNo(), billNo);
    tp::Recordset head = shop.db().query(QStringLiteral("select transdate, csid from tmptransinfo"));
    QCOMPARE(head.str("transdate"), QStringLiteral("24-05-14 12:30:15"));
    QCOMPARE(head.str("csid"), QStringLiteral("1001"));
    tp::Recordset line = shop.db().query(
        QStringLiteral("select * from tmptransdetail where goodsid='A' and transcode='GD240514123001'"));
    QCOMPARE(line.num("saleprice"), 10.0);
    QCOMPARE(line.num("amount"), 2.0);
    QCOMPARE(line.num("totalmoney"), 20.0);
    QCOMPARE(line.num("inprice"), 6.0);
    QCOMPARE(line.integer("isingoods"), 1);
    QCOMPARE(line.integer("isfree"), 0);
    QCOMPARE(shop.count(QStringLiteral("select count(*) from tmptransdetail where isfree=1 and goodsid='B' "
                                       "and saleprice=0 and totalmoney=0")),
             1);

    // A second bill of the same minute takes the next running number.
    shop.ring(QStringLiteral("1002"), {QStringLiteral("B")});
    h = hangBill(tp::currentShop(), shop.session, QStringLiteral("1002"));
    QCOMPARE(h.transcode, QStringLiteral("GD240514123002"));

    // Recalling replaces the cart without a question and reprices nothing.
    shop.ring(QStringLiteral("1002"), {QStringLiteral("B")});
    // The last argument decides how the text is read: false takes it as a bill number, true as a
    // member id whose bills are all fetched together.
    RecallResult r = recallHungBill(tp::currentShop(), shop.session, QStringLiteral("GD240514123001"), false);
    QVERIFY(r.outcome.ok);
    QCOMPARE(r.memberId, QStringLiteral("1001"));
    QVERIFY(r.lookup.outcome.ok);
    QCOMPARE(shop.session.member().memid, QStringLiteral("1001"));
    QCOMPARE(shop.session.cart().count(), 2);
    for (int i = 0; i < 2; ++i) {
        // Line order is part of the check, since entry i of the recalled cart is held against
        // entry i of the copy.
        const SaleLine& got = shop.session.cart().at(i);
        const SaleLine& was = before.at(i);
        QCOMPARE(got.goodsid, was.goodsid);
        QCOMPARE(got.goodsname, was.goodsname);
        QCOMPARE(got.saleprice, was.saleprice);
        QCOMPARE(got.rebate, was.rebate);
        QCOMPARE(got.reprice, was.reprice);
        QCOMPARE(got.amount, was.amount);
        QCOMPARE(got.totalmoney, was.totalmoney);
        QCOMPARE(got.inprice, was.inprice);
        QCOMPARE(got.isIngoods, was.isIngoods);
        QCOMPARE(got.isFree, was.isFree);
        // Not kept: points by amount, no lowest price.
        QCOMPARE(got.integral, 0);
        QCOMPARE(got.lowestprice, 0.0);
    }
    // Recalling removes the bill from both tables. Of two headers and three lines, the header and
    // the single B line of the second bill are left.
    QCOMPARE(shop.count(QStringLiteral("select count(*) from tmptransinfo")), 1);
    QCOMPARE(shop.count(QStringLiteral("select count(*) from tmptransdetail")), 1);
}

// Goes through three refusals: an empty cart, a member who is no longer valid, and a blank member
// id. None of them may write a bill or lose goods.
void TestHungBills::refusals()
{
    TestShop shop;
    // Nothing has been rung up yet, so the walk-in member 000 is not what is refused here. The
    // whole message list is compared, which also rules out a second message.
    HangResult h = hangBill(tp::currentShop(), shop.session, QStringLiteral("000"));
    QVERIFY(!h.outcome.ok);
    QCOMPARE(h.outcome.messages,
             tp::UserMessages{tp::UserMessage::error(QStringLiteral("没有要挂单数据！"))});

    // The member lost its state since the lookup: refused, and the walk-in member is loaded.
    shop.ring(QStringLiteral("1001"), {QStringLiteral("A")});
    // Changed directly in the database, so the member held by the session is out of date. The
    // refusal shows that hangBill looks the member up again and does not rely on what the session
    // remembers.
    shop.db().exec(QStringLiteral("update memberinfo set state='挂失' where memid='1001'"));
    h = hangBill(tp::currentShop(), shop.session, QStringLiteral("1001"));
    QVERIFY(!h.outcome.ok);
    QCOMPARE(h.outcome.messages.value(0), tp::UserMessage::error(QStringLiteral("会员不存在，请选择会员！")));
    // The result reports the fallback as well: focus on the member field and 000 as its text,
    // matching the member the session now holds. A caller can bring its member field in line from
    // the result alone.
    QVERIFY(h.memberLookedUp && h.outcome.focus == tp::pos::memberFieldName());
    QCOMPARE(h.lookup.fieldText, QStringLiteral("000"));
    QCOMPARE(shop.session.member().memid, QStringLiteral("000"));
    QCOMPARE(shop.session.cart().count(), 1);

    // The cart still holds A from the refusal before, so this reaches the member check and not the
    // one for an empty cart.
    h = hangBill(tp::currentShop(), shop.session, QStringLiteral("  "));
    QVERIFY(!h.outcome.ok);
    QCOMPARE(h.outcome.messages.value(0), tp::UserMessage::error(QStringLiteral("会员不存在，请选择会员！")));
    // Counted once at the end, which covers all three refusals.
    QCOMPARE(shop.count(QStringLiteral("select count(*) from tmptransinfo")), 0);
}

// The cart may be emptied only when the bill is stored completely. In SQLite raise(abort) undoes
// just the failing statement, so rows written earlier vanish only if the whole hang runs in one
// transaction and is rolled back. Zero rows in both tables show that.
void TestHungBills::failedHangKeepsTheCart()
{
    TestShop shop;
    shop.ring(QStringLiteral("1001"), {QStringLiteral("A"), QStringLiteral("B")});
    // The second line cannot be written: the header and the first line go back too.
    shop.db().exec(QStringLiteral("create trigger no_b before insert on tmptransdetail when new.goodsid='B' "
                                  "begin select raise(abort, 'disk full'); end"));
    const HangResult h = hangBill(tp::currentShop(), shop.session, QStringLiteral("1001"));
    QVERIFY(!h.outcome.ok);
    QCOMPARE(h.outcome.messages.size(), 1);
    // The database's own reason has to reach the user in the message.
    QVERIFY(h.outcome.messages.first().text.contains(QStringLiteral("disk full")));
    QCOMPARE(h.outcome.messages.first().icon, tp::MsgIcon::Error);
    QCOMPARE(shop.session.cart().count(), 2);
    QCOMPARE(shop.count(QStringLiteral("select count(*) from tmptransinfo")), 0);
    QCOMPARE(shop.count(QStringLiteral("select count(*) from tmptransdetail")), 0);
}

// A number freed by a recall is not handed out again while later bills of that minute are still
// hung, and a number still in use is never shared. The new bill therefore gets neither 01 nor 02.
void TestHungBills::numberOfARecalledBillIsNotTakenAgain()
{
    TestShop shop;
    // The clock does not move, so the two bills become 01 and 02 of the same minute.
    for (int i = 0; i < 2; ++i) {
        shop.ring(QStringLiteral("1001"), {QStringLiteral("A")});
        QVERIFY(hangBill(tp::currentShop(), shop.session, QStringLiteral("1001")).outcome.ok);
    }
    QVERIFY(
        recallHungBill(tp::currentShop(), shop.session, QStringLiteral("GD240514123001"), false).outcome.ok);
    // One bill of the minute is left ("02"): the count points at it, so the next free is "03".
    shop.ring(QStringLiteral("1002"), {QStringLiteral("B")});
    const HangResult h = hangBill(tp::currentShop(), shop.session, QStringLiteral("1002"));
    QVERIFY(h.outcome.ok);
    QCOMPARE(h.transcode, QStringLiteral("GD240514123003"));
    // Number 02 must still belong to member 1001. Had the new bill been written under it, the id
    // found here would be 1002.
    QCOMPARE(shop.db()
                 .scalar(QStringLiteral("select csid from tmptransinfo where transcode='GD240514123002'"))
                 .toString(),
             QStringLiteral("1001"));
}

// Fetches all bills of one member into a single cart, while a bill of another member, hung between
// them, stays where it is.
void TestHungBills::recallAllOfAMember()
{
    TestShop shop;
    shop.ring(QStringLiteral("1001"), {QStringLiteral("A")});
    hangBill(tp::currentShop(), shop.session, QStringLiteral("1001"));
    shop.ring(QStringLiteral("1002"), {QStringLiteral("B")});
    hangBill(tp::currentShop(), shop.session, QStringLiteral("1002"));
    // Moves the clock from 12:30 to 12:31, so the two bills of 1001 lie in different minutes. The
    // order checked below, A before B, means that the older bill comes first.
    tp::Clock::advance(60000);
    shop.ring(QStringLiteral("1001"), {QStringLiteral("B"), QStringLiteral("B")});
    hangBill(tp::currentShop(), shop.session, QStringLiteral("1001"));

    const RecallResult r = recallHungBill(tp::currentShop(), shop.session, QStringLiteral("1001"), true);
    QVERIFY(r.outcome.ok);
    // Three pieces were rung up, but the two B share a line, so 2 lines are reported.
    QCOMPARE(r.lines, 2);
    QCOMPARE(shop.session.cart().at(0).goodsid, QStringLiteral("A"));
    QCOMPARE(shop.session.cart().at(1).goodsid, QStringLiteral("B"));
    QCOMPARE(shop.session.cart().at(1).amount, 2.0);
    QCOMPARE(shop.count(QStringLiteral("select count(*) from tmptransinfo")), 1);
    QCOMPARE(shop.count(QStringLiteral("select count(*) from tmptransdetail")), 1);
    QCOMPARE(shop.db().scalar(QStringLiteral("select csid from tmptransinfo")).toString(),
             QStringLiteral("1002"));
}

// A second recall must fail and leave the sale in progress alone; otherwise the same parked goods
// could be sold twice.
void TestHungBills::billIsRecalledOnce()
{
    TestShop shop;
    shop.ring(QStringLiteral("1001"), {QStringLiteral("A")});
    hangBill(tp::currentShop(), shop.session, QStringLiteral("1001"));
    QVERIFY(
        recallHungBill(tp::currentShop(), shop.session, QStringLiteral("GD240514123001"), false).outcome.ok);

    // A list opened before the recall still offers the bill: taking it again changes nothing.
    shop.session.cart().clear();
    shop.ring(QStringLiteral("1002"), {QStringLiteral("B")});
    for (bool all : {false, true}) {
        // Both ways of asking are tried. Member 1001 has no bill left, so the member id gets the
        // same answer as the used bill number.
        const RecallResult again =
            recallHungBill(tp::currentShop(), shop.session,
                           all ? QStringLiteral("1001") : QStringLiteral("GD240514123001"), all);
        QVERIFY(!again.outcome.ok);
        QCOMPARE(again.outcome.text, QStringLiteral("该挂单已不存在！"));
        QCOMPARE(again.outcome.kind, tp::MsgIcon::Error);
        QCOMPARE(shop.session.cart().count(), 1);
        QCOMPARE(shop.session.cart().at(0).goodsid, QStringLiteral("B"));
        // The member is checked too, because a recall that switched to 1001 before noticing that
        // the bill is gone would change the sale in progress.
        QCOMPARE(shop.session.member().memid, QStringLiteral("1002"));
    }
}

// The opposite case to failedHangKeepsTheCart: when the bill cannot be removed from the tables, it
// must not enter the cart either, or it would exist in both places.
void TestHungBills::failedRecallLeavesTheBill()
{
    TestShop shop;
    shop.ring(QStringLiteral("1001"), {QStringLiteral("A")});
    hangBill(tp::currentShop(), shop.session, QStringLiteral("1001"));
    shop.ring(QStringLiteral("1002"), {QStringLiteral("B")});
    // Only deletes from the detail table are blocked. Whichever table is cleared first, one header
    // and one line must be left after the failure.
    shop.db().exec(QStringLiteral("create trigger keep_lines before delete on tmptransdetail "
                                  "begin select raise(abort, 'locked'); end"));
    // The second pass uses the same bill as the first, which works only because the failed recall
    // left it in place.
    for (bool all : {false, true}) {
        const RecallResult r =
            recallHungBill(tp::currentShop(), shop.session,
                           all ? QStringLiteral("1001") : QStringLiteral("GD240514123001"), all);
        QVERIFY(!r.outcome.ok);
        QVERIFY(r.outcome.text.contains(QStringLiteral("locked")));
        QCOMPARE(shop.session.cart().at(0).goodsid, QStringLiteral("B")); // the cart is untouched
        QCOMPARE(shop.count(QStringLiteral("select count(*) from tmptransinfo")), 1);
        QCOMPARE(shop.count(QStringLiteral("select count(*) from tmptransdetail")), 1);
    }
}

// A bill stays recallable when its member is refused. The result keeps the two matters apart:
// r.outcome succeeds for the goods, while r.lookup.outcome fails and falls back to 000, and the
// reason appears among the messages.
void TestHungBills::refusedMemberStillGetsTheLines()
{
    TestShop shop;
    shop.ring(QStringLiteral("1001"), {QStringLiteral("A")});
    hangBill(tp::currentShop(), shop.session, QStringLiteral("1001"));
    shop.db().exec(QStringLiteral("update memberinfo set state='挂失' where memid='1001'"));
    const RecallResult r =
        recallHungBill(tp::currentShop(), shop.session, QStringLiteral("GD240514123001"), false);
    QVERIFY(r.outcome.ok);
    QVERIFY(!r.lookup.outcome.ok && r.lookup.fellBack);
    QCOMPARE(r.lookup.fieldText, QStringLiteral("000"));
    QCOMPARE(r.outcome.messages.value(0).text, QStringLiteral("此会员状态为挂失，不能继续！"));
    QCOMPARE(shop.session.cart().count(), 1);
    QCOMPARE(shop.session.cart().at(0).saleprice, 10.0);
}

void TestHungBills::listAndSearch()
{
    TestShop shop;
    shop.ring(QStringLiteral("1001"), {QStringLiteral("A")});
    hangBill(tp::currentShop(), shop.session, QStringLiteral("1001"));
    // One hour later, at 13:30, the running number starts again at 01, which gives GD240514133001.
    tp::Clock::advance(3600 * 1000);
    shop.ring(QStringLiteral("1002"), {QStringLiteral("A")});
    hangBill(tp::currentShop(), shop.session, QStringLiteral("1002"));
    // A bill of a member who is gone is not listed.
    shop.db().exec(QStringLiteral("insert into tmptransinfo(transcode,transdate,csid) "
                                  "values('GD240514090001','24-05-14 09:00:01','9999')"));

    // Read through the program's data module connection and not through shop.db(); both see the
    // same rows.
    tp::Recordset rs = LoadHungBills(tp::dataModuleConnection());
    QCOMPARE(rs.rowCount(), 2);
    QCOMPARE(rs.str("mname"), QStringLiteral("李四")); // newest first
    QCOMPARE(rs.str("transcode"), QStringLiteral("GD240514133001"));

    // Part of a name or of a member id is enough: 张 finds 张三, and 100 finds both 1001 and 1002.
    QCOMPARE(SearchHungBills(tp::dataModuleConnection(), QStringLiteral("张")).rowCount(), 1);
    QCOMPARE(SearchHungBills(tp::dataModuleConnection(), QStringLiteral("100")).rowCount(), 2);
    QCOMPARE(SearchHungBills(tp::dataModuleConnection(), QStringLiteral("1002")).str("csid"),
             QStringLiteral("1002"));
    QCOMPARE(SearchHungBills(tp::dataModuleConnection(), QStringLiteral(" 1002")).rowCount(),
             0); // the text is not trimmed
    // The quotes are ordinary characters of the text searched for, so no bill matches. Spliced
    // into the statement they would alter its condition.
    QCOMPARE(SearchHungBills(tp::dataModuleConnection(), QStringLiteral("x' or '1'='1")).rowCount(), 0);
    // A search without a hit still returns its columns, so a field can be located in an empty
    // result.
    QCOMPARE(
        SearchHungBills(tp::dataModuleConnection(), QStringLiteral("zz")).fieldIndex(QStringLiteral("mname")),
        3);
}

// Takes the dialog through an empty list, picking a single bill, picking by member, and the
// complete recall. The blocks build on each other: the bills are hung once, and the switch saved
// in one block is read again in a later one.
void TestHungBills::listDialog()
{
    TestShop shop;
    // Catches message boxes, so that one opened by the dialog does not hold up the test waiting
    // for a click.
    tp::test::MsgBoxRecorder boxes;
    {
        // An empty list: "选择" keeps the dialog open.
        THangBillFrm dlg(shop.session);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("挂单列表"));
        QVERIFY(dlg.findChild<TZemLabeledEdit*>(QStringLiteral("LabeledEdit1")));
        QVERIFY(dlg.findChild<QPushButton*>(QStringLiteral("BitBtn2")));
        dlg.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        QVERIFY(dlg.isVisible());
        // 0 is also the result of a dialog that was never closed, so the visibility check above is
        // the one that counts.
        QCOMPARE(dlg.result(), 0);
        auto* grid = dlg.findChild<tp::DataGrid*>(QStringLiteral("DBGridEh1"));
        QCOMPARE(grid->footerText(grid->columnIndex(QStringLiteral("transdate"))),
                 QStringLiteral("合计：0条记录"));
    }

    shop.ring(QStringLiteral("1001"), {QStringLiteral("A")});
    hangBill(tp::currentShop(), shop.session, QStringLiteral("1001"));
    // The bills are a minute apart so that newest first is unambiguous: 张三 at 12:30, 李四 at 12:31,
    // 张三 again at 12:32.
    tp::Clock::advance(60000);
    shop.ring(QStringLiteral("1002"), {QStringLiteral("B")});
    hangBill(tp::currentShop(), shop.session, QStringLiteral("1002"));
    tp::Clock::advance(60000);
    shop.ring(QStringLiteral("1001"), {QStringLiteral("B")});
    hangBill(tp::currentShop(), shop.session, QStringLiteral("1001"));
    const QString ini = shop.dir.file(QStringLiteral("setup.ini"));
    {
        THangBillFrm dlg(shop.session);
        dlg.show();
        auto* grid = dlg.findChild<tp::DataGrid*>(QStringLiteral("DBGridEh1"));
        auto* box = dlg.findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
        QCOMPARE(box->text(), QStringLiteral("取同一会员的所有挂单信息"));
        QVERIFY(!box->isChecked());
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->footerText(grid->columnIndex(QStringLiteral("transdate"))),
                 QStringLiteral("合计：3条记录"));
        // The bill number is hidden from the cashier, but the column has to exist, as pickedKey
        // hands out that number below.
        QVERIFY(!grid->column(grid->columnIndex(QStringLiteral("transcode"))).visible);
        // Setting the text is enough to filter the list; no button has to be pressed.
        dlg.findChild<TZemLabeledEdit*>(QStringLiteral("LabeledEdit1"))->setText(QStringLiteral("李"));
        QCOMPARE(grid->rowCount(), 1);
        dlg.findChild<TZemLabeledEdit*>(QStringLiteral("LabeledEdit1"))->setText(QStringLiteral("张"));
        QCOMPARE(grid->rowCount(), 2);
        grid->setCurrentSourceRow(1); // the older bill of 张三
        dlg.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // After the search for 张, row 0 is the bill of 12:32 and row 1 that of 12:30, hence this
        // number.
        QCOMPARE(dlg.pickedKey(), QStringLiteral("GD240514123001"));
    }
    {
        THangBillFrm dlg(shop.session);
        dlg.show();
        auto* box = dlg.findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
        // A click and not setChecked, which would not emit clicked(). The setting must be in the
        // file at once, before the dialog is confirmed.
        box->click();
        QVERIFY(tp::IniFile(ini).readBool(QStringLiteral("setup"), QStringLiteral("getallhung"), false));
        dlg.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click(); // newest row: 张三's second bill
        // With the switch on, the key is the member id and no longer a bill number.
        QCOMPARE(dlg.pickedKey(), QStringLiteral("1001"));
    }
    // The whole round: the dialog reads the setting and recalls both bills of 张三.
    QTimer::singleShot(0, [] {
        // Runs inside the modal loop of chooseAndRecallHungBill, which returns only after the
        // dialog is closed. That is why it is queued before the call.
        auto* dlg = qobject_cast<THangBillFrm*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        QVERIFY(dlg->findChild<QCheckBox*>("CheckBox1")->isChecked());
        dlg->findChild<QPushButton*>("BitBtn1")->click();
    });
    bool chosen = false;
    const RecallResult r = chooseAndRecallHungBill(nullptr, shop.session, &chosen);
    QVERIFY(chosen);
    QVERIFY(r.outcome.ok);
    QCOMPARE(shop.session.cart().count(), 2);
    QCOMPARE(shop.count(QStringLiteral("select count(*) from tmptransinfo")), 1);

    // Closes the dialog without a choice. The variable chosen is still true from the call before,
    // so the call itself must set it to false.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    const RecallResult none = chooseAndRecallHungBill(nullptr, shop.session, &chosen);
    QVERIFY(!chosen && !none.outcome.ok);
    QCOMPARE(shop.session.cart().count(), 2);
}

// A switch the file cannot take goes back, so the box never shows what the file does not hold.
void TestHungBills::allOfMemberSwitchStaysWhenTheSaveFails()
{
    TestShop shop;
    tp::test::SmallFilesystem fs(256);
    // Mounting may not be possible on every machine; the test is then skipped and does not fail.
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.whyNot()));
    tp::test::writeFileBytes(fs.path() + "setup.ini", "[setup]\ngetallhung=0\n");
    // Must come before the dialog is created, which takes the switch from setup.ini under this
    // path and saves it there.
    tp::setAppPath(fs.path());
    THangBillFrm dlg(shop.session);
    dlg.show();
    auto* box = dlg.findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
    QVERIFY(!box->isChecked());
    // Blocked only now, after the dialog has read the file, so that just the save fails.
    QVERIFY(fs.setReadOnly(true));
    box->setChecked(true); // as a click leaves it, before the save
    // The handler is called directly because an exception must not travel through Qt's signal
    // delivery, as it would after a real click.
    QVERIFY_THROWS_EXCEPTION(std::exception, dlg.CheckBox1Click(true));
    QVERIFY(!box->isChecked());
    // Compared byte for byte, so a half-written or emptied file would be noticed too.
    QCOMPARE(tp::test::readFileBytes(fs.path() + "setup.ini"), QByteArray("[setup]\ngetallhung=0\n"));
    QVERIFY(fs.setReadOnly(false));
}

QTEST_MAIN(TestHungBills)
#include "test_hungbills.moc"
