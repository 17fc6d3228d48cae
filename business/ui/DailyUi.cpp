/*
 * Shows the message before moving the focus, so the field has it once the box is closed; an empty
 * text skips either step.
 */
#include "DailyUi.h"

#include "MsgBox.h"

#include <QWidget>

namespace tp::business::ui
{

bool showDailyOutcome(QWidget* form, const tp::Outcome& outcome)
{
    if (!outcome.text.isEmpty())
        tp::MsgBox::show(form, outcome.text, outcome.caption, outcome.kind, QMessageBox::Ok);
    if (!outcome.focus.isEmpty())
        if (auto* w = form->findChild<QWidget*>(outcome.focus))
            w->setFocus();
    return outcome.ok;
}

} // namespace tp::business::ui
