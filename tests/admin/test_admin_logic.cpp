/*
 * Checks the administration functions: settings, hotkeys, operators, pay modes, backup and
 * restore, cleaning, the system log and the SQL console. Tests that need a shop build a fresh
 * TestProgramDir, call the function and then read the file or the database back, so they judge
 * what was stored and not just the returned Outcome. Refusals are checked for their text or focus
 * field and often for leaving the data as it was. The restore tests also look at the global DM,
 * whose connection has to be open again whatever the result.
 */
#include "AdminCommands.h"
#include "AdminSettings.h"
#include "AppGlobals.h"
#include "DatabaseAdmin.h"
#include "HotkeySetup.h"
#include "IniFile.h"
#include "Installer.h"
#include "Operators.h"
#include "Password.h"
#include "PayModes.h"
#include "Schema.h"
#include "SharedRoutines.h"
#include "Shop.h"
#include "TDM.h"
#include "TSysSetCls.h"
#include "TestSupport.h"
#include "VirtualKeys.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <unistd.h>

using namespace tp;
using namespace tp::admin;

namespace
{
// Expected texts depend on this instant: the backup name "202405140930" and the log date
// "2024-05-14 09:30:15" must change with it.
const QDateTime kNow(QDate(2024, 5, 14), QTime(9, 30, 15));

// Returns the first value of a query as a number, so it also serves to read single fields such as
// isoper, integral or ver. A value that is no number reads as 0.
int count(Connection& db, const QString& sql, const QVariantList& params = {})
{
    return db.scalar(sql, params).toInt();
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data fills the table of
// the test it is named after, which then runs once per row.
class TestAdminLogic : public QObject
{
    Q_OBJECT
private slots:
    void settingsRoundTripEveryKeyAndKeepOthers();
    void settingsRefuseADivisorOfZero();
    void settingsFileThatCannotBeWrittenKeepsEveryKey();
    void previewAnswersStoredTitleAndSamples();
    void drawerPortLists();
    void hotkeyFileFromTheList_data();
    void hotkeyFileFromTheList();
    void hotkeyBadLineIsRefused();
    void hotkeyTexts_data();
    void hotkeyTexts();
    void installWritesInitialHotkeysOnce();
    void rightsTextAndLines();
    void administratorIsProtected();
    void operatorDeleteNeedsAnEmptyLog();
    void addAndEditOperatorPasswords();
    void changeOfPassword_data();
    void changeOfPassword();
    void payModeRules();
    void payModeIdsFollowNumbers();
    void backupNameFromTheClock();
    void restoreOlderBackupIsUpgraded();
    void restoreRefusesForeignDamagedAndOtherFiles();
    void restoreRefusesAnIncompleteShop_data();
    void restoreRefusesAnIncompleteShop();
    void restorePutsTheOldFileBackWhenTheRestoredOneFailsToOpen();
    void startFinishesAnInterruptedRestore_data();
    void startFinishesAnInterruptedRestore();
    void cleanScopes_data();
    void cleanScopes();
    void cleanFailureLeavesEverything();
    void sysLogQueryAndClear();
    void consoleRunsSelectAndStatements();
};

// Saves a changed copy of the settings and loads the file into a second object, so the compared
// values come from the disk and not from memory.
void TestAdminLogic::settingsRoundTripEveryKeyAndKeepOthers()
{
    test::TestProgramDir dir;
    // A key that the settings don't own; it has to survive the save, as does the database key in
    // the same file.
    IniFile(dir.file("setup.ini")).writeString("setup", "SelGoods", "1");
    const QString key = dir.dbKey();
    TSysSetCls fresh;
    fresh.LoadSettings();
    QCOMPARE(fresh.iXSW, 2); // defaults on a setup.ini with no settings keys
    QCOMPARE(fresh.dCZJFMoney, 10.0);

    // Works on a copy, because saveSettings is given both the current settings and the wanted
    // ones.
    Settings v = fresh;
    v.bzerosale = true;
    v.dMoneyDZ = 2.5;
    v.bUseZSGoods = true;
    v.bUseZSOper = true;
    v.iXSW = 1;
    v.dZKMoneyJF = 3.5;
    v.dCZJFMoney = 20;
    v.iIntro = 7;
    // The slash is stored as it stands; it becomes a line break only when the receipt preview
    // reads it.
    v.sSmallTitle = "小店/欢迎";
    v.sSmallFooter = "再见";
    // A negative index must come back as -1 and not as 0 or a default.
    v.iNomalIdx = -1;
    v.iSmallIdx = 1;
    v.iExitHint = 2;
    v.sBackPath = "/srv/backup";
    v.bUsedMoneyBox = true;
    v.iPortTypeIdx = 2;
    v.FiPortIdx = 3;
    v.sProgramPath = "/usr/bin/drawer";
    v.SelGoodsLoad = true;
    QVERIFY(saveSettings(fresh, v).ok);

    TSysSetCls reread;
    reread.LoadSettings();
    QCOMPARE(reread.dMoneyDZ, 2.5);
    QCOMPARE(reread.sSmallTitle, QStringLiteral("小店/欢迎"));
    QCOMPARE(reread.iNomalIdx, -1);
    QCOMPARE(reread.iSmallIdx, 1);
    QCOMPARE(reread.iExitHint, 2);
    QCOMPARE(reread.iPortTypeIdx, 2);
    QCOMPARE(reread.FiPortIdx, 3);
    QCOMPARE(reread.sProgramPath, QStringLiteral("/usr/bin/drawer"));
    QVERIFY(reread.bUseZSOper && reread.SelGoodsLoad && reread.bzerosale);
    QCOMPARE(reread.iIntro, 7);
    QCOMPARE(dir.dbKey(), key);
    QCOMPARE(IniFile(dir.file("setup.ini")).readString("setup", "SelGoods", ""), QStringLiteral("1"));
}

// Tries 0 and -1 in each of the two divisor fields, four cases in all, and expects the focus on
// the input of the field at fault.
void TestAdminLogic::settingsRefuseADivisorOfZero()
{
    test::TestProgramDir dir;
    const QByteArray before = test::readFileBytes(dir.file("setup.ini"));
    // Pairs a member pointer with the name of its input control, so one loop body can set either
    // field through v.*field.
    for (auto [field, focus] : {std::pair{&Settings::dZKMoneyJF, "ATCurrencyEdit2"},
                                std::pair{&Settings::dCZJFMoney, "ATCurrencyEdit4"}}) {
        for (double bad : {0.0, -1.0}) {
            Settings v = *SysSet;
            v.*field = bad;
            // A valid change beside the bad one: the refusal has to drop the whole set, in memory
            // as well as in the file.
            v.sSmallTitle = "changed";
            const Outcome o = saveSettings(*SysSet, v);
            QVERIFY(!o.ok);
            QCOMPARE(o.focus, QString::fromLatin1(focus));
            QVERIFY(SysSet->sSmallTitle.isEmpty());
            QCOMPARE(test::readFileBytes(dir.file("setup.ini")), before);
        }
    }
}

// Saves once to a full disk and once to a read-only one. Both times the call must fail with the
// matching reason, and the file must keep its old bytes instead of being cut short.
void TestAdminLogic::settingsFileThatCannotBeWrittenKeepsEveryKey()
{
    test::SmallFilesystem fs(256);
    // Where the small file system can't be mounted the test is skipped with the reason, not
    // failed.
    if (!fs.isMounted())
        QSKIP(qPrintable(fs.whyNot()));
    test::TestProgramDir dir(test::TestProgramDir::Empty);
    // Points the program at the small file system, so setup.ini is read and written there and not
    // in the folder of TestProgramDir.
    setAppPath(fs.path());
    test::writeFileBytes(fs.path() + "setup.ini", "[setup]\ndbpsw=k\niXSW=1\n");
    TSysSetCls s;
    s.LoadSettings();
    for (int round = 0; round < 2; ++round) {
        const bool readOnly = round == 1;
        if (readOnly)
            QVERIFY(fs.setReadOnly(true));
        else
            fs.fill();
        Settings v = s;
        v.iXSW = 0;
        v.sSmallTitle = QString(2000, QChar(u'店')); // more than the disk holds
        const Outcome o = saveSettings(s, v);
        QVERIFY(!o.ok);
        QVERIFY2(o.text.contains(readOnly ? "Read-only" : "No space"), qPrintable(o.text));
        QCOMPARE(test::readFileBytes(fs.path() + "setup.ini"), QByteArray("[setup]\ndbpsw=k\niXSW=1\n"));
        QCOMPARE(s.iXSW, 1); // the object follows the file
        // Undoes the condition before the next round; a disk still full would blur which of the
        // two errors the read-only round reports.
        if (readOnly)
            fs.setReadOnly(false);
        else
            fs.unfill();
    }
}

// The preview takes title and footer from the settings and everything else checked here from fixed
// samples.
void TestAdminLogic::previewAnswersStoredTitleAndSamples()
{
    Settings stored;
    stored.sSmallTitle = "小店/欢迎光临";
    stored.sSmallFooter = "谢谢/再见";
    // The slash splits the stored title into printed lines: "小店/欢迎光临" becomes two lines joined by
    // CR LF.
    QCOMPARE(previewValue(stored, "标题").toString(), QStringLiteral("小店\r\n欢迎光临"));
    QCOMPARE(previewValue(stored, "脚注").toString(), QStringLiteral("谢谢\r\n再见"));
    QCOMPARE(previewValue(stored, "支付金额").toInt(), 1770);
    QCOMPARE(previewValue(stored, "优惠金额").toDouble(), 0.5);
    QCOMPARE(previewValue(stored, "找零欠款").toString(), QStringLiteral("找    零"));
    QCOMPARE(previewValue(stored, "大写金额").toString(), QStringLiteral("壹仟柒佰陆拾贰元整"));
    // Names are matched exactly: with a trailing blank the name is unknown and the answer is an
    // invalid QVariant.
    QVERIFY(!previewValue(stored, "标题 ").isValid());
    const auto lines = previewLines();
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).goodsname, QStringLiteral("可口可乐"));
    QCOMPARE(lines.at(1).totalmoney, 1760.0);
    QCOMPARE(previewPayments().at(1).second, 1700.0);
}

// Covers the port list of each drawer type and the condition for the program field.
void TestAdminLogic::drawerPortLists()
{
    QCOMPARE(drawerPortItems(0)->size(), 3);
    QCOMPARE(drawerPortItems(1)->first(), QStringLiteral("COM1"));
    // No list and an empty list are different answers: type 2 has no value at all, type 3 has a
    // list without entries. Callers must test the optional before using it.
    QVERIFY(!drawerPortItems(2).has_value());
    QVERIFY(drawerPortItems(3)->isEmpty());
    // Type 2 is the one opened through a program; the field is enabled only when the drawer is in
    // use as well.
    QVERIFY(drawerProgramEnabled(true, 2));
    QVERIFY(!drawerProgramEnabled(false, 2));
    QVERIFY(!drawerProgramEnabled(true, 1));
}

// Each row gives the lines of a hotkey file, changes to make by slot, and the exact bytes expected
// after saving.
void TestAdminLogic::hotkeyFileFromTheList_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QList<int>>("change"); // slot, value; applied before saving
    QTest::addColumn<QByteArray>("file");
    // Each line is key=action, and its position is the slot of the control. Slot 0 is "122=8" (F11
    // for action 8) and slot 5 is "116=5" (F5 for action 5).
    const QByteArray initial =
        "122=8\r\n114=9\r\n121=0\r\n109=3\r\n107=1\r\n116=5\r\n117=6\r\n119=4\r\n123=7\r\n118=2\r\n";
    QTest::newRow("empty list") << QStringList() << QList<int>() << initial;
    // The same pairs in reverse order: lines are matched by action, so the saved file returns to
    // control order.
    QTest::newRow("reordered list") << QStringList{"118=2", "123=7", "119=4", "117=6", "116=5",
                                                   "107=1", "109=3", "121=0", "114=9", "122=8"}
                                    << QList<int>() << initial;
    // A modifier is added to the key code: 16500 is 16384 for Ctrl plus 116 for F5. The other nine
    // lines keep their initial values.
    QTest::newRow("ctrl+F5 for the hang key")
        << QStringList() << QList<int>{5, HotkeyCtrl + 116}
        << QByteArray("122=8\r\n114=9\r\n121=0\r\n109=3\r\n107=1\r\n16500=5\r\n117=6\r\n119=4\r\n123="
                      "7\r\n118=2\r\n");
    // Two actions claim key 120. The expected file holds it in slots 1 and 2, which is why the
    // test sets slot 1 by hand before saving.
    QTest::newRow("one key on two lines")
        << QStringList{"120=0", "120=9"} << QList<int>()
        << QByteArray("122=8\r\n120=9\r\n120=0\r\n109=3\r\n107=1\r\n116=5\r\n"
                      "117=6\r\n119=4\r\n123=7\r\n118=2\r\n");
}

void TestAdminLogic::hotkeyFileFromTheList()
{
    QFETCH(QStringList, list);
    QFETCH(QList<int>, change);
    QFETCH(QByteArray, file);
    test::TestProgramDir dir(test::TestProgramDir::Empty);
    QList<int> values;
    QVERIFY(assignHotkeys(list, values).ok);
    // The list is flat, slot then value: {5, 16500} sets values[5] to 16500. An empty list changes
    // nothing.
    for (int i = 0; i + 1 < change.size(); i += 2)
        values[change.at(i)] = change.at(i + 1);
    if (QTest::currentDataTag() == QLatin1String("one key on two lines")) {
        // Both lines name action 0 (the first line's): the checkout control gets the key, the
        // goods picker's keeps its own... and the file is written in control order.
        QCOMPARE(values.at(2), 120);
        QCOMPARE(values.at(1), 114);
        values[1] = 120;
    }
    saveHotkeys(dir.file("hotkey.dat"), values);
    QCOMPARE(test::readFileBytes(dir.file("hotkey.dat")), file);
}

// Values are Windows virtual-key codes, with modifier flags added where a combination is meant. F1
// is 112, so 122 reads as F11.
void TestAdminLogic::hotkeyTexts_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0 << QStringLiteral("无");
    QTest::newRow("F11") << 122 << QStringLiteral("F11");
    QTest::newRow("pad minus") << 109 << QStringLiteral("小键盘 -");
    QTest::newRow("pad plus") << 107 << QStringLiteral("小键盘 +");
    QTest::newRow("pad star") << 106 << QStringLiteral("小键盘 *");
    QTest::newRow("pad point") << 110 << QStringLiteral("小键盘 .");
    QTest::newRow("pad slash") << 111 << QStringLiteral("小键盘 /");
    QTest::newRow("pad 5") << 101 << QStringLiteral("小键盘 5");
    // The minus beside the digits has a code of its own, 189 against 109 on the keypad, and is
    // shown without the keypad prefix.
    QTest::newRow("main minus") << 189 << QStringLiteral("-");
    QTest::newRow("main equal") << 187 << QStringLiteral("=");
    QTest::newRow("ctrl+F5") << HotkeyCtrl + 116 << QStringLiteral("Ctrl+F5");
    // Modifiers are written in a fixed order, Ctrl, Alt, Shift, before the key's own text.
    QTest::newRow("ctrl+alt+shift+pad plus")
        << HotkeyCtrl + HotkeyAlt + HotkeyShift + 107 << QStringLiteral("Ctrl+Alt+Shift+小键盘 +");
    // For letters and digits the code equals the character code, so 'K' is 75 and '7' is 55.
    QTest::newRow("letter") << int('K') << QStringLiteral("K");
    QTest::newRow("digit") << int('7') << QStringLiteral("7");
    QTest::newRow("space") << 32 << QStringLiteral("空格");
    QTest::newRow("backspace") << 8 << QStringLiteral("退格");
    QTest::newRow("enter") << 13 << QStringLiteral("回车");
    QTest::newRow("escape") << 27 << QStringLiteral("ESC");
    QTest::newRow("up") << 38 << QStringLiteral("↑");
    QTest::newRow("left") << 37 << QStringLiteral("←");
    QTest::newRow("page down") << 34 << QStringLiteral("PageDown");
    QTest::newRow("insert") << 45 << QStringLiteral("Insert");
    QTest::newRow("delete") << 46 << QStringLiteral("Delete");
    QTest::newRow("caps lock") << 20 << QStringLiteral("大写锁定");
    QTest::newRow("menu") << 93 << QStringLiteral("菜单键");
    // A code without a name falls back to its number, so the text is not left empty.
    QTest::newRow("no key") << 200 << QStringLiteral("200");
}

void TestAdminLogic::hotkeyTexts()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(hotkeyText(value), text);
}

// Three kinds of bad line: an action that is no number, a key that is no number, and a line
// without "=".
void TestAdminLogic::hotkeyBadLineIsRefused()
{
    for (const QStringList& bad : {QStringList{"121=x"}, QStringList{"F10=0"}, QStringList{"121"}}) {
        // Filled beforehand to show that a refusal leaves the caller's list as it was, without a
        // half-read result.
        QList<int> values{1, 2, 3};
        const Outcome o = assignHotkeys(bad, values);
        QVERIFY(!o.ok);
        QVERIFY(o.text.contains("hotkey.dat"));
        QCOMPARE(values, (QList<int>{1, 2, 3}));
    }
    QList<int> values;
    QVERIFY(assignHotkeys({"abc=12"}, values).ok); // an action no control has: nothing to read
}

// The first installation writes the initial file; a later one must return false and leave the
// shop's own keys alone.
void TestAdminLogic::installWritesInitialHotkeysOnce()
{
    test::TestProgramDir dir;
    QVERIFY(installHotkeys(dir.path()));
    QCOMPARE(test::readFileBytes(dir.file("hotkey.dat")), initialHotkeyFileText());
    LoadHotkeys();
    // Follows from the initial file: "121=0" makes F10 action 0 and "123=7" makes F12 action 7.
    QCOMPARE(hotkeyAction(HotkeyList, Qt::Key_F10), 0);
    QCOMPARE(hotkeyAction(HotkeyList, Qt::Key_F12), 7);
    // "109=3" is the keypad minus. Qt reports the same Key_Minus for both minus keys, so the
    // keypad modifier is needed to tell them apart.
    QCOMPARE(hotkeyAction(HotkeyList, Qt::Key_Minus, Qt::KeypadModifier), 3);
    // Stands for a file the user has changed; the second call must not put the initial keys back.
    test::writeFileBytes(dir.file("hotkey.dat"), "120=0\r\n");
    QVERIFY(!installHotkeys(dir.path()));
    QCOMPARE(test::readFileBytes(dir.file("hotkey.dat")), QByteArray("120=0\r\n"));
}

// Rights are stored as one text with an id per line; the test covers joining, splitting and
// reading them from the database.
void TestAdminLogic::rightsTextAndLines()
{
    // The ids keep their given order, without sorting and without a line break at the end.
    QCOMPARE(rightsText({"100", "101", "5"}), QStringLiteral("100\r\n101\r\n5"));
    QCOMPARE(rightsText({}), QString());
    // CR LF, a lone CR and a lone LF all separate ids, and the blank line between 102 and 103 adds
    // no entry.
    QCOMPARE(splitRights("100\r\n101\r102\n\r\n103"), (QStringList{"100", "101", "102", "103"}));
    test::TestProgramDir dir;
    // In a new shop the administrator "000" holds every right the schema knows; an unknown
    // operator gets an empty list and no error.
    QCOMPARE(storedRights(dir.db(), "000"), Schema::rightIds());
    QVERIFY(storedRights(dir.db(), "nobody").isEmpty());
}

// Operator "000" can't be disabled or deleted, and an edit doesn't change its name, though its
// password can be set.
void TestAdminLogic::administratorIsProtected()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    QCOMPARE(setOperatorActive(db, "000", false).text, QStringLiteral("您无权停用此操作员！"));
    QCOMPARE(checkOperatorDelete(db, "000").text, QStringLiteral("系统管理员不能删除！"));
    QCOMPARE(count(db, "select isoper from operinfo where operid='000'"), 1);

    // The fields are positional: the first flag tells adding (true) from editing (false), then
    // come id, name, password and its confirmation. Later fields include the phone, the rights
    // text and the web flag.
    OperatorInput edit{false, "000", "黑客", "", "", "1", "", "501", false};
    // The save answers ok although the new name is not taken over, so the result alone doesn't
    // tell what was stored; hence the look into the table.
    QVERIFY(saveOperator(db, edit).ok);
    QCOMPARE(db.scalar("select opername from operinfo where operid='000'").toString(),
             QStringLiteral("系统管理员"));
    // Holders of the operator right may still set its password.
    edit.password = edit.confirm = "new";
    QVERIFY(saveOperator(db, edit).ok);
    QVERIFY(Password::verify(db.scalar("select psw from operinfo where operid='000'").toString(), "new"));

    // The toggle of an ordinary operator.
    QVERIFY(saveOperator(db, {true, "007", "小王", "", "", "", "", "", false}).ok);
    // A newly added operator is switched off and on again, with isoper going to 0 and back to 1.
    // This shows that the refusal above is tied to "000".
    QVERIFY(setOperatorActive(db, "007", false).ok);
    QCOMPARE(count(db, "select isoper from operinfo where operid='007'"), 0);
    QVERIFY(setOperatorActive(db, "007", true).ok);
    QCOMPARE(count(db, "select isoper from operinfo where operid='007'"), 1);
}

// An operator with log entries must stay, since the log refers to operators by id.
void TestAdminLogic::operatorDeleteNeedsAnEmptyLog()
{
    test::TestProgramDir dir;
    test::FixedClock clock(kNow);
    Connection& db = dir.db();
    QVERIFY(saveOperator(db, {true, "007", "小王", "", "", "", "", "", false}).ok);
    // Written in the name of 007, which is what makes the next delete fail.
    writeSysLog(Shop{db, {}, "007"}, "操作员登录", "登录");
    QCOMPARE(deleteOperator(db, "007").text, QStringLiteral("操作员已产生记录不能删除！"));
    // Clearing leaves one entry about the clearing itself, but under "000", so 007 has none and
    // can be deleted.
    clearSysLog(Shop{db, {}, "000"}, "系统管理员");
    QVERIFY(deleteOperator(db, "007").ok);
    QCOMPARE(count(db, "select count(*) from operinfo where operid='007'"), 0);
}

// Runs through refusals, adding, a duplicate id and editing. Blanks in a password are treated
// differently when adding and when editing, so both ways are checked.
void TestAdminLogic::addAndEditOperatorPasswords()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    // Reads the stored password directly, since the tests compare it before and after an edit.
    auto psw = [&db](const char* id) {
        return db.scalar("select psw from operinfo where operid=:id", {QString::fromLatin1(id)}).toString();
    };
    // Refusals, each with its field; nothing written.
    QCOMPARE(saveOperator(db, {true, "  ", "x", "", "", "", "", "", false}).focus,
             QStringLiteral("ZemLabeledEdit1"));
    // A name of blanks counts as empty, because names are trimmed before the check.
    QCOMPARE(saveOperator(db, {true, "008", " ", "", "", "", "", "", false}).text,
             QStringLiteral("请填写姓名！"));
    // The two passwords are compared as typed: "ab" and "ab " differ by a blank and are refused,
    // with the focus on the confirmation.
    const Outcome mismatch = saveOperator(db, {true, "008", "x", "ab", "ab ", "", "", "", false});
    QCOMPARE(mismatch.text, QStringLiteral("输入密码不一致！"));
    QCOMPARE(mismatch.focus, QStringLiteral("ZemLabeledEdit3"));
    // Just the built-in administrator is there, so none of the refused inputs left a row behind.
    QCOMPARE(count(db, "select count(*) from operinfo"), 1);

    // Adding hashes the password as typed, blanks and all; an empty rights text is stored.
    QVERIFY(saveOperator(db, {true, " 008 ", " 小李 ", " pw ", " pw ", " 123 ", " r ", "", true}).ok);
    // The id was given as " 008 " and is found as "008": id, name and phone are trimmed, the
    // password is not.
    QVERIFY(Password::isHashed(psw("008")));
    QVERIFY(Password::verify(psw("008"), " pw "));
    QVERIFY(!Password::verify(psw("008"), "pw"));
    const Recordset rs = db.query("select * from operinfo where operid='008'");
    QCOMPARE(rs.str("opername"), QStringLiteral("小李"));
    QCOMPARE(rs.str("tel"), QStringLiteral("123"));
    QCOMPARE(rs.str("rights"), QString());
    QCOMPARE(rs.integer("isoper"), 1);
    QCOMPARE(rs.integer("usedweb"), 1);
    // Adding under an id in use is refused; it must not turn into an edit of the existing
    // operator.
    QCOMPARE(saveOperator(db, {true, "008", "又一个", "", "", "", "", "", false}).text,
             QStringLiteral("此编号已存在，请更换编号！"));

    // Editing without a password keeps it; with one stores the trimmed one.
    const QString before = psw("008");
    QVERIFY(saveOperator(db, {false, "008", "小李", "", "", "", "", "301\r\n302", false}).ok);
    QCOMPARE(psw("008"), before);
    // The rights text "301\r\n302" comes back as two ids.
    QCOMPARE(storedRights(db, "008"), (QStringList{"301", "302"}));
    QVERIFY(saveOperator(db, {false, "008", "小李", " new ", " new ", "", "", "", false}).ok);
    QVERIFY(Password::verify(psw("008"), "new"));
}

// An empty refusal marks a row where the change must succeed; otherwise it is the exact message
// expected.
void TestAdminLogic::changeOfPassword_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("refusal");
    const QString hashed = Password::hash("abc");
    // A password stored as plain text is still accepted as the old one; after the change a hash
    // takes its place.
    QTest::newRow("plain stored") << "abc"
                                  << "abc"
                                  << "n1"
                                  << "n1"
                                  << "";
    QTest::newRow("hashed stored") << hashed << "abc"
                                   << "n1"
                                   << "n1"
                                   << "";
    // " abc  " matches the hash of "abc" after trimming.
    QTest::newRow("old typed with blanks") << hashed << " abc  "
                                           << "n1"
                                           << "n1"
                                           << "";
    // Here the blanks belong to the stored password, so the text must also be tried as typed.
    // Trimming alone would lock this operator out.
    QTest::newRow("stored with blanks, typed as is") << Password::hash(" abc ") << " abc "
                                                     << "n"
                                                     << "n"
                                                     << "";
    // An operator without a password can keep an empty one; the new value is stored as a hash all
    // the same.
    QTest::newRow("empty stored, empty new") << ""
                                             << ""
                                             << ""
                                             << ""
                                             << "";
    QTest::newRow("wrong old") << hashed << "abd"
                               << "n1"
                               << "n1"
                               << "原始密码不正确！";
    // The new password and its confirmation are compared without trimming, so "n1" and "n1 "
    // differ.
    QTest::newRow("confirm with a blank") << hashed << "abc"
                                          << "n1"
                                          << "n1 "
                                          << "新密码不一致！";
}

// Puts the stored form straight into the table, asks for the change and checks the row afterwards.
void TestAdminLogic::changeOfPassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, old);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirm);
    QFETCH(QString, refusal);
    test::TestProgramDir dir;
    Connection& db = dir.db();
    db.exec("update operinfo set psw=:p where operid='000'", {stored});
    const Outcome o = changePassword(db, "000", old, newPassword, confirm);
    const QString now = db.scalar("select psw from operinfo where operid='000'").toString();
    if (refusal.isEmpty()) {
        QVERIFY(o.ok);
        // Holds for the plain row too: a successful change stores a hash whatever the old form
        // was.
        QVERIFY(Password::isHashed(now));
        QVERIFY(Password::verify(now, newPassword));
    } else {
        QCOMPARE(o.text, refusal);
        // After a refusal the stored text is the same to the character, so a plain password isn't
        // hashed on the side.
        QCOMPARE(now, stored);
    }
    // An unknown operator gets the same answer as a wrong old password, even with all fields
    // empty.
    QCOMPARE(changePassword(db, "nobody", "", "", "").text, QStringLiteral("原始密码不正确！"));
}

// Covers the protected entries, the ones in use, the reserved name, and adding, renaming and
// deleting an ordinary one.
void TestAdminLogic::payModeRules()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    QCOMPARE(checkPayModeEdit(db, "PM002").text, QStringLiteral("系统默认项不能修改！"));
    QCOMPARE(deletePayMode(db, "PM002").text, QStringLiteral("系统默认项不能删除！"));
    // The save repeats the check of checkPayModeEdit, so skipping that call doesn't open a system
    // entry to changes.
    QCOMPARE(savePayMode(db, "PM002", "卡").text, QStringLiteral("系统默认项不能修改！"));
    // One payment line naming PM003 is enough to make it count as used.
    db.exec("insert into trans_money_list(transcode,paymode,paymoney) values('XS1','PM003',5)");
    QCOMPARE(deletePayMode(db, "PM003").text, QStringLiteral("此项目已使用，不能删除！"));

    QCOMPARE(savePayMode(db, QString(), "  ").text, QStringLiteral("请填写付款方式！"));
    QVERIFY(!savePayMode(db, QString(), " 会员卡 ").ok); // the settlement finds this one by name
    QString id;
    // An empty id means adding; the new id comes back through the last argument, and the name is
    // stored without its blanks.
    QVERIFY(savePayMode(db, QString(), " 支付宝 ", &id).ok);
    QCOMPARE(id, QStringLiteral("PM004"));
    // PM004 already has this name, so it can't be given to PM003.
    QVERIFY(!savePayMode(db, "PM003", "支付宝").ok);
    // After trimming, the name equals the one PM004 has. The duplicate check must leave out the
    // row being saved, or an unchanged entry could not be saved.
    const Outcome edit = savePayMode(db, "PM004", "支付宝 ", &id);
    QCOMPARE(edit.text, QStringLiteral("操作完成！")); // its own name again
    QCOMPARE(count(db, "select count(*) from paymodeinfo where paymode='支付宝'"), 1);
    QVERIFY(deletePayMode(db, "PM004").ok);
    QCOMPARE(count(db, "select count(*) from paymodeinfo where pmid='PM004'"), 0);
}

// The next id is the highest number plus one, compared as a number and not as text.
void TestAdminLogic::payModeIdsFollowNumbers()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    QCOMPARE(nextPayModeId(db), QStringLiteral("PM004"));
    db.exec("insert into paymodeinfo(pmid,paymode,remark,issys) values('PM099','a','',0)");
    // 99 is followed by 100; the two leading digits are padding and no limit.
    QCOMPARE(nextPayModeId(db), QStringLiteral("PM100"));
    db.exec("insert into paymodeinfo(pmid,paymode,remark,issys) values('PM999','b','',0)");
    // An id without a number must be skipped and not break the count.
    db.exec("insert into paymodeinfo(pmid,paymode,remark,issys) values('PMX','c','',0)");
    QStringList ids;
    for (const char* name : {"x1", "x2"}) {
        QString id;
        QVERIFY(savePayMode(db, QString(), QString::fromLatin1(name), &id).ok);
        ids << id;
    }
    // As text "PM1000" sorts before "PM999", so a textual maximum would offer PM1000 twice. Two
    // adds in a row show that the second moves on to PM1001.
    QCOMPARE(ids, (QStringList{"PM1000", "PM1001"}));
}

// The name is the date and time down to the minute: 09:30:15 becomes "0930". A folder that ends in
// a slash doesn't get a second one.
void TestAdminLogic::backupNameFromTheClock()
{
    QCOMPARE(proposedBackupFile("/srv/backup", kNow), QStringLiteral("/srv/backup/202405140930.dbbak"));
    QCOMPARE(proposedBackupFile("/srv/backup/", kNow), QStringLiteral("/srv/backup/202405140930.dbbak"));
}

// Restores a version 1 backup and expects its data in the current schema, the shop's former data
// gone and no helper files left.
void TestAdminLogic::restoreOlderBackupIsUpgraded()
{
    test::TestProgramDir dir;
    // A backup of an older version, under this shop's key.
    const QString backup = dir.file("old.dbbak");
    {
        // The inner block closes this connection before the restore reads the file; the other
        // tests that prepare a backup do the same.
        Connection c;
        c.create(backup, dir.dbKey());
        Schema::create(c, 1);
        c.exec("insert into syslog(eventdate,eventtype,eventcontent,operid) values('2020-01-01','x','from "
               "backup','000')");
    }
    // A marker in the running shop; it has to disappear, while the marker from the backup has to
    // be there.
    dir.db().exec("insert into syslog(eventcontent) values('current')");
    const Outcome o = restoreDatabase(dir.dbPath(), dir.dbKey(), backup, programRestoreSteps(nullptr));
    QVERIFY2(o.ok, qPrintable(o.text));
    QVERIFY(DM->ADOConnection1.isOpen());
    // The version and the indexes show that the upgrade ran on the restored file and not just that
    // it opened.
    QCOMPARE(count(dir.db(), "select ver from dbver"), Schema::CurrentVersion);
    QVERIFY(Schema::indexesComplete(dir.db()));
    QCOMPARE(count(dir.db(), "select count(*) from syslog where eventcontent='from backup'"), 1);
    QCOMPARE(count(dir.db(), "select count(*) from syslog where eventcontent='current'"), 0);
    // The mask keeps Qt's user, group and other bits and drops the separate owner bits. What must
    // remain is read and write for the user, mode 600.
    QCOMPARE(QFile::permissions(dir.dbPath()) & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
    QVERIFY(!QFile::exists(restorePreviousPath(dir.dbPath())));
    QVERIFY(!QFile::exists(dir.dbPath() + ".restore"));
}

// Five files that can't be restored: another shop's, a truncated one, a text file, one of version
// 11 and one that doesn't exist. None may change the running shop.
void TestAdminLogic::restoreRefusesForeignDamagedAndOtherFiles()
{
    test::TestProgramDir dir;
    dir.db().exec("insert into syslog(eventcontent) values('current')");
    QFile::copy(dir.dbPath(), dir.file("good.dbbak"));
    // Another shop: a database under another key.
    const QString foreign = dir.file("foreign.dbbak");
    {
        Connection c;
        // A valid database of the same schema; the key alone makes it another shop's.
        c.create(foreign, "another shop's key");
        Schema::create(c);
    }
    // Truncated, not a database, a database of an unknown version.
    test::writeFileBytes(dir.file("short.dbbak"), test::readFileBytes(dir.dbPath()).left(8192));
    test::writeFileBytes(dir.file("text.dbbak"), "this is no database\n");
    const QString newer = dir.file("newer.dbbak");
    QFile::copy(dir.dbPath(), newer);
    {
        Connection c;
        c.open(newer, dir.dbKey());
        // The file is complete and has the right key, so the version number is the one reason left
        // to refuse it.
        c.exec("update dbver set ver=11");
    }
    // Taken once, before the loop: the comparison at the end covers all five attempts together.
    const QByteArray before = test::readFileBytes(dir.dbPath());
    // Each refusal says in the shop's words what is wrong with the file.
    const QList<QPair<QString, QString>> cases = {
        {foreign, QStringLiteral("不是本店的数据库备份")},
        {dir.file("short.dbbak"), QStringLiteral("已经损坏")},
        {dir.file("text.dbbak"), QStringLiteral("不是本店的数据库备份")},
        {newer, QStringLiteral("数据库版本（11）")},
        {dir.file("missing.dbbak"), QStringLiteral("文件或文件夹不存在")},
    };
    for (const auto& [file, why] : cases) {
        const Outcome o = restoreDatabase(dir.dbPath(), dir.dbKey(), file, programRestoreSteps(nullptr));
        QVERIFY2(!o.ok, qPrintable(file));
        QVERIFY(o.text.startsWith(QStringLiteral("数据库恢复失败")));
        QVERIFY2(o.text.contains(why), qPrintable(o.text));
        // Looks at the text after the first line and takes the file's path out of it first, since
        // a path may itself contain a word like "file". What remains must hold no English engine
        // message.
        for (const char* english : {"database", "malformed", "encrypted", "No such", "file"})
            QVERIFY2(!o.text.section(u'\n', 1).remove(file).contains(QLatin1String(english)),
                     qPrintable(o.text));
        // Checked after each case, because the next one starts from the shop this one left.
        QVERIFY(DM->ADOConnection1.isOpen());
        QCOMPARE(count(DM->ADOConnection1, "select count(*) from syslog where eventcontent='current'"), 1);
        QVERIFY(!QFile::exists(dir.dbPath() + ".restore"));
    }
    QCOMPARE(test::readFileBytes(dir.dbPath()), before);
}

// Each row builds a backup of the given version, damages it with a script and names the part the
// refusal must mention.
void TestAdminLogic::restoreRefusesAnIncompleteShop_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("missing");
    QTest::newRow("a table") << 10 << "drop table goodsinfo" << QStringLiteral("数据表 goodsinfo");
    // Rebuilds goodsinfo with two of its columns; gjianma is among the missing ones and is the one
    // reported.
    QTest::newRow("a column")
        << 10
        << "create table g as select goodsid, goodsname from goodsinfo; drop table goodsinfo; "
           "alter table g rename to goodsinfo"
        << QStringLiteral("字段 goodsinfo.gjianma");
    // The backup is measured against its own version 8: a table that version should have must be
    // reported, not quietly created by the upgrade.
    QTest::newRow("a table of a later version")
        << 8 << "drop table integralchangelog" << QStringLiteral("数据表 integralchangelog");
    // Without this table the version can't be read, yet the refusal must still name the missing
    // part.
    QTest::newRow("the version table") << 10 << "drop table dbver" << QStringLiteral("数据表 dbver");
}

void TestAdminLogic::restoreRefusesAnIncompleteShop()
{
    QFETCH(int, version);
    QFETCH(QString, damage);
    QFETCH(QString, missing);
    test::TestProgramDir dir;
    dir.db().exec("insert into syslog(eventcontent) values('current')");
    const QString backup = dir.file("part.dbbak");
    {
        Connection c;
        c.create(backup, dir.dbKey());
        Schema::create(c, version);
        // Proves the schema complete before the damage, so the refusal below can come from nothing
        // else.
        QVERIFY(Schema::missingParts(c, version).isEmpty());
        c.execScript(damage);
    }
    const QByteArray before = test::readFileBytes(dir.dbPath());
    const Outcome o = restoreDatabase(dir.dbPath(), dir.dbKey(), backup, programRestoreSteps(nullptr));
    QVERIFY(!o.ok);
    // The message has to name the missing table or column and not just call the file incomplete.
    QVERIFY2(o.text.contains(QStringLiteral("不是完整的本店数据库")) && o.text.contains(missing),
             qPrintable(o.text));
    QCOMPARE(test::readFileBytes(dir.dbPath()), before);
    QVERIFY(DM->ADOConnection1.isOpen());
    QCOMPARE(count(DM->ADOConnection1, "select count(*) from syslog where eventcontent='current'"), 1);
}

// Lets a good backup take the place of the shop's file and then makes opening it fail, so the
// restore has to go all the way back.
void TestAdminLogic::restorePutsTheOldFileBackWhenTheRestoredOneFailsToOpen()
{
    test::TestProgramDir dir;
    dir.db().exec("insert into syslog(eventcontent) values('current')");
    const QString backup = dir.file("good.dbbak");
    QFile::copy(dir.dbPath(), backup);
    {
        // Empties the log in the backup, which makes its bytes and its content differ from the
        // running shop's.
        Connection c;
        c.open(backup, dir.dbKey());
        c.exec("delete from syslog");
    }
    const QByteArray before = test::readFileBytes(dir.dbPath());
    // The restore calls its steps through this struct, so the test can replace one of them and
    // keep the others real.
    RestoreSteps steps = programRestoreSteps(nullptr);
    const auto open = steps.openDatabase;
    QByteArray inPlace;
    // The restored file opens but cannot be used (as a disk that fills during its upgrade).
    steps.openDatabase = [&](bool checked) {
        const QString problem = open(checked);
        // An unchecked call passes through untouched: the restore uses it to reopen the old file,
        // and that must succeed. The checked call gets the made-up failure.
        if (!checked)
            return problem;
        // Kept for the check below that the restored file really was in place when the step
        // failed.
        inPlace = test::readFileBytes(dir.dbPath());
        return QStringLiteral("数据库升级没有完成\n详细信息：database or disk is full");
    };
    const Outcome o = restoreDatabase(dir.dbPath(), dir.dbKey(), backup, steps);
    QVERIFY(!o.ok);
    QVERIFY(o.text.contains(QStringLiteral("数据库升级没有完成")));
    // The detail line carries the engine's English text, which must not reach the user.
    QVERIFY2(!o.text.contains(QStringLiteral("disk is full")), qPrintable(o.text));
    QVERIFY(!inPlace.isEmpty() && inPlace != before); // the restored file was in place
    QCOMPARE(test::readFileBytes(dir.dbPath()), before);
    QVERIFY(DM->ADOConnection1.isOpen());
    QCOMPARE(count(DM->ADOConnection1, "select count(*) from syslog where eventcontent='current'"), 1);
    // Lists the database with all names derived from it; a leftover copy or journal would show up
    // here.
    QCOMPARE(QDir(dir.file("data")).entryList({"vtdb.mdb", "vtdb.mdb.*", "vtdb.mdb-journal"}, QDir::Files),
             QStringList{"vtdb.mdb"});
}

// In all rows the start must end with the old shop's data, whichever stage the restore had
// reached.
void TestAdminLogic::startFinishesAnInterruptedRestore_data()
{
    // The files a restore stopped at each of its stages leaves: "old" the old shop, "new" the
    // restored one, "link" a second name of the database file, "-" nothing there.
    QTest::addColumn<QString>("database");
    // Two more values: "earlier" is the old shop under the name ending in ".old", and "other" is a
    // file of that name which has nothing to do with a restore.
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("incoming");
    QTest::addColumn<bool>("temporary");
    QTest::addColumn<bool>("journal");
    // Whether the user must be given a message: true when something of a restore was found, false
    // when there was nothing to finish.
    QTest::addColumn<bool>("told");
    QTest::newRow("nothing") << "old"
                             << "-"
                             << "-" << false << false << false;
    QTest::newRow("during the copy") << "old"
                                     << "-"
                                     << "-" << true << false << true;
    QTest::newRow("after the copy") << "old"
                                    << "-"
                                    << "new" << true << false << true;
    // Both names lead to the same file, so removing the second name loses no data.
    QTest::newRow("old file kept") << "old"
                                   << "link"
                                   << "new" << false << false << true;
    // The restored file was in place but not yet accepted, so the old one returns. The journal
    // must go too: it belongs to the other file, and SQLite could apply it to the old one on
    // opening.
    QTest::newRow("replaced, not opened") << "new"
                                          << "old"
                                          << "-" << false << true << true;
    // No database is there under its own name; the old shop has to be found under ".old" and
    // renamed back.
    QTest::newRow("earlier versions, between two renames") << "-"
                                                           << "earlier"
                                                           << "new" << false << false << true;
    // With the database present and no incoming file, ".old" is no trace of a restore, so it stays
    // and nothing is said.
    QTest::newRow("the shop's own copy named .old") << "old"
                                                    << "other"
                                                    << "-" << false << false << false;
}

// Builds the files of the row by hand, runs finishInterruptedRestore and then starts the data
// module on the result.
void TestAdminLogic::startFinishesAnInterruptedRestore()
{
    QFETCH(QString, database);
    QFETCH(QString, previous);
    QFETCH(QString, incoming);
    QFETCH(bool, temporary);
    QFETCH(bool, journal);
    QFETCH(bool, told);
    test::TestProgramDir dir;
    dir.db().exec("insert into syslog(eventcontent) values('old shop')");
    // Closes the database first, since its file is about to be removed and rewritten.
    dir.stopDataModule();
    const QByteArray oldShop = test::readFileBytes(dir.dbPath());
    const QByteArray newShop = oldShop + QByteArray(4096, '\0'); // another file: only its bytes matter here
    const QString path = dir.dbPath();
    QFile::remove(path);
    if (database == "old")
        test::writeFileBytes(path, oldShop);
    else if (database == "new")
        test::writeFileBytes(path, newShop);
    // Comes after the database file is written, because the "link" case makes a hard link to it.
    if (previous == "old")
        test::writeFileBytes(restorePreviousPath(path), oldShop);
    else if (previous == "earlier")
        test::writeFileBytes(path + ".old", oldShop);
    else if (previous == "other")
        test::writeFileBytes(path + ".old", "the shop's own copy");
    else if (previous == "link")
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(restorePreviousPath(path)).constData()) == 0);
    if (incoming == "new")
        test::writeFileBytes(restoreIncomingPath(path), newShop);
    // The suffix and the shortened content imitate a copy that stopped halfway; it must be found
    // by pattern, as the suffix varies.
    if (temporary)
        test::writeFileBytes(restoreIncomingPath(path) + ".tmp-Ab12Cd", newShop.left(1000));
    if (journal)
        test::writeFileBytes(path + "-journal", QByteArray(512, 'j'));

    const QString told_ = finishInterruptedRestore(path);
    QCOMPARE(!told_.isEmpty(), told);
    // Holds for every row, also where the new file was already in place.
    QCOMPARE(test::readFileBytes(path), oldShop);
    QStringList expected{"vtdb.mdb"};
    if (previous == "other") {
        expected << "vtdb.mdb.old"; // not the restore's: it stays
        QCOMPARE(test::readFileBytes(path + ".old"), QByteArray("the shop's own copy"));
    }
    QCOMPARE(QDir(dir.file("data")).entryList({"vtdb.mdb", "vtdb.mdb.*", "vtdb.mdb-journal"}, QDir::Files),
             expected);
    // The files being right isn't enough: the program must also open the shop without a startup
    // problem and find the old data.
    dir.startDataModule();
    QCOMPARE(DM->startupProblem(), QString());
    QCOMPARE(count(dir.db(), "select count(*) from syslog where eventcontent='old shop'"), 1);
}

// The scopes are bit flags that can be combined; 0 stands for no box ticked.
void TestAdminLogic::cleanScopes_data()
{
    QTest::addColumn<int>("scopes");
    QTest::newRow("points") << int(CleanPoints);
    QTest::newRow("business") << int(CleanBusiness);
    QTest::newRow("all and business") << int(CleanAll | CleanBusiness);
    QTest::newRow("everything") << int(CleanPoints | CleanAll | CleanBusiness);
    QTest::newRow("nothing") << 0;
}

// Puts a row into every table of interest, cleans with the given scopes and checks each table
// against the flag that governs it.
void TestAdminLogic::cleanScopes()
{
    QFETCH(int, scopes);
    test::TestProgramDir dir;
    Connection& db = dir.db();
    // Member M1 is an ordinary one; the update gives 30 points to the default member (isdef<>0),
    // which every new shop has.
    db.execScript("insert into goodsinfo(goodsid,goodsname) values('G1','可乐');"
                  "insert into goodscategory(categoryid,category,parentid) values('C1','饮料','0');"
                  "insert into Supplierinfo(Supplierid,Supplier) values('S1','供货商');"
                  "insert into memberinfo(memid,mname,isdef,integral,balance) values('M1','张三',0,50,20);"
                  "update memberinfo set integral=30 where isdef<>0;"
                  "insert into transinfo(transcode) values('XS1');"
                  "insert into transdetail(transcode,goodsid) values('XS1','G1');"
                  "insert into syslog(eventcontent) values('x');"
                  "insert into remind(content) values('r');"
                  "insert into paymodeinfo(pmid,paymode,issys) values('PM009','券',0);");
    const Outcome o = cleanDatabase(db, scopes);
    // The answer is the same for scope 0, where nothing is removed.
    QCOMPARE(o.text, QStringLiteral("清理完成！"));
    const bool all = scopes & CleanAll, business = scopes & CleanBusiness, points = scopes & CleanPoints;
    QCOMPARE(count(db, "select count(*) from goodsinfo"), all ? 0 : 1);
    QCOMPARE(count(db, "select count(*) from goodscategory"), all ? 0 : 1);
    QCOMPARE(count(db, "select count(*) from Supplierinfo"), all ? 0 : 1);
    QCOMPARE(count(db, "select count(*) from memberinfo where isdef=0"), all ? 0 : 1);
    // The default member stays in every case, even when all members are cleaned; just its points
    // can be reset.
    QCOMPARE(count(db, "select count(*) from memberinfo where isdef<>0"), 1);
    QCOMPARE(count(db, "select integral from memberinfo where isdef<>0"), points ? 0 : 30);
    // M1 exists only while CleanAll is not set. Cleaning points or business data must not touch
    // its balance of 20.
    if (!all)
        QCOMPARE(count(db, "select balance from memberinfo where memid='M1'"), 20);
    // One row in each of four tables, so the sum is 4 or 0; any other sum means one of them was
    // treated differently.
    QCOMPARE(count(db, "select count(*) from transinfo") + count(db, "select count(*) from transdetail") +
                 count(db, "select count(*) from syslog") + count(db, "select count(*) from remind"),
             business ? 0 : 4);
    QCOMPARE(count(db, "select count(*) from operinfo"), 1);
    // The three entries of a new shop plus PM009: pay modes, operators and rights belong to no
    // scope.
    QCOMPARE(count(db, "select count(*) from paymodeinfo"), 4);
    QVERIFY(count(db, "select count(*) from rightsinfo") > 0);
}

// Cleaning is one transaction: if a single table fails, the rows already removed from the others
// must come back.
void TestAdminLogic::cleanFailureLeavesEverything()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    // The trigger fires per deleted row, so remind needs a row for the delete to fail.
    db.execScript(
        "insert into goodsinfo(goodsid,goodsname) values('G1','可乐');"
        "insert into memberinfo(memid,mname,isdef,integral) values('M1','张三',0,50);"
        "insert into syslog(eventcontent) values('x');"
        "create trigger no_clean before delete on remind begin select raise(abort,'提醒不能删除'); end;"
        "insert into remind(content) values('r');");
    const Outcome o = cleanDatabase(db, CleanPoints | CleanAll | CleanBusiness);
    QVERIFY(!o.ok);
    QVERIFY2(o.text.startsWith(QStringLiteral("数据库清理失败，数据没有改变：数据库出错")),
             qPrintable(o.text));
    // A transaction left open would hold up whatever is written next.
    QVERIFY(!db.inTransaction());
    QCOMPARE(count(db, "select count(*) from goodsinfo"), 1);
    // Points are reset by an update, not a delete; that must be rolled back as well.
    QCOMPARE(count(db, "select integral from memberinfo where memid='M1'"), 50);
    QCOMPARE(count(db, "select count(*) from syslog"), 1);
    QCOMPARE(count(db, "select count(*) from remind"), 1);
}

// Checks the date limits, the operator filter, the use of the index and the entry that clearing
// leaves.
void TestAdminLogic::sysLogQueryAndClear()
{
    test::TestProgramDir dir;
    test::FixedClock clock(kNow);
    Connection& db = dir.db();
    QVERIFY(saveOperator(db, {true, "007", "小王", "", "", "", "", "", false}).ok);
    QVERIFY(saveOperator(db, {true, "008", "小李", "", "", "", "", "", false}).ok);
    // The rows sit on the limits of 14 May: the last second before it, its first second, one
    // inside, and midnight of the next day. The fifth names an operator who doesn't exist.
    db.execScript("insert into syslog values('2024-05-13 23:59:59','a','1','000');"
                  "insert into syslog values('2024-05-14 00:00:00','a','2','007');"
                  "insert into syslog values('2024-05-14 18:00:00','a','3','008');"
                  "insert into syslog values('2024-05-15 00:00:00','a','4','000');"
                  "insert into syslog values('2024-05-14 10:00:00','a','5','gone');");
    // Adds the order itself, since the statement carries none, and joins content and operator
    // name, so "2小王" checks both at once.
    auto contents = [&db](const Statement& st) {
        QStringList out;
        const Recordset rs = db.query(st.sql + " order by eventdate", st.params);
        for (rs.first(); !rs.eof(); rs.next())
            out << rs.str("eventcontent") + rs.str("opername");
        return out;
    };
    const QDate day(2024, 5, 14);
    // Midnight of the 15th is outside the day, and the entry of "gone" drops out because no
    // operator matches it.
    QCOMPARE(contents(sysLogStatement(day, day, {})), (QStringList{"2小王", "3小李"}));
    QCOMPARE(contents(sysLogStatement(day, day, "008")), (QStringList{"3小李"}));
    // The widest range gives four of the five entries; again the one without an operator is
    // missing.
    QCOMPARE(contents(sysLogStatement(QDate(1900, 1, 1), QDate(9999, 12, 31), {})).size(), 4);
    QCOMPARE(contents(sysLogStatement(day.addDays(-1), day, "000")), (QStringList{"1系统管理员"}));
    QCOMPARE(logOperators(db).size(), 3);
    // A day is found through the date index; "所有" reads the log in the table's order.
    auto plan = [&db](const Statement& st) {
        // Asks SQLite how it would run the statement and collects the detail texts, in which a
        // used index appears by name.
        const Recordset rs = db.query("EXPLAIN QUERY PLAN " + st.sql, st.params);
        QString text;
        for (rs.first(); !rs.eof(); rs.next())
            text += rs.str("detail") + '\n';
        return text;
    };
    QVERIFY(plan(sysLogStatement(day, day, {})).contains("ix_syslog_date"));
    QVERIFY2(!plan(sysLogStatement(QDate(1900, 1, 1), QDate(9999, 12, 31), {})).contains("ix_syslog_date"),
             qPrintable(plan(sysLogStatement(QDate(1900, 1, 1), QDate(9999, 12, 31), {}))));

    clearSysLog(Shop{db, {}, "000"}, "系统管理员");
    const Recordset rs = db.query("select * from syslog");
    // The log isn't empty after clearing: the clearing is recorded, with the fixed clock's time
    // and the operator's name.
    QCOMPARE(rs.rowCount(), 1);
    QCOMPARE(rs.str("eventdate"), QStringLiteral("2024-05-14 09:30:15"));
    QCOMPARE(rs.str("eventtype"), QStringLiteral("清空日志"));
    QCOMPARE(rs.str("eventcontent"), QStringLiteral("操作员【系统管理员】清空系统日志"));
}

// The console accepts queries and changes alike and answers with a text and a caption for the
// message box.
void TestAdminLogic::consoleRunsSelectAndStatements()
{
    test::TestProgramDir dir;
    Connection& db = dir.db();
    // Blanks and line breaks around the statement must not matter.
    Outcome o = runConsoleSql(db, "\n  select * from operinfo  \n");
    QCOMPARE(o.text, QStringLiteral("执行完成!"));
    QCOMPARE(o.caption, QStringLiteral("提示"));
    QVERIFY(runConsoleSql(db, "SELECT count(*) FROM operinfo").ok); // executed as a statement
    QVERIFY(runConsoleSql(db, "update operinfo set tel='1'").ok);
    QCOMPARE(db.scalar("select tel from operinfo").toString(), QStringLiteral("1"));
    // A misspelled "where" makes the engine fail; the phone number must keep the value set before.
    o = runConsoleSql(db, "update operinfo set tel='2' wher 1");
    QVERIFY(!o.ok);
    QCOMPARE(o.caption, QStringLiteral("错误提示"));
    QVERIFY(o.text.startsWith(QStringLiteral("SQL命令执行失败：")));
    QVERIFY(o.text.contains("syntax error")); // the engine's text, for the administrator
    QCOMPARE(db.scalar("select tel from operinfo").toString(), QStringLiteral("1"));
}

// The test class is declared in this source file, so the moc output has to be included after it;
// otherwise its meta-object code would be missing at link time.
QTEST_MAIN(TestAdminLogic)
#include "test_admin_logic.moc"
