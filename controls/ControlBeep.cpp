/*
 * Sounds the application beep, or runs the hook instead when one is set.
 */
#include "ControlBeep.h"

#include <QApplication>

namespace tp
{

namespace
{
std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void controlBeep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

void setControlBeepHook(std::function<void()> hook)
{
    // An empty function brings the application beep back.
    beepHook() = std::move(hook);
}

} // namespace tp
