#pragma once

#include <QDate>
#include <QString>

namespace tp
{

// Chinese lunar calendar for solar dates from 1901-01-01 to 2050-12-31.
//
// The lunar value of a date is month * 100 + day, negated for a day of a leap month
// (闰六月初一 is -601), and 0 for a date outside the table (or an invalid date).
// Outside the table the text routines give the empty text.

// Day number within the solar year, 1 January = 1.
int SolarDayOfYear(const QDate& date);
int SolarToLunar(const QDate& date);

// "01" to "12"; a leap month gives the digits of its month number.
QString LunarMonthNumStr(const QDate& date);
// "01" to "30".
QString LunarDayNumStr(const QDate& date);
// "正月" ... "冬月", "蜡月"; a leap month is "闰" and the month character alone ("闰六").
QString LunarMonthName(const QDate& date);
// "初一" ... "三十".
QString LunarDayName(const QDate& date);
// LunarMonthName followed by LunarDayName, e.g. "正月初一".
QString LunarDateName(const QDate& date);

// First and last solar year the table covers.
constexpr int kLunarFirstYear = 1901;
constexpr int kLunarLastYear = 2050;

} // namespace tp
