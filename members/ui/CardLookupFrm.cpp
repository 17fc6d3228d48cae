/*
 * Keeps, for each card field, the id of the member last found and drops it once it may no longer
 * fit the text. Enter and the picker both end in lookup(), which asks the dialog's findCard and
 * then passes the answer to keepMember or forgetMember. Fields are only appended, so an index
 * handed out by addCardField stays valid and can be captured by the lambdas.
 */
#include "CardLookupFrm.h"

#include "MemberUi.h"
#include "ShowOutcome.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>

namespace tp::members
{

CardLookupFrm::CardLookupFrm(QWidget* parent) : TBaseFrm(parent) {}

QString CardLookupFrm::memberId(int field) const
{
    return field >= 0 && field < m_fields.size() ? m_fields[field].memid : QString();
}

QLineEdit* CardLookupFrm::cardEdit(int field) const
{
    return field >= 0 && field < m_fields.size() ? m_fields[field].edit : nullptr;
}

int CardLookupFrm::addCardField(QLineEdit* edit, QAbstractButton* pickButton, QWidget* next, FieldText text)
{
    const int field = int(m_fields.size());
    m_fields.append({edit, next, QString()});
    if (text == FieldText::CardNumber)
        filterCardNumber(edit);
    if (pickButton)
        connect(pickButton, &QAbstractButton::clicked, this, [this, field] { pick(field); });
    // Typing over the card found asks for another member: the one found is no longer meant.
    connect(edit, &QLineEdit::textEdited, this, [this, field] {
        if (hasMember(field))
            forgetMember(field);
    });
    return field;
}

bool CardLookupFrm::lookup(int field)
{
    if (field < 0 || field >= m_fields.size())
        return false;
    Lookup found;
    const bool ran = guarded(this, [&] { found = findCard(field, m_fields[field].edit->text()); });
    // Three cases end here: findCard threw (guarded has already shown the error), it refused, or
    // it answered done without an id. Only the refusal still needs a message; the last case stays
    // silent.
    if (!ran || !found.outcome.ok || found.memid.isEmpty()) {
        forgetMember(field);
        if (ran && !found.outcome.ok)
            tp::showOutcome(this, found.outcome);
        return false;
    }
    keepMember(field, found.memid);
    return true;
}

void CardLookupFrm::keepMember(int field, const QString& memid)
{
    if (field < 0 || field >= m_fields.size() || memid.isEmpty())
        return;
    Field& f = m_fields[field];
    // Stored before the focus moves and the signal goes out, so whatever reacts to either already
    // sees the new memberId().
    f.memid = memid;
    if (f.next)
        f.next->setFocus();
    else if (f.edit->hasFocus())
        focusNextPrevChild(true);
    emit memberFound(field, f.memid);
}

void CardLookupFrm::pick(int field)
{
    QLineEdit* edit = cardEdit(field);
    if (!edit)
        return;
    if (const std::optional<QString> id = tp::members::pickMember(this, edit->text())) {
        // setText does not emit textEdited, so the old member is not dropped here; lookup()
        // replaces or forgets it.
        edit->setText(*id);
        lookup(field);
    }
}

void CardLookupFrm::forgetMember(int field)
{
    if (field < 0 || field >= m_fields.size())
        return;
    m_fields[field].memid.clear();
    clearMember(field);
}

bool CardLookupFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            for (int i = 0; i < m_fields.size(); ++i)
                if (watched == m_fields[i].edit) {
                    lookup(i);
                    return true;
                }
        }
    }
    return TBaseFrm::eventFilter(watched, event);
}

} // namespace tp::members
