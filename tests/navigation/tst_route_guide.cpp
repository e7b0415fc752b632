/*
 * Exercises the stored navigation request and the guidance page built on it, with a fake clock, a
 * loopback API, a recorded map, route search and hand-off. Tests write a request into the
 * preferences or build a page directly, show it through Stage, then move it on with pushes, button
 * clicks or clock ticks. Status 0 waits, 1 polls for positions, and 3 from a poll ends the task
 * and removes the request. The preferences outlive a test, so cleanup has to empty the store.
 */
#include "ActionSheet.h"
#include "AlertView.h"
#include "AppRig.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "BaseViewController.h"
#include "CoordinateConverter.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeKits.h"
#include "FakeMapView.h"
#include "FakeNavigation.h"
#include "Label.h"
#include "MapAnnotationView.h"
#include "MapOverlay.h"
#include "MapOverlayRenderer.h"
#include "NavigationRequestStore.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "RequestContext.h"
#include "RouteAnnotation.h"
#include "RouteGuideViewController.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"
#include "UserData.h"

#include <QJsonObject>
#include <QSettings>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;
using VelmorTest::toastTexts;
using VelmorTest::visibleAlert;

namespace {

// Both points are in the map's own system. The poll replies use WGS-84, so their points must be
// converted before they can be compared with markers or stored values.
const MapCoordinate kStart(30.26, 120.17); // BD-09
const MapCoordinate kEnd(30.28, 120.20);
// In milliseconds, so 4 * kHour is 14400000, the age at which a request is still accepted.
const qint64 kHour = 3600 * 1000;

// These two values come back in the poll request as userId and appName, which is how the test
// knows that the context was used.
RequestContextValues contextValues()
{
    RequestContextValues v;
    v.userId = u"U-1"_s;
    v.appName = u"velmor"_s;
    return v;
}

PublicVehicle vehicle(const QString &serviceType, const QString &mobile, const QString &vehiclePhone)
{
    PublicVehicle v;
    v.serviceType = serviceType;
    v.mobilePhone = mobile;
    v.vehiclePhone = vehiclePhone;
    return v;
}

// Writes straight under the store's key, past the store's own saving, so that a test can choose
// every field, including an old time or a missing one.
void storeRequest(const QVariantMap &request)
{
    AppSettings::instance().preferences().setValue(NavigationRequestStore::preferenceKey(), request);
}

// A request as a page of task "T-7" saved it `ageMsecs` ago, now at `start`/`end`, with status.
QVariantMap savedRequest(const QDateTime &now, qint64 ageMsecs, int status, MapCoordinate start = kStart,
                         MapCoordinate end = kEnd)
{
    // The stored time runs ahead of the clock by the store's shift, so the age is taken off and
    // the shift added. For one hour that is now - 3600 s + timeShiftSecs. The original points stay
    // at kStart and kEnd even when the current ones have moved, which lets a test tell which pair
    // the page reads.
    return {{u"taskId"_s, u"T-7"_s},
            {u"time"_s, now.addMSecs(-ageMsecs).addSecs(NavigationRequestStore::timeShiftSecs)},
            {u"startLatitude"_s, start.latitude},
            {u"startLongitude"_s, start.longitude},
            {u"endLatitude"_s, end.latitude},
            {u"endLongitude"_s, end.longitude},
            {u"originalStartLatitude"_s, kStart.latitude},
            {u"originalStartLongitude"_s, kStart.longitude},
            {u"originalEndLatitude"_s, kEnd.latitude},
            {u"originalEndLongitude"_s, kEnd.longitude},
            {u"phoneNumber"_s, u"13800001111"_s},
            {u"phoneNumber2"_s, u""_s},
            {u"status"_s, status},
            {u"startImageName"_s, u"chuzu"_s}};
}

// An Undefined argument leaves its key out altogether, which differs from sending null or 0. The
// rows about a missing position or status rely on this.
QJsonObject positionReply(const QJsonValue &current, const QJsonValue &status)
{
    QJsonObject detail;
    if (!current.isUndefined())
        detail.insert(u"current"_s, current);
    if (!status.isUndefined())
        detail.insert(u"status"_s, status);
    return QJsonObject{{u"result"_s, 0}, {u"detail"_s, detail}};
}

QJsonObject point(double latitude, double longitude)
{
    return QJsonObject{{u"latitude"_s, latitude}, {u"longitude"_s, longitude}};
}

// A stack on a shown window (a root, a screen standing for the shake screen), the API on loopback,
// the recording map, route search, hand-off and a manual clock.
struct Stage
{
    // The order of these members matters. The scope refers to the context and must follow it, and
    // the clock comes first so that it is destroyed last, after everything that may run on it.
    FakeClock clock;
    FakeApiServer api;
    ValueRequestContext context{contextValues()};
    RequestContext::Scope scope{context};
    FakeMapView::Installation maps;
    FakeDrivingRouteSearch search;
    FakeHandoff handoff;
    AppWindow window;
    BaseUINavigationController *nav = nullptr;

    Stage()
    {
        api.useAsApi();
        nav = new BaseUINavigationController(new BaseViewController);
        // With this second screen the guidance page becomes the third on the stack. leaveForLater
        // counts on that depth.
        nav->pushViewController(new BaseViewController, false);
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
    }
    ~Stage()
    {
        // Deletes the pages and runs their deferred deletions while the clock, the API and the map
        // are still there for them.
        delete nav;
        flushDeletes();
    }

    // Shows the page and waits for its route search to answer.
    RouteGuideViewController *show(RouteGuideViewController *page)
    {
        // The count is taken before the push because the page may search at once. Comparing with
        // it, instead of with zero, keeps the helper right if a search was recorded earlier.
        const int searches = int(search.searches.size());
        nav->pushViewController(page, false);
        // On a timeout the caller gets null, so tests check the result before using the page.
        if (!QTest::qWaitFor([&] { return search.searches.size() > searches; }, 2000))
            return nullptr;
        // The search has been recorded by now, but its answer may still be queued; the short wait
        // lets the line and markers be set.
        QTest::qWait(10);
        return page;
    }
    RouteGuideViewController *showStored()
    {
        // loadLocalRequest makes the page fill itself from the preferences, so a request must be
        // stored before this is called.
        return show(qobject_cast<RouteGuideViewController *>(
            ScreenRegistry::create(u"RouteGuideViewController"_s, {{u"loadLocalRequest"_s, true}})));
    }
    // The page of an accepted task saved an hour ago: it polls.
    RouteGuideViewController *showAccepted()
    {
        // Status 1 makes the page poll from the start, and an age of one hour is well inside the
        // limit of four.
        storeRequest(savedRequest(clock.now(), kHour, 1));
        return showStored();
    }
    FakeMapView *map() const { return maps.last(); }
    MapOverlayRenderer *lineRenderer() const
    {
        // Anything but exactly one overlay gives null. Tests that go on to read its colour or
        // width therefore also prove that the line was not drawn twice.
        const QList<MapOverlay *> overlays = map()->overlays();
        return overlays.size() == 1 ? map()->rendererForOverlay(overlays.first()) : nullptr;
    }
    // Counts the requests of this one command over the life of the Stage, including those that
    // failed.
    int polls() const { return int(api.requestsForCmd(u"navigateTaskPosition"_s).size()); }
    // Lets the poll tick and waits for its reply to be applied.
    bool tick(RouteGuideViewController *page)
    {
        // The old count must be read before the clock moves. Waiting for a new request alone would
        // not be enough: the page's connection list must also be empty again, which shows that the
        // reply was handled. The clock is fake but the 5000 ms limit is real time, since the
        // loopback traffic needs the event loop.
        const int before = polls();
        clock.advance(RouteGuideViewController::pollIntervalMsec);
        return QTest::qWaitFor([&] { return polls() > before && page->conectionArray().isEmpty(); }, 5000);
    }
    ActionSheet *sheet() const
    {
        // A sheet can exist without its panel being visible, so merely finding one is not enough.
        for (ActionSheet *s : window.findChildren<ActionSheet *>())
            if (s->isPanelVisible())
                return s;
        return nullptr;
    }
};

} // namespace

class TestRouteGuide : public QObject
{
    Q_OBJECT
private slots:
    // The request lives in the preferences, which no Stage owns. Left there, it would be found by
    // the next test, and requestStore begins by expecting an empty store.
    void cleanup()
    {
        NavigationRequestStore::removeRequest();
        for (Toast *toast : Toast::visibleToasts())
            delete toast;
        flushDeletes();
    }

    // ---- the store

    void requestAge_data()
    {
        QTest::addColumn<qint64>("ageMsecs");
        QTest::addColumn<bool>("timedOut");
        QTest::newRow("just saved") << qint64(0) << false;
        // The limit is inclusive: 14400000 ms is still valid and 14400001 ms is not.
        QTest::newRow("exactly 4 hours") << 4 * kHour << false;
        QTest::newRow("4 hours and 1 ms") << 4 * kHour + 1 << true;
        // A negative age, from a saved time lying in the future, must not count as expired.
        QTest::newRow("clock set back") << -kHour << false;
    }

    void requestAge()
    {
        QFETCH(qint64, ageMsecs);
        QFETCH(bool, timedOut);
        FakeClock clock;
        // The age is built from the fake clock's now, so the millisecond at the limit does not
        // depend on how fast the test runs.
        storeRequest(savedRequest(clock.now(), ageMsecs, 0));
        QCOMPARE(NavigationRequestStore::isRequestTimeOut(4), timedOut);
    }

    void requestStore()
    {
        QVERIFY(NavigationRequestStore::isRequestEmpty());
        // With nothing stored there is no task id, and a blank id in the question must not match
        // that absence.
        QVERIFY(!NavigationRequestStore::isSameRequestWithRelationId(QString()));

        FakeClock clock;
        const QVariantMap saved = savedRequest(clock.now(), 0, 0);
        storeRequest(saved);
        QVERIFY(!NavigationRequestStore::isRequestEmpty());
        QVERIFY(NavigationRequestStore::isSameRequestWithRelationId(u"T-7"_s));
        QVERIFY(!NavigationRequestStore::isSameRequestWithRelationId(u"T-8"_s));

        // Only the status may change: the expected map is the saved one with 1 in place of 0, and
        // it is compared as a whole.
        NavigationRequestStore::saveStatus(1);
        QVariantMap expected = saved;
        expected.insert(u"status"_s, 1);
        QCOMPARE(NavigationRequestStore::getRequest(), expected);

        NavigationRequestStore::removeRequest();
        QVERIFY(NavigationRequestStore::isRequestEmpty());
        QVERIFY(!NavigationRequestStore::isSameRequestWithRelationId(u"T-7"_s));

        // A status alone makes a request, but one of unknown age: it counts as timed out.
        NavigationRequestStore::saveStatus(2);
        // Saving a status after removal brings back neither the task id nor the time; the map
        // holds a single key.
        QCOMPARE(NavigationRequestStore::getRequest(), (QVariantMap{{u"status"_s, 2}}));
        QVERIFY(NavigationRequestStore::isRequestTimeOut(4));

        // A request without a task id answers no push with a blank id.
        storeRequest({{u"taskId"_s, u""_s}});
        QVERIFY(!NavigationRequestStore::isSameRequestWithRelationId(QString()));
    }

    void selfFillingFields_data()
    {
        QTest::addColumn<bool>("hasVehicle");
        QTest::addColumn<QString>("serviceType");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("vehiclePhone");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("phone");
        // When both numbers are present the mobile one wins. The next row leaves it blank and
        // expects the vehicle phone.
        QTest::newRow("taxi, mobile") << true << u"200"_s << u"139"_s << u"0571"_s << u"chuzu"_s << u"139"_s;
        QTest::newRow("freight, vehicle phone") << true << u"203"_s << u""_s << u"0571"_s << u"huoyun"_s << u"0571"_s;
        QTest::newRow("last of the table") << true << u"207"_s << u""_s << u""_s << u"zayongche"_s << u""_s;
        // Types outside the table get the same image as a page without a vehicle, while the phone
        // number is still taken over.
        QTest::newRow("unknown type") << true << u"208"_s << u"1"_s << u""_s << u"chefenxiang"_s << u"1"_s;
        QTest::newRow("no vehicle") << false << QString() << QString() << QString() << u"chefenxiang"_s << u""_s;
    }

    void selfFillingFields()
    {
        QFETCH(bool, hasVehicle);
        QFETCH(QString, serviceType);
        QFETCH(QString, mobile);
        QFETCH(QString, vehiclePhone);
        QFETCH(QString, image);
        QFETCH(QString, phone);
        std::optional<PublicVehicle> v;
        if (hasVehicle)
            v = vehicle(serviceType, mobile, vehiclePhone);
        // The page is never shown here: image and number must be ready after construction, without
        // a map, a stack or a request.
        RouteGuideViewController page(kStart, kEnd, v);
        QCOMPARE(page.startImageName(), image);
        QCOMPARE(page.phoneNumber(), phone);
    }

    // ---- the page

    void newPageStoresAndWaits()
    {
        Stage stage;
        RouteGuideViewController *page = RouteGuideViewController::routeGuideViewControllerWithStartAndEndAndVehicle(
            kStart, kEnd, vehicle(u"201"_s, u""_s, u"0571-88"_s));
        // The id has to be set before the page is shown, because showing it stores the request and
        // the id is part of what is stored.
        page->setTaskId(u"T-1"_s);
        QVERIFY(stage.show(page));

        const QVariantMap expected{
            {u"taskId"_s, u"T-1"_s},
            {u"time"_s, stage.clock.now().addSecs(28800)},
            {u"startLatitude"_s, kStart.latitude},
            {u"startLongitude"_s, kStart.longitude},
            {u"endLatitude"_s, kEnd.latitude},
            {u"endLongitude"_s, kEnd.longitude},
            {u"originalStartLatitude"_s, kStart.latitude},
            {u"originalStartLongitude"_s, kStart.longitude},
            {u"originalEndLatitude"_s, kEnd.latitude},
            {u"originalEndLongitude"_s, kEnd.longitude},
            {u"phoneNumber"_s, u"0571-88"_s},
            {u"phoneNumber2"_s, u""_s},
            {u"status"_s, 0},
            {u"startImageName"_s, u"zuche"_s},
        };
        // Compares the complete map, so a missing or an extra key fails as well as a wrong value.
        // The phone is 0571-88 because the vehicle has no mobile number.
        QCOMPARE(NavigationRequestStore::getRequest(), expected);
        QCOMPARE(page->topLabel()->text(), u"导航请求发送成功，请等待..."_s);
        QVERIFY(stage.nav->isNavigationBarHidden());
        QVERIFY(page->fd_interactivePopDisabled());

        // The BD-09 map centred on the start; the route searched between start and end.
        FakeMapView *map = stage.map();
        QCOMPARE(map->coordinateSystem(), MapCoordinateSystem::Bd09);
        QCOMPARE(map->cameraCalls.first().kind, FakeMapView::CameraCall::Center);
        QCOMPARE(map->cameraCalls.first().center, kStart);
        QCOMPARE(stage.search.searches.first(), qMakePair(kStart, kEnd));

        // Cyan with a blue edge, 5 wide.
        MapOverlayRenderer *line = stage.lineRenderer();
        QVERIFY(line);
        QCOMPARE(line->lineWidth(), 5.0);
        QCOMPARE(line->fillColor(), QColor(Qt::cyan));
        QColor blue(Qt::blue);
        // The alpha is set on the expected colour too, since QColor's comparison includes it.
        blue.setAlphaF(0.7);
        QCOMPARE(line->strokeColor(), blue);

        // The party markers and their views.
        QCOMPARE(page->receiverAnnotation()->coordinate(), kStart);
        QCOMPARE(page->senderAnnotation()->coordinate(), kEnd);
        // The delegate method is called directly, so the map does not take over the view it
        // returns; this test deletes both views itself.
        MapAnnotationView *receiver = page->mapViewViewForAnnotation(map, page->receiverAnnotation());
        QCOMPARE(receiver->reuseIdentifier(), u"start_node"_s);
        QVERIFY(!receiver->image().isNull());
        // Moving the view up by half its height puts its bottom edge, not its middle, on the
        // coordinate. For the sender's height of 30 that is -15.
        QCOMPARE(receiver->centerOffset(), QPointF(0, -receiver->height() / 2.0));
        MapAnnotationView *sender = page->mapViewViewForAnnotation(map, page->senderAnnotation());
        QCOMPARE(sender->reuseIdentifier(), u"end_node"_s);
        QCOMPARE(sender->height(), 30);
        QCOMPARE(sender->centerOffset(), QPointF(0, -15));
        delete receiver;
        delete sender;

        // No poll before the task is accepted.
        stage.clock.advance(60000);
        QTest::qWait(50);
        QCOMPARE(stage.polls(), 0);

        // The push carries the page's own task id. Its effects are checked without waiting, so the
        // notification must be handled synchronously: label, stored status and line colour all
        // change within post.
        NotificationCenter::defaultCenter().post(NotificationName::MESSAGE_TYPE_NAVI_ACCEPT_NOTIFATION, u"T-1"_s);
        QCOMPARE(page->topLabel()->text(), u"对方已开启导航"_s);
        QCOMPARE(NavigationRequestStore::getRequest().value(u"status"_s), QVariant(1));
        QCOMPARE(stage.lineRenderer()->fillColor(), QColor(Qt::green));
        // Stops one millisecond short of the interval and then adds it, which pins the first poll
        // to one full interval after acceptance, not to the moment of the push.
        stage.clock.advance(RouteGuideViewController::pollIntervalMsec - 1);
        QTest::qWait(50);
        QCOMPARE(stage.polls(), 0);
        stage.clock.advance(1);
        QVERIFY(stage.api.waitForRequests(1));
        const RecordedRequest poll = stage.api.requestsForCmd(u"navigateTaskPosition"_s).value(0);
        QCOMPARE(poll.params(),
                 (QJsonObject{{u"taskId"_s, u"T-1"_s}, {u"appName"_s, u"velmor"_s}, {u"userId"_s, u"U-1"_s}}));
        // The poll identifies the user by its parameters and is sent without an auth part.
        QVERIFY(poll.auth().isUndefined());
    }

    void pollReply_data()
    {
        // The sender's position moves the route's end and the receiver's moves its start; the
        // expected values below cross over accordingly.
        const MapCoordinate senderWgs(30.30, 120.10);
        const MapCoordinate receiverWgs(30.20, 120.15);
        const QJsonObject both{{u"sender"_s, point(senderWgs.latitude, senderWgs.longitude)},
                               {u"receiver"_s, point(receiverWgs.latitude, receiverWgs.longitude)}};
        // The sender has a longitude but no latitude. Such a half point must be skipped as a
        // whole, leaving the end at kEnd while the receiver still moves the start.
        const QJsonObject receiverOnly{{u"sender"_s, QJsonObject{{u"longitude"_s, 120.1}}},
                                       {u"receiver"_s, point(receiverWgs.latitude, receiverWgs.longitude)}};
        const MapCoordinate startBd = CoordinateConverter::wgs84ToBd09(receiverWgs);
        const MapCoordinate endBd = CoordinateConverter::wgs84ToBd09(senderWgs);

        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<MapCoordinate>("start");
        QTest::addColumn<MapCoordinate>("end");
        QTest::addColumn<int>("status");
        QTest::newRow("both move") << positionReply(both, 1) << startBd << endBd << 1;
        QTest::newRow("no current: status only") << positionReply(QJsonValue::Undefined, 1) << kStart << kEnd << 1;
        // The status comes as the string "1" here and must read the same as the number.
        QTest::newRow("sender without latitude") << positionReply(receiverOnly, u"1"_s) << startBd << kEnd << 1;
        // A missing status replaces the stored 1 with 0; the old value is not kept.
        QTest::newRow("no status reads 0") << positionReply(both, QJsonValue::Undefined) << startBd << endBd << 0;
    }

    void pollReply()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(MapCoordinate, start);
        QFETCH(MapCoordinate, end);
        QFETCH(int, status);
        Stage stage;
        RouteGuideViewController *page = stage.showAccepted();
        QVERIFY(page);
        QVERIFY(page->isPolling());
        // The reply can be set after the page is open, because no poll goes out until tick moves
        // the clock.
        stage.api.replyForCmd(u"navigateTaskPosition"_s, FakeReply::json(reply));
        QVERIFY(stage.tick(page));

        QCOMPARE(page->receiverAnnotation()->coordinate(), start);
        QCOMPARE(page->senderAnnotation()->coordinate(), end);
        const QVariantMap stored = NavigationRequestStore::getRequest();
        // The markers, the stored request and the page's status must agree after one poll, so that
        // reopening from the store shows the last known positions.
        QCOMPARE(MapCoordinate(stored.value(u"startLatitude"_s).toDouble(), stored.value(u"startLongitude"_s).toDouble()), start);
        QCOMPARE(MapCoordinate(stored.value(u"endLatitude"_s).toDouble(), stored.value(u"endLongitude"_s).toDouble()), end);
        QCOMPARE(stored.value(u"status"_s).toInt(), status);
        QCOMPARE(page->status(), status);
        // The route is not searched again.
        QCOMPARE(stage.search.searches.size(), 1);
    }

    // Status 3 in a reply means the other side has closed the navigation. The page tells the user,
    // empties the store and stops polling, all from that one reply.
    void pollEndsTask()
    {
        Stage stage;
        RouteGuideViewController *page = stage.showAccepted();
        QVERIFY(page);
        stage.api.replyForCmd(u"navigateTaskPosition"_s, FakeReply::json(positionReply(QJsonValue::Undefined, 3)));
        QVERIFY(stage.tick(page));

        AlertView *alert = visibleAlert(&stage.window);
        QVERIFY(alert);
        QCOMPARE(alert->title(), u"对方已关闭导航！"_s);
        QCOMPARE(alert->numberOfButtons(), 1);
        QCOMPARE(alert->buttonTitleAtIndex(0), u"确定"_s);
        QCOMPARE(page->topLabel()->text(), u"导航结束！"_s);
        QVERIFY(NavigationRequestStore::isRequestEmpty());
        QVERIFY(!page->isPolling());
        // The line in the map's default colours.
        QVERIFY(!stage.lineRenderer()->fillColor().isValid());
        // Three further intervals pass and the count stays at 1, which catches a timer that was
        // left running.
        stage.clock.advance(3 * RouteGuideViewController::pollIntervalMsec);
        QTest::qWait(50);
        QCOMPARE(stage.polls(), 1);
    }

    // A refusal shows the server's note but leaves the status at 1, so the next interval asks
    // again. The second tick would time out if one failure ended the polling.
    void failedPollAsksAgain()
    {
        Stage stage;
        RouteGuideViewController *page = stage.showAccepted();
        QVERIFY(page);
        stage.api.replyForCmd(u"navigateTaskPosition"_s,
                              FakeReply::json(QJsonObject{{u"result"_s, 1}, {u"resultNote"_s, u"任务不存在"_s}}));
        QVERIFY(stage.tick(page));
        QCOMPARE(toastTexts(&stage.window), QStringList{u"任务不存在"_s});
        QCOMPARE(page->status(), 1);
        QVERIFY(stage.tick(page));
        QCOMPARE(stage.polls(), 2);
    }

    void disappearingStopsPoll()
    {
        Stage stage;
        RouteGuideViewController *page = stage.showAccepted();
        QVERIFY(page);
        // A reply still on its way is dropped.
        stage.api.replyForCmd(u"navigateTaskPosition"_s, FakeReply::json(positionReply(QJsonValue::Undefined, 3)).delayed(200));
        // The clock is advanced by hand instead of with tick, as tick would wait for the reply
        // that has to stay outstanding here.
        stage.clock.advance(RouteGuideViewController::pollIntervalMsec);
        QVERIFY(stage.api.waitForRequests(1));
        stage.nav->pushViewController(new BaseViewController, false);
        QVERIFY(!page->isPolling());
        QVERIFY(!stage.nav->isNavigationBarHidden());
        // The map must not call back into a page that is covered, so the delegate is expected to
        // be gone until the page appears again.
        QVERIFY(!stage.map()->delegate());
        // 300 ms outlasts the reply's delay of 200 ms. Had the reply been applied, its status 3
        // would have replaced the 1.
        QTest::qWait(300);
        QCOMPARE(page->status(), 1);
        // Appearing again does not restart it; an accepted-push does.
        stage.nav->popViewController(false);
        QVERIFY(stage.map()->delegate());
        QVERIFY(!page->isPolling());
        // The stored id is T-7, so this push matches the page and starts the polling again.
        NotificationCenter::defaultCenter().post(NotificationName::MESSAGE_TYPE_NAVI_ACCEPT_NOTIFATION, u"T-7"_s);
        QVERIFY(page->isPolling());
    }

    void foreground_data()
    {
        QTest::addColumn<qint64>("ageMsecs"); // -1: nothing stored any more
        QTest::addColumn<bool>("stays");
        // 14400 s is exactly the limit of four hours and still counts as valid on returning to the
        // foreground; one second more does not.
        QTest::newRow("14400 s") << qint64(14400) * 1000 << true;
        QTest::newRow("14401 s") << qint64(14401) * 1000 << false;
        QTest::newRow("request gone") << qint64(-1) << false;
    }

    void foreground()
    {
        QFETCH(qint64, ageMsecs);
        QFETCH(bool, stays);
        Stage stage;
        // Saved with age 0, so the time spent in the background is the request's whole age when
        // the page checks it.
        storeRequest(savedRequest(stage.clock.now(), 0, 0));
        RouteGuideViewController *page = stage.showStored();
        QVERIFY(page);
        QPointer<RouteGuideViewController> guard(page);
        NotificationCenter &center = NotificationCenter::defaultCenter();
        center.post(NotificationName::application_did_enter_background);
        if (ageMsecs < 0)
            NavigationRequestStore::removeRequest();
        else
            stage.clock.setNow(stage.clock.now().addMSecs(ageMsecs));
        // In the background, no push reaches the page.
        center.post(NotificationName::MESSAGE_TYPE_NAVI_ACCEPT_NOTIFATION, u"T-7"_s);
        // The status is still 0 although the push carried the right id, so the acceptance has to
        // be found in some other way after the return.
        QCOMPARE(page->status(), 0);

        center.post(NotificationName::application_will_enter_foreground);
        // A page whose request is too old or gone leaves the stack, and the store must be empty as
        // well; in the row that stays, both are kept.
        QCOMPARE(stage.nav->topViewController() == page, stays);
        QCOMPARE(NavigationRequestStore::isRequestEmpty(), !stays);
        stage.clock.advance(RouteGuideViewController::pollIntervalMsec);
        // In the row that stays, a poll is expected within 5 s even though the stored status was
        // 0. In the others, 100 ms without a request is taken as proof that none comes.
        QCOMPARE(stage.api.waitForRequests(1, stays ? 5000 : 100), stays);
        if (stays) {
            // The close push shows that the page listens again after its time in the background.
            center.post(NotificationName::MESSAGE_TYPE_NAVI_CLOSED_NOTIFATION, u"T-7"_s);
            QCOMPARE(page->status(), 2);
        }
    }

    void reopenFromStore()
    {
        Stage stage;
        // The current points differ from the original ones, which separates the two uses: the
        // route is searched between the original pair, and the markers stand at the moved pair.
        const MapCoordinate movedStart(30.27, 120.18);
        const MapCoordinate movedEnd(30.29, 120.21);
        storeRequest(savedRequest(stage.clock.now(), kHour, 0, movedStart, movedEnd));
        RouteGuideViewController *page = stage.showStored();
        QVERIFY(page);
        QCOMPARE(page->taskId(), u"T-7"_s);
        QCOMPARE(page->startImageName(), u"chuzu"_s);
        QCOMPARE(page->phoneNumber(), u"13800001111"_s);
        QCOMPARE(stage.search.searches.first(), qMakePair(kStart, kEnd));
        QCOMPARE(page->receiverAnnotation()->coordinate(), movedStart);
        QCOMPARE(page->senderAnnotation()->coordinate(), movedEnd);
        // The stored request is kept as it was.
        QCOMPARE(NavigationRequestStore::getRequest(), savedRequest(stage.clock.now(), kHour, 0, movedStart, movedEnd));
    }

    void routeResult()
    {
        Stage stage;
        // The points are chained so that neighbouring steps share an end, as in a real route.
        const MapCoordinate a(30.26, 120.17), b(30.265, 120.18), c(30.27, 120.19), d(30.28, 120.20);
        stage.search.answer.start = a;
        stage.search.answer.destination = d;
        stage.search.answer.steps = {RouteStep{{a, b}, 0, {}}, RouteStep{{b, c}, 0, {}}, RouteStep{{c, d}, 0, {}}};
        RouteGuideViewController *page = stage.show(new RouteGuideViewController(kStart, kEnd, std::nullopt));
        QVERIFY(page);
        FakeMapView *map = stage.map();

        // The route's start and end markers, once each.
        QStringList titles = map->addedTitles;
        // Markers without a title are dropped from the list, so what remains is what the route
        // itself added.
        titles.removeAll(QString());
        QCOMPARE(titles, (QStringList{u"起点"_s, u"终点"_s}));

        // One line of all steps' points; the map fitted to it, then 0.3 levels out.
        const auto *line = qobject_cast<MapPolyline *>(map->overlays().value(0));
        QVERIFY(line);
        // Three steps of two points give six. The shared points b and c appear twice and are not
        // merged.
        QCOMPARE(line->pointCount(), 6);
        // The calls come in order: centring on the start when the page opens, fitting the line,
        // then zooming. The zoom has to follow the fit, which would otherwise override it.
        QCOMPARE(map->cameraCalls.size(), 3);
        QCOMPARE(map->cameraCalls.at(1).kind, FakeMapView::CameraCall::VisibleMapRect);
        QCOMPARE(map->cameraCalls.at(1).rect, MapProjection::boundingRect(line->points()));
        QCOMPARE(map->cameraCalls.at(2).kind, FakeMapView::CameraCall::ZoomLevel);
        // After the region changed only the two party markers stay.
        QCOMPARE(map->annotationsOfType<RouteAnnotation>().size(), 2);
        QCOMPARE(map->annotations().size(), 2);
    }

    // A failed search is silent: no line and no toast, but the two party markers are there, since
    // they don't depend on the route.
    void failedRouteSearch()
    {
        Stage stage;
        stage.search.errorCode = DrivingRouteSearch::kNoRoute;
        RouteGuideViewController *page = stage.show(new RouteGuideViewController(kStart, kEnd, std::nullopt));
        QVERIFY(page);
        QVERIFY(stage.map()->overlays().isEmpty());
        QCOMPARE(stage.map()->annotations().size(), 2);
        QVERIFY(toastTexts(&stage.window).isEmpty());
    }

    void closeNavigation()
    {
        Stage stage;
        RouteGuideViewController *page = stage.showAccepted();
        QVERIFY(page);
        page->closeButton()->click();
        AlertView *alert = visibleAlert(&stage.window);
        QVERIFY(alert);
        QCOMPARE(alert->title(), u"关闭导航"_s);
        QCOMPARE(alert->message(), u"关闭后无法再次查看位置导航，确定关闭？"_s);
        QCOMPARE(alert->buttonTitleAtIndex(0), u"取消"_s);
        QCOMPARE(alert->buttonTitleAtIndex(1), u"确定"_s);
        // Cancelling must change nothing, so the same page is closed a second time below, that
        // time with confirmation.
        alert->clickButtonAtIndex(0);
        QCOMPARE(stage.nav->topViewController(), page);
        QVERIFY(!NavigationRequestStore::isRequestEmpty());

        page->closeButton()->click();
        visibleAlert(&stage.window)->clickButtonAtIndex(1);
        QVERIFY(NavigationRequestStore::isRequestEmpty());
        QVERIFY(stage.nav->topViewController() != page);
        QVERIFY(!stage.nav->isNavigationBarHidden());
        QTest::qWait(50);
        // Closing is a local matter and the server is not told. No poll can blur the check, as the
        // fake clock was never advanced.
        QVERIFY(stage.api.requests().isEmpty());
    }

    void leaveForLater_data()
    {
        QTest::addColumn<int>("below"); // screens under the page
        QTest::addColumn<int>("left");  // screens left on the stack
        // The count excludes the guidance page itself. With two screens below, leaving also
        // removes the one directly under it; with one below, the root must stay.
        QTest::newRow("over the shake screen") << 2 << 1;
        QTest::newRow("over the root only") << 1 << 1;
    }

    void leaveForLater()
    {
        QFETCH(int, below);
        QFETCH(int, left);
        Stage stage;
        if (below == 1)
            stage.nav->popViewController(false);
        // Status 0 and an age of one hour: the request is still open, so leaving must keep it for
        // a later return, unlike closing.
        storeRequest(savedRequest(stage.clock.now(), kHour, 0));
        RouteGuideViewController *page = stage.showStored();
        QVERIFY(page);
        page->leaveButton()->click();
        QCOMPARE(stage.nav->viewControllers().size(), left);
        QVERIFY(!NavigationRequestStore::isRequestEmpty());
    }

    // No number, or a masked one: both buttons (and dialling) do nothing at all.
    void textAndCall_data()
    {
        // The last two columns are independent. With texting off the number still counts as
        // handled, because a toast replaces the text and the call sheet is offered all the same.
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("textAvailable");
        QTest::addColumn<bool>("handled"); // texted (or the toast) and the sheet offered
        QTest::newRow("plain number") << u"13812345678"_s << true << true;
        QTest::newRow("texting off") << u"13812345678"_s << false << true;
        QTest::newRow("masked") << u"138**5678"_s << true << false;
        QTest::newRow("none") << u""_s << true << false;
    }

    void textAndCall()
    {
        QFETCH(QString, number);
        QFETCH(bool, textAvailable);
        QFETCH(bool, handled);
        Stage stage;
        stage.handoff.textAvailable = textAvailable;
        RouteGuideViewController *page = stage.show(new RouteGuideViewController(kStart, kEnd, std::nullopt));
        QVERIFY(page);
        // Set after the page is shown, so the buttons must read the number when pressed rather
        // than when the page was built.
        page->setPhoneNumber(number);

        page->messageButton()->click();
        const bool texted = !stage.handoff.texts.isEmpty();
        QCOMPARE(texted, handled && textAvailable);
        if (texted)
            QCOMPARE(stage.handoff.texts.first(), qMakePair(QStringList{number}, QString()));
        QCOMPARE(toastTexts(&stage.window),
                 handled && !textAvailable ? QStringList{u"该设备不支持短信功能"_s} : QStringList());

        page->callButton()->click();
        ActionSheet *sheet = stage.sheet();
        QCOMPARE(sheet != nullptr, handled);
        // Dials directly, without the sheet, so that a blank or masked number is also shown to be
        // refused at this level.
        page->tel(number);
        if (!sheet) {
            QVERIFY(stage.handoff.opened.isEmpty());
            QVERIFY(toastTexts(&stage.window).isEmpty());
            return;
        }
        // The direct call above may already have opened a URL; the list is emptied so that the
        // last check sees what the sheet button opened.
        stage.handoff.opened.clear();
        QCOMPARE(sheet->title(), QString());
        QCOMPARE(sheet->numberOfButtons(), 2);
        QCOMPARE(sheet->buttonTitleAtIndex(0), number);
        QCOMPARE(sheet->buttonTitleAtIndex(1), u"取消"_s);
        sheet->clickButtonAtIndex(0);
        QCOMPARE(stage.handoff.openedUrls(), QStringList{u"tel://"_s + number});
    }

    // The pending request belongs to the account that made it: a new login of the same user
    // keeps it, a logout removes it so that the next account gets the shake screen.
    void requestEndsWithTheAccount()
    {
        // There is no fake clock in this test, so the request is stamped with the real time.
        AppRig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationHidden));
        storeRequest(savedRequest(QDateTime::currentDateTime(), 0, 1));
        // A different object with the same user id, so the decision has to rest on the id and not
        // on whether the pointer changed.
        auto same = std::make_shared<UserData>();
        same->setUserId(rig.app->userData()->userId());
        rig.app->setUserData(same);
        QVERIFY(NavigationRequestStore::isSameRequestWithRelationId(u"T-7"_s));

        rig.app->setUserData(nullptr);
        QVERIFY(NavigationRequestStore::isRequestEmpty());
    }

    // Starts from an ordinary screen, which finds the stored request by itself. At three hours the
    // request is still inside the limit, and its status 1 means that the page opens already
    // accepted and polling.
    void shellOpensStoredGuidance()
    {
        Stage stage;
        storeRequest(savedRequest(stage.clock.now(), 3 * kHour, 1));
        auto *shell = qobject_cast<BaseViewController *>(stage.nav->topViewController());
        const int searches = int(stage.search.searches.size());
        shell->tryGoToShakeNaviPage();
        auto *page = qobject_cast<RouteGuideViewController *>(stage.nav->topViewController());
        QVERIFY(page);
        // The search is waited for before the test ends, so that the page is not torn down halfway
        // through opening.
        QTRY_VERIFY(stage.search.searches.size() > searches);
        QCOMPARE(page->taskId(), u"T-7"_s);
        QCOMPARE(page->startCoordinate(), kStart);
        QCOMPARE(page->topLabel()->text(), u"对方已开启导航"_s);
        QVERIFY(page->isPolling());
    }
};

VELMOR_TEST_MAIN(TestRouteGuide)
#include "tst_route_guide.moc"
