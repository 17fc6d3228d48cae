#pragma once

#include "Outcome.h"
#include "TBaseFrm.h"

#include <QString>
#include <QVector>

class QAbstractButton;
class QLineEdit;

namespace tp::members
{

// Base of the dialogs that look a member card up and then act on the member found.
//
// A card field drops the characters a card number never holds ("% + - ; = ?") as they are
// typed or pasted; Enter in it, or a member chosen with its picker button, runs the look-up.
// The dialog answers the look-up (`findCard`); the base keeps the member's id only after a
// successful one and moves the focus on, and a failed one shows the refusal and clears the
// member (`clearMember`), so an action never runs on a member found earlier. A dialog may
// have several card fields (a transfer's source and target), each with its own member.
//
// Usage:
//
//     class TMyCardFrm : public tp::members::CardLookupFrm
//     {
//     public:
//         TMyCardFrm(QWidget* parent) : CardLookupFrm(parent)
//         {
//             findEdit = TZemLabeledEdit::create(this, "edtFind", QStringLiteral("会员卡号："));
//             auto* pick = new QToolButton(this);  // the "..." button, optional
//             addCardField(findEdit, pick, amountEdit); // amountEdit takes the focus after a look-up
//             ...
//         }
//     protected:
//         Lookup findCard(int, const QString& text) override
//         {
//             const MyMember m = lookupMyMember(tp::currentShop(), text); // the logic
//             if (m.outcome.ok) { m_member = m; nameEdit->setText(m.mname); }
//             return {m.outcome, m.memid};
//         }
//         void clearMember(int) override { m_member = MyMember(); nameEdit->clear(); }
//     };
//
// The action (the confirm button) then reads `memberId()`: empty when no look-up succeeded.
// A card field edited after its look-up drops the member found, so the action never runs on
// a member other than the field shows. After an action that leaves the dialog open,
// `forgetMember()` clears the member again. A look-up that finds several members answers
// done without an id: no member is kept, and the dialog may offer the matches; the one
// chosen is kept with `keepMember`.
class CardLookupFrm : public TBaseFrm
{
    Q_OBJECT
public:
    explicit CardLookupFrm(QWidget* parent = nullptr);

    // The member id of the last successful look-up in card field `field`; empty when none.
    QString memberId(int field = 0) const;
    bool hasMember(int field = 0) const { return !memberId(field).isEmpty(); }

public slots:
    // Looks the card in field `field` up, as Enter in it does. True when a member was found.
    bool lookup(int field = 0);
    // Opens the member picker with the field's text; a chosen member is looked up.
    void pick(int field = 0);

signals:
    // A look-up in `field` found the member `memid` (after findCard kept it).
    void memberFound(int field, const QString& memid);

protected:
    // The answer of a look-up: a refusal, or the id of the member found.
    struct Lookup {
        tp::Outcome outcome;
        QString memid;
    };

    // How a field's text is typed: a card number, or a search text that keeps every character.
    enum class FieldText { CardNumber, SearchText };
    // Makes `edit` a card field and answers its index (0 for the first). `pickButton`, when
    // given, opens the member picker; `next` takes the focus after a successful look-up (by
    // default the next control in tab order).
    int addCardField(QLineEdit* edit, QAbstractButton* pickButton = nullptr, QWidget* next = nullptr,
                     FieldText text = FieldText::CardNumber);
    QLineEdit* cardEdit(int field = 0) const;

    // Runs the look-up of `text` for card field `field`. On success the dialog keeps what it
    // needs of the member and shows it; a refusal is shown by the base.
    virtual Lookup findCard(int field, const QString& text) = 0;
    // Empties what findCard kept and showed for `field`.
    virtual void clearMember(int field) = 0;
    // Drops the member of `field` (clearMember included), e.g. after an action.
    void forgetMember(int field = 0);
    // Keeps `memid` as the member of `field`, chosen among the matches of its last look-up
    // (the dialog has shown the member); the focus moves on as after a look-up.
    void keepMember(int field, const QString& memid);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Field {
        QLineEdit* edit = nullptr;
        QWidget* next = nullptr;
        QString memid;
    };
    QVector<Field> m_fields;
};

} // namespace tp::members
