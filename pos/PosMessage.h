#pragma once

#include "MsgBox.h"

#include <QList>
#include <QString>

namespace tp::pos {

// A message the cashier logic wants shown. The logic never shows anything itself: the
// form shows these in order through tp::MsgBox (caption "系统提示").
struct PosMessage
{
    QString text;
    tp::MsgIcon icon = tp::MsgIcon::Error;

    static PosMessage error(const QString& t) { return {t, tp::MsgIcon::Error}; }
    static PosMessage info(const QString& t) { return {t, tp::MsgIcon::Information}; }
    bool operator==(const PosMessage& o) const { return text == o.text && icon == o.icon; }
};

using PosMessages = QList<PosMessage>;

// Shows the messages in order (the forms' one-liner).
void showMessages(QWidget* parent, const PosMessages& messages);

} // namespace tp::pos
