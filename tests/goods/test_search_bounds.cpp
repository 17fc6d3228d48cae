// A search text of any length (a paste of a million characters, tens of thousands of "%") is
// a search like any other: it never reaches SQL's LIKE beyond what LIKE takes.
#include "BillQuery.h"
#include "GoodsCatalog.h"
#include "GoodsSearch.h"
#include "HungBills.h"
#include "MemberList.h"
#include "MemberSearch.h"
#include "Suppliers.h"
#include "TestSupport.h"

#include <QtTest>

// Passes each text to the goods, member, supplier, hung bill and bill searches in turn. What they
// find is not checked; the test passes when none of them throws.
class TestSearchBounds : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this first, by its _data ending, and then runs the test once for each row,
    // with a new database each time.
    void longTextsSearchWithoutAnError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("60,000 %") << QString(60000, QLatin1Char('%'));
        // U+725B is 牛, the first character of the stored name 牛奶. It takes three bytes in UTF-8,
        // so the text is about three million bytes long.
        QTest::newRow("a million characters") << QString(1000000, QChar(0x725B));
        QTest::newRow("a long barcode-like text") << QString(70000, QLatin1Char('6'));
    }
    void longTextsSearchWithoutAnError()
    {
        QFETCH(QString, text);
        tp::test::TestProgramDir dir;
        tp::Connection& db = dir.db();
        db.exec(QStringLiteral("insert into goodsinfo(goodsid,goodsname,gcid) values('1','牛奶','G01')"));
        // The query builders only return SQL and parameters. Counting over the statement as a
        // subquery makes the database really run it, so an error in its LIKE would appear here.
        const auto rows = [&](const QString& sql, const QVariantList& params) {
            return db.query(QStringLiteral("select count(*) from (%1)").arg(sql), params).value(0, 0).toInt();
        };
        try {
            tp::goods::searchGoodsByText(db, text);
            const tp::Statement list =
                tp::goods::goodsListQuery(text, QStringLiteral("%"), tp::goods::GoodsState::All);
            rows(list.sql, list.params);
            tp::members::searchMembers(db, text);
            const tp::Statement members = tp::members::memberListQuery(text, false);
            rows(members.sql, members.params);
            tp::goods::searchSuppliers(db, text);
            tp::pos::SearchHungBills(db, text);
            tp::business::BillFilter f;
            f.from = QDate(2024, 1, 1);
            f.to = QDate(2024, 12, 31);
            // The same long text goes into both text fields, so one statement carries it twice.
            f.party = text;
            f.billNo = text;
            const auto bills = tp::business::billListQuery(f);
            rows(bills.sql, bills.params);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }
};

QTEST_MAIN(TestSearchBounds)
#include "test_search_bounds.moc"
