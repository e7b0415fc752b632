/*
 * Runs the pick-me-up screens against fakes: the map picker, the history and search lists with
 * their pick-up request, the shake-navigation detail and the one-point map. Every test builds its
 * own Stage, which adds a fake map, position source and geocoder to the window, navigation and
 * fake server it inherits. A test sets up replies, opens a screen, acts through its buttons or
 * delegate methods, then checks widgets, recorded requests and camera calls. Server replies are
 * set before the action that sends the request. Answers arrive through the event loop, so results
 * that depend on them are awaited with the QTRY_ macros.
 */
#include "ActivityIndicatorView.h"
#include "AnimateHud.h"
#include "Button.h"
#include "CoordinateConverter.h"
#include "FakeLocation.h"
#include "FakeMapView.h"
#include "FenwoldImage.h"
#include "ImageView.h"
#include "KZFooterView.h"
#include "Label.h"
#include "MapAnnotation.h"
#include "MapUserLocationFeed.h"
#include "MapViewController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PickMePoiViewController.h"
#include "PickMeUpViewController.h"
#include "POIAnnotation.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "SharkeMessageDetailViewController.h"
#include "TabBarController.h"
#include "TestMain.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// The base part is constructed before these members and destroyed after them, so the window,
// navigation and server fakes already exist when the map and location fakes are set up.
struct Stage : VelmorTest::ScreenStage
{
    // Held for the whole life of the Stage, so that maps created by the screens under test are
    // fakes whose calls can be read back.
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
    FakePositionSource position;
    FakeReverseGeocoder geocoder;

    // The feed is a process-wide singleton that can keep a position from one test to the next.
    // Clearing it at both ends makes a test start without a fix unless it simulates one itself.
    Stage() { MapUserLocationFeed::instance().clear(); }
    ~Stage() { MapUserLocationFeed::instance().clear(); }

    // Goes through the registry, so opening by name is exercised too. Gives null when the registry
    // returns something other than a T or the screen can't be shown; callers check the result
    // before using it.
    template <class T> T *open(const QString &name, const QVariantMap &arguments = {})
    {
        auto *screen = qobject_cast<T *>(ScreenRegistry::create(name, arguments));
        if (!screen || !show(screen))
            return nullptr;
        return screen;
    }
    // Looked up again on every call. Tests that open several pickers ask again after each push
    // instead of keeping a pointer to an earlier map.
    FakeMapView *map() const { return maps->last(); }
};

// Places differ in name only; the address parts are fixed. That lets the tests tell the two uses
// apart: the picker shows the name, while the pick-up screen joins province, city, district,
// street and number into one address.
Placemark place(const QString &name)
{
    Placemark p;
    p.name = name;
    p.administrativeArea = u"北京市"_s;
    p.locality = u"北京市"_s;
    p.subLocality = u"朝阳区"_s;
    p.thoroughfare = u"望京街"_s;
    p.subThoroughfare = u"10号"_s;
    return p;
}

// Builds one list reply whose values follow from the row number. With first 10 and count 3 the
// rows get userId 110 to 112 and vehicleId 510 to 512. pageNo counts from zero, so pageNo 1 of
// pages 2 is the last page, and count 0 gives an empty dataList.
QJsonObject page(int pageNo, int pages, int first, int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        const int n = first + i;
        rows.append(QJsonObject{{"userId", QString::number(100 + n)}, {"realName", u"车友%1"_s.arg(n)},
                                {"vehicleId", QString::number(500 + n)}, {"lpno", u"京A%1"_s.arg(n)}});
    }
    return {{"result", 0}, {"resultNote", "成功"}, {"pageNo", pageNo}, {"pages", pages},
            {"detail", QJsonObject{{"dataList", rows}}}};
}

// Searches the cell by button title rather than by position, so it works for the rows of both
// lists. Returns null when there is no cell for the row or no button with that title.
Button *rowButton(TableView *table, int row)
{
    TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
    if (!cell)
        return nullptr;
    for (Button *b : cell->contentView()->findChildren<Button *>()) {
        if (b->titleForState(Button::Normal) == u"来接我"_s)
            return b;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data runs before its namesake and
// supplies the rows that QFETCH reads there.
class TestPickMeUp : public QObject
{
    Q_OBJECT

private slots:
    // With no fix at opening, the picker waits: the HUD is up and the name bubble is hidden until
    // the first position arrives.
    void pickerCentresOnTheFirstFixOnly()
    {
        Stage stage;
        auto *picker = stage.open<MapViewController>(u"MapViewController"_s);
        QVERIFY(picker);
        QCOMPARE(picker->title(), u"我的位置"_s);
        QVERIFY(AnimateHud::HUDForView(picker->view()));
        QVERIFY(picker->title_lb()->isHidden());

        FakeMapView::simulateUserLocation(MapCoordinate(39.99, 116.48));
        QTRY_VERIFY(!picker->title_lb()->isHidden());
        QVERIFY(!picker->myPostionView()->isHidden());
        QVERIFY(!AnimateHud::HUDForView(picker->view()));
        const MapRegion region = stage.map()->lastRequestedRegion();
        QCOMPARE(region.span, CoordinateSpan(0.01, 0.01));
        QVERIFY(stage.map()->cameraCalls.last().animated);
        // Counted after the first fix has been handled, so that whatever the second one adds would
        // show.
        const int calls = stage.map()->cameraCalls.size();
        // A second fix well away from the first must not move the camera, or a user who has panned
        // the map would be pulled back. Events are processed first so that a queued move would be
        // counted.
        FakeMapView::simulateUserLocation(MapCoordinate(39.80, 116.30));
        QCoreApplication::processEvents();
        QCOMPARE(stage.map()->cameraCalls.size(), calls);
    }

    // A fix the phone already has when the picker opens is taken at once, with no further update.
    void pickerTakesAFixKnownWhenItOpens()
    {
        Stage stage;
        // Set before the screen opens, because the known fix makes the picker centre the map and
        // look up a name without further input.
        stage.geocoder.places = {place(u"望京SOHO"_s)};
        FakeMapView::simulateUserLocation(MapCoordinate(39.99, 116.48));
        auto *picker = stage.open<MapViewController>(u"MapViewController"_s);
        QVERIFY(picker);
        FakeMapView *map = stage.map();
        // Checked without waiting, unlike in the previous test: the known fix has to be handled
        // while the screen opens.
        QVERIFY(!picker->title_lb()->isHidden());
        QVERIFY(!picker->myPostionView()->isHidden());
        QVERIFY(!AnimateHud::HUDForView(picker->view()));
        const MapRegion region = map->lastRequestedRegion();
        QCOMPARE(region.span, CoordinateSpan(0.01, 0.01));
        // The exact comparison is with the map's own user location; the simulated position is
        // matched only to within 0.01 degree.
        QCOMPARE(region.center, map->userLocation()->location());
        QVERIFY(qAbs(region.center.latitude - 39.99) < 0.01 && qAbs(region.center.longitude - 116.48) < 0.01);
        QTRY_COMPARE(picker->positonName(), u"望京SOHO"_s);
    }

    void pickerMyPositionButton()
    {
        Stage stage;
        auto *picker = stage.open<MapViewController>(u"MapViewController"_s);
        QVERIFY(picker);
        FakeMapView *map = stage.map();
        Button *button = picker->myPositionButton();
        QVERIFY(button);
        QCOMPARE(button->parentWidget(), map);
        // A 40 by 40 button whose right and bottom edges lie 20 inside the map: on a map 320 wide
        // it runs from x 260 to 300.
        QCOMPARE(button->geometry(), QRect(map->width() - 60, map->height() - 60, 40, 40));
        QVERIFY(button->isVisibleTo(picker->view()));

        FakeMapView::simulateUserLocation(MapCoordinate(39.99, 116.48));
        QTRY_VERIFY(!picker->title_lb()->isHidden());
        // Moves the map far from the user so that recentring is visible. The records are then
        // cleared, and the single camera call expected below can only come from the click.
        map->simulateUserRegionChange(MapRegion::withDistance(MapCoordinate(30, 120), 1000, 1000));
        map->clearRecords();
        button->click();
        QCOMPARE(map->cameraCalls.size(), 1);
        // The button sets the centre alone, not a region, so the span chosen by the user is not
        // part of the call.
        QCOMPARE(map->cameraCalls.first().kind, FakeMapView::CameraCall::Center);
        QVERIFY(map->cameraCalls.first().animated);
        QCOMPARE(map->cameraCalls.first().center, map->userLocation()->location());
        QVERIFY(qAbs(map->centerCoordinate().latitude - 39.99) < 0.01);
        QVERIFY(stage.toasts().isEmpty());

        // Location switched off and no fix: the toast, and the map stays.
        stage.position.status = PositionSource::Denied;
        // The earlier fix has to go as well as the permission, or the click could still have a
        // position to centre on.
        MapUserLocationFeed::instance().clear();
        map->clearRecords();
        button->click();
        QCOMPARE(stage.toasts(), QStringList{u"您已禁用定位服务，请打开再尝试！"_s});
        QVERIFY(map->cameraCalls.isEmpty());
    }

    // Calls the region delegate methods directly, which separates the moving state from the
    // resting state. Moving blanks the bubble, starts the spinner and disables sending; only a
    // successful lookup after coming to rest ends that state.
    void pickerBubbleFollowsMovingAndResting()
    {
        Stage stage;
        auto *picker = stage.open<MapViewController>(u"MapViewController"_s);
        QVERIFY(picker);
        MapView *map = stage.map();
        const qreal centreY = map->height() / 2.0;

        // The first lookup fails on purpose. A failed answer must leave the picker waiting, since
        // there is no name to send.
        stage.geocoder.error = KZError(u"test"_s, 1);
        picker->mapViewRegionWillChangeAnimated(map, false);
        QCOMPARE(picker->title_lb()->text(), u"    "_s);
        QVERIFY(picker->indicatorView()->isAnimating());
        QVERIFY(!picker->sendButton()->isEnabled());
        picker->mapViewRegionDidChangeAnimated(map, false);
        QTRY_COMPARE(stage.geocoder.requests.size(), 1);
        // A recorded request doesn't mean its answer has been delivered, so pending events are run
        // before checking that the spinner is still going.
        QCoreApplication::processEvents();
        QVERIFY(picker->indicatorView()->isAnimating());
        QVERIFY(!picker->sendButton()->isEnabled());

        stage.geocoder.error = KZError();
        stage.geocoder.places = {place(u"望京SOHO"_s)};
        // Coming to rest again is enough to retry: the second lookup succeeds and releases the
        // send button.
        picker->mapViewRegionDidChangeAnimated(map, false);
        QTRY_COMPARE(picker->positonName(), u"望京SOHO"_s);
        QCOMPARE(picker->title_lb()->text(), u"望京SOHO"_s);
        QVERIFY(!picker->indicatorView()->isAnimating());
        QVERIFY(picker->sendButton()->isEnabled());
        QRect bubble = picker->title_lb()->geometry();
        const int oneLine = bubble.height();
        // The bubble is centred on a 320 wide view: at width 100 its x would be 110. One unit of
        // slack absorbs the rounding of odd widths.
        QVERIFY(qAbs(bubble.x() - (320 - bubble.width()) / 2.0) <= 1);
        // QRect::bottom() is y + height - 1, hence the + 1. The lower edge stays 20 above the
        // middle of the map, whatever the height.
        QVERIFY(qAbs(bubble.bottom() + 1 - (centreY - 20)) <= 1);

        // A name wider than 260 pt wraps: the bubble grows upwards, never wider than 280.
        stage.geocoder.places = {place(QString(60, u'路'))};
        picker->mapViewRegionDidChangeAnimated(map, false);
        QTRY_COMPARE(picker->title_lb()->text(), QString(60, u'路'));
        bubble = picker->title_lb()->geometry();
        // 281 rather than 280 allows for rounding.
        QVERIFY(bubble.width() <= 281);
        // Proves that the text wrapped: if one line gives a height of 40, the bubble must exceed
        // 60, which a single line can't reach.
        QVERIFY2(bubble.height() > 2 * oneLine - 20, qPrintable(QString::number(bubble.height())));
        QVERIFY(qAbs(bubble.x() - (320 - bubble.width()) / 2.0) <= 1);
        QVERIFY(qAbs(bubble.bottom() + 1 - (centreY - 20)) <= 1);
    }

    // The rows cover both ways of showing the picker and the case where the send button is pressed
    // before any lookup has given a name.
    void pickerHandsBackNameAndCentre_data()
    {
        QTest::addColumn<bool>("pushed");
        QTest::addColumn<bool>("named");
        QTest::newRow("pushed, poiBlock") << true << true;
        QTest::newRow("modal, block") << false << true;
        QTest::newRow("before any name") << true << false;
    }
    void pickerHandsBackNameAndCentre()
    {
        QFETCH(bool, pushed);
        QFETCH(bool, named);
        Stage stage;
        auto *root = new BaseViewController;
        QVERIFY(stage.show(root));
        auto *picker = new MapViewController;
        QStringList calls;
        // Starts as a non-null text so that a null name seen later must have come from the
        // callback and not from the initial value.
        QString gotName = u"unset"_s;
        double gotLat = 0, gotLon = 0;
        // Makes a callback tagged with the route it was installed for. The inner lambda copies the
        // tag, because the parameter is gone once record returns; the result variables are
        // captured by reference and live until the test ends.
        auto record = [&](const QString &which) {
            return [&, which](const QString &name, double lat, double lon) {
                calls << which;
                gotName = name;
                gotLat = lat;
                gotLon = lon;
            };
        };
        // The route decides which callback is installed: poiBlock for a picker pushed on the
        // navigation stack, block for one presented modally in a navigation controller of its own.
        if (pushed) {
            picker->setPoiBlock(record(u"poi"_s));
            stage.nav->pushViewController(picker, false);
        } else {
            picker->setBlock(record(u"block"_s));
            root->presentViewController(new BaseUINavigationController(picker), false);
        }
        QVERIFY(picker->isViewLoaded());
        // Taken after the view has loaded, since the map belongs to that view.
        FakeMapView *map = stage.map();
        // Before the map first moves the button is enabled and there is no name yet.
        QVERIFY(picker->sendButton()->isEnabled());
        if (named) {
            map->setCenterCoordinate(MapCoordinate(39.99, 116.48));
            stage.geocoder.places = {place(u"望京SOHO"_s)};
            picker->mapViewRegionDidChangeAnimated(map, false);
            QTRY_COMPARE(picker->positonName(), u"望京SOHO"_s);
        }
        // Read before the click, because sending closes the picker and its map may go with it.
        const MapCoordinate centre = map->centerCoordinate();
        QPointer<MapViewController> guard(picker);
        picker->sendButton()->click();
        // Comparing the whole list also shows that the callback ran exactly once.
        QCOMPARE(calls, QStringList{pushed ? u"poi"_s : u"block"_s});
        // Without a lookup the name arrives as a null string, while the coordinates are still
        // those of the map centre.
        QCOMPARE(gotName.isNull(), !named);
        if (named)
            QCOMPARE(gotName, u"望京SOHO"_s);
        QCOMPARE(gotLat, centre.latitude);
        QCOMPARE(gotLon, centre.longitude);
        // Sending closes the picker by the way it came: a pushed one is popped back to the root, a
        // presented one is dismissed.
        if (pushed)
            QCOMPARE(stage.nav->topViewController(), root);
        else
            QVERIFY(stage.window.presentedViewControllers().isEmpty());
    }

    // A lookup is under way when the picker is popped. The late answer must not reach the deleted
    // screen.
    void pickerClosedBeforeTheAnswerGetsNothing()
    {
        Stage stage;
        auto *root = new BaseViewController;
        QVERIFY(stage.show(root));
        auto *picker = new MapViewController;
        stage.nav->pushViewController(picker, false);
        stage.geocoder.places = {place(u"望京SOHO"_s)};
        picker->mapViewRegionDidChangeAnimated(stage.map(), false);
        stage.nav->popViewController(false);
        // The order matters: the deferred deletion runs first, so that the geocoder's answer is
        // processed after the picker has gone.
        VelmorTest::flushDeletes();
        QCoreApplication::processEvents();
        QCOMPARE(stage.geocoder.requests.size(), 1);
        QCOMPARE(stage.nav->topViewController(), root);
    }

    // kind is the index of the search choice, 0 for user name and 1 for plate. An empty toast
    // marks the rows in which a request is expected.
    void searchNeedsTextAndSendsItAsTyped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("toast");
        QTest::newRow("blank user name") << 0 << u"   "_s << u"请输入用户名查询"_s;
        QTest::newRow("blank plate") << 1 << u""_s << u"请输入车牌号查询"_s;
        // The surrounding spaces are part of the expected value: text of spaces alone is refused,
        // but anything else goes out untrimmed.
        QTest::newRow("user name as typed") << 0 << u" a b "_s << QString();
        QTest::newRow("plate as typed") << 1 << u" 京A 1 "_s << QString();
    }
    void searchNeedsTextAndSendsItAsTyped()
    {
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, toast);
        Stage stage;
        // Row counts differ, 2 for the history and 3 for the search, so the checks can't mistake
        // one list for the other.
        stage.api.replyForCmd(u"pickMeUpList"_s, FakeReply::json(page(0, 1, 0, 2)));
        stage.api.replyForCmd(u"searchUserOrVeh"_s, FakeReply::json(page(0, 1, 10, 3)));
        auto *screen = stage.open<PickMeUpViewController>(u"PickMeUpViewController"_s);
        QVERIFY(screen);
        QCOMPARE(stage.sent(u"pickMeUpList"_s).size(), 1);
        QTRY_COMPARE(screen->mData().size(), 2);
        screen->buttonGroup()->getAllButtons().at(kind)->click();
        QCOMPARE(screen->searchItemIndex(), kind);
        screen->searchField()->setText(typed);
        screen->searchButton()->click();
        if (!toast.isEmpty()) {
            QTRY_VERIFY(stage.toasts().contains(toast));
            // Leaves time for a request to turn up before concluding that none was sent.
            QTest::qWait(100);
            QVERIFY(stage.api.requestsForCmd(u"searchUserOrVeh"_s).isEmpty());
            return;
        }
        const QJsonObject params = stage.sent(u"searchUserOrVeh"_s).first().params();
        QCOMPARE(params.value(kind == 0 ? u"realName"_s : u"lpno"_s).toString(), typed);
        // The key of the other search kind must be absent altogether, not merely empty.
        QVERIFY(!params.contains(kind == 0 ? u"lpno"_s : u"realName"_s));
        QCOMPARE(params.value(u"onePageNum"_s).toInt(), 10);
        // The first search answer switches to the search list for good.
        QTRY_COMPARE(screen->searchData().size(), 3);
        QVERIFY(screen->histableView()->isHidden());
        QVERIFY(!screen->searchableView()->isHidden());
        QVERIFY(screen->rightBarButtonItems().isEmpty());
        // The reply says pages is 1, so page 0 is already the last. footer1 belongs to the search
        // list and footer2 to the history list.
        QCOMPARE(screen->footer1()->statusLabel()->text(), u"已加载全部内容"_s);
    }

    // Map and geocoder work in GCJ-02, while the server is sent WGS-84. Only the outgoing pick-up
    // request is converted.
    void pickMeUpSendsThePlaceInWgs84()
    {
        Stage stage;
        const MapCoordinate gcj(39.990475, 116.481028);
        stage.geocoder.places = {place(u"望京SOHO"_s)};
        stage.api.replyForCmd(u"pickMeUpList"_s, FakeReply::json(page(0, 1, 0, 2)));
        stage.api.replyForCmd(u"pickMeUp"_s, FakeReply::json(QJsonObject{{"result", 0}, {"resultNote", "请求已发送"}}));
        // Built directly instead of through open(), because the coordinate has to be set before
        // the screen is shown and starts its lookup.
        auto *screen = new PickMeUpViewController;
        screen->setMyCoordinate(gcj);
        QVERIFY(stage.show(screen));
        QTRY_COMPARE(screen->address(), u"北京市北京市朝阳区望京街10号"_s);
        QCOMPARE(stage.geocoder.requests.first(), gcj);
        QTRY_COMPARE(screen->mData().size(), 2);
        // Row 1 of a page starting at 0 has userId 101 and vehicleId 501, the values expected in
        // the request below.
        Button *button = rowButton(screen->histableView(), 1);
        QVERIFY(button);
        button->click();
        const QJsonObject params = stage.sent(u"pickMeUp"_s).first().params();
        const MapCoordinate wgs = CoordinateConverter::gcj02ToWgs84(gcj);
        // Coordinates travel as text with the six decimals of %f, so the expected value is
        // formatted the same way instead of being compared as a number.
        QCOMPARE(params.value(u"latitude"_s).toString(), QString::asprintf("%f", wgs.latitude));
        QCOMPARE(params.value(u"longitude"_s).toString(), QString::asprintf("%f", wgs.longitude));
        QCOMPARE(params.value(u"userId"_s).toString(), u"101"_s);
        QCOMPARE(params.value(u"vehicleId"_s).toString(), u"501"_s);
        QCOMPARE(params.value(u"receivedUsreId"_s).toString(), u"100238"_s);
        QCOMPARE(params.value(u"address"_s).toString(), u"北京市北京市朝阳区望京街10号"_s);
        QTRY_VERIFY(stage.toasts().contains(u"请求已发送"_s));

        // A refused request says why, not only the list's load-failure footer.
        stage.api.replyForCmd(u"pickMeUp"_s,
                              FakeReply::json(QJsonObject{{"result", 2450}, {"resultNote", "对方暂不接受接送请求"}}));
        // The same row is pressed again, which also shows that the first request didn't leave the
        // button blocked.
        button->click();
        QTRY_VERIFY(stage.toasts().contains(u"对方暂不接受接送请求"_s));
        QCOMPARE(screen->footer2()->statusLabel()->text(), u"加载失败，请重试"_s);
    }

    void noAddressBlocksThePickUp()
    {
        Stage stage;
        // With the lookup failing, the screen has no address to send, so the pick-up must end in
        // an alert instead of a request.
        stage.geocoder.error = KZError(u"test"_s, 1);
        stage.api.replyForCmd(u"pickMeUpList"_s, FakeReply::json(page(0, 1, 0, 1)));
        auto *screen = stage.open<PickMeUpViewController>(u"PickMeUpViewController"_s);
        QVERIFY(screen);
        // The position row ends with the app's location button, not a switch.
        QCOMPARE(screen->locationButton()->imageForState(Button::Normal).toImage(),
                 Fenwold::Image::pixmapNamed(u"bsk_common_location_people"_s).toImage());
        QTRY_COMPARE(screen->addressButton()->titleForState(Button::Normal), u"无法获得地址信息"_s);
        QTRY_COMPARE(screen->mData().size(), 1);
        rowButton(screen->histableView(), 0)->click();
        QVERIFY(stage.alert());
        QCOMPARE(stage.alert()->message(), u"请选择当前位置"_s);
        // The alert alone doesn't prove that nothing was sent; the wait gives a stray request time
        // to show.
        QTest::qWait(100);
        QVERIFY(stage.api.requestsForCmd(u"pickMeUp"_s).isEmpty());
    }

    // Before the first geocoder answer the request goes without an address; an answer without
    // places reads "无法获得地址信息"; a place picked through either button replaces name and point.
    void addressFromGeocoderAndPicker()
    {
        Stage stage;
        // The lookup is started but gets no answer, which is a different state from a failed one:
        // here the pick-up still goes out, with no address key at all.
        stage.geocoder.unanswered = true;
        stage.api.replyForCmd(u"pickMeUpList"_s, FakeReply::json(page(0, 1, 0, 2)));
        stage.api.replyForCmd(u"pickMeUp"_s, FakeReply::json(QJsonObject{{"result", 0}, {"resultNote", "请求已发送"}}));
        auto *screen = new PickMeUpViewController;
        screen->setMyCoordinate(MapCoordinate(39.990475, 116.481028));
        QVERIFY(stage.show(screen));
        QTRY_COMPARE(screen->mData().size(), 2);
        rowButton(screen->histableView(), 0)->click();
        QVERIFY(!stage.sent(u"pickMeUp"_s).first().params().contains(u"address"_s));

        stage.geocoder.unanswered = false;
        // An answer without places is treated like a failure: the message appears on the button
        // and is also what address() returns.
        stage.geocoder.places = {};
        screen->GeocoderLocation(MapCoordinate(39.99, 116.48));
        QTRY_COMPARE(screen->addressButton()->titleForState(Button::Normal), u"无法获得地址信息"_s);
        QCOMPARE(screen->address(), u"无法获得地址信息"_s);

        // Both buttons must lead to the same picker. Each round uses another name and point, so
        // values left over from the round before would fail.
        const struct
        {
            Button *opener;
            QString name;
            MapCoordinate picked;
        } picks[] = {{screen->locationButton(), u"天安门"_s, MapCoordinate(39.9087, 116.3975)},
                     {screen->addressButton(), u"望京SOHO"_s, MapCoordinate(39.99, 116.48)}};
        for (const auto &[opener, name, picked] : picks) {
            // Drops the earlier requests so that first() below is the one sent in this round.
            stage.api.clearRequests();
            opener->click();
            auto *picker = qobject_cast<MapViewController *>(stage.nav->topViewController());
            QVERIFY(picker);
            // The name must be in place before the map comes to rest, since that is when the
            // picker asks for it.
            stage.geocoder.places = {place(name)};
            stage.map()->setCenterCoordinate(picked);
            picker->mapViewRegionDidChangeAnimated(stage.map(), false);
            QTRY_COMPARE(picker->positonName(), name);
            picker->sendButton()->click();
            QTRY_COMPARE(stage.nav->topViewController(), screen);
            QCOMPARE(screen->addressButton()->titleForState(Button::Normal), name);
            rowButton(screen->histableView(), 1)->click();
            const QJsonObject params = stage.sent(u"pickMeUp"_s).first().params();
            // The expected point comes from the picked centre, which shows that the choice
            // replaced the coordinate set at the start as well as the name.
            const MapCoordinate wgs = CoordinateConverter::gcj02ToWgs84(picked);
            QCOMPARE(params.value(u"address"_s).toString(), name);
            QCOMPARE(params.value(u"latitude"_s).toString(), QString::asprintf("%f", wgs.latitude));
            QCOMPARE(params.value(u"longitude"_s).toString(), QString::asprintf("%f", wgs.longitude));
        }

        // A lookup still under way when a place is picked does not rename that place.
        stage.geocoder.hold = true;
        stage.geocoder.places = {place(u"别处"_s)};
        screen->GeocoderLocation(MapCoordinate(39.99, 116.48));
        screen->locationButton()->click();
        auto *picker = qobject_cast<MapViewController *>(stage.nav->topViewController());
        QVERIFY(picker);
        stage.geocoder.hold = false;
        stage.geocoder.places = {place(u"国贸"_s)};
        picker->mapViewRegionDidChangeAnimated(stage.map(), false);
        QTRY_COMPARE(picker->positonName(), u"国贸"_s);
        picker->sendButton()->click();
        QTRY_COMPARE(stage.nav->topViewController(), screen);
        // The old answer arrives now, after the user's choice, and has to be ignored.
        stage.geocoder.releaseHeld();
        QCOMPARE(screen->address(), u"国贸"_s);
    }

    // Rows: "name plate" label, the button's size per list, the last row's closing frame.
    void rowLayout()
    {
        Stage stage;
        stage.api.replyForCmd(u"pickMeUpList"_s, FakeReply::json(page(0, 1, 0, 2)));
        stage.api.replyForCmd(u"searchUserOrVeh"_s, FakeReply::json(page(0, 1, 5, 1)));
        auto *screen = stage.open<PickMeUpViewController>(u"PickMeUpViewController"_s);
        QVERIFY(screen);
        QTRY_COMPARE(screen->mData().size(), 2);
        // QVERIFY and QCOMPARE return from the lambda only. A failed check is still recorded, but
        // the test goes on to the rows that follow.
        const auto check = [](TableView *table, int row, const QString &text, QSize buttonSize, const QString &frame) {
            TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath::forRow(row, 0));
            QVERIFY(cell);
            Label *label = cell->contentView()->findChild<Label *>();
            QVERIFY(label);
            QCOMPARE(label->text(), text);
            QCOMPARE(label->geometry(), QRect(20, 5, 180, 30));
            QCOMPARE(rowButton(table, row)->geometry(), QRect(QPoint(200, 5), buttonSize));
            auto *background = qobject_cast<ImageView *>(cell->backgroundView());
            QVERIFY(background);
            QCOMPARE(background->image().toImage(), Fenwold::Image::pixmapNamed(frame).toImage());
        };
        QVERIFY(!screen->searchButton()->backgroundImageForState(Button::Normal).isNull());
        QVERIFY(screen->searchButton()->backgroundImageForState(Button::Highlighted).isNull()); // none when pressed
        check(screen->histableView(), 0, u"车友0 京A0"_s, QSize(59, 26), u"cell_frame_top"_s);
        // Row 1 is the last of two and gets the closing frame; row 0 gets the top one.
        check(screen->histableView(), 1, u"车友1 京A1"_s, QSize(59, 26), u"cell_frame_bottom"_s);
        screen->searchField()->setText(u"京A5"_s);
        screen->pressSearchButton();
        QTRY_COMPARE(screen->searchData().size(), 1);
        // A lone row is both first and last, and the closing frame wins. Buttons in the search
        // list are 60 by 30, against 59 by 26 in the history.
        check(screen->searchableView(), 0, u"车友5 京A5"_s, QSize(60, 30), u"cell_frame_bottom"_s);
    }

    void historyPagesAndClearButton()
    {
        Stage stage;
        // An empty history on opening removes the clear button, since there is nothing to clear.
        stage.api.replyForCmd(u"pickMeUpList"_s, FakeReply::json(page(0, 1, 0, 0)));
        auto *screen = stage.open<PickMeUpViewController>(u"PickMeUpViewController"_s);
        QVERIFY(screen);
        const QJsonObject params = stage.sent(u"pickMeUpList"_s).first().params();
        QCOMPARE(params.value(u"pageNo"_s).toInt(), 0);
        QCOMPARE(params.value(u"onePageNum"_s).toInt(), 10);
        QCOMPARE(params.value(u"receivedUsreId"_s).toString(), u"100238"_s);
        QTRY_VERIFY(screen->rightBarButtonItems().isEmpty());

        // A later refresh with rows does not bring "清除记录" back; a second page is appended.
        stage.api.replyForCmd(u"pickMeUpList"_s, FakeReply::json(page(0, 2, 0, 10)));
        screen->egoRefreshTableHeaderDidTriggerRefresh(screen->header());
        QTRY_COMPARE(screen->mData().size(), 10);
        QVERIFY(screen->rightBarButtonItems().isEmpty());
        QCOMPARE(screen->footer2()->statusLabel()->text(), u"上拉加载更多内容"_s);
        stage.api.replyForCmd(u"pickMeUpList"_s, FakeReply::json(page(1, 2, 10, 3)));
        // The offset lies past the end of ten rows, so ending the drag there asks for the next
        // page.
        screen->histableView()->setContentOffset(QPointF(0, 1000));
        screen->scrollViewDidEndDragging(screen->histableView(), false);
        // The third request: opening the screen and the refresh sent the first two. Its page
        // number goes up to 1, and 3 rows join the 10 already there.
        QCOMPARE(stage.sent(u"pickMeUpList"_s, 3).last().params().value(u"pageNo"_s).toInt(), 1);
        QTRY_COMPARE(screen->mData().size(), 13);
        QCOMPARE(screen->footer2()->statusLabel()->text(), u"已加载全部内容"_s);

        // Past the last page nothing is sent.
        screen->scrollViewDidEndDragging(screen->histableView(), false);
        QTest::qWait(100);
        QCOMPARE(stage.api.requestsForCmd(u"pickMeUpList"_s).size(), 3);

        // A failure shows in the visible list's footer.
        stage.api.replyForCmd(u"pickMeUpList"_s, FakeReply::html(500));
        screen->egoRefreshTableHeaderDidTriggerRefresh(screen->header());
        QTRY_COMPARE(screen->footer2()->statusLabel()->text(), u"加载失败，请重试"_s);
        QVERIFY(!screen->isLoading());
    }

    // A drag past the end while a search page is still loading asks for nothing more, so the
    // page is not appended twice.
    void searchPagesLoadOneAtATime()
    {
        Stage stage;
        stage.api.replyForCmd(u"pickMeUpList"_s, FakeReply::json(page(0, 1, 0, 1)));
        stage.api.replyForCmd(u"searchUserOrVeh"_s, FakeReply::json(page(0, 3, 10, 10)));
        auto *screen = stage.open<PickMeUpViewController>(u"PickMeUpViewController"_s);
        QVERIFY(screen);
        QTRY_COMPARE(screen->mData().size(), 1);
        screen->searchField()->setText(u"车友"_s);
        screen->searchButton()->click();
        QTRY_COMPARE(screen->searchData().size(), 10);

        // The delay of 300 ms keeps this page under way while both drags below happen.
        stage.api.replyForCmd(u"searchUserOrVeh"_s, FakeReply::json(page(1, 3, 20, 10)).delayed(300));
        TableView *list = screen->searchableView();
        list->setContentOffset(QPointF(0, 1000));
        screen->scrollViewDidEndDragging(list, false);
        screen->scrollViewDidEndDragging(list, false);
        QTRY_COMPARE(screen->searchData().size(), 20);
        // Waits longer than the delay, so that a second request would have been answered and its
        // rows appended before the counts are checked.
        QTest::qWait(400);
        // One request for the first page and one for the second, although there were two drags.
        QCOMPARE(stage.api.requestsForCmd(u"searchUserOrVeh"_s).size(), 2);
        QCOMPARE(screen->searchData().size(), 20);
        // The second page holds rows 20 to 29, so the list ends with number 29; the same page
        // appended twice would give 30 entries.
        QCOMPARE(screen->searchData().last().realName, u"车友29"_s);

        // Once the page is in, the next drag loads the following one.
        stage.api.replyForCmd(u"searchUserOrVeh"_s, FakeReply::json(page(2, 3, 30, 2)));
        list->setContentOffset(QPointF(0, 2000));
        screen->scrollViewDidEndDragging(list, false);
        QTRY_COMPARE(screen->searchData().size(), 22);
        QCOMPARE(stage.api.requestsForCmd(u"searchUserOrVeh"_s).last().params().value(u"pageNo"_s).toInt(), 2);
    }

    void clearingEmptiesTheHistory()
    {
        Stage stage;
        stage.api.replyForCmd(u"pickMeUpList"_s, FakeReply::json(page(0, 1, 0, 4)));
        stage.api.replyForCmd(u"cleanPickMeUp"_s, FakeReply::json(QJsonObject{{"result", 0}, {"resultNote", "清除成功"}}));
        auto *screen = stage.open<PickMeUpViewController>(u"PickMeUpViewController"_s);
        QVERIFY(screen);
        QTRY_COMPARE(screen->mData().size(), 4);
        // With rows in the history the clear button exists, unlike in the test that opens on an
        // empty list.
        QVERIFY(screen->clearButton());
        screen->clearButton()->click();
        QCOMPARE(stage.sent(u"cleanPickMeUp"_s).first().params().value(u"receivedUsreId"_s).toString(), u"100238"_s);
        QTRY_VERIFY(screen->mData().isEmpty());
        // The footer repeats the server's own note, not a text fixed in the screen.
        QCOMPARE(screen->footer2()->statusLabel()->text(), u"清除成功"_s);
    }

    // Each row pairs a server reply with the one toast it should raise; an empty text means no
    // toast.
    void shakeDetailToasts_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("toast");
        auto detail = [](const QJsonObject &d) { return QJsonObject{{"result", 0}, {"detail", d}}; };
        QTest::newRow("vehicle without position") << detail({{"toLat", 0}}) << u"当前车辆暂无位置信息！"_s;
        // Texts that read as zero count as numbers, but a target at 0, 0 is taken as no usable
        // position and has a toast of its own.
        QTest::newRow("target at 0, 0") << detail({{"toLat", "0.0"}, {"toLon", "0"}})
                                        << u"您选择的车辆暂无位置信息，无法为您提供导航服务"_s;
        // Coordinates may come as numbers or as text, even mixed in one reply.
        QTest::newRow("target") << detail({{"fromLat", 39.9}, {"fromLon", "116.4"}, {"toLat", "39.99"},
                                           {"toLon", 116.48}})
                                << QString();
        // An array or object in place of a coordinate is handled like a missing one and must not
        // be read as 0.
        QTest::newRow("other types") << detail({{"toLat", QJsonArray{1}}, {"toLon", QJsonObject{}}})
                                     << u"当前车辆暂无位置信息！"_s;
        QTest::newRow("refused: the shared error toast")
            << QJsonObject{{"result", 2}, {"resultNote", u"记录已失效"_s}} << u"记录已失效"_s;
    }
    void shakeDetailToasts()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, toast);
        Stage stage;
        stage.api.replyForCmd(u"navigateDetail"_s, FakeReply::json(reply));
        auto *screen = stage.open<SharkeMessageDetailViewController>(u"SharkeMessageDetailViewController"_s,
                                                                     {{u"recdId"_s, u"R1"_s}});
        QVERIFY(screen);
        QCOMPARE(screen->title(), u"摇摇导航"_s);
        QCOMPARE(stage.sent(u"navigateDetail"_s).first().params().value(u"recdId"_s).toString(), u"R1"_s);
        // A toast that should not appear can't be awaited, so the test waits a set time. The exact
        // comparison below then also rules out a second toast.
        QTest::qWait(200);
        const QStringList toasts = stage.toasts();
        if (toast.isEmpty())
            QVERIFY(toasts.isEmpty());
        else
            QCOMPARE(toasts, QStringList{toast});
        // Even a valid target leaves the camera alone.
        QVERIFY(stage.map()->cameraCalls.isEmpty());

        // The notification carries another record id, and a screen that is already open must load
        // that record.
        NotificationCenter::defaultCenter().post(NotificationName::shake_risk_sucess, u"R2"_s);
        QCOMPARE(stage.sent(u"navigateDetail"_s, 2).last().params().value(u"recdId"_s).toString(), u"R2"_s);
    }

    // The view already lies under the navigation bar, or above a shown tab bar: the map fills it.
    void shakeDetailMapFillsTheView()
    {
        Stage stage;
        // The request is left unanswered, so the layout is checked without any detail having
        // arrived.
        stage.api.replyForCmd(u"navigateDetail"_s, FakeReply::silent());
        auto *screen = stage.open<SharkeMessageDetailViewController>(u"SharkeMessageDetailViewController"_s,
                                                                     {{u"recdId"_s, u"R1"_s}});
        QVERIFY(screen);
        QCOMPARE(screen->mapView()->geometry(), screen->view()->rect());

        // Declared after the Stage and therefore destroyed before it, together with the tab
        // arrangement under test.
        TabBarController tabs;
        auto *page = new SharkeMessageDetailViewController;
        tabs.setViewControllers({page});
        tabs.view()->resize(320, 568);
        // The page gets the 568 of the tab view less the bar. The map is compared with this
        // reduced view, so taking the bar off twice would be noticed.
        QCOMPARE(page->view()->height(), 568 - TabBarController::barHeight);
        QCOMPARE(page->mapView()->geometry(), page->view()->rect());
    }

    void onePointMapOpensWithItsCallout()
    {
        Stage stage;
        auto *screen = stage.open<PickMePoiViewController>(
            u"PickMePoiViewController"_s, {{u"address"_s, u"望京SOHO"_s}, {u"latitude"_s, 39.99}, {u"longitude"_s, 116.48}});
        QVERIFY(screen);
        QCOMPARE(screen->title(), u"我的位置"_s);
        QVERIFY(screen->annotation());
        QCOMPARE(screen->annotation()->title(), u"望京SOHO"_s);
        QCOMPARE(screen->annotation()->coordinate(), MapCoordinate(39.99, 116.48));
        // Selecting the annotation is what opens its callout. It must happen once, with the
        // annotation built from the arguments.
        QCOMPARE(stage.map()->selectCalls.size(), 1);
        QCOMPARE(stage.map()->selectCalls.first().data(), screen->annotation());
        // The visible region measures 1000 by 1000 metres around the point.
        QCOMPARE(stage.map()->lastRequestedRegion(),
                 MapRegion::withDistance(MapCoordinate(39.99, 116.48), 1000, 1000));
    }

    void screensAreRegistered_data()
    {
        QTest::addColumn<QString>("name");
        for (const char *name : {"MapViewController", "PickMeUpViewController", "SharkeMessageDetailViewController",
                                 "PickMePoiViewController"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void screensAreRegistered()
    {
        QFETCH(QString, name);
        Stage stage;
        // The screens send different commands on opening, so one default success reply serves them
        // all.
        stage.api.setDefaultReply(FakeReply::json(QJsonObject{{"result", 0}}));
        ViewController *screen = ScreenRegistry::create(name);
        // A placeholder could be shown just as well, so its type is ruled out before the screen is
        // opened.
        QVERIFY(!qobject_cast<PlaceholderViewController *>(screen));
        QVERIFY(stage.show(screen));
        QVERIFY(screen->isVisible());
    }
};

// The test class is declared in a source file, so the generated moc code has to be included after
// it; without it the meta-object definitions would be missing when linking.
VELMOR_TEST_MAIN(TestPickMeUp)
#include "tst_pick_me_up.moc"
