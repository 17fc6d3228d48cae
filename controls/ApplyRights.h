#pragma once

class QObject;
class QWidget;

// Enables every widget and action under `root` whose "tag" property is above 99 exactly
// when the logged-in operator holds that right (tp::currentOperator()), and disables it
// otherwise. Tags of 99 and below are never touched.
void ApplyRights(QObject* root);

// True when the trimmed text of a line edit, text edit or labelled edit is empty; false
// for any other control.
bool IsEditEmpty(QWidget* edit);

namespace tp
{
// The "tag" property of a widget or action (0 when unset).
int tagOf(const QObject* o);
void setTag(QObject* o, int tag);
} // namespace tp
