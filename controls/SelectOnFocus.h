#pragma once

namespace tp
{

// Every line edit of the program selects its whole text when it gets the focus from the
// keyboard (Tab, a shortcut) or from code (setFocus), so what is typed or scanned next
// replaces it. A click places the caret instead, and a window that comes back to the
// front leaves the selection as it was. The currency and number edits keep their own
// AutoSelect rule. Installed once on the application; further calls do nothing.
void installSelectOnFocus();

} // namespace tp
