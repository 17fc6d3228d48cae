/*
 * Drives the member dialogs and the member list as a user would, by typing, clicking and choosing,
 * then checks the result in three places: the controls, the recorded message boxes and the
 * database. Each test slot starts with its own Fixture, which holds the database, the box recorder
 * and the queued file dialog answers, and builds its forms after it. A step that opens a modal
 * dialog blocks until the dialog ends, so its whenModal handler has to be registered first and
 * does its work while the opening call is still running. RightsList is global state, so the tests
 * that depend on rights fill it before the buttons are checked.
 */
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "CommandTable.h"
#include "DataGrid.h"
#include "MemberEditor.h"
#include "MemberFormsFixture.h"
#include "MemberUi.h"
#include "Password.h"
#include "QueryRoutines.h"
#include "Schema.h"
#include "TATCurrencyEdit.h"
#include "TButtonEdit.h"
#include "TClientMngFrame.h"
#include "TForm1.h"
#include "TMemCardGSFrm.h"
#include "TMemFillMoneyFrm.h"
#include "TMemLevelSetFrm.h"
#include "TMemMngFrm.h"
#include "TMemYHFSFrm.h"
#include "TMemberEditFrm.h"
#include "TZemLabeledEdit.h"
#include "TestSupport.h"
#include "TextCodec.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace tp::test;
using namespace tp::test::members;
using namespace tp::members;

namespace
{

// Looks through all descendants of w, so nested panels don't matter. A control with the right name
// but another class also counts as missing. qFatal ends the program, which is why callers use the
// result without a null check.
template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

// A camera stand-in: answers its picture, or nothing for "no camera".
struct FakeCamera : PhotoCamera {
    // Starts empty, so a new FakeCamera answers "no camera" until a test assigns an image.
    std::optional<QImage> picture;
    // Separates "asked and got nothing" from "never asked", which look the same in the form.
    int calls = 0;
    std::optional<QImage> capture(QWidget*) override
    {
        ++calls;
        return picture;
    }
};

using Fixture = FormsFixture;

} // namespace

// QtTest runs the private slots as tests, in the order declared here. A failed QCOMPARE or QVERIFY
// returns from the enclosing function only; inside a whenModal lambda that is the lambda, so the
// test goes on after it but still counts as failed.
class TestMemberForms : public QObject
{
    Q_OBJECT
private slots:
    void editorAddsAndStaysOpen();
    void editorEditsWithoutPasswordChange();
    void editorKeysAndPhoto();
    void editorLabelsFromLangDat();
    void listSearchFooterAndStatus();
    void listDeleteResetAndRights();
    void listPrintAndExports();
    void listLayoutKeepsColumnOrder();
    void rechargeDialog();
    void listKeepsTheMemberItsEditorsSaved();
    void cardStateActsOnlyOnTheMemberFound();
    void levelAndSchemeEditors();
    void pageButtonsMenusAndRights();
};

// Add mode: one form instance goes through the refused saves, then a good one, and must be ready
// for the next member afterwards.
void TestMemberForms::editorAddsAndStaysOpen()
{
    // Declared before the form so that it is destroyed after it; the form still has its database
    // while closing.
    Fixture f;
    TMemberEditFrm frm;
    // Tag 0 means add and tag 1 means edit; it is set before show() because the form fills itself
    // on showing.
    tp::setTag(&frm, 0);
    frm.show();
    // A literal date, so the entry date must come from the fixture's fixed day and not from the
    // real clock.
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtIndate")->text(), QStringLiteral("2024-03-15"));
    // Every field's label shows, the birthday's too (its edit shares a row with the calendar kind).
    QVERIFY(child<TZemLabeledEdit>(&frm, "edtBirthday")->EditLabel()->isVisible());
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtBirthday")->EditLabel()->text(), QStringLiteral("出生日期："));
    auto* types = child<QComboBox>(&frm, "cmbMemtype");
    QCOMPARE(types->currentText(), QStringLiteral("折扣卡"));
    QVERIFY(!child<TATCurrencyEdit>(&frm, "cuyBlance")->isEnabled());
    // Switching the card type must enable the balance and the scheme choice at once, without
    // reopening the form.
    types->setCurrentIndex(1);
    QVERIFY(child<TATCurrencyEdit>(&frm, "cuyBlance")->isEnabled());
    QVERIFY(child<QComboBox>(&frm, "cmbYh")->isEnabled());

    // The checks run in order: the id first.
    child<QPushButton>(&frm, "BitBtn1")->click();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("请填写会员卡号！"));
    // Sent as key strokes, unlike setText, so the edit's key handling takes part: the leading ;
    // and the trailing ? are dropped.
    type(child<TZemLabeledEdit>(&frm, "edtmemid"), ";8001?");
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtmemid")->text(), QStringLiteral("8001"));
    child<TZemLabeledEdit>(&frm, "edtmname")->setText("王小二");
    // Only the first password edit is filled, so "12" is compared with an empty repeat and the
    // save is refused.
    child<TZemLabeledEdit>(&frm, "edtMPsw")->setText("12");
    child<QPushButton>(&frm, "BitBtn1")->click();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("密码不一致！"));
    // The caption ends with a space, and QCOMPARE is exact.
    QCOMPARE(f.boxes.calls().last().caption, QStringLiteral("系统提示 "));
    child<TZemLabeledEdit>(&frm, "edtMPsw1")->setText("12");
    child<TATCurrencyEdit>(&frm, "cuyBlance")->setValue(100);
    child<QComboBox>(&frm, "cmbState")->setCurrentText("挂失");
    // Emptied so that the next check proves the save itself raised no box: a successful add is
    // silent, while an edit reports its success.
    f.boxes.clear();
    child<QPushButton>(&frm, "BitBtn1")->click();
    QVERIFY2(f.boxes.calls().isEmpty(), qPrintable(f.boxes.lastText()));
    QVERIFY(frm.isVisible());
    QCOMPARE(f.scalar("select mname from memberinfo where memid='8001'").toString(),
             QStringLiteral("王小二"));
    QCOMPARE(f.scalar("select balance from memberinfo where memid='8001'").toDouble(), 100.0);
    // The opening balance of 100 also counts as a recharge and leaves exactly one log row.
    QCOMPARE(f.scalar("select count(*) from memfilllog where memid='8001'").toInt(), 1);
    // Cleared for the next member; the state keeps its choice.
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtmemid")->text(), QString());
    QCOMPARE(child<QComboBox>(&frm, "cmbState")->currentText(), QStringLiteral("挂失"));
    QCOMPARE(child<QComboBox>(&frm, "cmbMemtype")->currentIndex(), 0);
}

// Edit mode must write back only what the editor owns: the password stays when its edits are left
// blank, and points changed by someone else during the edit survive.
void TestMemberForms::editorEditsWithoutPasswordChange()
{
    Fixture f;
    addMember(f.db(), "1001", "介绍人");
    addMember(f.db(), "5001", "老会员", "02", "正常", 30);
    // The hash of a known password is stored so that the end of the test can verify it is still
    // "old". The introducer is 1001, the member added first, so the form can look up a name.
    f.db().exec("update memberinfo set psw=:p,introducer='1001',birthday='1980-01-02',birthdaytype='公历',"
                "integral=40 where memid='5001'",
                {tp::Password::hash("old")});
    TMemberEditFrm frm;
    tp::setTag(&frm, 1);
    // Needed before show(): the member is loaded while the form opens, and the checks below read
    // the loaded values straight after it.
    frm.EditMemId = "5001";
    frm.show();
    QVERIFY(child<TZemLabeledEdit>(&frm, "edtmemid")->isReadOnly());
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtIntroName")->text(), QStringLiteral("介绍人"));
    QVERIFY(!child<QWidget>(&frm, "edtIntegral")->isEnabled());
    QCOMPARE(child<QComboBox>(&frm, "cmbMemtype")->currentText(), QStringLiteral("储值卡"));
    child<TZemLabeledEdit>(&frm, "edtmname")->setText("新名字");
    // The form was loaded with 40 points. Saving the loaded value would put 40 back; the expected
    // result is 55.
    f.db().exec("update memberinfo set integral=55 where memid='5001'"); // earned meanwhile
    child<QPushButton>(&frm, "BitBtn1")->click();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("数据保存完成！"));
    QVERIFY(!frm.isVisible());
    QCOMPARE(f.scalar("select mname from memberinfo where memid='5001'").toString(),
             QStringLiteral("新名字"));
    QCOMPARE(f.scalar("select integral from memberinfo where memid='5001'").toDouble(), 55.0);
    QVERIFY(
        tp::Password::verify(f.scalar("select psw from memberinfo where memid='5001'").toString(), "old"));

    // An introducer that is gone shows its message while the editor opens.
    f.db().exec("delete from memberinfo where memid='1001'");
    // A new form is needed because the introducer is looked up on opening. The boxes are cleared
    // before show(), so the message found afterwards can only come from the opening.
    TMemberEditFrm again;
    tp::setTag(&again, 1);
    again.EditMemId = "5001";
    f.boxes.clear();
    again.show();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("没有此会员信息！"));
}

// Covers the birthday edit's key filter and its check on leaving, then the ways a photo is set,
// kept, stored and cleared.
void TestMemberForms::editorKeysAndPhoto()
{
    Fixture f;
    TMemberEditFrm frm;
    frm.show();
    // Widgets get focus events only in the active window, and the birthday is checked when the
    // focus leaves it.
    QApplication::setActiveWindow(&frm);
    auto* birthday = child<TZemLabeledEdit>(&frm, "edtBirthday");
    type(birthday, "20201x-15");
    // "2020" + "1" gives "2020-1"; the letter and the dash are dropped, a dash comes after the month.
    QCOMPARE(birthday->text(), QStringLiteral("2020-11-5"));
    birthday->clear();
    // The 2 is refused, since no two-digit month starts with it; the year and its dash remain.
    type(birthday, "2020-2");
    QCOMPARE(birthday->text(), QStringLiteral("2020-"));
    // setText goes round the key filter and puts in a day that the Gregorian February never has.
    birthday->setText("1980-02-30");
    child<TZemLabeledEdit>(&frm, "edtmemid")->setFocus();
    // Polls while events run, because the message may appear only after the focus change has been
    // processed.
    QTRY_COMPARE(f.boxes.lastText(), QStringLiteral("日期格式错误！"));
    // In the lunar calendar a second month can have 30 days, so the text refused above must now
    // pass.
    child<QComboBox>(&frm, "cmbBirthdaytype")->setCurrentText("农历");
    f.boxes.clear();
    child<TZemLabeledEdit>(&frm, "edtmemid")->setFocus();
    // The absence of a box can't be polled for; the wait gives a late message time to show up
    // before the list is checked.
    QTest::qWait(20);
    QVERIFY(f.boxes.calls().isEmpty());

    // Photos: a bitmap, a broken JPEG keeps it, too big keeps it, the camera, no camera.
    QTemporaryDir tmp;
    // The pictures differ in size, 4x3 from the file and 6x5 from the camera, so the size alone
    // tells which one the form holds.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::blue);
    img.save(tmp.filePath("a.bmp"), "BMP");
    // The answer is queued before the click, since the click opens the file dialog and uses it.
    f.dialogs.answerNext(tmp.filePath("a.bmp"));
    child<QToolButton>(&frm, "btnBrowse")->click();
    QCOMPARE(frm.photo().size(), QSize(4, 3));
    QFile broken(tmp.filePath("b.jpg"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // FF D8 are the bytes that open a JPEG, and the rest can't be decoded. The hex escape ends
    // only because j is no hex digit; a word starting with a to f would be swallowed into it.
    broken.write("\xFF\xD8junk");
    // Closing flushes the bytes to disk before the form reads the file.
    broken.close();
    frm.loadPhotoFromFile(tmp.filePath("b.jpg"));
    QCOMPARE(f.boxes.lastText(), QStringLiteral("文件错误！"));
    QCOMPARE(frm.photo().size(), QSize(4, 3));
    FakeCamera camera;
    setPhotoCamera(&camera);
    child<QToolButton>(&frm, "btnCamera")->click();
    QCOMPARE(camera.calls, 1);
    QCOMPARE(frm.photo().size(), QSize(4, 3)); // no camera: nothing changes
    camera.picture = QImage(6, 5, QImage::Format_ARGB32);
    camera.picture->fill(Qt::green);
    child<QToolButton>(&frm, "btnCamera")->click();
    QCOMPARE(frm.photo().size(), QSize(6, 5));

    child<TZemLabeledEdit>(&frm, "edtmemid")->setText("P1");
    child<TZemLabeledEdit>(&frm, "edtmname")->setText("照片");
    child<QPushButton>(&frm, "BitBtn1")->click();
    const QByteArray stored = f.scalar("select photopath from memberinfo where memid='P1'").toByteArray();
    // The camera image never was a file, yet it is stored with the BMP signature "BM", so the form
    // encodes whatever picture it holds as a bitmap.
    QVERIFY(stored.startsWith("BM"));
    QCOMPARE(photoFromValue(stored).size(), QSize(6, 5));
    child<QToolButton>(&frm, "btnClear")->click();
    QVERIFY(frm.photo().isNull());
}

// One lang.dat serves both forms, with control names as keys for the editor and field names for
// the grid columns. With the file present, a listed key takes its text; of the unlisted ones,
// edtProfession and email end up blank while edtMobile and mobile keep their captions.
void TestMemberForms::editorLabelsFromLangDat()
{
    Fixture f;
    // Written before the forms are constructed: the captions are checked without show(), so they
    // are read during construction. The text is GBK, not UTF-8.
    QFile lang(f.dir.file("lang.dat"));
    QVERIFY(lang.open(QIODevice::WriteOnly));
    lang.write(tp::toGbk("edtTel=办公电话：\r\ntel=办公电话\r\n"));
    lang.close();
    TMemberEditFrm frm;
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtTel")->caption(), QStringLiteral("办公电话："));
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtProfession")->caption(), QString());
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtMobile")->caption(), QStringLiteral("移动电话："));
    TMemMngFrm list;
    const tp::DataGrid* grid = child<tp::DataGrid>(&list, "DBGridEh1");
    QCOMPARE(grid->column(grid->columnIndex("tel")).title, QStringLiteral("办公电话"));
    QCOMPARE(grid->column(grid->columnIndex("email")).title, QString());
    QCOMPARE(grid->column(grid->columnIndex("mobile")).title, QStringLiteral("移动电话"));
}

// Follows one list through text search, exact search and state filter, with row counts chosen so
// that each step changes or confirms the result.
void TestMemberForms::listSearchFooterAndStatus()
{
    Fixture f;
    addMember(f.db(), "1001", "张三", "02", "正常", 10);
    addMember(f.db(), "1002", "李四", "02", "挂失", 5.5);
    f.db().exec("update memberinfo set mobile='13800001111' where memid='1002'");
    TMemMngFrm list;
    list.show();
    tp::DataGrid* grid = child<tp::DataGrid>(&list, "DBGridEh1");
    // Two members are added here; the third is the walk-in member "000" that the fixture's
    // database already has. Its balance adds nothing to the footer: 10 + 5.5 = 15.50.
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->footerText(grid->columnIndex("memid")), QStringLiteral("共：3个记录"));
    QCOMPARE(grid->footerText(grid->columnIndex("balance")), QStringLiteral("￥15.50"));
    QCOMPARE(list.statusText(), QStringLiteral("会员级别统计：普通会员-3  "));
    // The blanks are trimmed and the rest may match anywhere: 0000111 lies inside 13800001111, so
    // only 1002 is found.
    child<QLineEdit>(&list, "edtFind")->setText(" 0000111 ");
    child<QPushButton>(&list, "BitBtn1")->click();
    QCOMPARE(grid->rowCount(), 1);
    // With the box checked the whole value must match: the same fragment now finds nothing, the
    // full number finds 1002.
    child<QCheckBox>(&list, "CheckBox1")->setChecked(true);
    child<QPushButton>(&list, "BitBtn1")->click();
    QCOMPARE(grid->rowCount(), 0);
    child<QLineEdit>(&list, "edtFind")->setText("13800001111");
    child<QPushButton>(&list, "BitBtn1")->click();
    QCOMPARE(grid->rowCount(), 1);
    list.stateFilter("挂失");
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->currentValue("memid").toString(), QStringLiteral("1002"));
    // A row whose card is not "正常" is marked.
    QAbstractItemModel* shown = grid->view()->model();
    // Read from the view's own model, since the colour belongs to the displayed row; row 0 is
    // 1002, the only one left by the filter.
    QCOMPARE(shown->data(shown->index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(250, 163, 237));
    // All three rows return although a single number was searched before, so a state filter
    // replaces the text search and does not narrow it.
    list.stateFilter("所有");
    QCOMPARE(grid->rowCount(), 3);
}

// Checks the toolbar under two rights, then the refusals and confirmations. The handlers are
// called directly, because the edit and delete buttons are disabled here and would ignore a click.
void TestMemberForms::listDeleteResetAndRights()
{
    Fixture f;
    addMember(f.db(), "1001", "张三");
    f.db().exec("update memberinfo set integral=50");
    // Set before the list is built. 201 allows adding and 213 clearing points; closing needs no
    // right.
    RightsList = QStringList{"201", "213"};
    TMemMngFrm list;
    list.show();
    QVERIFY(tool(&list, "添加")->isEnabled());
    QVERIFY(!tool(&list, "修改")->isEnabled());
    QVERIFY(!tool(&list, "删除")->isEnabled());
    QVERIFY(!tool(&list, "打印")->isEnabled());
    QVERIFY(tool(&list, "积分清零")->isEnabled());
    QVERIFY(tool(&list, "关闭")->isEnabled());

    // The walk-in member can be neither edited nor deleted.
    child<tp::DataGrid>(&list, "DBGridEh1")->setCurrentSourceRow(0);
    QCOMPARE(child<tp::DataGrid>(&list, "DBGridEh1")->currentValue("memid").toString(),
             QStringLiteral("000"));
    list.editClick();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("系统默认数据不能修改！"));
    list.deleteClick();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("系统默认会员，不能删除！"));
    child<tp::DataGrid>(&list, "DBGridEh1")->setCurrentSourceRow(1);
    // Holds for the next box only. The second deleteClick() sets no answer and deletes, so the
    // recorder agrees by default.
    f.boxes.setNextAnswer(QMessageBox::No);
    list.deleteClick();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("是否确定删除？"));
    QCOMPARE(f.boxes.calls().last().defaultButton, QMessageBox::No); // Enter keeps the member
    QCOMPARE(f.scalar("select count(*) from memberinfo").toInt(), 2);
    list.deleteClick();
    QCOMPARE(f.scalar("select count(*) from memberinfo").toInt(), 1);
    QCOMPARE(child<tp::DataGrid>(&list, "DBGridEh1")->rowCount(), 1);

    // Only the walk-in member is left by now, so the sum is 50, and the later 0 shows that
    // clearing points includes that member.
    f.db().exec("update memberinfo set integral=50");
    f.boxes.setNextAnswer(QMessageBox::No);
    list.resetPointsClick();
    QCOMPARE(f.scalar("select sum(integral) from memberinfo").toDouble(), 50.0);
    QCOMPARE(f.boxes.calls().last().text, QStringLiteral("确定将会员积分清零吗？"));
    list.resetPointsClick();
    QCOMPARE(f.scalar("select sum(integral) from memberinfo").toDouble(), 0.0);
}

// The printed report is checked through its text and the export through its bytes. Needs the
// pdftotext program and the TP_SOURCE_DIR variable.
void TestMemberForms::listPrintAndExports()
{
    Fixture f;
    addMember(f.db(), "1001", "张三", "02", "正常", 12);
    addMember(f.db(), "1002", "李四", "02", "正常", 8);
    f.db().exec(
        "update memberinfo set mobile='139',birthday='1990-03-15',birthdaytype='公历' where memid='1002'");
    // QFile::copy creates no directories, so the report folder must exist before the template is
    // copied into it.
    QDir().mkpath(f.dir.file("report"));
    QVERIFY(QFile::copy(qEnvironmentVariable("TP_SOURCE_DIR") + "/report/meminforpt.fr3",
                        f.dir.file("report/meminforpt.fr3")));
    TMemMngFrm list;
    list.show();

    QTemporaryDir tmp;
    const QString pdf = tmp.filePath("members.pdf");
    list.memberReport().exportPdf(pdf);
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    // Also false when pdftotext could not be started, so a missing tool fails here and not in the
    // text checks.
    QVERIFY(p.waitForFinished());
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains("张三") && text.contains("李四") && text.contains("散客"), qPrintable(text));
    // The report's total: 12 + 8, with nothing from the walk-in member.
    QVERIFY(text.contains("￥20.00"));

    // Text lists: today's Gregorian birthdays, written as GBK.
    const QString txt = tmp.filePath("birthdays.txt");
    f.dialogs.answerNext(txt);
    list.exportClick(11);
    QFile out(txt);
    QVERIFY(out.open(QIODevice::ReadOnly));
    // Columns are padded by GBK bytes, two for each Chinese character, to 10, 10 and 30. 李四 takes
    // 4 bytes and 6 blanks, 1002 takes 4 and 6, 139 takes 3 and 27. Padding by characters would
    // shift the columns. The birthday of 1990 matches by month and day.
    QCOMPARE(out.readAll(), tp::toGbk("会员卡号  会员名称  移动电话                      \r\n"
                                      "1002      李四      139                           \r\n"));
    list.exportClick(10);
    QCOMPARE(f.boxes.lastText(), QStringLiteral("没有数据可导出！"));

    // The grid export takes every match.
    const QString xls = tmp.filePath("members.txt");
    f.dialogs.answerNext(xls, 2);
    list.exportClick(0);
    QFile grid(xls);
    QVERIFY(grid.open(QIODevice::ReadOnly));
    const QByteArray all = grid.readAll();
    QVERIFY(!all.isEmpty());
    // A heading and three members make four pieces; a final line break adds an empty fifth, hence
    // "at least".
    QVERIFY(all.split('\n').size() >= 4);
}

// The inner block destroys the first list before the second is built, so the moved column can
// reach the second one only through the saved layout.
void TestMemberForms::listLayoutKeepsColumnOrder()
{
    Fixture f;
    {
        TMemMngFrm list;
        list.show();
        child<tp::DataGrid>(&list, "DBGridEh1")
            ->moveColumn(child<tp::DataGrid>(&list, "DBGridEh1")->columnIndex("mobile"), 0);
    }
    TMemMngFrm again;
    again.show();
    QCOMPARE(child<tp::DataGrid>(&again, "DBGridEh1")->column(0).field, QStringLiteral("mobile"));
}

// Takes one dialog through its refusals in turn, nobody found, wrong card type, bad amount, and
// then a recharge that succeeds.
void TestMemberForms::rechargeDialog()
{
    Fixture f;
    addMember(f.db(), "2001", "储值", "02", "正常", 50);
    addMember(f.db(), "2002", "折扣", "01");
    TMemFillMoneyFrm frm;
    frm.show();
    child<QPushButton>(&frm, "BitBtn1")->click();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("无此会员信息！"));
    auto* find = child<TZemLabeledEdit>(&frm, "edtFind");
    // The \r is the Enter key, which starts the search. Member 2002 has type "01", the discount
    // card, and is refused already at this point.
    type(find, "2002\r");
    QCOMPARE(f.boxes.lastText(), QStringLiteral("此会员不是储值卡不能充值！"));
    find->clear();
    type(find, ";2001?\r");
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtBalance")->text(), QStringLiteral("￥50.00"));
    auto* amount = child<TATCurrencyEdit>(&frm, "atceFill");
    // A negative amount is refused like a missing one, so a recharge can't lower the balance.
    amount->setValue(-20);
    child<QPushButton>(&frm, "BitBtn1")->click();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("请填写充值金额！"));
    amount->setValue(20);
    child<QPushButton>(&frm, "BitBtn1")->click();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("充值完成，充值后金额为：￥70.00"));
    QCOMPARE(f.scalar("select balance from memberinfo where memid='2001'").toDouble(), 70.0);
    // 50 + 20 = 70 is saved, then the form empties itself and stays open for the next card.
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtMemid")->text(), QString());
    QVERIFY(frm.isVisible());
}

// The member list opens the editor and the recharge; the member they saved is the current
// row afterwards, also far beyond the rows shown before.
void TestMemberForms::listKeepsTheMemberItsEditorsSaved()
{
    Fixture f;
    // One transaction for the 300 inserts avoids a commit for each.
    tp::inTransaction(f.db(), [&] {
        // The number is padded to three digits, giving 5000 to 5299; 5150, used below, is the one
        // for i = 150.
        for (int i = 0; i < 300; ++i)
            addMember(f.db(), QStringLiteral("5%1").arg(i, 3, 10, QLatin1Char('0')), "会员", "02");
    });
    TMemMngFrm list;
    list.show();
    auto* grid = child<tp::DataGrid>(&list, "DBGridEh1");
    // Starting on the first row makes sure the selection has to move for the checks to pass.
    grid->setCurrentSourceRow(0);
    whenModal([&](QWidget* w) {
        child<TZemLabeledEdit>(w, "edtmemid")->setText("9001");
        child<TZemLabeledEdit>(w, "edtmname")->setText("新会员");
        child<QPushButton>(w, "BitBtn1")->click();
        // Checked while the editor is still open: the list follows each save and does not wait for
        // the dialog to close.
        QCOMPARE(grid->currentValue("memid").toString(), QStringLiteral("9001"));
    });
    list.addClick();
    // 300 members, the walk-in member and the new one.
    QCOMPARE(grid->rowCount(), 302);
    QCOMPARE(grid->currentValue("memid").toString(), QStringLiteral("9001"));

    grid->setCurrentSourceRow(0);
    whenModal([&](QWidget* w) {
        // The member is found by typing in the dialog, not taken from the list's current row, so
        // the list has to learn from the dialog whom it saved.
        type(child<TZemLabeledEdit>(w, "edtFind"), "5150\r");
        child<TATCurrencyEdit>(w, "atceFill")->setValue(20);
        child<QPushButton>(w, "BitBtn1")->click();
    });
    list.rechargeClick();
    QCOMPARE(grid->currentValue("memid").toString(), QStringLiteral("5150"));
    QCOMPARE(grid->currentValue("balance").toDouble(), 20.0);
}

// A failed search must forget the member found before it; otherwise the save would still change
// 3001 while the edits look empty.
void TestMemberForms::cardStateActsOnlyOnTheMemberFound()
{
    Fixture f;
    addMember(f.db(), "3001", "甲");
    TMemCardGSFrm frm;
    frm.show();
    auto* find = child<TZemLabeledEdit>(&frm, "edtfind");
    type(find, "3001\r");
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtState")->text(), QStringLiteral("正常"));
    find->clear();
    type(find, "9999\r");
    QCOMPARE(f.boxes.lastText(), QStringLiteral("没有此会员记录！"));
    QCOMPARE(child<TZemLabeledEdit>(&frm, "edtMemid")->text(), QString());
    child<QComboBox>(&frm, "cmbState")->setCurrentText("禁用");
    child<QPushButton>(&frm, "BitBtn1")->click();
    // Which message appears is left open here; the unchanged state in the database is the real
    // proof.
    QVERIFY(f.boxes.lastText() != QStringLiteral("更改完成！"));
    QCOMPARE(f.scalar("select state from memberinfo where memid='3001'").toString(), QStringLiteral("正常"));
    find->clear();
    type(find, "3001\r");
    // 禁用 is not chosen again: the selection made before the refused save outlives the new search
    // and is what gets stored.
    child<QPushButton>(&frm, "BitBtn1")->click();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("更改完成！"));
    QCOMPARE(f.scalar("select state from memberinfo where memid='3001'").toString(), QStringLiteral("禁用"));
    QVERIFY(!frm.isVisible());
}

// Both editors are tested alike: add an entry through the modal dialog, check the generated id,
// then try to delete the first entry, which is in use and must be refused.
void TestMemberForms::levelAndSchemeEditors()
{
    Fixture f;
    TMemLevelSetFrm levels;
    levels.show();
    QCOMPARE(child<tp::DataGrid>(&levels, "DBGridEh1")->rowCount(), 1);
    QCOMPARE(child<tp::DataGrid>(&levels, "DBGridEh1")->footerText(0), QStringLiteral("共有记录：1条"));
    whenModal([&](QWidget* w) {
        child<QLineEdit>(w, "Edit1")->setText("银卡");
        child<QPushButton>(w, "BitBtn1")->click();
        QVERIFY(w->isVisible()); // stays open for the next level
        // The list behind the dialog already shows the new level on its current row. With one
        // level present, the next id is MV02.
        QCOMPARE(child<tp::DataGrid>(&levels, "DBGridEh1")->rowCount(), 2);
        QCOMPARE(child<tp::DataGrid>(&levels, "DBGridEh1")->currentValue("levelid").toString(),
                 QStringLiteral("MV02"));
        QCOMPARE(child<QLineEdit>(w, "Edit1")->text(), QString());
    });
    // Blocks until the dialog has ended; the handler above runs within this click.
    tool(&levels, "添加")->click();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("操作完成！"));
    QCOMPARE(f.scalar("select levelid from memlevel where levelname='银卡'").toString(),
             QStringLiteral("MV02"));
    child<tp::DataGrid>(&levels, "DBGridEh1")->setCurrentSourceRow(0);
    levels.ToolButton3Click();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("此级别已使用，不能删除！"));

    TMemYHFSFrm schemes;
    schemes.show();
    whenModal([&](QWidget* w) {
        // The name of the scheme that already exists, so the save is refused and the dialog stays
        // open for the second try.
        child<TZemLabeledEdit>(w, "ZemLabeledEdit1")->setText("无优惠");
        child<QPushButton>(w, "BitBtn1")->click();
        QCOMPARE(f.boxes.lastText(), QStringLiteral("此名称已经存在，请更换！"));
        auto* kind = child<QComboBox>(w, "ComboBox1");
        // The kind decides which inputs apply: the second one turns off the number edit and turns
        // on the amount.
        kind->setCurrentIndex(1);
        QVERIFY(!child<QWidget>(w, "ZemNumEdit1")->isEnabled());
        QVERIFY(child<QWidget>(w, "ATCurrencyEdit1")->isEnabled());
        child<TZemLabeledEdit>(w, "ZemLabeledEdit1")->setText("满百送十");
        child<TATCurrencyEdit>(w, "ATCurrencyEdit1")->setValue(100);
        child<TATCurrencyEdit>(w, "ATCurrencyEdit2")->setValue(10);
        child<QPushButton>(w, "BitBtn1")->click();
    });
    tool(&schemes, "添加")->click();
    QCOMPARE(child<tp::DataGrid>(&schemes, "DBGridEh1")->rowCount(), 2);
    QCOMPARE(child<tp::DataGrid>(&schemes, "DBGridEh1")->currentValue("yhid").toString(),
             QStringLiteral("YH02"));
    // The remark is composed from the two amounts, 100 and 10, each with two decimals.
    QCOMPARE(f.scalar("select yhremark from memyh where yhid='YH02'").toString(),
             QStringLiteral("消费满 100.00元 转换现金 10.00元"));
    child<tp::DataGrid>(&schemes, "DBGridEh1")->setCurrentSourceRow(0);
    schemes.ToolButton3Click();
    QCOMPARE(f.boxes.lastText(), QStringLiteral("该优惠方式已经使用，不能删除！"));
}

// Ties the page buttons, the menu commands and the rights together: a button's tag is the right's
// id, and button and command with the same caption must agree.
void TestMemberForms::pageButtonsMenusAndRights()
{
    Fixture f;
    TForm1 w;
    auto* page = qobject_cast<TClientMngFrame*>(w.pageFrame(TForm1::ClientPage));
    QVERIFY(page);
    const QList<QPair<QString, int>> tags = {
        {"添加会员", 201}, {"会员充值", 204},     {"会员卡状态设置", 205}, {"卡间转账", 206},
        {"会员换卡", 207}, {"会员级别设置", 208}, {"优惠方式设置", 209},   {"会员资料管理", 210}};
    for (const auto& [caption, tag] : tags)
        QCOMPARE(tp::tagOf(tool(page, caption)), tag);

    // Every right but 208, so exactly the level settings must be off, in the page and in the menu,
    // while its neighbour 209 stays on.
    RightsList = tp::Schema::rightIds();
    RightsList.removeAll("208");
    ApplyRights(&w);
    QVERIFY(!tool(page, "会员级别设置")->isEnabled());
    QVERIFY(!w.command("会员级别设置")->isEnabled());
    QVERIFY(tool(page, "优惠方式设置")->isEnabled());

    // The panel stays centred.
    TClientMngFrame alone(tp::pageButtons(tp::Page::Client));
    // A panel of 680 by 450 fits these numbers: (1000-680)/2 = 160 and (600-450)/2 = 75. In the
    // smaller frame (600-680)/2 = -40 and (401-450)/2 = -24, as integer division drops the
    // fraction towards zero. A negative position is kept, not raised to 0.
    alone.resize(1000, 600);
    alone.show();
    QCOMPARE(child<QFrame>(&alone, "Panel2")->pos(), QPoint(160, 75));
    alone.resize(600, 401);
    QCOMPARE(child<QFrame>(&alone, "Panel2")->pos(), QPoint(-40, -24));

    // Menu commands open the dialog of their page button, also while another page is in front.
    w.showPage(TForm1::PosPage);
    // The level settings are not in this table because their command was disabled above; their
    // button is tested after the loop.
    const QList<QPair<QString, QString>> opens = {{"添加会员", "MemberEditFrm"},
                                                  {"会员充值", "MemFillMoneyFrm"},
                                                  {"会员卡状态设置", "MemCardGSFrm"},
                                                  {"优惠方式设置", "MemYHFSFrm"},
                                                  {"会员资料管理", "MemMngFrm"}};
    for (const auto& [caption, form] : opens) {
        // Fresh in each round, so a command that opens nothing leaves it empty and can't pass on
        // the previous name.
        QString opened;
        whenModal([&](QWidget* d) { opened = d->objectName(); });
        w.command(caption)->trigger();
        QCOMPARE(opened, form);
    }
    QString opened;
    whenModal([&](QWidget* d) { opened = d->objectName(); });
    // A disabled button ignores click(), and this one was turned off by the missing right 208.
    tool(page, "会员级别设置")->setEnabled(true);
    tool(page, "会员级别设置")->click();
    QCOMPARE(opened, QStringLiteral("MemLevelSetFrm"));
}

// Supplies main() with a QApplication, which widgets need. The .moc include must follow because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestMemberForms)
#include "test_member_forms.moc"
