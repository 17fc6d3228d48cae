#pragma once

#include "DateRangeControls.h"
#include "QueryModelDataset.h"

#include <QWidget>

namespace tp::business::ui
{

// A child widget made with its object name (the name tests find it by).
template <typename W, typename... Args> W* named(QWidget* parent, const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

using tp::applyPreset;
using tp::datePicker;
using tp::QueryModelDataset;

} // namespace tp::business::ui
