// The two SMS libraries as a host loads them: their exports, and nothing else of theirs.

#include "TestSupport.h"
#include "TextCast.h"
#include "TextSource.h"

#include <QListWidget>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <dlfcn.h>

// Loads both libraries at run time by path, as a host would, looks their functions up by name and
// calls them. The calls check behaviour, and a listing from `nm` checks that no further function
// is exported.
class TestSmsExports : public QObject
{
    Q_OBJECT

    static QString library(const char* name)
    {
        return qEnvironmentVariable("TP_BUILD_DIR") + QLatin1Char('/') + QLatin1String(name);
    }

    // The functions a library exports (defined text symbols of its dynamic table).
    static QStringList exportedFunctions(const QString& file)
    {
        QProcess nm;
        nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--defined-only"), file});
        // A failed `nm` gives a list that matches no expected one, so the comparison shows the
        // cause instead of an empty export list.
        if (!nm.waitForFinished(60000) || nm.exitCode() != 0)
            return {QStringLiteral("nm failed")};
        QStringList out;
        for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split('\n')) {
            // A line such as "0000000000001139 T DLLQueryType" splits into address, kind and name.
            // T is a global function and W a weak symbol.
            const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
            if (parts.size() == 3 && (parts[1] == "T" || parts[1] == "W"))
                out << parts[2];
        }
        out.sort();
        return out;
    }

private slots:
    void initTestCase()
    {
        // Static, so the folder lasts until the program ends. The variable is set before any
        // library is loaded, which keeps the tests off the user's own settings.
        static QTemporaryDir config;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    }

    void providerExportsItsQueries()
    {
        // RTLD_NOW resolves functions while loading, so a missing dependency shows up here and not
        // in a later call.
        void* lib = dlopen(QFile::encodeName(library("libtextsource.so")).constData(), RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(lib, dlerror());
        auto queryType = reinterpret_cast<DLLQueryTypeFunc>(dlsym(lib, "DLLQueryType"));
        auto queryData = reinterpret_cast<DLLQueryDataFunc>(dlsym(lib, "DLLQueryData"));
        QVERIFY(queryType && queryData);
        const char* names = nullptr;
        queryType(&names);
        QCOMPARE(QString::fromUtf8(names), QStringLiteral("所有会员|当天生日会员"));
        // Starts as a non-null pointer that is never followed: only a write by queryData can make
        // it null.
        TextSourceRows* rows = reinterpret_cast<TextSourceRows*>(this);
        queryData(&rows, 2); // an unknown type: no rows, no message
        QVERIFY(!rows);
        QCOMPARE(exportedFunctions(library("libtextsource.so")),
                 QStringList({"DLLQueryData", "DLLQueryType"}));
    }

    void moduleExportsItsWindows()
    {
        void* lib = dlopen(QFile::encodeName(library("libtextcast.so")).constData(), RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(lib, dlerror());
        auto showSms = reinterpret_cast<ShowSMSFormFunc>(dlsym(lib, "ShowSMSForm"));
        auto showReg = reinterpret_cast<ShowSMSFormFunc>(dlsym(lib, "ShowSMSRegForm"));
        QVERIFY(showSms && showReg);
        QCOMPARE(exportedFunctions(library("libtextcast.so")),
                 QStringList({"ShowSMSForm", "ShowSMSRegForm"}));

        QString title;
        // Registered before the call, because showReg() returns only with the window's result.
        tp::test::whenModal([&](QWidget* w) { title = w->windowTitle(); });
        QCOMPARE(showReg(), TEXTCAST_RESULT_CANCEL);
        QCOMPARE(title, QStringLiteral("短信帐号注册"));

        // The provider finds no shop beside this test program: its one message, then the window
        // with an empty list.
        QStringList seen;
        // -1 tells a list that was not found from one with no entries.
        int listed = -1;
        // The handler for the second window is set from within the first one's, so the message and
        // the window are met in that order.
        tp::test::whenModal([&](QWidget* w) {
            if (auto* box = qobject_cast<QMessageBox*>(w))
                seen << box->text();
            tp::test::whenModal([&](QWidget* window) {
                seen << window->windowTitle();
                if (auto* list = window->findChild<QListWidget*>("CheckListBox1"))
                    listed = list->count();
            });
        });
        QCOMPARE(showSms(), TEXTCAST_RESULT_CANCEL);
        QCOMPARE(seen.size(), 2);
        QVERIFY2(seen[0].contains("vtdb.mdb"), qPrintable(seen[0]));
        QCOMPARE(seen[1], QStringLiteral("VeltroTavelo短信群发系统"));
        QCOMPARE(listed, 0);
    }
};

QTEST_MAIN(TestSmsExports)
#include "test_sms_exports.moc"
