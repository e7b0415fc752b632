/*
 * Checks the string and date pickers through their wheels, buttons and callbacks. A test shows a
 * picker for an owner widget, turns a wheel with userSelectRow, reads the wheels back with
 * shownRows and then ends the picker with done or cancel, which decides the callback that may run.
 * Most date tests compare both the wheels and the reported value, because a corrected date has to
 * reach both. Where the result depends on the current time, a FakeClock holds it still.
 */
#include "ActionSheetDatePicker.h"
#include "ActionSheetStringPicker.h"
#include "FakeClock.h"
#include "Label.h"
#include "TestMain.h"

#include <QPushButton>

namespace {

// Local time with zero milliseconds, so results can be compared exactly. Without a time it means
// midnight.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// One row number per wheel, from component 0 up. Comparing the whole list also catches a wrong
// number of wheels.
QList<int> shownRows(PickerView *wheel)
{
    QList<int> rows;
    for (int c = 0; c < wheel->numberOfComponents(); ++c)
        rows << wheel->selectedRowInComponent(c);
    return rows;
}

// Rows of a Date-mode picker showing the day.
QList<int> dateRows(const QDate &d)
{
    // Each wheel counts from 0, so 31 Jan 2024 becomes 124, 0, 30 with a first year of 1900.
    return {d.year() - ActionSheetDatePicker::firstYear, d.month() - 1, d.day() - 1};
}

using Mode = ActionSheetDatePicker::Mode;

} // namespace

class TestPickers : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        host = std::make_unique<QWidget>();
        host->resize(320, 568);
        host->show();
    }
    void cleanup()
    {
        // Pickers waiting for their deferred deletion go while host still exists; only then is
        // host destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host.reset();
    }

    void stringPickerReportsTheRowUnderTheBand_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("initialRow");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        const QStringList fuels{QStringLiteral("汽油"), QStringLiteral("柴油"), QStringLiteral("天然气")};
        QTest::newRow("initial row 2") << fuels << 2 << 2 << QStringLiteral("天然气");
        // The start row is held within 0 to size - 1, so with three rows 9 becomes 2 and -4
        // becomes 0.
        QTest::newRow("row 9 of 3 starts on the last") << fuels << 9 << 2 << QStringLiteral("天然气");
        QTest::newRow("negative starts on the first") << fuels << -4 << 0 << QStringLiteral("汽油");
        // With nothing to select the index is -1 and the text empty, but Done still reports.
        QTest::newRow("empty") << QStringList() << 0 << -1 << QString();
    }
    void stringPickerReportsTheRowUnderTheBand()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, initialRow);
        QFETCH(int, index);
        QFETCH(QString, text);
        // Collects the calls in a list rather than keeping the last one, so a second report would
        // fail the comparison.
        QList<QPair<int, QString>> done;
        int cancelled = 0;
        auto *picker = ActionSheetStringPicker::show(
            QStringLiteral("选择燃油类型"), rows, initialRow, host.get(),
            [&](int i, const QString &t) { done.append({i, t}); }, [&] { ++cancelled; });
        QCOMPARE(picker->titleLabel()->text(), QStringLiteral("选择燃油类型"));
        QCOMPARE(picker->pickerView()->selectedRowInComponent(0), index);
        picker->doneButton()->click();
        QCOMPARE(done, (QList<QPair<int, QString>>{{index, text}}));
        QCOMPARE(cancelled, 0);
        // Finishing hides the picker at once but deletes it later, which is why it can still be
        // asked here.
        QVERIFY(!picker->isShown());
    }

    void stringPickerFollowsTheWheelAndCancels()
    {
        QList<int> done;
        int cancelled = 0;
        auto *picker = ActionSheetStringPicker::show(
            QString(), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, 0, host.get(),
            [&](int i, const QString &) { done << i; }, [&] { ++cancelled; });
        // The row comes first and the component second: this is row 1 of wheel 0.
        picker->pickerView()->userSelectRow(1, 0);
        QCOMPARE(picker->selectedIndex(), 1);
        picker->cancelButton()->click();
        QCOMPARE(cancelled, 1);
        // A turned wheel alone reports nothing; the choice is dropped on cancel.
        QVERIFY(done.isEmpty());

        picker = ActionSheetStringPicker::show(QString(), {QStringLiteral("a"), QStringLiteral("b")}, 0, host.get(),
                                               [&](int i, const QString &) { done << i; }, [&] { ++cancelled; });
        picker->pickerView()->userSelectRow(1, 0);
        picker->done();
        QCOMPARE(done, QList<int>{1});
        // Still 1 from the first picker, so finishing the second one did not also count as a
        // cancel.
        QCOMPARE(cancelled, 1);
    }

    void destroyedOwnerGetsNothing()
    {
        auto *window = new QWidget;
        window->resize(320, 568);
        window->show();
        // The owner is a child of a separate window, so it can be deleted on its own while the
        // window stays.
        auto *owner = new QWidget(window);
        int calls = 0;
        // QPointer turns null when its object is destroyed, which lets the test watch the pickers'
        // lifetime.
        QPointer<ActionSheetStringPicker> strings = ActionSheetStringPicker::show(
            QString(), {QStringLiteral("a")}, 0, owner, [&](int, const QString &) { ++calls; }, [&] { ++calls; });
        QPointer<ActionSheetDatePicker> dates = ActionSheetDatePicker::show(
            QString(), Mode::Date, at(2020, 1, 1), owner, [&](const QDateTime &) { ++calls; }, [&] { ++calls; });
        // Both pickers outlive their owner. Ending them must still work, but neither the done nor
        // the cancel callback may run, since these could refer to the owner.
        delete owner;
        strings->done();
        dates->cancel();
        QCOMPARE(calls, 0);
        // The pickers delete themselves through the event loop, so the pointers are checked only
        // after the posted deletions have run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!strings);
        QVERIFY(!dates);
        delete window;
    }

    void dayPastTheMonthsEndBecomesItsLastDay_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("component");
        QTest::addColumn<int>("row");
        QTest::addColumn<QDateTime>("expected");
        // Row 1 of wheel 1 is February. Day 31 does not exist there and becomes 29 in the leap
        // year 2024, or 28 in 2023, while 09:05:07 is kept.
        QTest::newRow("31 Jan 2024, month 2") << at(2024, 1, 31, 9, 5, 7) << 1 << 1 << at(2024, 2, 29, 9, 5, 7);
        QTest::newRow("31 Jan 2023, month 2") << at(2023, 1, 31, 9, 5, 7) << 1 << 1 << at(2023, 2, 28, 9, 5, 7);
        // Row 123 of the year wheel is 1900 + 123 = 2023, which has no 29 February.
        QTest::newRow("29 Feb 2024, year 2023") << at(2024, 2, 29) << 0 << 123 << at(2023, 2, 28);
        // Row 9 is day 10. The month is unchanged, so no correction is needed.
        QTest::newRow("31 Jan, day wheel only") << at(2024, 1, 31) << 2 << 9 << at(2024, 1, 10);
    }
    void dayPastTheMonthsEndBecomesItsLastDay()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, component);
        QFETCH(int, row);
        QFETCH(QDateTime, expected);
        QDateTime reported;
        auto *picker = ActionSheetDatePicker::show(QStringLiteral("请选择日期"), Mode::Date, start, host.get(),
                                                   [&](const QDateTime &d) { reported = d; });
        PickerView *wheel = picker->pickerView();
        QCOMPARE(shownRows(wheel), dateRows(start.date()));
        wheel->userSelectRow(row, component);
        QCOMPARE(shownRows(wheel), dateRows(expected.date()));
        // The day wheel is as long as the chosen month, for example 29 rows for February 2024.
        QCOMPARE(wheel->numberOfRowsInComponent(2), expected.date().daysInMonth());
        picker->done();
        QCOMPARE(reported, expected);
    }

    void belowTheMinimumSpringsBack()
    {
        QDateTime reported;
        // The arguments after the start value are the minimum and the maximum; the empty QDateTime
        // sets no maximum.
        auto *picker = ActionSheetDatePicker::show(QString(), Mode::Date, at(2012, 6, 15, 10, 30), at(2010, 1, 1),
                                                   QDateTime(), host.get(), [&](const QDateTime &d) { reported = d; });
        PickerView *wheel = picker->pickerView();
        QCOMPARE(wheel->titleForRow(2009 - 1900, 0), QStringLiteral("2009年"));
        // Years before the minimum stay on the wheel in grey. They can still be turned to, which
        // is what the next step relies on.
        QVERIFY(picker->isRowGrey(2009 - 1900, 0));
        QVERIFY(!picker->isRowGrey(2010 - 1900, 0));
        // This would make 15 June 2009. The value becomes the minimum as a whole, so month and day
        // move along with the year.
        wheel->userSelectRow(2009 - 1900, 0);
        QCOMPARE(shownRows(wheel), dateRows(QDate(2010, 1, 1)));
        // In the minimum's year the months before it are grey; here none.
        QVERIFY(!picker->isRowGrey(0, 1));
        picker->done();
        // The start value's 10:30 is gone as well, because the minimum is taken with its own time.
        QCOMPARE(reported, at(2010, 1, 1));
    }

    void withoutLimitsTheRangeIs1900To2099()
    {
        auto *picker = ActionSheetDatePicker::show(QString(), Mode::Date, at(1850, 3, 3), host.get(), {});
        // 2099 - 1900 + 1 = 200 rows.
        QCOMPARE(picker->pickerView()->numberOfRowsInComponent(0), 200);
        QCOMPARE(picker->date(), at(1900, 1, 1));
        picker->setDate(at(2150, 1, 1));
        // The upper end is the last millisecond of 2099, so any time on its final day is still in
        // range.
        QCOMPARE(picker->date(), QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59, 999)));
        QCOMPARE(shownRows(picker->pickerView()), dateRows(QDate(2099, 12, 31)));
        picker->cancel();
    }

    void untouchedPickerReportsItsPresetExactly()
    {
        FakeClock clock(at(2026, 1, 1, 8, 0, 17));
        // 08:01:17, one minute after the clock, which also serves as the minimum.
        const QDateTime preset = clock.now().addSecs(60);
        QDateTime reported;
        auto *picker = ActionSheetDatePicker::show(QString(), Mode::DateAndTime, preset, clock.now(), QDateTime(),
                                                   host.get(), [&](const QDateTime &d) { reported = d; });
        PickerView *wheel = picker->pickerView();
        // This mode has three wheels: the day with its weekday, the hour and the minute.
        QCOMPARE(wheel->titleForRow(wheel->selectedRowInComponent(0), 0), QStringLiteral("1月1日 周四"));
        QCOMPARE(wheel->titleForRow(wheel->selectedRowInComponent(1), 1), QStringLiteral("08"));
        QCOMPARE(wheel->titleForRow(wheel->selectedRowInComponent(2), 2), QStringLiteral("01"));
        picker->done();
        // The wheels show no seconds. A value rebuilt from them would be 08:01:00, so the picker
        // must keep the preset itself.
        QCOMPARE(reported, preset);
        QCOMPARE(reported.time().second(), 17);

        // A wheel changes only its field: the seconds stay.
        picker = ActionSheetDatePicker::show(QString(), Mode::DateAndTime, preset, host.get(),
                                             [&](const QDateTime &d) { reported = d; });
        // Row 20 of the minute wheel gives 08:20, with the 17 seconds carried over.
        picker->pickerView()->userSelectRow(20, 2);
        picker->done();
        QCOMPARE(reported, at(2026, 1, 1, 8, 20, 17));

        // No preset: now.
        picker = ActionSheetDatePicker::show(QString(), Mode::Time, QDateTime(), host.get(),
                                             [&](const QDateTime &d) { reported = d; });
        picker->done();
        // The start value is invalid, so the fake clock's time is taken, seconds included.
        QCOMPARE(reported, clock.now());
    }

    void timeModeComparesTimesOfDay()
    {
        QDateTime reported;
        // The limits' dates differ from the value's: only their times count.
        auto *picker = ActionSheetDatePicker::show(QString(), Mode::Time, at(2024, 5, 5, 10, 0), at(2000, 1, 1, 0, 0),
                                                   at(2030, 1, 1, 12, 30), host.get(),
                                                   [&](const QDateTime &d) { reported = d; });
        PickerView *wheel = picker->pickerView();
        QCOMPARE(wheel->titleForRow(13, 0), QStringLiteral("13"));
        QVERIFY(picker->isRowGrey(13, 0));
        // Hour 12 is not grey because 12:00 to 12:30 is still allowed; hour 13 has no allowed
        // minute at all.
        QVERIFY(!picker->isRowGrey(12, 0));
        // 13:00 is past 12:30, so both wheels go to the maximum's time while the date stays 5 May
        // 2024.
        wheel->userSelectRow(13, 0);
        QCOMPARE(shownRows(wheel), (QList<int>{12, 30}));
        picker->done();
        QCOMPARE(reported, at(2024, 5, 5, 12, 30));

        // A minute past the maximum in its hour springs back too.
        picker = ActionSheetDatePicker::show(QString(), Mode::Time, at(2024, 5, 5, 12, 0), QDateTime(),
                                             at(2030, 1, 1, 12, 30), host.get(),
                                             [&](const QDateTime &d) { reported = d; });
        // Whether a minute is grey depends on the chosen hour: 31 is too late only because the
        // hour is 12.
        QVERIFY(picker->isRowGrey(31, 1));
        picker->pickerView()->userSelectRow(45, 1);
        QCOMPARE(shownRows(picker->pickerView()), (QList<int>{12, 30}));
        picker->done();
        QCOMPARE(reported, at(2024, 5, 5, 12, 30));
    }

    void limitsSetWhileShownMoveTheWheels()
    {
        QDateTime reported;
        auto *picker = ActionSheetDatePicker::show(QString(), Mode::Date, at(2015, 3, 10), host.get(),
                                                   [&](const QDateTime &d) { reported = d; });
        // The shown 10 March 2015 is now too early, so the wheels move at once, without a touch or
        // a new setDate.
        picker->setMinimumDate(at(2016, 5, 1));
        QCOMPARE(shownRows(picker->pickerView()), dateRows(QDate(2016, 5, 1)));
        QVERIFY(picker->isRowGrey(3, 1)); // April 2016
        picker->setMaximumDate(at(2016, 5, 20));
        // 1 July lies past the new maximum, so setDate ends on 20 May.
        picker->setDate(at(2016, 7, 1));
        QCOMPARE(shownRows(picker->pickerView()), dateRows(QDate(2016, 5, 20)));
        picker->doneButton()->click();
        QCOMPARE(reported, at(2016, 5, 20));
    }

private:
    // The owner given to most pickers, made anew for each test and data row.
    std::unique_ptr<QWidget> host;
};

VELMOR_TEST_MAIN(TestPickers)
#include "tst_pickers.moc"
