#pragma once

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "Button.h"

// A strip 48 high whose left part holds a previous-month arrow, the shown month "yyyy-MM" (a tap
// opens the year-and-month wheel) and a next-month arrow. The arrows stop at the minimum and
// maximum months; every change of the shown month is reported once through the block.
class MonthPickWidgetForOil : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 48;
    enum Tag { kDateTag = 2184, kPrevTag = 2185, kNextTag = 2186 };
    using Block = std::function<void(MonthPickWidgetForOil *bar)>;

    // The frame's origin and width; the height is always 48.
    explicit MonthPickWidgetForOil(const QRect &frame, QWidget *parent = nullptr);

    void setBlock(Block block) { m_block = std::move(block); }
    QDateTime curDate() const { return m_curDate; }
    void setCurDate(const QDateTime &date);
    QDateTime minimumDate() const { return m_minimumDate; }
    void setMinimumDate(const QDateTime &date);
    QDateTime maximumDate() const { return m_maximumDate; }
    void setMaximumDate(const QDateTime &date);

    Button *btnPrev() const { return m_btnPrev; }
    Button *btnDate() const { return m_btnDate; }
    Button *btnNext() const { return m_btnNext; }
    // The month shown, "yyyy-MM".
    QString shownMonth() const;

    void btnAction(Button *sender);
    void onDateSelected(const QDateTime &date);
    // The one place where the shown month changes.
    void dateChanged(const QDateTime &date);

private:
    Block m_block;
    QDateTime m_curDate;
    QDateTime m_minimumDate;
    QDateTime m_maximumDate;
    QPointer<Button> m_btnPrev;
    QPointer<Button> m_btnDate;
    QPointer<Button> m_btnNext;
};
