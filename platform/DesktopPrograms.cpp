#include "DesktopPrograms.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <csignal>

namespace tp {

namespace {
QHash<QString, qint64> g_started; // kind -> pid of the program started last
}

QStringList calculatorPrograms()
{
    return {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"), QStringLiteral("galculator"),
            QStringLiteral("mate-calc"), QStringLiteral("qalculate-gtk"), QStringLiteral("xcalc")};
}

QStringList editorPrograms()
{
    return {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"), QStringLiteral("mousepad"),
            QStringLiteral("kate"), QStringLiteral("kwrite"), QStringLiteral("xed"), QStringLiteral("pluma"),
            QStringLiteral("leafpad"), QStringLiteral("xedit")};
}

bool startDesktopProgram(const QString& kind, const QStringList& candidates)
{
    const qint64 running = g_started.value(kind, 0);
    if (running > 0 && ::kill(pid_t(running), 0) == 0)
        return true;
    for (const QString& name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        if (path.isEmpty())
            continue;
        qint64 pid = 0;
        if (QProcess::startDetached(path, {}, QString(), &pid)) {
            g_started.insert(kind, pid);
            return true;
        }
    }
    return false;
}

bool openWithDesktop(const QString& fileOrUrl)
{
    const QUrl url = QFileInfo::exists(fileOrUrl) ? QUrl::fromLocalFile(fileOrUrl) : QUrl(fileOrUrl);
    return QDesktopServices::openUrl(url);
}

} // namespace tp
