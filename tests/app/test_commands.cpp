/*
 * Fires the commands of the table through each control the table gives them, in a shown main
 * window, and compares what opens with the row; then it checks which controls stay enabled under
 * given rights. placesOf turns a row into controls with a way to fire them, and windowName spells
 * a modal window as the table does. The operator id and the rights list are process-wide, so the
 * pass with full rights comes first and the rights are cut down afterwards.
 */
#include "AppGlobals.h"
#include "ApplyRights.h"
#include "CommandTable.h"
#include "Dialogs.h"
#include "MsgBox.h"
#include "Schema.h"
#include "TForm1.h"
#include "TSysSetCls.h"
#include "TestSupport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

using namespace tp;

namespace
{

// Where a command shows: the control and how it is fired.
struct Place {
    QString name;
    // Stays null when the lookup found nothing; the test checks it before it calls enabled() or
    // fire, which both need a real control.
    QObject* control = nullptr;
    std::function<void()> fire;
    bool enabled() const
    {
        // A QAction is no QWidget, so it needs its own branch; anything else stored here must be a
        // widget.
        if (auto* a = qobject_cast<QAction*>(control))
            return a->isEnabled();
        return static_cast<QWidget*>(control)->isEnabled();
    }
};

// Title and caption must match exactly, and submenus are not entered. A null result means the
// table and the menu bar disagree.
QAction* menuCommand(TForm1& w, Menu menu, const QString& caption)
{
    for (QAction* m : w.menuBar()->actions())
        if (m->text() == menuTitle(menu) && m->menu())
            for (QAction* a : m->menu()->actions())
                if (a->text() == caption)
                    return a;
    return nullptr;
}

QList<Place> placesOf(TForm1& w, const Command& c)
{
    const QString caption = QString::fromUtf8(c.caption);
    QList<Place> out;
    if (c.menu != Menu::None) {
        QAction* a = menuCommand(w, c.menu, caption);
        // The place is added even when the action is null, so that the test can fail with the name
        // of the missing control.
        out << Place{QStringLiteral("menu ") + caption, a, [a] { a->trigger(); }};
    }
    if (c.button) {
        // The table's Page and TForm1::Page are matched by number, so the values of the two enums
        // must stay in step.
        QWidget* frame = w.pageFrame(TForm1::Page(c.page));
        auto* b = frame->findChild<QToolButton*>(QLatin1String(c.button));
        out << Place{frame->objectName() + QLatin1Char('.') + QLatin1String(c.button), b,
                     [b] { b->click(); }};
    }
    if (c.barButton) {
        QToolButton* b = test::mainPageButton(&w, c.barButton);
        out << Place{QStringLiteral("bar ") + QLatin1String(c.barButton), b, [b] { b->click(); }};
    }
    return out;
}

// The window a modal widget is, as the command table names it.
QString windowName(const QWidget* d)
{
    const QString cls = QLatin1String(d->metaObject()->className());
    // The object name is added for this one class, so that lists sharing it can be told apart;
    // other windows go by class name alone.
    return cls == QLatin1String("tp::QueryListFrm")
               ? cls + QStringLiteral(" (") + d->objectName() + QLatin1Char(')')
               : cls;
}

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    void everyCommandOpensItsWindowAndFollowsItsRight();
};

void TestCommands::everyCommandOpensItsWindowAndFollowsItsRight()
{
    test::TestProgramDir dir;
    // No desktop programs: the calculator, the editor and the browser are not there.
    QTemporaryDir noPrograms;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", noPrograms.path().toLocal8Bit());
    // A failing QVERIFY returns from the test at once; the guard puts PATH back then too, and does
    // so before the temporary directory is removed.
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    CurOperId = QStringLiteral("000");
    // With the whole list of ids, operator "000" must find each control enabled in the first pass.
    RightsList = Schema::rightIds();
    if (SysSet)
        SysSet->bRunRemind = false;
    test::MsgBoxRecorder boxes;
    test::DialogScript dialogs;
    TForm1 w;
    w.show();

    // What the commands that open no window of their own show instead.
    const QHash<QString, QString> messages = {
        {QStringLiteral("操作员交班"), QStringLiteral("确定交班吗？")},
        {QStringLiteral("计算器"), QStringLiteral("没有找到计算器程序！")},
        {QStringLiteral("记事本"), QStringLiteral("没有找到记事本程序！")},
        {QStringLiteral("短信群发"), QStringLiteral("libtextcast.so")},
        {QStringLiteral("系统帮助"), QStringLiteral("help.chm")},
        {QStringLiteral("软件主页"), QStringLiteral("https://")},
    };

    int places = 0;
    for (const Command& c : commands()) {
        const QString caption = QString::fromUtf8(c.caption);
        const QList<Place> where = placesOf(w, c);
        QVERIFY2(!where.isEmpty(), qPrintable(caption));
        for (const Place& p : where) {
            QVERIFY2(p.control, qPrintable(p.name));
            QVERIFY2(p.enabled(), qPrintable(p.name));
            // Counts controls, not commands: a row with a menu entry, a page button and a bar
            // button adds 3.
            ++places;
            boxes.clear();
            dialogs.clear();
            if (c.shows != Page::None) {
                // Starting from a fixed page keeps a page left open by the previous command from
                // passing as this one's result.
                w.showPage(TForm1::PosPage);
                p.fire();
                QCOMPARE(int(w.currentPage()), int(c.shows));
            } else if (caption == QStringLiteral("退出系统")) {
                p.fire();
                QVERIFY(!w.isVisible());
                // Leaving hides the window, and the commands still to come need it shown again.
                w.show();
            } else if (caption == QStringLiteral("SQL命令执行")) {
                p.fire(); // the password asked is cancelled
                QCOMPARE(dialogs.calls(DialogKind::Input).size(), 1);
                QCOMPARE(dialogs.calls().first().caption, caption);
            } else if (messages.contains(caption)) {
                // Answering No ends the command at its question, so the operator stays the same
                // for the rest of the loop.
                if (caption == QStringLiteral("操作员交班"))
                    boxes.setNextAnswer(QMessageBox::No);
                p.fire();
                // The expected value is only a part of the message, such as a file name.
                QVERIFY2(boxes.lastText().contains(messages.value(caption)),
                         qPrintable(p.name + QStringLiteral(": ") + boxes.lastText()));
                QVERIFY(w.isVisible());
            } else {
                QString opened;
                QWidget* owner = nullptr;
                // Set up before fire(), which does not return while a modal window runs. Name and
                // owner are copied inside the callback, as the window may be gone afterwards; if
                // none came up, opened stays empty.
                test::whenModal([&](QWidget* d) {
                    opened = windowName(d);
                    // window() climbs to the top-level window, so a dialog whose parent is a page
                    // still counts as owned by the main window.
                    owner = d->parentWidget() ? d->parentWidget()->window() : nullptr;
                });
                p.fire();
                QVERIFY2(opened == QLatin1String(c.window),
                         qPrintable(p.name + QStringLiteral(" opened \"") + opened + QStringLiteral("\"")));
                QCOMPARE(owner, static_cast<QWidget*>(&w));
            }
        }
    }
    // Every menu command, page button and bar button is a command of the table.
    int controls = 0;
    for (QAction* m : w.menuBar()->actions())
        for (QAction* a : m->menu()->actions())
            controls += a->isSeparator() ? 0 : 1;
    // PosPage is not in this list, so its tool buttons are not counted; a new page with command
    // buttons has to be added here.
    for (TForm1::Page page :
         {TForm1::DayToDayPage, TForm1::ClientPage, TForm1::GoodsPage, TForm1::StatisticalPage})
        controls += w.pageFrame(page)->findChildren<QToolButton*>().size();
    controls += w.findChild<QWidget*>(QStringLiteral("pnlPageButtons"))->findChildren<QToolButton*>().size();
    QCOMPARE(controls, places);

    // Rights: without any, only the commands without a right id stay; with one, its commands.
    CurOperId = QStringLiteral("007");
    RightsList.clear();
    w.FormShow();
    for (const Command& c : commands())
        for (const Place& p : placesOf(w, c))
            QVERIFY2(p.enabled() == (c.right == 0 && !c.administratorOnly), qPrintable(p.name));
    for (const Command& c : commands()) {
        if (c.right == 0)
            continue;
        // The list holds this one id only, so a command that needs a second right as well would
        // fail here.
        RightsList = QStringList{QString::number(c.right)};
        ApplyRights(&w);
        for (const Place& p : placesOf(w, c))
            QVERIFY2(p.enabled(), qPrintable(p.name));
    }
}

QTEST_MAIN(TestCommands)
#include "test_commands.moc"
