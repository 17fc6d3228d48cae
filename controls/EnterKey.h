#pragma once

class QWidget;

namespace tp
{

// A control that takes Enter itself (a number edit that Enter completes) says so with this
// property; the dialog base then leaves Enter to it and clicks no default button.
void setTakesEnter(QWidget* control, bool takes = true);

// True when the focused control takes Enter: it says so (setTakesEnter), or it is a
// multi-line input (Qt::ImhMultiLine: Enter starts a new line), or the viewport of one.
bool takesEnter(const QWidget* control);

} // namespace tp
