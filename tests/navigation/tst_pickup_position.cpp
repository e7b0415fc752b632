/*
 * Drives the pick-up page and the position page through a real navigation stack, with the network,
 * map, geocoder and map hand-off replaced by recording fakes. A test builds a Stage, queues canned
 * API replies, opens a screen and then checks the requests, alerts, annotations and hand-offs that
 * came out. Replies arrive asynchronously, so waits must come before checks on their effects.
 * Points in API replies and on the map are treated as GCJ-02, while the geocoder and the hand-off
 * are expected to receive WGS-84.
 */
#include "AlertView.h"
#include "AnimateHud.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "BaseViewController.h"
#include "Button.h"
#include "CoordinateConverter.h"
#include "FakeApiServer.h"
#include "FakeLocation.h"
#include "FakeMapView.h"
#include "FakeNavigation.h"
#include "KVDLocationNavigation.h"
#include "MapAnnotationView.h"
#include "MapUserLocationFeed.h"
#include "MessageViewController.h"
#include "MyAnnotation.h"
#include "POIAnnotation.h"
#include "PickToPoiViewController.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "ShowPositonViewController.h"
#include "TableView.h"
#include "TestMain.h"
#include "UserData.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;
using VelmorTest::toastTexts;
using VelmorTest::visibleAlert;

namespace {

// The coordinates travel as strings. With the default fromLat of "0" the reply carries no usable
// start, although fromLon stays 121.40, so a test can tell whether the page falls back to the
// user's own location.
QJsonObject detailReply(const QString &address, const QString &fromLat = u"0"_s)
{
    return {{u"result"_s, 0},
            {u"detail"_s, QJsonObject{{u"toLat"_s, u"31.23"_s}, {u"toLon"_s, u"121.47"_s}, {u"fromLat"_s, fromLat},
                                      {u"fromLon"_s, u"121.40"_s}, {u"address"_s, address}}}};
}

// Compares within 1e-7 degrees, about a centimetre, because converted coordinates are not
// bit-exact. QVERIFY2 returns from this helper alone, so after a mismatch the calling test is
// marked failed but keeps running.
void expectNear(const GeoCoordinate &actual, const GeoCoordinate &expected)
{
    QVERIFY2(qAbs(actual.latitude - expected.latitude) < 1e-7 && qAbs(actual.longitude - expected.longitude) < 1e-7,
             qPrintable(u"%1,%2 vs %3,%4"_s.arg(actual.latitude).arg(actual.longitude).arg(expected.latitude)
                            .arg(expected.longitude)));
}

// A stack on a shown window, the API on loopback, the recording map, geocoder and hand-off.
struct Stage
{
    // Members are destroyed in reverse order, so the window goes first and the fakes outlive it.
    FakeApiServer api;
    FakeMapView::Installation maps;
    FakeReverseGeocoder geocoder;
    FakePositionSource position;
    RecordingNavigation navigation;
    AppWindow window;
    BaseUINavigationController *nav = nullptr;

    // The reply to echoPickMeUp is queued here because the user's answer in the alert sends that
    // command. The detail reply differs from test to test, and it has to be queued before the page
    // opens.
    Stage()
    {
        api.useAsApi();
        api.replyForCmd(u"echoPickMeUp"_s, FakeReply::json(QJsonObject{{u"result"_s, 0}}));
        nav = new BaseUINavigationController(new BaseViewController);
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
    // The stack is deleted and its deferred deletions are run while the fakes still exist, since
    // member destruction comes after this body. The session is process-wide and would otherwise
    // carry its vehicle into the next test.
    ~Stage()
    {
        delete nav;
        flushDeletes();
        Session::setCurrent(nullptr);
    }
    // Creates the page by name through the registry with relationId fixed at R7, which the
    // requests later send as recdId. The QPointer turns null if the stack deletes the page.
    QPointer<PickToPoiViewController> openPickup(const QString &objId)
    {
        auto *page = qobject_cast<PickToPoiViewController *>(
            ScreenRegistry::create(u"PickToPoiViewController"_s, {{u"relationId"_s, u"R7"_s}, {u"objId"_s, objId}}));
        nav->pushViewController(page, false);
        return page;
    }
    // Looks on the window itself rather than on the page's view, because the loading display
    // covers the whole window. The const_cast is needed as the lookup takes a non-const pointer.
    bool windowHasDisplay() const { return !AnimateHud::allHUDsForView(&const_cast<AppWindow &>(window)).isEmpty(); }
};

} // namespace

class TestPickupPosition : public QObject
{
    Q_OBJECT
private slots:
    // Runs after every test function and data row, when the local Stage is already gone. Leftover
    // toasts and the last known user location would otherwise be seen by the next row.
    void cleanup()
    {
        MapUserLocationFeed::instance().clear();
        for (Toast *toast : Toast::visibleToasts())
            delete toast;
        flushDeletes();
    }

    // The whole accepting path: the detail request, the question, the answer, then the hand-off.
    // The display must be up as soon as the page is pushed, before any reply has come.
    void goingAnswersThenNavigates()
    {
        Stage stage;
        stage.api.replyForCmd(u"pickMeUpDetail"_s, FakeReply::json(detailReply(u"人民广场"_s, u"31.20"_s)));
        QPointer<PickToPoiViewController> page = stage.openPickup(u"V5"_s);
        QVERIFY(stage.windowHasDisplay());
        QVERIFY(stage.api.waitForRequests(1));
        QCOMPARE(stage.api.requests().at(0).cmd(), u"pickMeUpDetail"_s);
        QCOMPARE(stage.api.requests().at(0).params(), (QJsonObject{{u"recdId"_s, u"R7"_s}}));
        AlertView *alert = nullptr;
        QTRY_VERIFY((alert = visibleAlert(&stage.window)));
        QCOMPARE(alert->title(), u"提醒"_s);
        QCOMPARE(alert->message(), u"确定去接TA吗？"_s);
        // No user location ever came: the window-wide display went with the reply all the same.
        QVERIFY(!stage.windowHasDisplay());
        FakeMapView *map = stage.maps.last();
        QCOMPARE(map->annotationsOfType<POIAnnotation>().size(), 1);
        QCOMPARE(map->annotationsOfType<POIAnnotation>().first()->coordinate(), MapCoordinate(31.23, 121.47));
        QCOMPARE(map->selectCalls.size(), 1);

        // Button 1 is the accepting one and sends status "2"; the test after this one presses
        // button 0 and expects "3".
        alert->clickButtonAtIndex(1);
        QVERIFY(stage.api.waitForRequests(2));
        QCOMPARE(stage.api.requests().at(1).cmd(), u"echoPickMeUp"_s);
        QCOMPARE(stage.api.requests().at(1).params(),
                 (QJsonObject{{u"recdId"_s, u"R7"_s}, {u"status"_s, u"2"_s}, {u"vehicleId"_s, u"V5"_s}}));
        QCOMPARE(stage.navigation.handOffs.size(), 1);
        const auto &handOff = stage.navigation.handOffs.first();
        QCOMPARE(handOff.nameFrom, u"我的位置"_s);
        QCOMPARE(handOff.nameTo, u"人民广场"_s);
        // The reply's 31.23/121.47 is shown on the map unchanged but converted for the hand-off,
        // so the expected value goes through the same converter.
        expectNear(handOff.to, CoordinateConverter::gcj02ToWgs84(MapCoordinate(31.23, 121.47)));
        expectNear(handOff.from, CoordinateConverter::gcj02ToWgs84(MapCoordinate(31.20, 121.40)));
    }

    // The page is opened with an empty objId, so the vehicleId in the answer has to come from the
    // session's selected vehicle, CUR9.
    void notGoingOnlyAnswersForTheCurrentVehicle()
    {
        Stage stage;
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = u"CUR9"_s;
        auto session = std::make_shared<UserData>();
        session->setCurSelectedVechile(vehicle);
        Session::setCurrent(session);
        stage.api.replyForCmd(u"pickMeUpDetail"_s, FakeReply::json(detailReply(u"人民广场"_s)));
        stage.openPickup(QString());
        AlertView *alert = nullptr;
        QTRY_VERIFY((alert = visibleAlert(&stage.window)));
        alert->clickButtonAtIndex(0);
        QVERIFY(stage.api.waitForRequests(2));
        QCOMPARE(stage.api.requests().at(1).params().value(u"status"_s), QJsonValue(u"3"_s));
        QCOMPARE(stage.api.requests().at(1).params().value(u"vehicleId"_s), QJsonValue(u"CUR9"_s));
        // An absent hand-off can't be waited for, so the event loop gets 20 ms in which a wrong
        // one could appear.
        QTest::qWait(20);
        QVERIFY(stage.navigation.handOffs.isEmpty());
    }

    void addressFromTheGeocoder_data()
    {
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("name");
        QTest::newRow("five parts") << true << u"上海市上海市黄浦区南京东路100号"_s;
        QTest::newRow("lookup fails") << false << u"无法获得地址信息"_s;
    }
    void addressFromTheGeocoder()
    {
        QFETCH(bool, found);
        QFETCH(QString, name);
        Stage stage;
        if (found) {
            // The expected name is the five parts joined in this order without separators. The
            // province and the city are both 上海市, and the repetition is kept.
            Placemark p;
            p.administrativeArea = u"上海市"_s;
            p.locality = u"上海市"_s;
            p.subLocality = u"黄浦区"_s;
            p.thoroughfare = u"南京东路"_s;
            p.subThoroughfare = u"100号"_s;
            stage.geocoder.places = {p};
        } else {
            stage.geocoder.error = KZError(u"geo"_s, 1);
        }
        stage.api.replyForCmd(u"pickMeUpDetail"_s, FakeReply::json(detailReply(QString())));
        // The user's location is known: the start is the map's user, the fix's zero start ignored.
        FakeMapView::simulateUserLocation(MapCoordinate(31.10, 121.30));
        QPointer<PickToPoiViewController> page = stage.openPickup(u"V5"_s);
        // Sent a second time because the page's map exists only now; the first call covers a
        // location known before the page opened.
        FakeMapView::simulateUserLocation(MapCoordinate(31.10, 121.30));
        AlertView *alert = nullptr;
        QTRY_VERIFY((alert = visibleAlert(&stage.window)));
        QCOMPARE(stage.geocoder.requests.size(), 1);
        expectNear(stage.geocoder.requests.first(), CoordinateConverter::gcj02ToWgs84(MapCoordinate(31.23, 121.47)));
        QCOMPARE(page->toAddress(), name);
        alert->clickButtonAtIndex(1);
        // Checked right after the click with no wait, so the hand-off must not depend on the reply
        // to the answer.
        QCOMPARE(stage.navigation.handOffs.size(), 1);
        QCOMPARE(stage.navigation.handOffs.first().nameTo, name);
        const MapCoordinate user = stage.maps.last()->userLocation()->location();
        // Without this check, two zero points would compare equal and hide a location that never
        // arrived.
        QVERIFY(!user.isZero());
        expectNear(stage.navigation.handOffs.first().from, CoordinateConverter::gcj02ToWgs84(user));
    }

    // Covers the two ways of getting no details: a closed connection and a request still
    // unanswered when the page is left. Neither may leave the window-wide display behind.
    void failedDetailsAsksNothingAndLeavesNoDisplay()
    {
        Stage stage;
        stage.api.replyForCmd(u"pickMeUpDetail"_s, FakeReply::close());
        QPointer<PickToPoiViewController> page = stage.openPickup(u"V5"_s);
        QVERIFY(stage.api.waitForRequests(1));
        QTRY_VERIFY(!stage.windowHasDisplay());
        QTest::qWait(20);
        QVERIFY(!visibleAlert(&stage.window));
        QVERIFY(stage.maps.last()->annotationsOfType<POIAnnotation>().isEmpty());

        // A page left before its reply takes its display with it.
        stage.api.replyForCmd(u"pickMeUpDetail"_s, FakeReply::silent());
        stage.openPickup(u"V5"_s);
        QVERIFY(stage.windowHasDisplay());
        stage.nav->popViewController(false);
        // The popped page may be deleted later through the event loop, so the deletions are
        // flushed before the display is looked for.
        flushDeletes();
        QVERIFY(!stage.windowHasDisplay());
    }

    void messageRowOpensThePage()
    {
        Stage stage;
        const QJsonObject row{{u"recUid"_s, u"A"_s}, {u"relationId"_s, u"R7"_s}, {u"objId"_s, u"V5"_s},
                              {u"msgContent"_s, u"接我"_s}};
        const QJsonObject detail{{u"msgList"_s, QJsonArray{row}}};
        stage.api.replyForCmd(u"msgListPage"_s, FakeReply::json(QJsonObject{{u"result"_s, 0}, {u"pageNo"_s, 0},
                                                                            {u"pages"_s, 1}, {u"detail"_s, detail}}));
        // The detail request stays unanswered, so no alert comes up over the page while its fields
        // are compared.
        stage.api.replyForCmd(u"pickMeUpDetail"_s, FakeReply::silent());
        auto *list = qobject_cast<MessageViewController *>(
            ScreenRegistry::create(u"MessageViewController"_s, {{u"msgType"_s, u"23"_s}, {u"title"_s, u"接人请求"_s}}));
        QVERIFY(list);
        stage.nav->pushViewController(list, false);
        // The row exists only after the list reply has been applied, so the tap has to wait for
        // it.
        QTRY_COMPARE(list->tableView()->numberOfRowsInSection(0), 1);
        list->tableView()->tapRowAtIndexPath(IndexPath(0, 0));
        auto *page = qobject_cast<PickToPoiViewController *>(stage.nav->topViewController());
        QVERIFY(page);
        QCOMPARE(page->relationId(), u"R7"_s);
        QCOMPARE(page->objId(), u"V5"_s);
        QTRY_VERIFY(!stage.api.requestsForCmd(u"pickMeUpDetail"_s).isEmpty());
    }

    void showPosition()
    {
        Stage stage;
        const MapCoordinate place(31.23, 121.47);
        auto *page = qobject_cast<ShowPositonViewController *>(ScreenRegistry::create(
            u"ShowPositonViewController"_s, {{u"name"_s, u"B2 停车场"_s}, {u"latitude"_s, place.latitude},
                                             {u"longitude"_s, place.longitude}}));
        QVERIFY(page);
        stage.nav->pushViewController(page, false);
        FakeMapView *map = stage.maps.last();
        QCOMPARE(page->title(), u"位置信息"_s);
        MyAnnotation *annotation = page->annotation();
        QCOMPARE(annotation->title(), u"位置信息"_s);
        QCOMPARE(annotation->subtitle(), u"B2 停车场"_s);
        QCOMPARE(map->selectedAnnotations(), QList<MapAnnotation *>{annotation});
        const QRect nav = page->btnNav()->geometry();
        // In a view 320 wide the button starts at x = 260 and ends at 300, leaving 20 on the
        // right. The other two share its column and size, 60 and 120 further down.
        QCOMPARE(nav.x(), page->view()->width() - 60);
        QCOMPARE(nav.size(), QSize(40, 40));
        QCOMPARE(page->placeButton()->geometry(), nav.translated(0, 60));
        QCOMPARE(page->userButton()->geometry(), nav.translated(0, 120));
        MapAnnotationView *pin = map->viewForAnnotation(annotation);
        QVERIFY(pin);
        QCOMPARE(pin->calloutOffset(), QPointF(-10, 0));
        QCOMPARE(pin->centerOffset(), QPointF(15, 0));

        // Panned away, the place button brings the place and its callout back.
        map->simulateUserRegionChange(MapRegion::withDistance(MapCoordinate(30, 120), 1000, 1000));
        map->deselectAnnotation(annotation);
        // Clears what opening and panning recorded, so the counts below belong to the click alone.
        map->clearRecords();
        page->placeButton()->click();
        QCOMPARE(map->cameraCalls.size(), 1);
        QCOMPARE(map->cameraCalls.first().center, place);
        QCOMPARE(map->selectCalls.size(), 1);
        QCOMPARE(map->selectCalls.first().data(), annotation);

        // Location refused: the toast, no move, the user still selected.
        stage.position.status = PositionSource::Denied;
        map->clearRecords();
        page->userButton()->click();
        QCOMPARE(toastTexts(&stage.window), QStringList{u"您已禁用定位服务，请打开再尝试！"_s});
        QVERIFY(map->cameraCalls.isEmpty());
        QCOMPARE(map->selectCalls.size(), 1);
        QCOMPARE(map->selectCalls.first().data(), map->userLocation());

        page->btnNav()->click();
        QCOMPARE(stage.navigation.handOffs.size(), 1);
        // The hand-off carries the page's title as destination name, not the place name B2 停车场
        // shown in the subtitle.
        QCOMPARE(stage.navigation.handOffs.first().nameTo, u"位置信息"_s);
        expectNear(stage.navigation.handOffs.first().to, CoordinateConverter::gcj02ToWgs84(place));
    }
};

VELMOR_TEST_MAIN(TestPickupPosition)
#include "tst_pickup_position.moc"
