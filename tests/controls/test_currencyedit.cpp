/*
 * Checks an amount field through typing, pasting, focus changes and calls from code. The field has
 * three faces that the tests compare: the value, the plain text that is edited, and the painted
 * text with currency sign and grouping. Keys are filtered as they arrive, while range and
 * readability are settled when the focus leaves or code writes a value. A helper window supplies a
 * second control to take the focus and counts beeps and change signals.
 */
#include "ControlBeep.h"
#include "TATCurrencyEdit.h"
#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QVBoxLayout>
#include <QtTest>

// A window holding the edit and a second control to move the focus to.
struct Host {
    QWidget window;
    TATCurrencyEdit* edit;
    QLineEdit* other;
    int beeps = 0;
    int changes = 0;

    Host()
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new TATCurrencyEdit(&window);
        edit->setObjectName(QStringLiteral("edit"));
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        // The hook is shared by the whole program and captures this object, so the destructor has
        // to clear it. Otherwise a later beep would call into a destroyed Host.
        tp::setControlBeepHook([this] { ++beeps; });
        QObject::connect(edit, &TATCurrencyEdit::changed, [this] { ++changes; });
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        // The focus starts on the other control, so that enter() is a real focus change and the
        // edit runs its entry handling.
        other->setFocus(Qt::OtherFocusReason);
    }
    ~Host() { tp::setControlBeepHook({}); }
    void enter() { edit->setFocus(Qt::TabFocusReason); }
    void leave() { other->setFocus(Qt::TabFocusReason); }
};

class TestCurrencyEdit : public QObject
{
    Q_OBJECT
private slots:
    void typing_data();
    void typing();
    void commaAndPointBecomeTheSeparator();
    void displayWhileEditingAndAfter();
    void zeroEmpty();
    void rangeRule_data();
    void rangeRule();
    void rangeSetLaterAppliesAtOnce();
    void checkOnExitRaisesRangeError();
    void unreadableText();
    void changeEventFromCodeAndTyping();
    void escapeRestoresValue();
    void pasteOfNoNumberIsUndone();
    void disableFocus();
    void decimalPlacesChangeDisplayFormat();
};

void TestCurrencyEdit::typing_data()
{
    // Each row gives the settings, the keys typed one by one, the text that remains and the beeps
    // heard. Limits of 0 and 0 mean no range.
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("beeps");
    QTest::newRow("third decimal refused") << 2 << 0.0 << 0.0 << "12.345"
                                           << "12.34" << 1;
    QTest::newRow("minus without a range") << 2 << 0.0 << 0.0 << "-5"
                                           << "-5" << 0;
    // The minus is refused with a beep because nothing below 0 is allowed, and the 5 after it is
    // still taken.
    QTest::newRow("minus in a non-negative range") << 2 << 0.0 << 100.0 << "-5"
                                                   << "5" << 1;
    QTest::newRow("letters refused") << 2 << 0.0 << 0.0 << "1a2"
                                     << "12" << 1;
    QTest::newRow("second separator refused") << 2 << 0.0 << 0.0 << "1..2"
                                              << "1.2" << 1;
    // With no decimals the separator itself is accepted and only the digit after it is refused, so
    // "1." stays.
    QTest::newRow("no decimals at all") << 0 << 0.0 << 0.0 << "1.5"
                                        << "1." << 1;
    QTest::newRow("one decimal") << 1 << 0.0 << 0.0 << "0.55"
                                 << "0.5" << 1;
    QTest::newRow("sign after a digit refused") << 2 << 0.0 << 0.0 << "5-"
                                                << "5" << 1;
    QTest::newRow("exponent cannot be started") << 2 << 0.0 << 0.0 << "1e5"
                                                << "15" << 1;
    // Twelve nines are typed. Eleven make 99999999999, just below 1e11; the twelfth would pass
    // that limit and is refused.
    QTest::newRow("no amount of 1e11 or more") << 2 << 0.0 << 0.0 << "999999999999"
                                               << "99999999999" << 1;
}

void TestCurrencyEdit::typing()
{
    QFETCH(int, decimals);
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, beeps);
    Host h;
    // Decimals and limits are set before the focus enters, since they decide which keys the field
    // takes.
    h.edit->setDecimalPlaces(decimals);
    h.edit->setMinValue(minValue);
    h.edit->setMaxValue(maxValue);
    h.enter();
    QVERIFY(h.edit->hasFocus());
    QTest::keyClicks(h.edit, keys);
    // A refused key leaves the text alone and beeps once, so text and beep count together show
    // which keys got through.
    QCOMPARE(h.edit->text(), text);
    QCOMPARE(h.beeps, beeps);
}

void TestCurrencyEdit::commaAndPointBecomeTheSeparator()
{
    Host h;
    h.enter();
    QTest::keyClicks(h.edit, QStringLiteral("12,"));
    QCOMPARE(h.edit->text(), QStringLiteral("12."));
    QTest::keyClicks(h.edit, QStringLiteral("5"));
    QCOMPARE(h.edit->value(), 12.5);
}

void TestCurrencyEdit::displayWhileEditingAndAfter()
{
    Host h;
    h.edit->setValue(1234.5);
    QCOMPARE(h.edit->PaintedText(), QStringLiteral("￥1,234.50"));
    // The text stays plain, without sign, grouping or padding zeros, even when the field has no
    // focus; only the painted form carries them.
    QCOMPARE(h.edit->text(), QStringLiteral("1234.5"));
    h.enter();
    QCOMPARE(h.edit->text(), QStringLiteral("1234.5"));
    QCOMPARE(h.edit->selectedText(), QStringLiteral("1234.5")); // AutoSelect
    // Entering selected the whole text. End drops the selection, so the 6 is appended to give
    // 1234.56 and does not replace the number.
    QTest::keyClick(h.edit, Qt::Key_End);
    QTest::keyClicks(h.edit, QStringLiteral("6"));
    h.leave();
    QCOMPARE(h.edit->value(), 1234.56);
    QCOMPARE(h.edit->cursorPosition(), 0);
    QCOMPARE(h.edit->PaintedText(), QStringLiteral("￥1,234.56"));

    h.edit->setValue(-1234567.891);
    QCOMPARE(h.edit->text(), QStringLiteral("-1234567.89"));
    QCOMPARE(h.edit->PaintedText(), QStringLiteral("-￥1,234,567.89"));
    h.edit->setValue(0.005); // rounded half away from zero to the shown decimals
    QCOMPARE(h.edit->text(), QStringLiteral("0.01"));
    QCOMPARE(h.edit->displayFormat(), QStringLiteral("￥,0.00;-￥,0.00"));
    // the painted form is really what the control shows
    QImage img = h.edit->grab().toImage();
    QVERIFY(!img.isNull());
}

void TestCurrencyEdit::zeroEmpty()
{
    Host h;
    h.edit->setValue(0);
    h.enter();
    // Zero is an empty text both with and without focus, while the painted form still shows ￥0.00.
    QCOMPARE(h.edit->text(), QString());
    h.leave();
    QCOMPARE(h.edit->text(), QString());
    QCOMPARE(h.edit->PaintedText(), QStringLiteral("￥0.00"));
    // Turning the setting off rewrites the text at once, without a new value or a focus change.
    h.edit->setZeroEmpty(false);
    QCOMPARE(h.edit->text(), QStringLiteral("0"));
}

void TestCurrencyEdit::rangeRule_data()
{
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<double>("written");
    QTest::addColumn<double>("stored");
    // A zero limit counts as absent when both are zero or when it would put the maximum below the
    // minimum. So 0 to 100 is a full range, 10 and 0 is a lower bound only, and 0 and -5 is an
    // upper bound only.
    QTest::newRow("no range") << 0.0 << 0.0 << -5.0 << -5.0;
    QTest::newRow("above max") << 0.0 << 100.0 << 150.0 << 100.0;
    QTest::newRow("below min") << 0.0 << 100.0 << -1.0 << 0.0;
    QTest::newRow("inside") << 0.0 << 100.0 << 50.0 << 50.0;
    QTest::newRow("lower bound only, below") << 10.0 << 0.0 << 5.0 << 10.0;
    QTest::newRow("lower bound only, higher stays") << 10.0 << 0.0 << 1000.0 << 1000.0;
    QTest::newRow("upper bound only") << 0.0 << -5.0 << 3.0 << -5.0;
    QTest::newRow("upper bound only, below stays") << 0.0 << -5.0 << -50.0 << -50.0;
    // Both limits are set but reversed, and then no clamping happens: 7 is above the maximum of 5
    // and below the minimum of 10, and is stored as it is.
    QTest::newRow("max below min, both set") << 10.0 << 5.0 << 7.0 << 7.0;
}

void TestCurrencyEdit::rangeRule()
{
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(double, written);
    QFETCH(double, stored);
    TATCurrencyEdit e;
    e.setMinValue(minValue);
    e.setMaxValue(maxValue);
    e.setValue(written);
    QCOMPARE(e.value(), stored);
}

void TestCurrencyEdit::rangeSetLaterAppliesAtOnce()
{
    TATCurrencyEdit e;
    e.setValue(150);
    // Setting a limit clamps the value already held, so 150 becomes 100 in both value and text
    // without another setValue.
    e.setMaxValue(100);
    QCOMPARE(e.value(), 100.0);
    QCOMPARE(e.text(), QStringLiteral("100"));
}

void TestCurrencyEdit::checkOnExitRaisesRangeError()
{
    // The recorder is declared before the Host and so outlives it; a message raised while the
    // window is torn down still meets it.
    tp::test::MsgBoxRecorder boxes;
    Host h;
    h.edit->setMinValue(0);
    h.edit->setMaxValue(100);
    h.edit->setCheckOnExit(true);
    h.enter();
    QTest::keyClicks(h.edit, QStringLiteral("150"));
    // The typed 150 is not clamped here. The message appears, the focus comes back and the text
    // stays selected, ready to be typed over.
    h.leave();
    QCOMPARE(boxes.calls().size(), 1);
    QCOMPARE(boxes.lastText(), QStringLiteral("Value must be between 0.00 and 100.00"));
    QCOMPARE(boxes.calls().first().icon, tp::MsgIcon::Error);
    QVERIFY(h.edit->hasFocus());
    QCOMPARE(h.edit->text(), QStringLiteral("150"));
    QCOMPARE(h.edit->selectedText(), QStringLiteral("150"));

    // Without CheckOnExit the value is clamped silently.
    boxes.clear();
    h.edit->setCheckOnExit(false);
    // The edit still has the focus and the text 150 from the refused exit, so this second attempt
    // starts from the same state.
    h.leave();
    QVERIFY(boxes.calls().isEmpty());
    QCOMPARE(h.edit->value(), 100.0);
    QCOMPARE(h.edit->text(), QStringLiteral("100"));
}

void TestCurrencyEdit::unreadableText()
{
    tp::test::MsgBoxRecorder boxes;
    Host h;
    h.edit->setMinValue(5);
    h.edit->setMaxValue(10);
    // QLineEdit::setText is not virtual, so the cast calls the base version and puts the raw text
    // in without the control's own parsing.
    static_cast<QLineEdit*>(h.edit)->setText(QStringLiteral("1e"));
    // A text that is no number reads as the lower bound 5 here, so even then value() stays inside
    // the range.
    QCOMPARE(h.edit->value(), 5.0);
    // Leaving with such a text raises the conversion error and keeps the focus.
    h.enter();
    // The text is put in again because entering the field makes the control rewrite it.
    static_cast<QLineEdit*>(h.edit)->setText(QStringLiteral("1e"));
    h.leave();
    QCOMPARE(boxes.lastText(), QStringLiteral("'1e' is not a valid floating point value"));
    QVERIFY(h.edit->hasFocus());
}

void TestCurrencyEdit::changeEventFromCodeAndTyping()
{
    Host h;
    h.edit->setValue(12);
    QCOMPARE(h.changes, 1);
    h.edit->setValue(12); // same text: nothing changes
    QCOMPARE(h.changes, 1);
    // The control's own setText accepts outer spaces and grouping commas, and the whole
    // replacement counts as one change.
    h.edit->setText(QStringLiteral("  1,234.5 "));
    QCOMPARE(h.edit->value(), 1234.5);
    QCOMPARE(h.changes, 2);
    h.changes = 0;
    h.enter(); // the control's own rewrite is no change
    QCOMPARE(h.changes, 0);
    QTest::keyClick(h.edit, Qt::Key_End);
    QTest::keyClicks(h.edit, QStringLiteral("1"));
    QCOMPARE(h.changes, 1);
}

void TestCurrencyEdit::escapeRestoresValue()
{
    Host h;
    h.edit->setValue(7.5);
    h.enter();
    // Entering selected 7.5, so the 99 replaces it. Escape goes back to the value held on entry
    // and selects it again.
    QTest::keyClicks(h.edit, QStringLiteral("99"));
    QCOMPARE(h.edit->text(), QStringLiteral("99"));
    QTest::keyClick(h.edit, Qt::Key_Escape);
    QCOMPARE(h.edit->text(), QStringLiteral("7.5"));
    QCOMPARE(h.edit->selectedText(), QStringLiteral("7.5"));
}

void TestCurrencyEdit::pasteOfNoNumberIsUndone()
{
    Host h;
    h.edit->setValue(3);
    h.enter();
    // Entry selected the 3, so each paste would replace all of it. A refused paste has to put the
    // text back and beep once.
    QApplication::clipboard()->setText(QStringLiteral("abc"));
    QTest::keyClick(h.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(h.edit->text(), QStringLiteral("3"));
    QCOMPARE(h.beeps, 1);
    // 1e308 is a readable number but far above the limit for entered amounts, so it is undone just
    // like letters.
    QApplication::clipboard()->setText(QStringLiteral("1e308"));
    QTest::keyClick(h.edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(h.edit->text(), QStringLiteral("3"));
    QCOMPARE(h.beeps, 2);
    QApplication::clipboard()->setText(QStringLiteral("42.5"));
    QTest::keyClick(h.edit, Qt::Key_V, Qt::ControlModifier);
    // Exactly 42.5 is left, with nothing of the 3 mixed in, so the undone pastes kept the
    // selection as well as the text.
    QCOMPARE(h.edit->value(), 42.5);
    QCOMPARE(h.beeps, 2);
    // What the program sets is shown and read back whatever its size.
    h.edit->setValue(2e11);
    QCOMPARE(h.edit->value(), 2e11);
}

void TestCurrencyEdit::disableFocus()
{
    Host h;
    h.edit->setDisableFocus(true);
    h.other->setFocus();
    QTest::mouseClick(h.edit, Qt::LeftButton);
    QVERIFY(!h.edit->hasFocus());
    // Tab from the other control passes the edit by.
    QLineEdit first(&h.window);
    // The extra edit is a local declared after the Host, so it is destroyed first and detaches
    // itself before its parent window goes.
    h.window.layout()->addWidget(&first);
    QWidget::setTabOrder(&first, h.edit);
    QWidget::setTabOrder(h.edit, h.other);
    first.setFocus();
    QTest::keyClick(&first, Qt::Key_Tab);
    QVERIFY(h.other->hasFocus());
    h.edit->setValue(88);
    QCOMPARE(h.edit->PaintedText(), QStringLiteral("￥88.00"));
}

void TestCurrencyEdit::decimalPlacesChangeDisplayFormat()
{
    TATCurrencyEdit e;
    e.setValue(2.125);
    e.setDecimalPlaces(3);
    QCOMPARE(e.displayFormat(), QStringLiteral("￥,0.000;-￥,0.000"));
    // The value is written again once a third decimal is allowed, so the text check does not
    // depend on what two decimals kept of 2.125.
    e.setValue(2.125);
    QCOMPARE(e.text(), QStringLiteral("2.125"));
    QCOMPARE(e.PaintedText(), QStringLiteral("￥2.125"));
    // With no decimals the display loses its separator too, and 2.125 shows as 2 in both forms.
    e.setDecimalPlaces(0);
    QCOMPARE(e.text(), QStringLiteral("2"));
    QCOMPARE(e.PaintedText(), QStringLiteral("￥2"));
}

QTEST_MAIN(TestCurrencyEdit)
#include "test_currencyedit.moc"
