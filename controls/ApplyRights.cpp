/*
 * Enables or disables the widgets and actions of an object tree by the rights of the logged-in
 * operator, taking the "tag" property as the number of the right. It also tells whether an edit
 * holds only blanks.
 */
#include "ApplyRights.h"
#include "Shop.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace tp
{

int tagOf(const QObject* o)
{
    const QVariant v = o->property("tag");
    return v.isValid() ? v.toInt() : 0;
}

void setTag(QObject* o, int tag)
{
    o->setProperty("tag", tag);
}

} // namespace tp

namespace
{

void applyRights(QObject* root, const tp::Operator& op)
{
    // The walk starts with the children, so a tag on the root itself has no effect.
    const QObjectList kids = root->children();
    for (auto it = kids.crbegin(); it != kids.crend(); ++it) {
        QObject* o = *it;
        applyRights(o, op);
        const int tag = tp::tagOf(o);
        // A tag of 99 is skipped and 100 is checked. An object without a tag counts as 0 and keeps
        // its state.
        if (tag <= 99)
            continue;
        const bool allowed = op.holds(tag);
        if (auto* w = qobject_cast<QWidget*>(o))
            w->setEnabled(allowed);
        else if (auto* a = qobject_cast<QAction*>(o))
            a->setEnabled(allowed);
    }
}

} // namespace

void ApplyRights(QObject* root)
{
    if (root)
        applyRights(root, tp::currentOperator());
}

bool IsEditEmpty(QWidget* edit)
{
    // Null counts as not empty, like a control of an unknown kind.
    if (!edit)
        return false;
    if (auto* e = qobject_cast<QLineEdit*>(edit))
        return e->text().trimmed().isEmpty();
    if (auto* e = qobject_cast<QPlainTextEdit*>(edit))
        return e->toPlainText().trimmed().isEmpty();
    if (auto* e = qobject_cast<QTextEdit*>(edit))
        return e->toPlainText().trimmed().isEmpty();
    // A labelled edit exposes its text as the "text" property.
    const QVariant text = edit->property("text");
    if (text.isValid() && edit->inherits("TZemLabeledEdit"))
        return text.toString().trimmed().isEmpty();
    return false;
}
