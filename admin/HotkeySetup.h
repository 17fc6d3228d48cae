#pragma once

#include "Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace tp::admin
{

// The keys the hotkey dialog shows, in the order of its controls (hotkeySlots() of
// core/VirtualKeys), from the hotkey list's "value=action" lines: for each line, the action
// stored for its value (that of the first line with the value) gives its key to the control
// of that action; controls no line names keep their initial key. A line whose action is not
// a whole number, or whose value is not one while its action is 0 to 9, is refused with the
// line named (the dialog then does not open).
Outcome assignHotkeys(const QStringList& hotkeyList, QList<int>& values);

// A hotkey value as the dialog shows it, in the words printed on the keys and the program's
// own ("Ctrl+F5", "小键盘 -", "空格", "↑"); "无" for 0, the number for a value without a key.
QString hotkeyText(int value);

// Writes hotkey.dat (one line per control, in control order) in one replacement of the
// file; raises tp::FileWriteError with the reason when it cannot.
void saveHotkeys(const QString& path, const QList<int>& values);

} // namespace tp::admin
