#pragma once

#include "TBaseFrm.h"

#include <QString>

// Base of the editors a list opens to add one of its rows (tag 0) or edit one (tag 1). The
// opener gives the mode (tp::setTag) and the row to edit before exec(); the editor never
// reads its opener.
//
// As the editor first shows, `FormShow` fills it: the row to edit, or an empty row. After a
// save went through, the editor calls `finishSave(id)`: the list hears `saved(id)` and shows
// that row; an edit then says `doneMessage` (when given) and closes, an addition empties the
// inputs (`clearInputs`) and stays open for the next row.
class TEditorFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit TEditorFrm(QWidget* parent = nullptr);

    // Tag 1: the editor edits the row its opener named; else it adds rows.
    bool editMode() const;

signals:
    // A save went through; `id` is the key of the row written.
    void saved(const QString& id);

protected:
    // Fills the editor as it first shows; nothing by default.
    virtual void FormShow() {}
    // Empties the inputs for the next row after an addition: ClearControls by default.
    virtual void clearInputs();
    void finishSave(const QString& id, const QString& doneMessage = QString());
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};
