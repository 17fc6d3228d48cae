#pragma once

#include <QAbstractButton>
#include <QSignalBlocker>

namespace tp
{

// A check box that stands for a stored value: `store(checked)` writes the box's new state.
// When that raises (the file cannot be written), the box goes back to `before` without a
// click, so it never shows what the file does not hold, and the error goes on to be shown.
template <typename Store> void storeCheckState(QAbstractButton* box, bool before, Store&& store)
{
    try {
        store(box->isChecked());
    } catch (...) {
        const QSignalBlocker blocker(box);
        box->setChecked(before);
        throw;
    }
}

} // namespace tp
