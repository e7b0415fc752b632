/*
 * Drives the day, week and month range bars under a hand-set clock and checks the shown range, the
 * arrow limits and the number of callbacks. Each test creates its FakeClock before the bar,
 * because the range a bar starts with follows from that instant. Where callbacks matter, the bar
 * sits in a small host that counts them, and reading the count also clears it, so a check covers
 * what happened since the previous reading. Clicks, picker results and clock moves are then fed in
 * to tell silent changes from those that must notify.
 */
#include "ActionSheetDatePicker.h"
#include "Button.h"
#include "DatePickWidget.h"
#include "FakeClock.h"
#include "ImageView.h"
#include "MonthActionSheetPicker.h"
#include "MonthPickWidget.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"

using namespace Qt::StringLiterals;

namespace {

// Wednesday.
const QDateTime kWednesday(QDate(2015, 12, 16), QTime(10, 30));

// The text has to match the pattern down to the minute, with two-digit fields. Anything else gives
// an invalid QDateTime rather than an error, so a typo here surfaces only as a failed comparison
// later.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, u"yyyy-MM-dd HH:mm"_s);
}

// Holds one bar inside a shown host widget and counts the calls of its block. The host is the
// bar's parent and deletes it, so the raw pointer is valid as long as this object is.
template <class Bar>
struct Counted
{
    QWidget host;
    Bar *bar;
    int calls = 0;

    template <class... Args>
    explicit Counted(Args &&...args)
    {
        host.resize(320, 568);
        // The host goes in as the last constructor argument, so a test passes just the arguments
        // before the parent.
        bar = new Bar(std::forward<Args>(args)..., &host);
        // Set after construction, so nothing the bar does while being built is counted. The lambda
        // keeps this object's address, which is fine because the QWidget member makes it
        // impossible to copy or move.
        bar->setBlock([this](Bar *) { ++calls; });
        host.show();
    }
    // Returns the calls since the last take and starts again from zero, so the expected numbers in
    // a test don't add up from step to step.
    int take() { return std::exchange(calls, 0); }
};

using DayBar = Counted<DatePickWidget>;
using WeekBar = Counted<WeekPickWidget>;
using MonthBar = Counted<MonthPickWidget>;

} // namespace

class TestRangeBars : public QObject
{
    Q_OBJECT
private slots:
    // QTest runs this after each test function, so widgets left for deferred deletion don't reach
    // into the next one.
    void cleanup() { VelmorTest::flushDeletes(); }

    void dayBarArrowsAtTheLimits()
    {
        // One minute before midnight, so that the clock move below changes the day while the bar
        // still shows the 16th.
        FakeClock clock(at(u"2015-12-16 23:59"_s));
        DayBar day(QRect(0, 0, 320, 96), 0);
        DatePickWidget *bar = day.bar;
        QCOMPARE(bar->dateData().date, u"2015-12-16"_s);
        QVERIFY(!bar->button(DatePickWidget::NextTag)->isEnabled());
        QVERIFY(bar->button(DatePickWidget::PrevTag)->isEnabled());

        // Left on yesterday's date, the next arrow comes back at the first refresh after midnight.
        clock.setNow(at(u"2015-12-17 00:01"_s));
        bar->refreshData();
        QVERIFY(bar->button(DatePickWidget::NextTag)->isEnabled());
        QCOMPARE(day.take(), 1);

        // Starts one day above the lower limit: a single step back must land on 2010-01-01 and
        // switch the previous arrow off.
        bar->dateSelected(at(u"2010-01-02 00:00"_s));
        bar->button(DatePickWidget::PrevTag)->click();
        QCOMPARE(bar->dateData().date, u"2010-01-01"_s);
        QVERIFY(!bar->button(DatePickWidget::PrevTag)->isEnabled());
        QVERIFY(bar->button(DatePickWidget::NextTag)->isEnabled());

        // The date picker offers 2010-01-01 up to today.
        bar->button(DatePickWidget::DateTag)->click();
        QVERIFY(bar->activePicker());
        QCOMPARE(bar->activePicker()->minimumDate(), QDateTime(QDate(2010, 1, 1), QTime(0, 0)));
        // The upper bound follows the moved clock, the 17th, and not the day on which the bar was
        // created.
        QCOMPARE(bar->activePicker()->maximumDate(), QDateTime(QDate(2015, 12, 17), QTime(0, 0)));
        bar->activePicker()->cancel();
    }

    void dayBarFiresOnlyOnChanges()
    {
        FakeClock clock(kWednesday);
        DayBar day(QRect(0, 0, 320, 96), 0);
        DatePickWidget *bar = day.bar;

        // Four inputs that leave the range as it is: a reset of a full day, today's date with
        // another time of day, and the two ends the full day already has. None may reach the
        // block.
        bar->button(DatePickWidget::ResetTimeTag)->click();
        bar->dateSelected(at(u"2015-12-16 08:00"_s));
        bar->startTimeSelected(at(u"2000-01-01 00:00"_s));
        bar->endTimeSelected(at(u"2000-01-01 23:59"_s));
        QCOMPARE(day.take(), 0);

        // Only the time of day counts here. The date 2000-01-01 is a filler and must not move the
        // bar away from December 16.
        bar->startTimeSelected(at(u"2000-01-01 08:15"_s));
        bar->endTimeSelected(at(u"2000-01-01 17:40"_s));
        QCOMPARE(day.take(), 2);
        QCOMPARE(bar->button(DatePickWidget::StartTimeTag)->titleForState(Button::Normal), u"08:15"_s);

        // Each time picker is bounded by the other end.
        bar->button(DatePickWidget::StartTimeTag)->click();
        QCOMPARE(bar->activePicker()->minimumDate().time(), QTime(0, 0));
        QCOMPARE(bar->activePicker()->maximumDate().time(), QTime(17, 40));
        bar->activePicker()->cancel();
        bar->button(DatePickWidget::EndTimeTag)->click();
        QCOMPARE(bar->activePicker()->minimumDate().time(), QTime(8, 15));
        QCOMPARE(bar->activePicker()->maximumDate().time(), QTime(23, 59));
        bar->activePicker()->cancel();

        // Another day restores the full day, with one callback.
        bar->button(DatePickWidget::PrevTag)->click();
        QCOMPARE(day.take(), 1);
        QCOMPARE(bar->dateData().date, u"2015-12-15"_s);
        QVERIFY(bar->dateData().isFullDay());

        // One callback for the new start time and one for the step to the next day, which also
        // drops the 09:00 start again.
        bar->startTimeSelected(at(u"2000-01-01 09:00"_s));
        bar->button(DatePickWidget::NextTag)->click();
        QCOMPARE(day.take(), 2);
        QVERIFY(bar->dateData().isFullDay());
        QVERIFY(!bar->button(DatePickWidget::NextTag)->isEnabled());

        // Two more callbacks, one for the jump to December 1 and one for the return to today.
        bar->dateSelected(at(u"2015-12-01 00:00"_s));
        bar->reset();
        QCOMPARE(day.take(), 2);
        QCOMPARE(bar->dateData().date, u"2015-12-16"_s);
    }

    void dayBarTypes()
    {
        FakeClock clock(kWednesday);
        // The second argument picks the rows that are built: 1 gives a date button but no time
        // buttons, and 5 gives no date button. A missing button is reported as null, so callers
        // have to check before using it.
        DatePickWidget dateOnly(QRect(0, 0, 320, 44), 1);
        QVERIFY(dateOnly.button(DatePickWidget::DateTag));
        QVERIFY(!dateOnly.button(DatePickWidget::StartTimeTag));
        dateOnly.setBackgroundColor(Qt::transparent);
        QVERIFY(!dateOnly.hasStripImages());
        dateOnly.refreshData(); // no time row: skipped

        DatePickWidget none(QRect(0, 0, 320, 44), 5);
        QVERIFY(!none.button(DatePickWidget::DateTag));
        // With no buttons at hand, the refresh must still return without touching one.
        none.refreshData();
    }

    void weekBar()
    {
        FakeClock clock(kWednesday);
        WeekBar week(QRect(0, 0, 320, 44));
        WeekPickWidget *bar = week.bar;
        // The week starts on Sunday: for Wednesday the 16th that is the 13th, and the end stops at
        // today instead of Saturday the 19th.
        QCOMPARE(bar->btnDate()->titleForState(Button::Normal), u"12/13--12/16"_s);
        // The start keeps the time of day of the current instant, which matters for the comparison
        // with the minimum below.
        QCOMPARE(bar->weekStartDate(), at(u"2015-12-13 10:30"_s));
        QVERIFY(!bar->btnNext()->isEnabled());
        QVERIFY(bar->btnPrev()->isEnabled());

        bar->setMinimumDate(at(u"2015-11-29 00:00"_s));
        bar->btnPrev()->click();
        QCOMPARE(bar->btnDate()->titleForState(Button::Normal), u"12/06--12/12"_s);
        QVERIFY(bar->btnNext()->isEnabled());
        bar->btnPrev()->click();
        QVERIFY(bar->btnPrev()->isEnabled()); // 11/29 10:30 is later than the minimum
        // From 11/29 this step goes back seven days to 11/22, which is before the minimum, and now
        // the arrow goes off. The three clicks on the arrow give the three callbacks.
        bar->btnPrev()->click();
        QVERIFY(!bar->btnPrev()->isEnabled());
        QCOMPARE(week.take(), 3);

        // Next into the current week clamps the end to now.
        bar->setCurDate(at(u"2015-12-16 10:30"_s));
        bar->btnPrev()->click();
        // Throws away the calls made while getting to the previous week, so the check below sees
        // just the next arrow.
        week.take();
        bar->btnNext()->click();
        QCOMPARE(bar->weekEndDate(), bar->curDate());
        QVERIFY(!bar->btnNext()->isEnabled());
        QCOMPARE(week.take(), 1);
    }

    void weekBarFollowsMidnight()
    {
        FakeClock clock(at(u"2015-12-19 23:50"_s)); // Saturday
        WeekBar week(QRect(0, 0, 320, 44));
        WeekPickWidget *bar = week.bar;
        // The clock hasn't moved since the bar was built, so the refresh has nothing to report.
        bar->refreshIfNeed();
        QCOMPARE(week.take(), 0);

        // Into Sunday on the current week: only the end moves, so the range spans eight days.
        clock.setNow(at(u"2015-12-20 00:10"_s));
        bar->refreshIfNeed();
        QCOMPARE(week.take(), 1);
        QCOMPARE(bar->weekStartDate().date(), QDate(2015, 12, 13));
        QCOMPARE(bar->weekEndDate(), at(u"2015-12-20 00:10"_s));

        // A past week shown: only curDate moves.
        bar->btnPrev()->click();
        week.take();
        // Both ends are kept for an exact comparison, time of day included, after the clock has
        // moved on by more than a day.
        const QDateTime start = bar->weekStartDate();
        const QDateTime end = bar->weekEndDate();
        clock.setNow(at(u"2015-12-21 09:00"_s));
        bar->refreshIfNeed();
        QCOMPARE(week.take(), 0);
        QCOMPARE(bar->curDate(), at(u"2015-12-21 09:00"_s));
        QCOMPARE(bar->weekStartDate(), start);
        QCOMPARE(bar->weekEndDate(), end);
    }

    // The week and month titles are drawn in the dark text colour, not in the palette's (near
    // white under a dark desktop theme, on the white bar).
    void titlesInDarkTextUnderAnyPalette()
    {
        FakeClock clock(kWednesday);
        QWidget host;
        QPalette dark = host.palette();
        // The bars inherit this palette from their parent. A title that took its colour from it
        // would come out as 0xeeeeee and fail the comparison with black.
        dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        host.setPalette(dark);
        auto *week = new WeekPickWidget(QRect(0, 0, 320, 44), &host);
        auto *month = new MonthPickWidget(QRect(0, 100, 320, 48), &host);
        QCOMPARE(week->btnDate()->currentTitleColor(), QColor(Qt::black));
        QCOMPARE(month->btnDate()->currentTitleColor(), QColor(Qt::black));
        QCOMPARE(month->titleColor(), QColor(Qt::black));
    }

    void monthBar()
    {
        FakeClock clock(kWednesday);
        // A height of 0 asks for the default height, which the first check confirms.
        MonthBar month(QRect(0, 100, 320, 0));
        MonthPickWidget *bar = month.bar;
        QCOMPARE(bar->height(), MonthPickWidget::defaultHeight);
        // The shadow strip shows in the 6 points above the bar, and goes when the bar is hidden.
        const auto shadowAbove = [&month] {
            for (ImageView *image : month.host.findChildren<ImageView *>()) {
                // Being visible isn't enough: an image placed outside its parent's rectangle is
                // clipped away and has an empty visible region. The bar's top is at 100, so in
                // host coordinates the strip covers y 94 to 100.
                if (image->isVisible() && !image->visibleRegion().isEmpty()
                    && QRect(image->mapTo(&month.host, QPoint()), image->size()) == QRect(0, 94, 320, 6))
                    return true;
            }
            return false;
        };
        QVERIFY(shadowAbove());
        bar->hide();
        QVERIFY(!shadowAbove());
        bar->show();
        QVERIFY(shadowAbove());
        bar->setMinimumDate(at(u"2010-01-01 00:00"_s));
        bar->setMaximumDate(MonthPickWidget::currentMonthStart());
        // Setting the limits must not fire the block, as the shown month stays the same.
        QCOMPARE(month.take(), 0);
        QCOMPARE(bar->monthText(), u"2015-12"_s);
        QVERIFY(!bar->btnNext()->isEnabled());

        bar->btnPrev()->click();
        QVERIFY(bar->btnNext()->isEnabled());
        bar->btnNext()->click();
        QCOMPARE(month.take(), 2);
        QCOMPARE(bar->monthText(), u"2015-12"_s);

        // Choosing the month already shown and raising the maximum are both silent, so the two
        // calls counted below come from the arrows. The higher maximum lets the bar step past the
        // current month and over the year's end.
        bar->dateChanged(at(u"2015-12-01 00:00"_s));
        bar->setMaximumDate(at(u"2016-03-01 00:00"_s));
        bar->btnNext()->click();
        QCOMPARE(bar->monthText(), u"2016-01"_s);
        bar->btnPrev()->click();
        QCOMPARE(bar->monthText(), u"2015-12"_s);
        QCOMPARE(month.take(), 2);

        // One month above the minimum, so a single step back reaches the limit.
        bar->dateChanged(at(u"2010-02-01 00:00"_s));
        bar->btnPrev()->click();
        QCOMPARE(bar->monthText(), u"2010-01"_s);
        QVERIFY(!bar->btnPrev()->isEnabled());
        QVERIFY(bar->btnNext()->isEnabled());
        month.take();

        // The sheet gets the shown month and the limits.
        bar->btnDate()->click();
        QVERIFY(bar->activePicker());
        QCOMPARE(bar->activePicker()->minimumDate(), at(u"2010-01-01 00:00"_s));
        bar->activePicker()->cancel();
        // Opening the sheet and cancelling it leaves the month alone and must not fire.
        QCOMPARE(month.take(), 0);
    }

    void monthBarFollowsTheCalendar()
    {
        FakeClock clock(at(u"2015-11-30 23:00"_s));
        MonthBar month(QRect(0, 0, 320, 48));
        MonthPickWidget *bar = month.bar;
        bar->setMinimumDate(at(u"2010-01-01 00:00"_s));
        // The maximum is set once, to November, and the test never sets it again. The next arrow
        // coming on after the clock move shows that the refresh raises it.
        bar->setMaximumDate(MonthPickWidget::currentMonthStart());
        QVERIFY(!bar->btnNext()->isEnabled());

        clock.setNow(at(u"2015-12-01 08:00"_s));
        bar->refreshIfNeed();
        QVERIFY(bar->btnNext()->isEnabled());
        QCOMPARE(bar->monthText(), u"2015-11"_s);
        QCOMPARE(month.take(), 0);

        // The first reset changes the month from November to December and fires once. The second
        // finds December already shown and stays silent.
        bar->reset();
        QCOMPARE(bar->monthText(), u"2015-12"_s);
        QCOMPARE(month.take(), 1);
        bar->reset();
        QCOMPARE(month.take(), 0);

        bar->dateChanged(at(u"2014-05-10 00:00"_s));
        month.take();
        bar->reset();
        QCOMPARE(month.take(), 1);
        // The maximum is still December after the jump to 2014, so the reset ends at the upper
        // limit.
        QVERIFY(!bar->btnNext()->isEnabled());

        bar->setBackgroundColor(Qt::white);
        QVERIFY(!bar->hasBackgroundImage());
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included here for the
// Q_OBJECT code to be built.
VELMOR_TEST_MAIN(TestRangeBars)
#include "tst_range_bars.moc"
