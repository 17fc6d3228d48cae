/*
 * Watches the events of the whole application before their receivers do and selects a line edit's
 * text on focus, depending on the focus reason.
 */
#include "SelectOnFocus.h"

#include "TATCurrencyEdit.h"
#include "TZemNumEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointer>

namespace tp
{

namespace
{

class SelectOnFocusFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::FocusIn)
            return false;
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit || qobject_cast<TATCurrencyEdit*>(edit) || qobject_cast<TZemNumEdit*>(edit))
            return false;
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            break;
        default:
            edit->selectAll();
            break;
        }
        // False passes the event on, so the edit still does its own focus handling.
        return false;
    }
};

} // namespace

void installSelectOnFocus()
{
    // The application owns the filter; QPointer turns null when it is deleted, so a later call can
    // install a new one.
    static QPointer<SelectOnFocusFilter> filter;
    if (filter || !qApp)
        return;
    filter = new SelectOnFocusFilter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace tp
