#pragma once

#include "Outcome.h"

class QWidget;

namespace tp::business::ui
{

// Shows an outcome that carries a message and focuses its field (a child of `form` found by
// object name). Answers outcome.ok.
bool showDailyOutcome(QWidget* form, const tp::Outcome& outcome);

} // namespace tp::business::ui
