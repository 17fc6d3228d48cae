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
    // While quiet, an escaping exception is dropped without a message (a program on its way
    // out after its own message).
    static void setQuiet(bool quiet);
};

// Text of an exception for a message box (the database's own message for DbError).
QString exceptionText(const std::exception& e);

} // namespace tp
