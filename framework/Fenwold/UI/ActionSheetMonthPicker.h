/*
 * Declares a month picker that adds optional blocks to the target-and-action answers of
 * MonthPickerBase. Constructors and createWithDoneBlock return a picker that is not yet up,
 * leaving room for further setup, while the showPickerWithCurDate overloads make and show it in
 * one call. Blocks given at creation and blocks given through the setters land in the same two
 * members, which the notify overrides consult when an answer arrives.
 */
#pragma once

#include "MonthPickerBase.h"

// Year-and-month picker that answers through blocks or through a target and its actions. With
// both a done block and a target, only the block hears of Done (likewise for Cancel).
class ActionSheetMonthPicker : public MonthPickerBase
{
    Q_OBJECT
public:
    // (the picker, the chosen month: 00:00 of its first day, the origin)
    using DoneBlock = std::function<void(ActionSheetMonthPicker *picker, const QDateTime &month, QWidget *origin)>;
    using CancelBlock = std::function<void(ActionSheetMonthPicker *picker)>;

    // The one constructor that calls the base class; the other two delegate to it, so setup common
    // to all pickers belongs here.
    ActionSheetMonthPicker(const QDateTime &curDate, const QDateTime &min, const QDateTime &max, QObject *target,
                           SuccessAction successAction, CancelAction cancelAction, QWidget *origin);
    ActionSheetMonthPicker(const QDateTime &curDate, QObject *target, SuccessAction successAction,
                           CancelAction cancelAction, QWidget *origin);
    // The current month first.
    ActionSheetMonthPicker(QObject *target, SuccessAction successAction, CancelAction cancelAction, QWidget *origin);

    // Use this rather than the show overloads when something must still be set on the picker
    // before the sheet appears.
    static ActionSheetMonthPicker *createWithDoneBlock(const QDateTime &curDate, const QDateTime &min,
                                                       const QDateTime &max, DoneBlock doneBlock,
                                                       CancelBlock cancelBlock, QWidget *origin);
    static ActionSheetMonthPicker *createWithDoneBlock(const QDateTime &curDate, DoneBlock doneBlock,
                                                       CancelBlock cancelBlock, QWidget *origin);

    // Made as the matching creator, shown; the picker releases itself when closed.
    static ActionSheetMonthPicker *showPickerWithCurDate(const QDateTime &curDate, QObject *target,
                                                         SuccessAction successAction, CancelAction cancelAction,
                                                         QWidget *origin);
    static ActionSheetMonthPicker *showPickerWithCurDate(const QDateTime &curDate, const QDateTime &min,
                                                         const QDateTime &max, QObject *target,
                                                         SuccessAction successAction, CancelAction cancelAction,
                                                         QWidget *origin);
    static ActionSheetMonthPicker *showPickerWithCurDate(const QDateTime &curDate, DoneBlock doneBlock,
                                                         CancelBlock cancelBlock, QWidget *origin);
    static ActionSheetMonthPicker *showPickerWithCurDate(const QDateTime &curDate, const QDateTime &min,
                                                         const QDateTime &max, DoneBlock doneBlock,
                                                         CancelBlock cancelBlock, QWidget *origin);

    // Returns a reference to the member itself, so a later setDoneBlock() changes what the caller
    // sees through it. Copy the block to keep the old one.
    const DoneBlock &doneBlock() const { return m_doneBlock; }
    // Passing an empty block removes the present one, and Done then goes to the base class's
    // target handling again.
    void setDoneBlock(DoneBlock block) { m_doneBlock = std::move(block); }
    const CancelBlock &cancleBlock() const { return m_cancleBlock; }
    // Works like setDoneBlock() for the other button. The odd spelling is part of the public
    // interface, so renaming it means changing the callers too.
    void setCancleBlock(CancelBlock block) { m_cancleBlock = std::move(block); }

protected:
    void notifyTargetDidSucceedWithAction(QObject *target, const SuccessAction &action, QWidget *origin) override;
    void notifyTargetDidCancelWithAction(QObject *target, const CancelAction &action, QWidget *origin) override;

private:
    // Empty means that the base class answers. The two blocks are tested independently, so one can
    // be set without the other.
    DoneBlock m_doneBlock;
    CancelBlock m_cancleBlock;
};
