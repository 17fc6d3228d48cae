/*
 * Sends simulated key presses to the sales window and checks that they reach the right field. Both
 * tests fill a test program directory with rows, show a TForm1, activate it so that it can hold
 * the focus, and start in the goods field. Goods codes or a member number are then typed as a
 * scanner would, ending with Return, and no message box may have appeared.
 */
#include "TForm1.h"
#include "test_frame_fixture.h"

using namespace tp::pos;
using namespace tp::test::pos;

// Goods scanned one after another at the till all land in the cart.
class TestScanFocus : public QObject
{
    Q_OBJECT
private slots:
    void scansGoToTheGoodsField();
    void cardScannedAfterF2ReplacesTheWalkInMember();
};

void TestScanFocus::scansGoToTheGoodsField()
{
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock(kFrameNow);
    tp::test::MsgBoxRecorder boxes;
    addGoods(dir.db(), goods("1001", "水", 2, 1));
    addGoods(dir.db(), goods("1002", "面", 4.5, 3));
    CurOperId = "000";
    CurOperName = "系统管理员";
    TForm1 main;
    main.show();
    QApplication::setActiveWindow(&main);
    TPosSaleFrame* pos = main.posSaleFrame();
    pos->findChild<TZemLabeledEdit*>("edtFindGoods")->setFocus();
    const QStringList scans = {"1001", "1002", "1002", "1001", "1002"};
    for (const QString& code : scans) {
        // A scanner types into whatever has the focus: after each line that is the goods field.
        QWidget* f = QApplication::focusWidget();
        // The keys go to whichever widget has the focus, so a line that moved it elsewhere fails
        // here on the next scan. The focus may sit on a widget inside the labelled edit, hence the
        // ancestor test.
        QVERIFY(f == pos->findChild<TZemLabeledEdit*>("edtFindGoods") ||
                pos->findChild<TZemLabeledEdit*>("edtFindGoods")->isAncestorOf(f));
        QTest::keyClicks(f, code);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QVERIFY(boxes.calls().isEmpty());
    // Repeated codes merge into one line: 1001 twice and 1002 three times give two lines and an
    // amount footer of 2 + 3 = 5.
    QCOMPARE(pos->cart().count(), 2);
    QCOMPARE(pos->findChild<tp::DataGrid*>("DBGridEh1")
                 ->footerText(pos->findChild<tp::DataGrid*>("DBGridEh1")->columnIndex("amount")),
             QStringLiteral("5"));
}

// F2 focuses the member field holding "000": a card scanned then replaces it.
void TestScanFocus::cardScannedAfterF2ReplacesTheWalkInMember()
{
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock(kFrameNow);
    tp::test::MsgBoxRecorder boxes;
    MemberSpec m;
    m.id = "M001";
    m.name = "张三";
    addMember(dir.db(), m);
    CurOperId = "000";
    CurOperName = "系统管理员";
    TForm1 main;
    main.show();
    QApplication::setActiveWindow(&main);
    TPosSaleFrame* pos = main.posSaleFrame();
    pos->findChild<TZemLabeledEdit*>("edtFindGoods")->setFocus();
    QCOMPARE(pos->findChild<TZemLabeledEdit*>("edtFindMem")->text(), QStringLiteral("000"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), pos->findChild<TZemLabeledEdit*>("edtFindMem"));
    // The field is not cleared first: if F2 moved the focus but left "000" in place, the new
    // characters would join it and M001 would not be found.
    QTest::keyClicks(pos->findChild<TZemLabeledEdit*>("edtFindMem"), "M001");
    QTest::keyClick(pos->findChild<TZemLabeledEdit*>("edtFindMem"), Qt::Key_Return);
    QVERIFY(boxes.calls().isEmpty());
    QCOMPARE(pos->findChild<TZemLabeledEdit*>("edtFindMem")->text(), QStringLiteral("M001"));
    QCOMPARE(pos->findChild<TZemLabeledEdit*>("edtName")->text(), QStringLiteral("张三"));
}

QTEST_MAIN(TestScanFocus)
#include "test_scan_focus.moc"
