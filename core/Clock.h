#pragma once

#include <QDate>
#include <QDateTime>

namespace tp
{

// The one source of "now" for the whole program. Tests pin it with setFixed().
class Clock
{
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS", the stored forms of a day and a moment.
    static QString todayText();
    static QString nowText();

    static void setFixed(const QDateTime& when);
    static void advance(qint64 msecs);
    static void reset();
    static bool isFixed();
};

// Date texts in the stored forms.
QString dayText(const QDate& d);
QString momentText(const QDateTime& t);

} // namespace tp
