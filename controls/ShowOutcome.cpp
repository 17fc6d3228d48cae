/*
 * Presents an outcome to the user and passes its ok flag through, so a caller can show and test it
 * in one call.
 */
#include "ShowOutcome.h"

#include "MsgBox.h"

#include <QWidget>

namespace tp
{

bool showOutcome(QWidget* form, const Outcome& outcome)
{
    showMessages(form, outcome.messages);
    if (!outcome.text.isEmpty()) {
        switch (outcome.kind) {
        case MsgIcon::Information:
            MsgBox::information(form, outcome.text, outcome.caption);
            break;
        // No answer could be returned from here, so a question appears as a warning.
        case MsgIcon::Warning:
        case MsgIcon::Question:
            MsgBox::warning(form, outcome.text, outcome.caption);
            break;
        case MsgIcon::Error:
            MsgBox::error(form, outcome.text, outcome.caption);
            break;
        }
    }
    // Focus moves last, after the boxes; a null form skips it.
    if (!outcome.focus.isEmpty() && form)
        if (auto* w = form->findChild<QWidget*>(outcome.focus))
            w->setFocus(Qt::OtherFocusReason);
    return outcome.ok;
}

} // namespace tp
