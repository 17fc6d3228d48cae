/*
 * Defines the program-wide variables and their setters; resetGlobals empties the operator and the
 * lists but keeps AppPath.
 */
#include "AppGlobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString AppPath;
QString CurOperId;
QString CurOperName;
QStringList RightsList;
QStringList HotkeyList;
QVector<TCategoryRec> CategoryArray;
int CategoryCount = 0;

QString weekdayColumn(int qtDayOfWeek)
{
    // week_1 is Monday ... week_6 Saturday, week_7 Sunday: the same numbering as Qt's.
    return QStringLiteral("week_%1").arg(qtDayOfWeek);
}

namespace tp
{

void setAppPath(const QString& folder)
{
    // A relative folder is resolved against the current directory now, so a later change of
    // directory does not move AppPath.
    QString p = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    AppPath = p;
}

QString executableFolder()
{
    // Empty while no QCoreApplication exists; the Linux link to the running executable then gives
    // the folder.
    const QString dir = QCoreApplication::applicationDirPath();
    if (!dir.isEmpty())
        return dir;
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

void setCurrentOperator(const QString& operId, const QString& operName, const QStringList& rights)
{
    CurOperId = operId;
    CurOperName = operName;
    RightsList = rights;
}

void resetGlobals()
{
    CurOperId.clear();
    CurOperName.clear();
    RightsList.clear();
    HotkeyList.clear();
    CategoryArray.clear();
    CategoryCount = 0;
}

} // namespace tp
