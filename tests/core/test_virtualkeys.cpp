/*
 * Checks the translation between Qt keys and Windows virtual key codes, and the hotkey lines of
 * the form value=action that are built on it. A hotkey value is the key code plus 8192 for Shift,
 * 16384 for Ctrl and 32768 for Alt. The table in codes_data feeds codes, which checks a row
 * forwards and, where the code is unambiguous, backwards as well.
 */
#include "VirtualKeys.h"

#include <QtTest>

class TestVirtualKeys : public QObject
{
    Q_OBJECT
private slots:
    void codes_data();
    void codes();
    void hotkeyValues();
    void lookup();
};

// QtTest pairs this with codes() by the _data suffix and runs codes() once for each row added
// here.
void TestVirtualKeys::codes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<int>("code");
    const int pad = int(Qt::KeypadModifier);
    // Relies on both numberings being consecutive: i = 4 gives Key_F5 and 116.
    for (int i = 0; i < 12; ++i)
        QTest::addRow("F%d", i + 1) << int(Qt::Key_F1) + i << 0 << 112 + i;
    QTest::newRow("0") << int(Qt::Key_0) << 0 << 48;
    QTest::newRow("9") << int(Qt::Key_9) << 0 << 57;
    // Qt uses the same Key_0 for both blocks, so KeypadModifier alone decides between 96 here and
    // 48 above.
    QTest::newRow("pad 0") << int(Qt::Key_0) << pad << 96;
    QTest::newRow("pad 9") << int(Qt::Key_9) << pad << 105;
    QTest::newRow("A") << int(Qt::Key_A) << 0 << 65;
    QTest::newRow("Z") << int(Qt::Key_Z) << 0 << 90;
    QTest::newRow("pad plus") << int(Qt::Key_Plus) << pad << 107;
    QTest::newRow("pad minus") << int(Qt::Key_Minus) << pad << 109;
    QTest::newRow("pad star") << int(Qt::Key_Asterisk) << pad << 106;
    QTest::newRow("main minus") << int(Qt::Key_Minus) << 0 << 189;
    QTest::newRow("main plus") << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << 187;
    // Qt reports the shifted character, but the code names the physical key: Shift+1 arrives as
    // Key_Exclam and still has to give 49, the code of "1".
    QTest::newRow("shift 1") << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << 49;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << 0 << 27;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << 38;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << 40;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << 46;
    QTest::newRow("Enter") << int(Qt::Key_Enter) << pad << 13;
    // A key without a mapping gives 0.
    QTest::newRow("none") << int(Qt::Key_VolumeUp) << 0 << 0;
}

void TestVirtualKeys::codes()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QFETCH(int, code);
    QCOMPARE(tp::virtualKeyCode(key, Qt::KeyboardModifiers(mods)), code);
    // And back, for the unshifted keys that have one code each.
    if (code == 0 || code == 13 || (mods & Qt::ShiftModifier))
        return;
    // The way back has to restore KeypadModifier, or the two blocks would merge: 96 becomes Key_0
    // with it, 48 becomes Key_0 without it.
    const QKeyCombination back = tp::keyOfHotkeyValue(code);
    QCOMPARE(int(back.key()), key);
    QCOMPARE(bool(back.keyboardModifiers() & Qt::KeypadModifier), bool(mods & Qt::KeypadModifier));
}

void TestVirtualKeys::hotkeyValues()
{
    // F5 is 116, and 116 + 16384 = 16500.
    QCOMPARE(tp::hotkeyValue(Qt::Key_F5, Qt::ControlModifier), 16500);
    QCOMPARE(tp::hotkeyValue(Qt::Key_F5, Qt::ShiftModifier | Qt::AltModifier), 116 + 8192 + 32768);
    QCOMPARE(tp::hotkeyValue(Qt::Key_Plus, Qt::KeypadModifier), 107);
    // An unmapped key gives plain 0, not the 16384 of the Ctrl that is held.
    QCOMPARE(tp::hotkeyValue(Qt::Key_VolumeUp, Qt::ControlModifier), 0);
    const QKeyCombination ctrlF5 = tp::keyOfHotkeyValue(16500);
    QCOMPARE(ctrlF5.key(), Qt::Key_F5);
    QCOMPARE(ctrlF5.keyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier));
    // With the three modifier amounts taken off, 65 remains, which is the key A.
    const QKeyCombination all = tp::keyOfHotkeyValue(65 + 8192 + 16384 + 32768);
    QCOMPARE(all.key(), Qt::Key_A);
    QCOMPARE(all.keyboardModifiers(), Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
}

void TestVirtualKeys::lookup()
{
    // The file the hotkey dialog writes from its keys, then a hotkey saved with Ctrl.
    const QStringList list{"122=8", "114=9", "121=0", "109=3", "107=1",  "116=5",
                           "117=6", "119=4", "123=7", "118=2", "16500=4"};
    // F11 has the code 112 + 10 = 122, and the line "122=8" gives action 8.
    QCOMPARE(tp::hotkeyAction(list, Qt::Key_F11), 8);
    QCOMPARE(tp::hotkeyAction(list, Qt::Key_F3), 9);
    QCOMPARE(tp::hotkeyAction(list, Qt::Key_Minus, Qt::KeypadModifier), 3);
    QCOMPARE(tp::hotkeyAction(list, Qt::Key_Plus, Qt::KeypadModifier), 1);
    QCOMPARE(tp::hotkeyAction(list, Qt::Key_Minus), -1); // the main block's minus is another key
    QCOMPARE(tp::hotkeyAction(list, Qt::Key_F7), 2);
    // Looked up by the bare code: Ctrl+F5 is F5, and the Ctrl+F5 line never fires.
    QCOMPARE(tp::hotkeyAction(list, Qt::Key_F5, Qt::ControlModifier), 5);
    // virtualKeyCode leaves Ctrl out and returns 116, which does not match 16500, so the answer is
    // -1 for no action.
    QCOMPARE(tp::hotkeyActionOfCode({"16500=4"}, tp::virtualKeyCode(Qt::Key_F5, Qt::ControlModifier)), -1);
    QCOMPARE(tp::hotkeyAction({"16500=4"}, Qt::Key_F5, Qt::ControlModifier), -1);
    // The first line of a value counts; actions outside 0 to 9 and non-numbers do nothing.
    QCOMPARE(tp::hotkeyActionOfCode({"116=6", "116=5"}, 116), 6);
    QCOMPARE(tp::hotkeyActionOfCode({"116=12"}, 116), -1);
    QCOMPARE(tp::hotkeyActionOfCode({"116=x"}, 116), -1);
    QCOMPARE(tp::hotkeyActionOfCode({}, 116), -1);
}

QTEST_MAIN(TestVirtualKeys)
#include "test_virtualkeys.moc"
