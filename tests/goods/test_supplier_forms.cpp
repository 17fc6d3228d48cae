/*
 * Checks the supplier list and its editor from the operator's side: adding, editing, refusing bad
 * input, deleting, printing and exporting. The list's button handlers are called directly, while
 * the editor is worked through its own fields and save button inside a handler registered
 * beforehand, as it runs modally. Results are read back from the grid, the recorded message boxes
 * and the Supplierinfo table. Each test has its own program directory and database, declared
 * before the list so that it outlives it.
 */
#include "AppGlobals.h"
#include "DataGrid.h"
#include "ReportPreview.h"
#include "TSupplierMngFrm.h"
#include "TestSupport.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

namespace
{

// The editor presets its date to the current day, so the test fixes the clock to compare against
// this one.
const QDateTime kNow(QDate(2026, 12, 17), QTime(9, 0));

// Finds a child widget by type and object name. A missing one ends the run through qFatal, so
// callers use the result without a null check.
template <typename W> W* child(QWidget* w, const char* name)
{
    W* c = w->findChild<W*>(QLatin1String(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

// Collects the ids in the order of the grid rows, so comparing the lists checks sorting and
// refresh as well as content.
QStringList gridIds(QWidget* list)
{
    auto* grid = child<tp::DataGrid>(list, "DBGridEh1");
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->value(r, QStringLiteral("Supplierid")).toString();
    return out;
}

// Fills only the two required fields. Setting the name also makes the editor derive the short
// code, so a test wanting another code must set it afterwards.
void fillEditor(QWidget* editor, const QString& id, const QString& name)
{
    child<QLineEdit>(editor, "Edit1")->setText(id);
    child<QLineEdit>(editor, "Edit2")->setText(name);
}

// Books a purchase whose csid holds the supplier id; that reference alone is what makes the
// supplier count as in use.
void insertPurchaseOf(tp::Connection& db, const QString& supplierId)
{
    db.exec(
        QStringLiteral("insert into transinfo(transcode,transtype,transdate,csid,operid,transmoney,factmoney,"
                       "yhmoney,inoutflag) values('CG202612010001','采购入库','2026-12-01 10:00:00',:s,'001',"
                       "-10,0,0,1)"),
        {supplierId});
}

} // namespace

class TestSupplierForms : public QObject
{
    Q_OBJECT
private slots:
    void addTwoInARowThenEdit();
    void editorRefusals();
    void deleteAsksAndRefusesASupplierInUse();
    void exportAndPrintAlsoEmpty();
};

void TestSupplierForms::addTwoInARowThenEdit()
{
    tp::test::TestProgramDir dir;
    tp::test::FixedClock clock(kNow);
    tp::test::MsgBoxRecorder boxes;
    TSupplierMngFrm list;
    QCOMPARE(list.windowTitle(), QStringLiteral("供应商资料管理"));
    list.show();
    QCOMPARE(gridIds(&list), QStringList());

    // Runs while ToolButton1Click is still waiting for the editor, which is why the list can be
    // checked here with the editor open.
    tp::test::whenModal([&](QWidget* editor) {
        QCOMPARE(editor->windowTitle(), QStringLiteral("供应商资料编辑"));
        auto* pages = child<QTabWidget>(editor, "PageControl1");
        auto* date = child<QDateEdit>(editor, "DateTimePicker1");
        QCOMPARE(date->date(), kNow.date());
        // The surrounding spaces are deliberate: the grid and the table are later expected to hold
        // the id and name trimmed.
        fillEditor(editor, " S001 ", " 华南食品 ");
        // The short code follows the name; the operator may overwrite it.
        QCOMPARE(child<QLineEdit>(editor, "Edit3")->text(), QStringLiteral("HNSP"));
        child<QLineEdit>(editor, "Edit3")->setText(QStringLiteral("HN"));
        date->setDate(QDate(2026, 1, 5));
        // Leaves the second page showing, so that the return to page 0 after the save is a real
        // check.
        pages->setCurrentIndex(1);
        child<QLineEdit>(editor, "Edit5")->setText(QStringLiteral("刘一"));
        QTest::mouseClick(child<QPushButton>(editor, "BitBtn1"), Qt::LeftButton);
        // Saved, listed, and the editor is ready for the next one.
        QCOMPARE(gridIds(&list), QStringList{"S001"});
        QVERIFY(editor->isVisible());
        QCOMPARE(child<QLineEdit>(editor, "Edit1")->text(), QString());
        QCOMPARE(child<QLineEdit>(editor, "Edit5")->text(), QString());
        QCOMPARE(date->date(), kNow.date());
        QCOMPARE(pages->currentIndex(), 0);
        // No date or short code is set here; the second supplier relies on the defaults restored
        // by the first save.
        fillEditor(editor, "S002", "东方百货");
        QTest::mouseClick(child<QPushButton>(editor, "BitBtn1"), Qt::LeftButton);
        QCOMPARE(gridIds(&list), QStringList({"S001", "S002"}));
        // The supplier saved is the list's current row.
        QCOMPARE(list.currentValue(QStringLiteral("Supplierid")).toString(), QStringLiteral("S002"));
    });
    list.ToolButton1Click();
    QVERIFY(boxes.calls().isEmpty());
    const tp::Recordset row = dir.db().query("select * from Supplierinfo where Supplierid='S001'");
    QCOMPARE(row.str("Supplier"), QStringLiteral("华南食品"));
    QCOMPARE(row.str("jianma"), QStringLiteral("HN"));
    QCOMPARE(row.str("indate"), QStringLiteral("2026-01-05"));
    QCOMPARE(row.str("linker"), QStringLiteral("刘一"));

    // Edit the first row: its id cannot change, the editor closes after the save.
    child<tp::DataGrid>(&list, "DBGridEh1")->setCurrentSourceRow(0);
    tp::test::whenModal([&](QWidget* editor) {
        QVERIFY(!child<QLineEdit>(editor, "Edit1")->isEnabled());
        QCOMPARE(child<QLineEdit>(editor, "Edit1")->text(), QStringLiteral("S001"));
        QCOMPARE(child<QLineEdit>(editor, "Edit3")->text(), QStringLiteral("HN"));
        QCOMPARE(child<QDateEdit>(editor, "DateTimePicker1")->date(), QDate(2026, 1, 5));
        child<QPlainTextEdit>(editor, "Memo1")->setPlainText(QStringLiteral("月结"));
        QTest::mouseClick(child<QPushButton>(editor, "BitBtn1"), Qt::LeftButton);
        QVERIFY(!editor->isVisible());
    });
    list.ToolButton2Click();
    // Only the remark was changed; the name is read too, to show that the update keeps the other
    // fields.
    QCOMPARE(dir.db().scalar("select remark from Supplierinfo where Supplierid='S001'").toString(),
             QStringLiteral("月结"));
    QCOMPARE(dir.db().scalar("select Supplier from Supplierinfo where Supplierid='S001'").toString(),
             QStringLiteral("华南食品"));
}

void TestSupplierForms::editorRefusals()
{
    tp::test::TestProgramDir dir;
    tp::test::MsgBoxRecorder boxes;
    TSupplierMngFrm list;
    list.show();
    // One editor stays open through four saves: two refused for missing input, one accepted, one
    // refused as a duplicate.
    tp::test::whenModal([&](QWidget* editor) {
        auto save = [&] { QTest::mouseClick(child<QPushButton>(editor, "BitBtn1"), Qt::LeftButton); };
        fillEditor(editor, "", "华南食品");
        save();
        QCOMPARE(boxes.lastText(), QStringLiteral("请填写客户编号！"));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(editor, "Edit1"));
        // A name made only of a space counts as empty.
        fillEditor(editor, "S001", " ");
        save();
        QCOMPARE(boxes.lastText(), QStringLiteral("请填写客户名称！"));
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>(editor, "Edit2"));
        fillEditor(editor, "S001", "华南食品");
        save();
        // The lower-case id collides with the S001 saved just before, so ids are compared without
        // regard to case. The message quotes the id as typed.
        fillEditor(editor, "s001", "重复");
        save();
        QCOMPARE(boxes.lastText(), QStringLiteral("供应商编号【s001】已存在，请更换！"));
        QCOMPARE(child<QLineEdit>(editor, "Edit2")->text(), QStringLiteral("重复")); // the inputs stay
    });
    list.ToolButton1Click();
    // Three refusals give three boxes; the accepted save in between shows none.
    QCOMPARE(boxes.calls().size(), 3);
    QCOMPARE(boxes.calls()[0].icon, tp::MsgIcon::Error);
    QCOMPARE(gridIds(&list), QStringList{"S001"});
}

void TestSupplierForms::deleteAsksAndRefusesASupplierInUse()
{
    tp::test::TestProgramDir dir;
    tp::test::MsgBoxRecorder boxes;
    dir.db().exec(
        "insert into Supplierinfo(Supplierid,Supplier) values('S001','华南食品'),('S002','东方百货')");
    insertPurchaseOf(dir.db(), "S001");
    TSupplierMngFrm list;
    list.show();
    auto* grid = child<tp::DataGrid>(&list, "DBGridEh1");

    grid->setCurrentSourceRow(0);
    list.ToolButton3Click(); // Yes, but a purchase names it
    // The question comes first and the check for use only after a Yes, so both texts are expected
    // in this order.
    QCOMPARE(boxes.texts(),
             QStringList({"确定要删除供应商【华南食品】吗？", "供应商【华南食品】已被使用，不能删除。"}));
    QCOMPARE(boxes.calls()[0].icon, tp::MsgIcon::Question);
    QCOMPARE(boxes.calls()[1].icon, tp::MsgIcon::Warning);

    boxes.clear();
    grid->setCurrentSourceRow(1);
    // Applies to the next question only. The row stays current after the No, so the following call
    // asks about S002 again and is answered Yes.
    boxes.setNextAnswer(QMessageBox::No);
    list.ToolButton3Click();
    QCOMPARE(gridIds(&list), QStringList({"S001", "S002"}));
    list.ToolButton3Click(); // Yes
    QCOMPARE(gridIds(&list), QStringList{"S001"});
    // The row must be gone from the table as well, not just from the grid.
    QCOMPARE(dir.db().scalar("select count(*) from Supplierinfo").toInt(), 1);
}

void TestSupplierForms::exportAndPrintAlsoEmpty()
{
    tp::test::TestProgramDir dir;
    tp::test::MsgBoxRecorder boxes;
    TSupplierMngFrm list;
    list.show();
    // The empty list prints: the preview opens with the column titles.
    QStringList printed;
    tp::test::whenModal([&](QWidget* w) {
        auto* preview = qobject_cast<tp::ReportPreview*>(w);
        QVERIFY(preview);
        // The texts are copied out while the preview is still open, since the widget is only used
        // inside this handler.
        printed = preview->document().texts();
    });
    list.ToolButton5Click();
    QVERIFY(printed.contains(QStringLiteral("编号")));
    QVERIFY(printed.contains(QStringLiteral("税号")));

    dir.db().exec("insert into Supplierinfo(Supplierid,Supplier,tel) values('S001','华南食品','0755-1234')");
    // The row was inserted behind the list's back, so the list has to reload before it can print
    // it.
    list.RefreshSupplierList();
    tp::test::whenModal(
        [&](QWidget* w) { printed = qobject_cast<tp::ReportPreview*>(w)->document().texts(); });
    list.ToolButton5Click();
    QVERIFY(printed.contains(QStringLiteral("华南食品")));

    const QString base = dir.file("abc");
    tp::test::DialogScript dialogs;
    // Kind 2 is the text export; the name is given without an extension and .txt is added to it.
    dialogs.answerNext(base, 2);
    list.ToolButton4Click();
    QFile txt(base + ".txt");
    QVERIFY(txt.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(txt.readAll());
    // Columns are separated by tabs, with a title line as well as the data, so both are looked for
    // with the tabs in place.
    QVERIFY(text.contains(QStringLiteral("编号\t名称\t联系人")));
    QVERIFY(text.contains(QStringLiteral("S001\t华南食品")));
}

// Generates main() and runs the slots above; the included moc output provides the meta-object for
// the class defined here.
QTEST_MAIN(TestSupplierForms)
#include "test_supplier_forms.moc"
