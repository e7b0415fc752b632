/*
 * The tests drive the partner-business screens on faked maps, position, web views and server
 * replies. A list that gets a position requests pages of businesses and posts its first records
 * under show_poilist, which the map turns into pins; a record posted under show_poi makes the
 * surrounding page push that business's web screen. The detail and navigation screens work apart
 * from this, on a single POI passed as an argument. Delays run on the stage's clock and advance
 * only by hand, while replies arrive through the event loop and must be waited for. A reply has to
 * be set before the step that sends its request.
 */
#include "ActionSheetStringPicker.h"
#include "AppDelegate.h"
#include "Auto4SServiceMenuViewController.h"
#include "BaseViewController.h"
#include "Button.h"
#include "CoordinateConverter.h"
#include "FakeLocation.h"
#include "FakeMapView.h"
#include "FakeNavigation.h"
#include "FakeWebView.h"
#include "GridMenuView.h"
#include "KZFooterView.h"
#include "MapAnnotationView.h"
#include "MapUserLocationFeed.h"
#include "NotificationNames.h"
#include "PoiDetailViewController.h"
#include "PoiListViewController.h"
#include "PoiMapViewController.h"
#include "PoiServiceViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "SessionReplies.h"
#include "TestMain.h"
#include "UserData.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Adds nothing to the base screen; it only gives the stack a bottom on which the tested screens
// are pushed.
class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// User U1 with vehicle V1 (under contract) signed in (see ScreenStage), fake position, maps, web
// views and hand-off, a plain root screen.
struct PartnerFakes
{
    FakeHandoff handoff;
    // No position comes by itself: a test sends a fix or a failure when it wants one, and
    // startCount tells how often a screen has started looking.
    FakePositionSource position;
    FakeNavigationKit navi;
    RecordingNavigation navigation;
    // The installation is held for the struct's whole life, so maps created by any screen of the
    // stage are fakes that can be cast to FakeMapView.
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
};

struct Stage : VelmorTest::ScreenStageWith<PartnerFakes>
{
    VehiclePtr vehicle = std::make_shared<Vehicle>();

    // Prepares what the screens read when they open: a fixed time, the signed-in user's vehicle
    // and the web view factory. It comes before the root screen is shown. The vehicle is kept as a
    // shared pointer, so a test can change its contract later and the screens see it.
    Stage() : ScreenStageWith(u"U1"_s)
    {
        clock.setNow(QDateTime(QDate(2026, 3, 9), QTime(10, 30)));
        vehicle->objId = u"V1"_s;
        vehicle->existsContract = 1;
        user->setSignData(SigninDetail());
        user->setCurSelectedVechile(vehicle);
        BaseWebViewController::setWebViewFactory([] { return new FakeWebView; });
        QVERIFY(show(new PlainScreen));
    }
    // The factory is a static setting and would outlive the stage, so it is put back to empty
    // here.
    ~Stage() { BaseWebViewController::setWebViewFactory({}); }
};

// One record as the service sends it, with ids, coordinates and distances as text. The number i
// appears in the id, the name and the URL, so a test can tell which record it was given.
QJsonObject business(int i, int distance = 500, const QString &phone = u"010-1"_s)
{
    return {{"business_id", QString::number(i)}, {"name", u"店%1"_s.arg(i)}, {"address", u"路%1号"_s.arg(i)},
            {"telephone", phone}, {"latitude", "39.9"}, {"longitude", "116.4"}, {"distance", QString::number(distance)},
            {"business_url", u"http://dp.example/%1"_s.arg(i)}, {"s_photo_url", ""}};
}

// The rows in the page and the total it reports are set apart from each other, so a test can let
// them disagree. The first id is free too: businessPage(40, 40, 40) holds the ids 40 to 79.
QJsonObject businessPage(int count, int total, int first = 0)
{
    QJsonArray list;
    for (int i = 0; i < count; ++i)
        list.append(business(first + i));
    return {{"result", 0}, {"totalRecordNum", total}, {"detail", QJsonObject{{"dataList", list}}}};
}

QString footerText(BaseTableViewController *list)
{
    return list->footerView()->statusLabel()->text();
}

// Gives an empty string while there is no right button, which is the page's state for the first
// 300 ms.
QString rightTitle(PoiServiceViewController *page)
{
    return page->rightButton() ? page->rightButton()->currentTitle() : QString();
}

// Needs the button to exist, so it is called only after its title has been checked.
void tapRight(PoiServiceViewController *page)
{
    page->rightButton()->click();
}

// Goes through the model mapper instead of filling the fields by hand, so text such as "2345米" is
// converted as it would be in a real reply.
FindBusinessDetail record(const QJsonObject &json)
{
    return ModelMapper::fromJson<FindBusinessDetail>(json);
}

} // namespace

class TestPartnerBusiness : public QObject
{
    Q_OBJECT
private slots:
    // Follows one service page from the grid menu through both flips to the business screens. Both
    // halves of the page work on the same records, so the row and the pin can be checked against
    // one reply.
    void pageFlipsAndOpensBusinesses()
    {
        Stage stage;
        stage.api.replyForCmd(u"findBusinessList"_s, FakeReply::json(businessPage(2, 2)));
        auto *menu = stage.push<Auto4SServiceMenuViewController>(u"Auto4SServiceMenuViewController"_s);
        menu->serviceGridView()->items().at(3)->onClick(); // 餐饮美食
        auto *page = qobject_cast<PoiServiceViewController *>(stage.nav->topViewController());
        QVERIFY(page);
        QCOMPARE(page->category(), u"14"_s);
        QCOMPARE(page->title(), u"餐饮美食"_s);
        QCOMPARE(page->currentView(), page->poiListViewController()->view());
        QVERIFY(stage.analytics.calls.contains(u"begin:大众点评[餐饮美食]列表页面"_s));
        QCOMPARE(rightTitle(page), QString());
        stage.clock.advance(300);
        QCOMPARE(rightTitle(page), u"  地图  "_s);

        // Lets a whole flip time pass, so that both frames are taken at rest before they serve as
        // the reference for later comparisons.
        stage.clock.advance(PoiServiceViewController::kFlipMsec);
        QWidget *listView = page->poiListViewController()->view();
        QWidget *mapView = page->poiMapViewController()->view();
        const QRect listFrame = listView->geometry();
        const QRect mapFrame = mapView->geometry();
        // currentView() changes at once, while the picture needs the flip time and the button 300
        // ms. The checks below catch the page in between these three moments.
        tapRight(page);
        QCOMPARE(page->currentView(), mapView);
        // the map turns in over 0.5 s, edge on half way; the list is gone at once
        stage.clock.advance(PoiServiceViewController::kFlipMsec / 2);
        QVERIFY(!listView->isVisible() && mapView->isVisible());
        QVERIFY2(mapView->width() < mapFrame.width() / 4, qPrintable(QString::number(mapView->width())));
        QCOMPARE(rightTitle(page), u"  地图  "_s);
        tapRight(page); // the old item flips to the map again
        QCOMPARE(page->currentView(), mapView);
        stage.clock.advance(300);
        QCOMPARE(rightTitle(page), u"  列表  "_s);
        // Counted from the second tap, 300 ms and then the rest of the flip time add up to one
        // whole flip, after which the map has its full frame again.
        stage.clock.advance(PoiServiceViewController::kFlipMsec - 300);
        QCOMPARE(mapView->geometry(), mapFrame);
        tapRight(page);
        stage.clock.advance(300);
        QCOMPARE(page->currentView(), listView);
        QCOMPARE(rightTitle(page), u"  地图  "_s);
        stage.clock.advance(PoiServiceViewController::kFlipMsec - 300);
        QVERIFY(listView->isVisible() && !mapView->isVisible());
        QCOMPARE(listView->geometry(), listFrame);

        // a row and the map's panel open the business's page; nothing without an object
        stage.position.sendPosition(39.9, 116.4);
        // The fix only sends the request; the rows come with the reply, so they are waited for.
        QTRY_COMPARE(page->poiListViewController()->mData().size(), 2);
        NotificationCenter::defaultCenter().post(NotificationName::show_poi);
        QCOMPARE(stage.nav->topViewController(), page);
        PoiListViewController *list = page->poiListViewController();
        // Row 1 is the second record, whose id is 1, so its URL ends in 1. The web screen gets the
        // category as the page's title, not as the code "14".
        list->tableViewDidSelectRowAtIndexPath(list->tableView(), IndexPath(0, 1));
        auto *web = qobject_cast<DZPoiDetailViewControllerViewController *>(stage.nav->topViewController());
        QVERIFY(web);
        QCOMPARE(web->title(), u"商户详情"_s);
        QCOMPARE(web->url(), u"http://dp.example/1"_s);
        QCOMPARE(web->category(), u"餐饮美食"_s);
        stage.nav->popViewController(false);
        PoiMapViewController *map = page->poiMapViewController();
        QCOMPARE(map->annotationArray().size(), 2);
        auto *fake = qobject_cast<FakeMapView *>(map->mapView());
        // The panel speaks for the chosen pin, so a pin is tapped before it is opened. Pin 0 leads
        // to the URL ending in 0.
        QVERIFY(fake->simulateTapAnnotation(map->annotationArray().at(0)));
        map->openPanelBusiness();
        web = qobject_cast<DZPoiDetailViewControllerViewController *>(stage.nav->topViewController());
        QVERIFY(web);
        QCOMPARE(web->url(), u"http://dp.example/0"_s);
        stage.nav->popViewController(false);
        // a business page that is not a web address opens nothing
        FindBusinessDetail odd = record(business(9));
        odd.business_url = u"javascript:alert(1)"_s;
        NotificationCenter::defaultCenter().post(NotificationName::show_poi, QVariant::fromValue(odd));
        QCOMPARE(stage.nav->topViewController(), page);
    }

    void listRequestsAndFooters()
    {
        Stage stage;
        QList<QVariant> posted;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, NotificationName::show_poilist,
                                                        [&posted](const Notification &n) { posted << n.object; });
        // Forty rows that claim a total of 39. The footer follows the total and not the rows: 39
        // stays below the page size of 40 and reads as all loaded, while the 40 reported later
        // offers more although 80 rows are already in.
        stage.api.replyForCmd(u"findBusinessList"_s, FakeReply::json(businessPage(40, 39)));
        auto *list = stage.push<PoiListViewController>(u"PoiListViewController"_s, {{u"category"_s, u"13"_s}});
        QVERIFY(list);
        // A failed search sends no request. It shows the footer about location services, and the
        // list does not start looking again until the user pulls.
        stage.position.sendFailure(KZError(u"loc"_s, 1)); // refresh without a position
        QCOMPARE(footerText(list), u"定位失败，请确认系统设置中定位服务是否开启."_s);
        QCOMPARE(stage.position.startCount, 1);
        list->egoAutoRefresh(); // the user's pull looks again
        QCOMPARE(stage.position.startCount, 2);
        stage.position.sendPosition(39.9, 116.4); // and its fix loads
        QVERIFY(stage.api.waitForRequests(1));
        const RecordedRequest first = stage.sent(u"findBusinessList"_s).value(0);
        QVERIFY(!first.envelope.contains(u"auth"_s));
        // The whole object is compared, so an extra or missing parameter fails as well.
        // Coordinates and category go as text, the paging values as numbers.
        QCOMPARE(first.params(), (QJsonObject{{"category", "13"}, {"longitude", "116.4"}, {"latitude", "39.9"},
                                               {"page", 1}, {"limit", 40}, {"radius", 3000}, {"sort", 7}}));
        QTRY_COMPARE(footerText(list), u"已加载全部内容"_s);
        stage.position.sendPosition(31.2, 121.5); // the first fix serves the list's life
        // Gives an unwanted second request 50 ms to appear; the count must stay at 1.
        QTest::qWait(50);
        QCOMPARE(stage.sent(u"findBusinessList"_s).size(), 1);

        // 40 a page: totalRecordNum decides the footer; 80 and 100 records post the first 60
        stage.api.replyForCmd(u"findBusinessList"_s, FakeReply::json(businessPage(40, 40, 40)));
        // Each call asks for the page after the last one loaded, so the new reply is set first.
        // This one brings the ids 40 to 79 as page 2.
        list->getData();
        QTRY_COMPARE(list->mData().size(), 80);
        QCOMPARE(footerText(list), u"上拉加载更多数据"_s);
        QCOMPARE(stage.sent(u"findBusinessList"_s).value(1).params().value(u"page"_s), QJsonValue(2));
        QCOMPARE(posted.last().value<QList<FindBusinessDetail>>().size(), 60);
        stage.api.replyForCmd(u"findBusinessList"_s, FakeReply::json(businessPage(20, 40, 80)));
        list->getData();
        QTRY_COMPARE(list->mData().size(), 100);
        // After the third page the list holds the ids 0 to 99. The last id posted is 59, so the
        // map gets the first sixty and not the latest ones.
        const auto sixty = posted.last().value<QList<FindBusinessDetail>>();
        QCOMPARE(sixty.size(), 60);
        QCOMPARE(sixty.last().business_id, u"59"_s);

        // a failure keeps rows and page count; the drag past the end then sends nothing more
        stage.api.replyForCmd(u"findBusinessList"_s, FakeReply::json(QJsonObject{{"result", 9}, {"resultNote", "忙"}}));
        list->getData();
        QTRY_COMPARE(footerText(list), u"加载失败，请重试"_s);
        QCOMPARE(list->mData().size(), 100);
        // Three pages have loaded, and the failed fourth must not count, or the next try would
        // skip it.
        QCOMPARE(list->curPageNo(), 3);
        const int before = int(stage.sent(u"findBusinessList"_s).size());
        // The table is made 100 points taller than its content, so that the end of the drag lies
        // past the last row.
        list->tableView()->resize(320, int(list->tableView()->contentSize().height()) + 100);
        list->scrollViewDidEndDragging(list->tableView(), false);
        QCOMPARE(footerText(list), u"已加载全部数据"_s);
        QTest::qWait(50);
        QCOMPARE(int(stage.sent(u"findBusinessList"_s).size()), before);
    }

    void listEdges()
    {
        Stage stage;
        stage.api.replyForCmd(u"findBusinessList"_s, FakeReply::json(businessPage(0, 0)));
        auto *list = stage.push<PoiListViewController>(u"PoiListViewController"_s, {{u"category"_s, u"7"_s}});
        // A position of 0.5, 0.5 is taken as no position at all: the footer is the one for a
        // failed search, and no request goes out.
        stage.position.sendPosition(0.5, 0.5);
        QCOMPARE(footerText(list), u"定位失败，请确认系统设置中定位服务是否开启."_s);
        QTest::qWait(50);
        QVERIFY(stage.sent(u"findBusinessList"_s).isEmpty());

        // an empty first page; a drag then says everything is loaded and sends nothing
        auto *second = stage.push<PoiListViewController>(u"PoiListViewController"_s, {{u"category"_s, u"7"_s}});
        stage.position.sendPosition(31.2, 121.5);
        QTRY_COMPARE(footerText(second), u"此类信息未及时更新，若给您造成不便，敬请谅解"_s);
        second->tableView()->resize(320, 600);
        second->scrollViewDidEndDragging(second->tableView(), false);
        QCOMPARE(footerText(second), u"已加载全部数据"_s);
        // The one request belongs to the second list. The first is still on the stack beneath it
        // and has sent none.
        QCOMPARE(stage.sent(u"findBusinessList"_s).size(), 1);

        // the row: distance in kilometres; the telephone table
        POITableViewCell cell;
        cell.resize(320, 88);
        // Each row gives the telephone text, the addresses handed off and the picker's rows. One
        // number dials at once, and two open a picker. "010-1," splits into a number and an empty
        // row, and choosing the empty one dials nothing. An empty telephone does nothing at all.
        const struct
        {
            QString telephone;
            QStringList dialled;
            QStringList pickerRows;
        } phones[] = {{u"010-1"_s, {u"telprompt://010-1"_s}, {}},
                      {u"010-1,010-2"_s, {u"telprompt://010-2"_s}, {u"010-1"_s, u"010-2"_s}},
                      {u"010-1,"_s, {}, {u"010-1"_s, QString()}},
                      {QString(), {}, {}}};
        for (const auto &phone : phones) {
            // Cleared on each pass, so that the comparison at the end sees only this phone's
            // calls.
            stage.handoff.opened.clear();
            cell.setDetailData(record(business(1, 1234, phone.telephone)));
            QCOMPARE(cell.distanceLabel()->text(), u"距您1.23公里"_s);
            cell.phoneTapped();
            if (!phone.pickerRows.isEmpty()) {
                ActionSheetStringPicker *picker = cell.phonePicker();
                QVERIFY(picker);
                QCOMPARE(picker->title(), u"请选择电话号码"_s);
                QCOMPARE(picker->rows(), phone.pickerRows);
                // Chooses the last row, which is the second number in one case and the empty text
                // in the other.
                picker->pickerView()->selectRow(int(phone.pickerRows.size()) - 1, 0, false);
                picker->done();
            }
            QCOMPARE(stage.handoff.openedUrls(), phone.dialled);
        }
        // Distance 0 is still shown, as 0.00, and does not leave the label blank.
        cell.setDetailData(record(business(1, 0)));
        QCOMPARE(cell.distanceLabel()->text(), u"距您0.00公里"_s);
    }

    void mapPinsAndPanel()
    {
        Stage stage;
        auto *map = stage.push<PoiMapViewController>(u"PoiMapViewController"_s);
        QVERIFY(map);
        auto *fake = qobject_cast<FakeMapView *>(map->mapView());
        QVERIFY(fake);
        // the centring waits for a fix, trying every 0.5 s
        fake->clearRecords();
        stage.clock.advance(500);
        stage.clock.advance(500);
        QVERIFY(fake->cameraCalls.isEmpty());
        FakeMapView::simulateUserLocation(MapCoordinate(39.9, 116.4));
        stage.clock.advance(500);
        QCOMPARE(fake->cameraCalls.size(), 1);
        QVERIFY(fake->cameraCalls.first().animated);
        QCOMPARE(fake->cameraCalls.first().region.span.latitudeDelta, 0.04);

        QJsonObject withUnit = business(2, 2345);
        withUnit.insert(u"distance"_s, u"2345米"_s); // the leading number counts
        withUnit.insert(u"latitude"_s, u"39.95N"_s); // so it does in a coordinate
        withUnit.insert(u"longitude"_s, u"东经"_s);  // no number: 0
        const QList<FindBusinessDetail> two{record(business(1, 999)), record(withUnit)};
        // The pins are made from the posted records and keep their order, so pin 1 is the record
        // with the unusual values.
        NotificationCenter::defaultCenter().post(NotificationName::show_poilist, QVariant::fromValue(two));
        QCOMPARE(map->annotationArray().size(), 2);
        QCOMPARE(map->annotationArray().at(1)->poiId(), u"2"_s);
        QCOMPARE(map->annotationArray().at(1)->coordinate().latitude, 39.95);
        QCOMPARE(map->annotationArray().at(1)->coordinate().longitude, 0.0);
        QCOMPARE(map->annotationArray().at(0)->coordinate().latitude, 39.9);
        const MapRegion fitted = fake->lastRequestedRegion(); // the last record's 2345 m + 5000 m
        QVERIFY(fake->simulateTapAnnotation(map->annotationArray().at(0)));
        // Up to 1000 the distance is given in metres, above it in kilometres with one decimal: 999
        // gives "999 m", 1000 still gives "1000 m" and 2345 gives "2.3 km".
        QCOMPARE(map->poiDistance()->text(), u"999 m"_s);
        auto *firstPin = qobject_cast<MapPinAnnotationView *>(fake->viewForAnnotation(map->annotationArray().at(0)));
        QVERIFY(firstPin);
        QCOMPARE(firstPin->pinColor(), QColor(128, 0, 128));
        QVERIFY(fake->simulateTapAnnotation(map->annotationArray().at(1)));
        QVERIFY(!map->poiDetailView()->isHidden());
        QCOMPARE(map->poiName()->text(), u"店2"_s);
        QCOMPARE(map->poiDistance()->text(), u"2.3 km"_s);
        // The chosen pin is purple. It turns red again as soon as another one is chosen, so at
        // most one of these two stands out.
        QCOMPARE(firstPin->pinColor(), QColor(Qt::red));
        QCOMPARE(PoiMapViewController::distanceText(1000), u"1000 m"_s);

        // the panel announces the pin as a record
        QVariant announced;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, NotificationName::show_poi,
                                                        [&announced](const Notification &n) { announced = n.object; });
        // The panel does not open a screen itself. It posts a record made from the pin, which must
        // still carry the id and the URL for the listener to work with.
        map->openPanelBusiness();
        QCOMPARE(announced.value<FindBusinessDetail>().business_id, u"2"_s);
        QCOMPARE(announced.value<FindBusinessDetail>().business_url, u"http://dp.example/2"_s);
        // leaving the pin hides the panel
        fake->simulateTapEmptyMap();
        QVERIFY(map->poiDetailView()->isHidden());

        // a vendor pin is the picture pin, chosen with its own picture
        auto *vendor = new POIAnnotation(MapCoordinate(39.91, 116.41), u"自营"_s, map);
        vendor->setIsVendor(1);
        fake->addAnnotation(vendor);
        auto *vendorView = qobject_cast<POIAnnotaionView *>(map->mapViewViewForAnnotation(fake, vendor));
        QVERIFY(vendorView);
        // The picture is first put into its unselected state, so that the comparison after the
        // selection has a fixed starting point.
        vendorView->showSelected(false);
        const QImage plain = vendorView->image().toImage();
        map->mapViewDidSelectAnnotationView(fake, vendorView);
        QVERIFY(vendorView->image().toImage() != plain);

        // an empty page: no pins, a 5000 m square round the phone
        fake->clearRecords();
        NotificationCenter::defaultCenter().post(NotificationName::show_poilist,
                                                 QVariant::fromValue(QList<FindBusinessDetail>()));
        QVERIFY(map->annotationArray().isEmpty());
        const MapRegion square = fake->lastRequestedRegion();
        const MapRegion expected = MapRegion::withDistance(fake->userLocation()->location(), 5000, 5000);
        QCOMPARE(square.span.latitudeDelta, expected.span.latitudeDelta);
        QCOMPARE(square.center.latitude, expected.center.latitude);
        // Both regions are centred on the phone, so their heights stand in the same ratio as their
        // distances. The farthest record gives 2345 + 5000 = 7345 metres and the empty page 5000,
        // a ratio of 1.469.
        QVERIFY(qAbs(fitted.span.latitudeDelta / square.span.latitudeDelta - 7345.0 / 5000.0) < 1e-6);
        QCOMPARE(fitted.center.latitude, square.center.latitude);
    }

    void poiDetailAndNavigation()
    {
        Stage stage;
        // The feed is shared by the whole program and may still hold a position from an earlier
        // test. The step without a phone fix below needs it empty.
        MapUserLocationFeed::instance().clear();
        stage.api.replyForCmd(u"bskPoiDetailDistance"_s,
                              FakeReply::json(QJsonObject{{"result", 0},
                                                          {"detail", QJsonObject{{"serviceTimeStart", "08:00"},
                                                                                 {"serviceTimeEnd", "20:00"},
                                                                                 {"detail", "好店"}}}}));
        // The address holds only blanks and the telephone nothing, so both count as missing: no
        // arrow is shown, and taps on them neither open a map nor dial.
        const QVariantMap poi{{u"poiId"_s, u"P7"_s}, {u"name"_s, u"加油站"_s}, {u"address"_s, u"  "_s},
                              {u"telephone"_s, QString()}, {u"latitude"_s, 39.9}, {u"longitude"_s, 116.4},
                              {u"isVendor"_s, 0}};
        auto *detail = stage.push<PoiDetailViewController>(u"PoiDetailViewController"_s, {{u"poi"_s, poi}});
        QVERIFY(detail);
        QCOMPARE(detail->title(), u"商家详情"_s);
        QVERIFY(stage.api.waitForRequests(1));
        const RecordedRequest request = stage.sent(u"bskPoiDetailDistance"_s).value(0);
        QCOMPARE(request.params(), (QJsonObject{{"poiId", "P7"}, {"isVendor", 0}}));
        // This request carries the login data, unlike the business list, which is sent without it.
        QVERIFY(request.envelope.contains(u"auth"_s));
        QTRY_COMPARE(detail->poiServiceTime()->text(), u"08:00 - 20:00"_s);
        QVERIFY(detail->notice() && detail->notice()->text() == QStringLiteral("此商家信息未及时更新，若给您造成不便，敬请谅解！"));
        // bottom() of a Qt rectangle is its last row, one less than the true edge, hence the + 1.
        // Below that come 54 points of space. The last element is the notice here, and the
        // description for a vendor.
        QCOMPARE(int(detail->baseScrollView()->contentSize().height()), detail->notice()->geometry().bottom() + 1 + 54);
        QVERIFY(!detail->addressArrow());
        detail->addressTapped();
        detail->phoneTapped();
        QCOMPARE(stage.nav->topViewController(), detail);
        QVERIFY(stage.handoff.openedUrls().isEmpty());
        // A text measured at 30 still gets the least height of 40, while 100.5 becomes 104, a
        // whole number with a little room over the text.
        QCOMPARE(PoiDetailViewController::descriptionHeight(30), 40);
        QCOMPARE(PoiDetailViewController::descriptionHeight(100.5), 104);

        // the map: no contract, a POI without position, no phone fix, then the hand-off
        auto *map = stage.push<PoiViewController>(u"PoiViewController"_s, {{u"poi"_s, poi}});
        QCOMPARE(map->title(), u"加油站"_s);
        // the map fills the view under the bar; its buttons stand 60 and 120 above its bottom
        const QSize area = map->view()->size();
        QCOMPARE(map->mapView()->geometry(), QRect(QPoint(0, 0), area));
        // The buttons are 40 points high. With its top 60 above the bottom, the first leaves 20
        // points below it, and the second stands 20 points above the first.
        QCOMPARE(map->locationButton()->geometry(), QRect(area.width() - 60, area.height() - 60, 40, 40));
        QCOMPARE(map->btnNav()->geometry(), QRect(area.width() - 60, area.height() - 120, 40, 40));
        // a non-vendor POI is the kit's own pin
        auto *mapKit = qobject_cast<FakeMapView *>(map->mapView());
        QCOMPARE(mapKit->annotationsOfType<POIAnnotation>().size(), 1);
        QVERIFY(!map->mapViewViewForAnnotation(mapKit, mapKit->annotationsOfType<POIAnnotation>().first()));
        // The button checks the contract first, then the POI's position, then the phone's. Each
        // step below meets one condition more, so that the next check is the one that stops it.
        stage.vehicle->existsContract = 0;
        map->btnNavEvent();
        QVERIFY(stage.toasts().contains(u"您还没有与服务商签订服务合同，所以暂时没有实时数据无法正常使用!"_s));
        stage.vehicle->existsContract = 1;
        QVariantMap nowhere = poi;
        // Latitude and longitude both 0 count as no position. That screen is popped again
        // afterwards, so the first map is back on top for the remaining steps.
        nowhere[u"latitude"_s] = 0;
        nowhere[u"longitude"_s] = 0;
        stage.push<PoiViewController>(u"PoiViewController"_s, {{u"poi"_s, nowhere}})->btnNavEvent();
        QVERIFY(stage.toasts().contains(u"当前车辆暂无位置信息！"_s));
        stage.nav->popViewController(false);
        map->btnNavEvent();
        QVERIFY(stage.navigation.handOffs.isEmpty());
        FakeMapView::simulateUserLocation(MapCoordinate(31.2, 121.5));
        map->btnNavEvent();
        QCOMPARE(stage.navigation.handOffs.size(), 1);
        const RecordingNavigation::HandOff handOff = stage.navigation.handOffs.first();
        QCOMPARE(handOff.nameFrom, u"我的位置"_s);
        QCOMPARE(handOff.nameTo, u"加油站"_s);
        // The start may differ from the simulated fix by up to 0.0001 degrees, about 11 metres of
        // latitude. The destination is compared with the converted position, so handing over the
        // POI's own coordinates unchanged would fail.
        QVERIFY(std::abs(handOff.from.latitude - 31.2) < 1e-4 && std::abs(handOff.from.longitude - 121.5) < 1e-4);
        const MapCoordinate to = CoordinateConverter::gcj02ToWgs84(MapCoordinate(39.9, 116.4));
        QCOMPARE(handOff.to.latitude, to.latitude);
        QCOMPARE(handOff.to.longitude, to.longitude);

        // a vendor: no notice under the description; on the map the picture pin with its callout;
        // a telephone dials
        QVariantMap vendorPoi = poi;
        // The same POI as a vendor, now with an address and a telephone, so that everything absent
        // or idle above has to appear and react here.
        vendorPoi[u"isVendor"_s] = 1;
        vendorPoi[u"address"_s] = u"北京路1号"_s;
        vendorPoi[u"telephone"_s] = u"010-8888"_s;
        auto *vendor = stage.push<PoiDetailViewController>(u"PoiDetailViewController"_s, {{u"poi"_s, vendorPoi}});
        QTRY_COMPARE(vendor->poiServiceTime()->text(), u"08:00 - 20:00"_s);
        QVERIFY(!vendor->notice());
        QCOMPARE(int(vendor->baseScrollView()->contentSize().height()), vendor->poiDetail()->geometry().bottom() + 1 + 54);
        QVERIFY(vendor->addressArrow());
        vendor->phoneTapped();
        QCOMPARE(stage.handoff.openedUrls(), QStringList{u"telprompt://010-8888"_s});
        vendor->addressTapped();
        auto *vendorMap = qobject_cast<PoiViewController *>(stage.nav->topViewController());
        QVERIFY(vendorMap);
        auto *vendorKit = qobject_cast<FakeMapView *>(vendorMap->mapView());
        auto *pinView = qobject_cast<POIAnnotaionView *>(
            vendorMap->mapViewViewForAnnotation(vendorKit, vendorKit->annotationsOfType<POIAnnotation>().value(0)));
        QVERIFY(pinView);
        QVERIFY(pinView->canShowCallout());
    }

    void registeredScreensShow()
    {
        Stage stage;
        for (const QString &name : {u"PoiServiceViewController"_s, u"PoiListViewController"_s, u"PoiMapViewController"_s,
                                    u"DZPoiDetailViewControllerViewController"_s, u"PoiDetailViewController"_s,
                                    u"PoiViewController"_s}) {
            // Only a title is handed over, with no POI, category or position, so each screen must
            // also come up when its usual arguments are missing.
            ViewController *screen = stage.push<ViewController>(name, {{u"title"_s, u"餐饮美食"_s}});
            QVERIFY2(screen && !qobject_cast<PlaceholderViewController *>(screen), qPrintable(name));
            QVERIFY(screen->view()->isVisible());
        }
    }
};

// Both the plain screen and the test class have Q_OBJECT in this source file, so the moc output is
// included once both are declared.
VELMOR_TEST_MAIN(TestPartnerBusiness)
#include "tst_partner_business.moc"
