/*
 * Drives the month picker sheets and the picker overlay through Qt Test, comparing wheel
 * positions, row labels, callbacks and painted pieces with fixed values. A typical case opens a
 * picker over the shared host widget, moves its wheels with userSelectRow or synthetic mouse and
 * wheel events, reads the rows back, then ends the sheet with done or cancel. Rows count from
 * zero, so year row 2013 means 2014 and month row 2 means March. The cases with limits use March
 * 2014 to August 2015. The overlay case needs no sheet: it builds its own picker with fixed column
 * widths.
 */
#include "ActionSheetMonthPicker.h"
#include "IXPickerOverlayView.h"
#include "Label.h"
#include "MonthActionSheetPicker.h"
#include "TestMain.h"

#include <QPushButton>
#include <QWheelEvent>

namespace {

// Local midnight on the first of the month, the form in which the pickers report their answer, so
// results can be compared directly.
QDateTime month(int year, int m)
{
    return QDateTime(QDate(year, m, 1), QTime(0, 0));
}

// (year, month) the wheels show.
QPair<int, int> shown(PickerView *wheel)
{
    // Both wheels count rows from zero while years and months start at 1, hence the + 1: rows 2013
    // and 2 read back as (2014, 3).
    return {wheel->selectedRowInComponent(0) + 1, wheel->selectedRowInComponent(1) + 1};
}

// Reads the text colour of the row's label. A row whose view is not a Label also gives false, so a
// negated check alone does not prove that a label exists.
bool isGrey(PickerView *wheel, int row, int component)
{
    auto *label = qobject_cast<Label *>(wheel->viewForRow(row, component));
    return label && label->textColor() == MonthPickerBase::greyColor();
}

// A picker whose wheels are given fixed row widths.
class FixedColumns : public QObject, public PickerViewDataSource, public PickerViewDelegate
{
public:
    // Read afresh by both overrides, so a test can change the widths later; the wheel picks them
    // up through reloadAllComponents.
    QList<qreal> widths;
    int numberOfComponentsInPickerView(PickerView *) override { return int(widths.size()); }
    int pickerViewNumberOfRowsInComponent(PickerView *, int) override { return 10; }
    // QList::value gives 0 for a component beyond the list instead of asserting.
    qreal pickerViewWidthForComponent(PickerView *, int component) override { return widths.value(component); }
};

// Keeps the order of overlay.pieces(), which the checks on two drums and on the edge line at index
// 3 depend on.
QList<QRectF> framesOf(const IXPickerOverlayView &overlay, IXPickerOverlayView::Piece::Kind kind)
{
    QList<QRectF> frames;
    for (const auto &piece : overlay.pieces()) {
        if (piece.kind == kind)
            frames << piece.frame;
    }
    return frames;
}

} // namespace

// Qt Test runs the private slots: init and cleanup surround every test function and every data
// row, and a slot ending in _data fills the table for its namesake.
class TestMonthPicker : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // A fresh host for each run. Its width of 320 is also the width expected of the wheel in
        // wheelsAndRowLabels.
        host = std::make_unique<QWidget>();
        host->resize(320, 568);
        host->show();
    }
    void cleanup()
    {
        // Objects handed to deleteLater are destroyed here, while the host still exists. Without
        // this flush they would wait for an event loop that the tests do not run themselves.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        host.reset();
    }

    void wheelsTurnBackIntoTheRange_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("component");
        // Holds a 1-based value for either wheel, chosen by the component column; the test
        // subtracts 1 to get the row.
        QTest::addColumn<int>("year"); // the year or month the user lets the wheel settle on
        QTest::addColumn<QDateTime>("expected");

        QTest::newRow("year below, January") << month(2015, 1) << 0 << 2013 << month(2014, 3);
        // The year is pulled back first and the month kept if it then fits: May 2013 becomes May
        // 2014, not the minimum itself. January 2013 becomes January 2014, which is still too
        // early, so it ends at March.
        QTest::newRow("year below, May") << month(2015, 5) << 0 << 2013 << month(2014, 5);
        QTest::newRow("year to the minimum, February") << month(2015, 2) << 0 << 2014 << month(2014, 3);
        QTest::newRow("month below in 2014") << month(2014, 6) << 1 << 1 << month(2014, 3);
        QTest::newRow("December in 2015") << month(2015, 3) << 1 << 12 << month(2015, 8);
        QTest::newRow("year to the maximum, October") << month(2014, 10) << 0 << 2015 << month(2015, 8);
        QTest::newRow("year above") << month(2014, 10) << 0 << 2016 << month(2015, 8);
        // The same rule at the upper end: May 2020 becomes May 2015, which lies before August, so
        // the month stays.
        QTest::newRow("year above, May") << month(2014, 5) << 0 << 2020 << month(2015, 5);
        QTest::newRow("inside") << month(2014, 10) << 1 << 12 << month(2014, 12);
    }
    void wheelsTurnBackIntoTheRange()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, component);
        QFETCH(int, year);
        QFETCH(QDateTime, expected);

        // Stays invalid unless the done callback runs, so the last comparison also proves that the
        // callback was called.
        QDateTime reported;
        auto *picker = ActionSheetMonthPicker::showPickerWithCurDate(
            start, month(2014, 3), month(2015, 8), [&](ActionSheetMonthPicker *, const QDateTime &m, QWidget *) { reported = m; },
            {}, host.get());
        PickerView *wheel = picker->pickerView();
        QCOMPARE(shown(wheel), qMakePair(start.date().year(), start.date().month()));
        // Stands for the user letting the wheel settle, which triggers the correction; the next
        // line expects both wheels to be in range already, before done is called.
        wheel->userSelectRow(year - 1, component);
        QCOMPARE(shown(wheel), qMakePair(expected.date().year(), expected.date().month()));
        picker->done();
        QCOMPARE(reported, expected);
    }

    void neverOutsideTheLimits_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("start below") << month(2013, 1) << month(2014, 3);
        QTest::newRow("start above") << month(2016, 12) << month(2015, 8);
        // Already inside the limits, but the day and time must be dropped: 19 July 15:30 is
        // reported as 1 July at midnight.
        QTest::newRow("start mid-month") << QDateTime(QDate(2014, 7, 19), QTime(15, 30)) << month(2014, 7);
    }
    void neverOutsideTheLimits()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, expected);
        // The target form of the picker hands over a QVariant rather than a QDateTime, hence the
        // conversion before comparing.
        QVariant reported;
        QObject target;
        auto *picker = ActionSheetMonthPicker::showPickerWithCurDate(
            start, month(2014, 3), month(2015, 8), &target, [&](const QVariant &v, QWidget *) { reported = v; }, {},
            host.get());
        QCOMPARE(shown(picker->pickerView()), qMakePair(expected.date().year(), expected.date().month()));
        // Goes through the button's click signal, where the previous test calls done() directly.
        picker->doneButton()->click();
        QCOMPARE(reported.toDateTime(), expected);
    }

    void monthMovedWhileTheYearIsBelowTheMinimum()
    {
        // Even when the year wheel stands below the minimum (moved by code), letting the month
        // wheel go brings both wheels back to a month inside the range.
        auto *picker = ActionSheetMonthPicker::showPickerWithCurDate(
            month(2014, 6), month(2014, 3), month(2015, 8), [](ActionSheetMonthPicker *, const QDateTime &, QWidget *) {},
            {}, host.get());
        PickerView *wheel = picker->pickerView();
        // Row 2012 is the year 2013, so choosing month row 1 asks for February 2013 and must end
        // at March 2014. Further down, row 2016 with month row 11 asks for December 2017 and must
        // end at August 2015.
        wheel->selectRow(2012, 0, false);
        wheel->userSelectRow(1, 1);
        QCOMPARE(shown(wheel), qMakePair(2014, 3));
        wheel->selectRow(2016, 0, false);
        wheel->userSelectRow(11, 1);
        QCOMPARE(shown(wheel), qMakePair(2015, 8));
        picker->cancel();
    }

    void greyRowsFollowTheYear()
    {
        auto *picker = ActionSheetMonthPicker::showPickerWithCurDate(
            month(2014, 6), month(2014, 3), month(2015, 8), [](ActionSheetMonthPicker *, const QDateTime &, QWidget *) {},
            {}, host.get());
        PickerView *wheel = picker->pickerView();
        QVERIFY(isGrey(wheel, 2012, 0));  // 2013
        QVERIFY(!isGrey(wheel, 2013, 0)); // 2014
        QVERIFY(!isGrey(wheel, 2014, 0)); // 2015
        QVERIFY(isGrey(wheel, 2015, 0));  // 2016
        // Month rows are judged together with the selected year. Under 2014 only January and
        // February are too early and December is fine; once 2015 is chosen, February turns normal
        // and September, row 8, turns grey.
        QVERIFY(isGrey(wheel, 1, 1));     // February 2014
        QVERIFY(!isGrey(wheel, 2, 1));
        QVERIFY(!isGrey(wheel, 11, 1));
        wheel->userSelectRow(2014, 0); // 2015
        QVERIFY(!isGrey(wheel, 1, 1));
        QVERIFY(!isGrey(wheel, 7, 1)); // August 2015
        QVERIFY(isGrey(wheel, 8, 1));
        picker->cancel();
    }

    void withoutLimitsNothingMovesOrGreys()
    {
        auto *picker = ActionSheetMonthPicker::showPickerWithCurDate(
            month(1999, 1), [](ActionSheetMonthPicker *, const QDateTime &, QWidget *) {}, {}, host.get());
        PickerView *wheel = picker->pickerView();
        // The order matters for the check after the loop: the last row set on each wheel stays, so
        // year row 2500 and month row 0 read back as (2501, 1).
        for (const auto &[row, component] : {std::pair{0, 0}, {2500, 0}, {11, 1}, {0, 1}}) {
            wheel->userSelectRow(row, component);
            QCOMPARE(wheel->selectedRowInComponent(component), row);
            QVERIFY(!isGrey(wheel, row, component));
        }
        QCOMPARE(shown(wheel), qMakePair(2501, 1));
        picker->cancel();
    }

    void wheelsAndRowLabels()
    {
        auto *picker = ActionSheetMonthPicker::showPickerWithCurDate(
            month(2014, 3), [](ActionSheetMonthPicker *, const QDateTime &, QWidget *) {}, {}, host.get());
        QCOMPARE(picker->title(), QStringLiteral("请选择月份"));
        PickerView *wheel = picker->pickerView();
        QCOMPARE(wheel->geometry(), QRect(0, 40, 320, 216));
        QCOMPARE(wheel->numberOfRowsInComponent(0), 1000000);
        QCOMPARE(wheel->numberOfRowsInComponent(1), 12);
        // The columns share 290 of the wheel's 320 pixels in the ratio 6 to 4, giving 174 and 116.
        QCOMPARE(wheel->rowSizeForComponent(0).width(), 290 * 0.6);
        QCOMPARE(wheel->rowSizeForComponent(1).width(), 290 * 0.4);
        auto *year = qobject_cast<Label *>(wheel->viewForRow(2013, 0));
        QVERIFY(year);
        QCOMPARE(year->text(), QStringLiteral("2014年"));
        // The label starts 9 pixels in and is 13 narrower than its column: 174 - 13 = 161.
        QCOMPARE(year->geometry(), QRect(9, 0, int(290 * 0.6) - 13, 44));
        QCOMPARE(year->font().pixelSize(), 20);
        QVERIFY(!year->font().bold());
        QCOMPARE(qobject_cast<Label *>(wheel->viewForRow(2, 1))->text(), QStringLiteral("3月"));
        // The last of the 1000000 year rows, so its label shows the row count itself.
        QCOMPARE(qobject_cast<Label *>(wheel->viewForRow(999999, 0))->text(), QStringLiteral("1000000年"));
        wheel->grab(); // the rows in sight are painted from the reused labels
        picker->cancel();
    }

    // A touchpad moves the wheel a row per row height; wheel steps finer than a notch add up.
    void touchpadAndFineWheelStepsMoveTheWheel()
    {
        auto *picker = ActionSheetMonthPicker::showPickerWithCurDate(
            month(2014, 1), [](ActionSheetMonthPicker *, const QDateTime &, QWidget *) {}, {}, host.get());
        PickerView *wheel = picker->pickerView();
        const int start = wheel->selectedRowInComponent(0);
        const int rowHeight = int(wheel->rowSizeForComponent(0).height());
        // A point at x = 40 lies over the year column, so the events move component 0 and leave
        // the months alone.
        const QPoint onYears(40, wheel->height() / 2);
        const auto send = [&](QPoint pixels, QPoint angle, Qt::ScrollPhase phase) {
            QWheelEvent event(onYears, wheel->mapToGlobal(onYears), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
            QCoreApplication::sendEvent(wheel, &event);
        };
        // Content dragged up by three rows: three rows on.
        send({}, {}, Qt::ScrollBegin);
        // With a row height of 44 each update is -33 pixels, and four make -132, exactly three
        // rows. The angle delta also adds up to more than one notch of 120, so a wheel that
        // counted both deltas would overshoot.
        for (int i = 0; i < 4; ++i)
            send(QPoint(0, -3 * rowHeight / 4), QPoint(0, -3 * rowHeight / 4), Qt::ScrollUpdate);
        send({}, {}, Qt::ScrollEnd);
        QCOMPARE(wheel->selectedRowInComponent(0), start + 3);
        // Three steps of 40 make one notch of 120 and move one row back; a step that was dropped
        // or rounded up alone would give another row.
        for (int i = 0; i < 3; ++i)
            send({}, QPoint(0, 40), Qt::NoScrollPhase);
        QCOMPARE(wheel->selectedRowInComponent(0), start + 2);
        send({}, QPoint(0, 120), Qt::NoScrollPhase);
        QCOMPARE(wheel->selectedRowInComponent(0), start + 1);
        picker->cancel();
    }

    void doneOn2014Row2GivesMarch()
    {
        QList<QDateTime> done;
        int targetCalls = 0;
        QObject target;
        // Made for a target and also given a done block: only the block hears.
        auto *picker = new ActionSheetMonthPicker(month(2014, 1), &target,
                                                  [&](const QVariant &, QWidget *) { ++targetCalls; }, {}, host.get());
        // The lambda captures picker by reference and runs only after the pointer has been
        // assigned. A failed QCOMPARE inside it merely leaves the lambda before the append, so the
        // later list comparison fails too.
        picker->setDoneBlock([&](ActionSheetMonthPicker *p, const QDateTime &m, QWidget *o) {
            QCOMPARE(p, picker);
            QCOMPARE(o, host.get());
            done << m;
        });
        picker->showActionSheetPicker();
        picker->pickerView()->userSelectRow(2, 1);
        picker->done();
        QCOMPARE(done, QList<QDateTime>{QDateTime(QDate(2014, 3, 1), QTime(0, 0))});
        QCOMPARE(targetCalls, 0);
    }

    void farYearsStillGiveADate()
    {
        QDateTime reported;
        auto *picker = ActionSheetMonthPicker::showPickerWithCurDate(
            month(2014, 1), [&](ActionSheetMonthPicker *, const QDateTime &m, QWidget *) { reported = m; }, {},
            host.get());
        // The highest year row together with December must still produce a valid QDateTime, in the
        // year 1000000.
        picker->pickerView()->userSelectRow(999999, 0);
        picker->pickerView()->userSelectRow(11, 1);
        picker->done();
        QVERIFY(reported.isValid());
        QCOMPARE(reported.date(), QDate(1000000, 12, 1));
    }

    void cancelGoesToTheBlockElseTheTarget()
    {
        int blockCalls = 0;
        QList<QWidget *> targetCalls;
        QObject target;
        auto *picker = ActionSheetMonthPicker::showPickerWithCurDate(
            month(2014, 1), &target, {}, [&](QWidget *o) { targetCalls << o; }, host.get());
        // Once this block is set, it alone hears the cancel; the second half opens a picker
        // without one, and there the target's callback gets the host as origin.
        picker->setCancleBlock([&](ActionSheetMonthPicker *) { ++blockCalls; });
        picker->cancelButton()->click();
        QCOMPARE(blockCalls, 1);
        QVERIFY(targetCalls.isEmpty());

        picker = ActionSheetMonthPicker::showPickerWithCurDate(month(2014, 1), &target, {},
                                                               [&](QWidget *o) { targetCalls << o; }, host.get());
        picker->cancel();
        QCOMPARE(targetCalls, QList<QWidget *>{host.get()});
    }

    void monthActionSheetPickerAnswersTheTarget()
    {
        QList<QVariant> reported;
        QObject target;
        auto *picker = new MonthActionSheetPicker(&target, [&](const QVariant &v, QWidget *) { reported << v; }, {},
                                                  host.get());
        // The limits and current month are set one by one before the sheet is shown, unlike the
        // one-call form used in the other tests.
        picker->setMinimumDate(month(2014, 3));
        picker->setMaximumDate(month(2015, 8));
        picker->setCurDate(month(2015, 3));
        picker->showActionSheetPicker();
        PickerView *wheel = picker->pickerView();
        // The year label is bold here, whereas wheelsAndRowLabels expects a plain one from
        // ActionSheetMonthPicker.
        QVERIFY(qobject_cast<Label *>(wheel->viewForRow(2014, 0))->font().bold());
        wheel->userSelectRow(11, 1);
        QCOMPARE(shown(wheel), qMakePair(2015, 8));
        picker->done();
        QCOMPARE(reported, QList<QVariant>{QVariant(month(2015, 8))});
    }

    void userGesturesSettleTheWheel()
    {
        QList<QDateTime> reported;
        // A QPointer turns null when the picker is destroyed, which lets the end of the test see
        // that it is gone.
        QPointer<ActionSheetMonthPicker> picker = ActionSheetMonthPicker::showPickerWithCurDate(
            month(2014, 6), month(2014, 3), month(2015, 8),
            [&](ActionSheetMonthPicker *, const QDateTime &m, QWidget *) { reported << m; }, {}, host.get());
        PickerView *wheel = picker->pickerView();
        const QRectF months = wheel->columnRect(1);
        const qreal rh = wheel->rowSizeForComponent(1).height();
        const QPoint centre(int(months.center().x()), wheel->height() / 2);

        // Dragging the month wheel up by two rows and a bit settles two rows on.
        QTest::mousePress(wheel, Qt::LeftButton, {}, centre);
        // The press is followed by two moves, so the wheel sees a real drag. The total of 2.3 rows
        // rounds to two: June becomes August.
        QTest::mouseMove(wheel, centre - QPoint(0, int(rh)));
        QTest::mouseMove(wheel, centre - QPoint(0, int(2.3 * rh)));
        QTest::mouseRelease(wheel, Qt::LeftButton, {}, centre - QPoint(0, int(2.3 * rh)));
        QCOMPARE(shown(wheel), qMakePair(2014, 8));
        // A tap on the row above the band picks it; a drag past the top snaps back to March.
        QTest::mouseClick(wheel, Qt::LeftButton, {}, centre - QPoint(0, int(rh)));
        QCOMPARE(shown(wheel), qMakePair(2014, 7));
        QTest::mousePress(wheel, Qt::LeftButton, {}, centre);
        QTest::mouseMove(wheel, centre + QPoint(0, 100));
        QTest::mouseMove(wheel, centre + QPoint(0, 1000));
        QTest::mouseRelease(wheel, Qt::LeftButton, {}, centre + QPoint(0, 1000));
        QCOMPARE(shown(wheel), qMakePair(2014, 3));
        // The selected row already reads March while the column is still moving, so the host is
        // destroyed below in the middle of an animation.
        QVERIFY(wheel->isAnimating(1));

        // The window going away takes the sheet and the picker with it, with no answer.
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!picker);
        QVERIFY(reported.isEmpty());
    }

    void overlayFitsThePickerColumns()
    {
        QWidget holder;
        // The wheel sits two levels below holder, so findPickerInView has to search deeper than
        // direct children.
        auto *inner = new QWidget(&holder);
        auto *wheel = new PickerView(QRect(0, 0, 320, 216), inner);
        FixedColumns columns;
        columns.widths = {150, 100};
        wheel->setDelegate(&columns);
        wheel->setDataSource(&columns);
        // Turned on so that the later check can show the overlay switching it off.
        wheel->setShowsSelectionIndicator(true);

        IXPickerOverlayView overlay(QRect(0, 0, 320, 216));
        QCOMPARE(IXPickerOverlayView::findPickerInView(&holder), wheel);
        overlay.setHostPickerView(&holder);
        using Piece = IXPickerOverlayView::Piece;
        // Each drum is its column width less 2, with 8 between the drums: 148 + 8 + 98 = 254. The
        // remaining 66 pixels of 320 are split evenly, giving side panes of 33.
        QCOMPARE(framesOf(overlay, Piece::LeftPane), QList<QRectF>{QRectF(0, 0, 33, 216)});
        QCOMPARE(framesOf(overlay, Piece::RightPane), QList<QRectF>{QRectF(287, 0, 33, 216)});
        // The extra parentheses keep the preprocessor from splitting the macro argument at the
        // comma between the two rectangles.
        QCOMPARE(framesOf(overlay, Piece::Drum), (QList<QRectF>{QRectF(33, 0, 148, 216), QRectF(189, 0, 98, 216)}));
        QCOMPARE(framesOf(overlay, Piece::Separator), QList<QRectF>{QRectF(181, 0, 8, 216)});
        QCOMPARE(framesOf(overlay, Piece::EdgeLine).size(), 4);
        QCOMPARE(framesOf(overlay, Piece::EdgeLine).at(3), QRectF(284, 205.5, 3, 0.5));
        const qreal g = IXPickerOverlayView::imageForGlass().height();
        QVERIFY(g > 0);
        // The glass reaches 6 pixels past the drums on both sides, 33 - 6 = 27 and 254 + 12 = 266,
        // and is centred vertically on a whole pixel.
        QCOMPARE(framesOf(overlay, Piece::Glass), QList<QRectF>{QRectF(27, std::round((216 - g) / 2), 266, g)});
        // The texture covers the side pane, where x = 5 lies, but leaves out the first drum, which
        // spans 33 to 181.
        QVERIFY(overlay.texturePath().contains(QPointF(5, 100)));
        QVERIFY(!overlay.texturePath().contains(QPointF(100, 100)));
        QVERIFY(!wheel->showsSelectionIndicator());
        overlay.grab();

        // New columns show after a locale change.
        columns.widths = {200, 60};
        // Makes the wheel read the new widths. The event goes to holder, the view given to the
        // overlay, and not to the wheel. Now 198 + 8 + 58 = 264, leaving 28 on each side.
        wheel->reloadAllComponents();
        QEvent localeChange(QEvent::LocaleChange);
        QCoreApplication::sendEvent(&holder, &localeChange);
        QCOMPARE(framesOf(overlay, Piece::Drum), (QList<QRectF>{QRectF(28, 0, 198, 216), QRectF(234, 0, 58, 216)}));

        QWidget empty;
        new QWidget(&empty);
        // Moving to a view with no picker inside must also drop the pieces built for the earlier
        // one.
        overlay.setHostPickerView(&empty);
        QVERIFY(overlay.pieces().isEmpty());
        QVERIFY(IXPickerOverlayView::findPickerInView(&empty) == nullptr);
    }

private:
    // Created by init and passed to the pickers as their origin widget, so callbacks can be
    // checked against it.
    std::unique_ptr<QWidget> host;
};

// The test class is declared in a .cpp file, so its moc output has to be included here, after the
// class definition, to supply the meta-object code.
VELMOR_TEST_MAIN(TestMonthPicker)
#include "tst_monthpicker.moc"
