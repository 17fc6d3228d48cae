/*
 * Switches a line edit between display-only and normal by changing its focus policy and cursor and
 * by adding or deleting an event filter.
 */
#include "DisableFocus.h"

#include <QEvent>

namespace tp
{

namespace
{

// Swallows the mouse of the edit it watches.
class MouseBlocker : public QObject
{
public:
    // The object name marks the filter among the edit's children, so applyDisableFocus finds it
    // again without keeping a pointer.
    explicit MouseBlocker(QObject* parent) : QObject(parent) { setObjectName(name()); }
    static QString name() { return QStringLiteral("tp_display_only_mouse"); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
            event->accept();
            return true;
        default:
            return false;
        }
    }
};

} // namespace

void applyDisableFocus(QLineEdit* edit, bool on, Qt::FocusPolicy& savedPolicy)
{
    QObject* blocker = edit->findChild<QObject*>(MouseBlocker::name(), Qt::FindDirectChildrenOnly);
    if (on) {
        // The caller keeps this value until the switch back, which reads it.
        savedPolicy = edit->focusPolicy();
        edit->setFocusPolicy(Qt::NoFocus);
        edit->setCursor(Qt::ArrowCursor);
        if (!blocker)
            edit->installEventFilter(new MouseBlocker(edit));
    } else {
        edit->setFocusPolicy(savedPolicy);
        edit->setCursor(Qt::IBeamCursor);
        // Deleting the filter also uninstalls it, and deleting null does nothing.
        delete blocker;
    }
}

} // namespace tp
