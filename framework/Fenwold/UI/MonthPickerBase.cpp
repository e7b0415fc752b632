/*
 * Runs a year wheel and a month wheel whose limits are compared as zero-based row numbers. Showing
 * the sheet turns the wheels to the clamped start month; a selection then passes through
 * pickerViewDidSelectRow, which refreshes the grey months and turns the wheels back into range.
 * The success action receives selectedMonth, which reads the wheels and clamps once more. Limits
 * are worked out from the stored dates at each use, so a changed limit counts from the next call.
 */
#include "MonthPickerBase.h"

#include "Clock.h"
#include "FenwoldDate.h"
#include "FenwoldLabel.h"

namespace {
constexpr int yearColumn = 0;
constexpr int monthColumn = 1;
} // namespace

MonthPickerBase::MonthPickerBase(const QDateTime &curDate, const QDateTime &minimumDate,
                                 const QDateTime &maximumDate, QObject *target, SuccessAction successAction,
                                 CancelAction cancelAction, QWidget *origin, bool boldRows)
    : ActionSheetPicker(target, std::move(successAction), std::move(cancelAction), origin)
    , m_curDate(curDate)
    , m_minimumDate(minimumDate)
    , m_maximumDate(maximumDate)
    , m_boldRows(boldRows)
{
    setTitle(pickerTitle());
}

QString MonthPickerBase::pickerTitle()
{
    return QStringLiteral("请选择月份");
}

QColor MonthPickerBase::greyColor()
{
    return QColor(128, 128, 128);
}

// An invalid date leaves set false, which the comparisons test first, so the zero rows are not
// taken for January of year 1. A date in March 2024 gives year row 2023 and month row 2.
MonthPickerBase::Limit MonthPickerBase::limitOf(const QDateTime &date)
{
    if (!date.isValid())
        return {};
    return {true, Fenwold::Date::year(date) - 1, Fenwold::Date::month(date) - 1};
}

QDateTime MonthPickerBase::monthDate(int yearRow, int monthRow)
{
    return QDateTime(QDate(yearRow + 1, monthRow + 1, 1), QTime(0, 0));
}

// Compares whole months, as the limit's day and time are dropped: a minimum of 15 March 2024 lets
// all of March through, and February 2024 becomes 1 March 2024.
QDateTime MonthPickerBase::clampMonth(const QDateTime &month) const
{
    const QDateTime start = Fenwold::Date::monthStartDate(month);
    const Limit min = minimumLimit();
    const Limit max = maximumLimit();
    if (min.set && start < monthDate(min.yearRow, min.monthRow))
        return monthDate(min.yearRow, min.monthRow);
    if (max.set && start > monthDate(max.yearRow, max.monthRow))
        return monthDate(max.yearRow, max.monthRow);
    return start;
}

PickerView *MonthPickerBase::configuredPickerView()
{
    return makePickerView(this, this);
}

void MonthPickerBase::notifyTargetDidSucceedWithAction(QObject *target, const SuccessAction &action, QWidget *origin)
{
    if (targetAnswers(target, action))
        action(selectedMonth(), origin);
}

void MonthPickerBase::notifyTargetDidCancelWithAction(QObject *target, const CancelAction &action, QWidget *origin)
{
    if (targetAnswers(target, action))
        action(origin);
}

void MonthPickerBase::showActionSheetPicker()
{
    // The base call comes first because the wheel is fetched after it; without a wheel there is
    // nothing to turn.
    ActionSheetPicker::showActionSheetPicker();
    PickerView *wheel = pickerView();
    if (!wheel)
        return;
    // An invalid start date falls back to the current month. The clamp keeps the wheels from
    // opening on a grey month.
    const QDateTime start = clampMonth(m_curDate.isValid() ? m_curDate : Clock::instance().now());
    wheel->selectRow(Fenwold::Date::year(start) - 1, yearColumn, false);
    wheel->selectRow(Fenwold::Date::month(start) - 1, monthColumn, false);
}

QDateTime MonthPickerBase::selectedMonth() const
{
    // The wheels may stand out of range until pickerViewDidSelectRow has corrected them, so their
    // rows are clamped here too. Without a wheel the start month answers.
    if (PickerView *wheel = pickerView())
        return clampMonth(monthDate(wheel->selectedRowInComponent(yearColumn), wheel->selectedRowInComponent(monthColumn)));
    return clampMonth(m_curDate.isValid() ? m_curDate : Clock::instance().now());
}

bool MonthPickerBase::isRowGrey(int row, int component) const
{
    const Limit min = minimumLimit();
    const Limit max = maximumLimit();
    // A year is grey only when all of it lies outside; the limit's own year stays black because
    // some of its months count.
    if (component == yearColumn)
        return (min.set && row < min.yearRow) || (max.set && row > max.yearRow);
    PickerView *wheel = pickerView();
    const int year = wheel ? wheel->selectedRowInComponent(yearColumn) : 0;
    // A month row has to be judged together with the selected year. With a minimum of March 2024,
    // rows 0 and 1 are grey in 2024, all twelve in 2023, and none in 2025.
    return (min.set && (year < min.yearRow || (year == min.yearRow && row < min.monthRow)))
        || (max.set && (year > max.yearRow || (year == max.yearRow && row > max.monthRow)));
}

int MonthPickerBase::numberOfComponentsInPickerView(PickerView *)
{
    return 2;
}

int MonthPickerBase::pickerViewNumberOfRowsInComponent(PickerView *, int component)
{
    return component == yearColumn ? yearRows : 12;
}

qreal MonthPickerBase::pickerViewWidthForComponent(PickerView *pickerView, int component)
{
    // The years get 60 percent and the months 40 percent of what 30 leaves: a picker 330 wide
    // gives 180 and 120.
    const qreal w = pickerView->width() - 30;
    return component == yearColumn ? w * 0.6 : w * 0.4;
}

QString MonthPickerBase::pickerViewTitleForRow(PickerView *, int row, int component)
{
    return component == yearColumn ? QStringLiteral("%1年").arg(row + 1) : QStringLiteral("%1月").arg(row + 1);
}

QWidget *MonthPickerBase::pickerViewViewForRow(PickerView *pickerView, int row, int component, QWidget *reusingView)
{
    // The cast gives null for no view as well as for a view of another class, and a label is then
    // built. Frame and font are set only at that point, while text and colour are set on each
    // call, since a reused label still carries those of its former row.
    auto *label = qobject_cast<::Label *>(reusingView);
    if (!label) {
        const int w = int(pickerViewWidthForComponent(pickerView, component));
        const QRect frame(9, 0, w - 13, rowLabelHeight);
        label = m_boldRows ? Fenwold::Label::boldLabelDefaultWithFrameWithFont(frame, rowFontOffset)
                           : Fenwold::Label::labelDefaultWithFrameWithFont(frame, rowFontOffset);
    }
    label->setText(pickerViewTitleForRow(pickerView, row, component));
    label->setTextColor(isRowGrey(row, component) ? greyColor() : QColor(Qt::black));
    return label;
}

void MonthPickerBase::pickerViewDidSelectRow(PickerView *pickerView, int row, int component)
{
    const Limit min = minimumLimit();
    const Limit max = maximumLimit();
    // These copies follow the corrections below, so the maximum check works on corrected rows and
    // does not depend on what a turning wheel reports.
    int year = pickerView->selectedRowInComponent(yearColumn);
    int month = pickerView->selectedRowInComponent(monthColumn);
    Q_UNUSED(row)

    // The month column's grey rows follow the year.
    if (component == yearColumn)
        pickerView->reloadComponent(monthColumn);

    // Out of range in either wheel: the year comes back to the limit's year, and the month to the
    // limit's month when it stands beyond it, so the two wheels never show a month off limits.
    if (min.set && year <= min.yearRow) {
        // The limit's own year comes in here too, since its early months are out of range. With a
        // minimum of March 2024, January 2023 turns to March 2024, while May 2023 keeps its month
        // and turns to May 2024.
        if (year < min.yearRow) {
            year = min.yearRow;
            pickerView->selectRow(year, yearColumn, true);
        }
        if (month < min.monthRow) {
            month = min.monthRow;
            pickerView->selectRow(month, monthColumn, true);
        }
    }
    if (max.set && year >= max.yearRow) {
        // The mirror case: with a maximum of June 2024, September 2025 turns to June 2024 and
        // April 2025 to April 2024.
        if (year > max.yearRow) {
            year = max.yearRow;
            pickerView->selectRow(year, yearColumn, true);
        }
        if (month > max.monthRow) {
            month = max.monthRow;
            pickerView->selectRow(month, monthColumn, true);
        }
    }
    pickerView->update();
}
