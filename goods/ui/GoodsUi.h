#pragma once

#include "MsgBox.h"

#include <QString>
#include <QWidget>

namespace tp::goods::ui
{

// A child widget made with its object name (the name tests find it by).
template <typename W, typename... Args> W* named(QWidget* parent, const char* name, Args&&... args)
{
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace tp::goods::ui
