#pragma once

#include "Button.h"
#include "ImageView.h"
#include "MonthActionSheetPicker.h"

#include <QColor>
#include <QDateTime>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>


// A month bar: "yyyy-MM" between a previous and a next button, within a minimum and a maximum
// month; the month opens a year-and-month sheet. The shown text is the bar's state: the steps
// move one calendar month from it, and the block is called only when it changes.
class MonthPickWidget : public QWidget
{
    Q_OBJECT
public:
    enum Tag { DateTag = 2184, PrevTag = 2185, NextTag = 2186 };
    static constexpr int defaultHeight = 48;
    using Block = std::function<void(MonthPickWidget *)>;

    // A frame height of 0 gives defaultHeight.
    explicit MonthPickWidget(const QRect &frame, QWidget *parent = nullptr);
    ~MonthPickWidget() override;

    void setBlock(Block block) { m_block = std::move(block); }
    QDateTime curDate() const { return m_curDate; }
    void setCurDate(const QDateTime &date);
    QDateTime minimumDate() const { return m_minimumDate; }
    void setMinimumDate(const QDateTime &date);
    QDateTime maximumDate() const { return m_maximumDate; }
    void setMaximumDate(const QDateTime &date);

    void setBackgroundColor(const QColor &color);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);
    void setPreImage(const QPixmap &image);
    void setNextImage(const QPixmap &image);

    // The current month, with the maximum at its first day.
    void reset();
    // The maximum follows the calendar; the shown month stays.
    void refreshIfNeed();
    // The one place where the shown month changes.
    void dateChanged(const QDateTime &date);
    void onDateSelected(const QDateTime &date, QWidget *origin);
    void btnAction(Button *sender);

    // The shown month, "yyyy-MM".
    QString monthText() const;
    Button *btnPrev() const { return m_btnPrev; }
    Button *btnDate() const { return m_btnDate; }
    Button *btnNext() const { return m_btnNext; }
    bool hasBackgroundImage() const { return m_dateBackgroundImageView; }
    // The sheet opened last, while it is up.
    MonthActionSheetPicker *activePicker() const { return m_picker; }
    // 00:00 of the first day of the current month.
    static QDateTime currentMonthStart();

protected:
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The strip above the bar follows its place and visibility.
    void placeShadow();

    Block m_block;
    QDateTime m_curDate;
    QDateTime m_minimumDate;
    QDateTime m_maximumDate;
    QColor m_titleColor;
    QPointer<Button> m_btnPrev;
    QPointer<Button> m_btnDate;
    QPointer<Button> m_btnNext;
    QPointer<ImageView> m_dateBackgroundImageView;
    QPointer<ImageView> m_shadow;
    QPointer<MonthActionSheetPicker> m_picker;
};
