// The card-lookup dialog base: the key filter, the member kept only after a successful
// look-up, Enter moving on, several card fields each with its own member.

#include "CardLookupFrm.h"
#include "DbError.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QMap>
#include <QSignalSpy>
#include <QtTest>

using namespace tp::test;

namespace
{

// Looks cards up in a fixed table; "boom" fails as a database error would.
class CardsFrm : public tp::members::CardLookupFrm
{
public:
    CardsFrm()
    {
        source = new QLineEdit(this);
        source->setObjectName(QStringLiteral("edtFindOut"));
        amount = new QLineEdit(this);
        amount->setObjectName(QStringLiteral("atceMoney"));
        target = new QLineEdit(this);
        target->setObjectName(QStringLiteral("edtFindIn"));
        after = new QLineEdit(this);
        after->setObjectName(QStringLiteral("after"));
        addCardField(source, nullptr, amount);
        addCardField(target); // the next control in tab order
    }
    QLineEdit *source, *amount, *target, *after;
    QMap<QString, QString> names{{"1001", "甲"}, {"1002", "乙"}};
    QString shown[2];
    int cleared[2] = {0, 0};

    using CardLookupFrm::forgetMember;

protected:
    Lookup findCard(int field, const QString& text) override
    {
        if (text == QLatin1String("boom"))
            throw tp::DbError(QStringLiteral("disk I/O error"));
        if (!names.contains(text.trimmed()))
            return {
                tp::Outcome::refuse(QStringLiteral("没有此会员记录！"),
                                    field == 0 ? QStringLiteral("edtFindOut") : QStringLiteral("edtFindIn")),
                QString()};
        shown[field] = names.value(text.trimmed());
        return {tp::Outcome::done(), text.trimmed()};
    }
    void clearMember(int field) override
    {
        shown[field].clear();
        ++cleared[field];
    }
};

void type(QWidget* w, const QString& text)
{
    w->setFocus();
    QTest::keyClicks(w, text);
}

} // namespace

class TestCardLookup : public QObject
{
    Q_OBJECT
private slots:
    void keepsOnlyTheMemberOfTheLastLookup();
    void fieldsAreIndependent();
    void databaseErrorClearsTheMember();
    void editingTheCardDropsTheMember();
};

void TestCardLookup::keepsOnlyTheMemberOfTheLastLookup()
{
    MsgBoxRecorder boxes;
    CardsFrm frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    QSignalSpy found(&frm, &tp::members::CardLookupFrm::memberFound);
    QVERIFY(!frm.hasMember());

    // The card characters a reader adds are dropped as they are typed.
    type(frm.source, ";10%+-=01?");
    QCOMPARE(frm.source->text(), QStringLiteral("1001"));
    QTest::keyClick(frm.source, Qt::Key_Return);
    QCOMPARE(frm.memberId(), QStringLiteral("1001"));
    QCOMPARE(frm.shown[0], QStringLiteral("甲"));
    QCOMPARE(frm.focusWidget(), frm.amount);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0).at(0).toInt(), 0);
    QVERIFY(boxes.calls().isEmpty());

    // A failed look-up shows the refusal, focuses its field and drops the member found before.
    frm.source->clear();
    type(frm.source, "9999\r");
    QCOMPARE(boxes.lastText(), QStringLiteral("没有此会员记录！"));
    QCOMPARE(boxes.calls().last().icon, tp::MsgIcon::Error);
    QCOMPARE(frm.memberId(), QString());
    QCOMPARE(frm.shown[0], QString());
    QCOMPARE(frm.focusWidget(), frm.source);
    QCOMPARE(found.size(), 1);

    // The numeric keypad's Enter looks up too; an action then forgets the member again.
    frm.source->setText("1002");
    QTest::keyClick(frm.source, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(frm.memberId(), QStringLiteral("1002"));
    frm.forgetMember();
    QVERIFY(!frm.hasMember());
    QCOMPARE(frm.shown[0], QString());
}

void TestCardLookup::fieldsAreIndependent()
{
    MsgBoxRecorder boxes;
    CardsFrm frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    type(frm.source, "1001\r");
    type(frm.target, "1002\r");
    QCOMPARE(frm.memberId(0), QStringLiteral("1001"));
    QCOMPARE(frm.memberId(1), QStringLiteral("1002"));
    QCOMPARE(frm.focusWidget(), frm.after);
    frm.target->clear();
    type(frm.target, "x\r");
    QCOMPARE(frm.focusWidget(), frm.target);
    QCOMPARE(frm.memberId(1), QString());
    QCOMPARE(frm.memberId(0), QStringLiteral("1001"));
    QCOMPARE(frm.cleared[0], 0);
    QCOMPARE(frm.memberId(5), QString());
}

void TestCardLookup::databaseErrorClearsTheMember()
{
    MsgBoxRecorder boxes;
    CardsFrm frm;
    frm.show();
    type(frm.source, "1001\r");
    frm.source->setText("boom");
    QVERIFY(!frm.lookup(0));
    QCOMPARE(boxes.lastText(), QStringLiteral("disk I/O error"));
    QVERIFY(!frm.hasMember());
    QCOMPARE(frm.shown[0], QString());
}

void TestCardLookup::editingTheCardDropsTheMember()
{
    MsgBoxRecorder boxes;
    CardsFrm frm;
    frm.show();
    QVERIFY(QTest::qWaitForWindowActive(&frm));
    type(frm.source, "1001\r");
    type(frm.target, "1002\r");
    // One key over the card found: the field no longer names that member.
    frm.source->setFocus();
    frm.source->end(false);
    QTest::keyClick(frm.source, Qt::Key_Backspace);
    QVERIFY(!frm.hasMember(0));
    QCOMPARE(frm.shown[0], QString());
    QCOMPARE(frm.memberId(1), QStringLiteral("1002"));
    // The program's own writes (the id as stored, an action's clearing) keep it.
    QTest::keyClick(frm.source, Qt::Key_1);
    QTest::keyClick(frm.source, Qt::Key_Return);
    QCOMPARE(frm.memberId(0), QStringLiteral("1001"));
    frm.source->setText(QStringLiteral("1001"));
    QCOMPARE(frm.memberId(0), QStringLiteral("1001"));
    QVERIFY(boxes.calls().isEmpty());
}

QTEST_MAIN(TestCardLookup)
#include "test_cardlookup.moc"
