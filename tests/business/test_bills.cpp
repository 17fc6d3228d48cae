/*
 * Checks the bill list, bill lines, deletion and reprint directly against a database, without
 * opening a window. Tests that need rows build a BillShop, a program folder filled with the
 * fixture's data, and compare query results or the tables left after a change. List tests go
 * through listBills, which gives the list query an order; deletion tests call deleteBill and then
 * look at points, document tables and log together. The open-amount and print-value tests work on
 * plain values and need no shop. Expected sums and counts follow from the fixture's rows, so a
 * change there has to be carried over here.
 */
#include "BillQuery.h"
#include "BusinessFixture.h"
#include "Connection.h"
#include "TestSupport.h"

#include <QtTest>

using namespace tp::business;

namespace
{
// The log test compares a deletion's eventdate with this moment as text, so the two have to be
// changed together.
const QDateTime kNow(QDate(2024, 5, 14), QTime(9, 0, 0));

// The members' order matters: shop takes its connection from dir, so dir must be built first and
// destroyed last. The rows are filled in the constructor body, when the shop already exists.
// Operator 007 is the one the deletion log is expected to name.
struct BillShop {
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock{kNow};
    tp::Shop shop{dir.db(), {}, QStringLiteral("007")};
    BillShop() { tp::test::business::fillBusinessShop(dir.db()); }
    tp::Connection& db() { return dir.db(); }
    // Reads the balance stored with the member, not the sum of the integralchangelog rows, so a
    // test can tell whether a deletion adjusted both.
    double points(const char* member)
    {
        return db()
            .scalar(QStringLiteral("select integral from memberinfo where memid=:m"),
                    {QString::fromUtf8(member)})
            .toDouble();
    }
    // Values go in through params; only table names are put into the SQL text by callers, since
    // SQL cannot bind a table name.
    int count(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toInt();
    }
};

// Returns one field of all rows as text, which is why quantities are compared with strings such as
// "10". It rewinds first, so it can be called repeatedly on one recordset, and it leaves the
// cursor behind the last row.
QStringList column(const tp::Recordset& rs, const char* field)
{
    QStringList out;
    for (rs.first(); !rs.eof(); rs.next())
        out << rs.str(QString::fromUtf8(field));
    return out;
}

// The list query comes without an order by clause. Where billListOrder names no order for the
// mode, the bill number is used, because the tests compare code lists position by position. The
// added text holds no placeholder, so the parameters still fit.
tp::Recordset listBills(tp::Connection& db, const BillFilter& f)
{
    const tp::Statement st = billListQuery(f);
    const QString order = billListOrder(f.mode);
    return db.query(order.isEmpty() ? st.sql + QStringLiteral(" order by transcode")
                                    : st.sql + QStringLiteral(" order by ") + order,
                    st.params);
}
} // namespace

// QtTest pairs a slot ending in _data with the test of the same name and runs that test once per
// row. Tests that delete or change rows do so in their own shop, so none depends on what another
// left behind.
class TestBills : public QObject
{
    Q_OBJECT
private slots:
    void billList_data();
    void billList();
    void purchaseDocumentsAreListedPositiveWithoutTime();
    void billListUsesTheDateIndex();
    void linesOfABill();
    void openBillsAreExactlyThoseWithAnOpenAmount_data();
    void openBillsAreExactlyThoseWithAnOpenAmount();
    void deletingASaleTakesItsPointsFromTheMember();
    void deletingAfterACardChangeLowersTheNewCard();
    void deletingWithoutPointsOrNumberMovesNoPoints();
    void blankReasonIsRefused();
    void deletingABillThatIsGoneIsRefused();
    void failedDeletionChangesNothing();
    void reprintOfASaleAndOfAReturn();
    void printVariables();
};

// Each row gives the filter first and then the expected codes, in list order, with the sums of
// amount and paid amount. Returns count negative: XS0001 (100, paid 90), XS0002 (-100, paid -90)
// and XS0003 (40, paid 40) add up to 40 and 40.
void TestBills::billList_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("billNo");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<double>("money"); // footer sums of amount and paid amount
    QTest::addColumn<double>("paid");

    const QDate d10(2024, 5, 10), d11(2024, 5, 11), d12(2024, 5, 12);
    // The same bounds the windows use for their preset of all dates, wide enough to take in bills
    // dated after the test clock's day, such as XS0004.
    const QDate all1(1900, 1, 1), all2(9999, 12, 31);
    QTest::newRow("sales of three days, newest first")
        << 0 << d10 << d12 << ""
        << "" << 0 << QStringList{"XS0003", "XS0002", "XS0001"} << 40.0 << 40.0;
    // Kind 1 drops the return, so the sums are 100 + 40 = 140 and 90 + 40 = 130.
    QTest::newRow("sales only") << 0 << d10 << d12 << ""
                                << "" << 1 << QStringList{"XS0003", "XS0001"} << 140.0 << 130.0;
    QTest::newRow("returns only") << 0 << d10 << d12 << ""
                                  << "" << 2 << QStringList{"XS0002"} << -100.0 << -90.0;
    // From and to are the same day, which yields a bill only if both bounds are inclusive.
    QTest::newRow("one day, bounds included") << 0 << d11 << d11 << ""
                                              << "" << 0 << QStringList{"XS0003"} << 40.0 << 40.0;
    // The blanks around the text must be ignored and a part of the name must be enough. Both sums
    // are 0 because the sale and its return cancel out, not because the list is empty.
    QTest::newRow("member by name") << 0 << d10 << d12 << " 张 "
                                    << "" << 0 << QStringList{"XS0002", "XS0001"} << 0.0 << 0.0;
    QTest::newRow("member by id") << 0 << d10 << d12 << "1002"
                                  << "" << 0 << QStringList{"XS0003"} << 40.0 << 40.0;
    QTest::newRow("member by short code, any case") << 0 << d10 << d12 << "ls"
                                                    << "" << 0 << QStringList{"XS0003"} << 40.0 << 40.0;
    QTest::newRow("bill number fragment") << 0 << d10 << d12 << ""
                                          << "0003" << 0 << QStringList{"XS0003"} << 40.0 << 40.0;
    // The party text must reach the database as a bound value. Spliced into the SQL, its quote
    // would end the string and "or 1=1" would let other bills through.
    QTest::newRow("a quote is only text") << 0 << d10 << d12 << "' or 1=1 --"
                                          << "" << 0 << QStringList{} << 0.0 << 0.0;
    // XS0004 adds 50 to both sums of the three-day list, 40 + 50 = 90.
    QTest::newRow("all dates") << 0 << all1 << all2 << ""
                               << "" << 0 << QStringList{"XS0004", "XS0003", "XS0002", "XS0001"} << 90.0
                               << 90.0;
    // The purchase of 300 and the purchase return of -60 give 240; neither has a paid amount.
    QTest::newRow("purchases and returns, no stock-taking")
        << 1 << all1 << all2 << ""
        << "" << 0 << QStringList{"CG0001", "CT0001"} << 240.0 << 0.0;
    QTest::newRow("purchase returns") << 1 << d10 << d12 << ""
                                      << "" << 2 << QStringList{"CT0001"} << -60.0 << 0.0;
    // Two filters at once: CT0001 comes from the same supplier, so it is the number fragment CG
    // that keeps it out.
    QTest::newRow("supplier by short code") << 1 << d10 << d12 << "hdpf"
                                            << "CG" << 0 << QStringList{"CG0001"} << 300.0 << 0.0;
    QTest::newRow("no purchase on other days") << 1 << d12 << d12 << ""
                                               << "" << 0 << QStringList{} << 0.0 << 0.0;
}

// Runs one filter and adds up the listed rows itself, so the sums check the values of the rows,
// not a total computed in SQL.
void TestBills::billList()
{
    QFETCH(int, mode);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, party);
    QFETCH(QString, billNo);
    QFETCH(int, kind);
    QFETCH(QStringList, codes);
    QFETCH(double, money);
    QFETCH(double, paid);
    BillShop s;
    const tp::Recordset rs = listBills(s.db(), {BillMode(mode), from, to, party, billNo, kind});
    QCOMPARE(column(rs, "transcode"), codes);
    // QCOMPARE compares doubles by relative difference, so an expected 0 has to be met exactly.
    // The whole amounts of the fixture add up without rounding error, which makes that possible.
    double m = 0, p = 0;
    for (rs.first(); !rs.eof(); rs.next()) {
        m += rs.num(QStringLiteral("transmoney"));
        p += rs.num(QStringLiteral("factmoney"));
    }
    QCOMPARE(m, money);
    QCOMPARE(p, paid);
}

// Kind 1 leaves out CT0001, the return of the same day, so exactly one row remains to be read
// without searching. The date must come as a bare day, with no time behind it.
void TestBills::purchaseDocumentsAreListedPositiveWithoutTime()
{
    BillShop s;
    const tp::Recordset rs = listBills(
        s.db(), {BillMode::Purchase, QDate(2024, 5, 11), QDate(2024, 5, 11), QString(), QString(), 1});
    QCOMPARE(rs.rowCount(), 1);
    QCOMPARE(rs.str(QStringLiteral("transdate")), QStringLiteral("2024-05-11"));
    QCOMPARE(rs.num(QStringLiteral("transmoney")), 300.0);
    QCOMPARE(rs.str(QStringLiteral("mname")), QStringLiteral("宏达批发"));
    QCOMPARE(rs.str(QStringLiteral("opername")), QStringLiteral("系统管理员"));
    QCOMPARE(rs.str(QStringLiteral("remark")), QStringLiteral("月初进货"));
}

// Asks SQLite for its query plan instead of measuring time. The index can serve the date range
// only while the query compares the plain column; wrapping transdate in a function would normally
// lose it. Both modes are checked, since each has its own conditions.
void TestBills::billListUsesTheDateIndex()
{
    BillShop s;
    for (BillMode mode : {BillMode::Sale, BillMode::Purchase}) {
        const tp::Statement st =
            billListQuery({mode, QDate(2024, 5, 1), QDate(2024, 5, 31), QString(), QString(), 0});
        // The plan is taken without an order by clause, so the index has to be chosen for the
        // filter itself and not for sorting.
        const tp::Recordset plan = s.db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + st.sql, st.params);
        const QString text = column(plan, "detail").join(QStringLiteral(" | "));
        QVERIFY2(text.contains(QStringLiteral("ix_transinfo_date")), qPrintable(text));
    }
}

// Covers both modes of the line query: sale lines with their free-goods mark, and purchase lines,
// where a return keeps its negative quantity and amount.
void TestBills::linesOfABill()
{
    BillShop s;
    // The number is given in lower case on purpose: it must still find XS0001. The order added
    // below relies on t1 being the alias under which the query offers goodsid.
    const tp::Statement sale = billLinesQuery(BillMode::Sale, QStringLiteral("xs0001"));
    const tp::Recordset rs = s.db().query(sale.sql + QStringLiteral(" order by t1.goodsid"), sale.params);
    QCOMPARE(column(rs, "goodsname"), (QStringList{"可乐", "薯片"}));
    QCOMPARE(column(rs, "num"), (QStringList{"10", "1"}));
    QCOMPARE(column(rs, "isfree"), (QStringList{"0", "1"}));
    QCOMPARE(column(rs, "saleprice"), (QStringList{"10", "5"}));
    // Each line carries its key, the line's row id: a list of the lines needs nothing added.
    const QStringList keys = column(rs, "rid");
    QCOMPARE(keys.size(), 2);
    QVERIFY(keys.at(0) != keys.at(1));
    // Looks the second line up by its rid in transdetail and expects the same goods, which shows
    // that rid is the row id of the detail line and not of a joined table.
    QCOMPARE(s.db()
                 .scalar(QStringLiteral("select goodsid from transdetail where rowid=:r"), {keys.at(1)})
                 .toString(),
             column(rs, "goodsid").at(1));
    const tp::Statement purchase = billLinesQuery(BillMode::Purchase, QStringLiteral("CT0001"));
    const tp::Recordset p = s.db().query(purchase.sql, purchase.params);
    QCOMPARE(p.rowCount(), 1);
    QVERIFY(!p.isNullField(QStringLiteral("rid")));
    QCOMPARE(p.num(QStringLiteral("num")), -10.0);
    QCOMPARE(p.num(QStringLiteral("nmoney")), -60.0);
    // An empty number must give no lines, not the lines of all bills.
    QCOMPARE(s.db().query(billLinesQuery(BillMode::Sale, QString()).sql, {QString()}).rowCount(), 0);
}

// The open amount is money less paid less discount, and its sign does not matter: 100 - 90 - 5 = 5
// is open, and so is -100 + 90 + 5 = -5. A test for a positive rest would miss the return.
void TestBills::openBillsAreExactlyThoseWithAnOpenAmount_data()
{
    QTest::addColumn<double>("money");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("discount");
    QTest::addColumn<bool>("open");
    QTest::newRow("paid in full") << 100.0 << 95.0 << 5.0 << false;
    QTest::newRow("credit sale") << 100.0 << 90.0 << 5.0 << true;
    QTest::newRow("unpaid part of a return") << -100.0 << -90.0 << -5.0 << true;
    QTest::newRow("return paid back") << -100.0 << -95.0 << -5.0 << false;
    // The rest is 0.00004, which is 0 at four decimals, so the bill counts as settled.
    QTest::newRow("rest below 4 decimals") << 10.0 << 9.99996 << 0.0 << false;
    // In binary, 0.3 - 0.1 - 0.2 is not exactly 0, so a plain comparison with zero would call this
    // bill open.
    QTest::newRow("binary noise") << 0.3 << 0.1 << 0.2 << false;
    QTest::newRow("unpaid purchase as listed") << 300.0 << 0.0 << 0.0 << true;
}

void TestBills::openBillsAreExactlyThoseWithAnOpenAmount()
{
    QFETCH(double, money);
    QFETCH(double, paid);
    QFETCH(double, discount);
    QFETCH(bool, open);
    QCOMPARE(billIsOpen(money, paid, discount), open);
}

// A deletion has to take back all points rows carrying the bill's number, and nothing that belongs
// to other documents. The sale's own 95 points and the bonus of 5 make 100, so the member ends at
// 0.
void TestBills::deletingASaleTakesItsPointsFromTheMember()
{
    BillShop s;
    // a second points row of the same sale (a bonus) counts as well
    tp::test::business::addPoints(s.db(), QStringLiteral("1001"), 5, QStringLiteral("XS0001"),
                                  QStringLiteral("消费积分"), QStringLiteral("2024-05-10 09:15:00"));
    // Sets the balance to what the two points rows add up to, so that a remainder other than 0
    // means a row was missed or counted twice.
    s.db().exec(QStringLiteral("update memberinfo set integral=100 where memid='1001'"));
    QVERIFY(deleteBill(s.shop, QStringLiteral("XS0001"), QStringLiteral("客户退单")).ok);

    QCOMPARE(s.points("1001"), 0.0);
    QCOMPARE(s.points("1002"), 40.0);
    const QVariantList tc{QStringLiteral("XS0001")};
    for (const char* table : {"transinfo", "transdetail", "trans_money_list", "integralchangelog"})
        QCOMPARE(
            s.count(QStringLiteral("select count(*) from %1 where transcode=:tc").arg(QLatin1String(table)),
                    tc),
            0);
    // the member's other points rows, balances, recharges and other documents stay
    QCOMPARE(s.count(QStringLiteral("select count(*) from integralchangelog")), 3);
    // Counts over whole tables show that other documents were spared: of five points rows, the
    // fixture's four and the bonus, two go and three stay.
    QCOMPARE(s.count(QStringLiteral("select count(*) from transinfo")), 6);
    QCOMPARE(s.count(QStringLiteral("select count(*) from memfilllog")), 1);
    QCOMPARE(s.db().scalar(QStringLiteral("select balance from memberinfo where memid='1002'")).toDouble(),
             200.0);

    // The log row must carry the bill number, the reason, the shop's operator and the clock's
    // time, as it is what remains of the deleted bill.
    const tp::Recordset log = s.db().query(QStringLiteral("select * from syslog where eventtype='删除单据'"));
    QCOMPARE(log.rowCount(), 1);
    QCOMPARE(log.str(QStringLiteral("eventcontent")),
             QStringLiteral("单据编号【XS0001】,删除原因：客户退单"));
    QCOMPARE(log.str(QStringLiteral("operid")), QStringLiteral("007"));
    QCOMPARE(log.str(QStringLiteral("eventdate")), QStringLiteral("2024-05-14 09:00:00"));

    // a document with a settlement loses it too
    QVERIFY(deleteBill(s.shop, QStringLiteral("XS0004"), QStringLiteral("录错")).ok);
    QCOMPARE(s.count(QStringLiteral("select count(*) from dueinfo")), 0);
}

// The member whose points are lowered must be taken from the document's csid. The points row still
// names 1001, an id that no member has any more, so an update by that id would change nothing and
// leave 1009 at 95.
void TestBills::deletingAfterACardChangeLowersTheNewCard()
{
    BillShop s;
    // a card change moves the member and its documents; the points rows keep the old id
    s.db().exec(QStringLiteral("update memberinfo set memid='1009' where memid='1001'"));
    s.db().exec(QStringLiteral("update transinfo set csid='1009' where csid='1001'"));
    QVERIFY(deleteBill(s.shop, QStringLiteral("XS0001"), QStringLiteral("重复录入")).ok);
    QCOMPARE(s.points("1009"), 0.0);
    QCOMPARE(s.points("1002"), 40.0);
}

// Two cases in which no balance may move: a return without points rows, and an empty bill number.
void TestBills::deletingWithoutPointsOrNumberMovesNoPoints()
{
    BillShop s;
    QVERIFY(deleteBill(s.shop, QStringLiteral("XS0002"), QStringLiteral("退错")).ok);
    QCOMPARE(s.points("1001"), 95.0);
    QCOMPARE(s.count(QStringLiteral("select count(*) from transinfo where transcode='XS0002'")), 0);

    // the opening and exchange rows have no number: an empty number names no bill and touches none
    QCOMPARE(deleteBill(s.shop, QString(), QStringLiteral("空单")).text, QStringLiteral("此单据已不存在！"));
    QCOMPARE(s.points("1001"), 95.0);
    QCOMPARE(s.points("1002"), 40.0);
    QCOMPARE(s.count(QStringLiteral("select count(*) from integralchangelog")), 4);
}

// Blanks and tabs count as no reason. The refusal must come before anything is written, so the
// bill is still there and the log has no entry.
void TestBills::blankReasonIsRefused()
{
    BillShop s;
    QCOMPARE(deleteBill(s.shop, QStringLiteral("XS0001"), QStringLiteral("  \t")).text,
             QStringLiteral("没有填写删除原因，不能删除！"));
    QCOMPARE(s.count(QStringLiteral("select count(*) from transinfo where transcode='XS0001'")), 1);
    QCOMPARE(s.count(QStringLiteral("select count(*) from syslog where eventtype='删除单据'")), 0);
}

// A bill deleted meanwhile (another window, another till) is refused, and no log row says it went.
void TestBills::deletingABillThatIsGoneIsRefused()
{
    BillShop s;
    QVERIFY(deleteBill(s.shop, QStringLiteral("XS0001"), QStringLiteral("客户退单")).ok);
    // The second attempt must be recognised by the missing document, not end as a success that
    // deleted zero rows. A number that never existed gets the same answer.
    QCOMPARE(deleteBill(s.shop, QStringLiteral("XS0001"), QStringLiteral("客户退单")).text,
             QStringLiteral("此单据已不存在！"));
    QCOMPARE(deleteBill(s.shop, QStringLiteral("XS9999"), QStringLiteral("客户退单")).text,
             QStringLiteral("此单据已不存在！"));
    QCOMPARE(s.count(QStringLiteral("select count(*) from syslog where eventtype='删除单据'")), 1);
    // A refusal has to close its transaction too; left open, later work on this connection would
    // silently become part of it.
    QVERIFY(!s.db().inTransaction());
}

// Makes the deletion fail partway and expects all of it to be undone: balance, document, lines,
// payments, points rows and log.
void TestBills::failedDeletionChangesNothing()
{
    BillShop s;
    // The trigger aborts as soon as a points row is deleted. XS0001 has one, so the failure is
    // certain, whatever steps ran before it.
    s.db().execScript(QStringLiteral("create trigger nodelete before delete on integralchangelog "
                                     "begin select raise(abort,'points locked'); end"));
    const QString message = deleteBill(s.shop, QStringLiteral("XS0001"), QStringLiteral("客户退单")).text;
    // The database error must come back in the result's text instead of leaving deleteBill as an
    // exception, so that a window can show it.
    QVERIFY2(message.contains(QStringLiteral("points locked")), qPrintable(message));
    QVERIFY(!s.db().inTransaction());
    QCOMPARE(s.points("1001"), 95.0);
    for (const char* table : {"transinfo", "transdetail", "trans_money_list", "integralchangelog"})
        QVERIFY(s.count(QStringLiteral("select count(*) from %1 where transcode='XS0001'")
                            .arg(QLatin1String(table))) > 0);
    QCOMPARE(s.count(QStringLiteral("select count(*) from syslog where eventtype='删除单据'")), 0);
}

// Reads back what a receipt needs, once for a sale and once for its return. The sale's total is 10
// x 10 = 100: the second line is free, and its price of 5 is not added.
void TestBills::reprintOfASaleAndOfAReturn()
{
    BillShop s;
    const BillReceipt sale = billReceipt(s.shop, QStringLiteral("XS0001"));
    QVERIFY(sale.found);
    QVERIFY(!sale.isReturn);
    QCOMPARE(sale.memberName, QStringLiteral("张三"));
    QCOMPARE(sale.operatorShown, QStringLiteral("王五"));
    QCOMPARE(sale.billMoney, 100.0);
    QCOMPARE(sale.discount, 5.0);
    QCOMPARE(sale.received, 90.0);
    QCOMPARE(sale.remark, QStringLiteral("老客户"));
    QCOMPARE(sale.lines.size(), 2);
    QCOMPARE(sale.lines[0].amount, 10.0);
    QCOMPARE(sale.lines[0].totalmoney, 100.0);
    QVERIFY(sale.lines[1].isfree);
    QCOMPARE(sale.payList.size(), 1);
    QCOMPARE(sale.payList[0].paymode, QStringLiteral("现金"));
    QCOMPARE(sale.payList[0].paymoney, 90.0);

    // a return prints as the till printed it: positive amounts and quantities
    s.shop.settings.bDisOperName = false;
    // The setting switched off just above makes the receipt show the operator's id 007 instead of
    // the name 王五.
    const BillReceipt ret = billReceipt(s.shop, QStringLiteral("XS0002"));
    QVERIFY(ret.isReturn);
    QCOMPARE(ret.operatorShown, QStringLiteral("007"));
    QCOMPARE(ret.billMoney, 100.0);
    QCOMPARE(ret.discount, 5.0);
    QCOMPARE(ret.received, 90.0);
    QCOMPARE(ret.lines.size(), 1);
    QCOMPARE(ret.lines[0].amount, 10.0);
    QCOMPARE(ret.lines[0].totalmoney, 100.0);
    QCOMPARE(ret.payList[0].paymoney, 90.0);

    // An unknown number is reported through found, so callers have to check it before using the
    // other fields.
    QVERIFY(!billReceipt(s.shop, QStringLiteral("XS9999")).found);
}

// Print values are looked up by the name used in the template. A name the function does not know
// gives an invalid QVariant, not an empty text, so the caller can tell the two apart.
void TestBills::printVariables()
{
    const QDate from(2024, 5, 1), to(2024, 5, 31);
    QCOMPARE(billListPrintValue(BillMode::Sale, from, to, QStringLiteral("报表标题")).toString(),
             QStringLiteral("销售单统计"));
    QCOMPARE(billListPrintValue(BillMode::Purchase, from, to, QStringLiteral("报表标题")).toString(),
             QStringLiteral("采购单统计"));
    QCOMPARE(billListPrintValue(BillMode::Sale, from, to, QStringLiteral("开始日期")).toString(),
             QStringLiteral("2024-05-01"));
    QCOMPARE(billListPrintValue(BillMode::Sale, from, to, QStringLiteral("结束日期")).toString(),
             QStringLiteral("2024-05-31"));
    QVERIFY(!billListPrintValue(BillMode::Sale, from, to, QStringLiteral("其他")).isValid());

    // Filled by hand, as this function works from the listed row alone and needs no database.
    ListedBill ret;
    ret.transtype = QStringLiteral("采购退货");
    ret.transcode = QStringLiteral("CT0001");
    ret.transmoney = -60; // listed with the sign turned
    // The capitals are written without a sign: -60 becomes sixty, and the document's name tells
    // that it is a return.
    QCOMPARE(purchaseDocumentValue(ret, QStringLiteral("大写合计")).toString(), QStringLiteral("陆拾元整"));
    QCOMPARE(purchaseDocumentValue(ret, QStringLiteral("单据名称")).toString(), QStringLiteral("采购退货"));
    QVERIFY(!purchaseDocumentValue(ret, QStringLiteral("报表标题")).isValid());
}

// Starts a QCoreApplication only, which is enough for the database and needs no display. A test
// that creates widgets cannot run under it.
QTEST_GUILESS_MAIN(TestBills)
#include "test_bills.moc"
