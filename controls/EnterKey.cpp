/*
 * Decides from a dynamic property and the input hints whether a control handles Enter itself.
 */
#include "EnterKey.h"

#include <QVariant>
#include <QWidget>

namespace tp
{

namespace
{

constexpr char kTakesEnter[] = "tp_takesEnter";

bool multiLine(const QWidget* w)
{
    return w && w->inputMethodHints().testFlag(Qt::ImhMultiLine);
}

} // namespace

void setTakesEnter(QWidget* control, bool takes)
{
    control->setProperty(kTakesEnter, takes);
}

bool takesEnter(const QWidget* control)
{
    if (!control)
        return false;
    // The parent is checked because focus may be on the viewport inside a multi-line input.
    return control->property(kTakesEnter).toBool() || multiLine(control) ||
           multiLine(control->parentWidget());
}

} // namespace tp
