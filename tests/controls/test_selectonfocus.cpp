#include "SelectOnFocus.h"
#include "TBaseFrm.h"
#include "TZemLabeledEdit.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

// Edits select their text when the keyboard or the program focuses them, not on a click.
class TestSelectOnFocus : public QObject
{
    Q_OBJECT
private slots:
    void selectsByKeyAndCodeNotByMouse();
};

void TestSelectOnFocus::selectsByKeyAndCodeNotByMouse()
{
    TBaseFrm form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit(QStringLiteral("first"), &form);
    auto* member = new TZemLabeledEdit(&form);
    member->setText(QStringLiteral("000"));
    layout->addWidget(first);
    layout->addWidget(member);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // From code: what is typed next replaces the text, as a scanned card replaces "000".
    first->setFocus();
    member->setFocus();
    QCOMPARE(member->selectedText(), QStringLiteral("000"));
    QTest::keyClicks(member, QStringLiteral("M001"));
    QCOMPARE(member->text(), QStringLiteral("M001"));

    // By Tab.
    first->deselect();
    QTest::keyClick(member, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), first);
    QCOMPARE(first->selectedText(), QStringLiteral("first"));

    // By the mouse: the caret goes where the click is.
    member->setText(QStringLiteral("000"));
    member->deselect();
    QTest::mouseClick(member, Qt::LeftButton, {}, QPoint(2, member->height() / 2));
    QCOMPARE(QApplication::focusWidget(), member);
    QVERIFY(!member->hasSelectedText());
}

QTEST_MAIN(TestSelectOnFocus)
#include "test_selectonfocus.moc"
