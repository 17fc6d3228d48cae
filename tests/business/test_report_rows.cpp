// Each report statement of the business subsystem on the shared shop, its rows compared with
// the committed reference rows (tests/fixtures/report_rows/): a changed statement shows as a
// diff of those files. A new report adds its row here and its file (TP_WRITE_REFERENCE_ROWS=1).

#include "BillQuery.h"
#include "BusinessFixture.h"
#include "BusinessStats.h"
#include "ReferenceRows.h"
#include "TestSupport.h"

#include <QtTest>
#include <functional>

using namespace tp::business;

namespace
{

struct Report {
    const char* name;
    std::function<tp::Statement()> statement;
    QString orderBy; // for a statement without ORDER BY
};

const QDate kFrom(2024, 5, 1), kTo(2024, 6, 30);

QList<Report> reports()
{
    return {
        {"bill_list_sale",
         [] {
             return billListQuery({BillMode::Sale, kFrom, kTo, {}, {}, 0});
         },
         billListOrder(BillMode::Sale)},
        {"bill_list_purchase",
         [] {
             return billListQuery({BillMode::Purchase, kFrom, kTo, {}, {}, 0});
         },
         QStringLiteral("transcode")},
        {"bill_list_returns_of_zs",
         [] {
             return billListQuery({BillMode::Sale, kFrom, kTo, "ZS", {}, 2});
         },
         QStringLiteral("transcode")},
        {"bill_lines_sale", [] { return billLinesQuery(BillMode::Sale, QStringLiteral("XS0001")); },
         QStringLiteral("goodsid")},
        {"bill_lines_purchase", [] { return billLinesQuery(BillMode::Purchase, QStringLiteral("CG0001")); },
         QStringLiteral("goodsid")},
        {"business_stats_days", [] { return businessStatsQuery(StatsPeriod::Day, kFrom, kTo); },
         QStringLiteral("transdate")},
        {"business_stats_months", [] { return businessStatsQuery(StatsPeriod::Month, kFrom, kTo); },
         QStringLiteral("transdate")},
    };
}

} // namespace

class TestReportRows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { tp::test::business::fillBusinessShop(dir.db()); }
    void statementsGiveTheirReferenceRows_data()
    {
        QTest::addColumn<int>("index");
        const QList<Report> all = reports();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }
    void statementsGiveTheirReferenceRows()
    {
        QFETCH(int, index);
        const Report r = reports().at(index);
        TP_VERIFY_REFERENCE_ROWS(dir.db(), r.statement(), QLatin1String(r.name), r.orderBy);
    }
    void aChangedRowShowsAsADiff()
    {
        if (qEnvironmentVariableIntValue("TP_WRITE_REFERENCE_ROWS") == 1)
            QSKIP("writing the reference rows");
        tp::Statement st = businessStatsQuery(StatsPeriod::Month, kFrom, kTo);
        st.sql = QStringLiteral("select transdate, xs+1 as xs from (%1)").arg(st.sql);
        const QString diff = tp::test::compareReferenceRows(
            dir.db(), st, QStringLiteral("business_stats_months"), QStringLiteral("transdate"));
        QVERIFY(diff.contains(QStringLiteral("expected:")));
        QVERIFY(diff.contains(QStringLiteral("business_stats_months.rows")));
        QCOMPARE(tp::test::referenceRowsCell(QVariant(2.50000001)), QStringLiteral("2.5"));
        QCOMPARE(tp::test::referenceRowsCell(QVariant(-0.00001)), QStringLiteral("0"));
        QCOMPARE(tp::test::referenceRowsCell(QVariant()), QStringLiteral("NULL"));
        QCOMPARE(tp::test::referenceRowsCell(QVariant(QStringLiteral("a\tb"))), QStringLiteral("a\\tb"));
    }

private:
    tp::test::TestProgramDir dir;
};

QTEST_MAIN(TestReportRows)
#include "test_report_rows.moc"
