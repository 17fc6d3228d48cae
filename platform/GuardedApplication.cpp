/*
 * Catches what escapes an event handler in notify, through which Qt passes the events it delivers,
 * and turns it into a message box unless the shared quiet flag is set.
 */
#include "GuardedApplication.h"
#include "DbError.h"
#include "MsgBox.h"

namespace tp
{

namespace
{
bool quiet = false;
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

void GuardedApplication::setQuiet(bool q)
{
    quiet = q;
}

QString exceptionText(const std::exception& e)
{
    // The pointer form of the cast answers null for other exception types, which fall through to
    // what().
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        if (!quiet)
            MsgBox::error(nullptr, exceptionText(e));
    } catch (...) {
        if (!quiet)
            MsgBox::error(nullptr, QStringLiteral("未知错误"));
    }
    // An event whose handler threw counts as not handled.
    return false;
}

} // namespace tp
