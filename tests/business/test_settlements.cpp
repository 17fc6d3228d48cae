/*
 * Checks how open sale and purchase documents get settled, one at a time or by a lump sum per
 * party, and how searches and logs show the result. The tests work on a DailyShop fixture: bill()
 * enters documents with a total and an already paid part, settleDocument or settleLumpSum books a
 * payment, and SQL or the query builders read the outcome back. A booked settlement shows up in
 * three places that must agree: a row in dueinfo, a row in trans_money_list, and the paid amount
 * of the document in transinfo. The open amount follows from total, paid amount and discount, with
 * the sign turned for payables.
 */
#include "DailyFixture.h"
#include "Settlements.h"

#include <QtTest>

using namespace tp::business;
using tp::test::business::DailyShop;

namespace
{
// "transcode:qmoney" of the open documents of a search, newest day first.
QStringList openList(tp::Connection& db, SettleMode mode, const QString& text = QString(), bool exact = false)
{
    const tp::Statement st = openDocumentsQuery(mode, text, exact);
    QStringList out;
    // The order is appended here, so the statement must come without an order by of its own. The
    // second key, transcode, settles the order of documents with the same transdate.
    db.forEachRow(st.sql + QStringLiteral(" order by transdate desc,transcode"), st.params,
                  [&](const QVariantList& row) {
                      // Columns are read by position, so a change to the select list of
                      // openDocumentsQuery has to be followed here. QString::number keeps six
                      // significant digits: 60.0 is listed as "60".
                      out << row.value(2).toString() + QLatin1Char(':') +
                                 QString::number(row.value(7).toDouble());
                      return true;
                  });
    return out;
}

// Joins each settlement row with its payment row and lists them oldest first. The join on equal
// rowid holds only while both tables receive one row per settlement in step; a row written to just
// one of them would shift the later pairs. SQLite prints a real number with its decimal point when
// it is concatenated, hence "60.0", and a null in one column would turn the entire line into null.
QString dueRows(tp::Connection& db)
{
    QStringList out;
    db.forEachRow(
        QStringLiteral("select T1.duetype||'|'||T1.transcode||'|'||T1.csid||'|'||T1.duedate||'|'||T1.arrear||"
                       "'|'||T2.paymoney||'|'||T2.paymode from dueinfo T1 join trans_money_list T2 on "
                       "T1.transcode=T2.transcode and T1.rowid=T2.rowid order by T1.rowid"),
        {}, [&](const QVariantList& row) {
            out << row.value(0).toString();
            return true;
        });
    return out.join(QStringLiteral(" / "));
}
} // namespace

// QtTest calls the private slots in the order of their declaration. The class has no fields and no
// init slot, so tests share no state and can be moved or run singly.
class TestSettlements : public QObject
{
    Q_OBJECT
private slots:
    void creditSaleSettledInFull();
    void purchasePaidInPart();
    void discountBeyondTheOpenAmount();
    // The suffix _data ties this slot to typedAmountCap, which runs once for each row it adds.
    void typedAmountCap_data();
    void typedAmountCap();
    void settledToTheCentLeavesTheList();
    void staleListBooksWhatIsOpen();
    void goneDocumentIsRefused();
    void lumpSum();
    void lumpSumWalksOverAReturn();
    void lumpSumRefusals();
    void searchExactAndFuzzy();
    void failedStatementLeavesNoRow();
    void historyAndLog();
    void openListUsesTheOpenIndex();
};

// A sale of 100 with 40 paid has 60 open. The typed 100 is cut to these 60, so the paid amount
// ends at 100 and not at 140, and the document drops out of the open list.
void TestSettlements::creditSaleSettledInFull()
{
    DailyShop s;
    s.bill("XS01", "销售出库", "2024-05-01 10:00:00", "1001", 100, 40);
    QCOMPARE(openList(s.db(), SettleMode::Receivable), QStringList{"XS01:60"});
    const OpenDocument d = openDocument(s.db(), SettleMode::Receivable, QStringLiteral("XS01"));
    QCOMPARE(d.day, QStringLiteral("2024-05-01"));
    QCOMPARE(d.bill, 100.0);
    QCOMPARE(d.open, 60.0);
    QVERIFY(settleDocument(s.shop, SettleMode::Receivable, "XS01", "1001", QDate(2024, 5, 10), 100, 0).ok);
    QCOMPARE(s.paid("XS01"), 100.0);
    // The stored duedate is the day passed in plus a time of day, so the expected text depends on
    // that time being fixed at 15:30:12 for the test.
    QCOMPARE(dueRows(s.db()), QStringLiteral("应收款|XS01|1001|2024-05-10 15:30:12|60.0|60.0|PM001"));
    QVERIFY(openList(s.db(), SettleMode::Receivable).isEmpty());
}

// Purchases are stored negative and shown positive: -500 is listed as 500 open. The typed 200 is
// turned back to -200 when it is written, which leaves -500 + 200 = -300, shown as 300.
void TestSettlements::purchasePaidInPart()
{
    DailyShop s;
    s.bill("CG01", "采购入库", "2024-05-01 08:00:00", "S01", -500, 0);
    const tp::Statement st = openDocumentsQuery(SettleMode::Payable, QString(), false);
    const tp::Recordset rs = s.db().query(st.sql, st.params);
    QCOMPARE(rs.num(QStringLiteral("transmoney")), 500.0);
    QCOMPARE(rs.num(QStringLiteral("qmoney")), 500.0);
    QCOMPARE(rs.str(QStringLiteral("mname")), QStringLiteral("宏达批发"));
    // the discount counts only for receivables
    QVERIFY(settleDocument(s.shop, SettleMode::Payable, "CG01", "S01", QDate(2024, 5, 12), 200, 9).ok);
    QCOMPARE(dueRows(s.db()), QStringLiteral("应付款|CG01|S01|2024-05-12 15:30:12|-200.0|-200.0|PM001"));
    QCOMPARE(s.paid("CG01"), -200.0);
    QCOMPARE(s.num(QStringLiteral("select yhmoney from transinfo")), 0.0);
    QCOMPARE(openList(s.db(), SettleMode::Payable), QStringList{"CG01:300"});
    // Each mode lists its own document types, so an open purchase must not turn up among the
    // receivables.
    QVERIFY(openList(s.db(), SettleMode::Receivable).isEmpty());
}

// Only the paid amount is capped, the discount is not: 60 - 60 - 5 gives -5. The document stays
// listed because the list asks for an open amount other than zero, not for a positive one.
void TestSettlements::discountBeyondTheOpenAmount()
{
    DailyShop s;
    s.bill("XS01", "销售出库", "2024-05-01 10:00:00", "1001", 60, 0);
    QVERIFY(settleDocument(s.shop, SettleMode::Receivable, "XS01", "1001", QDate(2024, 5, 12), 60, 5).ok);
    QCOMPARE(s.paid("XS01"), 60.0);
    QCOMPARE(s.num(QStringLiteral("select yhmoney from transinfo")), 5.0);
    QCOMPARE(openList(s.db(), SettleMode::Receivable), QStringList{"XS01:-5"});
    // amount and discount both 0 (at 4 decimals): refused, nothing written
    const tp::Outcome refused =
        settleDocument(s.shop, SettleMode::Receivable, "XS01", "1001", QDate(2024, 5, 12), 0.00004, 0);
    // The document still has -5 open at this point, so the refusal comes from the empty entry and
    // not from a settled document.
    QVERIFY(!refused.ok);
    QCOMPARE(refused.text, QStringLiteral("请填写冲减金额！"));
    QCOMPARE(refused.focus, QStringLiteral("ATCurrencyEdit5"));
    // The one row belongs to the first settlement above.
    QCOMPARE(s.rows("dueinfo"), 1);
}

// The cap applies when the typed amount has the sign of the open amount: 100 against 60 books 60,
// and -100 against -60 books -60. An amount of the other sign is booked as typed, so -70 against
// 60 gives 60 + 70 = 130. Smaller amounts of the same sign pass unchanged. The values of a row
// must follow the order of the columns.
void TestSettlements::typedAmountCap_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("money");
    QTest::addColumn<double>("paid");
    QTest::addColumn<double>("typed");
    QTest::addColumn<double>("open");   // as shown before
    QTest::addColumn<double>("booked"); // the settlement row
    QTest::addColumn<double>("after");  // open amount after
    QTest::newRow("sale, more than open") << "销售出库" << 100.0 << 40.0 << 100.0 << 60.0 << 60.0 << 0.0;
    QTest::newRow("sale, less than open") << "销售出库" << 100.0 << 40.0 << 25.0 << 60.0 << 25.0 << 35.0;
    QTest::newRow("sale, -70 raises the open amount")
        << "销售出库" << 100.0 << 40.0 << -70.0 << 60.0 << -70.0 << 130.0;
    // a return of 200 of which 140 was paid back: the shop still owes 60
    QTest::newRow("return partly refunded")
        << "销售退货" << -200.0 << -140.0 << -100.0 << -60.0 << -60.0 << 0.0;
    QTest::newRow("return, less than open")
        << "销售退货" << -200.0 << -140.0 << -20.0 << -60.0 << -20.0 << -40.0;
}

void TestSettlements::typedAmountCap()
{
    // QFETCH looks a column up by the variable's name, so names and types here must match those
    // given to addColumn.
    QFETCH(QString, type);
    QFETCH(double, money);
    QFETCH(double, paid);
    QFETCH(double, typed);
    QFETCH(double, open);
    QFETCH(double, booked);
    QFETCH(double, after);
    DailyShop s;
    s.bill("D1", type.toUtf8().constData(), "2024-05-01 10:00:00", "1001", money, paid);
    QCOMPARE(openDocument(s.db(), SettleMode::Receivable, QStringLiteral("D1")).open, open);
    QVERIFY(settleDocument(s.shop, SettleMode::Receivable, "D1", "1001", QDate(2024, 5, 12), typed, 0).ok);
    QCOMPARE(s.num(QStringLiteral("select arrear from dueinfo")), booked);
    // QCOMPARE compares doubles relative to their size, so an expected 0.0 is met only by an exact
    // zero. An unrounded remainder would fail here.
    QCOMPARE(openDocument(s.db(), SettleMode::Receivable, QStringLiteral("D1")).open, after);

    // a purchase return the supplier has partly refunded, in payables
    DailyShop p;
    // This part uses none of the fetched values and runs again with each data row. The return of
    // 200 with 140 refunded is shown as -(200 - 140) = -60; the typed -100 is cut to -60 and
    // written as +60, which brings the paid amount to 200.
    p.bill("CT1", "采购退货", "2024-05-01 10:00:00", "S01", 200, 140);
    QCOMPARE(openDocument(p.db(), SettleMode::Payable, QStringLiteral("CT1")).open, -60.0);
    QVERIFY(settleDocument(p.shop, SettleMode::Payable, "CT1", "S01", QDate(2024, 5, 12), -100, 0).ok);
    QCOMPARE(p.paid("CT1"), 200.0);
}

// An amount counts as open only if it differs from zero after rounding to 4 decimals. Without the
// rounding a fully paid document could stay listed for a binary remainder.
void TestSettlements::settledToTheCentLeavesTheList()
{
    DailyShop s;
    s.bill("XS01", "销售出库", "2024-05-01 10:00:00", "1001", 0.3, 0.1);
    s.bill("XS02", "销售出库", "2024-05-01 11:00:00", "1002", 10, 0);
    QVERIFY(settleDocument(s.shop, SettleMode::Receivable, "XS01", "1001", QDate(2024, 5, 12), 0.2, 0).ok);
    // 0.3 - 0.1 - 0.2 is not 0 in binary; at 4 decimals it is
    QCOMPARE(openList(s.db(), SettleMode::Receivable), QStringList{"XS02:10"});
    // 10 - 9.99999 leaves 0.00001, which is 0 at 4 decimals, so XS02 leaves the list although the
    // stored amounts differ.
    s.db().exec(QStringLiteral("update transinfo set factmoney=9.99999 where transcode='XS02'"));
    QVERIFY(openList(s.db(), SettleMode::Receivable).isEmpty());
    // The party's only document has nothing open now, so the search for the party gives an empty
    // id.
    QCOMPARE(findParty(s.db(), SettleMode::Receivable, QStringLiteral("1002")).id, QString());
}

// The cap must use the open amount as stored at the time of booking, not the one the user saw.
// After the first settlement 100 - 40 - 50 = 10 is open, so the typed 60 books 10.
void TestSettlements::staleListBooksWhatIsOpen()
{
    // The list showed 60 open; another till settles part or all of it before "确定".
    DailyShop s;
    s.bill("XS01", "销售出库", "2024-05-01 10:00:00", "1001", 100, 40);
    QVERIFY(settleDocument(s.shop, SettleMode::Receivable, "XS01", "1001", QDate(2024, 5, 10), 50, 0).ok);
    QVERIFY(settleDocument(s.shop, SettleMode::Receivable, "XS01", "1001", QDate(2024, 5, 12), 60, 0).ok);
    // The highest rowid is the latest settlement, the one whose typed amount was cut.
    QCOMPARE(s.num(QStringLiteral("select arrear from dueinfo order by rowid desc limit 1")), 10.0);
    QCOMPARE(s.paid("XS01"), 100.0);

    // nothing open: refused, nothing written, whatever the typed amount's sign
    for (const double typed : {60.0, -60.0}) {
        const tp::Outcome o =
            settleDocument(s.shop, SettleMode::Receivable, "XS01", "1001", QDate(2024, 5, 12), typed, 0);
        QVERIFY(!o.ok);
        QCOMPARE(o.text, QStringLiteral("此单据已经结清，不能再冲减！"));
    }
    // A discount without a payment is also refused once the document is settled; booked, it would
    // push the open amount to -5.
    QVERIFY(!settleDocument(s.shop, SettleMode::Receivable, "XS01", "1001", QDate(2024, 5, 12), 0, 5).ok);
    QCOMPARE(s.rows("dueinfo"), 2);
    QCOMPARE(s.rows("trans_money_list"), 2);
    QCOMPARE(s.paid("XS01"), 100.0);
    QCOMPARE(s.num(QStringLiteral("select yhmoney from transinfo")), 0.0);

    // a purchase paid in full by another till
    s.bill("CG01", "采购入库", "2024-05-01 08:00:00", "S01", -500, -500);
    // The total of -500 and the paid -500 leave nothing open. The count below stays at 2, the rows
    // of the two sale settlements.
    QVERIFY(!settleDocument(s.shop, SettleMode::Payable, "CG01", "S01", QDate(2024, 5, 12), 200, 0).ok);
    QCOMPARE(s.paid("CG01"), -500.0);
    QCOMPARE(s.rows("dueinfo"), 2);
}

// A code that matches no document gives a refusal and no rows. The list holds an unknown code, an
// empty one, blanks, and one with a quote and SQL text, which has to be compared as plain text: if
// it took effect as a condition, it would find XS01.
void TestSettlements::goneDocumentIsRefused()
{
    DailyShop s;
    s.bill("XS01", "销售出库", "2024-05-01 10:00:00", "1001", 100, 0);
    for (const char* code : {"XS02", "", "   ", "' or 1=1 --"}) {
        const tp::Outcome o = settleDocument(s.shop, SettleMode::Receivable, QString::fromUtf8(code), "1001",
                                             QDate(2024, 5, 12), 30, 0);
        // The code is passed as the message, so a failure names the value of the loop that caused
        // it.
        QVERIFY2(!o.ok, code);
        QCOMPARE(o.text, QStringLiteral("此单据已不存在！"));
    }
    // deleted between the list and "确定"
    s.db().exec(QStringLiteral("delete from transinfo where transcode='XS01'"));
    QVERIFY(!settleDocument(s.shop, SettleMode::Payable, "XS01", "1001", QDate(2024, 5, 12), 30, 0).ok);
    QCOMPARE(s.rows("dueinfo"), 0);
    QCOMPARE(s.rows("trans_money_list"), 0);
    // A refusal must not leave a transaction open, or later statements on this connection would
    // become part of it.
    QVERIFY(!s.db().inTransaction());
}

// A lump sum goes to the party's documents from the oldest day on, whatever the order of entry;
// XS02 is entered first here to show it. Of 150, XS01 takes its 100 and XS02 the remaining 50,
// which leaves 30 of its 80 open. XS03 belongs to another member and stays untouched.
void TestSettlements::lumpSum()
{
    DailyShop s;
    s.bill("XS02", "销售出库", "2024-05-03 10:00:00", "1001", 80, 0);
    s.bill("XS01", "销售出库", "2024-05-01 10:00:00", "1001", 100, 0);
    s.bill("XS03", "销售出库", "2024-05-02 10:00:00", "1002", 70, 0);
    const PartyTotal p = findParty(s.db(), SettleMode::Receivable, QStringLiteral("张三"));
    QCOMPARE(p.id, QStringLiteral("1001"));
    QCOMPARE(p.name, QStringLiteral("张三"));
    // The total adds the open amounts of this party only: 100 + 80, without the 70 of member 1002.
    QCOMPARE(p.total, 180.0);
    // A non-empty text is a question to put to the user before settling, an empty one means there
    // is nothing to ask. Settling does not depend on it: the 150 below is booked without an answer
    // being passed.
    QCOMPARE(lumpSumQuestion(SettleMode::Receivable, 150, p.total),
             QStringLiteral("本次收款金额小于总额，是否继续？"));
    QCOMPARE(lumpSumQuestion(SettleMode::Payable, 150, p.total),
             QStringLiteral("本次付款金额小于总额，是否继续？"));
    QVERIFY(lumpSumQuestion(SettleMode::Receivable, 180, p.total).isEmpty());
    QVERIFY(settleLumpSum(s.shop, SettleMode::Receivable, p.id, QDate(2024, 5, 12), 150).ok);
    QCOMPARE(dueRows(s.db()), QStringLiteral("应收款|XS01|1001|2024-05-12 15:30:12|100.0|100.0|PM001 / "
                                             "应收款|XS02|1001|2024-05-12 15:30:12|50.0|50.0|PM001"));
    QCOMPARE(openList(s.db(), SettleMode::Receivable), (QStringList{"XS02:30", "XS03:70"}));

    // more than the total: every document settled, the excess not booked
    QVERIFY(
        settleLumpSum(s.shop, SettleMode::Receivable, QStringLiteral("1002"), QDate(2024, 5, 12), 500).ok);
    QCOMPARE(s.paid("XS03"), 70.0);

    // payables: the supplier found by id, payments written negative
    s.bill("CG01", "采购入库", "2024-05-01 08:00:00", "S02", -300, 0);
    const PartyTotal sup = findParty(s.db(), SettleMode::Payable, QStringLiteral("S02"));
    QCOMPARE(sup.total, 300.0);
    QCOMPARE(sup.name, QStringLiteral("新华商行"));
    QVERIFY(settleLumpSum(s.shop, SettleMode::Payable, sup.id, QDate(2024, 5, 12), 300).ok);
    QCOMPARE(s.paid("CG01"), -300.0);
    QCOMPARE(s.num(QStringLiteral("select arrear from dueinfo where transcode='CG01'")), -300.0);
}

void TestSettlements::lumpSumWalksOverAReturn()
{
    DailyShop s;
    s.bill("XS01", "销售出库", "2024-05-01 10:00:00", "1001", 100, 0);
    s.bill("XT01", "销售退货", "2024-05-02 10:00:00", "1001", -30, 0); // owed to the member
    s.bill("XS02", "销售出库", "2024-05-03 10:00:00", "1001", 50, 0);
    // The return counts against the sales in the total: 100 - 30 + 50 = 120.
    QCOMPARE(findParty(s.db(), SettleMode::Receivable, QStringLiteral("1001")).total, 120.0);
    // 110 pays XS01 and leaves 10; the return is settled in full and adds its 30, so 40 of
    // XS02 is paid
    QVERIFY(
        settleLumpSum(s.shop, SettleMode::Receivable, QStringLiteral("1001"), QDate(2024, 5, 12), 110).ok);
    QCOMPARE(s.paid("XS01"), 100.0);
    QCOMPARE(s.paid("XT01"), -30.0);
    QCOMPARE(s.paid("XS02"), 40.0);
    QCOMPARE(openList(s.db(), SettleMode::Receivable), QStringList{"XS02:10"});
    // the walk stops where nothing remains: a lump sum equal to the first document's open
    // amount leaves the rest alone
    s.bill("XS03", "销售出库", "2024-05-04 10:00:00", "1002", 20, 0);
    s.bill("XT03", "销售退货", "2024-05-05 10:00:00", "1002", -5, 0);
    // The 20 pay XS03 in full and leave 0, so the walk ends before XT03. Going on would settle the
    // return too and change its paid amount to -5.
    QVERIFY(settleLumpSum(s.shop, SettleMode::Receivable, QStringLiteral("1002"), QDate(2024, 5, 12), 20).ok);
    QCOMPARE(s.paid("XT03"), 0.0);
}

// The party is checked on its own here with a valid amount, then the amount with a valid party.
// Besides the text, a refusal names the control that should receive the focus.
void TestSettlements::lumpSumRefusals()
{
    DailyShop s;
    tp::Outcome o = checkLumpSum(QStringLiteral("  "), 10);
    QCOMPARE(o.text, QStringLiteral("请先查找汇总对象！"));
    QCOMPARE(o.focus, QStringLiteral("LabeledEdit1"));
    // 0.00001 becomes 0 at 4 decimals and therefore counts as not filled in.
    o = checkLumpSum(QStringLiteral("1001"), 0.00001);
    QCOMPARE(o.text, QStringLiteral("请填写金额！"));
    QCOMPARE(o.focus, QStringLiteral("ATCurrencyEdit2"));
    // The arguments are valid, but no document was entered, so the settlement itself finds nothing
    // to walk over.
    o = settleLumpSum(s.shop, SettleMode::Receivable, QStringLiteral("1001"), QDate(2024, 5, 12), 10);
    QVERIFY(!o.ok);
    QCOMPARE(o.text, QStringLiteral("没有记录！"));
    QCOMPARE(findParty(s.db(), SettleMode::Receivable, QStringLiteral("nobody")).id, QString());
}

// Exact search compares whole values and fuzzy search finds parts of them. The documents are
// chosen so that "1001" is both a member id and a part of the code XS1001, which belongs to member
// 1002: exact finds the member's XS0100 alone, fuzzy finds both.
void TestSettlements::searchExactAndFuzzy()
{
    DailyShop s;
    s.bill("XS0100", "销售出库", "2024-05-01 10:00:00", "1001", 10, 0);
    s.bill("XS0200", "销售出库", "2024-05-02 10:00:00", "1002", 20, 0);
    s.bill("XS1001", "销售出库", "2024-05-03 10:00:00", "1002", 30, 0);
    QCOMPARE(openList(s.db(), SettleMode::Receivable, QStringLiteral("1001"), true),
             QStringList{"XS0100:10"});
    QCOMPARE(openList(s.db(), SettleMode::Receivable, QStringLiteral("1001"), false),
             (QStringList{"XS1001:30", "XS0100:10"}));
    QCOMPARE(openList(s.db(), SettleMode::Receivable, QStringLiteral("李"), false),
             (QStringList{"XS1001:30", "XS0200:20"}));
    // "zs" are the pinyin initials of 张三, so fuzzy search covers the initials as well as code, id
    // and name.
    QCOMPARE(openList(s.db(), SettleMode::Receivable, QStringLiteral("zs"), false), QStringList{"XS0100:10"});
    QCOMPARE(openList(s.db(), SettleMode::Receivable, QStringLiteral("0200"), false),
             QStringList{"XS0200:20"});
    // A part of the name is not enough for the exact search; the full name below finds both
    // documents.
    QVERIFY(openList(s.db(), SettleMode::Receivable, QStringLiteral("李"), true).isEmpty());
    QCOMPARE(openList(s.db(), SettleMode::Receivable, QStringLiteral("李四"), true),
             (QStringList{"XS1001:30", "XS0200:20"}));
}

// A trigger makes updates of XS02 in transinfo fail, while XS01 can still be written. It stands
// for an error in the middle of a settlement, after which neither payment rows nor a changed paid
// amount may remain.
void TestSettlements::failedStatementLeavesNoRow()
{
    DailyShop s;
    s.bill("XS01", "销售出库", "2024-05-01 10:00:00", "1001", 100, 0);
    s.bill("XS02", "销售出库", "2024-05-02 10:00:00", "1001", 100, 0);
    // In SQLite raise(abort) undoes the failing statement only and leaves the transaction open
    // with its earlier changes. The settlement has to roll back itself.
    s.db().exec(
        QStringLiteral("create trigger refuse before update on transinfo when new.transcode='XS02' begin "
                       "select raise(abort,'写入失败'); end"));
    tp::Outcome o = settleDocument(s.shop, SettleMode::Receivable, "XS02", "1001", QDate(2024, 5, 12), 10, 0);
    QVERIFY(!o.ok);
    // The database's own message has to reach the user in the outcome's text.
    QVERIFY2(o.text.contains(QStringLiteral("写入失败")), qPrintable(o.text));
    // the walk fails on the second document: the first one's rows go too
    o = settleLumpSum(s.shop, SettleMode::Receivable, QStringLiteral("1001"), QDate(2024, 5, 12), 200);
    QVERIFY(!o.ok);
    QVERIFY(o.text.contains(QStringLiteral("写入失败")));
    QCOMPARE(s.rows("dueinfo"), 0);
    QCOMPARE(s.rows("trans_money_list"), 0);
    QCOMPARE(s.paid("XS01"), 0.0);
    QVERIFY(!s.db().inTransaction());
}

void TestSettlements::historyAndLog()
{
    DailyShop s;
    s.bill("XS01", "销售出库", "2024-05-01 10:00:00", "1001", 100, 0);
    s.bill("CG01", "采购入库", "2024-05-01 10:00:00", "S01", -100, 0);
    QVERIFY(settleDocument(s.shop, SettleMode::Receivable, "XS01", "1001", QDate(2024, 5, 10), 30, 0).ok);
    QVERIFY(settleDocument(s.shop, SettleMode::Receivable, "XS01", "1001", QDate(2024, 5, 12), 20, 0).ok);
    QVERIFY(settleDocument(s.shop, SettleMode::Payable, "CG01", "S01", QDate(2024, 5, 11), 40, 0).ok);
    // a payment row whose party is both a member id and a supplier id shows in both logs:
    // the log picks rows by the party table alone
    s.db().exec(QStringLiteral("insert into dueinfo(duetype,transcode,csid,duedate,arrear,repay,operid) "
                               "values('应收款','XS09','S01','2024-05-11 09:00:00',5,0,'007')"));

    // Wraps a query as a subselect so that a test can pick its columns and sort by rid. The
    // statement must therefore expose rid and the picked names, and its parameters are passed on
    // unchanged. Only the first column is read, so several values have to be joined in cols.
    const auto rows = [&](const tp::Statement& st, const char* cols) {
        QStringList out;
        s.db().forEachRow(QStringLiteral("select ") + QString::fromUtf8(cols) + QStringLiteral(" from (") +
                              st.sql + QStringLiteral(") order by rid"),
                          st.params, [&](const QVariantList& row) {
                              out << row.value(0).toString();
                              return true;
                          });
        return out;
    };
    // The history of a document shows the day without the time, the oldest settlement first.
    QCOMPARE(rows(settlementHistoryQuery(QStringLiteral("XS01")), "duedate||'|'||cjmoney||'|'||opername"),
             (QStringList{"2024-05-10|30.0|王五", "2024-05-12|20.0|王五"}));
    // The history keeps the stored sign, while the log below turns it for payables. The value is
    // "-40" and not "-40.0" because it is read as a number and turned into text by Qt, not
    // concatenated in SQL.
    QCOMPARE(rows(settlementHistoryQuery(QStringLiteral("CG01")), "cjmoney"), QStringList{"-40"});
    const char* logCols = "transcode||'|'||csid||'|'||arrear||'|'||csname";
    // The settlement of 2024-05-12 lies after the last day. XS09 falls into the range but is
    // missing too, since its party S01 is no member here.
    QCOMPARE(
        rows(settlementLogQuery(SettleMode::Receivable, QDate(2024, 5, 1), QDate(2024, 5, 11), QString()),
             logCols),
        QStringList{"XS01|1001|30.0|张三"});
    // Both rows are dated on the first day of the range, so that day is included. Amounts change
    // sign here: the stored -40 shows as 40.0 and the 5 of XS09 as -5.0, although its duetype is
    // that of a receivable.
    QCOMPARE(rows(settlementLogQuery(SettleMode::Payable, QDate(2024, 5, 11), QDate(2024, 5, 12), QString()),
                  logCols),
             (QStringList{"CG01|S01|40.0|宏达批发", "XS09|S01|-5.0|宏达批发"}));
    // Blanks around the search text are dropped and the rest matches a part of the name. The wide
    // range takes in both settlements of the member.
    QCOMPARE(rows(settlementLogQuery(SettleMode::Receivable, QDate(1900, 1, 1), QDate(9999, 12, 31),
                                     QStringLiteral(" 张 ")),
                  logCols),
             (QStringList{"XS01|1001|30.0|张三", "XS01|1001|20.0|张三"}));
    // CG01 has a settlement in this range, but it belongs to the payables, so the text finds
    // nothing among the receivables.
    QVERIFY(rows(settlementLogQuery(SettleMode::Receivable, QDate(1900, 1, 1), QDate(9999, 12, 31),
                                    QStringLiteral("CG")),
                 logCols)
                .isEmpty());
}

// Asks SQLite for its plan instead of running the query. If a changed condition no longer fitted
// the index, the rows would stay the same and the search would just get slower, which a comparison
// of results cannot show.
void TestSettlements::openListUsesTheOpenIndex()
{
    DailyShop s;
    for (const tp::Statement& st : {openDocumentsQuery(SettleMode::Receivable, QString(), false),
                                    openDocumentsQuery(SettleMode::Payable, QStringLiteral("x"), false)}) {
        const tp::Recordset plan = s.db().query(QStringLiteral("EXPLAIN QUERY PLAN ") + st.sql, st.params);
        QStringList lines;
        for (plan.first(); !plan.eof(); plan.next())
            lines << plan.str(QStringLiteral("detail"));
        // A failing check prints the full plan, since the index name alone would not tell what
        // SQLite chose instead.
        QVERIFY2(lines.join(QLatin1Char(' ')).contains(QStringLiteral("ix_transinfo_open")),
                 qPrintable(lines.join(QStringLiteral(" | "))));
    }
}

// No widgets are involved, so the test runs without a GUI application. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSettlements)
#include "test_settlements.moc"
