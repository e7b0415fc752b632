#pragma once

#include <QDateTime>
#include <QString>

// Date helpers: operations on a moment in the device's calendar and local time zone. The current
// moment always comes from Clock. No state.
namespace Fenwold::Date {

struct DateComponents
{
    int year = 0;
    int month = 0; // 1..12
    int day = 0;
    int hour = 0; // 0..23
    int minute = 0;
    int second = 0;
};

// The current moment in the locale's medium-like date and time form (display only).
QString getCurrentTime();
// The current moment as "yyyyMMddHHmmssSSS": 17 digits.
QString getTimestamp();

DateComponents components(const QDateTime &date);
int year(const QDateTime &date);
int month(const QDateTime &date);
int day(const QDateTime &date);
int hour(const QDateTime &date);
int minute(const QDateTime &date);
int second(const QDateTime &date);

// 00:00:00 of the date's day.
QDateTime dateWithoutTime(const QDateTime &date);
// Calendar addition in one step; a month added to 31 January gives the last day of February.
QDateTime dateByAddingDaysMonthsYears(const QDateTime &date, int days, int months, int years);
QDateTime dateByAddingDays(const QDateTime &date, int days);
QDateTime dateByAddingMonths(const QDateTime &date, int months);
QDateTime dateByAddingYears(const QDateTime &date, int years);
// 00:00 of the first day of the date's month.
QDateTime monthStartDate(const QDateTime &date);
int numberOfDaysInMonth(const QDateTime &date);
// Gregorian weekday: 1 Sunday, 2 Monday ... 7 Saturday; 0 for an invalid date.
int weekday(const QDateTime &date);
// "星期日" ... "星期六" by weekday(); a null QString for anything else.
QString weekName(const QDateTime &date);
QString weekName(int weekday);

// Formats with a pattern in the platform's notation (Unicode date patterns: "yyyy-MM-dd HH:mm:ss.SSS",
// "EEEE", "a", quoted literals), device locale and local time zone.
QString dateStringWithFormat(const QDateTime &date, const QString &format);

// Translates a Unicode date pattern into QDateTime's format notation. Letters Qt would read
// differently (S for fractions, E for weekdays, a for the day period, z for the zone) are mapped;
// letters with no counterpart become quoted literals.
QString qtDateFormat(const QString &pattern);

} // namespace Fenwold::Date
