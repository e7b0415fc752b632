/*
 * Tests the trip list screen, first its static text helpers through tables of input and expected
 * text, then the whole screen on a stage with canned server replies. The stage sets the clock, the
 * session vehicle and the reply before it creates the screen, and showing the screen sends the
 * first request. From there the tests follow the requests that day changes cause, the rows, labels
 * and toasts that replies lead to, and the arguments handed to the track page. Replies arrive
 * asynchronously, so results that depend on them are waited for.
 */
#include "DatePickWidget.h"
#include "DrivingRecordViewController.h"
#include "KZFooterView.h"
#include "Label.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "TestMain.h"

using namespace Qt::StringLiterals;
using VelmorTest::ScreenStage;

namespace {

// The default request range is built from this day, so the expected begin and end times below
// depend on it.
const QDateTime kNow(QDate(2015, 12, 16), QTime(10, 30));

// Fills in nothing but the two times, which is all that the stay calculation is given in these
// tests.
Segment trip(const QString &start, const QString &end)
{
    Segment s;
    s.startTime = start;
    s.endTime = end;
    return s;
}

// The screen registered under its name, shown at the root of a stack with vehicle V1 current.
struct TripStage : ScreenStage
{
    // Null if the registry doesn't know the name or makes another type, as the cast then fails.
    DrivingRecordViewController *screen = nullptr;

    explicit TripStage(const QVariantMap &arguments = {})
    {
        clock.setNow(kNow);
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = u"V1"_s;
        vehicle->lpno = u"浙A12345"_s;
        user->setCurSelectedVechile(vehicle);
        // A default reply. A test that needs another one has to replace it before the request it
        // is meant for.
        api.replyForCmd(u"trackSegmentListWithTime"_s, FakeReply::fromFile(u"replies/TrackSegmentListWithTime.json"_s));
        screen = qobject_cast<DrivingRecordViewController *>(
            ScreenRegistry::create(u"DrivingRecordViewController"_s, arguments));
    }
    bool loaded(int requests = 1)
    {
        // The count runs from the start of the stage, so a test asks for 1, then 2, then 3. The
        // comparison is for equality, not for at least that many.
        return sent(u"trackSegmentListWithTime"_s, requests).size() == requests;
    }
};

// A bare screen at the root, which gives the share test something to present the trip list from
// and return to.
class PlainRoot : public BaseViewController
{
    Q_OBJECT
};

} // namespace

class TestTripList : public QObject
{
    Q_OBJECT
private slots:
    // The track page opens as a placeholder, which keeps its arguments.
    void initTestCase() { ScreenRegistry::registerScreen(u"DrivingPathViewController"_s, {}); }
    void cleanup() { VelmorTest::flushDeletes(); }

    void durationText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text"); // null: no text
        QTest::newRow("hours and minutes") << 5400.0 << u"1小时30分钟"_s;
        // 7230 seconds are two hours and 30 seconds: the seconds are dropped, and so is the
        // minutes part when it is zero.
        QTest::newRow("whole hours") << 7230.0 << u"2小时"_s;
        QTest::newRow("under a minute") << 45.0 << u"0分钟"_s;
        QTest::newRow("negative") << -600.0 << u"0分钟"_s;
        // One second over the limit gives no text, while exactly 86400 in the next row still gives
        // 24 hours.
        QTest::newRow("beyond a day") << 86401.0 << QString();
        QTest::newRow("a full day") << 86400.0 << u"24小时"_s;
    }
    void durationText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        const auto got = DrivingRecordViewController::stringWithTime(seconds);
        // A null string in the table stands for an empty optional. Comparing this first keeps the
        // dereference below from running without a value.
        QCOMPARE(got.has_value(), !text.isNull());
        if (got)
            QCOMPARE(*got, text);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("shownStart");
        QTest::addColumn<QString>("shownEnd");
        // The start loses the leading country name, and the end also loses the province and city
        // it shares with the start.
        QTest::newRow("shared city") << u"中国广东省深圳市南山区科技园"_s << u"中国广东省深圳市福田区华强北"_s
                                     << u"广东省深圳市南山区科技园"_s << u"福田区华强北"_s;
        // Even with identical addresses the end isn't emptied: it keeps the part after the city.
        QTest::newRow("equal") << u"广东省深圳市南山区"_s << u"广东省深圳市南山区"_s << u"广东省深圳市南山区"_s
                               << u"南山区"_s;
        // Here the whole start is a prefix of the end, and the end is shown in full.
        QTest::newRow("end extends start") << u"广东省深圳市"_s << u"广东省深圳市南山区"_s << u"广东省深圳市"_s
                                           << u"广东省深圳市南山区"_s;
        // With a blank end nothing is shortened, so the start keeps its country name too.
        QTest::newRow("blank end") << u"中国广东省"_s << u"  "_s << u"中国广东省"_s << u"  "_s;
        // The two share their first characters, but no province or city ends there, so both stay
        // whole.
        QTest::newRow("no marker") << u"北京路1号"_s << u"北京路9号"_s << u"北京路1号"_s << u"北京路9号"_s;
    }
    void addresses()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        Segment s;
        s.startLocation = start;
        s.endLocation = end;
        const QVariantMap shown = DrivingRecordViewController::handleAddress(s);
        QTEST(shown.value(u"start"_s).toString(), "shownStart");
        QTEST(shown.value(u"end"_s).toString(), "shownEnd");
    }

    void stays()
    {
        using V = DrivingRecordViewController;
        // The result has an entry for each trip, and the last one is empty because no trip follows
        // it. An empty list still gives one empty entry.
        QCOMPARE(V::stayTimes({}), QStringList{QString()});
        QCOMPARE(V::stayTimes({trip(u"2015-12-16 08:00:00"_s, u"2015-12-16 09:00:00"_s)}), QStringList{QString()});
        // Both ends are cut to the minute first: 10:05 → 10:20.
        const QStringList cut = V::stayTimes({trip(u"2015-12-16 09:00:00"_s, u"2015-12-16 10:05:50"_s),
                                              trip(u"2015-12-16 10:20:10"_s, u"2015-12-16 11:00:00"_s),
                                              trip(u"2015-12-16 10:50:00"_s, u"2015-12-16 12:00:00"_s),
                                              trip(u"bad"_s, u"2015-12-16 13:00:00"_s)});
        // Uncut, the first gap would be 14 minutes 20 seconds; cut to the minute it is 15. The
        // third trip starts ten minutes before the second ends, which counts as 0. The third entry
        // is empty because the next start can't be parsed, the fourth because it is the last.
        QCOMPARE(cut, (QStringList{u"停留 15分钟"_s, u"停留 0分钟"_s, QString(), QString()}));

        QCOMPARE(V::mileText(u"12.5"_s), u"12.5Km"_s);
        // The unit is added only when the text doesn't have it yet.
        QCOMPARE(V::mileText(u"12.5Km"_s), u"12.5Km"_s);
        QCOMPARE(V::clockText(u"2015-12-16 08:15:03"_s), u"08:15"_s);
        // A short time is passed on as it is, without padding.
        QCOMPARE(V::clockText(u"2015-12-16 8:1"_s), u"8:1"_s);
    }

    void loadsTheDayAndOpensTracks()
    {
        TripStage stage;
        QVERIFY(stage.show(stage.screen));
        DrivingRecordViewController *screen = stage.screen;
        QVERIFY(stage.loaded());
        const QJsonObject params = stage.api.requestsForCmd(u"trackSegmentListWithTime"_s).first().params();
        QCOMPARE(params, (QJsonObject{{u"beginTime"_s, u"2015-12-16 00:00:00"_s},
                                      {u"endTime"_s, u"2015-12-16 23:59:59"_s},
                                      {u"objId"_s, u"V1"_s}}));
        QTRY_VERIFY(screen->hasRecord());
        QCOMPARE(screen->tableView()->numberOfRowsInSection(0), 2);
        QCOMPARE(screen->stayTimeArray(), (QStringList{u"停留 9小时9分钟"_s, QString()}));
        QCOMPARE(screen->footerView()->statusLabel()->text(), u"已加载全部数据"_s);
        auto *cell = qobject_cast<DrivingRecordCell *>(screen->tableView()->cellForRowAtIndexPath(IndexPath(0, 0)));
        QVERIFY(cell);
        QCOMPARE(cell->startTimeLabel()->text(), u"08:15 起点"_s);
        QCOMPARE(cell->endAddressLabel()->text(), u"西湖区文三路478号华星时代广场"_s);
        QCOMPARE(cell->mileLabel()->text(), u"12.6Km"_s);

        // A row opens its trip's track.
        screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), IndexPath(0, 1));
        QTRY_COMPARE(stage.topName(), u"DrivingPathViewController"_s);
        QCOMPARE(stage.topArguments().value(u"vehicleObjId"_s).toString(), u"V1"_s);
        QCOMPARE(stage.topArguments().value(u"seg"_s).toJsonObject().value(u"recUid"_s).toString(),
                 u"SEG20140612180122"_s);
        // Brings the list back to the top, so that the next check of the top screen can't pass
        // because of this track page.
        stage.nav->popViewController(false);

        // A day change reloads at once with the new range.
        screen->datePicker()->startTimeSelected(QDateTime::fromString(u"08:30"_s, u"HH:mm"_s));
        QVERIFY(stage.loaded(2));
        QCOMPARE(stage.api.requestsForCmd(u"trackSegmentListWithTime"_s).last().params().value(u"beginTime"_s),
                 u"2015-12-16 08:30:00"_s);

        // A failure empties the list; the header row still opens the whole range.
        stage.api.replyForCmd(u"trackSegmentListWithTime"_s, FakeReply::json(QJsonObject{{u"result"_s, 1}, {u"resultNote"_s, u"查询失败"_s}}));
        // Stepping to the 15th also restores the full day, which is why the range below starts at
        // 00:00:00 and not at 08:30.
        screen->datePicker()->button(DatePickWidget::PrevTag)->click();
        QVERIFY(stage.loaded(3));
        QTRY_COMPARE(screen->tableView()->numberOfRowsInSection(0), 0);
        QTRY_VERIFY(stage.toasts().contains(u"查询失败"_s));
        screen->headerButton()->click();
        QTRY_COMPARE(stage.topName(), u"DrivingPathViewController"_s);
        const QVariantMap range = stage.topArguments();
        QCOMPARE(range.value(u"recUid"_s).toString(), u"oneseg"_s);
        QCOMPARE(range.value(u"startTime_gj"_s).toString(), u"2015-12-15 00:00:00"_s);
        QCOMPARE(range.value(u"endTime_gj"_s).toString(), u"2015-12-15 23:59:59"_s);
        // Unlike a row, which passes the vehicle's id, the header passes the time range without
        // it.
        QVERIFY(!range.contains(u"vehicleObjId"_s));
    }

    void headerBeforeAnyTrips()
    {
        TripStage stage;
        // Replaces the stage's default reply before the screen is shown, so the list stays in the
        // state before any answer.
        stage.api.replyForCmd(u"trackSegmentListWithTime"_s, FakeReply::silent());
        QVERIFY(stage.show(stage.screen));
        stage.screen->headerButton()->click();
        QVERIFY(stage.toasts().contains(DrivingRecordViewController::noTrackText()));
        // The toast takes the place of the track page: the list is still the only screen on the
        // stack.
        QCOMPARE(stage.nav->viewControllers().size(), 1);
    }

    void shareModeSendsTheTrip()
    {
        // Declared before the stage because the block writes to it by reference, and the screen
        // holding the block must not outlive it.
        QJsonObject sentTrip;
        const ScreenBlock block = [&sentTrip](const QVariant &result) { sentTrip = result.toJsonObject(); };
        TripStage stage({{u"isFromInteraction"_s, true}, {u"block"_s, QVariant::fromValue(block)}});
        QVERIFY(stage.show(new PlainRoot));
        stage.nav->topViewController()->presentViewController(new BaseUINavigationController(stage.screen), false);
        // The screen may be deleted once it is dismissed, and a QPointer turns null then instead
        // of dangling.
        QPointer<DrivingRecordViewController> screen = stage.screen;
        QVERIFY(stage.loaded());
        QTRY_VERIFY(screen->hasRecord());

        screen->tableViewDidSelectRowAtIndexPath(screen->tableView(), IndexPath(0, 0));
        AlertView *alert = stage.alert();
        QVERIFY(alert);
        QCOMPARE(alert->message(), DrivingRecordViewController::shareQuestion());
        QCOMPARE(alert->buttonTitleAtIndex(1), u"发送轨迹"_s);
        alert->clickButtonAtIndex(1);
        QTRY_COMPARE(sentTrip.value(u"recUid"_s).toString(), u"SEG20140612081503"_s);
        // Sending also closes the presented list, which happens after the click and is therefore
        // waited for.
        QTRY_VERIFY(!stage.nav->topViewController()->presentedViewController());
    }
};

// Both the test class and PlainRoot are declared in this .cpp file, so their moc output has to be
// included below.
VELMOR_TEST_MAIN(TestTripList)
#include "tst_trip_list.moc"
