/*
 * Shows a list of strings as a single wheel column and reports the chosen row to a block. The
 * picker is its own data source and delegate, so the base class's wheel reads the rows straight
 * from it. The choice lives in the wheel once there is one and in the clamped initial row before
 * that.
 */
#include "ActionSheetStringPicker.h"

// With three rows, an initial row of 7 becomes 2 and -4 becomes 0. An empty list is handled apart
// because the bounds would be 0 and -1, which qBound() does not accept.
ActionSheetStringPicker::ActionSheetStringPicker(const QString &title, const QStringList &rows, int initialRow,
                                                 QWidget *origin, DoneBlock done, CancelBlock cancel)
    : ActionSheetPicker(origin, {}, {}, origin)
    , m_rows(rows)
    , m_initialRow(rows.isEmpty() ? -1 : qBound(0, initialRow, int(rows.size()) - 1))
    , m_done(std::move(done))
    , m_cancel(std::move(cancel))
{
    setTitle(title);
}

ActionSheetStringPicker *ActionSheetStringPicker::show(const QString &title, const QStringList &rows, int initialRow,
                                                       QWidget *origin, DoneBlock done, CancelBlock cancel)
{
    auto *picker = new ActionSheetStringPicker(title, rows, initialRow, origin, std::move(done), std::move(cancel));
    picker->showActionSheetPicker();
    return picker;
}

int ActionSheetStringPicker::selectedIndex() const
{
    if (m_rows.isEmpty())
        return -1;
    if (PickerView *wheel = pickerView())
        return wheel->selectedRowInComponent(0);
    return m_initialRow;
}

void ActionSheetStringPicker::showActionSheetPicker()
{
    ActionSheetPicker::showActionSheetPicker();
    // The wheel exists only after the base class has shown the sheet, so the starting row is set
    // afterwards, without animation.
    if (PickerView *wheel = pickerView(); wheel && m_initialRow >= 0)
        wheel->selectRow(m_initialRow, 0, false);
}

PickerView *ActionSheetStringPicker::configuredPickerView()
{
    return makePickerView(this, this);
}

void ActionSheetStringPicker::notifyTargetDidSucceedWithAction(QObject *, const SuccessAction &, QWidget *)
{
    // The blocks may refer to the screen that opened the sheet, so nothing runs once that origin
    // has been destroyed.
    if (originGone() || !m_done)
        return;
    const int index = selectedIndex();
    // value() gives an empty string for an index out of range, so the -1 of an empty list needs no
    // check of its own.
    m_done(index, m_rows.value(index));
}

void ActionSheetStringPicker::notifyTargetDidCancelWithAction(QObject *, const CancelAction &, QWidget *)
{
    if (!originGone() && m_cancel)
        m_cancel();
}

int ActionSheetStringPicker::numberOfComponentsInPickerView(PickerView *)
{
    return 1;
}

int ActionSheetStringPicker::pickerViewNumberOfRowsInComponent(PickerView *, int)
{
    return int(m_rows.size());
}

QString ActionSheetStringPicker::pickerViewTitleForRow(PickerView *, int row, int)
{
    return m_rows.value(row);
}
