// The public vehicles page (map and list faces, callouts) and the vehicle search with its city
// picker and one-vehicle map, against FakeApiServer with FakeMapView, FakeClock and the fake
// navigation kit.
#include "AppRig.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "Button.h"
#include "CoordinateConverter.h"
#include "FakeClock.h"
#include "FenwoldAnimation.h"
#include "FakeMapView.h"
#include "FakeNavigation.h"
#include "InteractionController.h"
#include "KZButtonGroup.h"
#include "KZFooterView.h"
#include "KZTabBarController.h"
#include "Label.h"
#include "MapAnnotation.h"
#include "NavigationController.h"
#include "NearyByViewController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PublicContainerViewController.h"
#include "PublicMapViewController.h"
#include "PublicVehicleAnnotation.h"
#include "PublicVehicleCalloutAnnotationView.h"
#include "ScreenRegistry.h"
#include "SelectCityViewController.h"
#include "Session.h"
#include "ShowSelectVehicleController.h"
#include "TestMain.h"
#include "TextView.h"
#include "TextField.h"
#include "UserData.h"
#include "VehicleSearchController.h"
#include "XmppJid.h"
#include "XmppvCardTempModule.h"

#include <QJsonArray>

namespace {

// Filled by the factory that initTestCase registers, one entry for each screen it builds. The list
// outlives a single test, so calloutStates clears it before the click whose arguments it reads.
QList<QVariantMap> g_detailArguments;

// The reply has one page unless the caller says otherwise, and an empty vehicles array makes a
// valid answer with no vehicles, which mapLoads uses to see the pins go.
QJsonObject vehicleReply(const QString &cmd, const QJsonArray &vehicles, int pages = 1)
{
    return {{"cmd", cmd}, {"result", 0}, {"pageNo", 0}, {"pages", pages}, {"detail", QJsonObject{{"vehicleList", vehicles}}}};
}

// Search records sit under objList, not vehicleList as in the map's reply. The pages value decides
// the footer text: with 3 pages the screen offers more after page 0 and stops offering after page
// 2.
QJsonObject searchReply(const QJsonArray &records, int pages)
{
    return {{"cmd", "searchVehicle"}, {"result", 0}, {"pages", pages}, {"detail", QJsonObject{{"objList", records}}}};
}

// Coordinates travel as strings. QString::number keeps six significant digits, so 116.41 arrives
// whole, while a finer value such as 116.41234 would arrive as 116.412; keep test coordinates
// short.
QJsonObject publicVehicle(const QString &plate, double lat, double lon, const QString &userName = QStringLiteral("owner"))
{
    return {{"licensePlateNo", plate}, {"latitude", QString::number(lat)}, {"longitude", QString::number(lon)},
            {"userName", userName}, {"logoPath", "vw.png"}};
}

// Adds fake maps and a fixed teardown order to AppRig. The destructor body runs before the members
// are destroyed, so the app and its screens go while the fake map installation is still in place.
struct Rig : AppRig
{
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
    ~Rig()
    {
        // The shared controller outlives this rig. Its pointer to the home navigation controller
        // has to be dropped before app.reset(), or the next test would start with one that
        // dangles.
        InteractionController::sharedInteractionController().setRootNavController(nullptr);
        app.reset();
    }
    template <class Screen> Screen *open(const QString &name, const QVariantMap &arguments = {})
    {
        // The cast gives null when the registry builds some other class under this name. Nothing
        // is pushed then, and the caller sees the failure through its QVERIFY on the result.
        auto *screen = qobject_cast<Screen *>(ScreenRegistry::create(name, arguments));
        if (screen)
            app->homeNavController()->pushViewController(screen, false);
        // Lets queued events run, so that a caller can look at the screen as shown and laid out
        // straight after open() returns.
        QCoreApplication::processEvents();
        return screen;
    }
    bool waitFor(const QString &cmd, int n) const
    {
        // Counts requests sent since the rig began, so callers pass a running total such as before
        // + 1. A request being counted does not mean its reply has been handled; tests that need
        // the data wait for the resulting array as well. More than n also passes, so an exact
        // count needs a QCOMPARE.
        return QTest::qWaitFor([&] { return count(cmd) >= n; }, 5000);
    }
    // Needs at least one recorded request for cmd, since last() on an empty list is not allowed.
    // Callers go through waitFor first.
    RecordedRequest last(const QString &cmd) const { return api.requestsForCmd(cmd).last(); }
};

// Six decimals, the form the map request uses for its corners: 39.91 becomes "39.910000".
QString fixed(double value)
{
    return QString::asprintf("%f", value);
}

} // namespace

// Tests that open screens each build their own Rig, so request counts, queued replies and toasts
// start afresh. The shared controllers and the notification centre are reached through static
// accessors, which is why the Rig cleans up after itself. Replies are queued before the action
// that sends the request, and time-dependent behaviour is stepped with a FakeClock.
class TestCarfriendPublic : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A placeholder takes the place of the roster detail screen, so a test can check which
        // arguments it is opened with and needs nothing of the real screen.
        ScreenRegistry::registerScreen(QStringLiteral("RosterDetailViewController"), [](const QVariantMap &arguments) {
            g_detailArguments << arguments;
            return new PlaceholderViewController(QStringLiteral("RosterDetailViewController"), arguments);
        });
    }

    // Region changes within 2 s send one request 2 s after the last; callouts hold loads back.
    void mapLoads()
    {
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        FakeClock clock;
        auto *page = rig.open<PublicContainerViewController>(QStringLiteral("PublicContainerViewController"));
        QVERIFY(page);
        QCOMPARE(page->title(), QStringLiteral("公开车辆"));
        QVERIFY(page->isMapView());
        PublicMapViewController *face = page->publicMapViewController();
        auto *map = qobject_cast<FakeMapView *>(face->mapView());
        QVERIFY(map);
        // Opening the page may already have sent loads, so later counts are taken relative to this
        // one.
        const int before = rig.count(QStringLiteral("findVehicleList"));

        // The second change comes at 1500 ms and restarts the wait. At 3400 ms the first change is
        // long past its 2 s but the second is only 1900 ms old, so nothing may have been sent. The
        // last 100 ms bring it to 3500, exactly 2 s after the second change.
        map->simulateUserRegionChange(MapRegion(39.9, 116.4, 0.05, 0.05));
        clock.advance(1500);
        map->simulateUserRegionChange(MapRegion(39.91, 116.41, 0.05, 0.05));
        clock.advance(1900);
        QCoreApplication::processEvents();
        QCOMPARE(rig.count(QStringLiteral("findVehicleList")), before);
        rig.api.enqueue(FakeReply::json(vehicleReply(QStringLiteral("findVehicleList"),
                                                     {publicVehicle("京A1", 39.91, 116.41), publicVehicle("京A2", 39.92, 116.42)})));
        clock.advance(100);
        QVERIFY(rig.waitFor(QStringLiteral("findVehicleList"), before + 1));
        // The corners are computed from what the map really shows, not from the region asked for.
        // Map points grow downwards, so the origin is the north-west corner: adding the height
        // gives the south-west one, adding the width gives the north-east one.
        const MapRect rect = map->visibleMapRect();
        const MapCoordinate sw = MapView::coordinateForMapPoint(MapPoint(rect.origin.x, rect.origin.y + rect.size.height));
        const MapCoordinate ne = MapView::coordinateForMapPoint(MapPoint(rect.origin.x + rect.size.width, rect.origin.y));
        // Every value is a string here, even the page number and size, whereas searchVehicle sends
        // numbers. The JSON comparison tells "0" from 0, so a change of type fails the test.
        const QJsonObject expected{{"leftLongitude", fixed(sw.longitude)}, {"leftLatitude", fixed(sw.latitude)},
                                   {"rightLongitude", fixed(ne.longitude)}, {"rightLatitude", fixed(ne.latitude)},
                                   {"pageNo", "0"}, {"onePageNum", "20"}};
        QCOMPARE(rig.last(QStringLiteral("findVehicleList")).params(), expected);
        QVERIFY(QTest::qWaitFor([&] { return face->carAnnotationArray().size() == 2; }, 5000));
        QCOMPARE(map->annotationsOfType<PublicVehicleAnnotation>().size(), 2);

        // A callout open: panning sends nothing; closing sends after 0.1 s.
        PublicVehicleAnnotation *pin = face->carAnnotationArray().first();
        map->selectAnnotation(pin, false);
        QVERIFY(face->detailOpened());
        QVERIFY(!face->btnNav()->isHidden());
        // The callout is an annotation of its own beside the pins, which is why annotations are
        // counted by type.
        QCOMPARE(map->annotationsOfType<PublicVehicleCalloutAnnotation>().size(), 1);
        map->simulateUserRegionChange(MapRegion(39.95, 116.45, 0.05, 0.05));
        // Three seconds are longer than the 2 s delay, so a load scheduled by this pan would have
        // gone out by now.
        clock.advance(3000);
        QCoreApplication::processEvents();
        QCOMPARE(rig.count(QStringLiteral("findVehicleList")), before + 1);

        // Navigation: both ends in WGS-84.
        FakeMapView::simulateUserLocation(MapCoordinate(39.90, 116.39));
        QCoreApplication::processEvents();
        // Drops earlier plans, so that first() below is the one made by this click.
        rig.navi.plans.clear();
        face->btnNav()->click();
        QTRY_COMPARE(rig.navi.plans.size(), 1);
        // A plan is a pair of start and destination. The pin and the map's user location are both
        // in GCJ-02, so the expected values for both ends go through the converter.
        const MapCoordinate to = CoordinateConverter::gcj02ToWgs84(pin->coordinate());
        QCOMPARE(rig.navi.plans.first().second.latitude, to.latitude);
        QCOMPARE(rig.navi.plans.first().second.longitude, to.longitude);
        const MapCoordinate from = CoordinateConverter::gcj02ToWgs84(map->userLocation()->location());
        QCOMPARE(rig.navi.plans.first().first.latitude, from.latitude);

        // Queued before the callout closes, as closing it is what schedules the request. The empty
        // list also proves that a reply replaces the pins instead of adding to them: two pins
        // become none.
        rig.api.enqueue(FakeReply::json(vehicleReply(QStringLiteral("findVehicleList"), {})));
        map->deselectAnnotation(pin, false);
        QVERIFY(!face->detailOpened());
        QVERIFY(face->btnNav()->isHidden());
        // Tests both sides of the 100 ms limit: nothing at 99, the request at 100.
        clock.advance(99);
        QCoreApplication::processEvents();
        QCOMPARE(rig.count(QStringLiteral("findVehicleList")), before + 1);
        clock.advance(1);
        QVERIFY(rig.waitFor(QStringLiteral("findVehicleList"), before + 2));
        QVERIFY(QTest::qWaitFor([&] { return face->carAnnotationArray().isEmpty(); }, 5000));
        QCOMPARE(map->annotationsOfType<PublicVehicleAnnotation>().size(), 0);
    }

    // The first region change loads; leaving cancels a pending load; flipping keeps the pins.
    // In the chat tab bar the page lies under the navigation bar: its faces fill it from the top,
    // and the nearby filter panel opens at the top of the list.
    void facesFillThePage()
    {
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        FakeClock clock;
        InteractionController &chat = InteractionController::sharedInteractionController();
        // The tab bar is then pushed on this same navigation controller. The Rig destructor takes
        // the pointer back.
        chat.setRootNavController(rig.app->homeNavController());
        KZTabBarController *tabBar = chat.rootTabBarController();
        rig.app->homeNavController()->pushViewController(tabBar, false);
        QCoreApplication::processEvents();
        // value(0) gives null for an empty list instead of failing an assertion, and the cast
        // passes null on, so the QVERIFY below catches a missing tab as well as a wrong one.
        auto *page = qobject_cast<PublicContainerViewController *>(tabBar->viewControllers().value(0));
        QVERIFY(page && page->isViewLoaded());
        const QRect area = page->view()->rect();
        // Guards the comparisons that follow: before layout the page and its faces could agree on
        // a tiny rectangle and pass without proving anything.
        QVERIFY(area.height() > 300);
        QCOMPARE(page->currentView()->geometry(), area);
        NearyByViewController *list = page->publicListViewController();
        // The list face has its full size already while the map face is the one showing, so a flip
        // needs no new layout.
        QCOMPARE(list->view()->geometry(), area);
        // On the map face the list's filter button stays away.
        QVERIFY(list->slideBtn() && list->slideBtn()->isHidden());
        // The map face: search bar at the top, the map down to 42 above the page's bottom.
        PublicMapViewController *face = page->publicMapViewController();
        QCOMPARE(face->mapView()->y(), face->buttonWithTag(PublicMapViewController::kSearchBar)->height());
        // QRect::bottom() is y + height - 1, so 1 is added to get the real lower edge. For a page
        // 600 high the map has to end at 558.
        QCOMPARE(face->mapView()->geometry().bottom() + 1, area.height() - 42);
        // The button's middle is mapped to the face's coordinates and must lie 204 above the map's
        // lower edge. For a page 600 high that is 600 - 42 - 204 = 354. The 1 makes up for
        // QRect::center() rounding down, so a button 40 high reports 19 and not 20.
        QCOMPARE(face->btnNav()->mapTo(face->view(), face->btnNav()->rect().center()).y() + 1,
                 area.height() - 42 - 204);

        // The posted text picks the face: "2" shows the list, "3" the map. The clock is then moved
        // 600 ms on so the flip has finished before the geometry is checked.
        NotificationCenter::defaultCenter().post(QString(NotificationName::nearbySliderView), QStringLiteral("2"));
        clock.advance(600);
        QCOMPARE(page->currentView(), list->view());
        QCOMPARE(list->view()->geometry(), area);
        QVERIFY(!list->slideBtn()->isHidden());
        list->showSlide();
        clock.advance(1000);
        QVERIFY(list->selectSlideView()->isOpen());
        // The panel is a child of the page's view, not of the list's, so y 0 means the top of the
        // page itself.
        QCOMPARE(list->selectSlideView()->parentWidget(), page->view());
        QCOMPARE(list->selectSlideView()->y(), 0);
        // Back on the map face the filter goes again.
        NotificationCenter::defaultCenter().post(QString(NotificationName::nearbySliderView), QStringLiteral("3"));
        clock.advance(600);
        QVERIFY(list->slideBtn()->isHidden());
        // The tab bar was handed out by the shared controller, so it leaves this app's stack
        // before the Rig tears the app down.
        rig.app->homeNavController()->popViewController(false);
    }

    void mapFirstChangeAndFlip()
    {
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        FakeClock clock;
        // The phone's position is known: the new map centres on it, its first region change.
        FakeMapView::simulateUserLocation(MapCoordinate(39.90, 116.39));
        auto *page = rig.open<PublicContainerViewController>(QStringLiteral("PublicContainerViewController"));
        PublicMapViewController *face = page->publicMapViewController();
        auto *map = qobject_cast<FakeMapView *>(face->mapView());
        // The map's first region change schedules the first load.
        QCOMPARE(face->changeFlag(), 1);
        QVERIFY(face->isLoadPending());
        // Taken while the load is still pending, so that load is the one counted as before + 1.
        const int before = rig.count(QStringLiteral("findVehicleList"));
        rig.api.enqueue(FakeReply::json(vehicleReply(QStringLiteral("findVehicleList"), {publicVehicle("京A1", 39.91, 116.41)})));
        clock.advance(2000);
        QVERIFY(rig.waitFor(QStringLiteral("findVehicleList"), before + 1));
        QVERIFY(QTest::qWaitFor([&] { return face->carAnnotationArray().size() == 1; }, 5000));
        // With a callout open, the centring and later changes load nothing.
        map->selectAnnotation(face->carAnnotationArray().first(), false);
        QVERIFY(face->detailOpened());
        // Selecting a pin moves no timer here: there is simply nothing waiting. The next change
        // must leave it so, which the pending flag shows without stepping the clock.
        QVERIFY(!face->isLoadPending());
        map->simulateUserRegionChange(MapRegion(39.95, 116.45, 0.05, 0.05));
        QVERIFY(!face->isLoadPending());

        NotificationCenter &center = NotificationCenter::defaultCenter();
        center.post(QString(NotificationName::nearbySliderView), QStringLiteral("2"));
        // The page reports its new face as soon as the notification is posted, before the clock
        // has moved at all.
        QVERIFY(!page->isMapView());
        QCOMPARE(page->currentView(), page->publicListViewController()->view());
        clock.advance(600);
        center.post(QString(NotificationName::nearbySliderView), QStringLiteral("3"));
        QVERIFY(page->isMapView());
        clock.advance(600);
        QCOMPARE(page->currentView(), face->view());
        // The pin is still there although no reply was queued for the flip, so it was kept and not
        // loaded again.
        QCOMPARE(face->carAnnotationArray().size(), 1);
        QCOMPARE(page->publicListViewController()->containerView(), page->view());

        map->deselectAnnotation(face->carAnnotationArray().first(), false);
        // Closing the callout schedules the 0.1 s load. The clock is not advanced before the push,
        // so the load is still waiting when the page is left and has to be cancelled by that.
        QVERIFY(face->isLoadPending());
        rig.app->homeNavController()->pushViewController(ScreenRegistry::create(QStringLiteral("Elsewhere")), false);
        QCoreApplication::processEvents();
        QVERIFY(!face->isLoadPending());
        // Longer than both the 0.1 s and the 2 s delay, so any load that survived would show in
        // the count.
        clock.advance(3000);
        QCoreApplication::processEvents();
        QCOMPARE(rig.count(QStringLiteral("findVehicleList")), before + 1);
    }

    // Content, empty and missing vCards; the vCard and the detail go by the escaped name.
    void calloutStates()
    {
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        InteractionController &chat = InteractionController::sharedInteractionController();
        chat.setRootNavController(rig.app->homeNavController());
        XMPPvCardTemp full = XMPPvCardTemp::vCardTemp();
        full.setNickname(QStringLiteral("李明"));
        full.setSignature(QStringLiteral("一路向西"));
        // The user name is escaped when the JID is made, turning the space of "li ming" into \20.
        // The callout must build its JID in the same way to find this vCard.
        chat.xmppvCardStorage()->setvCardTemp(full, XmppJid::jidWithUnescapedUser(QStringLiteral("li ming")));
        // An empty vCard in the store is a known answer with nothing to show, and gives the tip.
        // Having no vCard at all, as for "new one" below, leaves the callout waiting with its
        // indicator running.
        chat.xmppvCardStorage()->setvCardTemp(XMPPvCardTemp::vCardTemp(), XmppJid::jidWithUnescapedUser(QStringLiteral("quiet")));

        // The vehicle is set before the view is created, so the view finds the user name when it
        // takes the annotation. Making the view the annotation's parent lets the returned pointer
        // free both.
        auto callout = [](const QString &userName) {
            auto *annotation = new PublicVehicleCalloutAnnotation;
            PublicVehicle vehicle;
            vehicle.userName = userName;
            vehicle.licensePlateNo = QStringLiteral("京A1");
            annotation->setPublicVehicle(vehicle);
            auto *view = new PublicVehicleCalloutAnnotationView(annotation, QStringLiteral("vehicleCallAnnotation"));
            view->setAnnotation(annotation);
            annotation->setParent(view);
            return std::unique_ptr<PublicVehicleCalloutAnnotationView>(view);
        };

        auto withContent = callout(QStringLiteral("li ming"));
        QCOMPARE(withContent->nameLabel()->text(), QStringLiteral("李明"));
        QCOMPARE(withContent->signatureLabel()->text(), QStringLiteral("一路向西"));
        QVERIFY(!withContent->backBtn()->isHidden());
        QVERIFY(withContent->tipLabel()->isHidden());
        QVERIFY(!withContent->indicatorView()->isAnimating());
        QCOMPARE(withContent->width(), PublicVehicleCalloutAnnotationView::kWidth);
        g_detailArguments.clear();
        withContent->backBtn()->click();
        QCOMPARE(g_detailArguments.size(), 1);
        // The detail is opened with the full JID, resource included, and with the escaped user
        // part. The double backslash is C++ notation for a single one.
        QCOMPARE(g_detailArguments.first().value("jid").toString(), QStringLiteral("li\\20ming@velmor.local/Brasko"));

        auto empty = callout(QStringLiteral("quiet"));
        QVERIFY(!empty->tipLabel()->isHidden());
        QCOMPARE(empty->tipLabel()->text(), QStringLiteral("该车主未开启车友互动功能"));
        QVERIFY(empty->backBtn()->isHidden());
        QVERIFY(empty->nameLabel()->isHidden());
        // With only the tip to show, the callout shrinks below its full width.
        QVERIFY(empty->width() < PublicVehicleCalloutAnnotationView::kWidth);

        // A vehicle without the owner's chat name: no profile is asked for, the callout says so.
        auto nameless = callout(QString());
        QVERIFY(!nameless->indicatorView()->isAnimating());
        QVERIFY(!nameless->tipLabel()->isHidden());
        QVERIFY(nameless->backBtn()->isHidden());

        auto waiting = callout(QStringLiteral("new one"));
        QVERIFY(waiting->indicatorView()->isAnimating());
        QVERIFY(waiting->nameLabel()->isHidden());
        QVERIFY(waiting->tipLabel()->isHidden());
        // The arrival signal carries cards for any user, so a callout has to compare the JID. A
        // card for someone else must neither fill it nor stop its indicator.
        emit chat.xmppvCardTempModule()->vCardArrived(XmppJid::jidWithUnescapedUser(QStringLiteral("someone else")), full);
        QVERIFY(waiting->indicatorView()->isAnimating());
        emit chat.xmppvCardTempModule()->vCardArrived(XmppJid::jidWithUnescapedUser(QStringLiteral("new one")), full);
        QVERIFY(!waiting->indicatorView()->isAnimating());
        QCOMPARE(waiting->nameLabel()->text(), QStringLiteral("李明"));
    }

    void openingCity_data()
    {
        // A single 市 at the very end is cut, so 北京市 is sent as 北京. One at another place stays, and
        // a name with two of them is left whole. An empty name stays empty.
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("sent");
        QTest::newRow("final 市") << "北京市" << "北京";
        QTest::newRow("市 elsewhere") << "市中区" << "市中区";
        QTest::newRow("two 市") << "沙市市" << "沙市市";
        QTest::newRow("none") << "" << "";
    }
    void openingCity()
    {
        QFETCH(QString, city);
        QFETCH(QString, sent);
        QCOMPARE(VehicleSearchController::openingCity(city), sent);
    }

    void stateText_data()
    {
        // The status may come as a number or as text. 0, 1 and 2 have texts of their own, while 5
        // and an absent value give the same one. Undefined is what QJsonObject returns for a
        // missing key.
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("2") << QJsonValue(2) << "状态:运动";
        QTest::newRow("1 text") << QJsonValue("1") << "状态:静止";
        QTest::newRow("0") << QJsonValue(0) << "状态:离线";
        QTest::newRow("5") << QJsonValue(5) << "状态:解绑";
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "状态:解绑";
    }
    void stateText()
    {
        QFETCH(QJsonValue, status);
        QFETCH(QString, text);
        QCOMPARE(VehicleSearchController::stateText(status), text);
    }

    void searchRequests()
    {
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        UserDataPtr user = Session::current();
        QVERIFY(user);
        // The detail is a copy, so it has to be put back with setSignData. This happens before the
        // screen opens because its opening search takes the city from it.
        SigninDetail sign = user->signData().value_or(SigninDetail());
        sign.cityName = QStringLiteral("北京市");
        user->setSignData(sign);
        rig.api.enqueue(FakeReply::json(searchReply({QJsonObject{{"lpno", "京A1"}, {"onlineStatus", 2}}}, 3)));
        auto *search = rig.open<VehicleSearchController>(QStringLiteral("VehicleSearchController"));
        QVERIFY(search);
        QCOMPARE(search->title(), QStringLiteral("车辆搜索"));
        QVERIFY(rig.waitFor(QStringLiteral("searchVehicle"), 1));
        RecordedRequest request = rig.last(QStringLiteral("searchVehicle"));
        // This search goes out without an auth part although the user is logged in.
        QVERIFY(!request.envelope.contains("auth"));
        // Page number and size are JSON numbers here. The city has lost its final 市, and no
        // keyword or id goes along.
        QCOMPARE(request.params(), (QJsonObject{{"pageNo", 0}, {"onePageNum", 10}, {"cityName", "北京"}}));
        QVERIFY(QTest::qWaitFor([&] { return search->vehicleArray().size() == 1; }, 5000));
        QCOMPARE(search->footer()->statusLabel()->text(), QStringLiteral("上拉加载更多"));

        // A touch outside the keyword field ends its editing; the hint above it takes no focus.
        search->searchTextField()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(search->searchTextField()->hasFocus());
        QTest::mouseClick(search->view(), Qt::LeftButton, {}, QPoint(5, 300));
        QTRY_VERIFY(!search->searchTextField()->hasFocus());
        auto *hint = search->view()->findChild<TextView *>();
        // Mouse events pass through the hint to the field beneath it, so a touch on the hint still
        // starts editing.
        QVERIFY(hint && hint->focusPolicy() == Qt::NoFocus && hint->testAttribute(Qt::WA_TransparentForMouseEvents));

        // Toasts: nothing is sent.
        search->searchTextField()->setText(QStringLiteral("   "));
        search->searchButton()->click();
        // The field holds only spaces and counts as empty. Comparing the whole list shows that
        // this is the first toast of the test, so nothing before it complained.
        QCOMPARE(rig.toasts(), QStringList{QStringLiteral("关键字不能为空")});
        // The third criterion searches by region: the keyword field makes room for the province
        // and city buttons.
        search->buttonGroup()->radioAction(search->buttonGroup()->radios().at(2));
        QVERIFY(search->searchTextField()->isHidden());
        QVERIFY(!search->provinceButton()->isHidden());
        search->searchButton()->click();
        QVERIFY(rig.toasts().contains(QStringLiteral("请选择省份查询")));
        search->cityButton()->click();
        QVERIFY(rig.toasts().contains(QStringLiteral("请先选择省份")));
        // Only the opening search was ever sent; the refused ones stopped at their toasts.
        QCOMPARE(rig.count(QStringLiteral("searchVehicle")), 1);

        // Keys by criterion.
        struct Case { int index; QString text; QString provId; QString cityId; QString key; QString value; };
        // The first row shows that the keyword is trimmed. The last two show the region rule: with
        // no city chosen the province id is sent, and once there is a city id, that is sent alone.
        const QList<Case> cases{{0, QStringLiteral(" 京A1 "), {}, {}, QStringLiteral("lpno"), QStringLiteral("京A1")},
                                {1, QStringLiteral("小白"), {}, {}, QStringLiteral("idName"), QStringLiteral("小白")},
                                {2, {}, QStringLiteral("11"), QString(""), QStringLiteral("provinceId"), QStringLiteral("11")},
                                {2, {}, QStringLiteral("11"), QStringLiteral("1101"), QStringLiteral("cityId"), QStringLiteral("1101")}};
        int sent = 1;
        // All cases run on one screen, so values left by an earlier criterion must not leak into a
        // later request; comparing the whole parameter object catches that. The opening search was
        // number 1, so the first case waits for request 2.
        for (const Case &c : cases) {
            search->buttonGroup()->radioAction(search->buttonGroup()->radios().at(c.index));
            search->searchTextField()->setText(c.text);
            search->setProvince(c.provId, c.provId.isEmpty() ? QString() : QStringLiteral("北京"));
            // The city is set after the province, the order a user follows, since picking a new
            // province in the picker resets the city.
            search->setCity(c.cityId, QStringLiteral("x"));
            search->pressSearchButton();
            QVERIFY(rig.waitFor(QStringLiteral("searchVehicle"), ++sent));
            QCOMPARE(rig.last(QStringLiteral("searchVehicle")).params(),
                     (QJsonObject{{"pageNo", 0}, {"onePageNum", 10}, {c.key, c.value}}));
        }
    }

    void searchPagingAndStaleReplies()
    {
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        UserDataPtr user = Session::current();
        SigninDetail sign = user->signData().value_or(SigninDetail());
        // With neither city nor province known, the opening search carries just the page fields.
        sign.cityName.clear();
        sign.provinceName.clear();
        user->setSignData(sign);
        rig.api.enqueue(FakeReply::json(searchReply({}, 0)));
        auto *search = rig.open<VehicleSearchController>(QStringLiteral("VehicleSearchController"));
        QVERIFY(rig.waitFor(QStringLiteral("searchVehicle"), 1));
        QCOMPARE(rig.last(QStringLiteral("searchVehicle")).params(), (QJsonObject{{"pageNo", 0}, {"onePageNum", 10}}));
        QTRY_COMPARE(search->footer()->statusLabel()->text(), QStringLiteral("无车辆搜索结果"));

        // An earlier search's late reply is not shown.
        rig.api.enqueue(FakeReply::json(searchReply({QJsonObject{{"lpno", "旧"}}}, 1)).delayed(300));
        // Replies are handed out in the order queued: the search for "a" gets the delayed one and
        // the search for "b" gets this one. The test waits for request 2 before it starts the
        // second search, so the two cannot swap.
        rig.api.enqueue(FakeReply::json(searchReply({QJsonObject{{"lpno", "新1"}}, QJsonObject{{"lpno", "新2"}}}, 3)));
        search->searchTextField()->setText(QStringLiteral("a"));
        search->pressSearchButton();
        QVERIFY(rig.waitFor(QStringLiteral("searchVehicle"), 2));
        search->searchTextField()->setText(QStringLiteral("b"));
        search->pressSearchButton();
        QVERIFY(rig.waitFor(QStringLiteral("searchVehicle"), 3));
        // Outlasts the 300 ms delay, so the old reply has arrived by the time the rows are
        // checked. Without the wait the test could pass before the late reply had its chance to
        // overwrite them.
        QTest::qWait(500);
        QTRY_COMPARE(search->vehicleArray().size(), 2);
        QCOMPARE(search->vehicleArray().first().value("lpno").toString(), QStringLiteral("新1"));

        // Pages 1 and 2, then nothing more; the rows of a later page fade in below the others.
        FakeClock clock;
        TableView *table = search->vehicleTableView();
        // Three searches have been sent and two rows are present, so page 1 is request 4 and adds
        // row index 2, and page 2 is request 5 and adds row index 3.
        for (int page = 1; page <= 2; ++page) {
            rig.api.enqueue(FakeReply::json(searchReply({QJsonObject{{"lpno", QString::number(page)}}}, 3)));
            // The first cell is remembered to show that loading a page inserts rows and does not
            // rebuild the table: the same cell object must still be there afterwards.
            TableViewCell *first = table->cellForRowAtIndexPath({0, 0});
            search->loadMore();
            QVERIFY(rig.waitFor(QStringLiteral("searchVehicle"), 3 + page));
            QCOMPARE(rig.last(QStringLiteral("searchVehicle")).params().value("pageNo"), QJsonValue(page));
            QTRY_COMPARE(search->vehicleArray().size(), 2 + page);
            QCOMPARE(table->cellForRowAtIndexPath({0, 0}), first);
            // The table may have no cell for a row that lies outside the visible part. That is
            // accepted for page 2 only; the row of page 1 has to be visible, so the fade is
            // checked at least once.
            if (TableViewCell *added = table->cellForRowAtIndexPath({0, 1 + page})) {
                QCOMPARE(Fenwold::Animation::widgetOpacity(added), 0.0);
                clock.advance(TableView::rowAnimationMsec);
                QCOMPARE(Fenwold::Animation::widgetOpacity(added), 1.0);
            } else {
                QVERIFY(page > 1);
            }
        }
        QCOMPARE(search->footer()->statusLabel()->text(), QStringLiteral("无更多车辆"));
        search->loadMore();
        QTest::qWait(100);
        // Five requests in all: the opening search, "a", "b" and pages 1 and 2. Pages count from
        // 0, so with 3 pages number 2 is the last and a further loadMore sends nothing.
        QCOMPARE(rig.count(QStringLiteral("searchVehicle")), 5);

        // The field keeps 31 characters.
        TextField *field = search->searchTextField();
        field->setText(QString(32, QChar(u'a')));
        // The field holds 32 characters when an insert at position 31 is offered. The insert is
        // refused, and the field is left with 31.
        QVERIFY(!search->textFieldShouldChangeCharactersInRangeReplacementString(field, 31, 0, QStringLiteral("a")));
        QCOMPARE(field->text().size(), 31);
    }

    void cityPicker()
    {
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        auto *search = rig.open<VehicleSearchController>(QStringLiteral("VehicleSearchController"));
        NavigationController *nav = rig.app->homeNavController();
        // Bound to the command and not queued, since the province list is fetched again each time
        // the picker opens and other requests must not use up its reply.
        rig.api.replyForCmd(QStringLiteral("provinceList"),
                            FakeReply::json(QJsonObject{{"cmd", "provinceList"}, {"result", 0},
                                                        {"detail", QJsonObject{{"provinceList", QJsonArray{
                                                            QJsonObject{{"provinceId", "11"}, {"provinceName", "北京"}},
                                                            QJsonObject{{"provinceId", "31"}, {"provinceName", "上海"}}}}}}}));
        rig.api.replyForCmd(QStringLiteral("cityList"),
                            FakeReply::json(QJsonObject{{"cmd", "cityList"}, {"result", 0},
                                                        {"detail", QJsonObject{{"cityList", QJsonArray{
                                                            QJsonObject{{"cityId", "1101"}, {"cityName", "东城"}}}}}}}));
        search->provinceButtonAction();
        // One class serves both lists; isProv() tells which one it is showing.
        auto *picker = qobject_cast<SelectCityViewController *>(nav->topViewController());
        QVERIFY(picker && picker->isProv());
        QCOMPARE(picker->title(), QStringLiteral("选择城市"));
        QTRY_COMPARE(picker->provinceList().detail.provinceList.size(), 2);
        QCOMPARE(picker->footerView()->statusLabel()->text(), QStringLiteral("已加载完数据"));
        // The end of a drag asks for nothing and leaves the footer as it is.
        picker->scrollViewDidEndDragging(picker->tableView(), false);
        QCOMPARE(picker->footerView()->statusLabel()->text(), QStringLiteral("已加载完数据"));
        // The choice reaches the search screen at once, while the return to it may take longer and
        // is waited for below. With a province chosen, the city shows its prompt again and its id
        // is empty.
        picker->tableViewDidSelectRowAtIndexPath(picker->tableView(), IndexPath{0, 0});
        QCOMPARE(search->provName(), QStringLiteral("北京"));
        QCOMPARE(search->provId(), QStringLiteral("11"));
        QCOMPARE(search->cityName(), QStringLiteral("请选择城市"));
        QCOMPARE(search->cityId(), QString(""));
        QCOMPARE(search->provinceButton()->titleForState(Button::Normal), QStringLiteral("北京"));
        // The search screen has to be on top again before the next picker is pushed, or the top
        // controller read below could be the old picker.
        QTRY_COMPARE(nav->topViewController(), search);

        search->cityButtonAction();
        picker = qobject_cast<SelectCityViewController *>(nav->topViewController());
        QVERIFY(picker && !picker->isProv());
        QVERIFY(rig.waitFor(QStringLiteral("cityList"), 1));
        QCOMPARE(rig.last(QStringLiteral("cityList")).params(), (QJsonObject{{"provinceId", "11"}}));
        QTRY_COMPARE(picker->cityList().detail.cityList.size(), 1);
        picker->tableViewDidSelectRowAtIndexPath(picker->tableView(), IndexPath{0, 0});
        QCOMPARE(search->cityId(), QStringLiteral("1101"));
        QTRY_COMPARE(nav->topViewController(), search);

        // The same province again keeps the city; another one resets it.
        for (const auto &[row, city] : {std::pair{0, QStringLiteral("东城")}, std::pair{1, QStringLiteral("请选择城市")}}) {
            // Row 0 is 北京, the province already chosen, so 东城 stays. Row 1 is 上海 and clears it.
            // The order matters, as there would be no city left to keep after row 1.
            search->provinceButtonAction();
            picker = qobject_cast<SelectCityViewController *>(nav->topViewController());
            QTRY_COMPARE(picker->provinceList().detail.provinceList.size(), 2);
            picker->tableViewDidSelectRowAtIndexPath(picker->tableView(), IndexPath{0, row});
            QCOMPARE(search->cityName(), city);
            QTRY_COMPARE(nav->topViewController(), search);
        }
    }

    void selectedVehicleMap()
    {
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        auto *screen = rig.open<ShowSelectVehicleController>(
            QStringLiteral("ShowSelectVehicleController"),
            {{"dict", QVariantMap{{"lpno", "京A9"}, {"idName", ""}, {"latitude", "39.9"}, {"longitude", "116.4"},
                                  {"userName", "owner"}, {"serviceTypeId", "3"}}}});
        QVERIFY(screen);
        QCOMPARE(screen->title(), QStringLiteral("车辆位置"));
        PublicVehicleAnnotation *pin = screen->curAnnotation();
        QCOMPARE(pin->coordinate().latitude, 39.9);
        // The dictionary's serviceTypeId ends up as the vehicle's serviceType, and its text
        // coordinates become numbers.
        QCOMPARE(pin->publicVehicle().serviceType, QStringLiteral("3"));
        auto *map = qobject_cast<FakeMapView *>(screen->mapView());
        // The callout is there from the start, without a tap on the pin.
        QCOMPARE(map->annotationsOfType<PublicVehicleCalloutAnnotation>().size(), 1);
        FakeMapView::simulateUserLocation(MapCoordinate(39.80, 116.30));
        QCoreApplication::processEvents();
        rig.navi.plans.clear();
        screen->buttonWithTag(ShowSelectVehicleController::kNavigate)->click();
        QTRY_COMPARE(rig.navi.plans.size(), 1);
        QCOMPARE(rig.navi.plans.first().second.latitude, CoordinateConverter::gcj02ToWgs84(pin->coordinate()).latitude);

        // A row of the public list opens it on the page's own stack.
        auto *page = rig.open<PublicContainerViewController>(QStringLiteral("PublicContainerViewController"));
        NotificationCenter::defaultCenter().post(QString(NotificationName::show_public_vehicle),
                                                 QVariantMap{{"lpno", "京A1"}, {"latitude", "39.9"}, {"longitude", "116.4"}});
        // Read right after the post with no waiting, so the page has to open the vehicle screen
        // while the notification is being delivered.
        auto *shown = qobject_cast<ShowSelectVehicleController *>(rig.app->homeNavController()->topViewController());
        QVERIFY(shown);
        QCOMPARE(shown->vehicleDict().value("lpno").toString(), QStringLiteral("京A1"));
        Q_UNUSED(page)
    }

    void screensFromRegistry_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"PublicContainerViewController", "PublicMapViewController", "VehicleSearchController",
                                 "SelectCityViewController", "ShowSelectVehicleController"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void screensFromRegistry()
    {
        QFETCH(QString, name);
        Rig rig;
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        // Created with no arguments, so each of these screens has to come up without its usual
        // input, such as the vehicle dictionary or the province.
        ViewController *screen = ScreenRegistry::create(name);
        // A placeholder would mean that no real screen is registered under the name.
        QVERIFY(!qobject_cast<PlaceholderViewController *>(screen));
        // inherits() compares meta-object class names, so a registry name must match its class
        // exactly and the class needs Q_OBJECT.
        QVERIFY(screen->inherits(name.toLatin1().constData()));
        rig.app->homeNavController()->pushViewController(screen, false);
        QCoreApplication::processEvents();
        QVERIFY(screen->view()->isVisible());
    }
};

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
VELMOR_TEST_MAIN(TestCarfriendPublic)
#include "tst_carfriend_public.moc"
