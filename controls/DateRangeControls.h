#pragma once

class QComboBox;
class QDateEdit;
class QWidget;

namespace tp
{

// A date picker with a calendar, showing "yyyy-MM-dd", set to today.
QDateEdit* datePicker(QWidget* parent, const char* name);

// Applies the preset chosen in `list` to the two pickers (the full or the monthly list).
void applyPreset(QComboBox* list, QDateEdit* from, QDateEdit* to, bool monthly);

// The preset names of the full list ("当天" … "所有") or of the monthly list (no "当天").
void addPresetItems(QComboBox* list, bool monthly);

} // namespace tp
