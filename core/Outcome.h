#pragma once

#include "UserMessage.h"

#include <QString>

namespace tp
{

// The answer of a check or a write: done, or the message the form shows and the control
// (by its object name) that takes the focus. A refusal means nothing was written.
struct Outcome {
    bool ok = true;
    QString text;
    MsgIcon kind = MsgIcon::Error;
    QString focus; // object name of the field to focus; empty: none
    QString caption = QStringLiteral("系统提示");
    // Messages shown before `text`, in the order they arose: a step that runs several checks
    // (the cashier's member lookup) gathers notices and refusals on its way.
    UserMessages messages;

    static Outcome done() { return {}; }
    // Done, with a message to show (an information by default).
    static Outcome done(const QString& text, MsgIcon kind = MsgIcon::Information)
    {
        Outcome o;
        o.text = text;
        o.kind = kind;
        return o;
    }
    static Outcome refuse(const QString& text, const QString& focus = QString(),
                          MsgIcon kind = MsgIcon::Error)
    {
        Outcome o;
        o.ok = false;
        o.text = text;
        o.kind = kind;
        o.focus = focus;
        return o;
    }
    explicit operator bool() const { return ok; }
};

} // namespace tp
