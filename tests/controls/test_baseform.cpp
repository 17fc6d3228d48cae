/*
 * Checks what dialogs get from TBaseFrm, namely closing on Escape, walking through fields on Enter
 * and clearing controls, and the look of TBaseFrame. The key tests send a key to one widget and
 * then read focus, visibility and click counters to see who answered it: the dialog, the field or
 * the default button. Tests that depend on focus call showAndWait first, because a widget has
 * focus only in an active window. The small classes at the top supply a dialog with fields, an
 * edit with its own Enter handling and a dialog that refuses to close.
 */
#include "EnterKey.h"
#include "TATCurrencyEdit.h"
#include "TBaseFrame.h"
#include "TBaseFrm.h"
#include "TButtonEdit.h"
#include "TZemLabeledEdit.h"
#include "TZemNumEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

// A dialog of three fields and an OK button, as the forms build them.
class FieldsFrm : public TBaseFrm
{
public:
    QLineEdit* edit1;
    TZemNumEdit* num;
    TATCurrencyEdit* money;
    QPushButton* ok;
    int okClicks = 0;

    FieldsFrm()
    {
        auto* layout = new QVBoxLayout(this);
        edit1 = new QLineEdit(this);
        num = new TZemNumEdit(this);
        money = new TATCurrencyEdit(this);
        ok = new QPushButton(QStringLiteral("确定"), this);
        // The element type is spelled out because the pointers have different classes and no
        // common type could be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{edit1, num, money, ok})
            layout->addWidget(w);
        // Only these three fields walk on Enter. The button is left out, so Enter on it can still
        // click it.
        setEnterKeyNext({edit1, num, money});
        connect(ok, &QPushButton::clicked, this, [this] { ++okClicks; });
    }
    void showAndWait()
    {
        show();
        activateWindow();
        // A window that does not become active gives only a warning here; the focus checks of the
        // test then fail, and this line tells why.
        if (!QTest::qWaitForWindowActive(this))
            qWarning("dialog not active");
    }
};

// An edit that completes its entry on Enter itself.
class EnterEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    int enters = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        // Counts the main Return key only. The keypad's Key_Enter goes to the base class.
        if (e->key() != Qt::Key_Return)
            return QLineEdit::keyPressEvent(e);
        ++enters;
        // An accepted key does not travel on to the parent dialog, so the default button does not
        // react to it as well.
        e->accept();
    }
};

// Refuses each attempt to close, as a dialog with unfinished input might.
class RefusingFrm : public TBaseFrm
{
protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

class TestBaseForm : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void escapeClosesWithCancel();
    void escapeInARefusingDialog();
    void enterWalksThroughTheFields();
    void enterIsNotTakenByAnAutomaticDefaultButton();
    void enterWithADefaultButton();
    void enterOnAFocusedButtonClicksIt();
    void clearControls();
    void baseFrame();
};

void TestBaseForm::defaults()
{
    TBaseFrm f;
    QCOMPARE(f.windowTitle(), QStringLiteral("baseform"));
    QVERIFY(f.OwnerList.isNull());
    QWidget opener;
    f.OwnerList = &opener;
    QCOMPARE(f.OwnerList.data(), &opener);
}

void TestBaseForm::escapeClosesWithCancel()
{
    FieldsFrm f;
    f.showAndWait();
    f.money->setFocus();
    QTest::keyClick(f.money, Qt::Key_Escape); // seen by the dialog first
    QVERIFY(!f.isVisible());
    QCOMPARE(f.result(), int(QDialog::Rejected));

    FieldsFrm modal;
    // exec() blocks until the dialog closes, so the key press is queued beforehand and delivered
    // by the dialog's own event loop.
    QTimer::singleShot(0, &modal, [&] { QTest::keyClick(modal.edit1, Qt::Key_Escape); });
    QCOMPARE(modal.exec(), int(QDialog::Rejected));
}

void TestBaseForm::escapeInARefusingDialog()
{
    RefusingFrm f;
    f.show();
    // Escape has to go through closeEvent. Hiding the dialog directly would pass over the refusal.
    QTest::keyClick(&f, Qt::Key_Escape);
    QVERIFY(f.isVisible());
}

void TestBaseForm::enterWalksThroughTheFields()
{
    FieldsFrm f;
    f.showAndWait();
    f.edit1->setFocus();
    QTest::keyClick(f.edit1, Qt::Key_Return);
    QVERIFY(f.num->hasFocus());
    QTest::keyClick(f.num, Qt::Key_Return);
    QVERIFY(f.money->hasFocus());
    // The keypad's Enter is a key code of its own and must walk like Return. From the last listed
    // field it follows the tab order to the button.
    QTest::keyClick(f.money, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(f.ok->hasFocus());
    // Arriving on the button by Enter must not click it with the same key press.
    QCOMPARE(f.okClicks, 0);

    // From the last field of the tab order, Enter goes round to the first.
    FieldsFrm g;
    // Without a focus policy the button drops out of the tab order, which makes the currency edit
    // the last field.
    g.ok->setFocusPolicy(Qt::NoFocus);
    g.showAndWait();
    g.money->setFocus();
    QTest::keyClick(g.money, Qt::Key_Return);
    QVERIFY(g.edit1->hasFocus());
    QVERIFY(g.isVisible());
}

// Qt makes a push button in a dialog an automatic default, so a plain QDialog would click it on
// Enter. Only a button set with setDefault may answer, as the next test shows.
void TestBaseForm::enterIsNotTakenByAnAutomaticDefaultButton()
{
    // A plain edit without Enter walking: Enter does nothing, the OK button is not clicked.
    FieldsFrm f;
    auto* plain = new QLineEdit(&f);
    f.layout()->addWidget(plain);
    f.showAndWait();
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_Return);
    QCOMPARE(f.okClicks, 0);
    QVERIFY(f.isVisible());
    QVERIFY(plain->hasFocus());
}

// The click counter runs through the test: a plain edit brings it to 1, the currency edit to 2,
// the number edit leaves it, and the edit without setTakesEnter brings it to 3, where it stays.
void TestBaseForm::enterWithADefaultButton()
{
    FieldsFrm f;
    f.ok->setDefault(true);
    auto* plain = new QLineEdit(&f);
    f.layout()->addWidget(plain);
    f.showAndWait();
    plain->setFocus();
    QTest::keyClick(plain, Qt::Key_Return);
    QCOMPARE(f.okClicks, 1);

    // In the currency edit the default button answers and Enter walks on as well.
    f.money->setFocus();
    QTest::keyClick(f.money, Qt::Key_Return);
    QCOMPARE(f.okClicks, 2);
    QVERIFY(!f.money->hasFocus());

    // The number edit keeps Enter to itself: the walk, no default button.
    f.num->setFocus();
    QTest::keyClick(f.num, Qt::Key_Return);
    QCOMPARE(f.okClicks, 2);
    QVERIFY(f.money->hasFocus());

    // A control that takes Enter itself gets it once it says so; a memo keeps it for its new line.
    auto* own = new EnterEdit(&f);
    f.layout()->addWidget(own);
    // Children added to a dialog that is already visible start hidden and could not take the focus
    // without show().
    own->show();
    own->setFocus();
    QTest::keyClick(own, Qt::Key_Return);
    QCOMPARE(f.okClicks, 3);
    // The default button was clicked and the edit never saw the key, so the dialog handles Enter
    // before the focused control does.
    QCOMPARE(own->enters, 0);
    tp::setTakesEnter(own);
    QTest::keyClick(own, Qt::Key_Return);
    QCOMPARE(f.okClicks, 3);
    QCOMPARE(own->enters, 1);
    auto* memo = new QPlainTextEdit(&f);
    f.layout()->addWidget(memo);
    memo->show();
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_Return);
    QCOMPARE(f.okClicks, 3);
    QCOMPARE(memo->toPlainText(), QStringLiteral("\n"));
}

void TestBaseForm::enterOnAFocusedButtonClicksIt()
{
    FieldsFrm f;
    f.showAndWait();
    f.ok->setFocus();
    QTest::keyClick(f.ok, Qt::Key_Return);
    QCOMPARE(f.okClicks, 1);
}

void TestBaseForm::clearControls()
{
    TBaseFrm f;
    auto* edit = new QLineEdit(QStringLiteral("x"), &f);
    auto* kept = new QLineEdit(QStringLiteral("keep"), &f);
    // A tag of -1 marks a control that keeps its content when the dialog is cleared.
    kept->setProperty("tag", -1);
    auto* num = new TZemNumEdit(&f);
    num->setValue(5);
    auto* keptNum = new TZemNumEdit(&f);
    keptNum->setValue(6);
    keptNum->setProperty("tag", -1);
    auto* money = new TATCurrencyEdit(&f);
    money->setValue(12.5);
    auto* labeled = new TZemLabeledEdit(&f);
    labeled->setText(QStringLiteral("l"));
    auto* memo = new QPlainTextEdit(QStringLiteral("memo"), &f);
    auto* box = new QCheckBox(&f);
    box->setChecked(true);
    auto* combo = new QComboBox(&f);
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("combo"));
    auto* buttonEdit = new TButtonEdit(&f);
    buttonEdit->setText(QStringLiteral("button"));
    // a group with tag -1 is skipped itself, but what it holds is still cleared
    auto* group = new QGroupBox(&f);
    group->setProperty("tag", -1);
    // The edit is a child of the group and not of the dialog, so the clearing has to reach nested
    // controls.
    auto* inner = new QLineEdit(QStringLiteral("inner"), group);

    TBaseFrm::ClearControls(&f);
    QCOMPARE(edit->text(), QString());
    QCOMPARE(kept->text(), QStringLiteral("keep"));
    QCOMPARE(num->text(), QStringLiteral("0"));
    QCOMPARE(keptNum->text(), QStringLiteral("6"));
    QCOMPARE(money->value(), 0.0);
    QCOMPARE(money->PaintedText(), QStringLiteral("￥0.00"));
    QCOMPARE(labeled->text(), QString());
    QCOMPARE(memo->toPlainText(), QString());
    QVERIFY(!box->isChecked());
    // Combo boxes and button edits keep their text even without a tag; a dialog that wants them
    // empty must do that itself.
    QCOMPARE(combo->currentText(), QStringLiteral("combo"));
    QCOMPARE(buttonEdit->text(), QStringLiteral("button"));
    QCOMPARE(inner->text(), QString());
}

void TestBaseForm::baseFrame()
{
    TBaseFrame frame;
    QCOMPARE(TBaseFrame::frameColor(), QColor(0xE8, 0xEF, 0xE9)); // 15331304 = 0xE9EFE8 as BGR
    QCOMPARE(frame.palette().color(QPalette::Window), TBaseFrame::frameColor());
    auto* panel = frame.findChild<QFrame*>(QStringLiteral("Panel1"));
    QVERIFY(panel);
    QCOMPARE(panel->property("tag").toInt(), 99);
    QCOMPARE(panel->frameShape(), QFrame::NoFrame);
    QCOMPARE(panel->palette().color(QPalette::Window), TBaseFrame::frameColor());
    frame.resize(400, 300);
    frame.show();
    // The geometry is read after show(), when the panel has been fitted to the new size of the
    // frame.
    QCOMPARE(panel->geometry(), frame.rect());
}

// Widgets need a full application object, so this uses QTEST_MAIN and not the guiless variant.
QTEST_MAIN(TestBaseForm)
#include "test_baseform.moc"
