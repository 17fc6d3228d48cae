#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tp
{

// Starts the first of the named programs found on the PATH, detached and without a shell.
// A program this process already started and that still runs is not started again.
// Answers false when none of them is installed.
bool startDesktopProgram(const QString& kind, const QStringList& candidates);

// Calculator and text editor of the desktop.
QStringList calculatorPrograms();
QStringList editorPrograms();

// Opens a file or a web address with the desktop's handler.
bool openWithDesktop(const QString& fileOrUrl);

} // namespace tp
