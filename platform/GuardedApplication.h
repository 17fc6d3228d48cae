#pragma once

#include <QApplication>

namespace tp
{

// No exception crosses the event loop: one escaping an event handler or slot is shown
// with its text and the error icon, and the program goes on.
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Text of an exception for a message box (the database's own message for DbError).
QString exceptionText(const std::exception& e);

} // namespace tp
