#pragma once

#include "ActionSheetDatePicker.h"
#include "Button.h"
#include "ImageView.h"

#include <QColor>
#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>


// A day and a time range of it: "yyyy-MM-dd", "HH:mm", "HH:mm".
struct DateData
{
    QString date;
    QString startTime = QStringLiteral("00:00");
    QString endTime = QStringLiteral("23:59");

    // Today (from Clock) with the full-day range.
    static DateData today();
    bool isFullDay() const { return startTime == QStringLiteral("00:00") && endTime == QStringLiteral("23:59"); }
};

// A day bar: one date between previous-day and next-day arrows, with a date picker on the date;
// type 0 tops it with a time row (start time, end time, reset). Every change calls the block with
// the bar. The earliest day is 2010-01-01, the latest today.
class DatePickWidget : public QWidget
{
    Q_OBJECT
public:
    enum Tag {
        StartTimeTag = 2457,
        EndTimeTag = 2458,
        ResetTimeTag = 2459,
        PrevTag = 2460,
        NextTag = 2461,
        DateTag = 2462,
    };
    static constexpr int rowHeight = 48;

    using Block = std::function<void(DatePickWidget *)>;

    // Type 0: time row over the date row; type 1: the date row only; any other type: no controls.
    explicit DatePickWidget(const QRect &frame, int dateType = 0, QWidget *parent = nullptr);

    int dateType() const { return m_dateType; }
    const DateData &dateData() const { return m_dateData; }
    void setBlock(Block block) { m_block = std::move(block); }

    void setBackgroundColor(const QColor &color);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);
    void setPreImage(const QPixmap &image);
    void setNextImage(const QPixmap &image);

    // Shows the choice, sets the arrows and calls the block.
    void refreshData();
    // Today with the full-day range, then refreshData().
    void reset();
    // 00:00 of 2010-01-01.
    static QDateTime minimumDate();
    // 00:00 of today, taken anew at each call.
    static QDateTime maximumDate();

    void btnAction(Button *sender);
    void dateSelected(const QDateTime &date);
    void startTimeSelected(const QDateTime &time);
    void endTimeSelected(const QDateTime &time);

    Button *button(int tag) const;
    // The picker opened last, while it is up.
    ActionSheetDatePicker *activePicker() const { return m_picker; }
    bool hasStripImages() const { return m_timeStrip || m_dateStrip; }

private:
    void buildTimeRow(QWidget *row);
    void buildDateRow(QWidget *row);
    Button *addButton(QWidget *row, const QRect &frame, int tag);

    int m_dateType;
    DateData m_dateData;
    Block m_block;
    QColor m_titleColor = Qt::black;
    QPointer<Button> m_startTime;
    QPointer<Button> m_endTime;
    QPointer<Button> m_resetTime;
    QPointer<Button> m_date;
    QPointer<Button> m_prev;
    QPointer<Button> m_next;
    QPointer<ImageView> m_timeStrip;
    QPointer<ImageView> m_dateStrip;
    QPointer<ActionSheetDatePicker> m_picker;
};

// A week bar: one Sunday-to-Saturday week (the current one ends today) between two arrows, the
// week shown as "MM/dd--MM/dd". The dates keep the clock time they were taken with.
class WeekPickWidget : public QWidget
{
    Q_OBJECT
public:
    enum Tag { DateTag = 2184, PrevTag = 2185, NextTag = 2186 };
    using Block = std::function<void(WeekPickWidget *)>;

    explicit WeekPickWidget(const QRect &frame, QWidget *parent = nullptr);

    void setBlock(Block block) { m_block = std::move(block); }
    QDateTime curDate() const { return m_curDate; }
    QDateTime weekStartDate() const { return m_weekStartDate; }
    QDateTime weekEndDate() const { return m_weekEndDate; }
    QDateTime minimumDate() const { return m_minimumDate; }
    void setMinimumDate(const QDateTime &date) { m_minimumDate = date; }

    void setBackgroundColor(const QColor &color);
    void setTitleColor(const QColor &color);
    void setPreImage(const QPixmap &image);
    void setNextImage(const QPixmap &image);

    // Makes the week of `date` current, ending at `date`.
    void setCurDate(const QDateTime &date);
    void reset();
    // Follows a new day since curDate was taken: a bar on the current week extends its end.
    void refreshIfNeed();
    void dateChanged();
    void btnAction(Button *sender);

    Button *btnPrev() const { return m_btnPrev; }
    Button *btnDate() const { return m_btnDate; }
    Button *btnNext() const { return m_btnNext; }
    bool hasStripImage() const { return m_strip; }

private:
    Block m_block;
    QDateTime m_curDate;
    QDateTime m_weekStartDate;
    QDateTime m_weekEndDate;
    QDateTime m_minimumDate;
    QPointer<Button> m_btnPrev;
    QPointer<Button> m_btnDate;
    QPointer<Button> m_btnNext;
    QPointer<ImageView> m_strip;
};
