/*
 * Builds year-and-month pickers and decides who hears their answers. The shorter constructors
 * funnel into the full one, which hands everything to MonthPickerBase, while the block creators go
 * through the same constructor with no target and then store their blocks on the new object. Each
 * showPickerWithCurDate overload makes a picker one of these two ways and passes it through a
 * single helper that puts the sheet up. When Done or Cancel arrives, a stored block takes
 * precedence and the base class's handling is the fallback.
 */
#include "ActionSheetMonthPicker.h"

#include "Clock.h"

ActionSheetMonthPicker::ActionSheetMonthPicker(const QDateTime &curDate, const QDateTime &min, const QDateTime &max,
                                               QObject *target, SuccessAction successAction,
                                               CancelAction cancelAction, QWidget *origin)
    : MonthPickerBase(curDate, min, max, target, std::move(successAction), std::move(cancelAction), origin, false)
{
}

// Default-constructed QDateTime values are invalid, and that is how the absence of both limits is
// passed on to the full constructor.
ActionSheetMonthPicker::ActionSheetMonthPicker(const QDateTime &curDate, QObject *target, SuccessAction successAction,
                                               CancelAction cancelAction, QWidget *origin)
    : ActionSheetMonthPicker(curDate, QDateTime(), QDateTime(), target, std::move(successAction),
                             std::move(cancelAction), origin)
{
}

// The clock is read once, here. A picker made just before midnight on 31 January and shown after
// it still carries the January value.
ActionSheetMonthPicker::ActionSheetMonthPicker(QObject *target, SuccessAction successAction,
                                               CancelAction cancelAction, QWidget *origin)
    : ActionSheetMonthPicker(Clock::instance().now(), target, std::move(successAction), std::move(cancelAction),
                             origin)
{
}

ActionSheetMonthPicker *ActionSheetMonthPicker::createWithDoneBlock(const QDateTime &curDate, const QDateTime &min,
                                                                    const QDateTime &max, DoneBlock doneBlock,
                                                                    CancelBlock cancelBlock, QWidget *origin)
{
    // No target or actions are given, so until a block is set an answer goes to the base class
    // with a null target. The object also has no parent: a caller who never shows it has to delete
    // it.
    auto *picker = new ActionSheetMonthPicker(curDate, min, max, nullptr, SuccessAction(), CancelAction(), origin);
    picker->m_doneBlock = std::move(doneBlock);
    picker->m_cancleBlock = std::move(cancelBlock);
    return picker;
}

// Overloads are told apart by argument count, four here and six for the one with limits, so a new
// overload with an equal count could make existing calls ambiguous.
ActionSheetMonthPicker *ActionSheetMonthPicker::createWithDoneBlock(const QDateTime &curDate, DoneBlock doneBlock,
                                                                    CancelBlock cancelBlock, QWidget *origin)
{
    return createWithDoneBlock(curDate, QDateTime(), QDateTime(), std::move(doneBlock), std::move(cancelBlock),
                               origin);
}

namespace {
ActionSheetMonthPicker *shown(ActionSheetMonthPicker *picker)
{
    // Callers reach this with the blocks or actions already in place, so an answer cannot come
    // before its receiver is known. The returned pointer dangles once the closed picker has
    // released itself; keep it in a QPointer if it is needed later.
    picker->showActionSheetPicker();
    return picker;
}
} // namespace

ActionSheetMonthPicker *ActionSheetMonthPicker::showPickerWithCurDate(const QDateTime &curDate, QObject *target,
                                                                      SuccessAction successAction,
                                                                      CancelAction cancelAction, QWidget *origin)
{
    return shown(new ActionSheetMonthPicker(curDate, target, std::move(successAction), std::move(cancelAction), origin));
}

ActionSheetMonthPicker *ActionSheetMonthPicker::showPickerWithCurDate(const QDateTime &curDate, const QDateTime &min,
                                                                      const QDateTime &max, QObject *target,
                                                                      SuccessAction successAction,
                                                                      CancelAction cancelAction, QWidget *origin)
{
    return shown(new ActionSheetMonthPicker(curDate, min, max, target, std::move(successAction),
                                            std::move(cancelAction), origin));
}

ActionSheetMonthPicker *ActionSheetMonthPicker::showPickerWithCurDate(const QDateTime &curDate, DoneBlock doneBlock,
                                                                      CancelBlock cancelBlock, QWidget *origin)
{
    return shown(createWithDoneBlock(curDate, std::move(doneBlock), std::move(cancelBlock), origin));
}

ActionSheetMonthPicker *ActionSheetMonthPicker::showPickerWithCurDate(const QDateTime &curDate, const QDateTime &min,
                                                                      const QDateTime &max, DoneBlock doneBlock,
                                                                      CancelBlock cancelBlock, QWidget *origin)
{
    return shown(createWithDoneBlock(curDate, min, max, std::move(doneBlock), std::move(cancelBlock), origin));
}

// The block is looked up at the moment of answering, so one replaced while the sheet is up takes
// effect. It receives the month selected at that moment.
void ActionSheetMonthPicker::notifyTargetDidSucceedWithAction(QObject *target, const SuccessAction &action,
                                                              QWidget *origin)
{
    if (m_doneBlock)
        m_doneBlock(this, selectedMonth(), origin);
    else
        MonthPickerBase::notifyTargetDidSucceedWithAction(target, action, origin);
}

// Decided separately from Done: a picker with only a done block still sends Cancel through the
// base class.
void ActionSheetMonthPicker::notifyTargetDidCancelWithAction(QObject *target, const CancelAction &action,
                                                             QWidget *origin)
{
    if (m_cancleBlock)
        m_cancleBlock(this);
    else
        MonthPickerBase::notifyTargetDidCancelWithAction(target, action, origin);
}
