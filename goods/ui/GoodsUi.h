#pragma once

#include "CatalogResult.h"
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

// Shows a refused write's message; true when the write was done.
inline bool shown(QWidget* parent, const CatalogResult& r)
{
    if (!r.ok)
        tp::MsgBox::show(parent, r.message, tp::MsgBox::defaultCaption(), r.icon, QMessageBox::Ok);
    return r.ok;
}

} // namespace tp::goods::ui
