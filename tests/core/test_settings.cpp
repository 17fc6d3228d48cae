/*
 * Checks how program settings are read from and written to setup.ini, and how the underlying
 * IniFile treats case, encoding and oversized files. Each test starts with an empty
 * TestProgramDir, which must be created before TSysSetCls is used because the settings object is
 * given no path. Tests write raw bytes, load them, and compare fields; after a save they look at
 * the file again through a new object, IniFile or its bytes.
 */
#include "AppGlobals.h"
#include "IniFile.h"
#include "TSysSetCls.h"
#include "TestSupport.h"
#include "TextCodec.h"

#include <QFile>
#include <QtTest>

using namespace tp;

namespace
{
// No text mode is used, so CRLF line ends stay visible to the checks. A file that cannot be opened
// gives an empty array.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
// Replaces any earlier content. The bytes are written as given, so each test chooses its own line
// ends and encoding.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWithoutFile();
    void valueForms();
    void roundTripKeepsOtherKeysAndLines();
    void iniKeysIgnoreCaseAndReadGbk();
    void writeToReadOnlyFolderRaises();
    void numbersThatAreNoNumbersReadAsDefaults_data();
    void numbersThatAreNoNumbersReadAsDefaults();
    void aFileFarTooLargeIsRefusedByName();
};

void TestSettings::defaultsWithoutFile()
{
    test::TestProgramDir dir(test::TestProgramDir::Empty);
    TSysSetCls s;
    s.LoadSettings();
    QCOMPARE(s.iXSW, 2);
    QVERIFY(s.bRunRemind);
    QVERIFY(!s.bzerosale);
    QCOMPARE(s.dMoneyDZ, 5.0);
    QCOMPARE(s.dCZJFMoney, 10.0);
    QCOMPARE(s.iIntro, 10);
    QCOMPARE(s.sBackPath, dir.path() + "backup");
    QCOMPARE(s.sSmallFooter, QStringLiteral("谢谢惠顾！请当面点清钱物并保留此单作为退换货依据。"));
    // Loading alone must not create the file.
    QVERIFY(!QFile::exists(dir.file("setup.ini")));
}

void TestSettings::valueForms()
{
    test::TestProgramDir dir(test::TestProgramDir::Empty);
    writeAll(dir.file("setup.ini"),
             "[setup]\nbzerosale=yes\nbQKSale=2\niXSW=abc\ndMoneyDZ=2.5\nbRunRemind=0\n");
    TSysSetCls s;
    s.LoadSettings();
    QVERIFY(!s.bzerosale); // not an integer: the default
    QVERIFY(s.bQKSale);    // any non-zero integer is true
    // The unreadable abc costs only its own key, which falls back to 2; dMoneyDZ in the same file
    // is still read as 2.5.
    QCOMPARE(s.iXSW, 2);
    QCOMPARE(s.dMoneyDZ, 2.5);
    // The default is true, so this shows that a stored 0 overrides it.
    QVERIFY(!s.bRunRemind);
}

void TestSettings::roundTripKeepsOtherKeysAndLines()
{
    test::TestProgramDir dir(test::TestProgramDir::Empty);
    // The comment line, the extra keys and the [other] section are there to survive a save that
    // changes different settings.
    writeAll(
        dir.file("setup.ini"),
        "; shop settings\r\n[setup]\r\ndbpsw=secret\r\nSelGoods=1\r\ngetallhung=1\r\n\r\n[other]\r\nx=1\r\n");
    TSysSetCls s;
    s.LoadSettings();
    s.dMoneyDZ = 2.5;
    s.iXSW = 3;
    s.sSmallTitle = QStringLiteral("小店/欢迎光临");
    s.SaveSettings();
    // A second object is loaded so that the values must come from the file and not from the memory
    // of the first.
    TSysSetCls t;
    t.LoadSettings();
    QCOMPARE(t.dMoneyDZ, 2.5);
    QCOMPARE(t.iXSW, 3);
    QCOMPARE(t.sSmallTitle, QStringLiteral("小店/欢迎光临"));
    IniFile ini(dir.file("setup.ini"));
    QCOMPARE(ini.readString("setup", "dbpsw", ""), QStringLiteral("secret"));
    QCOMPARE(ini.readString("setup", "SelGoods", ""), QStringLiteral("1"));
    QCOMPARE(ini.readString("setup", "getallhung", ""), QStringLiteral("1"));
    QCOMPARE(ini.readString("other", "x", ""), QStringLiteral("1"));
    // Reading through IniFile would hide comments and line ends, so the raw bytes are checked as
    // well.
    const QByteArray text = readAll(dir.file("setup.ini"));
    QVERIFY(text.startsWith("; shop settings"));
    QVERIFY(text.contains("dMoneyDZ=2.5\r\n"));
    // This key was not in the file before: saving also writes settings that still have their
    // default, with false stored as 0.
    QVERIFY(text.contains("bzerosale=0\r\n"));
}

void TestSettings::iniKeysIgnoreCaseAndReadGbk()
{
    test::TestProgramDir dir(test::TestProgramDir::Empty);
    writeAll(dir.file("a.ini"), "[SETUP]\r\nSSMALLTITLE=" + toGbk(QStringLiteral("百货商店")) + "\r\n");
    IniFile ini(dir.file("a.ini"));
    QCOMPARE(ini.readString("setup", "sSmallTitle", ""), QStringLiteral("百货商店"));
    // The spelling differs from the file in both section and key. The write must replace the
    // existing line, so the section still has one key, and the header keeps its own spelling.
    ini.writeString("Setup", "ssmalltitle", QStringLiteral("新店"));
    QCOMPARE(ini.readSection("setup").size(), 1);
    QCOMPARE(ini.readString("setup", "sSmallTitle", ""), QStringLiteral("新店"));
    QVERIFY(readAll(dir.file("a.ini")).contains("[SETUP]"));
}

void TestSettings::writeToReadOnlyFolderRaises()
{
    // Permission bits do not stop root, so the save would succeed and the expected exception would
    // not come.
    if (geteuid() == 0)
        QSKIP("root writes to read-only folders");
    test::TestProgramDir dir(test::TestProgramDir::Empty);
    // Read and execute let the owner list and enter the folder, but no file can be created in it.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TSysSetCls s;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, s.SaveSettings());
    // Write permission is needed again before entries in the folder can be deleted.
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestSettings::numbersThatAreNoNumbersReadAsDefaults_data()
{
    // The list mixes spellings of non-finite values with numbers beyond the range of a double.
    // Each text also serves as its row name.
    QTest::addColumn<QByteArray>("value");
    for (const char* v : {"nan", "NaN", "inf", "-inf", "1e999", "-1e400"})
        QTest::newRow(v) << QByteArray(v);
}

void TestSettings::numbersThatAreNoNumbersReadAsDefaults()
{
    QFETCH(QByteArray, value);
    test::TestProgramDir dir(test::TestProgramDir::Empty);
    // Two keys with different defaults, 1 and 5, show that each falls back to its own default and
    // not to a shared value such as 0.
    writeAll(dir.file("setup.ini"), "[setup]\ndZKMoneyJF=" + value + "\ndMoneyDZ=" + value + "\n");
    TSysSetCls s;
    s.LoadSettings();
    QCOMPARE(s.dZKMoneyJF, 1.0);
    QCOMPARE(s.dMoneyDZ, 5.0);
}

// A settings file is a few kilobytes: a file of megabytes (a damaged disk, a wrong copy) is
// refused at once with its name, never read line by line for minutes.
void TestSettings::aFileFarTooLargeIsRefusedByName()
{
    test::TestProgramDir dir(test::TestProgramDir::Empty);
    writeAll(dir.file("setup.ini"), "[setup]\ndbpsw=" + QByteArray(8 * 1024 * 1024, 'x') + "\n");
    QString why;
    try {
        // Construction and reading are both inside the try, so the refusal may come from either
        // one.
        IniFile(dir.file("setup.ini")).readString("setup", "dbpsw", QString());
    } catch (const std::exception& e) {
        why = QString::fromUtf8(e.what());
    }
    // If nothing was thrown, the text is still empty and the check fails. Cutting it to 200
    // characters keeps a failure report short even if the message held file content.
    QVERIFY2(why.contains(dir.file("setup.ini")), qPrintable(why.left(200)));
}

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
