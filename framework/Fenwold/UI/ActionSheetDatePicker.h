#pragma once

#include "ActionSheetPicker.h"
#include "PickerView.h"

#include <QDateTime>

// A date and/or time in a bottom sheet, in one of three modes:
//  - Date: year ("yyyy年", 1900–2099), month ("M月") and day ("d日", as many as the month has);
//  - Time: hour ("HH", 24-hour) and minute ("mm");
//  - DateAndTime: day ("M月d日 周四", every day of 1900–2099), hour and minute.
// The picker holds one value: the preset date (now when none), clamped into the limits. A wheel
// changes only its own field of it (a day past a shorter month's end becomes the month's last
// day); seconds and the fields no wheel shows stay as preset, so an untouched picker reports its
// preset exactly. Without limits the range is 1900-01-01 to the end of 2099. Rows wholly beyond
// the limits are grey; a wheel let go beyond them springs back, the wheels turning to the limit.
// In Time mode the limits are times of day (their dates are ignored).
//
// The date and the limits may be set while the sheet is up; the wheels follow. When an origin is
// given, the picker answers only while it exists.
class ActionSheetDatePicker : public ActionSheetPicker, public PickerViewDataSource, public PickerViewDelegate
{
    Q_OBJECT
public:
    enum class Mode { Date, Time, DateAndTime };
    Q_ENUM(Mode)

    using DoneBlock = std::function<void(const QDateTime &date)>;
    using CancelBlock = std::function<void()>;

    static constexpr int firstYear = 1900;
    static constexpr int lastYear = 2099;
    static constexpr int rowLabelHeight = 36;

    ActionSheetDatePicker(const QString &title, Mode mode, const QDateTime &date, QWidget *origin, DoneBlock done,
                          CancelBlock cancel = {});

    // Made and shown; the picker releases itself when closed.
    static ActionSheetDatePicker *show(const QString &title, Mode mode, const QDateTime &date, QWidget *origin,
                                       DoneBlock done, CancelBlock cancel = {});
    static ActionSheetDatePicker *show(const QString &title, Mode mode, const QDateTime &date,
                                       const QDateTime &minimumDate, const QDateTime &maximumDate, QWidget *origin,
                                       DoneBlock done, CancelBlock cancel = {});

    static QColor greyColor();
    // "周一" … "周日".
    static QString weekdayName(const QDate &date);

    Mode mode() const { return m_mode; }
    // The value Done would report.
    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &date);
    // Invalid: no limit on that side.
    QDateTime minimumDate() const { return m_minimumDate; }
    void setMinimumDate(const QDateTime &date);
    QDateTime maximumDate() const { return m_maximumDate; }
    void setMaximumDate(const QDateTime &date);

    // Whether the row is drawn grey for the present value.
    bool isRowGrey(int row, int component) const;

    void showActionSheetPicker() override;

    int numberOfComponentsInPickerView(PickerView *pickerView) override;
    int pickerViewNumberOfRowsInComponent(PickerView *pickerView, int component) override;
    qreal pickerViewWidthForComponent(PickerView *pickerView, int component) override;
    QString pickerViewTitleForRow(PickerView *pickerView, int row, int component) override;
    QWidget *pickerViewViewForRow(PickerView *pickerView, int row, int component, QWidget *reusingView) override;
    void pickerViewDidSelectRow(PickerView *pickerView, int row, int component) override;

protected:
    PickerView *configuredPickerView() override;
    void notifyTargetDidSucceedWithAction(QObject *target, const SuccessAction &action, QWidget *origin) override;
    void notifyTargetDidCancelWithAction(QObject *target, const CancelAction &action, QWidget *origin) override;

private:
    enum class Field { Year, Month, Day, Date, Hour, Minute };
    Field fieldOf(int component) const;
    int rowOf(Field field, const QDateTime &date) const;
    QDateTime withRow(Field field, int row) const;
    // The span of time a row stands for, on the present value.
    QPair<QDateTime, QDateTime> spanOf(Field field, int row) const;
    QDateTime lowest() const;
    QDateTime highest() const;
    QDateTime clamped(const QDateTime &date) const;
    void applyValue(const QDateTime &date, bool animated);
    void showValue(bool animated);

    Mode m_mode;
    QDateTime m_date;
    QDateTime m_minimumDate;
    QDateTime m_maximumDate;
    DoneBlock m_done;
    CancelBlock m_cancel;
};
