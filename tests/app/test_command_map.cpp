/*
 * Checks the command table against itself and against the text of the source tree; no window is
 * opened here. sourceFile reads below the directory named by TP_SOURCE_DIR, so the tests judge the
 * files as they stand on disk. One test compares the table's markdown with the copy kept in a
 * document, one looks for gaps and clashes between rows, and one searches sources for ids and
 * class names that belong in the table.
 */
#include "CommandTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace tp;

namespace
{

// A file that cannot be opened and an empty file both give an empty string, so callers treat empty
// as missing.
QString sourceFile(const QString& rel)
{
    QFile f(qEnvironmentVariable("TP_SOURCE_DIR") + QLatin1Char('/') + rel);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

class TestCommandMap : public QObject
{
    Q_OBJECT
private slots:
    void committedMapIsTheTables();
    void tableIsWhole();
    void rightsAndWindowsAreNamedInTheTableAlone();
};

// CONTRIBUTING.md carries the map scripts/command-map.sh makes of the table.
void TestCommandMap::committedMapIsTheTables()
{
    const QString doc = sourceFile(QStringLiteral("CONTRIBUTING.md"));
    const QString begin = QStringLiteral("<!-- command-map:begin -->\n");
    const QString end = QStringLiteral("<!-- command-map:end -->");
    const qsizetype from = doc.indexOf(begin);
    const qsizetype to = doc.indexOf(end);
    // A missing end marker gives to = -1 and fails here like a reversed pair, so the length taken
    // below cannot be negative.
    QVERIFY2(from >= 0 && to > from, "CONTRIBUTING.md has no command-map markers");
    // The begin marker is 27 characters with its newline: found at 100, with the end at 500, it
    // gives mid(127, 373). The comparison is exact, blanks and line ends included.
    const QString committed = doc.mid(from + begin.size(), to - from - begin.size());
    QVERIFY2(committed == commandMapMarkdown(),
             "the command map differs from the table: run scripts/command-map.sh");
}

// Each command shows somewhere and opens something; no two share a control; each logic file exists.
void TestCommandMap::tableIsWhole()
{
    // One set holds the keys of menus, pages and the bar; the leading word keeps "menu 2 3" apart
    // from "place 2 3".
    QSet<QString> places;
    for (const Command& c : commands()) {
        const QString caption = QString::fromUtf8(c.caption);
        QVERIFY2(c.menu != Menu::None || c.button || c.barButton, qPrintable(caption));
        QVERIFY2(c.open || c.shows != Page::None, qPrintable(caption));
        QVERIFY2(!c.menuClicksButton || (c.button && c.menu != Menu::None), qPrintable(caption));
        QVERIFY2(c.window && c.logic, qPrintable(caption));
        const QString logic = QString::fromUtf8(c.logic);
        // Only a text with a slash is taken as a path and looked up; other text just has to be
        // there.
        if (logic.contains(QLatin1Char('/')))
            QVERIFY2(!sourceFile(logic).isEmpty(), qPrintable(logic));
        if (c.menu != Menu::None) {
            const QString at = QStringLiteral("menu %1 %2").arg(int(c.menu)).arg(c.menuPlace);
            QVERIFY2(!places.contains(at), qPrintable(caption));
            places << at;
        }
        if (c.button) {
            const QString at = QStringLiteral("page %1 %2").arg(int(c.page)).arg(QLatin1String(c.button));
            // A page button claims two keys, its name and its position, so two differently named
            // buttons in one position also clash.
            const QString slot = QStringLiteral("place %1 %2").arg(int(c.page)).arg(c.pagePlace);
            QVERIFY2(!places.contains(at) && !places.contains(slot), qPrintable(caption));
            places << at << slot;
        }
        if (c.barButton) {
            const QString at = QStringLiteral("bar %1").arg(QLatin1String(c.barButton));
            QVERIFY2(!places.contains(at), qPrintable(caption));
            places << at;
        }
    }
}

// The main window, its pages and the rights routine name no command's right id and open no
// command's window themselves: both come from the table.
void TestCommandMap::rightsAndWindowsAreNamedInTheTableAlone()
{
    const QStringList files = {
        QStringLiteral("app/TForm1.cpp"),
        QStringLiteral("app/TForm1.h"),
        QStringLiteral("controls/ApplyRights.cpp"),
        QStringLiteral("controls/TBaseFrame.cpp"),
        QStringLiteral("business/ui/TDayToDayFrame.cpp"),
        QStringLiteral("business/ui/TStatisticalFrame.cpp"),
        QStringLiteral("goods/ui/TGoodsMngFrame.cpp"),
        QStringLiteral("members/ui/TClientMngFrame.cpp"),
    };
    // Names with a namespace or a bracketed suffix do not match and are not searched for.
    const QRegularExpression bareClass(QStringLiteral("^T\\w+$"));
    // Sizes and places in pixels are no right ids (a bar button is 103 pixels wide).
    const QRegularExpression pixels(QStringLiteral("^.*(Size|Geometry|resize)\\(.*$"),
                                    QRegularExpression::MultilineOption);
    for (const QString& file : files) {
        QString text = sourceFile(file);
        // An empty text would pass the searches below, so a moved or renamed file has to stop the
        // test here.
        QVERIFY2(!text.isEmpty(), qPrintable(file));
        text.remove(pixels);
        for (const Command& c : commands()) {
            // The word boundaries keep 50 from matching inside 501. The search runs over raw text,
            // so an id in a comment or a string counts too.
            if (c.right > 0)
                QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(c.right))),
                         qPrintable(file + QStringLiteral(": ") + QString::number(c.right)));
            const QString window = QString::fromUtf8(c.window);
            if (bareClass.match(window).hasMatch())
                QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(window))),
                         qPrintable(file + QStringLiteral(": ") + window));
        }
    }
}

QTEST_MAIN(TestCommandMap)
#include "test_command_map.moc"
