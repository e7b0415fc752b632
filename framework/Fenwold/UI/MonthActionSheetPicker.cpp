/*
 * Starts the shared year-and-month picker at the clock's current time, with both limits unset
 * (invalid dates) and bold rows.
 */
#include "MonthActionSheetPicker.h"

#include "Clock.h"

MonthActionSheetPicker::MonthActionSheetPicker(QObject *target, SuccessAction successAction,
                                               CancelAction cancelAction, QWidget *origin)
    : MonthPickerBase(Clock::instance().now(), QDateTime(), QDateTime(), target, std::move(successAction),
                      std::move(cancelAction), origin, true)
{
}
