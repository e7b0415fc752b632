/*
 * Qt Test cases for the shake navigation screen, its map pins and callout card, the history
 * records and the shell's way into the screen. The screen cases build a Stage, which installs the
 * fakes before it creates the page by name and pushes it on a visible navigation stack. A case
 * then scripts replies per command, drives the page directly or through the fakes, waits until a
 * request has been received and its reply handled, and checks page state, recorded requests and
 * toasts. History tables, the stored navigation request, toasts and the user location feed outlive
 * a Stage, so they are cleared between cases.
 */
#include "AppRig.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "BaseViewController.h"
#include "Button.h"
#include "CoordinateConverter.h"
#include "DatabaseDelegate.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "FakeLocation.h"
#include "FakeMapView.h"
#include "FakeShakeSource.h"
#include "FenwoldImage.h"
#include "IdNameHistoryInfo.h"
#include "KZImageView.h"
#include "KVDLocationNavigation.h"
#include "Label.h"
#include "MapScaleView.h"
#include "MapUserLocationFeed.h"
#include "NavigationRequestStore.h"
#include "PublicVehicleAnnotation.h"
#include "PublicVehicleAnnotationView.h"
#include "RequestContext.h"
#include "RouteGuideViewController.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "ShakeNavigationViewController.h"
#include "ShakeVehicleCalloutAnnotationView.h"
#include "TestMain.h"
#include "Toast.h"

#include <QJsonArray>
#include <QPointer>
#include <QJsonObject>
#include <numbers>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;
using VelmorTest::toastTexts;

namespace {

// A WGS-84 position, as a position source delivers it. The map centre and the coordinates of a
// sent task are compared with its GCJ-02 form from userGcj(), while the geocoder is expected to be
// asked with this value itself.
const MapCoordinate kUserWgs(30.25, 120.15);
// The address the fake geocoder returns by default. It reaches the destination label and from
// there the address member of a sent task.
const QString kPlace = u"西湖大道1号"_s;

using Nav = ShakeNavigationViewController;

// The envelope of a successful reply: result 0 with the payload under detail. The failure cases
// build result 1 with a note instead, and expect the note's text as a toast.
QJsonObject ok(const QJsonObject &detail)
{
    return QJsonObject{{u"result"_s, 0}, {u"detail"_s, detail}};
}

// One row of a vehicle search. The id is derived from the plate, so 浙A1 gives V-浙A1, which the
// receiver of a task must repeat. The coordinates are JSON numbers here, but strings in
// publicVehicle().
QJsonObject searchItem(const QString &plate, double lat, double lon)
{
    return QJsonObject{{u"objId"_s, u"V-"_s + plate}, {u"lpno"_s, plate},     {u"userId"_s, u"U-9"_s},
                       {u"userName"_s, u"li"_s},    {u"idName"_s, u"小李"_s}, {u"mobile"_s, u"13912345678"_s},
                       {u"latitude"_s, lat},        {u"longitude"_s, lon},  {u"direction"_s, 90},
                       {u"onlineStatus"_s, 1},      {u"serviceTypeId"_s, u"200"_s}, {u"picture"_s, u"a.png"_s}};
}

// One row of the public vehicle list, with other keys than a search row: vehicleId and
// licensePlateNo in place of objId and lpno. The P- prefix and the user U-5 let a case tell
// whether a receiver came from a public pin or from a search, which gives V- and U-9.
QJsonObject publicVehicle(const QString &plate, const QString &lat, const QString &lon)
{
    return QJsonObject{{u"vehicleId"_s, u"P-"_s + plate}, {u"licensePlateNo"_s, plate}, {u"latitude"_s, lat},
                       {u"longitude"_s, lon},          {u"serviceType"_s, u"201"_s}, {u"userId"_s, u"U-5"_s}};
}

// The screen on a shown stack, the API on loopback, the recording map with the user's fix, the
// geocoder, the shake and sound fakes, the recording navigation and a manual clock.
struct Stage
{
    // Members are built in this order and destroyed in reverse. The fakes therefore exist before
    // the constructor body creates the page, and outlive the destructor body that deletes it.
    FakeClock clock;
    FakeApiServer api;
    // Supplies the signed-in user for the requests; U-1 is the sender id that a navigation task
    // must carry.
    ValueRequestContext context{[] {
        RequestContextValues v;
        v.userId = u"U-1"_s;
        v.appName = u"velmor"_s;
        return v;
    }()};
    // Needs context to be built already, and goes before it on destruction, so the scope does not
    // refer to a dead context.
    RequestContext::Scope scope{context};
    FakeMapView::Installation maps;
    FakePositionSource position;
    FakeReverseGeocoder geocoder;
    FakeSystemSound sound;
    FakeShakeSource shake;
    RecordingNavigation navigation;
    AppWindow window;
    // Plain pointers: nav is deleted by hand in the destructor, and page is pushed on it.
    BaseUINavigationController *nav = nullptr;
    Nav *page = nullptr;

    // With withFix false the page starts without a known user position, which leaves its first
    // centring waiting for a retry.
    explicit Stage(bool withFix = true)
    {
        api.useAsApi();
        // Centring on the user makes the page fetch public vehicles, so an empty list must be
        // ready before the page exists. Cases that need pins replace this reply afterwards.
        api.replyForCmd(u"findVehicleList"_s, FakeReply::json(ok({{u"vehicleList"_s, QJsonArray()}})));
        geocoder.places = {Placemark{kPlace, {}, {}, {}, {}, {}, {}, {}}};
        // The feed is a single instance shared by the whole process. A position left in it would
        // let a page built without a fix centre at once.
        MapUserLocationFeed::instance().clear();
        if (withFix)
            FakeMapView::simulateUserLocation(kUserWgs);
        nav = new BaseUINavigationController(new BaseViewController);
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        page = qobject_cast<Nav *>(ScreenRegistry::create(u"ShakeNavigationViewController"_s));
        nav->pushViewController(page, false);
        // Runs the event loop briefly so that work queued by showing and pushing the page is done
        // before the case starts.
        QTest::qWait(20);
    }
    ~Stage()
    {
        // The destructor body runs before the members are destroyed, so the screen goes while the
        // clock, server and other fakes it uses still exist. Deferred deletions are then carried
        // out before the feed is cleared.
        delete nav;
        flushDeletes();
        MapUserLocationFeed::instance().clear();
    }

    // The map recorded last. The cases read it before another screen is pushed, while the page's
    // own map is the latest.
    FakeMapView *map() const { return maps.last(); }
    MapCoordinate userGcj() const { return CoordinateConverter::wgs84ToGcj02(kUserWgs); }
    QStringList toasts() const { return toastTexts(page->view()); }
    // Counts what the server has received, not what the page has started. A check that nothing was
    // sent therefore waits a little before it counts.
    int count(const QString &cmd) const { return int(api.requestsForCmd(cmd).size()); }
    bool waitFor(const QString &cmd, int n) const
    {
        // The count rises as soon as the server sees the request, which is too early to check the
        // page. Waiting for the page's connection list to empty as well means the reply has been
        // dealt with. n is a total since the Stage was built or clearRequests() was called, so a
        // second search is awaited with 2.
        return QTest::qWaitFor([&] { return count(cmd) >= n && page->conectionArray().isEmpty(); }, 5000);
    }
    void setType(int row)
    {
        // The type button opens the list whose row is then tapped. Row 2 selects the search by
        // mobile number.
        page->btnAction(page->button(Nav::kTypeButtonTag));
        page->typeTable()->tapRowAtIndexPath(IndexPath(0, row));
    }
    // Types into the search field as the user would: editing clears the choice flags.
    void type(const QString &text)
    {
        // Called directly in place of a real focus change. Without it a vehicle chosen earlier
        // would still count as the choice for the new text.
        page->textFieldDidBeginEditing(page->searchField());
        page->searchField()->setText(text);
    }
    // Searches and takes the first result.
    void searchAndChoose(const QString &text, const QJsonObject &item)
    {
        api.replyForCmd(u"searchVehicle4trevlin4personal"_s,
                        FakeReply::json(ok({{u"objList"_s, QJsonArray{item}}})));
        type(text);
        page->btnAction(page->button(Nav::kSearchButtonTag));
        // The result row can be tapped once the reply has filled the table, hence the wait. The
        // total of 1 fits repeated use when the requests are cleared between rounds, as
        // historyReplacesAndReads does. A failed QVERIFY leaves this helper, not the calling case,
        // which goes on but is marked as failed.
        QVERIFY(waitFor(u"searchVehicle4trevlin4personal"_s, 1));
        page->searchTable()->tapRowAtIndexPath(IndexPath(0, 0));
    }
    void clearToasts()
    {
        // toasts() is compared as a whole list, so messages already checked must go before the
        // next step shows its own.
        for (Toast *t : Toast::visibleToasts())
            delete t;
        flushDeletes();
    }
};

QImage icon(const QString &name)
{
    // Both sides of an icon comparison are brought to one pixel format, because images with the
    // same look but different formats do not compare equal.
    return Fenwold::Image::imageNamed(name).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage shown(PublicVehicleAnnotationView *view)
{
    return view->imageView()->image().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Qt Test runs the private slots as cases. A slot ending in _data fills the rows for its namesake,
// and cleanup() runs after each row, when the case's Stage is already gone.
class TestShakeNavi : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // There is one history table for each way to search. Cases compare exact row counts, so a
        // row kept from an earlier case would break them.
        for (const QString &table : {u"lpno"_s, u"mobile"_s, u"idName"_s})
            DatabaseDelegate::clearTable(table);
        NavigationRequestStore::removeRequest();
        for (Toast *t : Toast::visibleToasts())
            delete t;
        flushDeletes();
    }

    // ---- pins

    void pinIcons_data()
    {
        // The service type picks the icon, with zayongche for an unknown one. The last row shows
        // that imageType 1 takes precedence: type 200 then gets bsk_common_map_car. The turns
        // column is false just for 204, whose pin stays upright whatever its direction.
        QTest::addColumn<QString>("serviceType");
        QTest::addColumn<int>("imageType");
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("turns");
        QTest::newRow("204 never turned") << u"204"_s << 0 << u"daijia"_s << false;
        QTest::newRow("500 carpool") << u"500"_s << 0 << u"pinche"_s << true;
        QTest::newRow("501 logistics") << u"501"_s << 0 << u"wuliu"_s << true;
        QTest::newRow("302 rescue") << u"302"_s << 0 << u"jiuyuanche"_s << true;
        QTest::newRow("unknown") << u"999"_s << 0 << u"zayongche"_s << true;
        QTest::newRow("imageType 1") << u"200"_s << 1 << u"bsk_common_map_car"_s << true;
    }

    void pinIcons()
    {
        QFETCH(QString, serviceType);
        QFETCH(int, imageType);
        QFETCH(QString, image);
        QFETCH(bool, turns);
        // Turning the pin image is animated, so the case drives time by hand instead of waiting
        // for it.
        FakeClock clock;
        FakeMapView::Installation maps;
        FakeMapView map;
        PublicVehicleAnnotationView *made = nullptr;
        struct Delegate : MapViewDelegate
        {
            // Points at the case's own variable, which is how the case gets hold of the view that
            // is created inside the map's callback.
            PublicVehicleAnnotationView **made;
            MapAnnotationView *mapViewViewForAnnotation(MapView *, MapAnnotation *a) override
            {
                *made = new PublicVehicleAnnotationView(a, u"vehicleAnnotation"_s);
                (*made)->setAnnotation(a); // as the screens do
                return *made;
            }
        } delegate;
        delegate.made = &made;
        map.setDelegate(&delegate);
        // Centred on the pin's coordinates, so the pin lies within the visible region when it is
        // added.
        map.setRegion(MapRegion(30.2, 120.1, 0.1, 0.1));

        PublicVehicle v;
        v.latitude = u"30.2"_s;
        v.longitude = u"120.1"_s;
        v.licensePlateNo = u"浙A1"_s;
        v.serviceType = serviceType;
        v.direction = u"270"_s;
        auto *pin = new PublicVehicleAnnotation(&map, &map);
        pin->setImageType(imageType);
        pin->setPublicVehicle(v); // not on the map yet: nothing turns
        QCOMPARE(pin->lastDirection(), 0.0f);
        map.addAnnotation(pin);
        QVERIFY(made);
        QCOMPARE(shown(made), icon(image));
        QCOMPARE(made->nameLabel()->text(), u"浙A1"_s); // no alias: the plate
        QVERIFY(!made->nameLabel()->isHidden());
        // The label lies inside the view (a child outside it is not drawn), the pin centred on the point.
        QVERIFY(made->rect().contains(made->nameLabel()->geometry()));
        QCOMPARE(QPointF(made->geometry().topLeft()) + QRectF(made->imageView()->geometry()).center(),
                 map.viewport().toPixel(MapProjection::pointForCoordinate(pin->coordinate())));

        // The same vehicle again, but now the pin is on the map, so this call is the one that
        // turns it.
        pin->setPublicVehicle(v);
        // Direction 270 is reached the short way round: 270 - 360 = -90 degrees, which is -pi/2 in
        // radians. A pin that does not turn stays at 0.
        const float expected = turns ? float(-std::numbers::pi / 2) : 0.0f;
        QVERIFY(qAbs(pin->lastDirection() - expected) < 1e-6);
        // lastDirection() holds the target angle at once, while the image gets there by animation.
        // After 400 ms of fake time the rotation must have arrived.
        clock.advance(400);
        QVERIFY(qAbs(made->imageView()->rotation() - expected) < 1e-6);

        // An alias wins over the plate; a vehicle without position leaves the pin; (0, 0) hides the label.
        v.idName = u"小王"_s;
        v.latitude.clear();
        pin->setPublicVehicle(v);
        QCOMPARE(made->nameLabel()->text(), u"小王"_s);
        QCOMPARE(pin->coordinate(), MapCoordinate(30.2, 120.1));
        pin->setCoordinate(MapCoordinate());
        // The same annotation is handed over again so that the view takes note of the changed
        // coordinate.
        made->setAnnotation(pin);
        QVERIFY(made->nameLabel()->isHidden());
        // delegate is declared after map and so is destroyed before it. The map must not keep a
        // pointer to it by then.
        map.setDelegate(nullptr);
    }

    void pinAngles_data()
    {
        // Angles below 180 degrees stay positive, and from 180 on 360 is subtracted: 180 becomes
        // -180 degrees, or -pi, and 270 becomes -90. Fractions are cut off, so 90.9 counts as 90.
        QTest::addColumn<QString>("direction");
        QTest::addColumn<double>("angle");
        QTest::newRow("0") << u"0"_s << 0.0;
        QTest::newRow("90") << u"90"_s << std::numbers::pi / 2;
        QTest::newRow("180 tips over") << u"180"_s << -std::numbers::pi;
        QTest::newRow("270") << u"270"_s << -std::numbers::pi / 2;
        QTest::newRow("whole degrees") << u"90.9"_s << std::numbers::pi / 2;
    }

    void pinAngles()
    {
        QFETCH(QString, direction);
        QFETCH(double, angle);
        QVERIFY(qAbs(PublicVehicleAnnotation::angleForDirection(direction) - angle) < 1e-6);
    }

    void calloutCard()
    {
        PublicVehicleCalloutAnnotation callout;
        PublicVehicle v;
        v.licensePlateNo = u"浙A1"_s;
        v.idName = u"小王"_s;
        v.logoPath = u"x.png"_s;
        callout.setPublicVehicle(v);
        ShakeVehicleCalloutAnnotationView card(&callout, u"vehicleCallAnnotation"_s);
        QCOMPARE(card.size(), QSize(200, 60));
        // The size is set on construction, but the labels and the logo are checked after the
        // annotation has been handed over.
        card.setAnnotation(&callout);
        QCOMPARE(card.lpno()->text(), u"车牌号: 浙A1"_s);
        QCOMPARE(card.detail()->text(), u"车辆别名: 小王"_s);
        QVERIFY(!card.iconImg()->image().isNull()); // the placeholder while the logo loads

        // A press on the card never reaches the map below it.
        struct PressCounter : QObject
        {
            // Qt passes a mouse press that a widget does not accept on to its parent. A filter on
            // the parent therefore sees the press just when the card lets it through.
            int presses = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                presses += event->type() == QEvent::MouseButtonPress;
                // False lets the event continue, so the filter counts without changing what
                // happens.
                return false;
            }
        } counter;
        QWidget map;
        map.resize(320, 200);
        // Done before map.show(), which shows the child together with its parent. The click at
        // (100, 40) then falls inside the 200 by 60 card.
        card.setParent(&map);
        map.installEventFilter(&counter);
        map.show();
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 40));
        QCOMPARE(counter.presses, 0);
        // The card lives on the stack and is declared before map, so map is destroyed first and
        // would delete a card that is still its child. Taking it out of the parent prevents a
        // double destruction.
        card.setParent(nullptr);
    }

    // ---- history records

    void historyRecord()
    {
        // The attributes mix the ways a value can lack text: a null variant for mobilePhone, an
        // empty string for idName, a number for direction, and no key at all for speed and userId.
        const IdNameHistoryInfo info = IdNameHistoryInfo::initWithAttributes(
            {{u"licensePlateNo"_s, u"浙A1"_s}, {u"mobilePhone"_s, QVariant()}, {u"idName"_s, u""_s},
             {u"direction"_s, 90}, {u"vehicleId"_s, u"V1"_s}});
        QCOMPARE(info.lpno, u"浙A1"_s);
        QCOMPARE(info.objId, u"V1"_s);
        // These fields must come out as empty strings that are not null. The number 90 is not
        // turned into the text "90", as a direction is taken over from a string.
        for (const QString &empty : {info.mobile, info.idName, info.direction, info.speed, info.userId})
            QVERIFY(!empty.isNull() && empty.isEmpty());
    }

    // ---- the screen

    void loadsAndCentres()
    {
        Stage stage;
        Nav *page = stage.page;
        QCOMPARE(page->title(), u"摇摇导航"_s);
        QCOMPARE(page->sendButton()->currentTitle(), u"发送"_s);
        QCOMPARE(page->searchField()->placeholderText(), u"请输入车牌号"_s);
        // 1 once the page has centred on the user, 0 while it still waits for a position.
        QCOMPARE(page->changeFlag(), 1);
        QCOMPARE(stage.map()->lastRequestedRegion().center, stage.userGcj());
        // The address arrives from the geocoder after the page is shown, so the label is waited
        // for.
        QVERIFY(QTest::qWaitFor([&] { return page->destinationLabel()->text() == kPlace; }, 2000));
        QVERIFY(!stage.geocoder.requests.isEmpty());
        // The lookup is asked in WGS-84 although the map is centred in GCJ-02. The tolerance
        // leaves room for a conversion there and back.
        QVERIFY(qAbs(stage.geocoder.requests.last().latitude - kUserWgs.latitude) < 1e-6);
        QVERIFY(page->button(Nav::kNavigateButtonTag)->isHidden());
        auto *scale = stage.map()->findChild<MapScaleView *>();
        QVERIFY(scale);
        double width = 0;
        // The bar's length in metres is the return value, and its width on screen is written
        // through the pointer. The width must fit the fixed maximum.
        QVERIFY(scale->barMeters(&width) > 0);
        QVERIFY(width > 0 && width <= MapScaleView::kMaxBarWidth);
        // The map ends at the bottom of the screen's view, the scale bar inside it.
        QCOMPARE(stage.map()->geometry().bottom() + 1, page->view()->height());
        QVERIFY(stage.map()->rect().contains(scale->geometry()));

        // The type list: its rows, and a row's choice.
        page->btnAction(page->button(Nav::kTypeButtonTag));
        QVERIFY(!page->typeTable()->isHidden());
        QCOMPARE(page->typeTable()->numberOfRowsInSection(0), 3);
        stage.setType(2);
        QCOMPARE(page->searchType(), Nav::kMobile);
        QCOMPARE(page->searchField()->placeholderText(), u"请输入手机号"_s);
        QVERIFY(page->typeTable()->isHidden());
    }

    void scaleLengths()
    {
        // Lengths are rounded down to a round number: 730 gives 500, and 1999 gives 1000 rather
        // than the nearer 2000. Rounding down keeps the bar from growing past the space it was
        // measured for. The smallest result is 1, even for 0.2.
        QCOMPARE(MapScaleView::roundLength(730), 500.0);
        QCOMPARE(MapScaleView::roundLength(1999), 1000.0);
        QCOMPARE(MapScaleView::roundLength(0.2), 1.0);
        // The text changes unit with the length: 500 stays in metres, 2000 is written as 2
        // kilometres.
        QCOMPARE(MapScaleView::lengthText(500), u"500米"_s);
        QCOMPARE(MapScaleView::lengthText(2000), u"2公里"_s);
    }

    void centringWaitsForAFix()
    {
        Stage stage(false);
        // Without a position the page does not give up but schedules another try, which runs on
        // the fake clock.
        QCOMPARE(stage.page->changeFlag(), 0);
        QVERIFY(stage.page->isCentringScheduled());
        stage.clock.advance(Nav::kCentringRetryMsec);
        QVERIFY(stage.page->isCentringScheduled()); // still no fix
        // The position comes after one fruitless retry. The run that was scheduled again picks it
        // up when the next interval has passed.
        FakeMapView::simulateUserLocation(kUserWgs);
        stage.clock.advance(Nav::kCentringRetryMsec);
        QCOMPARE(stage.page->changeFlag(), 1);

        // The back button cancels a scheduled run.
        MapUserLocationFeed::instance().clear();
        // With the feed emptied this call has no position to centre on, so it schedules a run and
        // gives the back button something to cancel.
        stage.page->showUserLocationInCenter();
        QVERIFY(stage.page->isCentringScheduled());
        stage.page->leftBarItemClick();
        QVERIFY(!stage.page->isCentringScheduled());
    }

    void sendChecksInOrder()
    {
        Stage stage;
        Nav *page = stage.page;
        // The checks run in the order destination, search text, chosen vehicle. Each step below
        // satisfies one more of them, so the toast shows which check comes next. The label is
        // emptied here because the geocoder may have filled it.
        page->destinationLabel()->setText(QString());
        stage.shake.shake();
        QCOMPARE(stage.toasts(), QStringList{u"请输入导航目的地"_s});
        // The sound belongs to the gesture itself and plays even when a check then refuses to
        // send.
        QCOMPARE(stage.sound.sounds, QStringList{u"shake.wav"_s});
        stage.clearToasts();

        page->destinationLabel()->setText(kPlace);
        stage.shake.shake();
        QCOMPARE(stage.toasts(), QStringList{u"请输入车牌号"_s});
        stage.clearToasts();

        stage.type(u"浙A1"_s);
        stage.shake.shake();
        QCOMPARE(stage.toasts(), QStringList{u"亲，摇一摇或发送之前请先戳下搜索按钮哦 ！"_s});
        // Three shakes so far, three sounds. The button press further down must leave the number
        // at 3.
        QCOMPARE(stage.sound.sounds.size(), 3);
        stage.clearToasts();

        // "发送" runs the same checks without the sound.
        QTest::mouseClick(page->sendButton(), Qt::LeftButton);
        QCOMPARE(stage.toasts(), QStringList{u"亲，摇一摇或发送之前请先戳下搜索按钮哦 ！"_s});
        QCOMPARE(stage.sound.sounds.size(), 3);
        QCOMPARE(stage.count(u"startVehicleNavigateTask"_s), 0);
    }

    // A search answered but no row taken: the vehicle chosen before the new search text gets no
    // task, nor does anyone else.
    void searchWithoutAChoiceSendsNothing()
    {
        Stage stage;
        stage.searchAndChoose(u"浙A1"_s, searchItem(u"浙A1"_s, 30.3, 120.2));
        stage.api.replyForCmd(u"searchVehicle4trevlin4personal"_s,
                              FakeReply::json(ok({{u"objList"_s, QJsonArray{searchItem(u"浙B2"_s, 30.1, 120.1)}}})));
        stage.type(u"浙B2"_s);
        stage.page->btnAction(stage.page->button(Nav::kSearchButtonTag));
        // The total is 2 because searchAndChoose() has already made one search.
        QVERIFY(stage.waitFor(u"searchVehicle4trevlin4personal"_s, 2));
        // The new search counts as made, so the refusal below is due to the missing choice,
        // although the message is the same as for a missing search.
        QVERIFY(QTest::qWaitFor([&] { return stage.page->isCallSearch(); }, 2000));
        stage.clearToasts();
        stage.page->sendNav();
        QCOMPARE(stage.toasts(), QStringList{u"亲，摇一摇或发送之前请先戳下搜索按钮哦 ！"_s});
        // Gives a task sent by mistake time to reach the server before the count is read.
        QTest::qWait(100);
        QCOMPARE(stage.count(u"startVehicleNavigateTask"_s), 0);
    }

    void mobileChecks_data()
    {
        // A number passes with 11 digits and an accepted second digit: 12912345678 has the right
        // length but is refused for its 2. The valid row has no toast text, which mobileChecks
        // takes as the sign to expect a request.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("toast");
        QTest::newRow("empty") << u""_s << u"请输入手机号"_s;
        QTest::newRow("10 digits") << u"1391234567"_s << u"请输入正确手机号"_s;
        QTest::newRow("12 digits") << u"139123456789"_s << u"请输入正确手机号"_s;
        QTest::newRow("second digit 2") << u"12912345678"_s << u"请输入正确手机号"_s;
        QTest::newRow("valid") << u"13912345678"_s << QString();
    }

    void mobileChecks()
    {
        QFETCH(QString, text);
        QFETCH(QString, toast);
        Stage stage;
        stage.api.replyForCmd(u"searchVehicle4trevlin4personal"_s, FakeReply::json(ok({{u"objList"_s, QJsonArray()}})));
        stage.setType(2);
        stage.type(text);
        stage.page->btnAction(stage.page->button(Nav::kSearchButtonTag));
        if (!toast.isEmpty()) {
            QCOMPARE(stage.toasts(), QStringList{toast});
            // A refused number must cause no request, so a short wait comes before the count.
            QTest::qWait(50);
            QCOMPARE(stage.count(u"searchVehicle4trevlin4personal"_s), 0);
            return;
        }
        QVERIFY(stage.waitFor(u"searchVehicle4trevlin4personal"_s, 1));
        const QJsonObject params = stage.api.requestsForCmd(u"searchVehicle4trevlin4personal"_s).first().params();
        // The request names the three search fields, with the unused ones empty. Comparing whole
        // objects also catches an additional member. The outer parentheses keep the commas inside
        // the braces from being read as macro arguments.
        QCOMPARE(params, (QJsonObject{{u"lpno"_s, u""_s}, {u"mobile"_s, text}, {u"idName"_s, u""_s},
                                      {u"mapType"_s, u"google"_s}, {u"unpublicFlag"_s, u"1"_s}}));
        // Nothing found still counts as a search.
        QVERIFY(QTest::qWaitFor([&] { return stage.toasts().contains(u"很抱歉，没有搜索到相关车辆"_s); }, 2000));
        QVERIFY(stage.page->searchTable()->isHidden());
        QVERIFY(stage.page->isCallSearch());
    }

    void searchChooseSendAndGuide()
    {
        Stage stage;
        Nav *page = stage.page;
        stage.setType(2);
        stage.searchAndChoose(u"13912345678"_s, searchItem(u"浙A1"_s, 30.3, 120.2));
        // Choosing a result switches the search from mobile number back to plate and puts the
        // vehicle's plate in the field in place of the number that was typed.
        QCOMPARE(page->searchType(), Nav::kPlate);
        QCOMPARE(page->searchField()->text(), u"浙A1"_s);
        QCOMPARE(page->curAnnotation(), page->vehicleAnnotation());
        QVERIFY(stage.map()->annotations().contains(page->vehicleAnnotation()));
        // The coordinates of a search row are used for the pin as they are, without conversion.
        QCOMPARE(page->vehicleAnnotation()->coordinate(), MapCoordinate(30.3, 120.2));

        stage.api.replyForCmd(u"startVehicleNavigateTask"_s, FakeReply::json(ok({{u"taskId"_s, u"T-42"_s}})));
        // The gesture reports a second shake while the task is on its way: one task, one guidance.
        stage.shake.shake();
        stage.shake.shake();
        QVERIFY(QTest::qWaitFor([&] { return stage.nav->topViewController() != page; }, 5000));
        // Leaves time for a second task or a second guidance screen to appear, so that the counts
        // below can rule them out.
        QTest::qWait(200);
        QCOMPARE(stage.count(u"startVehicleNavigateTask"_s), 1);
        // The root controller, the page and one guidance screen.
        QCOMPARE(stage.nav->viewControllers().size(), 3);
        const RecordedRequest sent = stage.api.requestsForCmd(u"startVehicleNavigateTask"_s).first();
        QVERIFY(sent.auth().isUndefined());
        const QJsonObject params = sent.params();
        const QJsonObject sender = params.value(u"sender"_s).toObject();
        const MapCoordinate user = stage.userGcj();
        // The user's own position is sent as text with enough digits to read back as the identical
        // double, and without an exponent. A point picked on the map is sent with six decimals
        // instead, as mapSelectSendsChosenPoint checks.
        QCOMPARE(sender.value(u"longitude"_s).toString().toDouble(), user.longitude);
        QCOMPARE(sender.value(u"latitude"_s).toString().toDouble(), user.latitude);
        QVERIFY(!sender.value(u"latitude"_s).toString().contains(u'e'));
        QCOMPARE(sender.value(u"userId"_s).toString(), u"U-1"_s);
        QCOMPARE(sender.value(u"vehicleType"_s).toString(), u"-1"_s);
        QCOMPARE(params.value(u"receiver"_s).toObject(),
                 (QJsonObject{{u"userId"_s, u"U-9"_s}, {u"vehicleId"_s, u"V-浙A1"_s}, {u"vehicleType"_s, u"1"_s}}));
        QCOMPARE(params.value(u"address"_s).toString(), kPlace);

        // The guidance of the new task; the found vehicle is in the plate history.
        auto *guide = qobject_cast<RouteGuideViewController *>(stage.nav->topViewController());
        QVERIFY(guide);
        QCOMPARE(guide->taskId(), u"T-42"_s);
        // Guidance starts from the vehicle's position after it has passed through float. 30.3f is
        // about 30.29999924, some 8e-7 away from 30.3, so an expectation built from the plain
        // double would miss the 1e-9 tolerance.
        const MapCoordinate start = CoordinateConverter::wgs84ToBd09(MapCoordinate(double(30.3f), double(120.2f)));
        QVERIFY(qAbs(guide->startCoordinate().latitude - start.latitude) < 1e-9);
        // Both shakes were heard, although they led to a single task.
        QCOMPARE(stage.sound.sounds.size(), 2);
        const QList<QVariantMap> rows = DatabaseDelegate::getHistoryList(u"lpno"_s);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"licensePlateNo"_s).toString(), u"浙A1"_s);
        QVERIFY(!rows.first().contains(u"serviceType"_s));
        // The vehicle was searched by mobile number, but choosing it set the type back to plate,
        // and the row goes to the table of the type in force when the task is sent.
        QVERIFY(DatabaseDelegate::getHistoryList(u"mobile"_s).isEmpty());
    }

    void historyReplacesAndReads()
    {
        Stage stage;
        Nav *page = stage.page;
        stage.api.replyForCmd(u"startVehicleNavigateTask"_s, FakeReply::json(ok({{u"taskId"_s, u"T-1"_s}})));
        // The first plate comes back in the third round, to show that a repeated vehicle replaces
        // its older row and moves to the end.
        for (const QString &plate : {u"浙A1"_s, u"浙B2"_s, u"浙A1"_s}) {
            stage.searchAndChoose(plate, searchItem(plate, 30.3, 120.2));
            page->sendNav();
            QVERIFY(QTest::qWaitFor([&] { return stage.nav->topViewController() != page; }, 5000));
            // Returns to the page so that the next round can again wait for the top controller to
            // change.
            stage.nav->popViewController(false);
            flushDeletes();
            // Starts the counts afresh, since searchAndChoose() waits for a total of 1 in each
            // round.
            stage.api.clearRequests();
        }
        // One row for 浙A1, now after 浙B2; the history list shows the plates in that order.
        page->btnAction(page->button(Nav::kHistoryButtonTag));
        QVERIFY(!page->historyTable()->isHidden());
        QCOMPARE(page->historyArray().size(), 2);
        QCOMPARE(page->historyArray().at(0).lpno, u"浙B2"_s);
        QCOMPARE(page->historyArray().at(1).lpno, u"浙A1"_s);
        QCOMPARE(page->historyArray().at(1).speed, u""_s);

        // A history row brings the vehicle back (without service type) and counts as a choice.
        stage.type(u"x"_s);
        // Row 1 is 浙A1. The text typed just before has dropped the last choice, so what is checked
        // below comes from the history row.
        page->historyTable()->tapRowAtIndexPath(IndexPath(0, 1));
        QVERIFY(page->isHistotyData());
        QCOMPARE(page->searchField()->text(), u"浙A1"_s);
        QCOMPARE(page->curAnnotation()->publicVehicle().vehicleId, u"V-浙A1"_s);
        QVERIFY(page->curAnnotation()->publicVehicle().serviceType.isEmpty());
    }

    void fetchRules()
    {
        Stage stage;
        Nav *page = stage.page;
        FakeMapView *map = stage.map();
        QVERIFY(stage.waitFor(u"findVehicleList"_s, 1)); // the first centring
        const QJsonObject params = stage.api.requestsForCmd(u"findVehicleList"_s).first().params();
        QCOMPARE(params.value(u"pageNo"_s).toString(), u"0"_s);
        QCOMPARE(params.value(u"onePageNum"_s).toString(), u"20"_s);
        QVERIFY(!params.contains(u"serviceType"_s));
        const QString left = params.value(u"leftLongitude"_s).toString();
        // The coordinates are sent in the "%f" form with six decimals: formatting the parsed
        // number again must give the same text.
        QCOMPARE(left, QString::asprintf("%f", left.toDouble()));
        // left stands for the south-west corner and right for the north-east one, so both left
        // values must be the smaller.
        QVERIFY(left.toDouble() < params.value(u"rightLongitude"_s).toString().toDouble());
        QVERIFY(params.value(u"leftLatitude"_s).toString().toDouble()
                < params.value(u"rightLatitude"_s).toString().toDouble());

        // Public pins arrive; a chosen vehicle's move does not fetch, the next does and its reply
        // removes the chosen pin while the choice stays.
        stage.api.replyForCmd(u"findVehicleList"_s,
                              FakeReply::json(ok({{u"vehicleList"_s, QJsonArray{publicVehicle(u"浙C3"_s, u"30.301"_s, u"120.201"_s)}}})));
        map->simulateUserRegionChange(MapRegion(30.26, 120.16, 0.02, 0.02));
        QVERIFY(stage.waitFor(u"findVehicleList"_s, 2));
        // The list reply has put one public pin in the array. The search below takes that pin off
        // the map but leaves it in the array.
        QCOMPARE(page->carAnnotationArray().size(), 1);
        stage.searchAndChoose(u"浙A1"_s, searchItem(u"浙A1"_s, 30.3, 120.2));
        QVERIFY(!map->annotations().contains(page->carAnnotationArray().first()));
        QTest::qWait(50);
        QCOMPARE(stage.count(u"findVehicleList"_s), 2);
        // The skipped fetch has been used up, and the page is ready to fetch on the next move.
        QVERIFY(page->isGetCarReq());
        map->simulateUserRegionChange(MapRegion(30.3, 120.2, 0.02, 0.02));
        QVERIFY(stage.waitFor(u"findVehicleList"_s, 3));
        QVERIFY(!map->annotations().contains(page->vehicleAnnotation()));
        QCOMPARE(page->curAnnotation(), page->vehicleAnnotation());

        // A tapped pin: its callout above it, the navigate button; no fetch while it shows.
        PublicVehicleAnnotation *pin = page->carAnnotationArray().first();
        QVERIFY(map->simulateTapAnnotation(pin));
        QVERIFY(page->isSelectMapAnn());
        QCOMPARE(page->curAnnotation(), pin);
        QCOMPARE(page->searchField()->text(), u"浙C3"_s);
        QVERIFY(pin->calloutAnnotation());
        QVERIFY(map->annotations().contains(pin->calloutAnnotation()));
        MapAnnotationView *card = map->viewForAnnotation(pin->calloutAnnotation());
        QVERIFY(qobject_cast<ShakeVehicleCalloutAnnotationView *>(card));
        // The vertical axis of a view grows downwards, so -90 lifts the card above the pin.
        QCOMPARE(card->centerOffset(), QPointF(0, -90));
        QVERIFY(!page->button(Nav::kNavigateButtonTag)->isHidden());
        map->simulateUserRegionChange(MapRegion(30.302, 120.202, 0.02, 0.02));
        // The move happened while the callout shows, so the total must still be 3 after a short
        // wait.
        QTest::qWait(50);
        QCOMPARE(stage.count(u"findVehicleList"_s), 3);

        // The navigate button: the user to the pin, both in WGS-84.
        page->btnAction(page->button(Nav::kNavigateButtonTag));
        QCOMPARE(stage.navigation.handOffs.size(), 1);
        QCOMPARE(stage.navigation.handOffs.first().nameFrom, u"我的位置"_s);
        QCOMPARE(stage.navigation.handOffs.first().nameTo, u"车辆位置"_s);
        // The list gives the pin's position in GCJ-02, the system the map uses, so the expected
        // target is its conversion.
        const MapCoordinate to = CoordinateConverter::gcj02ToWgs84(MapCoordinate(30.301, 120.201));
        QVERIFY(qAbs(stage.navigation.handOffs.first().to.latitude - to.latitude) < 1e-9);

        // Released: the callout goes with the button, and moves fetch again.
        page->mapViewDidDeselectAnnotationView(map, map->viewForAnnotation(pin));
        QVERIFY(!page->isShowCallOut());
        QVERIFY(!pin->calloutAnnotation());
        QVERIFY(page->button(Nav::kNavigateButtonTag)->isHidden());
        map->simulateUserRegionChange(MapRegion(30.28, 120.18, 0.02, 0.02));
        QVERIFY(stage.waitFor(u"findVehicleList"_s, 4));

        // A failed fetch clears the pins.
        stage.api.replyForCmd(u"findVehicleList"_s, FakeReply::json(QJsonObject{{u"result"_s, 1}, {u"note"_s, u"忙"_s}}));
        map->simulateUserRegionChange(MapRegion(30.29, 120.19, 0.02, 0.02));
        QVERIFY(stage.waitFor(u"findVehicleList"_s, 5));
        // After result 1 the old pins are not kept, and the server's note is shown to the user.
        QVERIFY(page->carAnnotationArray().isEmpty());
        QVERIFY(stage.toasts().contains(u"忙"_s));
    }

    // Editing the search text or changing its type stops a task to the tapped pin, not the
    // navigation to it while its callout shows.
    void navigateAfterEditingGoesToThePin()
    {
        Stage stage;
        Nav *page = stage.page;
        QVERIFY(stage.waitFor(u"findVehicleList"_s, 1));
        stage.api.replyForCmd(u"findVehicleList"_s,
                              FakeReply::json(ok({{u"vehicleList"_s, QJsonArray{publicVehicle(u"浙C3"_s, u"30.301"_s, u"120.201"_s)}}})));
        stage.map()->simulateUserRegionChange(MapRegion(30.26, 120.16, 0.02, 0.02));
        QVERIFY(stage.waitFor(u"findVehicleList"_s, 2));
        QVERIFY(stage.map()->simulateTapAnnotation(page->carAnnotationArray().first()));
        stage.type(u"浙C"_s);
        stage.setType(1);
        // The receiver of a task and the selected pin are kept apart. Editing drops the receiver,
        // while the navigate button goes on using the pin.
        QVERIFY(!page->receiver());
        QVERIFY(!page->button(Nav::kNavigateButtonTag)->isHidden());

        page->btnAction(page->button(Nav::kNavigateButtonTag));
        QCOMPARE(stage.toasts(), QStringList());
        QCOMPARE(stage.navigation.handOffs.size(), 1);
        const MapCoordinate to = CoordinateConverter::gcj02ToWgs84(MapCoordinate(30.301, 120.201));
        QVERIFY(qAbs(stage.navigation.handOffs.first().to.latitude - to.latitude) < 1e-9);
        QVERIFY(qAbs(stage.navigation.handOffs.first().to.longitude - to.longitude) < 1e-9);
    }

    void navigateWithoutPosition()
    {
        Stage stage;
        // Latitude and longitude 0 stand for a vehicle without a position: it can be chosen, but
        // navigation to it is refused with a toast.
        stage.searchAndChoose(u"浙A1"_s, searchItem(u"浙A1"_s, 0, 0));
        stage.page->btnAction(stage.page->button(Nav::kNavigateButtonTag));
        QCOMPARE(stage.toasts(), QStringList{u"您选择的车辆暂无位置信息，无法为您提供导航服务"_s});
        QVERIFY(stage.navigation.handOffs.isEmpty());
    }

    void mapSelectSendsChosenPoint()
    {
        Stage stage;
        Nav *page = stage.page;
        FakeMapView *map = stage.map();
        QVERIFY(stage.waitFor(u"findVehicleList"_s, 1));
        Button *select = page->button(Nav::kMapSelectButtonTag);
        page->btnAction(select);
        QVERIFY(page->isMapSelectMode());
        QVERIFY(!page->crosshair()->isHidden());

        // Taken after map selection has started, so the difference counts the lookups of the two
        // moves alone.
        const int lookups = int(stage.geocoder.requests.size());
        stage.geocoder.places = {Placemark{u"湖滨路"_s, {}, {}, {}, {}, {}, {}, {}}};
        map->simulateUserRegionChange(MapRegion(30.2612, 120.1634, 0.02, 0.02));
        map->simulateUserRegionChange(MapRegion(30.2712, 120.1734, 0.02, 0.02));
        QCOMPARE(int(stage.geocoder.requests.size()), lookups + 2);
        QVERIFY(!stage.geocoder.cancelled.isEmpty()); // the first lookup gave way
        QVERIFY(QTest::qWaitFor([&] { return page->destinationLabel()->text() == u"湖滨路"_s; }, 2000));
        QTest::qWait(50);
        // While a point is being picked, moves look up an address instead of fetching vehicles, so
        // the first fetch stays the only one.
        QCOMPARE(stage.count(u"findVehicleList"_s), 1);
        // Read before the mode is left, to be compared with what the task sends later.
        const MapCoordinate chosen = page->selectedcoor();

        // Left again: the chosen point is still the one sent, as "%f".
        page->btnAction(select);
        QVERIFY(!page->isMapSelectMode());
        stage.api.replyForCmd(u"startVehicleNavigateTask"_s, FakeReply::json(ok({{u"taskId"_s, u"T-3"_s}})));
        // The row has no objId and no coordinates, so the receiver can be built from the user id
        // alone.
        stage.searchAndChoose(u"浙A1"_s, QJsonObject{{u"lpno"_s, u"浙A1"_s}, {u"userId"_s, u"U-9"_s}});
        page->sendNav();
        QVERIFY(stage.waitFor(u"startVehicleNavigateTask"_s, 1));
        const QJsonObject params = stage.api.requestsForCmd(u"startVehicleNavigateTask"_s).first().params();
        const QJsonObject sender = params.value(u"sender"_s).toObject();
        QCOMPARE(sender.value(u"longitude"_s).toString(), QString::asprintf("%f", chosen.longitude));
        QCOMPARE(sender.value(u"latitude"_s).toString(), QString::asprintf("%f", chosen.latitude));
        QCOMPARE(params.value(u"address"_s).toString(), u"湖滨路"_s);
        // A vehicle without id: the member is left out.
        QVERIFY(!params.value(u"receiver"_s).toObject().contains(u"vehicleId"_s));

        // The location button makes the user's position the destination: its address and its
        // point are sent, not the point picked before.
        QVERIFY(QTest::qWaitFor([&] { return stage.nav->topViewController() != page; }, 5000));
        // Guidance now covers the page, but the page is still on the stack and its methods can be
        // called directly.
        stage.geocoder.places = {Placemark{kPlace, {}, {}, {}, {}, {}, {}, {}}};
        page->btnAction(page->button(Nav::kLocationButtonTag));
        QVERIFY(QTest::qWaitFor([&] { return page->destinationLabel()->text() == kPlace; }, 2000));
        page->sendNav();
        QVERIFY(stage.waitFor(u"startVehicleNavigateTask"_s, 2));
        // Index 1 is the second task, as the requests have not been cleared since the first.
        const QJsonObject again = stage.api.requestsForCmd(u"startVehicleNavigateTask"_s).at(1).params();
        const QJsonObject user = again.value(u"sender"_s).toObject();
        QCOMPARE(user.value(u"longitude"_s).toString().toDouble(), stage.userGcj().longitude);
        QCOMPARE(user.value(u"latitude"_s).toString().toDouble(), stage.userGcj().latitude);
        QCOMPARE(again.value(u"address"_s).toString(), kPlace);
    }

    // A vehicle picked from the public pins stays the receiver when the pins are replaced: the
    // task names it, route guidance shows it and the history keeps it.
    void pickedPinOutlivesThePins()
    {
        Stage stage;
        Nav *page = stage.page;
        FakeMapView *map = stage.map();
        QVERIFY(stage.waitFor(u"findVehicleList"_s, 1));
        // The shake below is refused while the destination is empty, so the geocoder's answer must
        // have arrived.
        QTRY_VERIFY(!page->destinationLabel()->text().isEmpty());
        QJsonObject picked = publicVehicle(u"浙C3"_s, u"30.301"_s, u"120.201"_s);
        picked.insert(u"mobilePhone"_s, u"13800001111"_s);
        stage.api.replyForCmd(u"findVehicleList"_s, FakeReply::json(ok({{u"vehicleList"_s, QJsonArray{picked}}})));
        map->simulateUserRegionChange(MapRegion(30.26, 120.16, 0.02, 0.02));
        QVERIFY(stage.waitFor(u"findVehicleList"_s, 2));
        // A QPointer turns null when its object is deleted, which lets the case prove later that
        // the pin is really gone.
        QPointer<PublicVehicleAnnotation> pin = page->carAnnotationArray().first();
        QVERIFY(map->simulateTapAnnotation(pin));
        // Moves do not fetch while a callout shows. Without this release the move below would not
        // replace the pins.
        page->mapViewDidDeselectAnnotationView(map, map->viewForAnnotation(pin));

        // The map moves: the next pins replace the tapped one.
        stage.api.replyForCmd(u"findVehicleList"_s, FakeReply::json(ok({{u"vehicleList"_s, QJsonArray()}})));
        map->simulateUserRegionChange(MapRegion(30.28, 120.18, 0.02, 0.02));
        QVERIFY(stage.waitFor(u"findVehicleList"_s, 3));
        // Carries out deferred deletions, so that the check of pin does not depend on when the
        // event loop would get to them.
        flushDeletes();
        QVERIFY(!pin);

        stage.api.replyForCmd(u"startVehicleNavigateTask"_s, FakeReply::json(ok({{u"taskId"_s, u"T-7"_s}})));
        stage.shake.shake();
        QVERIFY(QTest::qWaitFor([&] { return stage.nav->topViewController() != page; }, 5000));
        const QJsonObject receiver =
            stage.api.requestsForCmd(u"startVehicleNavigateTask"_s).first().params().value(u"receiver"_s).toObject();
        // The pin no longer exists at this point, so the ids must come from vehicle data the page
        // keeps for itself.
        QCOMPARE(receiver.value(u"userId"_s).toString(), u"U-5"_s);
        QCOMPARE(receiver.value(u"vehicleId"_s).toString(), u"P-浙C3"_s);
        auto *guide = qobject_cast<RouteGuideViewController *>(stage.nav->topViewController());
        QVERIFY(guide);
        QVERIFY(guide->vehicle());
        QCOMPARE(guide->vehicle()->licensePlateNo, u"浙C3"_s);
        const QList<QVariantMap> rows = DatabaseDelegate::getHistoryList(u"lpno"_s);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(u"licensePlateNo"_s).toString(), u"浙C3"_s);

        // Typing in the field drops the choice.
        stage.nav->popViewController(false);
        // The choice lasts through the sent task and the return from guidance. It ends when the
        // text is edited.
        stage.type(u"浙C"_s);
        QVERIFY(!page->receiver());
    }

    void failedSendStays()
    {
        Stage stage;
        stage.searchAndChoose(u"浙A1"_s, searchItem(u"浙A1"_s, 30.3, 120.2));
        stage.api.replyForCmd(u"startVehicleNavigateTask"_s,
                              FakeReply::json(QJsonObject{{u"result"_s, 1}, {u"note"_s, u"对方不在线"_s}}));
        stage.page->sendNav();
        QVERIFY(QTest::qWaitFor([&] { return stage.toasts().contains(u"对方不在线"_s); }, 5000));
        QCOMPARE(stage.nav->topViewController(), stage.page);
        // A refused task leaves no trace in the history, since the row belongs to a task that was
        // accepted.
        QVERIFY(DatabaseDelegate::getHistoryList(u"lpno"_s).isEmpty());
        // After the refusal the next send goes out again.
        stage.page->sendNav();
        // A second task shows that the guard which lets two quick shakes send just one is lifted
        // after a refusal.
        QVERIFY(stage.waitFor(u"startVehicleNavigateTask"_s, 2));
    }

    // ---- the shell's entry

    void shellEntryOpensTheScreen()
    {
        AppRig rig;
        // There is no Stage in this case, so the fakes for map, sound and shake are installed
        // here, before the screen opens.
        FakeMapView::Installation maps;
        FakeSystemSound sound;
        FakeShakeSource shake;
        QVERIFY(rig.loggedIn(Qt::ApplicationHidden));
        NavigationController *home = rig.app->homeNavController();
        auto *base = qobject_cast<BaseViewController *>(home->topViewController());
        QVERIFY(base);
        base->tryGoToShakeNaviPage();
        // Opening may take some turns of the event loop, so the case waits up to three seconds for
        // the screen to be on top.
        QVERIFY(QTest::qWaitFor([&] { return qobject_cast<Nav *>(home->topViewController()); }, 3000));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated meta-object code has to be
// included below. Without that include the program would not link.
VELMOR_TEST_MAIN(TestShakeNavi)
#include "tst_shake_navi.moc"
