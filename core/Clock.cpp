/*
 * Answers the current time from the system, or from g_fixed while that holds a valid moment.
 */
#include "Clock.h"

namespace tp
{

namespace
{
QDateTime g_fixed;
}

QDateTime Clock::now()
{
    if (g_fixed.isValid())
        return g_fixed;
    return QDateTime::currentDateTime();
}

QString Clock::todayText()
{
    return dayText(today());
}
QString Clock::nowText()
{
    return momentText(now());
}

// An invalid moment has the effect of reset(): the system time is used again.
void Clock::setFixed(const QDateTime& when)
{
    g_fixed = when;
}

// Does nothing while the system time is in use.
void Clock::advance(qint64 msecs)
{
    if (g_fixed.isValid())
        g_fixed = g_fixed.addMSecs(msecs);
}

void Clock::reset()
{
    g_fixed = QDateTime();
}
bool Clock::isFixed()
{
    return g_fixed.isValid();
}

QString dayText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}
QString momentText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace tp
