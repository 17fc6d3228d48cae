/*
 * Drives the supplier picker with keys and clicks and checks its list, the focus and the supplier
 * it hands back. Each test makes a TestProgramDir, saves three suppliers into the current shop and
 * then builds the dialog. Where the way of closing matters, runModal runs the dialog and carries
 * out the test's steps inside its event loop.
 */
#include "DataGrid.h"
#include "PickerControls.h"
#include "Shop.h"
#include "Suppliers.h"
#include "TSelSupplierFrm.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using tp::test::pickerCancelButton;
using tp::test::pickerChooseButton;
using tp::test::pickerGrid;
using tp::test::pickerModel;
using tp::test::pickerMoreLabel;
using tp::test::pickerSearchEdit;

namespace
{

// Saves through saveSupplier, the program's own way, and not with SQL. The current shop has to
// exist, so the TestProgramDir comes first. G010 is saved last but expected first in the list,
// which shows that the rows are ordered by id.
void addSuppliers()
{
    tp::Shop shop = tp::currentShop();
    const QList<QStringList> rows{{"S001", "华南食品", "HNSP", "刘一", "0755-1234"},
                                  {"S002", "东方百货", "DFBH", "陈二", "020-5678"},
                                  {"G010", "广源批发", "GYPF", "张三", "13800001111"}};
    for (const QStringList& r : rows) {
        tp::goods::SupplierRecord s;
        s.supplierId = r[0];
        s.name = r[1];
        s.jianma = r[2];
        s.linker = r[3];
        s.tel = r[4];
        QVERIFY(tp::goods::saveSupplier(shop, s).ok);
    }
}

// Not sorted here, so the comparisons check the order of the rows too.
QStringList gridIds(const TSelSupplierFrm& dlg)
{
    QStringList out;
    for (int r = 0; r < pickerGrid(&dlg)->rowCount(); ++r)
        out << pickerGrid(&dlg)->value(r, QStringLiteral("Supplierid")).toString();
    return out;
}

// Goes to the focused widget, so the dialog has to be active and the focus set before.
void typeKey(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

// Runs the dialog, lets `step` act on it once it is active, answers whether it was accepted.
bool runModal(TSelSupplierFrm& dlg, const std::function<void()>& step)
{
    // Queued before exec(), which blocks; the lambda runs once the dialog's event loop is turning.
    QTimer::singleShot(0, &dlg, [&] {
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        step();
        // A check that fails inside step returns from step only, so control still gets here and
        // closes the dialog. Closing comes before QFAIL, which returns at once.
        if (dlg.isVisible()) {
            dlg.reject();
            QFAIL("the dialog is still open");
        }
    });
    // Ends exec() after ten seconds if the steps never got as far as closing the dialog, so the
    // run does not hang.
    QTimer::singleShot(10000, &dlg, &QDialog::reject);
    return dlg.exec() == QDialog::Accepted;
}

} // namespace

class TestSelSupplierForm : public QObject
{
    Q_OBJECT
private slots:
    void searchAsTyped();
    void choosing_data();
    void choosing();
    void chooseOnEmptyGridGivesEmptyTexts();
};

void TestSelSupplierForm::searchAsTyped()
{
    tp::test::TestProgramDir dir;
    addSuppliers();
    TSelSupplierFrm dlg;
    QCOMPARE(dlg.windowTitle(), QStringLiteral("选择供应商"));
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(gridIds(dlg), QStringList({"G010", "S001", "S002"}));
    QCOMPARE(pickerGrid(&dlg)->columnCount(), 4);
    QCOMPARE(pickerGrid(&dlg)->column(1).title, QStringLiteral("名称"));
    pickerSearchEdit(&dlg)->setFocus();
    QTest::keyClicks(pickerSearchEdit(&dlg), QStringLiteral("dfb"));
    // Compared directly after the keys, without a retry: this picker has to search on each key at
    // once. "dfb" finds DFBH whatever the case.
    QCOMPARE(gridIds(dlg), QStringList{"S002"});
    // The blanks must be cut off; "S0" is then part of S001 and S002 and not of G010.
    pickerSearchEdit(&dlg)->setText(QStringLiteral(" S0 "));
    QCOMPARE(gridIds(dlg), QStringList({"S001", "S002"}));
    typeKey(Qt::Key_Return); // to the grid, without choosing
    QCOMPARE(QApplication::focusWidget(), pickerGrid(&dlg)->view());
    QVERIFY(dlg.isVisible());
}

void TestSelSupplierForm::choosing_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("Enter in the grid") << "enter" << true;
    QTest::newRow("选择") << "ok" << true;
    QTest::newRow("Esc") << "esc" << false;
    QTest::newRow("取消") << "cancel" << false;
}

void TestSelSupplierForm::choosing()
{
    QFETCH(QString, way);
    QFETCH(bool, accepted);
    tp::test::TestProgramDir dir;
    addSuppliers();
    TSelSupplierFrm dlg;
    const bool ok = runModal(dlg, [&] {
        pickerSearchEdit(&dlg)->setFocus();
        // The first Down takes the focus from the search text to the grid, the second one moves on
        // to row 1. By id the rows are G010, S001, S002, so row 1 is S001.
        typeKey(Qt::Key_Down);
        typeKey(Qt::Key_Down);
        QCOMPARE(pickerGrid(&dlg)->currentSourceRow(), 1);
        if (way == "enter")
            typeKey(Qt::Key_Return);
        else if (way == "ok")
            QTest::mouseClick(pickerChooseButton(&dlg), Qt::LeftButton);
        else if (way == "esc")
            typeKey(Qt::Key_Escape);
        else
            QTest::mouseClick(pickerCancelButton(&dlg), Qt::LeftButton);
    });
    QCOMPARE(ok, accepted);
    // The chosen supplier is only looked at after accepting; a cancelled dialog makes no promise
    // about it here.
    if (accepted) {
        QCOMPARE(dlg.selectedSupplierId(), QStringLiteral("S001"));
        QCOMPARE(dlg.selectedSupplierName(), QStringLiteral("华南食品"));
    }
}

// Choosing with an empty grid accepts this dialog and gives an empty id and name, so a caller has
// to expect an accepted result without a supplier. The goods picker differs: it stays open.
void TestSelSupplierForm::chooseOnEmptyGridGivesEmptyTexts()
{
    tp::test::TestProgramDir dir;
    addSuppliers();
    TSelSupplierFrm dlg;
    pickerSearchEdit(&dlg)->setText(QStringLiteral("无此供应商"));
    QVERIFY(runModal(dlg, [&] {
        QCOMPARE(pickerGrid(&dlg)->rowCount(), 0);
        QTest::mouseClick(pickerChooseButton(&dlg), Qt::LeftButton);
    }));
    QCOMPARE(dlg.selectedSupplierId(), QString());
    QCOMPARE(dlg.selectedSupplierName(), QString());
}

// The moc output is included here because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(TestSelSupplierForm)
#include "test_selsupplier_form.moc"
