#include "AppGlobals.h"
#include "ExportGrid.h"
#include "QueryListFrm.h"
#include "Shop.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace tp;

// A query list built from a small description: what its filters hand to the statement, its
// footers against the database's own aggregate, the rights of export and print, and an empty
// result that neither exports nor prints.

namespace
{

void fill(Connection& db)
{
    inTransaction(db, [&] {
        for (int n = 0; n < 300; ++n)
            db.exec(QStringLiteral("INSERT INTO transdetail (transcode, goodsid, num, nmoney) VALUES "
                                   "(:c, :g, :n, :m)"),
                    {QStringLiteral("T%1").arg(n), QStringLiteral("商品%1").arg(n % 10), double(n % 7),
                     (n % 13) * 1.25});
    });
}

struct Probe {
    QList<QueryListValues> calls;
};

QueryListDescription description(Probe& probe)
{
    QueryListDescription d;
    d.objectName = QStringLiteral("TestListFrm");
    d.caption = QStringLiteral("测试列表");
    d.dates.on = true;
    d.search.on = true;
    d.combos << QueryListCombo{QStringLiteral("ComboBox2"),
                               QStringLiteral("数量："),
                               {QStringLiteral("全部"), QStringLiteral("三以上")}};
    d.statement = [&probe](const QueryListValues& v) {
        probe.calls << v;
        return Statement{
            QStringLiteral("SELECT d.rowid AS lineid, d.goodsid AS goodsid, d.num AS num, "
                           "d.nmoney AS nmoney FROM transdetail d "
                           "WHERE d.goodsid LIKE :g AND d.num >= :n"),
            {QStringLiteral("%") + v.text + QStringLiteral("%"), v.combos.value(0) == 1 ? 3 : 0}};
    };
    d.keyField = QStringLiteral("lineid");
    d.columns = {
        {QStringLiteral("goodsid"),
         QStringLiteral("商品|编号"),
         0,
         {},
         FooterKind::Count,
         QStringLiteral("0个品种")},
        {QStringLiteral("num"), QStringLiteral("数量"), 0, QStringLiteral("0.0"), FooterKind::Sum},
        {QStringLiteral("nmoney"), QStringLiteral("金额"), 0, QStringLiteral("￥0.00"), FooterKind::Sum}};
    d.exportRight = 219;
    d.printRight = 220;
    d.templateFile = QStringLiteral("no-such-template.fr3");
    d.datasetName = QStringLiteral("frxDBD_Test");
    return d;
}

} // namespace

class TestQueryList : public QObject
{
    Q_OBJECT
private slots:
    void filtersReachTheStatementAndFootersMatchTheDatabase();
    void rightsAndEmptyResults();
    void aDerivedWindowHandsItsOwnFilters();
    void enterInThePartyFieldTakesItsOneMatchElsePicks();
    void aRunFiltersByThePartyTheFieldShows();
    void theRangeStartsAtTheFirstPreset();
};

void TestQueryList::filtersReachTheStatementAndFootersMatchTheDatabase()
{
    test::TestProgramDir dir;
    fill(dir.db());
    test::FixedClock clock(QDateTime(QDate(2026, 3, 15), QTime(10, 0)));
    Probe probe;
    QueryListFrm f(description(probe));
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    QCOMPARE(probe.calls.size(), 1); // the list runs once when shown
    QCOMPARE(probe.calls[0].from, QDate(2026, 3, 15));
    QCOMPARE(f.rowCount(), 300);

    test::findNamed<QLineEdit>(&f, "lbledt1")->setText(QStringLiteral("  商品3 "));
    test::findNamed<QComboBox>(&f, "ComboBox2")->setCurrentIndex(1);
    auto* presets = test::findNamed<QComboBox>(&f, "ComboBox1");
    presets->setCurrentIndex(2); // 上月: changes the dates, runs nothing
    QCOMPARE(probe.calls.size(), 1);
    test::findNamed<QPushButton>(&f, "BitBtn1")->click();
    QCOMPARE(probe.calls.size(), 2);
    const QueryListValues v = probe.calls.last();
    QCOMPARE(v.text, QStringLiteral("商品3"));
    QCOMPARE(v.combos, QList<int>{1});
    QCOMPARE(v.from, QDate(2026, 2, 1));
    QCOMPARE(v.to, QDate(2026, 2, 28));

    const Recordset agg = dir.db().query(
        QStringLiteral("SELECT count(*) AS c, total(num) AS n, total(nmoney) AS m FROM transdetail "
                       "WHERE goodsid LIKE '%商品3%' AND num >= 3"));
    QCOMPARE(f.rowCount(), agg.value(0, 0).toInt());
    QCOMPARE(f.grid()->footerText(0), QStringLiteral("%1个品种").arg(agg.value(0, 0).toInt()));
    QCOMPARE(f.grid()->columnSum(QStringLiteral("nmoney")), roundMoney(agg.value(0, 2).toDouble()));
    QCOMPARE(f.grid()->footerText(2), QStringLiteral("￥%1").arg(agg.value(0, 2).toDouble(), 0, 'f', 2));
    // Only the footers' columns are summed: the row id, a number no footer shows, is not.
    const QString aggregate = f.model()->aggregateSql();
    QVERIFY2(aggregate.contains(QStringLiteral("total(\"nmoney\")")) &&
                 !aggregate.contains(QStringLiteral("\"lineid\"")),
             qPrintable(aggregate));

    // Enter in the search field runs the query too.
    QTest::keyClick(test::findNamed<QLineEdit>(&f, "lbledt1"), Qt::Key_Return);
    QCOMPARE(probe.calls.size(), 3);
}

void TestQueryList::rightsAndEmptyResults()
{
    test::TestProgramDir dir;
    test::MsgBoxRecorder boxes;
    test::DialogScript dialogs;
    RightsList = QStringList{QStringLiteral("219")};
    Probe probe;
    QueryListFrm f(description(probe));
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto* exportButton = test::findNamed<QToolButton>(&f, "ToolButton1");
    auto* printButton = test::findNamed<QToolButton>(&f, "ToolButton2");
    QVERIFY(exportButton->isEnabled());
    QVERIFY(!printButton->isEnabled());

    // Nothing to list: export and print do nothing, without a word.
    QCOMPARE(f.rowCount(), 0);
    exportButton->click();
    f.printList();
    QVERIFY(dialogs.calls().isEmpty());
    QVERIFY(boxes.calls().isEmpty());

    // With rows, a missing template is named.
    fill(dir.db());
    f.runQuery();
    QVERIFY(f.rowCount() > 0);
    f.printList();
    QCOMPARE(boxes.calls().size(), 1);
    QVERIFY(boxes.lastText().contains(QStringLiteral("no-such-template.fr3")));
    exportButton->click();
    QCOMPARE(dialogs.calls(DialogKind::SaveFile).size(), 1);
    RightsList.clear();
}

// A window with a filter of its own hands it to the statement through readValues().
class OwnFilterFrm : public QueryListFrm
{
public:
    using QueryListFrm::QueryListFrm;
    bool onlyBig = false;

protected:
    void readValues(QueryListValues& values) const override
    {
        values.extra.insert(QStringLiteral("big"), onlyBig);
    }
};

void TestQueryList::aDerivedWindowHandsItsOwnFilters()
{
    test::TestProgramDir dir;
    Probe probe;
    OwnFilterFrm f(description(probe));
    f.show();
    QCOMPARE(probe.calls.last().extra.value(QStringLiteral("big")), QVariant(false));
    f.onlyBig = true;
    f.runQuery();
    QCOMPARE(probe.calls.last().extra.value(QStringLiteral("big")), QVariant(true));
}

void TestQueryList::enterInThePartyFieldTakesItsOneMatchElsePicks()
{
    test::TestProgramDir dir;
    Probe probe;
    QueryListDescription d = description(probe);
    d.party.on = true;
    QStringList resolved, picked;
    d.party.resolve = [&](const QString& typed, QString& id, QString& text) {
        resolved << typed;
        if (typed != QLatin1String("zs"))
            return false;
        id = QStringLiteral("1001");
        text = QStringLiteral("张三");
        return true;
    };
    d.party.pick = [&](QWidget*, QString& id, QString& text) {
        picked << QStringLiteral("pick");
        id = QStringLiteral("1002");
        text = QStringLiteral("李四");
        return true;
    };
    QueryListFrm f(d);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto* party = test::findNamed<QLineEdit>(&f, "ButtonEdit1");

    // One match: taken without the picker.
    party->setFocus();
    QTest::keyClicks(party, QStringLiteral(" zs "));
    QTest::keyClick(party, Qt::Key_Return);
    QCOMPARE(resolved, QStringList{QStringLiteral("zs")});
    QVERIFY(picked.isEmpty());
    QCOMPARE(party->text(), QStringLiteral("张三"));
    QCOMPARE(f.values().partyId, QStringLiteral("1001"));

    // Typing drops the id; no single match opens the picker, whose choice is taken.
    QTest::keyClick(party, Qt::Key_Backspace);
    QVERIFY(f.values().partyId.isEmpty());
    QTest::keyClick(party, Qt::Key_Backspace);
    QTest::keyClicks(party, QStringLiteral("ls"));
    QTest::keyClick(party, Qt::Key_Return);
    QCOMPARE(resolved.last(), QStringLiteral("ls"));
    QCOMPARE(picked.size(), 1);
    QCOMPARE(party->text(), QStringLiteral("李四"));
    QCOMPARE(f.values().partyId, QStringLiteral("1002"));
}

// The party filter follows the field's text: the id taken while the text still names it, a text
// naming no party taken settled before the run (resolved, else picked), nothing run when the
// picker is cancelled, and an empty field filtering by nothing.
void TestQueryList::aRunFiltersByThePartyTheFieldShows()
{
    test::TestProgramDir dir;
    Probe probe;
    QueryListDescription d = description(probe);
    d.party.on = true;
    QStringList resolved;
    d.party.resolve = [&](const QString& typed, QString& id, QString& text) {
        resolved << typed;
        if (typed != QLatin1String("zs"))
            return false;
        id = QStringLiteral("1001");
        text = QStringLiteral("张三");
        return true;
    };
    int picks = 0;
    bool pickAnswers = false;
    d.party.pick = [&](QWidget*, QString& id, QString& text) {
        ++picks;
        if (!pickAnswers)
            return false;
        id = QStringLiteral("1002");
        text = QStringLiteral("李四");
        return true;
    };
    QueryListFrm f(d);
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    auto* party = test::findNamed<QLineEdit>(&f, "ButtonEdit1");
    auto* run = test::findNamed<QPushButton>(&f, "BitBtn1");
    party->setFocus();

    // Typed and run without Enter: resolved first, the run filters by its one match.
    QTest::keyClicks(party, QStringLiteral("zs"));
    run->click();
    QCOMPARE(resolved, QStringList{QStringLiteral("zs")});
    QCOMPARE(party->text(), QStringLiteral("张三"));
    QCOMPARE(probe.calls.last().partyId, QStringLiteral("1001"));

    // Edited and typed back to the name taken: still that party, nothing resolved again.
    QTest::keyClick(party, Qt::Key_Backspace);
    QVERIFY(f.values().partyId.isEmpty());
    party->insert(QStringLiteral("三"));
    run->click();
    QCOMPARE(resolved.size(), 1);
    QCOMPARE(probe.calls.last().partyId, QStringLiteral("1001"));

    // A text naming another party never filters by the one taken before: the picker is
    // cancelled, so nothing runs and the text stays as typed.
    party->insert(QStringLiteral("丰"));
    const qsizetype calls = probe.calls.size();
    run->click();
    QCOMPARE(resolved.last(), QStringLiteral("张三丰"));
    QCOMPARE(picks, 1);
    QCOMPARE(probe.calls.size(), calls);
    QCOMPARE(party->text(), QStringLiteral("张三丰"));
    QVERIFY(f.values().partyId.isEmpty());
    // … and the party picked is the one the run takes.
    pickAnswers = true;
    run->click();
    QCOMPARE(probe.calls.size(), calls + 1);
    QCOMPARE(probe.calls.last().partyId, QStringLiteral("1002"));
    QCOMPARE(probe.calls.last().partyText, QStringLiteral("李四"));

    // Emptied: every party, nothing resolved or picked.
    party->selectAll();
    QTest::keyClick(party, Qt::Key_Delete);
    run->click();
    QCOMPARE(picks, 2);
    QVERIFY(probe.calls.last().partyId.isEmpty());
    QVERIFY(probe.calls.last().partyText.isEmpty());

    // Without a lookup (the field has only its picker), a typed text opens the picker at the run.
    d.party.resolve = nullptr;
    const qsizetype lookups = resolved.size();
    QueryListFrm details(d);
    details.show();
    QVERIFY(QTest::qWaitForWindowExposed(&details));
    auto* detailsParty = test::findNamed<QLineEdit>(&details, "ButtonEdit1");
    detailsParty->setFocus();
    QTest::keyClicks(detailsParty, QStringLiteral("zs"));
    details.runQuery();
    QCOMPARE(picks, 3);
    QCOMPARE(resolved.size(), lookups);
    QCOMPARE(probe.calls.last().partyId, QStringLiteral("1002"));
}

// Every list with a date range opens with its first preset chosen and its dates in the pickers,
// whether it runs at once or waits for its button.
void TestQueryList::theRangeStartsAtTheFirstPreset()
{
    test::TestProgramDir dir;
    test::FixedClock clock(QDateTime(QDate(2026, 2, 17), QTime(9, 0)));
    struct Case {
        bool monthly;
        bool runOnShow;
        QString first;
        QDate from, to;
    };
    const Case cases[] = {
        {false, true, QStringLiteral("当天"), QDate(2026, 2, 17), QDate(2026, 2, 17)},
        {false, false, QStringLiteral("当天"), QDate(2026, 2, 17), QDate(2026, 2, 17)},
        {true, false, QStringLiteral("当月"), QDate(2026, 2, 1), QDate(2026, 2, 28)},
    };
    for (const Case& c : cases) {
        Probe probe;
        QueryListDescription d = description(probe);
        d.dates.monthly = c.monthly;
        d.runOnShow = c.runOnShow;
        QueryListFrm f(d);
        auto* presets = test::findNamed<QComboBox>(&f, "ComboBox1");
        QCOMPARE(presets->currentIndex(), 0);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(presets->currentText(), c.first);
        QCOMPARE(f.values().from, c.from);
        QCOMPARE(f.values().to, c.to);
        QVERIFY(test::findNamed<QWidget>(&f, "DateTimePicker1")->isEnabled());
        QCOMPARE(probe.calls.size(), c.runOnShow ? 1 : 0);
    }
}

QTEST_MAIN(TestQueryList)
#include "test_querylist.moc"
