/*
 * Shows a list of messages in order, one box each.
 */
#include "PosMessage.h"

namespace tp::pos {

void showMessages(QWidget* parent, const PosMessages& messages)
{
    for (const PosMessage& m : messages)
        tp::MsgBox::show(parent, m.text, tp::MsgBox::defaultCaption(), m.icon, QMessageBox::Ok);
}

} // namespace tp::pos
