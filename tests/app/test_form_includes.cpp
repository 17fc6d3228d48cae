// No window drives another window's insides: the form files (every <folder>/ui/ file and app/)
// never include each other in a ring. A form file is a header and its source together, so a
// page whose header names its dialog and a dialog whose source names the page form a ring.
// And the windows read the settings, the operator and the rights through the shop context:
// the process-wide objects behind it are named only in core/ and the start-up (app/).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <functional>

namespace
{

// Form files by their path without extension ("pos/ui/TPosSaleFrame"), each with the form
// files it includes.
using IncludeGraph = QHash<QString, QSet<QString>>;

QStringList formFolders(const QString& root)
{
    QStringList folders{QStringLiteral("app")};
    const QDir dir(root);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (sub.startsWith(QLatin1String("build")) || sub == QLatin1String("tests"))
            continue;
        // Sub-projects keep their windows one level further down (sms/textcast/ui).
        QDirIterator it(dir.filePath(sub), {QStringLiteral("ui")}, QDir::Dirs, QDirIterator::Subdirectories);
        while (it.hasNext())
            folders << dir.relativeFilePath(it.next());
    }
    return folders;
}

IncludeGraph formIncludes(const QString& root)
{
    const QDir dir(root);
    QHash<QString, QString> units;        // relative file path -> form file
    QHash<QString, QStringList> byHeader; // header name -> form files declaring it
    for (const QString& folder : formFolders(root)) {
        const QDir d(dir.filePath(folder));
        for (const QFileInfo& fi :
             d.entryInfoList({QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files)) {
            const QString unit = folder + QLatin1Char('/') + fi.completeBaseName();
            units.insert(folder + QLatin1Char('/') + fi.fileName(), unit);
            if (fi.suffix() == QLatin1String("h"))
                byHeader[fi.fileName()] << unit;
        }
    }
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*\"([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    IncludeGraph graph;
    for (auto it = units.cbegin(); it != units.cend(); ++it) {
        QFile f(dir.filePath(it.key()));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QSet<QString>& out = graph[it.value()];
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString header = QFileInfo(m.next().captured(1)).fileName();
            for (const QString& target : byHeader.value(header))
                if (target != it.value())
                    out << target;
        }
    }
    return graph;
}

// Every ring of the graph, as the form files along it (the first one repeated at the end).
QStringList rings(const IncludeGraph& graph)
{
    QStringList found;
    QHash<QString, int> state; // 1 on the path, 2 done
    QStringList path;
    std::function<void(const QString&)> visit = [&](const QString& node) {
        state[node] = 1;
        path << node;
        QStringList next(graph.value(node).cbegin(), graph.value(node).cend());
        std::sort(next.begin(), next.end());
        for (const QString& n : next) {
            if (state.value(n) == 1)
                found << (path.mid(path.indexOf(n)) << n).join(QStringLiteral(" -> "));
            else if (state.value(n) == 0)
                visit(n);
        }
        path.removeLast();
        state[node] = 2;
    };
    QStringList nodes = graph.keys();
    std::sort(nodes.begin(), nodes.end());
    for (const QString& n : nodes)
        if (state.value(n) == 0)
            visit(n);
    return found;
}

void writeFile(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

class TestFormIncludes : public QObject
{
    Q_OBJECT
private slots:
    void ringThroughASourceIsFound();
    void formFilesIncludeNoRing();
    void processGlobalsOnlyInCoreAndStartUp();
};

void TestFormIncludes::ringThroughASourceIsFound()
{
    QTemporaryDir tmp;
    const QString root = tmp.path();
    writeFile(root + "/pos/ui/Page.h", "#pragma once\n#include \"Dialog.h\"\n#include \"Logic.h\"\n");
    writeFile(root + "/pos/ui/Page.cpp", "#include \"Page.h\"\n");
    writeFile(root + "/pos/ui/Dialog.h", "#pragma once\n");
    writeFile(root + "/pos/ui/Dialog.cpp", "#include \"Dialog.h\"\n#include \"Logic.h\"\n");
    writeFile(root + "/pos/Logic.h", "#pragma once\n");
    writeFile(root + "/app/Main.cpp", "#include \"Page.h\"\n#include \"Dialog.h\"\n");
    QCOMPARE(rings(formIncludes(root)), QStringList());

    // the dialog's source reaching back into the page closes a ring
    writeFile(root + "/pos/ui/Dialog.cpp", "#include \"Dialog.h\"\n#  include \"../ui/Page.h\"\n");
    QCOMPARE(rings(formIncludes(root)), QStringList{"pos/ui/Dialog -> pos/ui/Page -> pos/ui/Dialog"});

    // as does a longer ring over app/
    writeFile(root + "/app/Main.h", "#pragma once\n");
    writeFile(root + "/pos/ui/Dialog.cpp", "#include \"Main.h\"\n");
    writeFile(root + "/app/Main.cpp", "#include \"Page.h\"\n");
    QCOMPARE(rings(formIncludes(root)), QStringList{"app/Main -> pos/ui/Page -> pos/ui/Dialog -> app/Main"});
}

void TestFormIncludes::formFilesIncludeNoRing()
{
    const QString root = qEnvironmentVariable("TP_SOURCE_DIR");
    QVERIFY(QFileInfo(root + "/app/TForm1.h").exists());
    const IncludeGraph graph = formIncludes(root);
    QVERIFY(graph.contains(QStringLiteral("pos/ui/TPosSaleFrame")));
    const QStringList found = rings(graph);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

void TestFormIncludes::processGlobalsOnlyInCoreAndStartUp()
{
    const QDir root(qEnvironmentVariable("TP_SOURCE_DIR"));
    static const QRegularExpression global(QStringLiteral("\\b(SysSet|CurOperId|CurOperName|RightsList)\\b"));
    const QStringList own{QStringLiteral("core"), QStringLiteral("app"), QStringLiteral("tests"),
                          QStringLiteral("bench")};
    QStringList found;
    int files = 0;
    for (const QString& sub : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (own.contains(sub) || sub.startsWith(QLatin1String("build")))
            continue;
        QDirIterator it(root.filePath(sub), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            ++files;
            const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
            for (int i = 0; i < lines.size(); ++i)
                if (global.match(lines[i]).hasMatch())
                    found << QStringLiteral("%1:%2: %3")
                                 .arg(root.relativeFilePath(f.fileName()))
                                 .arg(i + 1)
                                 .arg(lines[i].trimmed());
        }
    }
    QVERIFY(files > 100);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestFormIncludes)
#include "test_form_includes.moc"
