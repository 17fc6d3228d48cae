#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace tp::pos
{

// The pickers go through tp::Dialogs as a DialogKind::Picker call: the caption is the picker's
// object name ("SelGoodsFrm", "SelClientFrm"), the prompt its search text.
// The goods picker (all goods, not only stock goods) opened with a search text: the chosen
// goods id, nothing on Cancel.
std::optional<QString> runGoodsPicker(QWidget* parent, const QString& text);
// The member picker opened with a search text: the chosen member id, nothing on Cancel.
std::optional<QString> runMemberPicker(QWidget* parent, const QString& text);

} // namespace tp::pos
