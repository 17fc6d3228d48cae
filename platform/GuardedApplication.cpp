#include "GuardedApplication.h"
#include "DbError.h"
#include "MsgBox.h"

namespace tp
{

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

QString exceptionText(const std::exception& e)
{
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        MsgBox::error(nullptr, exceptionText(e));
    } catch (...) {
        MsgBox::error(nullptr, QStringLiteral("未知错误"));
    }
    return false;
}

} // namespace tp
