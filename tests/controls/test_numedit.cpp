/*
 * These tests drive a numeric edit with real key presses and focus changes, and check its text,
 * caret, value, beeps and change signals. Host supplies a shown window with a second field to move
 * the focus to, and counts the beeps and changes; tests of plain setters and getters use a bare
 * edit without a window. Key tests need the order configure, enter, place the caret, type, because
 * entering and leaving the field have effects of their own. Two of the tests are table driven,
 * with their rows in the matching _data function.
 */
#include "ControlBeep.h"
#include "TZemNumEdit.h"
#include "TestSupport.h"

#include <QClipboard>
#include <QVBoxLayout>
#include <QtTest>

// The window owns both fields as its children, so they go with it. The beep hook and the signal
// handler capture this, so a Host must stay where it was built. The hook is set through a free
// function and cleared by the destructor, so two Hosts alive together would disturb each other's
// beep count.
struct Host {
    QWidget window;
    TZemNumEdit* edit;
    QLineEdit* other;
    int beeps = 0;
    int changes = 0;

    Host()
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new TZemNumEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        tp::setControlBeepHook([this] { ++beeps; });
        QObject::connect(edit, &TZemNumEdit::changed, [this] { ++changes; });
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window. A failure here only warns, so focus checks
        // failing later in the same run may come from this.
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        // Starting in the other field makes the first enter() a real change of focus.
        other->setFocus();
    }
    // The hook must go before the Host does, or a later beep would write to a counter that no
    // longer exists.
    ~Host() { tp::setControlBeepHook({}); }
    void enter() { edit->setFocus(Qt::TabFocusReason); }
    void leave() { other->setFocus(Qt::TabFocusReason); }
};

class TestNumEdit : public QObject
{
    Q_OBJECT
private slots:
    void keystrokes_data();
    void keystrokes();
    void stepping();
    void rangeRule();
    void floatFormattingOnExit_data();
    void floatFormattingOnExit();
    void editorDisabled();
    void readOnlyStepBeeps();
    void valueTypes();
    void numbersBeyondTheLimit();
    void changeEventFromCode();
    void disableFocus();
};

// Each row gives the type, decimals, starting text, caret and keys, then after the line break the
// expected text, caret and number of beeps.
void TestNumEdit::keystrokes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("caret");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretAfter");
    QTest::addColumn<int>("beeps");
    const int I = TZemNumEdit::vtInteger, F = TZemNumEdit::vtFloat, H = TZemNumEdit::vtHex;
    QTest::newRow("integer -5") << I << 2 << "" << 0 << "-5"
                                << "-5" << 2 << 0;
    QTest::newRow("integer refuses point") << I << 2 << "1" << 1 << "."
                                           << "1" << 1 << 1;
    // One beep for each refused key: the e counts as a letter here, though a float takes it as an
    // exponent.
    QTest::newRow("integer refuses letters") << I << 2 << "1" << 1 << "ae"
                                             << "1" << 1 << 2;
    QTest::newRow("float: point while none") << F << 2 << "1" << 1 << ".5"
                                             << "1.5" << 3 << 0;
    QTest::newRow("float: second point refused") << F << 2 << "1.5" << 3 << "."
                                                 << "1.5" << 3 << 1;
    // With one decimal allowed and the caret at the end, the 7 has no place to go. It is dropped
    // without a beep, unlike the second point in the row above.
    QTest::newRow("float: decimal past the last dropped") << F << 1 << "2.5" << 3 << "7"
                                                          << "2.5" << 3 << 0;
    // The caret stands between the point and the 5, so the 7 replaces the 5 instead of pushing it
    // along.
    QTest::newRow("float: decimal overwritten") << F << 1 << "2.5" << 2 << "7"
                                                << "2.7" << 3 << 0;
    QTest::newRow("float: two decimals overwritten") << F << 2 << "2.50" << 2 << "34"
                                                     << "2.34" << 4 << 0;
    // Before the point digits are inserted, not overwritten: 1.25 with the caret after the 1
    // becomes 13.25.
    QTest::newRow("float: integer digit still typed") << F << 2 << "1.25" << 1 << "3"
                                                      << "13.25" << 2 << 0;
    // The text already has its point, so the key only moves the caret from 0 to 2, just behind it,
    // and no beep sounds.
    QTest::newRow("float: point jumps past separator") << F << 2 << "1.25" << 0 << "."
                                                       << "1.25" << 2 << 0;
    QTest::newRow("float: exponent once") << F << 2 << "1.5" << 3 << "ee"
                                          << "1.5e" << 4 << 1;
    // Typed hex digits keep their case, while a value written by setValue() comes out in capitals,
    // as valueTypes() shows.
    QTest::newRow("hex digits") << H << 2 << "" << 0 << "1fA"
                                << "1fA" << 3 << 0;
    QTest::newRow("hex refuses g") << H << 2 << "1" << 1 << "g"
                                   << "1" << 1 << 1;
}

void TestNumEdit::keystrokes()
{
    QFETCH(int, type);
    QFETCH(int, decimals);
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, caretAfter);
    QFETCH(int, beeps);
    Host h;
    h.edit->setValueType(TZemNumEdit::TValueType(type));
    h.edit->setDecimal(decimals);
    // The text is set after type and decimals, since changing those can rewrite it: setDecimal(3)
    // turns 2.50 into 2.500.
    h.edit->setText(start);
    h.enter();
    // The caret is placed after entering, because a line edit entered by Tab selects its text and
    // the first key would replace it all.
    h.edit->setCursorPosition(caret);
    QTest::keyClicks(h.edit, keys);
    QCOMPARE(h.edit->text(), text);
    QCOMPARE(h.edit->cursorPosition(), caretAfter);
    QCOMPARE(h.beeps, beeps);
}

void TestNumEdit::stepping()
{
    Host h;
    int ups = 0, downs = 0;
    connect(h.edit, &TZemNumEdit::topClick, [&] { ++ups; });
    connect(h.edit, &TZemNumEdit::bottomClick, [&] { ++downs; });
    h.edit->setValue(5);
    h.enter();
    // setValue(5) has already raised the change signal, so the count starts again here to measure
    // the key alone.
    h.changes = 0;
    QTest::keyClick(h.edit, Qt::Key_Up);
    QCOMPARE(h.edit->text(), QStringLiteral("6"));
    QCOMPARE(h.edit->value(), 6.0);
    QCOMPARE(h.changes, 1);
    QVERIFY(h.edit->isModified());
    QTest::keyClick(h.edit, Qt::Key_Down);
    QTest::keyClick(h.edit, Qt::Key_Down);
    QCOMPARE(h.edit->text(), QStringLiteral("4"));
    QCOMPARE(ups, 1);
    QCOMPARE(downs, 2);

    h.edit->setArrowKeys(false);
    QTest::keyClick(h.edit, Qt::Key_Up);
    QCOMPARE(h.edit->text(), QStringLiteral("4"));

    // float steps by its increment
    h.edit->setArrowKeys(true);
    h.edit->setValueType(TZemNumEdit::vtFloat);
    h.edit->setIncrement(0.25);
    QTest::keyClick(h.edit, Qt::Key_Up);
    QCOMPARE(h.edit->text(), QStringLiteral("4.25"));
}

void TestNumEdit::rangeRule()
{
    Host h;
    h.edit->setMinValue(1);
    h.edit->setMaxValue(12);
    h.edit->setValue(1);
    h.enter();
    h.changes = 0;
    // The step would give 0, below the minimum of 1, so the text ends where it began and yet one
    // change is counted.
    QTest::keyClick(h.edit, Qt::Key_Down);
    QCOMPARE(h.edit->text(), QStringLiteral("1"));
    QCOMPARE(h.changes, 1); // the range rule moved the value

    // Values set from code are held to the range as well: 20 becomes 12.
    h.edit->setValue(20);
    QCOMPARE(h.edit->value(), 12.0);

    // Leaving with a typed number out of range clamps it.
    h.edit->selectAll();
    QTest::keyClicks(h.edit, QStringLiteral("40"));
    h.leave();
    QCOMPARE(h.edit->text(), QStringLiteral("12"));

    // Equal bounds: no range.
    TZemNumEdit free;
    free.setValue(-1e6);
    QCOMPARE(free.value(), -1e6);
}

// Rows with two digits, 1.2 and 12, keep their text on leaving. Those with three or more are
// written with two decimals, so 123 becomes 123.00 and 1.234 becomes 1.23.
void TestNumEdit::floatFormattingOnExit_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("three decimals rounded") << "1.234"
                                            << "1.23";
    QTest::newRow("half rounds away from zero") << "1.235"
                                                << "1.24";
    QTest::newRow("negative") << "-1.235"
                              << "-1.24";
    QTest::newRow("one decimal stays") << "1.2"
                                       << "1.2";
    QTest::newRow("two digits stay") << "12"
                                     << "12";
    QTest::newRow("three digits counted") << "123"
                                          << "123.00";
}

void TestNumEdit::floatFormattingOnExit()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    Host h;
    h.edit->setValueType(TZemNumEdit::vtFloat);
    h.enter();
    // setText() puts in a third decimal that typing at the end would drop, which leaves the
    // rounding to the exit.
    h.edit->setText(typed);
    h.leave();
    QCOMPARE(h.edit->text(), shown);

    // The same by keys: digits first, then the point put in front of three of them.
    if (typed == QLatin1String("1.234")) {
        h.enter();
        h.edit->selectAll();
        QTest::keyClicks(h.edit, QStringLiteral("1234"));
        // With the caret after the 1, the point turns 1234 into 1.234. Typed in reading order the
        // 4 would be lost, being a third decimal.
        h.edit->setCursorPosition(1);
        QTest::keyClicks(h.edit, QStringLiteral("."));
        QCOMPARE(h.edit->text(), typed);
        h.leave();
        QCOMPARE(h.edit->text(), shown);
    }
}

void TestNumEdit::editorDisabled()
{
    Host h;
    h.edit->setValue(5);
    h.edit->setEditorEnabled(false);
    h.enter();
    h.edit->setCursorPosition(1);
    QTest::keyClicks(h.edit, QStringLiteral("7"));
    QTest::keyClick(h.edit, Qt::Key_Backspace);
    QTest::keyClick(h.edit, Qt::Key_Delete);
    QCOMPARE(h.edit->text(), QStringLiteral("5"));
    // Three keys leave the text alone but only two of them beep; the total does not say which one
    // is silent.
    QCOMPARE(h.beeps, 2);
    // Disabling the editor blocks typing only; the arrow keys still step the value, whereas
    // read-only stops them too.
    QTest::keyClick(h.edit, Qt::Key_Up);
    QCOMPARE(h.edit->text(), QStringLiteral("6"));
}

void TestNumEdit::readOnlyStepBeeps()
{
    Host h;
    h.edit->setValue(5);
    h.edit->setReadOnly(true);
    h.enter();
    // Cleared after the setup, so that the zero below speaks for the refused step alone.
    h.changes = 0;
    QTest::keyClick(h.edit, Qt::Key_Up);
    QCOMPARE(h.edit->text(), QStringLiteral("5"));
    QCOMPARE(h.beeps, 1);
    QCOMPARE(h.changes, 0);
}

void TestNumEdit::valueTypes()
{
    TZemNumEdit e;
    QCOMPARE(e.text(), QStringLiteral("0"));
    e.setValue(2.5); // halves to even
    QCOMPARE(e.text(), QStringLiteral("2"));
    e.setValue(3.5);
    QCOMPARE(e.text(), QStringLiteral("4"));
    // Text that is no number reads as 0 instead of failing.
    e.setText(QStringLiteral("x"));
    QCOMPARE(e.value(), 0.0);

    e.setValueType(TZemNumEdit::vtFloat);
    e.setValue(2.5);
    QCOMPARE(e.text(), QStringLiteral("2.50"));
    e.setDecimal(3);
    QCOMPARE(e.text(), QStringLiteral("2.500"));
    e.setText(QStringLiteral("1e2"));
    QCOMPARE(e.value(), 100.0);
    // The keys would refuse a second point, but setText() lets it in, and the whole text then
    // reads as 0, not as 1.2.
    e.setText(QStringLiteral("1.2.3"));
    QCOMPARE(e.value(), 0.0);

    // Outside float the increment is whole: 0.4 becomes 1, not a step of 0 that would leave the
    // arrows dead, and 1.6 becomes 2 for hex.
    e.setIncrement(0.4);
    e.setValueType(TZemNumEdit::vtInteger);
    QCOMPARE(e.increment(), 1.0);
    e.setValueType(TZemNumEdit::vtFloat);
    e.setIncrement(1.6);
    e.setValueType(TZemNumEdit::vtHex);
    QCOMPARE(e.increment(), 2.0);

    e.setValue(255);
    QCOMPARE(e.text(), QStringLiteral("FF"));
    QCOMPARE(e.value(), 255.0);
    // G is no hex digit, so the text cannot be read and the minimum stands in for it, cut from 3.7
    // to 3.
    e.setMinValue(3.7);
    e.setText(QStringLiteral("1G"));
    QCOMPARE(e.value(), 3.0);
    QCOMPARE(e.TruncValue(), 3);
}

void TestNumEdit::numbersBeyondTheLimit()
{
    tp::test::MsgBoxRecorder boxes;
    Host h;
    h.enter();
    h.edit->selectAll();
    // Eleven nines are held; the twelfth digit is refused with a message, as is a paste.
    QTest::keyClicks(h.edit, QStringLiteral("999999999999"));
    QCOMPARE(h.edit->text(), QStringLiteral("99999999999"));
    QCOMPARE(boxes.texts(), QStringList({"数值太大！"}));
    QCOMPARE(h.beeps, 1);
    // The selected text would be replaced by twenty nines; the refusal must leave the old eleven
    // in place, not an empty field.
    QGuiApplication::clipboard()->setText(QStringLiteral("99999999999999999999"));
    h.edit->selectAll();
    QTest::keyClick(h.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(h.edit->text(), QStringLiteral("99999999999"));
    QCOMPARE(boxes.texts().size(), 2);
    h.edit->setValueType(TZemNumEdit::vtFloat);
    h.edit->selectAll();
    // 1e1 is 10 and is held, but the last key would make 1e11, or 100000000000, one more than
    // eleven nines, so that key is refused.
    QTest::keyClicks(h.edit, QStringLiteral("1e11"));
    QCOMPARE(h.edit->text(), QStringLiteral("1e1"));
    QCOMPARE(boxes.texts().size(), 3);

    // A figure the program writes is never refused by the edit, nor read as something else:
    // the form hands value() to its check. The truncation is defined for every text.
    TZemNumEdit e;
    for (const char* text : {"9223372036854775807", "99999999999999999999", "-99999999999999999999"}) {
        e.setText(QString::fromLatin1(text));
        QCOMPARE(e.value(), QString::fromLatin1(text).toDouble());
        QVERIFY(!e.holdsValue());
        // A number outside the limit truncates to 0, because converting a double too large for the
        // integer type is undefined in C++.
        QCOMPARE(e.TruncValue(), 0);
    }
    // This is 2 to the 63rd, one more than a signed 64-bit integer can hold, so the text must be
    // made without passing through one.
    e.setValue(9.2233720368547758e18);
    QCOMPARE(e.text(), QStringLiteral("9223372036854775808"));
    QCOMPARE(e.value(), 9.2233720368547758e18);
    e.setValue(99999999999.0);
    QVERIFY(e.holdsValue());
    // Eleven nines is the largest number held, and it needs more than 32 bits in the truncated
    // result.
    QCOMPARE(e.TruncValue(), 99999999999);
    e.setValueType(TZemNumEdit::vtFloat);
    e.setText(QStringLiteral("1e300"));
    QCOMPARE(e.TruncValue(), 0);
    // Still three boxes: the figures written from code since the last key raised no message.
    QCOMPARE(boxes.texts().size(), 3);
}

void TestNumEdit::changeEventFromCode()
{
    TZemNumEdit e;
    int changes = 0;
    connect(&e, &TZemNumEdit::changed, [&] { ++changes; });
    e.setValue(7);
    QCOMPARE(changes, 1);
    // Writing the value already held is silent; only the move from 0 to 7 counted.
    e.setValue(7);
    QCOMPARE(changes, 1);
}

void TestNumEdit::disableFocus()
{
    Host h;
    h.edit->setDisableFocus(true);
    QTest::mouseClick(h.edit, Qt::LeftButton);
    QVERIFY(!h.edit->hasFocus());
    // A local child of h.window, declared after h, is destroyed first and takes itself out of the
    // window, so it is not deleted twice.
    QLineEdit first(&h.window);
    h.window.layout()->addWidget(&first);
    // The tab order runs first, edit, other, so a Tab from first that lands on other proves the
    // edit was passed over.
    QWidget::setTabOrder(&first, h.edit);
    QWidget::setTabOrder(h.edit, h.other);
    first.setFocus();
    QTest::keyClick(&first, Qt::Key_Tab);
    QVERIFY(h.other->hasFocus());
    h.edit->setValue(9);
    QCOMPARE(h.edit->text(), QStringLiteral("9"));
}

QTEST_MAIN(TestNumEdit)
#include "test_numedit.moc"
