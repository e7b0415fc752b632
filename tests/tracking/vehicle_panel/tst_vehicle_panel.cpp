/*
 * Runs the my-vehicle screen inside a logged-in app, with the server, maps, clock, position source
 * and navigation replaced by fakes. PanelStage wires these up, pushes the screen and offers
 * helpers that wait for requests or open the callout card. Each test then clicks as a user would
 * and checks the requests sent, the toasts, the vehicle record and the screen on top. The record
 * is shared with the screen through a pointer, so a test can change it midway and see the next
 * action respond.
 */
#include "AppDelegate.h"
#include "AppWindow.h"
#include "Button.h"
#include "CoordinateConverter.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeLocation.h"
#include "FakeMapView.h"
#include "FakeNavigation.h"
#include "FenwoldView.h"
#include "Label.h"
#include "MYVehicleCalloutAnnotationView.h"
#include "MapUserLocationFeed.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ScreenTestHelpers.h"
#include "SessionReplies.h"
#include "Switch.h"
#include "TestMain.h"
#include "UserData.h"
#include "VehicleAnnotation.h"
#include "VehicleLocationViewController.h"


using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;
using VelmorTest::toastTexts;

namespace {

// Commands by which the tests pick their requests out of those the fake server has recorded.
const QString kHide = u"transformVehicleInvisibleState"_s;
const QString kShare = u"transformVehiclePublicState"_s;
const QString kSwitch = u"getDrivingRecordSwitch"_s;

// Passes the screen's guards as built: bound, under contract and at a real position. A test
// switches off just the field whose guard it wants to see.
VehiclePtr makeVehicle(int ispublic, int invisible, MapCoordinate at = MapCoordinate(31.0, 121.0))
{
    auto v = std::make_shared<Vehicle>();
    v->objId = u"V1"_s;
    v->lpno = u"沪A12345"_s;
    v->onlineStatus = 1;
    v->existsContract = 1;
    v->isBind = 1;
    v->ispublic = ispublic;
    v->invisibleStatus = invisible;
    v->latitude = float(at.latitude);
    v->longitude = float(at.longitude);
    return v;
}

// The my-vehicle screen on the home stack of a logged-in session, maps replaced by recording ones.
struct PanelStage
{
    FakeClock clock;
    FakeApiServer api;
    // Has to be installed before the screen is made, since map() casts the screen's map to the
    // recording type and would give null for another kind.
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
    AppDelegate app;
    UserDataPtr user = std::make_shared<UserData>();
    AppWindow window;
    // Read by the handler when a request arrives, so a new value counts from the next
    // getDrivingRecordSwitch() on, not before.
    QString recordSwitch = u"1"_s;
    VehicleLocationViewController *screen = nullptr;

    // The order matters: the server takes over before anything can send a request, the user and
    // login are set before the controllers are initialised, and the window has its size and root
    // before the screen is pushed. The panel's expected position relies on the 320 by 568 window.
    explicit PanelStage(const VehiclePtr &vehicle)
    {
        api.useAsApi();
        api.setHandler([this](const RecordedRequest &r) {
            if (r.cmd() == kSwitch)
                return FakeReply::json(QJsonObject{{u"result"_s, 0},
                                                   {u"detail"_s, QJsonObject{{u"switchVal"_s, recordSwitch}}}});
            // Left unanswered for good, so no live record can move the marker during a test. These
            // requests stay in flight, which settled() allows for.
            if (r.cmd() == u"serviceObjsRealTrack"_s)
                return FakeReply::silent();
            // Any other command succeeds with a bare result of 0. A test that needs a failure
            // installs a handler of its own.
            return FakeReply::json(QJsonObject{{u"result"_s, 0}});
        });
        app.setSysInitData(std::make_shared<SystemInit>());
        user->setUserId(u"u1"_s);
        user->setCurSelectedVechile(vehicle);
        app.setUserData(user);
        app.setIsLogin(true);
        app.initSystemControllers();
        window.resize(320, 568);
        window.setRootViewController(app.homeNavController());
        window.makeKeyAndVisible();
        screen = new VehicleLocationViewController;
        nav()->pushViewController(screen, false);
    }
    // Runs while the members still exist, so the window lets go of the root controller before
    // either is destroyed. Toasts and the location feed are shared beyond the stage and would
    // otherwise show up in the next test.
    ~PanelStage()
    {
        window.setRootViewController(nullptr);
        app.setUserData(nullptr);
        for (Toast *toast : Toast::visibleToasts())
            delete toast;
        MapUserLocationFeed::instance().clear();
    }
    NavigationController *nav() const { return app.homeNavController(); }
    FakeMapView *map() const { return qobject_cast<FakeMapView *>(screen->mapView()); }
    // Waits up to 3 seconds for at least count requests, but a timeout is not reported: the list
    // may then be shorter, and first() on an empty list is not allowed.
    QList<RecordedRequest> sent(const QString &cmd, int count)
    {
        static_cast<void>(QTest::qWaitFor([&] { return api.requestsForCmd(cmd).size() >= count; }, 3000));
        return api.requestsForCmd(cmd);
    }
    // No request waits for an answer but the real-time track, which never gets one here.
    bool settled()
    {
        // Each unanswered track request accounts for one in flight. With two of them and a pending
        // hide request, 3 is above 2 and the wait goes on; once the hide is answered, 2 <= 2 ends
        // it. The further 80 ms let work that follows a reply run, and the comma expression then
        // yields true.
        return QTest::qWaitFor([&] { return api.inFlight() <= api.requestsForCmd(u"serviceObjsRealTrack"_s).size(); }, 3000)
            && (QTest::qWait(80), true);
    }
    // Opens the card by selecting the marker, as a tap would. Gives null if the selection produced
    // no callout annotation.
    MYVehicleCalloutAnnotationView *callout()
    {
        map()->selectAnnotation(screen->vehicleAnnotation());
        MapAnnotation *annotation = screen->vehicleAnnotation()->calloutAnnotation();
        return annotation ? qobject_cast<MYVehicleCalloutAnnotationView *>(map()->viewForAnnotation(annotation)) : nullptr;
    }
    AlertView *alert() { return VelmorTest::visibleAlert(&window); }
    QString topName() const { return VelmorTest::screenNameOf(nav()->topViewController()); }
};

} // namespace

class TestVehiclePanel : public QObject
{
    Q_OBJECT
private slots:
    // Runs after the test's stage is gone and carries out deletions still waiting in the event
    // queue, so they do not spill into the next test.
    void cleanup() { flushDeletes(); }

    void panelAndEntries()
    {
        PanelStage stage(makeVehicle(0, 0));
        QWidget *panel = stage.screen->bottomContainer();
        QVERIFY(panel);
        // The top edge comes to 568 - 64 - 74 = 430 in the panel's parent, and the panel takes the
        // full width of the window.
        QCOMPARE(panel->geometry(), QRect(0, 568 - 64 - 74, 320, 74));
        QCOMPARE(stage.screen->lpnoLabel()->parentWidget(), panel);
        // The test has not asked for this: the screen requests the switch by itself when it opens.
        QCOMPARE(stage.sent(kSwitch, 1).first().params(), (QJsonObject{{u"vehicleId"_s, u"V1"_s}}));
        QVERIFY(stage.settled());
        // The entry is looked up once and the pointer kept, because the switch hides and shows the
        // same widget instead of removing it.
        QWidget *record = Fenwold::View::subViewWithTag(panel, VehicleLocationViewController::kDrivingRecordEntryTag);
        QVERIFY(record && record->isVisibleTo(panel));

        // Only "1" shows the trip list.
        stage.recordSwitch = u"0"_s;
        stage.screen->getDrivingRecordSwitch();
        QVERIFY(stage.settled());
        QVERIFY(!record->isVisibleTo(panel));
        stage.recordSwitch = u"1"_s;
        stage.screen->getDrivingRecordSwitch();
        QVERIFY(stage.settled());
        QVERIFY(record->isVisibleTo(panel));

        stage.screen->openDrivingRecord();
        QTRY_COMPARE(stage.topName(), u"DrivingRecordViewController"_s);
        // Back to the vehicle screen without animation, so that the next entry is opened from
        // there.
        stage.nav()->popViewController(false);
        stage.screen->btnUserLocation()->click();
        QTRY_COMPARE(stage.topName(), u"RealConditionViewController"_s);
    }

    void guardsAndHandOff()
    {
        RecordingNavigation navigation;
        const VehiclePtr vehicle = makeVehicle(0, 0);
        // The stage keeps this same record, so the later changes to isBind and existsContract take
        // effect without a new screen.
        vehicle->isBind = 0;
        PanelStage stage(vehicle);
        stage.screen->naviToVehicle();
        stage.screen->btnUserLocation()->click();
        // One toast from each action: navigation and the location entry both refuse a vehicle
        // without a bound unit.
        QCOMPARE(toastTexts(&stage.window).size(), 2);
        QVERIFY(toastTexts(&stage.window).contains(u"您还没有绑定车机，请先绑定车机"_s));
        vehicle->isBind = 1;
        // Bound but without a contract, the vehicle passes the first guard and stops at the
        // second, which has a message of its own.
        vehicle->existsContract = 0;
        stage.screen->naviToVehicle();
        QVERIFY(toastTexts(&stage.window).contains(u"您还没有与服务商签订服务合同，所以暂时没有实时数据无法正常使用!"_s));
        QVERIFY(navigation.handOffs.isEmpty());

        vehicle->existsContract = 1;
        stage.screen->vehicleAnnotation()->setCoordinate(MapCoordinate(31.0, 121.0));
        FakeMapView::simulateUserLocation(MapCoordinate(31.2, 121.4));
        // Read back from the map, so the expected start is whatever position the map really shows
        // for the user.
        const MapCoordinate user = stage.map()->userLocation()->coordinate();
        stage.screen->naviToVehicle();
        QCOMPARE(navigation.handOffs.size(), 1);
        const RecordingNavigation::HandOff &handOff = navigation.handOffs.first();
        QCOMPARE(handOff.nameFrom, u"我的位置"_s);
        QCOMPARE(handOff.nameTo, u"车辆位置"_s);
        // The map works in GCJ-02 and navigation is handed WGS-84, so both ends must be converted.
        // Passing the map's values on directly would shift the route.
        QCOMPARE(handOff.to, CoordinateConverter::gcj02ToWgs84(MapCoordinate(31.0, 121.0)));
        QCOMPARE(handOff.from, CoordinateConverter::gcj02ToWgs84(user));
    }

    // The map follows the phone's position source: navigation starts from the fix and the
    // location button centres on it.
    void userPositionFromTheSource()
    {
        RecordingNavigation navigation;
        // Stands in before the screen exists, so that the map's start of the position source
        // reaches this fake.
        FakePositionSource position;
        PanelStage stage(makeVehicle(0, 0));
        QVERIFY(position.updating);
        const MapCoordinate phone(31.23, 121.47);
        position.sendPosition(phone.latitude, phone.longitude);
        // The phone reports WGS-84, and the map must show the fix in GCJ-02 to place it correctly.
        const MapCoordinate shown = CoordinateConverter::wgs84ToGcj02(phone);
        QCOMPARE(stage.map()->userLocation()->coordinate(), shown);

        stage.screen->vehicleAnnotation()->setCoordinate(MapCoordinate(31.0, 121.0));
        stage.screen->naviToVehicle();
        QCOMPARE(navigation.handOffs.size(), 1);
        const GeoCoordinate from = navigation.handOffs.first().from;
        // The fix has gone to GCJ-02 and back, which is not exact. A tolerance of 0.00001 degrees
        // is roughly a metre.
        QVERIFY2(qAbs(from.latitude - phone.latitude) < 1e-5 && qAbs(from.longitude - phone.longitude) < 1e-5,
                 "navigation starts from the phone's fix");

        stage.map()->clearRecords();
        stage.screen->locationButton()->click();
        QCOMPARE(stage.map()->cameraCalls.size(), 1);
        QCOMPARE(stage.map()->cameraCalls.first().kind, FakeMapView::CameraCall::Center);
        QCOMPARE(stage.map()->cameraCalls.first().center, shown);
        QVERIFY(toastTexts(&stage.window).isEmpty());
    }

    // Another screen stopping the shared source for its own lookup does not stop the map's
    // fixes; once the map is gone the source stops for good.
    void mapKeepsFollowingWhenAnotherScreenStops()
    {
        // Outlives the inner block, so it can still be asked whether the map stopped it.
        FakePositionSource position;
        {
            PanelStage stage(makeVehicle(0, 0));
            QVERIFY(position.updating);
            position.stopUpdatingLocation();
            // The restart comes through the event loop and not inside the stop call, so it has to
            // be waited for.
            QTRY_VERIFY(position.updating);
            position.sendPosition(31.5, 121.5);
            QCOMPARE(stage.map()->userLocation()->coordinate(), CoordinateConverter::wgs84ToGcj02(MapCoordinate(31.5, 121.5)));
        }
        // Objects marked for later deletion still exist after the block ends. They must really go
        // before the source can be expected to stop.
        flushDeletes();
        QVERIFY(!position.updating);
        // An unchanged count over 50 ms shows that no delayed restart, like the one above, is
        // still pending.
        const int starts = position.startCount;
        QTest::qWait(50);
        QCOMPARE(position.startCount, starts);
    }

    // Location switched off: no fix, so the location button says so and the map stays; the
    // flipped button still changes its picture.
    void locationSwitchedOff()
    {
        FakePositionSource position;
        // Refusal is set up before the stage, so the very first start already fails and no fix
        // ever arrives.
        position.status = PositionSource::Denied;
        position.failOnStart = true;
        PanelStage stage(makeVehicle(0, 0));
        // Waiting for a start attempt matters: having no fix is also true before anything was
        // tried.
        QTRY_VERIFY(!stage.map()->userLocation()->hasFix() && position.startCount > 0);
        stage.map()->clearRecords();
        Button *location = stage.screen->locationButton();
        location->click();
        QVERIFY(location->isSelected());
        QCOMPARE(toastTexts(&stage.window), QStringList{u"您已禁用定位服务，请打开再尝试！"_s});
        QVERIFY(stage.map()->cameraCalls.isEmpty());
    }

    void locationButtonWithoutPosition()
    {
        FakePositionSource position;
        // (0, 0) counts as no position, so the vehicle cannot be centred on, while the user can
        // once the fix below arrives.
        const VehiclePtr vehicle = makeVehicle(0, 0, MapCoordinate(0, 0));
        PanelStage stage(vehicle);
        position.sendPosition(31.23, 121.47);
        Button *location = stage.screen->locationButton();
        location->click();
        QVERIFY(location->isSelected());
        QVERIFY(toastTexts(&stage.window).isEmpty());
        // The button alternates: the first click goes to the user and selects it, the second goes
        // to the vehicle. It flips back even though there is nowhere to go, and the toast says
        // why.
        location->click();
        QVERIFY(!location->isSelected());
        QVERIFY(toastTexts(&stage.window).contains(u"当前车辆暂无位置信息！"_s));
    }

    void hideWhilePublic()
    {
        const VehiclePtr vehicle = makeVehicle(1, 0);
        PanelStage stage(vehicle);
        MYVehicleCalloutAnnotationView *callout = stage.callout();
        QVERIFY(callout);
        Switch *hide = callout->hideDrivePathSwitch();
        QVERIFY(callout->shareSwitch()->isOn());

        // "取消": nothing sent, the switch off again.
        hide->click();
        // Hiding a shared vehicle needs consent, so the click raises an alert before any request.
        // The switch has already turned on by then, and a refusal has to turn it back.
        QVERIFY(stage.alert());
        stage.alert()->clickButtonAtIndex(0);
        QTRY_VERIFY(!hide->isOn());
        QVERIFY(stage.api.requestsForCmd(kHide).isEmpty());

        // "确定": hide, then stop sharing by itself; the share switch follows.
        hide->click();
        stage.alert()->clickButtonAtIndex(1);
        QCOMPARE(stage.sent(kHide, 1).first().params(),
                 (QJsonObject{{u"vehicleId"_s, u"V1"_s}, {u"invisibleState"_s, 1}}));
        // Sent without another click: a hidden vehicle may not stay public, so the screen ends the
        // sharing itself.
        QCOMPARE(stage.sent(kShare, 1).first().params(), (QJsonObject{{u"vehicleId"_s, u"V1"_s}, {u"shareState"_s, 0}}));
        // sent() returns once a request is recorded, perhaps before its reply is handled, so the
        // record and switches are checked after this wait.
        QVERIFY(stage.settled());
        QCOMPARE(vehicle->invisibleStatus, 1);
        QCOMPARE(vehicle->ispublic, 0);
        QVERIFY(!callout->shareSwitch()->isOn());
        QVERIFY(hide->isOn());
    }

    void failedSwitchFlipsBack()
    {
        const VehiclePtr vehicle = makeVehicle(0, 0);
        PanelStage stage(vehicle);
        // Replaces the stage's handler after the screen has opened, so the requests that follow,
        // the hide among them, are refused with a note.
        stage.api.setHandler([](const RecordedRequest &) {
            return FakeReply::json(QJsonObject{{u"result"_s, 1}, {u"resultNote"_s, u"操作失败"_s}});
        });
        MYVehicleCalloutAnnotationView *callout = stage.callout();
        Switch *hide = callout->hideDrivePathSwitch();
        hide->click();
        // The vehicle is not public, so there is no alert and the click sends the request
        // directly.
        QCOMPARE(stage.sent(kHide, 1).size(), 1);
        QVERIFY(stage.settled());
        // The switch returns to what the record still says: the failed request left
        // invisibleStatus at 0.
        QVERIFY(!hide->isOn());
        QCOMPARE(vehicle->invisibleStatus, 0);
        QTRY_VERIFY(toastTexts(stage.screen->view()).contains(u"操作失败"_s));
    }

    void sharingAccepted()
    {
        // The reverse of hiding while public: this vehicle is hidden and about to be shared.
        const VehiclePtr vehicle = makeVehicle(0, 1);
        PanelStage stage(vehicle);
        MYVehicleCalloutAnnotationView *callout = stage.callout();
        callout->shareSwitch()->click();
        QVERIFY(stage.alert());
        stage.alert()->clickButtonAtIndex(1);
        // Accepting does not finish the sharing. It leads to another screen, and the record
        // changes when success is announced.
        QTRY_COMPARE(stage.topName(), u"PublicVehicleViewController"_s);
        stage.nav()->popViewController(false);

        // The test posts the success itself, so it needs nothing from the sharing screen it has
        // just left.
        NotificationCenter::defaultCenter().post(NotificationName::notifation_publicVehicle_success_key);
        QVERIFY(toastTexts(&stage.window).contains(u"车辆分享成功"_s));
        QCOMPARE(vehicle->ispublic, 1);
        // The card is closed on success, so callout must not be used from here on.
        QVERIFY(!stage.screen->vehicleAnnotation()->calloutAnnotation());
        // A shared vehicle may not stay hidden, so the screen follows up with invisibleState 0 on
        // its own.
        QCOMPARE(stage.sent(kHide, 1).first().params(),
                 (QJsonObject{{u"vehicleId"_s, u"V1"_s}, {u"invisibleState"_s, 0}}));
    }
};

// The test class has its Q_OBJECT in this .cpp file, so its moc output is included right after the
// main function.
VELMOR_TEST_MAIN(TestVehiclePanel)
#include "tst_vehicle_panel.moc"
