#pragma once

#include <functional>

namespace tp
{

// The beep of a refused keystroke or paste. Tests replace it to count beeps.
void controlBeep();
void setControlBeepHook(std::function<void()> hook);

} // namespace tp
