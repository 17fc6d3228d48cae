#pragma once

#include "UserMessage.h"

namespace tp::pos
{

// The cashier's messages are the program's user messages.
using PosMessage = tp::UserMessage;
using PosMessages = tp::UserMessages;

} // namespace tp::pos
