#pragma once

#include <QString>

class QWidget;

namespace tp {

// Copies a file with a progress window: into a temporary file beside the destination,
// flushed to disk, then renamed over the destination, so a failed copy never leaves a
// half-written file in its place. Mode 0 backs up, 1 restores (shown in the window only).
// Answers whether the copy succeeded; `error` receives the reason when it did not.
bool PluginFormShow(QWidget* owner, const QString& message, const QString& source, const QString& destination,
                    int mode, QString* error = nullptr);

} // namespace tp
