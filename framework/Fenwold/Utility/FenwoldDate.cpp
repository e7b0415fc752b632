/*
 * Formats, splits and shifts moments in the local calendar. The functions that take a date first
 * pass it through local(), so fields and day boundaries are those of local time whatever zone the
 * argument carried. An invalid date leads to zeros, a null string or an invalid date instead of an
 * error. Patterns in the platform's notation go through qtDateFormat() before Qt sees them, both
 * for formatting here and for parsing in FenwoldString.
 */
#include "FenwoldDate.h"

#include "Clock.h"

#include <QLocale>

#include <limits>

namespace Fenwold::Date {

namespace {
// An invalid date stays invalid through the conversion, so callers test the converted value.
QDateTime local(const QDateTime &date)
{
    return date.toLocalTime();
}
} // namespace

QString getCurrentTime()
{
    // The clock is read once: two reads could straddle midnight and pair the old date with the new
    // time.
    const QDateTime now = local(Clock::instance().now());
    const QLocale locale;
    return locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(now.time(), QStringLiteral("HH:mm:ss"));
}

QString getTimestamp()
{
    // 07:08:09.012 on 5 March 2024 gives 20240305070809012; zzz is Qt's three-digit millisecond
    // field.
    return local(Clock::instance().now()).toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

DateComponents components(const QDateTime &date)
{
    const QDateTime d = local(date);
    if (!d.isValid())
        return {};
    return {d.date().year(), d.date().month(), d.date().day(),
            d.time().hour(), d.time().minute(), d.time().second()};
}

// These accessors convert the date anew at each call, so code that needs several fields does
// better with one components() call. An invalid date gives 0, which hour, minute and second can
// also give for a valid one.
int year(const QDateTime &date) { return components(date).year; }
int month(const QDateTime &date) { return components(date).month; }
int day(const QDateTime &date) { return components(date).day; }
int hour(const QDateTime &date) { return components(date).hour; }
int minute(const QDateTime &date) { return components(date).minute; }
int second(const QDateTime &date) { return components(date).second; }

QDateTime dateWithoutTime(const QDateTime &date)
{
    const QDateTime d = local(date);
    // startOfDay() gives the first moment that exists, so where a clock change skips midnight the
    // result is later than 00:00.
    return d.isValid() ? d.date().startOfDay() : QDateTime();
}

QDateTime dateByAddingDaysMonthsYears(const QDateTime &date, int days, int months, int years)
{
    const QDateTime d = local(date);
    if (!d.isValid())
        return {};
    // Years and months are merged so that the day is clamped to a month's length just once, and in
    // 64 bits because years * 12 can overflow an int. One year and -1 month make 11 months.
    const qint64 totalMonths = qint64(years) * 12 + months;
    if (totalMonths > std::numeric_limits<int>::max() || totalMonths < std::numeric_limits<int>::min())
        return {};
    // Months go before days, and the order shows: 30 January 2023 plus one month and one day is 28
    // February, then 1 March. Days first would give 31 January, then 28 February.
    return d.addMonths(int(totalMonths)).addDays(days);
}

QDateTime dateByAddingDays(const QDateTime &date, int days)
{
    return dateByAddingDaysMonthsYears(date, days, 0, 0);
}

QDateTime dateByAddingMonths(const QDateTime &date, int months)
{
    return dateByAddingDaysMonthsYears(date, 0, months, 0);
}

QDateTime dateByAddingYears(const QDateTime &date, int years)
{
    return dateByAddingDaysMonthsYears(date, 0, 0, years);
}

QDateTime monthStartDate(const QDateTime &date)
{
    const QDateTime d = local(date);
    if (!d.isValid())
        return {};
    return QDate(d.date().year(), d.date().month(), 1).startOfDay();
}

int numberOfDaysInMonth(const QDateTime &date)
{
    const QDateTime d = local(date);
    return d.isValid() ? d.date().daysInMonth() : 0;
}

int weekday(const QDateTime &date)
{
    const QDateTime d = local(date);
    if (!d.isValid())
        return 0;
    // Sunday is 7 % 7 + 1 = 1, Monday 1 % 7 + 1 = 2, Saturday 6 % 7 + 1 = 7.
    return d.date().dayOfWeek() % 7 + 1; // Qt: 1 Monday .. 7 Sunday
}

QString weekName(int weekday)
{
    static const char16_t *const names[] = {u"星期日", u"星期一", u"星期二", u"星期三",
                                           u"星期四", u"星期五", u"星期六"};
    if (weekday < 1 || weekday > 7)
        return {};
    return QString::fromUtf16(names[weekday - 1]);
}

QString weekName(const QDateTime &date)
{
    // An invalid date has weekday 0, which the range check in the other overload turns into a null
    // string.
    return weekName(weekday(date));
}

QString dateStringWithFormat(const QDateTime &date, const QString &format)
{
    const QDateTime d = local(date);
    if (!d.isValid())
        return {};
    return QLocale().toString(d, qtDateFormat(format));
}

QString qtDateFormat(const QString &pattern)
{
    QString out;
    QString literal; // pending literal letters, emitted quoted
    auto flushLiteral = [&]() {
        if (!literal.isEmpty()) {
            out += QLatin1Char('\'') + literal + QLatin1Char('\'');
            literal.clear();
        }
    };
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text (or '' for a quote) has the same form in both notations.
            flushLiteral();
            qsizetype j = i + 1;
            if (j < n && pattern.at(j) == QLatin1Char('\'')) {
                out += QLatin1String("''");
                i = j + 1;
                continue;
            }
            while (j < n) {
                if (pattern.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && pattern.at(j + 1) == QLatin1Char('\'')) {
                        // A doubled quote inside quoted text stands for one quote and does not end
                        // the text.
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Copies the text with its quotes. For an unterminated 'at the scan stops at the end,
            // qMin keeps the slice inside the pattern, and the closing quote is added next.
            out += pattern.mid(i, qMin(j + 1, n) - i);
            if (j >= n)
                out += QLatin1Char('\''); // unterminated quote
            i = j + 1;
            continue;
        }
        // Only ASCII letters are fields; digits, punctuation and characters such as 年 are copied
        // unquoted.
        if (!(c.unicode() < 128 && c.isLetter())) {
            flushLiteral();
            out += c;
            ++i;
            continue;
        }
        // Equal letters are taken together because the length of the run selects the form: EEEE is
        // one field, the full weekday name.
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run) == c)
            ++run;
        const char letter = char(c.unicode());
        QString mapped;
        switch (letter) {
        case 'y':
        case 'Y':
        case 'u':
            // Only a run of two means a two-digit year; y and yyy give the full year like yyyy.
            mapped = run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'M':
        case 'L':
            mapped = QString(qMin<qsizetype>(run, 4), QLatin1Char('M'));
            break;
        case 'd':
        case 'H':
        case 'h':
        case 'm':
        case 's':
            mapped = QString(qMin<qsizetype>(run, 2), c);
            break;
        case 'k':
            mapped = QString(qMin<qsizetype>(run, 2), QLatin1Char('H'));
            break;
        case 'K':
            mapped = QString(qMin<qsizetype>(run, 2), QLatin1Char('h'));
            break;
        case 'S':
            // A fraction run of any length becomes three-digit milliseconds.
            mapped = QStringLiteral("zzz");
            break;
        case 'E':
        case 'e':
        case 'c':
            mapped = run >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
            break;
        case 'a':
            mapped = QStringLiteral("AP");
            break;
        case 'z':
        case 'Z':
        case 'v':
        case 'V':
        case 'O':
        case 'x':
        case 'X':
            mapped = QStringLiteral("t");
            break;
        default:
            break;
        }
        // Letters without a mapping are held back so that neighbouring runs share one pair of
        // quotes; unquoted, Qt could read them as fields of its own.
        if (mapped.isEmpty()) {
            literal += pattern.mid(i, run);
        } else {
            flushLiteral();
            out += mapped;
        }
        i += run;
    }
    flushLiteral();
    return out;
}

} // namespace Fenwold::Date
