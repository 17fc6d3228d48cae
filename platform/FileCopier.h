#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tp
{

// Answers empty when the copy at `path` is good, else why it is not.
using CopyCheck = std::function<QString(const QString& path)>;

// Copies a file with a progress window: into a temporary file beside the destination
// with the source's permission bits, every write checked, synced to disk, checked by
// `check` when one is given, then renamed over the destination, so a failed copy never
// leaves a half-written file in its place or anywhere else. Mode 0 backs up, 1 restores
// (shown in the window only). Answers whether the copy succeeded; `error` receives the
// reason when it did not.
bool PluginFormShow(QWidget* owner, const QString& message, const QString& source, const QString& destination,
                    int mode, QString* error = nullptr, const CopyCheck& check = {});

// Whether a copy shows its progress window: it does unless turned off (a program driven
// without anyone watching, such as the tests, turns it off).
void setCopyProgressShown(bool shown);

// Backs up a database file to `target`: refused when the file fails the database check
// (a damaged file is never copied over a good backup); the copy is kept only when it is
// complete, synced, opens with the key and passes the check, and has the file's mode.
bool backupDatabaseFile(QWidget* owner, const QString& source, const QString& key, const QString& target,
                        QString* error = nullptr);

} // namespace tp
