/*
 * Drives the administration windows as an operator would: a slot builds a window or calls a
 * command, works its widgets by object name, then checks message boxes, widget state, database
 * rows and files. Each slot first creates its own test::TestProgramDir, since settings and
 * database access depend on it. SysSet, HotkeyList, DM and the current operator are globals shared
 * with the program, so a slot sets the values it relies on before the window reads them. Modal
 * dialogs block the caller, so their answers are queued through test::whenModal or
 * test::DialogScript before the call that opens them.
 */
#include "AdminCommands.h"
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "DatabaseAdmin.h"
#include "NumberFormat.h"
#include "QueryModel.h"
#include "Report.h"
#include "TATCurrencyEdit.h"
#include "TCheckTree.h"
#include "TCleanDBFrm.h"
#include "TDM.h"
#include "TForm1.h"
#include "TOperSetFrm.h"
#include "TPayModeFrm.h"
#include "TPosSaleFrame.h"
#include "TShortkeySetFrm.h"
#include "TSysLogFrm.h"
#include "TSysSetCls.h"
#include "TSysSetupFrm.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace tp;

namespace
{
// The backup test expects this moment in the file name, cut to the minute: 09:30:15 gives
// 202405140930. The log viewer test uses it as "today".
const QDateTime kNow(QDate(2024, 5, 14), QTime(9, 30, 15));

// Callers use the result at once, so the name must belong to a widget of type T inside w. T may be
// a base class, such as QWidget for a plain focus or parent check.
template <typename T> T* child(QWidget* w, const char* name)
{
    return test::findNamed<T>(w, name);
}

// Looking the widget up as QAbstractButton lets one helper serve push buttons and tool buttons.
// click() runs the connected handlers before it returns, so any dialog answer must be queued
// first; on a disabled button it does nothing.
void click(QWidget* w, const char* name)
{
    child<QAbstractButton>(w, name)->click();
}

// Counts exact matches only, so "数据库备份" does not count the row "数据库备份（已取消）". The backup and
// restore tests depend on this to tell success, cancel and failure apart.
int logRows(const char* content)
{
    return DM->ADOConnection1
        .scalar("select count(*) from syslog where eventcontent=:c", {QString::fromUtf8(content)})
        .toInt();
}

// The rights are read from the stored row of operator 000, one id per CRLF-separated line, so the
// test database must already be in place when this runs.
void loginAsAdministrator()
{
    setCurrentOperator(
        "000", "系统管理员",
        DM->ADOConnection1.scalar("select rights from operinfo where operid='000'").toString().split("\r\n"));
}

// Walks the whole tree, children included, and compares the right's id kept in column 0 under
// Qt::UserRole + 1. Returns null when no item has the id; the item found still belongs to the
// tree.
QTreeWidgetItem* node(TCheckTree* tree, const QString& id)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole + 1).toString() == id)
            return *it;
    return nullptr;
}
} // namespace

// QtTest runs initTestCase once and then the other private slots in the order they are declared. A
// new test has to be declared here to be run.
class TestAdminWindows : public QObject
{
    Q_OBJECT
private slots:
    // No printer is reachable in these tests, whatever the machine has.
    void initTestCase() { qputenv("CUPS_SERVER", QByteArray("/nonexistent/cups.sock")); }
    void settingsDialogShowsAndSavesTheSettings();
    void settingsDialogRules();
    void settingsDialogSaysThereIsNoPrinter();
    void settingsDialogRefusesAZeroDivisor();
    void receiptPreviewUsesTheStoredTitle();
    void hotkeyDialogWithABadLineDoesNotOpen();
    void hotkeyDialogNamesTheKeys();
    void operatorListRightsAndProtections();
    void payModeEditorKeepsTheSavedRow();
    void backupCommand();
    void restoreCommandRefusesAForeignFile();
    void restoreCommandSaysWhatItRestored();
    void cleanQuestionDefaultsToNo();
    void restoreStartsANewSaleAtTheCashier();
    void sysLogViewer();
    void sqlConsoleGate();
    void menuCommandsOpenTheirDialogs();
};

// Round trip of the settings: shown from SysSet, edited, saved, then read back by a separate
// object.
void TestAdminWindows::settingsDialogShowsAndSavesTheSettings()
{
    test::TestProgramDir dir;
    test::MsgBoxRecorder boxes;
    // These two values are set in memory only and before the form exists, so seeing them in the
    // widgets shows that the form fills itself from SysSet.
    SysSet->iExitHint = 1;
    SysSet->sSmallTitle = "旧标题";
    TSysSetupFrm f;
    f.show();
    // TP_SCREENSHOTS=<folder> keeps a picture of the dialog (run under xvfb-run to look at it).
    if (const QString shots = qEnvironmentVariable("TP_SCREENSHOTS"); !shots.isEmpty()) {
        // Gives the event loop time to lay out and paint the window before it is grabbed.
        QTest::qWait(200);
        QVERIFY(f.grab().save(QDir(shots).filePath("settings-dialog.png")));
    }
    QCOMPARE(child<QLineEdit>(&f, "edtTitle")->text(), QStringLiteral("旧标题"));
    QCOMPARE(child<QComboBox>(&f, "ComboBox5")->currentIndex(), 1);
    QVERIFY(child<QCheckBox>(&f, "CheckBox25")->isChecked()); // bgoodsmerger defaults to true
    child<QComboBox>(&f, "ComboBox5")->setCurrentIndex(2);
    // The slash is the receipt's line separator, so it has to come back from storage unchanged.
    child<QLineEdit>(&f, "edtTitle")->setText("新店/欢迎");
    child<QCheckBox>(&f, "CheckBox1")->setChecked(true);
    click(&f, "BitBtn1");
    QCOMPARE(boxes.lastText(), QStringLiteral("保存完成！"));
    QVERIFY(!f.isVisible());
    // A fresh object knows nothing of the edits, so the values it loads must have reached the
    // stored settings and not just SysSet.
    TSysSetCls reread;
    reread.LoadSettings();
    QCOMPARE(reread.iExitHint, 2);
    QCOMPARE(reread.sSmallTitle, QStringLiteral("新店/欢迎"));
    QVERIFY(reread.bzerosale);
    // Without printers both indexes are stored as -1.
    if (child<QComboBox>(&f, "ComboBox2")->count() == 0)
        QCOMPARE(reread.iSmallIdx, -1);
    QCOMPARE(SysSet->iExitHint, 2); // reloaded for every reader
}

// Depends on initTestCase having pointed CUPS at a socket that does not exist; that is why both
// printer lists can be expected to be empty on a machine with printers.
void TestAdminWindows::settingsDialogSaysThereIsNoPrinter()
{
    test::TestProgramDir dir;
    TSysSetupFrm f;
    f.show();
    for (const char* name : {"ComboBox1", "ComboBox2"}) {
        QCOMPARE(child<QComboBox>(&f, name)->count(), 0);
        QCOMPARE(child<QComboBox>(&f, name)->placeholderText(), QStringLiteral("（没有打印机）"));
    }
    auto* note = child<QLabel>(&f, "lblNoPrinter");
    QVERIFY(note->isVisible());
    QVERIFY(note->text().startsWith(QStringLiteral("本机没有安装打印机")));
    QVERIFY(note->text().contains(QStringLiteral("CUPS")));
    QCOMPARE(note->parentWidget(), child<QWidget>(&f, "GroupBox4"));
}

// Checks how controls depend on each other inside the dialog; nothing is saved here.
void TestAdminWindows::settingsDialogRules()
{
    test::TestProgramDir dir;
    TSysSetupFrm f;
    f.show();
    auto* gifts = child<QCheckBox>(&f, "CheckBox15");
    auto* confirm = child<QCheckBox>(&f, "CheckBox14");
    QVERIFY(!confirm->isEnabled());
    // click() acts like the user and sends clicked as well as toggled, while setChecked() would
    // send only toggled, so the handler runs whichever signal it listens to.
    gifts->click();
    QVERIFY(confirm->isEnabled());
    QVERIFY(!confirm->isChecked());
    // Ticked first so that switching the parent option off has something to clear: the dependent
    // box must lose its tick as well as become disabled.
    confirm->setChecked(true);
    gifts->click();
    QVERIFY(!confirm->isEnabled());
    QVERIFY(!confirm->isChecked());

    auto* drawer = child<QCheckBox>(&f, "CheckBox11");
    auto* kind = child<QComboBox>(&f, "ComboBox3");
    auto* port = child<QComboBox>(&f, "ComboBox4");
    auto* onCheckout = child<QCheckBox>(&f, "CheckBox20");
    auto* program = child<QLineEdit>(&f, "LabeledEdit2");
    QVERIFY(!kind->isEnabled() && !port->isEnabled() && !onCheckout->isEnabled());
    drawer->click();
    QVERIFY(kind->isEnabled() && port->isEnabled() && onCheckout->isEnabled());
    QVERIFY(!program->isEnabled());
    kind->setCurrentIndex(1);
    // Qt sends activated only when a user picks an entry, not for setCurrentIndex, so the test
    // sends it by hand to run the handler.
    emit kind->activated(1);
    QCOMPARE(port->count(), 4);
    QCOMPARE(port->currentText(), QStringLiteral("COM1"));
    // The three kinds differ: index 1 fills four ports from COM1, index 2 disables the port list
    // but keeps its four entries and enables the program field, index 3 empties the list and
    // disables the program field again.
    kind->setCurrentIndex(2);
    emit kind->activated(2);
    QVERIFY(!port->isEnabled());
    QCOMPARE(port->count(), 4); // kept
    QVERIFY(program->isEnabled());
    kind->setCurrentIndex(3);
    emit kind->activated(3);
    QCOMPARE(port->count(), 0);
    QVERIFY(!program->isEnabled());
    // Set while the drawer is on, so the last check proves that turning the drawer off clears this
    // choice too.
    onCheckout->setChecked(true);
    drawer->click();
    QVERIFY(!onCheckout->isChecked() && !onCheckout->isEnabled() && !kind->isEnabled());
}

// A zero in this field must stop the whole save: one error box, the dialog still open, the focus
// on the field, and neither the file nor SysSet changed.
void TestAdminWindows::settingsDialogRefusesAZeroDivisor()
{
    test::TestProgramDir dir;
    test::MsgBoxRecorder boxes;
    // The whole file is kept for a byte comparison, which also catches a save that wrote some keys
    // before it was refused.
    const QByteArray before = test::readFileBytes(dir.file("setup.ini"));
    TSysSetupFrm f;
    f.show();
    // QApplication::focusWidget() is null unless a window of the program is active, so the focus
    // check below needs this.
    QApplication::setActiveWindow(&f);
    child<TATCurrencyEdit>(&f, "ATCurrencyEdit4")->setValue(0);
    // A valid edit made beside the bad one; it must not be stored on its own.
    child<QLineEdit>(&f, "edtTitle")->setText("不保存");
    click(&f, "BitBtn1");
    QCOMPARE(boxes.calls().size(), 1);
    QCOMPARE(boxes.calls().first().icon, MsgIcon::Error);
    QVERIFY(f.isVisible());
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&f, "ATCurrencyEdit4"));
    QCOMPARE(test::readFileBytes(dir.file("setup.ini")), before);
    QCOMPARE(SysSet->dCZJFMoney, 10.0);
}

void TestAdminWindows::receiptPreviewUsesTheStoredTitle()
{
    test::TestProgramDir dir;
    SysSet->sSmallTitle = "小店/欢迎光临";
    QList<QVariant> titles;
    QList<int> lines;
    // The preview hook is a static member, so the report can be examined here without opening a
    // window. A failed QCOMPARE in the lambda leaves only the lambda, so the titles and row counts
    // are collected and compared outside as well.
    TSysSetupFrm::showPreview = [&](QWidget*, const Report& r) {
        titles << r.variable(QStringLiteral("标题"));
        lines << r.dataset(QStringLiteral("frxDB_POS"))->rowCount();
        QCOMPARE(r.variable(QStringLiteral("找零")).toInt(), 8);
        QCOMPARE(r.dataset(QStringLiteral("frxDBDataset1"))->rowCount(), 2);
    };
    TSysSetupFrm f;
    f.show();
    // Typed but not saved, so it must not appear in the preview, which takes its title from
    // SysSet.
    child<QLineEdit>(&f, "edtTitle")->setText("未保存");
    click(&f, "SpeedButton3");
    // The second preview must equal the first. Rows left over from the first run would show up as
    // 2 and then 4 instead of 2 and 2.
    click(&f, "SpeedButton3");
    QCOMPARE(titles,
             (QList<QVariant>{QStringLiteral("小店\r\n欢迎光临"), QStringLiteral("小店\r\n欢迎光临")}));
    QCOMPARE(lines, (QList<int>{2, 2}));
    // The hook outlives this slot and holds references to its local lists, so it is emptied before
    // they go away.
    TSysSetupFrm::showPreview = {};
}

void TestAdminWindows::hotkeyDialogWithABadLineDoesNotOpen()
{
    test::TestProgramDir dir;
    test::MsgBoxRecorder boxes;
    // The first line has numbers on both sides of the equals sign, the second has a word where the
    // key number belongs. One box is expected, and it must quote the second line.
    HotkeyList = QStringList{"122=8", "abc=0"};
    ShowShortkeySet(nullptr); // no modal: the test would hang if it opened
    QCOMPARE(boxes.calls().size(), 1);
    QVERIFY(boxes.lastText().contains("abc"));
    QVERIFY(!QFile::exists(dir.file("hotkey.dat")));
}

void TestAdminWindows::hotkeyDialogNamesTheKeys()
{
    test::TestProgramDir dir;
    // With no stored lines the dialog shows its default keys, and these are what the first checks
    // read.
    HotkeyList = QStringList();
    TShortkeySetFrm f;
    // FormShow is called directly and its result checked; the dialog itself is never put on
    // screen.
    QVERIFY(f.FormShow());
    QCOMPARE(child<QLineEdit>(&f, "hkBack")->text(), QStringLiteral("小键盘 -"));
    QCOMPARE(child<QLineEdit>(&f, "hkMod")->text(), QStringLiteral("小键盘 +"));
    QCOMPARE(child<QLineEdit>(&f, "hkOpenMem")->text(), QStringLiteral("F11"));
    // a key pressed shows in the same words
    auto* edit = child<QLineEdit>(&f, "hkZS");
    // The keypad modifier is what separates the keypad minus from the one on the main keyboard,
    // and the displayed name must keep that difference.
    QTest::keyClick(edit, Qt::Key_Minus, Qt::KeypadModifier);
    QCOMPARE(edit->text(), QStringLiteral("小键盘 -"));
    QTest::keyClick(edit, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("Ctrl+空格"));
    QTest::keyClick(edit, Qt::Key_Up);
    QCOMPARE(edit->text(), QStringLiteral("↑"));
}

// Covers the operator list, the protected administrator row, and the editor in both its edit and
// add modes.
void TestAdminWindows::operatorListRightsAndProtections()
{
    test::TestProgramDir dir;
    test::MsgBoxRecorder boxes;
    loginAsAdministrator();
    // Operator 007 starts disabled (isoper 0) and holds the single right 301, which gives the tree
    // one checked child under a partly checked parent.
    dir.db().exec("insert into operinfo(operid,opername,isoper,psw,rights) values('007','小王',0,'','301')");
    TOperSetFrm list;
    list.show();
    TCheckTree* tree = list.rightsTree();
    QVERIFY(tree->topLevelItemCount() > 0);

    // A parent with one of its children checked is partly checked and not stored.
    list.selectOperator("007");
    QTreeWidgetItem* child301 = node(tree, "301");
    QVERIFY(child301);
    QCOMPARE(tree->itemState(child301), TCheckTree::csChecked);
    QCOMPARE(tree->itemState(child301->parent()), TCheckTree::csPartiallyChecked);
    // GetRights returns only fully checked items. The partly checked parent is left out, so
    // loading and saving an operator cannot widen its rights.
    QCOMPARE(GetRights(tree), QStringLiteral("301"));
    // The list's tree only shows.
    tree->toggle(child301);
    QCOMPARE(tree->itemState(child301), TCheckTree::csChecked);
    // The toggle follows the clicked row: 007 is disabled, so it enables.
    QCOMPARE(child<QToolButton>(&list, "ToolButton3")->text(), QStringLiteral("启用"));
    // No answer is queued for the question, yet the row changes to 1: the recorder agrees by
    // itself unless setNextAnswer says otherwise. Other tests here count on the same behaviour.
    click(&list, "ToolButton3");
    QCOMPARE(boxes.lastText(), QStringLiteral("确定启用操作员【小王】吗？"));
    QCOMPARE(dir.db().scalar("select isoper from operinfo where operid='007'").toInt(), 1);

    list.selectOperator("000");
    click(&list, "ToolButton3");
    QCOMPARE(boxes.lastText(), QStringLiteral("您无权停用此操作员！"));
    click(&list, "ToolButton2");
    QCOMPARE(boxes.lastText(), QStringLiteral("系统管理员不能删除！"));

    // The administrator in the editor: every right checked, name and tree locked.
    TAddOperFrm editor(1, "000", tree);
    TCheckTree* rights = editor.rightsTree();
    QTreeWidgetItemIterator it(rights);
    // Makes sure the tree has items, because the loop below would pass without checking anything
    // on an empty one.
    QVERIFY(*it);
    for (; *it; ++it)
        QCOMPARE(rights->itemState(*it), TCheckTree::csChecked);
    rights->toggle(rights->topLevelItem(0));
    QCOMPARE(rights->itemState(rights->topLevelItem(0)), TCheckTree::csChecked);
    QVERIFY(child<QLineEdit>(&editor, "ZemLabeledEdit2")->isReadOnly());

    // Adding stays open and keeps the tree's choice; the list keeps the saved row.
    TAddOperFrm add(0, QString(), tree);
    QString saved;
    // The list is reloaded before the row is selected, since the new operator is not in it until
    // then. The signal arrives during the click on the save button, so the results can be checked
    // right after it.
    connect(&add, &TAddOperFrm::saved, &list, [&](const QString& id) {
        saved = id;
        list.RefreshOperList();
        list.selectOperator(id);
    });
    add.show();
    child<QLineEdit>(&add, "ZemLabeledEdit1")->setText("009");
    child<QLineEdit>(&add, "ZemLabeledEdit2")->setText("小赵");
    // Looked up in the editor's own tree; child301 is an item of the list's tree and cannot be
    // used here.
    QTreeWidgetItem* r301 = node(add.rightsTree(), "301");
    add.rightsTree()->toggle(r301);
    click(&add, "BitBtn1");
    QCOMPARE(saved, QStringLiteral("009"));
    QCOMPARE(list.currentOperId(), QStringLiteral("009"));
    QVERIFY(add.isVisible());
    // After a save the id field is emptied for the next operator while the checked rights stay, so
    // several operators with equal rights can be entered in a row.
    QVERIFY(child<QLineEdit>(&add, "ZemLabeledEdit1")->text().isEmpty());
    QCOMPARE(add.rightsTree()->itemState(r301), TCheckTree::csChecked);
    QCOMPARE(dir.db().scalar("select rights from operinfo where operid='009'").toString(),
             QStringLiteral("301"));
}

void TestAdminWindows::payModeEditorKeepsTheSavedRow()
{
    test::TestProgramDir dir;
    test::MsgBoxRecorder boxes;
    TPayModeFrm list;
    list.show();
    TEdtPayMdFrm editor(0, QString(), QString(), &list);
    // The editor does not touch the list itself: it reports the new id, and this handler reloads
    // and selects. The editor is declared after the list, so it is destroyed first and the
    // captured reference stays valid.
    connect(&editor, &TEdtPayMdFrm::saved, &list, [&list](const QString& id) {
        list.RefreshPayModes();
        list.selectPayMode(id);
    });
    editor.show();
    // Two saves from the same open editor. The list must end on the row of the later one, and no
    // message box may interrupt the entry.
    for (const char* name : {"支付宝", "微信"}) {
        child<QLineEdit>(&editor, "LabeledEdit1")->setText(QString::fromUtf8(name));
        click(&editor, "BitBtn1");
    }
    QCOMPARE(list.currentPayModeId(), QStringLiteral("PM005"));
    QVERIFY(editor.isVisible());
    QVERIFY(boxes.calls().isEmpty());
    list.selectPayMode("PM002");
    click(&list, "ToolButton2");
    QCOMPARE(boxes.lastText(), QStringLiteral("系统默认项不能修改！"));
}

// Runs the backup three ways, cancelled, successful and failing, and checks the log text each one
// leaves.
void TestAdminWindows::backupCommand()
{
    test::TestProgramDir dir;
    test::FixedClock clock(kNow);
    test::MsgBoxRecorder boxes;
    loginAsAdministrator();
    // This folder does not exist yet; the command has to create it.
    SysSet->sBackPath = dir.file("backups/new");

    // Cancel: no copy; the log says so.
    test::whenModal([](QWidget* w) { click(w, "BitBtn2"); });
    QVERIFY(!BackupDatabaseDialog(nullptr));
    QCOMPARE(logRows("数据库备份"), 0);
    QCOMPARE(logRows("数据库备份（已取消）"), 1);
    QVERIFY(DM->ADOConnection1.isOpen());

    // The proposed name; its missing folder is made; the copy is the database's bytes.
    QString proposed;
    QByteArray database;
    test::whenModal([&](QWidget* w) {
        proposed = child<QLineEdit>(w, "LabeledEdit1")->text();
        // Read while the dialog is still open, because the command later adds its own log row to
        // the live database and a later read could differ from the copy.
        database = test::readFileBytes(dir.dbPath());
        click(w, "BitBtn1");
    });
    QVERIFY(BackupDatabaseDialog(nullptr));
    QCOMPARE(proposed, dir.file("backups/new/202405140930.dbbak"));
    QVERIFY(DM->ADOConnection1.isOpen());
    QCOMPARE(test::readFileBytes(proposed), database);
    // The mask keeps the user, group and other bits and drops Qt's separate owner bits. Only read
    // and write for the user may remain, 0x0400 + 0x0200 = 0x0600, so no one else can read the
    // copied data.
    QCOMPARE(QFile::permissions(proposed) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    QCOMPARE(logRows("数据库备份"), 1);
    // It says what it made: the file and its size.
    QCOMPARE(boxes.calls().last().icon, MsgIcon::Information);
    QCOMPARE(boxes.lastText(), QStringLiteral("数据库备份完成！\n备份文件：%1\n大小：%2")
                                   .arg(proposed, tp::fileSizeText(QFileInfo(proposed).size())));

    // A copy that fails is shown with its reason and logs nothing.
    QFile blocker(dir.file("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    test::whenModal([&dir](QWidget* w) {
        child<QLineEdit>(w, "LabeledEdit1")->setText(dir.file("blocker/x.dbbak"));
        click(w, "BitBtn1");
    });
    // Drops the boxes of the earlier runs, so the text checked next comes from this failure.
    boxes.clear();
    QVERIFY(!BackupDatabaseDialog(nullptr));
    QVERIFY(boxes.lastText().startsWith(QStringLiteral("数据备份失败")));
    // The reason must not carry the system's English error wording.
    QVERIFY2(!boxes.lastText().contains("directory"), qPrintable(boxes.lastText()));
    // Still the one row from the successful run; the failure has a text of its own that ends in
    // the path.
    QCOMPARE(logRows("数据库备份"), 1);
    QCOMPARE(logRows(qPrintable(QStringLiteral("数据库备份失败：") + dir.file("blocker/x.dbbak"))), 1);
}

void TestAdminWindows::restoreCommandRefusesAForeignFile()
{
    test::TestProgramDir dir;
    test::MsgBoxRecorder boxes;
    loginAsAdministrator();
    QFile f(dir.file("foreign.dbbak"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a database");
    f.close();
    // An empty file name keeps the dialog open; No to the question too.
    test::whenModal([&dir](QWidget* w) {
        // The first click has an empty file name and must leave the dialog open, so the same
        // callback can go on to fill in the name and confirm again.
        click(w, "BitBtn1");
        QVERIFY(w->isVisible());
        child<QLineEdit>(w, "LabeledEdit1")->setText(dir.file("foreign.dbbak"));
        click(w, "BitBtn1");
    });
    QVERIFY(!RestoreDatabaseDialog(nullptr));
    QVERIFY(boxes.texts().contains(QStringLiteral("恢复数据库将覆盖现有数据，确定恢复备份数据库吗？")));
    QVERIFY(boxes.lastText().startsWith(QStringLiteral("数据库恢复失败")));
    // The connection has to be usable after a refused restore; the log checks below read through
    // it.
    QVERIFY(DM->ADOConnection1.isOpen());
    // The refusal is logged too, and so is a cancel.
    QCOMPARE(logRows("数据库恢复"), 0);
    QCOMPARE(logRows(qPrintable(QStringLiteral("数据库恢复失败：") + dir.file("foreign.dbbak"))), 1);
    test::whenModal([](QWidget* w) { click(w, "BitBtn2"); });
    QVERIFY(!RestoreDatabaseDialog(nullptr));
    QCOMPARE(logRows("数据库恢复（已取消）"), 1);
}

void TestAdminWindows::restoreCommandSaysWhatItRestored()
{
    test::TestProgramDir dir;
    test::MsgBoxRecorder boxes;
    loginAsAdministrator();
    const QString backup = dir.file("good.dbbak");
    QVERIFY(QFile::copy(dir.dbPath(), backup));
    // Added after the copy was made, so this row must be gone once the copy has replaced the
    // database.
    dir.db().exec("insert into syslog(eventcontent) values('after the backup')");
    test::whenModal([&backup](QWidget* w) {
        child<QLineEdit>(w, "LabeledEdit1")->setText(backup);
        click(w, "BitBtn1");
    });
    QVERIFY(RestoreDatabaseDialog(nullptr));
    // The overwrite question defaults to No; the notice names the file and its size.
    QCOMPARE(boxes.calls().first().text, QStringLiteral("恢复数据库将覆盖现有数据，确定恢复备份数据库吗？"));
    // No is only the preselected button. The recorder does not follow it, which is why the restore
    // still went ahead.
    QCOMPARE(boxes.calls().first().defaultButton, QMessageBox::No);
    QCOMPARE(boxes.calls().last().icon, MsgIcon::Information);
    QCOMPARE(boxes.lastText(), QStringLiteral("数据库恢复完成！\n恢复自：%1\n大小：%2")
                                   .arg(backup, tp::fileSizeText(QFileInfo(backup).size())));
    QCOMPARE(logRows("after the backup"), 0);
    // The row is found in the restored data, so it has to be written after the replacement;
    // written earlier it would have been lost with the old database.
    QCOMPARE(logRows("数据库恢复"), 1);
}

void TestAdminWindows::restoreStartsANewSaleAtTheCashier()
{
    test::TestProgramDir dir;
    test::MsgBoxRecorder boxes;
    loginAsAdministrator();
    dir.db().exec(
        "insert into goodsinfo(goodsid,goodsname,unit,saleprice,isingoods) values('G1','可乐','瓶',3,0)");
    const QString backup = dir.file("good.dbbak");
    QVERIFY(QFile::copy(dir.dbPath(), backup));
    // The window exists before the restore, so its sale page holds goods and amounts that come
    // from the data about to be replaced.
    TForm1 w;
    TPosSaleFrame* pos = w.posSaleFrame();
    QVERIFY(pos);
    QVERIFY(pos->session().enterGoods(currentShop(), "G1", pos::GoodsMatch::Programmatic).outcome.ok);
    pos->refreshCart();
    // 20 less 12.5 gives the 7.5. The amounts are not zero, so the zeros checked at the end prove
    // that the page was cleared.
    pos->showLastBill({12.5, 20, 0, 7.5});
    test::whenModal([&backup](QWidget* d) {
        child<QLineEdit>(d, "LabeledEdit1")->setText(backup);
        click(d, "BitBtn1");
    });
    // Goes through the menu action and not RestoreDatabaseDialog, because here the main window's
    // sale page must be reset as well.
    w.command("恢复数据库")->trigger();
    QVERIFY(boxes.lastText().startsWith(QStringLiteral("数据库恢复完成")));
    // Nothing of the replaced data stays on the page: an empty cart, no last bill.
    QVERIFY(pos->cart().isEmpty());
    QCOMPARE(child<TATCurrencyEdit>(pos, "atceSBillMoney")->value(), 0.0);
    QCOMPARE(child<TATCurrencyEdit>(pos, "atceSZL")->value(), 0.0);
    // The session keeps its own copy of the last bill, so it is checked apart from the fields on
    // the page.
    QCOMPARE(pos->session().lastBill().atceSBillMoney, 0.0);
}

void TestAdminWindows::cleanQuestionDefaultsToNo()
{
    test::TestProgramDir dir;
    test::MsgBoxRecorder boxes;
    dir.db().exec("insert into syslog(eventcontent) values('kept')");
    TCleanDBFrm f;
    f.show();
    child<QCheckBox>(&f, "CheckBox1")->setChecked(true);
    // Queued before the click, as the question is asked and answered inside it.
    boxes.setNextAnswer(QMessageBox::No);
    click(&f, "BitBtn1");
    QCOMPARE(boxes.lastText(), QStringLiteral("执行数据库清理后数据无法恢复，确定进行数据清理吗？"));
    QCOMPARE(boxes.calls().last().defaultButton, QMessageBox::No);
    QCOMPARE(logRows("kept"), 1);
}

void TestAdminWindows::sysLogViewer()
{
    test::TestProgramDir dir;
    test::FixedClock clock(kNow);
    test::MsgBoxRecorder boxes;
    loginAsAdministrator();
    // Four rows: two of today by known operators, one of today by 999, who has no operinfo row,
    // and one from four days earlier. This gives 2 rows for today and 3 for the whole of May.
    dir.db().execScript("insert into operinfo(operid,opername,isoper,psw) values('007','小王',1,'');"
                        "insert into syslog values('2024-05-14 08:00:00','a','mine','000');"
                        "insert into syslog values('2024-05-14 08:10:00','a','his','007');"
                        "insert into syslog values('2024-05-14 08:20:00','a','gone','999');"
                        "insert into syslog values('2024-05-10 08:00:00','a','older','000');");
    TSysLogFrm f;
    f.show();
    QCOMPARE(f.rowCount(), 2); // today; the deleted operator's row is not shown
    // The 08:10 row comes before the 08:00 one, so the newest entry is listed first.
    QCOMPARE(f.model()->fieldValue(0, QStringLiteral("eventcontent")).toString(), QStringLiteral("his"));
    auto* operators = child<QComboBox>(&f, "ComboBox4");
    QCOMPARE(operators->itemText(0), QStringLiteral("全部"));
    operators->setCurrentIndex(operators->findText(QStringLiteral("小王")));
    click(&f, "BitBtn1");
    QCOMPARE(f.rowCount(), 1);

    // The export's name gets the chosen filter's extension.
    QString written;
    test::DialogScript dialogs;
    // The name ends in the letters xls but has no dot, so a check on the last letters alone would
    // wrongly leave it without an extension.
    dialogs.answerNext(dir.file("logxls"), 1);
    click(&f, "ToolButton5");
    QVERIFY(QFile::exists(dir.file("logxls.xls")));

    // Clearing with no row shown does nothing, even with rows on other days.
    child<QDateEdit>(&f, "DateTimePicker1")->setDate(QDate(2024, 1, 1));
    child<QDateEdit>(&f, "DateTimePicker2")->setDate(QDate(2024, 1, 2));
    click(&f, "BitBtn1");
    QCOMPARE(f.rowCount(), 0);
    // The question is still asked with an empty list, but agreeing to it must leave all four
    // stored rows in place.
    click(&f, "ToolButton1");
    QCOMPARE(boxes.calls().last().text, QStringLiteral("确定清空所有系统日志吗？"));
    QCOMPARE(dir.db().scalar("select count(*) from syslog").toInt(), 4);
    // With rows shown, No keeps them and Yes leaves the one clearing row.
    operators->setCurrentIndex(0);
    child<QDateEdit>(&f, "DateTimePicker1")->setDate(QDate(2024, 5, 1));
    child<QDateEdit>(&f, "DateTimePicker2")->setDate(QDate(2024, 5, 31));
    click(&f, "BitBtn1");
    QCOMPARE(f.rowCount(), 3);
    boxes.setNextAnswer(QMessageBox::No);
    click(&f, "ToolButton1");
    QCOMPARE(dir.db().scalar("select count(*) from syslog").toInt(), 4);
    // The queued No was used up by the click before, so this question is agreed to.
    click(&f, "ToolButton1");
    // Clearing removes every stored row, the hidden one of 999 included, and then one row is
    // written about the clearing: 4 becomes 0 and then 1. The clock is fixed within May, so the
    // viewer's range shows it.
    QCOMPARE(dir.db().scalar("select count(*) from syslog").toInt(), 1);
    QCOMPARE(f.rowCount(), 1);
    QCOMPARE(f.model()->fieldValue(0, QStringLiteral("eventcontent")).toString(),
             QStringLiteral("操作员【系统管理员】清空系统日志"));
}

// The console is reached in steps: the password, a warning, the offer of a backup, then the
// console. Each part of the test goes further than the one before.
void TestAdminWindows::sqlConsoleGate()
{
    test::TestProgramDir dir;
    test::MsgBoxRecorder boxes;
    loginAsAdministrator();
    test::DialogScript dialogs;
    dialogs.answerNext("wrong");
    SqlConsoleCommand(nullptr);
    QCOMPARE(boxes.lastText(), QStringLiteral("系统管理员密码不正确！"));

    dialogs.answerWith([](const DialogCall&) { return DialogAnswer{""}; });
    boxes.setNextAnswer(QMessageBox::No);
    // Only the boxes of the next call may count, so that a size of 1 means the warning and nothing
    // after it.
    boxes.clear();
    SqlConsoleCommand(nullptr); // the warning answered No: nothing opens
    QCOMPARE(boxes.calls().size(), 1);

    // Yes: the backup dialog (cancelled here), then the console.
    QStringList opened;
    test::whenModal([&opened](QWidget* w) {
        opened << w->windowTitle();
        // The console opens in the same command once the backup dialog has closed, so its handler
        // is queued from inside the first one, before the cancel click below.
        test::whenModal([&opened](QWidget* console) {
            opened << console->windowTitle();
            // There is no where clause, so every operator gets the value and the check can read
            // whichever row comes first.
            child<QPlainTextEdit>(console, "SynMemo1")->setPlainText("update operinfo set tel='9'");
            click(console, "Button1");
        });
        // Cancelling the backup must not stop the command; the console still follows.
        click(w, "BitBtn2");
    });
    SqlConsoleCommand(nullptr);
    QCOMPARE(opened, (QStringList{"数据库备份", "SQL命令执行"}));
    QCOMPARE(boxes.lastText(), QStringLiteral("执行完成!"));
    QCOMPARE(dir.db().scalar("select tel from operinfo").toString(), QStringLiteral("9"));
}

void TestAdminWindows::menuCommandsOpenTheirDialogs()
{
    test::TestProgramDir dir;
    test::MsgBoxRecorder boxes;
    loginAsAdministrator();
    SysSet->bRunRemind = false;
    TForm1 w;
    w.show();
    // Menu command on the left, expected window title on the right. They are not always the same:
    // 管理员设置 opens a window titled 操作员设置.
    const QList<QPair<QString, QString>> commands = {
        {"系统设置", "系统设置"},
        {"管理员设置", "操作员设置"},
        {"前台营业快捷键设置", "前台营业快捷键设置"},
        {"付款方式设置", "付款方式"},
        {"数据库清理", "数据库清理"},
        {"修改密码", "修改密码"},
        {"关于软件", "关于软件"},
        {"备份数据库", "数据库备份"},
        {"恢复数据库", "数据库恢复"},
    };
    for (const auto& [command, caption] : commands) {
        // Starts empty for each command, so a command that opens nothing fails the title check.
        // trigger() returns after the dialog has closed, so the title is filled in by then.
        QString seen;
        test::whenModal([&seen](QWidget* d) { seen = d->windowTitle(); });
        QAction* a = w.command(command);
        QVERIFY2(a && a->isEnabled(), qPrintable(command));
        a->trigger();
        QCOMPARE(seen, caption);
    }
    // Rights gate them; the change of password is for everyone.
    setCurrentOperator("007", "小王", {});
    // A change of operator does not update the menu by itself here; the rights are applied to the
    // window afterwards. With an empty list every command that needs a right must be disabled.
    ApplyRights(&w);
    for (const char* command : {"系统设置", "管理员设置", "前台营业快捷键设置", "付款方式设置", "备份数据库",
                                "恢复数据库", "数据库清理", "系统日志"})
        QVERIFY(!w.command(QString::fromUtf8(command))->isEnabled());
    QVERIFY(w.command("修改密码")->isEnabled());
    QVERIFY(w.command("关于软件")->isEnabled());
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestAdminWindows)
#include "test_admin_windows.moc"
