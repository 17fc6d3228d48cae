#pragma once

#include "Outcome.h"

class QWidget;

namespace tp
{

// Shows an outcome's messages in order, then its text (a refusal, or a done with a text), and
// focuses its field, a child of `form` found by object name. Answers outcome.ok.
bool showOutcome(QWidget* form, const Outcome& outcome);

} // namespace tp
