/*
 * Drives the trip track screen from request to picture, with a loopback server answering it and a
 * recording map underneath. A Stage logs a user in, queues the two loading replies, creates the
 * screen by name, pushes it and waits until the screen has dealt with both answers. After that the
 * tests read back what went out and what came of it: request bodies, overlays, pins, camera moves,
 * labels, event markers and share sheets. Replies are matched by command and have to be queued
 * before the step that sends the request.
 */
#include "AnimateHud.h"
#include "AppDelegate.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "BaseViewController.h"
#include "Button.h"
#include "DrivingPathViewController.h"
#include "FakeApiServer.h"
#include "FakeKits.h"
#include "FakeMapView.h"
#include "FenwoldColor.h"
#include "FenwoldImage.h"
#include "ImageView.h"
#include "Label.h"
#include "MapAnnotationView.h"
#include "ModelMapper.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"
#include "TrackMapObjects.h"
#include "UserData.h"
#include "VehicleBehaviorAnnotationView.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;
using VelmorTest::toastTexts;

namespace {

// Sits at the bottom of the navigation stack, so that the screen under test is pushed onto
// something, as it is in use.
class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// One track sample: degrees, then km/h. The initialisers in the tests rely on this member order,
// which differs from the order in the reply rows.
struct Point
{
    double lat, lon, speed;
};

// Builds a successful track reply. The sample rows go in after the totals are copied, so a total
// named pointdata would be overwritten.
QJsonObject trackReply(const QList<Point> &points, const QJsonObject &totals = {})
{
    QJsonArray rows;
    // Counts up one second per sample, padded to two digits: the first point is stamped 08:12:00
    // and the third 08:12:02. piecesPinsAndCamera expects the first stamp as the start pin's
    // subtitle. Past 60 samples the text would no longer be a valid time.
    int second = 0;
    // The rows are positional and carry longitude before latitude, the reverse of Point.
    for (const Point &p : points)
        rows.append(QJsonArray{p.lon, p.lat, p.speed, 0, 1, 1, 1, u"2024-03-05 08:12:%1"_s.arg(second++, 2, 10, QChar('0'))});
    QJsonObject detail = totals;
    detail.insert(u"pointdata"_s, rows);
    return {{"result", 0}, {"detail", detail}};
}

// Called with an empty object it gives a successful reply with an empty dataList and no count
// members, which is what open() uses when a test doesn't care about events.
QJsonObject behaviorReply(const QJsonObject &counts, const QJsonArray &events = {})
{
    QJsonObject detail = counts;
    detail.insert(u"dataList"_s, events);
    return {{"result", 0}, {"detail", detail}};
}

// The coordinates travel as strings with six decimals, 31.21 becoming "31.210000", so the screen
// has to parse them back to numbers.
QJsonObject behaviorEvent(const QString &type, const QString &time, double lat, double lon)
{
    return {{"behaviorType", type}, {"startTime", time}, {"startLatitude", QString::number(lat, 'f', 6)},
            {"startLongitude", QString::number(lon, 'f', 6)}};
}

// The speeds 30, 50 and 70 give two pieces with means of 40 and 60, which fall into different
// colour bands. The region numbers in piecesPinsAndCamera and shortTracks and the colours in
// drawsTrackOffscreen are worked out from these values, so change them together.
const QList<Point> kThree = {{31.20, 121.40, 30}, {31.22, 121.45, 50}, {31.25, 121.50, 70}};

// A logged-in user (U1) with current vehicle V1, the API on a loopback server, recording maps and
// share sheet, and a shown window with a plain root screen.
struct Stage
{
    // Members are destroyed in reverse order: the window goes first and the server last. Keep the
    // server and the fakes above the window so that they outlive it.
    FakeApiServer api;
    FakeShareKit share;
    // Held for the whole life of the stage. map() casts the screen's map to FakeMapView and
    // depends on this installation being in place when the screen is made.
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
    AppDelegate app;
    std::shared_ptr<UserData> user = std::make_shared<UserData>();
    AppWindow window;
    // A raw pointer that the destructor deletes itself.
    BaseUINavigationController *nav = nullptr;
    // Null until open() or the test sets it; map(), pieces(), pins() and settled() dereference it
    // without a check.
    DrivingPathViewController *screen = nullptr;

    // The vehicle and user id are in place before the user is handed to the app, and the login
    // before a screen exists. V1 is the vehicle a range request falls back to, and U1 the user id
    // expected in the share request.
    Stage()
    {
        api.useAsApi();
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = u"V1"_s;
        user->setUserId(u"U1"_s);
        user->setCurSelectedVechile(vehicle);
        app.setUserData(user);
        app.setIsLogin(true);
        nav = new BaseUINavigationController(new PlainScreen);
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
    // The navigation controller is deleted by hand, and pending deletions are flushed, while the
    // window, the fakes and the server are still alive. Left to the members' own destruction,
    // screens could outlast what they use.
    ~Stage()
    {
        delete nav;
        flushDeletes();
    }

    // Opens one trip (seg) or, without it, the range; waits until both replies are handled.
    bool open(bool withSeg, const QJsonObject &track, const QJsonObject &behavior = behaviorReply({}))
    {
        // Both replies are registered by command, so it doesn't matter which of the two requests
        // arrives first.
        api.replyForCmd(u"segTrackPressData"_s, FakeReply::json(track));
        api.replyForCmd(u"vehicleBehaviorDetail"_s, FakeReply::json(behavior));
        QVariantMap arguments;
        // The two ways into the screen use different argument names. A trip brings its segment as
        // JSON and its own vehicle V7; a range brings bare times and no vehicle, which is why the
        // range row of bodiesAndWaitingDisplays expects V1.
        if (withSeg) {
            Segment seg;
            seg.startTime = u"2024-03-05 08:12:40"_s;
            seg.endTime = u"2024-03-05 08:47:05"_s;
            seg.recUid = u"R9"_s;
            arguments = {{u"seg"_s, ModelMapper::toJson(seg)}, {u"vehicleObjId"_s, u"V7"_s}};
        } else {
            arguments = {{u"startTime_gj"_s, u"2024-03-04 00:00:00"_s},
                         {u"endTime_gj"_s, u"2024-03-04 23:59:59"_s},
                         {u"recUid"_s, u"oneseg"_s}};
        }
        // Going through the registry also checks that the name is registered and that the
        // arguments reach the screen. A wrong type gives null and a false result, so the caller's
        // QVERIFY stops the test before the pointer is used.
        screen = qobject_cast<DrivingPathViewController *>(ScreenRegistry::create(u"DrivingPathViewController"_s, arguments));
        if (!screen)
            return false;
        nav->pushViewController(screen, false);
        // Two requests: the track and the events.
        return settled(2);
    }
    // The number is the total since the stage was built, not the number of new requests: 2 after
    // opening, 3 after one share, 4 after a second. Arrival at the server isn't enough, so it then
    // polls until the screen's list of running connections is empty. Each wait gives up after 5
    // seconds, and a failed first wait skips the second.
    bool settled(int requests)
    {
        return api.waitForRequests(requests, 5000)
            && QTest::qWaitFor([this] { return screen->conectionArray().isEmpty(); }, 5000);
    }
    FakeMapView *map() const { return qobject_cast<FakeMapView *>(screen->mapView()); }
    // Picks the coloured pieces out of the map's overlays in the map's own order; the dimming
    // polygon and other overlays drop out through the cast.
    QList<CustomMKPolyline *> pieces() const
    {
        QList<CustomMKPolyline *> out;
        for (MapOverlay *o : screen->mapView()->overlays())
            if (auto *p = qobject_cast<CustomMKPolyline *>(o))
                out << p;
        return out;
    }
    // Keeps the map's order, on which the tests rely when they take index 0 as the start and index
    // 1 as the end.
    QList<TrackPointAnnotation *> pins() const { return map()->annotationsOfType<TrackPointAnnotation>(); }
};

} // namespace

// Slots that need a screen build a Stage of their own, once per data row, so requests and map
// calls start from nothing each time. A slot ending in _data supplies the rows for the slot of the
// same name.
class TestTripTrack : public QObject
{
    Q_OBJECT
private slots:
    // The last two columns tell the rows apart: the trip sends its own vehicle and record id, the
    // range sends the current vehicle and the fixed id "oneseg".
    void bodiesAndWaitingDisplays_data()
    {
        QTest::addColumn<bool>("withSeg");
        QTest::addColumn<QStringList>("times");
        QTest::addColumn<QString>("objId");
        QTest::addColumn<QString>("recUid");
        QTest::newRow("one trip") << true << QStringList{u"2024-03-05 08:12:40"_s, u"2024-03-05 08:47:05"_s}
                                  << u"V7"_s << u"R9"_s;
        QTest::newRow("range") << false << QStringList{u"2024-03-04 00:00:00"_s, u"2024-03-04 23:59:59"_s}
                               << u"V1"_s << u"oneseg"_s;
    }
    // Bodies are compared as whole objects, so a surplus key fails just like a missing one. The
    // same vehicle id goes out as objId in the track and share requests but as vehicleId in the
    // events request.
    void bodiesAndWaitingDisplays()
    {
        QFETCH(bool, withSeg);
        QFETCH(QStringList, times);
        QFETCH(QString, objId);
        QFETCH(QString, recUid);
        Stage stage;
        // Each request shows a waiting display while it runs.
        QStringList askedWithDisplay;
        connect(&stage.api, &FakeApiServer::requestReceived, this, [&](const RecordedRequest &r) {
            // The pointer is still null until open() has stored the new screen, hence the check
            // before its view is used.
            if (stage.screen && !AnimateHud::allHUDsForView(stage.screen->view()).isEmpty())
                askedWithDisplay << r.cmd();
        });
        QVERIFY(stage.open(withSeg, trackReply(kThree)));
        const QJsonObject track = stage.api.requestsForCmd(u"segTrackPressData"_s).value(0).params();
        QCOMPARE(track, (QJsonObject{{"beginTime", times[0]}, {"endTime", times[1]}, {"objId", objId},
                                     {"recUid", recUid}}));
        const QJsonObject behavior = stage.api.requestsForCmd(u"vehicleBehaviorDetail"_s).value(0).params();
        QCOMPARE(behavior, (QJsonObject{{"beginTime", times[0]}, {"endTime", times[1]}, {"vehicleId", objId}}));
        // open() has waited for both answers, so a display still present here would be one that
        // was not taken down.
        QVERIFY(AnimateHud::allHUDsForView(stage.screen->view()).isEmpty());

        stage.api.replyForCmd(u"shareTrack"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"url", "http://s/1"}}}}));
        QVERIFY(stage.screen->btnShare()->isEnabled());
        stage.screen->btnShare()->click();
        // The share is the third request of this stage.
        QVERIFY(stage.settled(3));
        const QJsonObject shared = stage.api.requestsForCmd(u"shareTrack"_s).value(0).params();
        QCOMPARE(shared, (QJsonObject{{"startTime", times[0]}, {"endTime", times[1]}, {"objId", objId}, {"userId", "U1"}}));
        for (const QString &cmd : {u"segTrackPressData"_s, u"vehicleBehaviorDetail"_s, u"shareTrack"_s})
            QVERIFY2(askedWithDisplay.contains(cmd), qPrintable(cmd));
        // Sharing must not load the track a second time. The total number of requests is printed
        // if it did.
        QVERIFY2(stage.api.requestsForCmd(u"segTrackPressData"_s).size() == 1,
                 qPrintable(QString::number(stage.api.requests().size())));
        QVERIFY(AnimateHud::allHUDsForView(stage.screen->view()).isEmpty());
        QCOMPARE(stage.screen->title(), u"行车轨迹"_s);
    }

    // The rows sit on and just above the band edges. A mean of 20 is red and 21 is already
    // ffff8000; 40 still has that colour; 60 is ffffc000 and 61 is ff20a000. An edge value thus
    // belongs to the slower band.
    void pieceColours_data()
    {
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<QColor>("colour");
        // With unequal speeds the row shows that the mean decides: 61 alone would give ff20a000,
        // but (61 + 59) / 2 = 60 gives ffffc000.
        QTest::newRow("61/59 mean 60") << 61.0 << 59.0 << Fenwold::Color::colorWithHexString(u"ffffc000"_s);
        QTest::newRow("61/61") << 61.0 << 61.0 << Fenwold::Color::colorWithHexString(u"ff20a000"_s);
        QTest::newRow("20/22") << 20.0 << 22.0 << Fenwold::Color::colorWithHexString(u"ffff8000"_s);
        QTest::newRow("20/20") << 20.0 << 20.0 << QColor(Qt::red);
        QTest::newRow("40/40") << 40.0 << 40.0 << Fenwold::Color::colorWithHexString(u"ffff8000"_s);
    }
    void pieceColours()
    {
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(QColor, colour);
        Stage stage;
        // Two samples make exactly one piece, so its colour depends on this pair alone.
        QVERIFY(stage.open(true, trackReply({{31.2, 121.4, first}, {31.3, 121.5, second}})));
        const QList<CustomMKPolyline *> pieces = stage.pieces();
        QCOMPARE(pieces.size(), 1);
        // aveSpeed is compared as a float; the means used here, such as 21 and 60, are exact in
        // that type.
        QCOMPARE(pieces[0]->aveSpeed(), float((first + second) / 2));
        auto *renderer = stage.map()->rendererForOverlay(pieces[0]);
        QVERIFY(renderer);
        QCOMPARE(renderer->strokeColor(), colour);
        QCOMPARE(renderer->lineWidth(), 6.0);
        // The dimming is filled, the whole polyline is not drawn.
        for (MapOverlay *o : stage.map()->overlays()) {
            if (qobject_cast<CustomMKPolyline *>(o))
                continue;
            // Overlays that are not pieces split in two: a polygon must have six points and the
            // translucent fill, and the rest must have no renderer at all.
            if (auto *polygon = qobject_cast<MapPolygon *>(o)) {
                QCOMPARE(polygon->pointCount(), 6);
                QCOMPARE(stage.map()->rendererForOverlay(o)->fillColor(), Fenwold::Color::colorWithHexString(u"30000000"_s));
            } else {
                QVERIFY(!stage.map()->rendererForOverlay(o));
            }
        }
    }

    // Trips and ranges place the camera by different calls, a visible map rectangle and a region,
    // so each is checked in a scene of its own.
    void piecesPinsAndCamera()
    {
        {   // one trip: N - 1 pieces, a selected start pin, an end pin, the box grown 10 % each side
            Stage stage;
            QVERIFY(stage.open(true, trackReply(kThree)));
            QCOMPARE(stage.pieces().size(), 2);
            const auto pins = stage.pins();
            QCOMPARE(pins.size(), 2);
            QCOMPARE(pins[0]->type(), 256);
            QCOMPARE(pins[0]->title(), u"起点"_s);
            QCOMPARE(pins[0]->subtitle(), u"2024-03-05 08:12:00"_s);
            QCOMPARE(pins[1]->type(), 257);
            QCOMPARE(pins[1]->title(), u"终点"_s);
            QCOMPARE(stage.map()->selectedAnnotations(), QList<MapAnnotation *>{pins[0]});
            // The minimums start at the world's size and the maximums at 0, so the first point
            // replaces all four. The box is worked out here from the raw points, independently of
            // the screen.
            double minX = MapWorldSize, minY = MapWorldSize, maxX = 0, maxY = 0;
            for (const Point &p : kThree) {
                const MapPoint at = MapProjection::pointForCoordinate({p.lat, p.lon});
                minX = std::min(minX, at.x);
                minY = std::min(minY, at.y);
                maxX = std::max(maxX, at.x);
                maxY = std::max(maxY, at.y);
            }
            const double w = maxX - minX, h = maxY - minY;
            QVERIFY(w > 0 && h > 0);
            QList<FakeMapView::CameraCall> rects;
            // Other kinds of camera call are left aside, but exactly one rectangle is expected, so
            // fitting the track twice fails.
            for (const auto &call : stage.map()->cameraCalls)
                if (call.kind == FakeMapView::CameraCall::VisibleMapRect)
                    rects << call;
            QCOMPARE(rects.size(), 1);
            // With a track 100 units wide starting at 500, the box must start at 490 and be 120
            // wide: a tenth before it and a tenth after.
            const MapRect shown = rects[0].rect;
            QVERIFY2(qAbs(shown.minX() - (minX - 0.1 * w)) < 1e-3 && qAbs(shown.minY() - (minY - 0.1 * h)) < 1e-3,
                     "the box starts 10 % of the track's extent before it");
            QVERIFY2(qAbs(shown.size.width - 1.2 * w) < 1e-3 && qAbs(shown.size.height - 1.2 * h) < 1e-3,
                     "the box is 10 % wider and higher on each side");
            // The pins take their pictures and offset.
            MapAnnotationView *view = stage.map()->viewForAnnotation(pins[0]);
            QVERIFY(view && view->canShowCallout());
            QCOMPARE(view->centerOffset(), QPointF(0, -16.5));
            QVERIFY(!view->image().isNull());
        }
        {   // a range: the region just fits the pieces' centres (31.21/121.425 and 31.235/121.475)
            Stage stage;
            QVERIFY(stage.open(false, trackReply(kThree)));
            // The middle of the two centres is (31.21 + 31.235) / 2 = 31.2225 and (121.425 +
            // 121.475) / 2 = 121.45. The spans are their distances, 0.025 and 0.05, which is less
            // than the track itself covers from 31.20 to 31.25 and 121.40 to 121.50.
            const MapRegion region = stage.map()->lastRequestedRegion();
            QCOMPARE(stage.pieces().size(), 2);
            QVERIFY2(qAbs(region.center.latitude - 31.2225) < 1e-4 && qAbs(region.center.longitude - 121.45) < 1e-6,
                     qPrintable(u"%1 %2"_s.arg(region.center.latitude, 0, 'f', 6).arg(region.center.longitude, 0, 'f', 6)));
            QVERIFY(qAbs(region.span.latitudeDelta - 0.025) < 1e-4);
            QVERIFY(qAbs(region.span.longitudeDelta - 0.05) < 1e-6);
        }
    }

    // Crosses both ways of opening with tracks too short to form a piece.
    void shortTracks_data()
    {
        QTest::addColumn<bool>("withSeg");
        QTest::addColumn<int>("points");
        QTest::newRow("trip, one point") << true << 1;
        QTest::newRow("range, one point") << false << 1;
        QTest::newRow("trip, none") << true << 0;
        QTest::newRow("range, none") << false << 0;
    }
    void shortTracks()
    {
        QFETCH(bool, withSeg);
        QFETCH(int, points);
        Stage stage;
        // mid(0, 0) gives an empty list and mid(0, 1) just the first sample, at 31.20 / 121.40.
        QVERIFY(stage.open(withSeg, trackReply(kThree.mid(0, points))));
        QCOMPARE(stage.pieces().size(), 0);
        // One sample yields one pin, and it is the start pin; an end pin needs a second sample.
        QCOMPARE(stage.pins().size(), points);
        if (points == 1)
            QCOMPARE(stage.pins()[0]->type(), 256);
        // Without samples there is nothing to fit, so the camera must be left where it was.
        if (points == 0)
            QVERIFY(stage.map()->cameraCalls.isEmpty());
        if (points == 1 && withSeg) {
            // one point: a rectangle of no size around it, no crash
            QVERIFY(stage.map()->region().center.isValid());
        }
        if (points == 1 && !withSeg) {
            // A single point has no extent to fit, so a fixed span of 0.01° is expected around it.
            const MapRegion region = stage.map()->lastRequestedRegion();
            QCOMPARE(region, MapRegion(31.20, 121.40, 0.01, 0.01));
        }
        // An empty but successful track can still be shared; failedTrackStillAsksEvents shows the
        // button disabled after a refusal.
        QVERIFY(stage.screen->btnShare()->isEnabled());
    }

    void totalsAndCounts()
    {
        Stage stage;
        // There is no average consumption among these members, so that label has to fall back to
        // "--".
        const QJsonObject totals{{"totalFuelAge", "3.2"}, {"totalMileAge", "41.5"}, {"duration", "00:35"},
                                 {"averageSpeed", "62"}, {"fuelCost", "22.4"}};
        // One count comes as a number and one as a string, and both must be readable. The two
        // counts left out must show "0", unlike a missing total.
        QVERIFY(stage.open(true, trackReply(kThree, totals), behaviorReply({{"hAccelerateTimes", 3}, {"hBrakeTimes", "2"}})));
        DrivingPathViewController *s = stage.screen;
        QCOMPARE(s->totalLabel(u"oil"_s)->text(), u"3.2"_s);
        QCOMPARE(s->totalLabel(u"mile"_s)->text(), u"41.5"_s);
        QCOMPARE(s->totalLabel(u"avgFuel"_s)->text(), u"--"_s);
        // This label is filled from fuelCost.
        QCOMPARE(s->totalLabel(u"referenceOilPrice"_s)->text(), u"22.4"_s);
        QCOMPARE(s->totalLabel(u"duration"_s)->text(), u"00:35"_s);
        QCOMPARE(s->totalLabel(u"avgSpeed"_s)->text(), u"62"_s);
        QCOMPARE(s->countLabel(u"speed"_s)->text(), u"3"_s);
        QCOMPARE(s->countLabel(u"brake"_s)->text(), u"2"_s);
        QCOMPARE(s->countLabel(u"around"_s)->text(), u"0"_s);
        QCOMPARE(s->countLabel(u"decelerate"_s)->text(), u"0"_s);
    }

    void failedTrackStillAsksEvents()
    {
        Stage stage;
        // open() waits for two requests, so it would time out if the refused track kept the events
        // from being asked for.
        QVERIFY(stage.open(true, QJsonObject{{"result", 2450}, {"resultNote", "无轨迹"}}));
        QCOMPARE(stage.api.requestsForCmd(u"vehicleBehaviorDetail"_s).size(), 1);
        QVERIFY(!stage.screen->btnShare()->isEnabled());
        QVERIFY(stage.pieces().isEmpty());
        // The label stays empty, not "--": totals are not filled in at all after a refusal.
        QCOMPARE(stage.screen->totalLabel(u"oil"_s)->text(), QString());
        QVERIFY(AnimateHud::allHUDsForView(stage.screen->view()).isEmpty());
        QVERIFY(stage.screen->btnfour()->isSelected());
    }

    // Builds the screen by hand because open() would wait for the events connection to finish, and
    // a silent reply leaves it running.
    void eventsButtonBeforeReply()
    {
        Stage stage;
        // the events reply held back until the button was tried
        stage.api.replyForCmd(u"vehicleBehaviorDetail"_s, FakeReply::silent());
        stage.api.replyForCmd(u"segTrackPressData"_s, FakeReply::json(trackReply(kThree)));
        stage.screen = qobject_cast<DrivingPathViewController *>(ScreenRegistry::create(
            u"DrivingPathViewController"_s, {{u"startTime_gj"_s, u"a"_s}, {u"endTime_gj"_s, u"b"_s}, {u"recUid"_s, u"oneseg"_s}}));
        stage.nav->pushViewController(stage.screen, false);
        // Waits for arrival at the server and nothing more.
        QVERIFY(stage.api.waitForRequests(2));
        DrivingPathViewController *s = stage.screen;
        Button *events = s->btnfour();
        // Selected stands for "markers hidden". Without events a click must show the toast and
        // leave that state as it was.
        QVERIFY(events->isSelected());
        events->click();
        QCOMPARE(toastTexts(&stage.window), QStringList{u"此车无四急情况"_s});
        QVERIFY(events->isSelected());
    }

    // Follows the markers from loaded but hidden, through showing and two selections, to hidden
    // again.
    void eventMarkers()
    {
        Stage withEvents;
        const QJsonArray list{behaviorEvent(u"1"_s, u"2024-03-05 08:15:30"_s, 31.21, 121.42),
                              behaviorEvent(u"2"_s, u"2024-03-05 08:20:00"_s, 31.23, 121.47)};
        QVERIFY(withEvents.open(false, trackReply(kThree), behaviorReply({}, list)));
        DrivingPathViewController *s = withEvents.screen;
        QCOMPARE(s->behaviorArr().size(), 2);
        // The events are already loaded at this point, but nothing goes on the map until the
        // button is clicked.
        QVERIFY(withEvents.map()->annotationsOfType<VehicleBehaviorAnnotation>().isEmpty());
        s->btnfour()->click();
        QVERIFY(!s->btnfour()->isSelected());
        const auto markers = withEvents.map()->annotationsOfType<VehicleBehaviorAnnotation>();
        QCOMPARE(markers.size(), 2);
        QCOMPARE(markers[0]->coordinate(), MapCoordinate(31.21, 121.42));

        // first selection zooms to 0.05°, a later one keeps the span the user left
        FakeMapView *map = withEvents.map();
        // Centres the map on the marker before asking for its view. The qualified call goes
        // straight to MapView's own version, past an override in FakeMapView. It also moves the
        // region the screen remembers.
        auto viewOf = [map](MapAnnotation *marker) {
            map->MapView::setCenterCoordinate(marker->coordinate());
            return qobject_cast<VehicleBehaviorAnnotationView *>(map->viewForAnnotation(marker));
        };
        VehicleBehaviorAnnotationView *first = viewOf(markers[0]);
        QVERIFY(first && !first->canShowCallout());
        QCOMPARE(first->centerOffset(), QPointF(0, -10));
        // Cleared so that what is recorded next stems from the selection, not from the loading or
        // the centring.
        map->cameraCalls.clear();
        // The delegate method is called directly, which keeps the test independent of hitting the
        // marker with a click.
        s->mapViewDidSelectAnnotationView(map, first);
        QVERIFY(s->userSelectBehaviorPoint());
        QCOMPARE(map->lastRequestedRegion(), MapRegion(31.21, 121.42, 0.05, 0.05));

        map->simulateUserRegionChange(MapRegion(31.22, 121.45, 0.4, 0.4));
        const MapRegion userRegion = s->lastRegion();
        // 0.3 is far above the 0.05 of the first selection, so this proves the screen took note of
        // the user's zoom before the second selection is tried.
        QVERIFY(userRegion.span.latitudeDelta > 0.3);
        VehicleBehaviorAnnotationView *second = viewOf(markers[1]);
        QVERIFY(second);
        // Read after viewOf() has centred the map, so the comparison uses the region in force at
        // the moment of selection.
        const MapRegion kept = s->lastRegion(); // centring keeps the span
        s->mapViewDidSelectAnnotationView(map, second);
        const MapRegion secondRegion = map->lastRequestedRegion();
        QCOMPARE(secondRegion.center, MapCoordinate(31.23, 121.47));
        QCOMPARE(secondRegion.span, kept.span);

        // hiding removes every marker
        s->btnfour()->click();
        QVERIFY(s->btnfour()->isSelected());
        QVERIFY(withEvents.map()->annotationsOfType<VehicleBehaviorAnnotation>().isEmpty());
    }

    // The time shown is the start time from its eleventh character on, blank included: "2014-05-06
    // 08:15:30" gives " 08:15:30", the 12 characters of "2014-05-06 0" leave " 0", and the 7 of
    // "2014-05" leave nothing. An unknown type loses its icon but keeps its time.
    void markerView_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("startTime");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("time");
        QTest::newRow("acceleration") << u"1"_s << u"2014-05-06 08:15:30"_s << u"bsk_mycar_map_icon_speed_up"_s << u" 08:15:30"_s;
        QTest::newRow("deceleration") << u"2"_s << u"2014-05-06 08:15:30"_s << u"bsk_mycar_map_icon_decelerate"_s << u" 08:15:30"_s;
        QTest::newRow("turn") << u"3"_s << u"2014-05-06 08:15:30"_s << u"bsk_mycar_map_icon_turn_around"_s << u" 08:15:30"_s;
        QTest::newRow("brake") << u"4"_s << u"2014-05-06 08:15:30"_s << u"bsk_mycar_map_icon_brake"_s << u" 08:15:30"_s;
        QTest::newRow("unknown type") << u"7"_s << u"2014-05-06 08:15:30"_s << QString() << u" 08:15:30"_s;
        QTest::newRow("short time") << u"1"_s << u"2014-05-06 0"_s << u"bsk_mycar_map_icon_speed_up"_s << u" 0"_s;
        QTest::newRow("date only") << u"1"_s << u"2014-05"_s << u"bsk_mycar_map_icon_speed_up"_s << QString();
    }
    void markerView()
    {
        QFETCH(QString, type);
        QFETCH(QString, startTime);
        QFETCH(QString, icon);
        QFETCH(QString, time);
        // A view first made for another event, then reused for this one.
        VehicleBehavior before;
        // The time differs from that of each data row, so text left over from the first event
        // would be noticed.
        before.behaviorType = u"4"_s;
        before.startTime = u"2000-01-01 23:59:59"_s;
        VehicleBehaviorAnnotation first;
        first.setVehicleBehaviorInfo(before);
        VehicleBehaviorAnnotationView view(&first, u"VehicleBehaviorAnnotation"_s);
        QCOMPARE(view.size(), QSize(45, 35));
        QCOMPARE(view.imgValue()->geometry(), QRect(15, 15, 20, 20));
        // isVisibleTo() asks whether the label would show if the view did, so the view needs no
        // window.
        QVERIFY(!view.timevalue()->isVisibleTo(&view));

        VehicleBehavior info;
        info.behaviorType = type;
        info.startTime = startTime;
        VehicleBehaviorAnnotation marker;
        marker.setVehicleBehaviorInfo(info);
        // Reuse has to renew both the picture and the time, since the constructor ran for another
        // event.
        view.setAnnotation(&marker);
        QCOMPARE(view.timevalue()->text(), time);
        QCOMPARE(VehicleBehaviorAnnotationView::iconNameForType(type), icon);
        // For the unknown type the brake picture of the first event must be gone, not just left
        // unchanged.
        if (icon.isEmpty())
            QVERIFY(view.imgValue()->image().isNull());
        else
            QCOMPARE(view.imgValue()->image().toImage(), QPixmap::fromImage(Fenwold::Image::kzImageNamed(icon)).toImage());
        view.setSelected(true);
        QVERIFY(view.timevalue()->isVisibleTo(&view));
        view.setSelected(false);
        QVERIFY(!view.timevalue()->isVisibleTo(&view));
    }

    // The reply is delayed by 100 ms so that the tap and the opening of the sheet are clearly
    // apart.
    void shareHandsTextAndTapImage()
    {
        Stage stage;
        QVERIFY(stage.open(true, trackReply(kThree)));
        // the reply comes later than the tap; the picture is the one of the tap
        stage.api.replyForCmd(u"shareTrack"_s,
                              FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"url", "http://t.example/s/42"}}}}).delayed(100));
        stage.screen->btnShare()->click();
        // Taken straight after the click, before the event loop runs again, so it shows the same
        // state as the picture made by the tap.
        const QImage atTap = stage.screen->screenShot();
        QVERIFY(!atTap.isNull());
        QVERIFY(atTap.height() > stage.screen->view()->height()); // bar merged above the view
        QVERIFY(stage.settled(3));
        // The sheet may open a moment after the connection has ended, hence the retrying
        // comparison.
        QTRY_COMPARE(stage.share.sheets.size(), 1);
        const QVariantList items = stage.share.sheets[0];
        // The order is fixed: the text ending in the address from the reply, then the picture.
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0].toString(), u"#Korvane-轨迹分享#瞧瞧我今天的行程吧，详情点击http://t.example/s/42"_s);
        QCOMPARE(items[1].value<QImage>(), atTap);

        // a failed share opens no sheet
        stage.api.replyForCmd(u"shareTrack"_s, FakeReply::html(500));
        stage.screen->btnShare()->click();
        QVERIFY(stage.settled(4));
        // Leaves time for a sheet that opens late, which would make the count 2.
        QTest::qWait(50);
        QCOMPARE(stage.share.sheets.size(), 1);
    }

    void drawsTrackOffscreen()
    {
        Stage stage;
        QVERIFY(stage.open(true, trackReply(kThree)));
        // The window has to be exposed before its map is grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(&stage.window));
        const QImage shot = stage.screen->mapView()->grab().toImage();
        // pieces of mean 40 and 60 km/h
        const QColor green = Fenwold::Color::colorWithHexString(u"ffffc000"_s);
        const QColor orange = Fenwold::Color::colorWithHexString(u"ffff8000"_s);
        // Each channel may be off by up to 23. The two colours differ in their green channel, 192
        // against 128, so the accepted ranges 169 to 215 and 105 to 151 don't overlap and no pixel
        // counts twice.
        int greenPixels = 0, orangePixels = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb px = shot.pixel(x, y);
                // The condition adds 1 or 0 per pixel.
                greenPixels += qAbs(qRed(px) - green.red()) < 24 && qAbs(qGreen(px) - green.green()) < 24 && qAbs(qBlue(px) - green.blue()) < 24;
                orangePixels += qAbs(qRed(px) - orange.red()) < 24 && qAbs(qGreen(px) - orange.green()) < 24 && qAbs(qBlue(px) - orange.blue()) < 24;
            }
        QVERIFY2(greenPixels > 20 && orangePixels > 20, qPrintable(u"%1 %2"_s.arg(greenPixels).arg(orangePixels)));
    }
};

// The moc output is included below because this source file itself declares classes with Q_OBJECT.
VELMOR_TEST_MAIN(TestTripTrack)
#include "tst_trip_track.moc"
