#pragma once

#include "ActionSheetPicker.h"
#include "PickerView.h"

#include <QDateTime>

// The year and month wheels shared by ActionSheetMonthPicker and MonthActionSheetPicker: column 0
// holds the years (row r is year r + 1, "%d年"), column 1 the months (row r is month r + 1,
// "%d月"). With an earliest and/or latest month, rows outside the range are grey and a wheel let go
// outside it is turned back in; the start month is brought into the range too, so the chosen
// month never lies outside it. Title "请选择月份".
class MonthPickerBase : public ActionSheetPicker, public PickerViewDataSource, public PickerViewDelegate
{
    Q_OBJECT
public:
    static constexpr int yearRows = 1000000;
    static constexpr int rowLabelHeight = 44;
    static constexpr int rowFontOffset = 6;

    static QString pickerTitle(); // "请选择月份"
    static QColor greyColor();

    QDateTime curDate() const { return m_curDate; }
    void setCurDate(const QDateTime &date) { m_curDate = date; }
    // Invalid: no limit on that side.
    QDateTime minimumDate() const { return m_minimumDate; }
    void setMinimumDate(const QDateTime &date) { m_minimumDate = date; }
    QDateTime maximumDate() const { return m_maximumDate; }
    void setMaximumDate(const QDateTime &date) { m_maximumDate = date; }

    // Shows the sheet, then moves the wheels (no animation) to the start month, clamped into
    // the range.
    void showActionSheetPicker() override;

    // The month under the band: 00:00 of its first day, local time; clamped into the range.
    QDateTime selectedMonth() const;
    // Whether the row is drawn grey for the wheels' present selection.
    bool isRowGrey(int row, int component) const;

    int numberOfComponentsInPickerView(PickerView *pickerView) override;
    int pickerViewNumberOfRowsInComponent(PickerView *pickerView, int component) override;
    qreal pickerViewWidthForComponent(PickerView *pickerView, int component) override;
    QString pickerViewTitleForRow(PickerView *pickerView, int row, int component) override;
    QWidget *pickerViewViewForRow(PickerView *pickerView, int row, int component, QWidget *reusingView) override;
    void pickerViewDidSelectRow(PickerView *pickerView, int row, int component) override;

protected:
    MonthPickerBase(const QDateTime &curDate, const QDateTime &minimumDate, const QDateTime &maximumDate,
                    QObject *target, SuccessAction successAction, CancelAction cancelAction, QWidget *origin,
                    bool boldRows);

    PickerView *configuredPickerView() override;
    // Done: the target's success action gets (selectedMonth(), origin); Cancel: its cancel action
    // gets the origin.
    void notifyTargetDidSucceedWithAction(QObject *target, const SuccessAction &action, QWidget *origin) override;
    void notifyTargetDidCancelWithAction(QObject *target, const CancelAction &action, QWidget *origin) override;

    // Row numbers of the limits (year row = year - 1, month row = month - 1).
    struct Limit
    {
        bool set = false;
        int yearRow = 0;
        int monthRow = 0;
    };
    Limit minimumLimit() const { return limitOf(m_minimumDate); }
    Limit maximumLimit() const { return limitOf(m_maximumDate); }

private:
    static Limit limitOf(const QDateTime &date);
    static QDateTime monthDate(int yearRow, int monthRow);
    QDateTime clampMonth(const QDateTime &month) const;

    QDateTime m_curDate;
    QDateTime m_minimumDate;
    QDateTime m_maximumDate;
    bool m_boldRows;
};
