#pragma once

#include <QString>

namespace tp
{

// Creates a new shop in a program folder: data/vtdb.mdb at the current schema version
// with its seed rows, and setup.ini holding a fresh random database password (mode 0600).
// Existing files are never touched; answers true when a new database was made.
bool installShop(const QString& programFolder);

// Writes hotkey.dat with the hotkey dialog's initial keys where the program folder has none,
// so the cashier's function keys work before anyone saved that dialog. Answers true when it
// wrote the file; an existing file is never touched.
bool installHotkeys(const QString& programFolder);

// A random password for a new database.
QString newDatabasePassword();

} // namespace tp
