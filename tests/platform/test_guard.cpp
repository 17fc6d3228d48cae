/*
 * Checks that an exception thrown while tp::GuardedApplication delivers an event ends up as one
 * recorded message box. main creates that application before running the tests, so both sendEvent
 * and the event loop go through it. One test throws from an event handler and the other from a
 * zero timer's callback. A MsgBoxRecorder has to exist before the throw, since the tests read the
 * box text, caption and icon from it.
 */
#include "DbError.h"
#include "GuardedApplication.h"
#include "TestSupport.h"

#include <QtTest>

// An exception escaping an event handler or a slot is shown with its text and the error
// icon; it neither crosses the event loop nor goes unseen, and the program goes on.

namespace
{

// Throws what it is told to from its event handler.
class Thrower : public QObject
{
public:
    std::function<void()> action;
    int handled = 0;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // Counted before the action runs, so a delivery that throws counts too: the first event
        // leaves 1 and the second 2.
        ++handled;
        if (action)
            action();
        return true;
    }
};

// Has no what() to read, so the box can only carry the general text 未知错误.
struct NotAStdException {
};

} // namespace

class TestGuard : public QObject
{
    Q_OBJECT
private slots:
    void exceptionFromAHandlerIsShown_data();
    void exceptionFromAHandlerIsShown();
    void exceptionFromAQueuedSlotIsShownAndTheLoopGoesOn();
};

void TestGuard::exceptionFromAHandlerIsShown_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("std::exception") << 0 << QStringLiteral("库存文件损坏");
    QTest::newRow("database error: its own message") << 1 << QStringLiteral("database is locked");
    QTest::newRow("anything else") << 2 << QStringLiteral("未知错误");
}

void TestGuard::exceptionFromAHandlerIsShown()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    tp::test::MsgBoxRecorder boxes;
    Thrower receiver;
    receiver.action = [kind] {
        if (kind == 0)
            throw std::runtime_error("库存文件损坏");
        if (kind == 1)
            throw tp::DbError(QStringLiteral("database is locked"), 5);
        throw NotAStdException();
    };
    QEvent ev(QEvent::User);
    // Starts as true so that the check below proves sendEvent returned false for the failed
    // delivery.
    bool delivered = true;
    try {
        delivered = QCoreApplication::sendEvent(&receiver, &ev);
    } catch (...) {
        QFAIL("the exception crossed the event loop");
    }
    QCOMPARE(receiver.handled, 1);
    QVERIFY(!delivered);
    QCOMPARE(boxes.calls().size(), 1);
    QCOMPARE(boxes.calls().first().text, text);
    QCOMPARE(boxes.calls().first().caption, tp::MsgBox::defaultCaption());
    QCOMPARE(boxes.calls().first().icon, tp::MsgIcon::Error);

    // The next event is delivered as usual.
    receiver.action = nullptr;
    QEvent next(QEvent::User);
    QVERIFY(QCoreApplication::sendEvent(&receiver, &next));
    QCOMPARE(receiver.handled, 2);
    QCOMPARE(boxes.calls().size(), 1);
}

void TestGuard::exceptionFromAQueuedSlotIsShownAndTheLoopGoesOn()
{
    tp::test::MsgBoxRecorder boxes;
    QObject context;
    bool after = false;
    QTimer::singleShot(0, &context, [] { throw std::runtime_error("打印机没有响应"); });
    // Queued behind the throwing call with the same zero delay, so the flag turns true only if the
    // loop keeps running after the exception.
    QTimer::singleShot(0, &context, [&after] { after = true; });
    QTRY_VERIFY(after);
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("打印机没有响应")});
}

int main(int argc, char** argv)
{
    // QTEST_MAIN would create a plain Qt application, so main is written out to put the guarded
    // one in place.
    tp::GuardedApplication app(argc, argv);
    TestGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_guard.moc"
