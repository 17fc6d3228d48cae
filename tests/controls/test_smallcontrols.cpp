/*
 * Drives three small widgets as a user would, with real painting, clicks and keys, then reads back
 * pixels, focus, geometry and counts. Each test builds its own widgets, so the tests share no
 * state and their order does not matter. The picture test runs once for each row its data function
 * adds, and the rows differ only in the two mode flags and the colour expected at one pixel.
 * ProbeEdit exists because the caret rectangle is protected in QLineEdit.
 */
#include "TButtonEdit.h"
#include "TImagePanel.h"
#include "TZemLabeledEdit.h"

#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

// Shows the caret rectangle the edit keeps visible.
struct ProbeEdit : TButtonEdit {
    using QLineEdit::cursorRect;
    using TButtonEdit::TButtonEdit;
};

class TestSmallControls : public QObject
{
    Q_OBJECT
private slots:
    void imagePanelModes_data();
    void imagePanelModes();
    void labeledEditDisableFocus();
    void buttonEditTextStopsAtTheButton();
    void buttonEditClickAndDisabled();
    void buttonEditKinds();
};

void TestSmallControls::imagePanelModes_data()
{
    QTest::addColumn<bool>("tile");
    QTest::addColumn<bool>("stretch");
    // x = 17 tells the modes apart. Tiled, 17 mod 10 = 7 falls in the blue half; stretched to 105,
    // 17 * 10 / 105 is about 1.6, in the red half; drawn once, 17 lies past the 10 pixel picture
    // and shows the panel colour.
    QTest::addColumn<QColor>("at17");
    // picture 10x10: left half red, right half blue; pixel (17, 2) of a 105x105 panel
    QTest::newRow("tile and stretch: tiles") << true << true << QColor(Qt::blue);
    QTest::newRow("tile") << true << false << QColor(Qt::blue);
    QTest::newRow("stretch") << false << true << QColor(Qt::red);
    QTest::newRow("once at the corner") << false << false << QColor(Qt::green);
}

void TestSmallControls::imagePanelModes()
{
    QFETCH(bool, tile);
    QFETCH(bool, stretch);
    QFETCH(QColor, at17);
    QPixmap pic(10, 10);
    pic.fill(Qt::blue);
    {
        // The inner block ends the painter before the pixmap is handed to the panel.
        QPainter p(&pic);
        p.fillRect(0, 0, 5, 10, Qt::red);
    }
    TImagePanel panel;
    QCOMPARE(panel.size(), QSize(105, 105));
    panel.setColor(Qt::green);
    // Set ahead of the picture, so the empty caption at the end shows that it was dropped, not
    // that it was never there.
    panel.setCaption(QStringLiteral("caption"));
    panel.setPicture(pic);
    panel.setTileImage(tile);
    panel.setStretch(stretch);
    const QImage img = panel.grab().toImage();
    // Red in all four modes, since x = 2 stays in the left half tiled, stretched or drawn once.
    QCOMPARE(img.pixelColor(2, 2), QColor(Qt::red));
    QCOMPARE(img.pixelColor(17, 2), at17);
    QCOMPARE(panel.caption(), QString()); // a picture clears the caption
}

void TestSmallControls::labeledEditDisableFocus()
{
    QWidget w;
    auto* first = new QLineEdit(&w);
    first->setGeometry(10, 10, 100, 21);
    auto* e = new TZemLabeledEdit(&w);
    e->setObjectName(QStringLiteral("edtShown"));
    e->setGeometry(10, 60, 100, 21);
    e->setCaption(QStringLiteral("余额"));
    auto* last = new QLineEdit(&w);
    last->setGeometry(10, 100, 100, 21);
    e->setDisableFocus(true);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QCOMPARE(e->EditLabel()->text(), QStringLiteral("余额"));
    QVERIFY(e->EditLabel()->isVisible());
    QVERIFY(e->EditLabel()->geometry().bottom() < e->geometry().top()); // above the edit

    // Focus starts elsewhere, so a click that wrongly took it would show. Tab order follows
    // creation order: first, e, last; with focus disabled Tab must jump over e.
    first->setFocus();
    QTest::mouseClick(e, Qt::LeftButton);
    QVERIFY(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Tab);
    QVERIFY(last->hasFocus());
    // Refusing focus does not stop the program from setting the text.
    e->setText(QStringLiteral("12.00"));
    QCOMPARE(e->text(), QStringLiteral("12.00"));

    // The same click now takes the focus, so the refusal above came from the flag.
    e->setDisableFocus(false);
    QTest::mouseClick(e, Qt::LeftButton);
    QVERIFY(e->hasFocus());
}

void TestSmallControls::buttonEditTextStopsAtTheButton()
{
    QWidget w;
    auto* e = new ProbeEdit(&w);
    e->setGeometry(5, 5, 121, 21);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    e->setFocus();
    // Sixty digits are far wider than the 121 pixel edit, so the text has to scroll and the caret
    // ends at the right limit.
    QTest::keyClicks(e, QString(60, u'8'));
    e->grab(); // the edit scrolls its text when it paints
    const QRect caret = e->cursorRect();
    QVERIFY(caret.right() <= e->button()->geometry().left());
    QVERIFY(e->button()->isVisible());
    QCOMPARE(e->button()->cursor().shape(), Qt::ArrowCursor);

    e->setButtonVisible(false);
    QVERIFY(!e->button()->isVisible());
    // With the button hidden its room goes back to the text, leaving a right margin of 2.
    QCOMPARE(e->textMargins().right(), 2);
    QCOMPARE(e->textMargins().left(), 0);
}

void TestSmallControls::buttonEditClickAndDisabled()
{
    QWidget w;
    auto* e = new TButtonEdit(&w);
    e->setGeometry(5, 5, 121, 21);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QObject* sender = nullptr;
    int clicks = 0;
    connect(e, &TButtonEdit::buttonClick, this, [&] {
        ++clicks;
        // The signal must come from the edit itself, not from the tool button inside it.
        sender = this->sender();
    });
    QTest::mouseClick(e->button(), Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QCOMPARE(sender, e);
    // Disabling the edit disables its button too, so the next click leaves the count at 1.
    e->setEnabled(false);
    QVERIFY(!e->button()->isEnabled());
    QTest::mouseClick(e->button(), Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

void TestSmallControls::buttonEditKinds()
{
    TButtonEdit e;
    QCOMPARE(e.buttonKind(), TButtonEdit::bkLookup);
    QVERIFY(!e.button()->icon().isNull());
    QPixmap pic(8, 8);
    pic.fill(Qt::black);
    // Giving a picture switches the kind to bkCustom by itself; setting a kind afterwards leaves
    // custom again.
    e.setButtonPic(pic);
    QCOMPARE(e.buttonKind(), TButtonEdit::bkCustom);
    e.setButtonKind(TButtonEdit::bkCalendar);
    QCOMPARE(e.buttonKind(), TButtonEdit::bkCalendar);
    e.setButtonWidth(30);
    QCOMPARE(e.buttonWidth(), 30);
    e.setButtonHint(QStringLiteral("选择"));
    QCOMPARE(e.button()->toolTip(), QStringLiteral("选择"));
}

QTEST_MAIN(TestSmallControls)
#include "test_smallcontrols.moc"
