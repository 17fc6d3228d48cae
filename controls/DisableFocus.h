#pragma once

#include <QLineEdit>

namespace tp
{

// A display-only edit: it takes no focus, shows the arrow cursor and ignores the mouse (no
// selecting, no pop-up menu to paste from); switching back restores the focus policy it had.
void applyDisableFocus(QLineEdit* edit, bool on, Qt::FocusPolicy& savedPolicy);

} // namespace tp
