// The main window's SMS command: the administrator's alone, opening the module's window.

#include "AppGlobals.h"
#include "TForm1.h"
#include "TestSupport.h"

#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

class TestMainWindowSms : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the tests. The folder is static so that it outlasts this function, and it
    // keeps per-user configuration away from the real home folder.
    void initTestCase()
    {
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }

    // The state has to be worked out again at each FormShow(), so the operator is changed before
    // each call. Operator 000 gets the command with an empty rights list, while 001 is refused
    // despite holding rights.
    void enabledForTheAdministratorAtEveryShow()
    {
        tp::test::TestProgramDir dir;
        TForm1 w;
        QAction* sms = w.command(QStringLiteral("短信群发"));
        QVERIFY(sms);
        tp::setCurrentOperator("001", "店员", {"501", "502"});
        w.FormShow();
        QVERIFY(!sms->isEnabled());
        // A shift change to the administrator shows the window again.
        tp::setCurrentOperator("000", "系统管理员", {});
        w.FormShow();
        QVERIFY(sms->isEnabled());
        QVERIFY(sms->parent() && qobject_cast<QMenu*>(sms->parent())->menuAction()->isVisible());
        tp::setCurrentOperator("002", "收银员", {});
        w.FormShow();
        QVERIFY(!sms->isEnabled());
    }

    // Nothing puts the module's library into this program folder, so triggering the command must
    // end in exactly one message naming it.
    void missingModuleGivesAMessage()
    {
        tp::test::TestProgramDir dir;
        tp::test::MsgBoxRecorder boxes;
        TForm1 w;
        tp::setCurrentOperator("000", "系统管理员", {});
        w.FormShow();
        w.command(QStringLiteral("短信群发"))->trigger();
        QCOMPARE(boxes.calls().size(), 1);
        QVERIFY2(boxes.lastText().startsWith(QStringLiteral("无法加载短信群发模块 libtextcast.so")),
                 qPrintable(boxes.lastText()));
    }

    void opensTheSendingWindow()
    {
        tp::test::TestProgramDir dir;
        const QString build = qEnvironmentVariable("TP_BUILD_DIR");
        // The libraries are linked from the build folder into the program folder, which is where
        // this test makes them available.
        for (const char* lib : {"libtextcast.so", "libtextsource.so"})
            QVERIFY(QFile::link(build + QLatin1Char('/') + QLatin1String(lib), dir.file(QLatin1String(lib))));
        TForm1 w;
        tp::setCurrentOperator("000", "系统管理员", {});
        w.FormShow();
        QStringList titles;
        // The module's recipient provider finds no shop beside this test program: its message
        // comes first, then the window.
        std::function<void(QWidget*)> step = [&](QWidget* modal) {
            titles << modal->windowTitle();
            // Arms itself again only after a message box, so the chain ends at the first other
            // window.
            if (qobject_cast<QMessageBox*>(modal))
                tp::test::whenModal(step);
        };
        // Must be armed before trigger(), which doesn't return while a modal window is open.
        tp::test::whenModal(step);
        w.command(QStringLiteral("短信群发"))->trigger();
        QVERIFY2(titles.contains(QStringLiteral("VeltroTavelo短信群发系统")), qPrintable(titles.join('|')));
    }
};

QTEST_MAIN(TestMainWindowSms)
#include "test_mainwindow_sms.moc"
