#pragma once

#include "MonthPickerBase.h"

// Year-and-month picker answering through a target and its actions only; bold row labels. It
// starts at the current month; the start month and the limits are set after creation.
class MonthActionSheetPicker : public MonthPickerBase
{
    Q_OBJECT
public:
    MonthActionSheetPicker(QObject *target, SuccessAction successAction, CancelAction cancelAction, QWidget *origin);
};
