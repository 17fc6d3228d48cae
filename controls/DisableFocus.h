#pragma once

#include <QLineEdit>

namespace tp {

// A display-only edit: it takes no focus and shows the arrow cursor; switching back restores
// the focus policy it had.
inline void applyDisableFocus(QLineEdit* edit, bool on, Qt::FocusPolicy& savedPolicy)
{
    if (on) {
        savedPolicy = edit->focusPolicy();
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setCursor(Qt::ArrowCursor);
    } else {
        edit->setFocusPolicy(savedPolicy);
        edit->setCursor(Qt::IBeamCursor);
    }
}

} // namespace tp
