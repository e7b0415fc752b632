/*
 * Tests the vehicle map screen inside a logged-in application, with a loopback API server, a
 * recording map and a manual clock. A stage builds the session and the home stack, then a test
 * pushes the screen and reads its requests, labels, marker and camera moves. Polling is the common
 * thread: a reply decides what is shown now, whether a delayed marker move follows and when the
 * next request is due. Timers follow the manual clock while network traffic takes real time, so
 * the stage's helpers move the first and wait for the second.
 */
#include "AppDelegate.h"
#include "AppWindow.h"
#include "Button.h"
#include "Clock.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeLocation.h"
#include "FakeMapView.h"
#include "FenwoldImage.h"
#include "HomeViewController.h"
#include "Label.h"
#include "MYVehicleCalloutAnnotationView.h"
#include "MapUserLocationFeed.h"
#include "NavigationController.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "SessionReplies.h"
#include "Switch.h"
#include "TestMain.h"
#include "UserData.h"
#include "VehicleAnnotation.h"
#include "VehicleAnnotationView.h"
#include "VehicleLocationViewController.h"

#include <QJsonArray>
#include <deque>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;
using VelmorTest::toastTexts;

namespace {

// The command of the position request. The stage's handler and the poll counter both filter on it,
// so other API traffic isn't counted as polling.
const QString kTrack = u"serviceObjsRealTrack"_s;
// Whole degrees are exact in float as well as in double, so this position can be compared directly
// after passing through the vehicle's float fields.
const MapCoordinate kParked(31.0, 121.0);

// An empty screen to push over the map, which makes the map disappear and appear again.
class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// Notes the calls of the callout's switches.
class SwitchLoggingScreen : public VehicleLocationViewController
{
    Q_OBJECT
public:
    // Entries in the order of the calls, each with the switch's state as 1 or 0 after the click.
    QStringList calls;
    // Both overrides leave out the base class, so a click is recorded and nothing else the screen
    // would do takes place.
    void toggleHideVehicle(Switch *sender) override { calls << u"hide:%1"_s.arg(sender->isOn()); }
    void toggleShareVehicle(Switch *sender) override { calls << u"share:%1"_s.arg(sender->isOn()); }
};

// Builds the session's vehicle before any reply. Its speed of 12 and its time of 07:00 differ from
// the live record's values, so a label shows whether it was filled from the session or from a
// reply.
VehiclePtr makeVehicle(const QString &objId, int onlineStatus, int existsContract = 1, MapCoordinate at = kParked)
{
    auto v = std::make_shared<Vehicle>();
    v->objId = objId;
    v->lpno = u"沪A12345"_s;
    v->onlineStatus = onlineStatus;
    v->existsContract = existsContract;
    // The vehicle stores its position in float, which is where the rounding that single()
    // reproduces comes from.
    v->latitude = float(at.latitude);
    v->longitude = float(at.longitude);
    v->speed = 12;
    v->posTime = u"2026-01-01 07:00:00"_s;
    return v;
}

// One live-position record: previous fix (31.1, 121.3) at 20.5 km/h heading 90°, fresh fix
// (31.2, 121.4) at 40 km/h heading 180°.
QJsonObject liveRecord(const QString &objId, int onlineStatus)
{
    // The previous fix has its coordinates as strings and the fresh one as numbers, so both forms
    // go through the parsing. With ispublic 1 and invisibleStatus 0, the state label gets the
    // public part and not the hidden one.
    return QJsonObject{{"objId", objId},
                       {"lpno", u"沪A12345"_s},
                       {"idName", u"小白"_s},
                       {"onlineStatus", onlineStatus},
                       {"posTime", u"2026-01-01 08:00:00"_s},
                       {"latitude", 31.2},
                       {"longitude", 121.4},
                       {"posSpeed", 40},
                       {"posDirection", 180},
                       {"lastLatitude", u"31.1"_s},
                       {"lastLongitude", u"121.3"_s},
                       {"lastPosSpeed", 20.5},
                       {"lastPosDirection", 90},
                       {"ispublic", 1},
                       {"invisibleStatus", 0},
                       {"serviceTypeDesc", u"私家车"_s}};
}

QImage named(const QString &name)
{
    // The same pixel format as in markerImage(), because QImage compares images of different
    // formats as unequal.
    return Fenwold::Image::imageNamed(name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The shape of a successful answer: result 0 and the records in detail.objList. An empty array is
// still a success.
QJsonObject trackReply(const QJsonArray &records)
{
    return QJsonObject{{"result", 0}, {"detail", QJsonObject{{"objList", records}}}};
}

// Rounds to float and widens again, as a coordinate does when it passes through the vehicle. For
// example 31.1 becomes about 31.10000038, which an exact comparison with the double 31.1 would
// reject.
MapCoordinate single(double latitude, double longitude)
{
    return MapCoordinate(double(float(latitude)), double(float(longitude)));
}

// A logged-in application with its home stack in a window, the API on a loopback server, maps
// replaced by recording ones and a manual clock. Position requests are answered from `answers`
// in turn (the last one again when it runs out).
struct Stage
{
    // Members are built from top to bottom and destroyed in reverse. The clock, the server and the
    // map replacement therefore exist before the application and outlast it.
    FakeClock clock;
    FakePositionSource position; // no fix unless a test gives one
    FakeApiServer api;
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
    AppDelegate app;
    UserDataPtr user = std::make_shared<UserData>();
    AppWindow window;
    std::deque<FakeReply> answers;
    // Used when a test sets no answers at all: a successful reply without records.
    FakeReply lastAnswer = FakeReply::json(trackReply({}));
    // Set by open(), or by the test itself when the screen is opened another way. The helpers
    // below that read the screen use it unchecked, so it has to be set first.
    VehicleLocationViewController *screen = nullptr;

    explicit Stage(const VehiclePtr &vehicle)
    {
        api.useAsApi();
        // Commands other than the position request get a bare success, which keeps the home
        // screen's own traffic from using up the prepared answers.
        api.setHandler([this](const RecordedRequest &r) {
            if (r.cmd() != kTrack)
                return FakeReply::json(QJsonObject{{"result", 0}});
            if (!answers.empty()) {
                // The answer is remembered before it is removed from the queue, so a test with one
                // entry gets it for each later poll too.
                lastAnswer = answers.front();
                answers.pop_front();
            }
            return lastAnswer;
        });
        app.setSysInitData(std::make_shared<SystemInit>());
        user->setUserId(u"u1"_s);
        // The vehicle is chosen before the controllers are created and before the map is opened,
        // so the map finds it in the session.
        user->setCurSelectedVechile(vehicle);
        app.setUserData(user);
        app.setIsLogin(true);
        app.initSystemControllers();
        window.resize(320, 568);
        window.setRootViewController(app.homeNavController());
        window.makeKeyAndVisible();
    }
    ~Stage()
    {
        // The window lets go of the home stack before the application that provides it is
        // destroyed.
        window.setRootViewController(nullptr);
        app.setUserData(nullptr);
        // Toasts are listed globally, so those still showing would turn up in the next test's
        // checks.
        for (Toast *toast : Toast::visibleToasts())
            delete toast;
    }

    NavigationController *nav() const { return app.homeNavController(); }
    template <class T = VehicleLocationViewController> T *open()
    {
        // The type can be replaced by a subclass, as the callout test does. The returned pointer
        // has that type, while screen keeps the base type for the helpers.
        auto *made = new T;
        screen = made;
        nav()->pushViewController(made, false);
        return made;
    }
    FakeMapView *map() const { return qobject_cast<FakeMapView *>(screen->mapView()); }
    VehicleAnnotation *marker() const { return screen->vehicleAnnotation(); }
    // Counts from the start of the stage, including requests whose answer hasn't arrived yet.
    int polls() const { return api.requestsForCmd(kTrack).size(); }
    // Waits for the n-th position request and its handling.
    bool polled(int n)
    {
        // A request has arrived at the server before its reply is handled, so the wait also needs
        // the screen's list of connections to be empty. The final comparison fails if more than n
        // requests were sent.
        return QTest::qWaitFor([&] { return polls() >= n && screen->conectionArray().isEmpty(); }, 5000)
            && polls() == n;
    }
    // Moves the clock and gives a request time to arrive; answers the number of position requests.
    int after(qint64 msec)
    {
        clock.advance(msec);
        // This is real time: a request sent by a timer needs the event loop to reach the server.
        // Without it, a poll due at this moment could be missed in the count.
        QTest::qWait(60);
        (void)QTest::qWaitFor([&] { return screen->conectionArray().isEmpty(); }, 5000);
        return polls();
    }
    bool anyScreenTimer() const
    {
        // Looks at the screen's direct children only, so timers owned by the map or other nested
        // objects don't count.
        for (ClockTimer *t : screen->findChildren<ClockTimer *>(QString(), Qt::FindDirectChildrenOnly))
            if (t->isActive())
                return true;
        return false;
    }
    QStringList labels() const
    {
        // In the order name or plate, speed, time of the fix, state, which the expected lists
        // follow.
        return {screen->lpnoLabel()->text(), screen->speedLabel()->text(), screen->updateTimeLabel()->text(),
                screen->vehicleState()->text()};
    }
    QImage markerImage() const
    {
        auto *view = qobject_cast<VehicleAnnotationView *>(map()->viewForAnnotation(marker()));
        // A marker without a view of the expected type gives a null image, so the comparison fails
        // instead of crashing.
        return view ? view->imageView()->image().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)
                    : QImage();
    }
};

} // namespace

class TestVehicleMap : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { flushDeletes(); }

    // Opening: map, location button, marker at the session vehicle's fix, the vehicle region and
    // the first poll. Then the previous fix is shown, the fresh one 2 s later, and polls follow at
    // 4 s and 19 s; each reply goes into the labels and the session's vehicle.
    void pollTimeline()
    {
        const VehiclePtr vehicle = makeVehicle(u"V1"_s, 1);
        Stage stage(vehicle);
        // One answer serves all the polls of this test. What changes between them is which of the
        // record's two fixes the screen uses.
        stage.answers = {FakeReply::json(trackReply({liveRecord(u"V1"_s, 2)}))};
        stage.open();
        VehicleLocationViewController *screen = stage.screen;
        QCOMPARE(screen->title(), u"我的车辆"_s);
        FakeMapView *map = stage.map();
        QVERIFY(map);
        QCOMPARE(map->geometry(), QRect(0, 0, 320, 568 - 64));
        QVERIFY(map->showsUserLocation());
        QCOMPARE(screen->locationButton()->tag(), 2185);
        // The map is 504 high, so the button's top is at 364, and its right edge at 300 leaves 20
        // to the side.
        QCOMPARE(screen->locationButton()->geometry(), QRect(260, map->height() - 140, 40, 40));
        QCOMPARE(screen->locationButton()->currentImage().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 named(u"bsk_common_location_people"_s));
        QCOMPARE(stage.marker()->vehicle(), vehicle);
        QCOMPARE(stage.marker()->coordinate(), kParked);
        QCOMPARE(map->lastRequestedRegion(), MapRegion(kParked, CoordinateSpan(0.01, 0.01)));
        QVERIFY(map->cameraCalls.last().animated);
        QCOMPARE(stage.markerImage(), named(u"bsk_common_map_car"_s));

        QVERIFY(stage.polled(1));
        const RecordedRequest request = stage.api.requestsForCmd(kTrack).first();
        QCOMPARE(request.params(), (QJsonObject{{"paraType", u"1"_s}, {"paraValue", u"V1"_s}}));
        // 1 after the first reply, while the previous fix is shown; it becomes 2 with the delayed
        // move below.
        QCOMPARE(screen->vehicleReqNumber(), 1);
        // the previous fix
        QCOMPARE(stage.marker()->coordinate(), single(31.1, 121.3));
        QCOMPARE(stage.labels(),
                 (QStringList{u"小白"_s, u"20.5 KM/H"_s, u"2026-01-01 08:00:00"_s, u"运动  公开  "_s}));
        // The session's vehicle takes the same previous fix as the marker, and not yet the fresh
        // one.
        QCOMPARE(vehicle->latitude, 31.1f);
        QCOMPARE(vehicle->longitude, 121.3f);
        QCOMPARE(vehicle->direction, 90.f);
        QCOMPARE(vehicle->speed, 20.5f);
        QCOMPARE(vehicle->onlineStatus, 2);
        QCOMPARE(vehicle->ispublic, 1);
        QCOMPARE(vehicle->serviceTypeDesc, u"私家车"_s);

        QCOMPARE(stage.after(1999), 1);
        QCOMPARE(stage.marker()->coordinate(), single(31.1, 121.3));
        // The count stays at 1, because the move uses the fix already received and sends no
        // request.
        QCOMPARE(stage.after(1), 1); // 2 s: the fresh fix
        QCOMPARE(stage.marker()->coordinate(), single(31.2, 121.4));
        QCOMPARE(screen->vehicleReqNumber(), 2);
        QCOMPARE(stage.after(1999), 1);
        // 1999 + 1 + 1999 + 1 milliseconds after the first reply the regular polling starts.
        QCOMPARE(stage.after(1), 2); // 4 s
        QVERIFY(stage.polled(2));
        // From the second poll on the reply's fresh values are used at once, although the record
        // is the same as before.
        QCOMPARE(stage.labels().at(1), u"40.0 KM/H"_s);
        QCOMPARE(vehicle->latitude, 31.2f);
        QCOMPARE(vehicle->direction, 180.f);
        QCOMPARE(vehicle->speed, 40.f);
        // The next 15 seconds run from the handling of the second reply at 4 s. One millisecond
        // short of that nothing may be sent.
        QCOMPARE(stage.after(14999), 2);
        QCOMPARE(stage.after(1), 3); // 19 s
    }

    // An offline vehicle is handled as a regular poll at once: the fresh fix, no move, the next
    // poll 15 s later, and the grey car.
    void offlineVehicle()
    {
        const VehiclePtr vehicle = makeVehicle(u"V1"_s, 1);
        Stage stage(vehicle);
        stage.answers = {FakeReply::json(trackReply({liveRecord(u"V1"_s, 0)}))};
        stage.open();
        QVERIFY(stage.polled(1));
        // The counter goes straight to 2, past the stage that waits for the delayed move.
        QCOMPARE(stage.screen->vehicleReqNumber(), 2);
        QCOMPARE(stage.marker()->coordinate(), single(31.2, 121.4));
        QCOMPARE(stage.labels(),
                 (QStringList{u"小白"_s, u"40.0 KM/H"_s, u"2026-01-01 08:00:00"_s, u"离线  公开  "_s}));
        QCOMPARE(stage.markerImage(), named(u"bsk_common_map_car_disable"_s));
        QCOMPARE(stage.after(2000), 1);
        QCOMPARE(stage.marker()->coordinate(), single(31.2, 121.4));
        // 2000 + 12999 leaves one millisecond to the 15 seconds, so the poll comes with the next
        // step.
        QCOMPARE(stage.after(12999), 1);
        QCOMPARE(stage.after(1), 2);
    }

    void failure_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("pollsAgain");
        QTest::newRow("result 5") << QJsonObject{{"result", 5}, {"resultNote", u"查询失败"_s}} << true;
        QTest::newRow("result 493") << QJsonObject{{"result", 493}, {"resultNote", u"查询失败"_s}} << false;
        // The code may come as a string, and it has to stop the polling just like the number.
        QTest::newRow("result \"493\"") << QJsonObject{{"result", u"493"_s}, {"resultNote", u"查询失败"_s}} << false;
    }
    // A failure shows the server's note; polling resumes 15 s later, except after 493, when only
    // appearing again restarts it.
    void failure()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, pollsAgain);
        Stage stage(makeVehicle(u"V1"_s, 1));
        // The second answer is for the poll that follows the failure, either after 15 seconds or
        // after the screen appears again.
        stage.answers = {FakeReply::json(reply), FakeReply::json(trackReply({}))};
        stage.open();
        QVERIFY(stage.polled(1));
        QCOMPARE(toastTexts(&stage.window), QStringList{u"查询失败"_s});
        QCOMPARE(stage.after(14999), 1);
        QCOMPARE(stage.after(1), pollsAgain ? 2 : 1);
        if (pollsAgain)
            return;
        // A minute is four polling intervals, so this tells a stopped poll from a late one.
        QCOMPARE(stage.after(60000), 1);
        stage.nav()->pushViewController(new PlainScreen, false);
        stage.nav()->popViewController(false);
        QVERIFY(stage.polled(2));
    }

    // Covered by another screen, the map schedules no poll; leaving stops every timer of the
    // screen; coming back starts a first poll again.
    void coveredAndHidden()
    {
        Stage stage(makeVehicle(u"V1"_s, 1, 0));
        // The delay keeps the reply on its way long enough for the screen to be covered before it
        // arrives.
        stage.answers = {FakeReply::json(trackReply({liveRecord(u"V1"_s, 0)})).delayed(200)};
        stage.open();
        // Waits for the request alone. polled() would also wait for the reply, and the screen
        // would then be covered too late.
        QVERIFY(QTest::qWaitFor([&] { return stage.polls() == 1; }, 5000));
        QVERIFY(stage.anyScreenTimer()); // the user-location retry of a vehicle without contract
        stage.nav()->pushViewController(new PlainScreen, false);
        QVERIFY(!stage.anyScreenTimer());
        QVERIFY(stage.polled(1)); // the answer arrives while covered
        // Handling the reply while covered must not start a timer, though the same reply on a
        // visible screen leads to a poll 15 seconds later.
        QVERIFY(!stage.anyScreenTimer());
        QCOMPARE(stage.after(60000), 1);

        stage.answers = {FakeReply::json(trackReply({liveRecord(u"V1"_s, 2)}))};
        stage.nav()->popViewController(false);
        QVERIFY(stage.polled(2));
        // Appearing again restarts the counter, so this reply is treated as a first one and shows
        // the previous fix.
        QCOMPARE(stage.screen->vehicleReqNumber(), 1);
        QVERIFY(stage.anyScreenTimer()); // the move
        // Covers the screen while the two-second move is pending, and the timer has to go with it.
        stage.nav()->pushViewController(new PlainScreen, false);
        QVERIFY(!stage.anyScreenTimer());
        QCOMPARE(stage.after(60000), 2);
    }

    void stateText_data()
    {
        QTest::addColumn<int>("onlineStatus");
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<bool>("isHidden");
        QTest::addColumn<QString>("text");
        // State, public and hidden parts are joined in this order. The first two bring their two
        // trailing spaces along, so the spaces belong to the expected text.
        QTest::newRow("moving, public") << 2 << true << false << u"运动  公开  "_s;
        QTest::newRow("offline, hidden") << 0 << false << true << u"离线  隐藏"_s;
        QTest::newRow("no state") << -1 << false << false << QString();
        QTest::newRow("standing") << 1 << false << false << u"静止  "_s;
        QTest::newRow("no state, public, hidden") << -1 << true << true << u"公开  隐藏"_s;
        // A state without a name adds nothing, just like -1, and doesn't hold back the parts after
        // it.
        QTest::newRow("unknown state, hidden") << 7 << false << true << u"隐藏"_s;
    }
    void stateText()
    {
        QFETCH(int, onlineStatus);
        QFETCH(bool, isPublic);
        QFETCH(bool, isHidden);
        QFETCH(QString, text);
        QCOMPARE(VehicleLocationViewController::stateText(onlineStatus, isPublic, isHidden), text);
    }

    // Regions by the chosen vehicle: no state gives the whole country; no contract clears the
    // position and centres on the user, asking again every 0.5 s until there is a fix.
    void regions()
    {
        {
            // In its own block, so this stage is gone before the second one installs its server,
            // map and clock.
            Stage stage(makeVehicle(u"V1"_s, -1));
            stage.open();
            QCOMPARE(stage.map()->lastRequestedRegion(), MapRegion::defaultRegion());
            QVERIFY(!stage.map()->cameraCalls.last().animated);
            QCOMPARE(stage.screen->vehicleState()->text(), QString());
        }
        flushDeletes();
        // The user's location is shared through a global instance. A fix left over from earlier
        // would let the map centre at once and skip the retries.
        MapUserLocationFeed::instance().clear();
        const VehiclePtr vehicle = makeVehicle(u"V1"_s, 1, 0);
        Stage stage(vehicle);
        // Without a reply, the camera moves counted below can come only from the user-location
        // retry.
        stage.answers = {FakeReply::silent()};
        stage.open();
        QCOMPARE(vehicle->latitude, 0.f);
        QCOMPARE(vehicle->longitude, 0.f);
        QCOMPARE(stage.marker()->coordinate(), MapCoordinate(0, 0));
        FakeMapView *map = stage.map();
        QVERIFY(map->cameraCalls.isEmpty());
        // Three retry intervals without a fix, and the camera must not move in any of them.
        stage.clock.advance(1500);
        QVERIFY(map->cameraCalls.isEmpty());
        FakeMapView::simulateUserLocation(MapCoordinate(31.0, 121.0));
        // The expected centre is read back from the map instead of repeating the simulated
        // numbers, so the test doesn't rely on the two being equal.
        const MapCoordinate user = map->userLocation()->location();
        QVERIFY(!user.isZero());
        stage.clock.advance(500);
        QCOMPARE(map->cameraCalls.size(), 1);
        QCOMPARE(map->lastRequestedRegion(), MapRegion(user, CoordinateSpan(0.01, 0.01)));
        QVERIFY(map->cameraCalls.last().animated);
        // Ten more intervals: once it has centred on the user, the retry has to stop.
        stage.clock.advance(5000);
        QCOMPARE(map->cameraCalls.size(), 1);
        MapUserLocationFeed::instance().clear();
    }

    void unusableReply_data()
    {
        QTest::addColumn<QJsonArray>("records");
        QTest::newRow("empty list") << QJsonArray{};
        // The wanted record is in the list, but second. Only the first one is looked at, so this
        // reply counts as unusable too.
        QTest::newRow("another vehicle first") << QJsonArray{liveRecord(u"V2"_s, 2), liveRecord(u"V1"_s, 2)};
    }
    // A first reply without the marker vehicle's record changes nothing but existsContract; the
    // delayed move then leaves the marker where it is, and polling goes on.
    void unusableReply()
    {
        QFETCH(QJsonArray, records);
        const VehiclePtr vehicle = makeVehicle(u"V1"_s, 1, 0);
        Stage stage(vehicle);
        stage.answers = {FakeReply::json(trackReply(records))};
        stage.open();
        const QStringList labels = stage.labels();
        // These come from the session's vehicle, with the plate in the place where a reply would
        // put the name.
        QCOMPARE(labels, (QStringList{u"沪A12345"_s, u"12.0 KM/H"_s, u"2026-01-01 07:00:00"_s, u"静止  "_s}));
        QVERIFY(stage.polled(1));
        QCOMPARE(vehicle->existsContract, 1);
        QCOMPARE(stage.labels(), labels);
        QCOMPARE(vehicle->latitude, 0.f);
        QCOMPARE(vehicle->onlineStatus, 1);
        // The delayed move falls due here. It finds no fresh fix, yet it still moves the counter
        // to 2, which leads to the poll two seconds later.
        QCOMPARE(stage.after(2000), 1);
        QCOMPARE(stage.marker()->coordinate(), MapCoordinate(0, 0));
        QCOMPARE(stage.screen->vehicleReqNumber(), 2);
        QCOMPARE(stage.after(2000), 2);
    }

    // Tapping the marker opens the card above it with the record's switches wired to the
    // screen; appearing again rebuilds it; choosing another vehicle closes it.
    void callout()
    {
        const VehiclePtr vehicle = makeVehicle(u"V1"_s, 1);
        // Makes the two switches start in different positions, so a mix-up between them would
        // show.
        vehicle->invisibleStatus = 1;
        Stage stage(vehicle);
        // No reply may arrive, as it could change the vehicle's values under the open card.
        stage.answers = {FakeReply::silent()};
        auto *screen = stage.open<SwitchLoggingScreen>();
        FakeMapView *map = stage.map();
        QVERIFY(map->simulateTapAnnotation(stage.marker()));
        QList<MYVehicleCalloutAnnotation *> callouts = map->annotationsOfType<MYVehicleCalloutAnnotation>();
        QCOMPARE(callouts.size(), 1);
        QCOMPARE(stage.marker()->calloutAnnotation(), callouts.first());
        QCOMPARE(callouts.first()->coordinate(), kParked);
        QCOMPARE(callouts.first()->vehicle(), vehicle);
        auto *card = qobject_cast<MYVehicleCalloutAnnotationView *>(map->viewForAnnotation(callouts.first()));
        QVERIFY(card);
        QCOMPARE(card->reuseIdentifier(), u"MYVehicleCalloutAnnotation"_s);
        QCOMPARE(card->centerOffset(), QPointF(0, -90));
        QVERIFY(card->hideDrivePathSwitch()->isOn());
        QVERIFY(!card->shareSwitch()->isOn());
        card->shareSwitch()->click();
        card->hideDrivePathSwitch()->click();
        // The share switch goes from off to on and the hide switch from on to off, so the log
        // shows the new states.
        QCOMPARE(screen->calls, (QStringList{u"share:1"_s, u"hide:0"_s}));
        // Using the switches must not deselect the marker, as the card belongs to its selection.
        QVERIFY(map->selectedAnnotations().contains(stage.marker()));

        stage.nav()->pushViewController(new PlainScreen, false);
        stage.nav()->popViewController(false);
        callouts = map->annotationsOfType<MYVehicleCalloutAnnotation>();
        // Exactly one: the old card has to be removed when the new one is made. The marker must
        // point to the new one, which the next check confirms.
        QCOMPARE(callouts.size(), 1);
        QCOMPARE(stage.marker()->calloutAnnotation(), callouts.first());

        // The new vehicle travels as the notification's value, and the screen must react to it
        // while it is showing.
        NotificationCenter::defaultCenter().post(QString(NotificationName::vehicle_choiced),
                                                 QVariant::fromValue(makeVehicle(u"V2"_s, 1)));
        QVERIFY(map->annotationsOfType<MYVehicleCalloutAnnotation>().isEmpty());
        QVERIFY(!stage.marker()->calloutAnnotation());
        QVERIFY(map->selectedAnnotations().isEmpty());
        // The marker object stays and takes over the new vehicle.
        QCOMPARE(stage.marker()->vehicle()->objId, u"V2"_s);
    }

    // The home screen's entry "13" opens this screen, which asks for the position at once.
    void homeEntry()
    {
        Stage stage(makeVehicle(u"V1"_s, 1));
        auto *home = qobject_cast<HomeViewController *>(stage.nav()->topViewController());
        QVERIFY(home);
        home->TryGoToServicePageWithServiceType(u"13"_s, u"车辆定位"_s);
        // The home screen made the map itself, so open() didn't run and the stage has to be given
        // the pointer before polled() can use it.
        stage.screen = qobject_cast<VehicleLocationViewController *>(stage.nav()->topViewController());
        QVERIFY(stage.screen);
        QVERIFY(stage.screen->needRefresh());
        QVERIFY(stage.polled(1));
        QCOMPARE(stage.api.requestsForCmd(kTrack).first().params().value(u"paraValue"_s).toString(), u"V1"_s);
    }
};

// The test class and the two helper screens are declared in this .cpp file, so their moc output is
// included below.
VELMOR_TEST_MAIN(TestVehicleMap)
#include "tst_vehicle_map.moc"
