/*
 * Steers an add-or-edit form from its first show, when it is filled, to a save, after which the
 * tag decides between clearing and closing.
 */
#include "TEditorFrm.h"

#include "ApplyRights.h"
#include "MsgBox.h"

#include <QShowEvent>

TEditorFrm::TEditorFrm(QWidget* parent) : TBaseFrm(parent) {}

bool TEditorFrm::editMode() const
{
    return tp::tagOf(this) == 1;
}

void TEditorFrm::clearInputs()
{
    ClearControls(this);
}

void TEditorFrm::finishSave(const QString& id, const QString& doneMessage)
{
    emit saved(id);
    if (!editMode()) {
        clearInputs();
        return;
    }
    if (!doneMessage.isEmpty())
        tp::MsgBox::information(this, doneMessage);
    accept();
}

void TEditorFrm::showEvent(QShowEvent* event)
{
    TBaseFrm::showEvent(event);
    // Later shows, or ones from the window system, must not refill it.
    if (!m_shown && !event->spontaneous()) {
        m_shown = true;
        FormShow();
    }
}
