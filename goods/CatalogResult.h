#pragma once

#include "UserMessage.h"

#include <QString>

namespace tp::goods
{

// The answer of a catalogue write: ok, or the message the form shows (caption "系统提示")
// with the input the focus goes to. Nothing was written when ok is false.
struct CatalogResult {
    bool ok = true;
    QString message;
    int focus = 0; // the form's own field number (see the writer's enum); 0 none
    tp::MsgIcon icon = tp::MsgIcon::Error;

    static CatalogResult done() { return {}; }
    static CatalogResult refuse(const QString& text, int field = 0) { return {false, text, field}; }
};

// Pinyin short code of a name as the editors fill it: the initials of the trimmed name,
// at most as long as its GBK bytes.
QString shortCodeOf(const QString& name);

} // namespace tp::goods
