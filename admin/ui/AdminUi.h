#pragma once

#include "Outcome.h"

class QWidget;

namespace tp::admin
{
// Shows an outcome's message (when it has one) and focuses its field; answers outcome.ok.
bool showResult(QWidget* form, const Outcome& outcome);
} // namespace tp::admin
