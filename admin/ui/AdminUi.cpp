/*
 * Turns an outcome into what the user sees: first its message, then the focus on the field whose
 * object name it carries, if the form has such a child.
 */
#include "AdminUi.h"

#include "MsgBox.h"

#include <QWidget>

namespace tp::admin
{
bool showResult(QWidget* form, const Outcome& outcome)
{
    if (!outcome.text.isEmpty())
        MsgBox::show(form, outcome.text, outcome.caption, outcome.kind, QMessageBox::Ok);
    if (!outcome.focus.isEmpty() && form)
        if (auto* field = form->findChild<QWidget*>(outcome.focus))
            field->setFocus();
    return outcome.ok;
}
} // namespace tp::admin
