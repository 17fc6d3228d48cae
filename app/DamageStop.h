#pragma once

#include <QString>

class QWidget;

namespace tp
{

// The start-up damage check reads the database file beside the running program. These end
// the program when the file turns out damaged, whatever window is open.

// Answers the data module's background check (if any) once it is there: a pass runs the
// start-up repairs that waited for it, a damaged file stops the program. Also stops it when a
// statement meets a damaged page of the database file before that.
void watchDamageCheck();

// The file is damaged: once the connection is out of its transaction (a sale being settled
// finishes or rolls back first), closes it for good, shows the damage message and ends every
// event loop (before the main window's, every dialog shown), so the program leaves with exit
// code 1 from whatever window is open.
void stopForDamagedDatabase(const QString& detail);

// Whether stopForDamagedDatabase() has stopped the program.
bool stoppedForDamage();

// Waits for the check's answer, with a progress note over `over` while it has not come.
// True when the file passed (or was checked before the start went on).
bool waitForDamageCheck(QWidget* over);

// QApplication::exec() for the main window; a stop ends it with 1.
int runMainLoop();

// Forgets a stop (tests run several starts in one process).
void resetDamageStop();

} // namespace tp
