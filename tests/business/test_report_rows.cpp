// Each report statement of the business subsystem on the shared shop (the goods and takings
// reports with the rows ReportFixture.h adds), its rows compared with the committed reference
// rows (tests/fixtures/report_rows/): a changed statement shows as a diff of those files. A new
// report adds its row here and its file (TP_WRITE_REFERENCE_ROWS=1).

#include "BillQuery.h"
#include "BusinessStats.h"
#include "GoodsSummary.h"
#include "ReferenceRows.h"
#include "ReportFixture.h"
#include "ReportQueries.h"
#include "TestSupport.h"

#include <QtTest>
#include <functional>
#include <memory>
#include <optional>

using namespace tp::business;

namespace
{

struct Report {
    // Names the test row and also the reference file, so renaming a report means renaming its
    // file.
    const char* name;
    // A function rather than a ready Statement, so that nothing is built until the report runs and
    // the rows it needs are in place.
    std::function<tp::Statement()> statement;
    QString orderBy;         // for a statement without ORDER BY
    bool reportRows = false; // run with the rows of ReportFixture.h added
};

const QDate kFrom(2024, 5, 1), kTo(2024, 6, 30);
const QDate kMay1(2024, 5, 1), kMay31(2024, 5, 31), kJun1(2024, 6, 1), kJun30(2024, 6, 30);
// The same two ends that the preset 所有 gives.
const QDate kAllFrom(1900, 1, 1), kAllTo(9999, 12, 31);

// Sets the mode and the range and leaves the other fields at their defaults; a report that needs
// more changes the returned copy.
GoodsReportFilter goodsFilter(BillMode mode, const QDate& from, const QDate& to)
{
    GoodsReportFilter f;
    f.mode = mode;
    f.from = from;
    f.to = to;
    return f;
}

// Builds the whole list anew at each call, always in the same order, so an index taken from one
// list is valid in the next. summary is taken by reference because it may still be null here: the
// lambda that uses it reads the pointer when it runs. The pointer must therefore outlive the list.
QList<Report> reports(const std::unique_ptr<GoodsSummary>& summary)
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
        {"recharges", [] { return rechargeStatsQuery(kMay1, kMay31, {}); }, QStringLiteral("filltime"), true},
        {"goods_sales_summary",
         [] { return goodsSaleSummaryQuery(goodsFilter(BillMode::Sale, kMay1, kMay31)); },
         QStringLiteral("goodsid"), true},
        {"goods_sales_summary_all",
         [] { return goodsSaleSummaryQuery(goodsFilter(BillMode::Sale, kAllFrom, kAllTo)); },
         QStringLiteral("goodsid"), true},
        {"goods_purchase_summary",
         [] { return goodsSaleSummaryQuery(goodsFilter(BillMode::Purchase, kMay1, kMay31)); },
         QStringLiteral("goodsid"), true},
        {"goods_sales_details", [] { return goodsSaleDetailsQuery(goodsFilter(BillMode::Sale, kFrom, kTo)); },
         QStringLiteral("lineid"), true},
        {"goods_sales_details_all",
         [] { return goodsSaleDetailsQuery(goodsFilter(BillMode::Sale, kAllFrom, kAllTo)); },
         QStringLiteral("lineid"), true},
        {"goods_sales_details_gifts",
         [] {
             GoodsReportFilter f = goodsFilter(BillMode::Sale, kFrom, kTo);
             f.giftsOnly = true;
             return goodsSaleDetailsQuery(f);
         },
         QStringLiteral("lineid"), true},
        {"goods_purchase_details",
         [] { return goodsSaleDetailsQuery(goodsFilter(BillMode::Purchase, kFrom, kTo)); },
         QStringLiteral("lineid"), true},
        {"exchanges", [] { return exchangeQuery(kMay1, kMay31, ExchangeSearch::All, {}); },
         QStringLiteral("changedate"), true},
        {"goods_summary_from_may_11",
         [&summary] {
             // Dereferences summary, so this report needs its reportRows flag: the object exists
             // only while ReportRows does.
             return summary->statement({QDate(2024, 5, 11), kMay31, {}, {}, false});
         },
         QStringLiteral("goodsid"), true},
        {"operator_takings_may", [] { return operatorTakingsQuery(kMay1, kMay31); }, QStringLiteral("operid"),
         true},
        {"operator_takings_june", [] { return operatorTakingsQuery(kJun1, kJun30); },
         QStringLiteral("operid"), true},
        {"operator_takings_all", [] { return operatorTakingsQuery(kAllFrom, kAllTo); },
         QStringLiteral("operid"), true},
        {"operator_takings_days_of_000",
         [] { return operatorTakingsDetailQuery(kMay1, kMay31, QStringLiteral("000")); },
         QStringLiteral("branch,transdate,pmid"), true},
        {"operator_takings_days_of_007",
         [] { return operatorTakingsDetailQuery(kMay1, kJun30, QStringLiteral("007")); },
         QStringLiteral("branch,transdate,pmid"), true},
        {"pay_modes_may", [] { return payModeStatsQuery(kMay1, kMay31); }, QStringLiteral("pmid"), true},
        {"pay_modes_june", [] { return payModeStatsQuery(kJun1, kJun30); }, QStringLiteral("pmid"), true},
        {"pay_modes_all", [] { return payModeStatsQuery(kAllFrom, kAllTo); }, QStringLiteral("pmid"), true},
        {"pay_mode_payments_pm001", [] { return payModeDetailQuery(kMay1, kJun30, QStringLiteral("PM001")); },
         QStringLiteral("transdate,rowkey"), true},
    };
}

} // namespace

// The shop is filled once and shared by the tests, so a test must leave the database as it found
// it. A report that needs more rows adds them inside a transaction that is rolled back.
class TestReportRows : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { tp::test::business::fillBusinessShop(dir.db()); }
    // Passes just the index of a report, because a QTest column needs a type known to Qt's
    // meta-type system. summary is null at this point, which does no harm as no statement is built
    // here.
    void statementsGiveTheirReferenceRows_data()
    {
        QTest::addColumn<int>("index");
        const QList<Report> all = reports(summary);
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }
    void statementsGiveTheirReferenceRows()
    {
        QFETCH(int, index);
        // Copied out of the temporary list, so it stays valid. Its lambda still refers to the
        // member summary, which is filled further down.
        const Report r = reports(summary).at(index);
        // The report rows are added for this report only and taken back after it.
        struct ReportRows {
            // References to the fixture's own members: the destructor has to reset the very
            // pointer that the report's lambda reads.
            tp::Connection& db;
            std::unique_ptr<GoodsSummary>& summary;
            ReportRows(tp::Connection& c, std::unique_ptr<GoodsSummary>& s) : db(c), summary(s)
            {
                // The transaction starts before the first added row, so the rollback takes them
                // all back.
                db.begin();
                tp::test::business::addReportRows(db);
                // Made once the rows are in, so whatever it reads from the database includes them.
                summary = std::make_unique<GoodsSummary>(db);
            }
            ~ReportRows()
            {
                // The reverse of the constructor: the summary goes first, so it does not outlive
                // the rows it was made with.
                summary.reset();
                db.rollback();
            }
        };
        // Declared outside the if so that the rows last until the comparison is done; a local
        // inside it would be rolled back at once. The destructor also runs when a check leaves the
        // function early.
        std::optional<ReportRows> added;
        if (r.reportRows)
            added.emplace(dir.db(), summary);
        TP_VERIFY_REFERENCE_ROWS(dir.db(), r.statement(), QLatin1String(r.name), r.orderBy);
    }
    // Proves that the comparison can fail: one column raised by 1 must give a diff that names the
    // reference file.
    void aChangedRowShowsAsADiff()
    {
        // In this mode rows are written instead of compared, so there would be no diff to check,
        // and the altered rows could end up as the reference.
        if (qEnvironmentVariableIntValue("TP_WRITE_REFERENCE_ROWS") == 1)
            QSKIP("writing the reference rows");
        tp::Statement st = businessStatsQuery(StatsPeriod::Month, kFrom, kTo);
        // Only the text is replaced; the parameters in st still fit, because the wrapper adds
        // none.
        st.sql = QStringLiteral("select transdate, xs+1 as xs from (%1)").arg(st.sql);
        const QString diff = tp::test::compareReferenceRows(
            dir.db(), st, QStringLiteral("business_stats_months"), QStringLiteral("transdate"));
        QVERIFY(diff.contains(QStringLiteral("expected:")));
        QVERIFY(diff.contains(QStringLiteral("business_stats_months.rows")));
        // Values are evened out before they are compared, so tiny differences in floating point
        // show no diff: 2.50000001 reads 2.5, and -0.00001 reads 0 without a minus sign. A null
        // and a tab get a visible spelling.
        QCOMPARE(tp::test::referenceRowsCell(QVariant(2.50000001)), QStringLiteral("2.5"));
        QCOMPARE(tp::test::referenceRowsCell(QVariant(-0.00001)), QStringLiteral("0"));
        QCOMPARE(tp::test::referenceRowsCell(QVariant()), QStringLiteral("NULL"));
        QCOMPARE(tp::test::referenceRowsCell(QVariant(QStringLiteral("a\tb"))), QStringLiteral("a\\tb"));
    }

private:
    // Declared before summary and so destroyed after it: the summary works on the connection that
    // belongs to dir.
    tp::test::TestProgramDir dir;
    std::unique_ptr<GoodsSummary> summary;
};

QTEST_MAIN(TestReportRows)
#include "test_report_rows.moc"
