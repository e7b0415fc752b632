/*
 * Lets the user pick a date, a time or both on wheels and hands the result to a block. m_date is
 * the single value behind the wheels: a turned wheel goes through withRow() to a new value,
 * applyValue() brings it within the limits, and showValue() turns the wheels to match. fieldOf()
 * translates a wheel's number into the field it shows in the current mode, and the row counts,
 * titles, widths and colours build on it. Limits are best set before the sheet is shown, as show()
 * does, so that it opens on a permitted value.
 */
#include "ActionSheetDatePicker.h"

#include "Clock.h"
#include "Label.h"

namespace {
const QDate &firstDay()
{
    static const QDate d(ActionSheetDatePicker::firstYear, 1, 1);
    return d;
}

const QDate &lastDay()
{
    static const QDate d(ActionSheetDatePicker::lastYear, 12, 31);
    return d;
}

// The last millisecond of the day, so that an upper limit or span built with it includes the whole
// day.
QTime endOfDay()
{
    return QTime(23, 59, 59, 999);
}

QDateTime at(const QDate &date, const QTime &time)
{
    return QDateTime(date, time);
}
} // namespace

ActionSheetDatePicker::ActionSheetDatePicker(const QString &title, Mode mode, const QDateTime &date, QWidget *origin,
                                             DoneBlock done, CancelBlock cancel)
    : ActionSheetPicker(origin, {}, {}, origin)
    , m_mode(mode)
    , m_done(std::move(done))
    , m_cancel(std::move(cancel))
{
    setTitle(title);
    // An invalid date means now. The value is assigned directly, without applyValue(), as there
    // are no wheels to turn yet.
    m_date = clamped(date.isValid() ? date : Clock::instance().now());
}

ActionSheetDatePicker *ActionSheetDatePicker::show(const QString &title, Mode mode, const QDateTime &date,
                                                   QWidget *origin, DoneBlock done, CancelBlock cancel)
{
    // Invalid dates stand for "no limit" and leave the range from firstYear to lastYear in force.
    return show(title, mode, date, QDateTime(), QDateTime(), origin, std::move(done), std::move(cancel));
}

ActionSheetDatePicker *ActionSheetDatePicker::show(const QString &title, Mode mode, const QDateTime &date,
                                                   const QDateTime &minimumDate, const QDateTime &maximumDate,
                                                   QWidget *origin, DoneBlock done, CancelBlock cancel)
{
    auto *picker = new ActionSheetDatePicker(title, mode, date, origin, std::move(done), std::move(cancel));
    // Each setter corrects the value while the sheet is still hidden, so showValue() returns early
    // and the wheels are first positioned on the final value.
    picker->setMinimumDate(minimumDate);
    picker->setMaximumDate(maximumDate);
    picker->showActionSheetPicker();
    return picker;
}

QColor ActionSheetDatePicker::greyColor()
{
    return QColor(128, 128, 128);
}

QString ActionSheetDatePicker::weekdayName(const QDate &date)
{
    static const QString names[] = {QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"),
                                    QStringLiteral("周四"), QStringLiteral("周五"), QStringLiteral("周六"),
                                    QStringLiteral("周日")};
    // dayOfWeek() is 1 for Monday to 7 for Sunday, hence the shift by one; an invalid date gives 0
    // and so an empty name.
    const int d = date.dayOfWeek();
    return d >= 1 && d <= 7 ? names[d - 1] : QString();
}

void ActionSheetDatePicker::setDate(const QDateTime &date)
{
    applyValue(date.isValid() ? date : Clock::instance().now(), false);
}

// The current value is corrected at once. That overwrites m_date, so lifting a limit later doesn't
// bring the earlier value back.
void ActionSheetDatePicker::setMinimumDate(const QDateTime &date)
{
    m_minimumDate = date;
    applyValue(m_date, false);
}

void ActionSheetDatePicker::setMaximumDate(const QDateTime &date)
{
    m_maximumDate = date;
    applyValue(m_date, false);
}

QDateTime ActionSheetDatePicker::lowest() const
{
    // In Time mode just the limit's time of day counts; its date is dropped and the value's own
    // day is used.
    if (m_mode == Mode::Time)
        return at(m_date.date(), m_minimumDate.isValid() ? m_minimumDate.time() : QTime(0, 0));
    // A limit can narrow the range but not widen it: one before the first day the wheels can show
    // gives way to that day.
    const QDateTime floor = at(firstDay(), QTime(0, 0));
    return m_minimumDate.isValid() && m_minimumDate > floor ? m_minimumDate : floor;
}

QDateTime ActionSheetDatePicker::highest() const
{
    if (m_mode == Mode::Time)
        return at(m_date.date(), m_maximumDate.isValid() ? m_maximumDate.time() : endOfDay());
    // Mirrors lowest(): the earlier of the given limit and the last moment of lastYear.
    const QDateTime ceiling = at(lastDay(), endOfDay());
    return m_maximumDate.isValid() && m_maximumDate < ceiling ? m_maximumDate : ceiling;
}

QDateTime ActionSheetDatePicker::clamped(const QDateTime &date) const
{
    // In Time mode the limits stand on the value's own day.
    QDateTime lo = lowest();
    QDateTime hi = highest();
    // The date passed in may lie on another day than m_date, on which lowest() and highest() are
    // based. With limits 08:00 and 18:00, a value of 19:30 becomes 18:00 and 07:15 becomes 08:00,
    // on the day it came with.
    if (m_mode == Mode::Time) {
        lo = at(date.date(), lo.time());
        hi = at(date.date(), hi.time());
    }
    // If the limits cross, the lower one wins for any date: a date above hi goes to lo here, and
    // one not above hi is below lo and goes there next.
    if (date > hi)
        return hi < lo ? lo : hi;
    if (date < lo)
        return lo;
    return date;
}

// After construction, each change of the value passes through here, which keeps m_date within the
// limits. The wheels are set even if the value stays the same, because a wheel may have been
// turned to a forbidden row.
void ActionSheetDatePicker::applyValue(const QDateTime &date, bool animated)
{
    m_date = clamped(date);
    showValue(animated);
}

// Sets the order of the wheels from left to right; it has to agree with
// numberOfComponentsInPickerView().
ActionSheetDatePicker::Field ActionSheetDatePicker::fieldOf(int component) const
{
    switch (m_mode) {
    case Mode::Date:
        return component == 0 ? Field::Year : component == 1 ? Field::Month : Field::Day;
    case Mode::Time:
        return component == 0 ? Field::Hour : Field::Minute;
    case Mode::DateAndTime:
        return component == 0 ? Field::Date : component == 1 ? Field::Hour : Field::Minute;
    }
    return Field::Minute;
}

// Rows count from 0, so month and day are one less than shown and a year is its distance from
// firstYear. withRow() reverses this, and the two must change together.
int ActionSheetDatePicker::rowOf(Field field, const QDateTime &date) const
{
    switch (field) {
    case Field::Year: return date.date().year() - firstYear;
    case Field::Month: return date.date().month() - 1;
    case Field::Day: return date.date().day() - 1;
    case Field::Date: return int(firstDay().daysTo(date.date()));
    case Field::Hour: return date.time().hour();
    case Field::Minute: return date.time().minute();
    }
    return 0;
}

// Changes one field and keeps the rest, including the seconds and milliseconds that no wheel
// shows. The result isn't yet checked against the limits.
QDateTime ActionSheetDatePicker::withRow(Field field, int row) const
{
    const QDate d = m_date.date();
    const QTime t = m_date.time();
    // A day the new month lacks becomes its last day.
    const auto dayIn = [d](int year, int month) {
        // From 31 January, choosing February gives min(31, 28) = 28 in a common year; 29 February
        // likewise becomes 28 when the year changes to a common one.
        return QDate(year, month, qMin(d.day(), QDate(year, month, 1).daysInMonth()));
    };
    switch (field) {
    case Field::Year: return at(dayIn(firstYear + row, d.month()), t);
    case Field::Month: return at(dayIn(d.year(), row + 1), t);
    case Field::Day: return at(QDate(d.year(), d.month(), qMin(row + 1, d.daysInMonth())), t);
    case Field::Date: return at(firstDay().addDays(row), t);
    case Field::Hour: return at(d, QTime(row, t.minute(), t.second(), t.msec()));
    case Field::Minute: return at(d, QTime(t.hour(), row, t.second(), t.msec()));
    }
    return m_date;
}

// The first and last moment a row stands for while the larger fields keep their current values: an
// hour row covers that hour on the chosen day, a year row the entire year.
QPair<QDateTime, QDateTime> ActionSheetDatePicker::spanOf(Field field, int row) const
{
    const QDate d = m_date.date();
    const int hour = m_date.time().hour();
    switch (field) {
    case Field::Year: {
        const int y = firstYear + row;
        return {at(QDate(y, 1, 1), QTime(0, 0)), at(QDate(y, 12, 31), endOfDay())};
    }
    case Field::Month: {
        const QDate first(d.year(), row + 1, 1);
        // One month on and one day back gives the month's last day whatever its length.
        return {at(first, QTime(0, 0)), at(first.addMonths(1).addDays(-1), endOfDay())};
    }
    case Field::Day: {
        const QDate day(d.year(), d.month(), row + 1);
        return {at(day, QTime(0, 0)), at(day, endOfDay())};
    }
    case Field::Date: {
        const QDate day = firstDay().addDays(row);
        return {at(day, QTime(0, 0)), at(day, endOfDay())};
    }
    case Field::Hour: return {at(d, QTime(row, 0)), at(d, QTime(row, 59, 59, 999))};
    case Field::Minute: return {at(d, QTime(hour, row)), at(d, QTime(hour, row, 59, 999))};
    }
    return {};
}

// A row is grey when its whole span lies outside the limits. With a minimum of 08:30, hour 7 ends
// too early and is grey, but hour 8 stays black because part of it is allowed; within hour 8,
// minute 29 is grey and minute 30 is not.
bool ActionSheetDatePicker::isRowGrey(int row, int component) const
{
    const auto span = spanOf(fieldOf(component), row);
    return span.second < lowest() || span.first > highest();
}

void ActionSheetDatePicker::showValue(bool animated)
{
    PickerView *wheel = pickerView();
    // Before the sheet is shown just m_date matters; showActionSheetPicker() calls this again
    // afterwards.
    if (!wheel || !isShown())
        return;
    if (m_mode == Mode::Date)
        wheel->reloadComponent(2); // the month's number of days
    for (int c = 0; c < wheel->numberOfComponents(); ++c)
        wheel->selectRow(rowOf(fieldOf(c), m_date), c, animated);
    wheel->update();
}

void ActionSheetDatePicker::showActionSheetPicker()
{
    ActionSheetPicker::showActionSheetPicker();
    showValue(false);
}

PickerView *ActionSheetDatePicker::configuredPickerView()
{
    return makePickerView(this, this);
}

void ActionSheetDatePicker::notifyTargetDidSucceedWithAction(QObject *, const SuccessAction &, QWidget *)
{
    // The value handed over has already been brought within the limits. Nothing is called without
    // a block or once originGone() reports true; the base's own action is ignored because the
    // constructor gave it none.
    if (!originGone() && m_done)
        m_done(m_date);
}

void ActionSheetDatePicker::notifyTargetDidCancelWithAction(QObject *, const CancelAction &, QWidget *)
{
    if (!originGone() && m_cancel)
        m_cancel();
}

int ActionSheetDatePicker::numberOfComponentsInPickerView(PickerView *)
{
    return m_mode == Mode::Time ? 2 : 3;
}

int ActionSheetDatePicker::pickerViewNumberOfRowsInComponent(PickerView *, int component)
{
    switch (fieldOf(component)) {
    case Field::Year: return lastYear - firstYear + 1;
    case Field::Month: return 12;
    // Depends on the chosen month and year, which is why showValue() reloads this wheel; the other
    // counts are fixed.
    case Field::Day: return m_date.date().daysInMonth();
    // Both end days have a row, hence the extra one.
    case Field::Date: return int(firstDay().daysTo(lastDay())) + 1;
    case Field::Hour: return 24;
    case Field::Minute: return 60;
    }
    return 0;
}

qreal ActionSheetDatePicker::pickerViewWidthForComponent(PickerView *pickerView, int component)
{
    // After 30 is taken off, the shares in each mode add up to 1. A width of 320 leaves 290, which
    // makes 116 for the year and 87 each for month and day.
    const qreal w = pickerView->width() - 30;
    switch (fieldOf(component)) {
    case Field::Year: return w * 0.4;
    case Field::Month:
    case Field::Day: return w * 0.3;
    case Field::Date: return w * 0.5;
    case Field::Hour:
    case Field::Minute: return m_mode == Mode::Time ? w * 0.5 : w * 0.25;
    }
    return 0;
}

QString ActionSheetDatePicker::pickerViewTitleForRow(PickerView *, int row, int component)
{
    switch (fieldOf(component)) {
    case Field::Year: return QStringLiteral("%1年").arg(firstYear + row);
    case Field::Month: return QStringLiteral("%1月").arg(row + 1);
    case Field::Day: return QStringLiteral("%1日").arg(row + 1);
    case Field::Date: {
        const QDate day = firstDay().addDays(row);
        return QStringLiteral("%1月%2日 %3").arg(day.month()).arg(day.day()).arg(weekdayName(day));
    }
    case Field::Hour:
    // Padded to two digits, so row 7 reads 07.
    case Field::Minute: return QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0'));
    }
    return QString();
}

QWidget *ActionSheetDatePicker::pickerViewViewForRow(PickerView *pickerView, int row, int component,
                                                     QWidget *reusingView)
{
    // Null, or a view of another type, leads to a new label. Font, alignment and size are set only
    // then, so a reused label keeps the width it was built with.
    auto *label = qobject_cast<::Label *>(reusingView);
    if (!label) {
        label = new ::Label;
        QFont f = label->font();
        f.setPixelSize(20);
        label->setFont(f);
        label->setTextAlignment(Qt::AlignCenter);
        label->setGeometry(0, 0, int(pickerViewWidthForComponent(pickerView, component)), rowLabelHeight);
    }
    // Set on each call, because a reused label still carries the text and colour of its former
    // row.
    label->setText(pickerViewTitleForRow(pickerView, row, component));
    label->setTextColor(isRowGrey(row, component) ? greyColor() : QColor(Qt::black));
    return label;
}

// With 31 January chosen and a maximum of 20 February, turning to February first gives the month's
// last day, which is then cut to the 20th, and the day wheel turns there by animation.
void ActionSheetDatePicker::pickerViewDidSelectRow(PickerView *, int row, int component)
{
    // The wheel's field changes; beyond the limits every wheel springs back to the limit.
    applyValue(withRow(fieldOf(component), row), true);
}
