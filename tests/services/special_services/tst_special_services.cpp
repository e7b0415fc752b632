/*
 * Drives the special-services list, map and merchant detail screens through a fake API, a fake
 * position source, a fake map and a manual clock. A Stage wires these fakes up and pushes the page
 * over a root screen; a test then sends a position or a failure, taps controls, and checks the
 * recorded requests and the widgets. Merchant lists reach the map through the show_poilist
 * notification, which the Stage observes too. Position feed, web view factory and preferences are
 * shared by the whole process, so the Stage resets them. Replies need the event loop, while
 * animations and retries move when the clock is advanced.
 */
#include "AppSettings.h"
#include "BaseWebViewController.h"
#include "Button.h"
#include "CoordinateConverter.h"
#include "FakeKits.h"
#include "FenwoldAnimation.h"
#include "FakeLocation.h"
#include "FakeMapView.h"
#include "FakeNavigation.h"
#include "FakeWebView.h"
#include "Label.h"
#include "MapUserLocationFeed.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "SpecialDetialViewController.h"
#include "SpecialListViewController.h"
#include "SpecialMapViewController.h"
#include "SpecialRefreshViews.h"
#include "SpecialServicePOIAnnotation.h"
#include "SpecialServiceViewController.h"
#include "SpecialTableViewCell.h"
#include "TestMain.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// Coordinates are strings here, as in the replies, and become numbers when the model is mapped.
// The default service "7" matches the first entry of serviceTypes(), so a default merchant gets
// the badge 洗车; an empty list gives a merchant without a badge.
QJsonObject merchant(int n, const QString &lat = u"39.9"_s, const QString &lon = u"116.4"_s,
                     const QJsonArray &services = {u"7"_s})
{
    return {{"merchantName", u"商家%1"_s.arg(n)}, {"address", u"路%1号"_s.arg(n)}, {"telephone", "010-62345678"},
            {"distance", "1.2km"},            {"latitude", lat},                  {"longitude", lon},
            {"logoUrl", ""},                  {"serviceList", services}};
}

// `count` merchants numbered from `from`, with `total` as totalRecordNum (absent when negative).
QJsonObject page(int from, int count, int total)
{
    // Numbers run on across pages: page(20, 20, 50) gives 商家20 to 商家39 and announces 50 in total.
    // With count 0 the reply still holds a dataList, an empty one.
    QJsonArray rows;
    for (int i = from; i < from + count; ++i)
        rows.append(merchant(i));
    QJsonObject reply{{"result", 0}, {"detail", QJsonObject{{"dataList", rows}}}};
    // Zero is sent as a total of 0, while a negative value leaves the member out, so the tests can
    // tell the two cases apart.
    if (total >= 0)
        reply.insert("totalRecordNum", total);
    return reply;
}

// Two types arrive from the service. The filter table puts its own 全部 row before them, so row 2 of
// that column is "8", 保养.
QJsonObject serviceTypes()
{
    return {{"result", 0},
            {"detail", QJsonObject{{"dataList", QJsonArray{QJsonObject{{"serviceTypeId", "7"}, {"serviceTypeName", "洗车"}},
                                                           QJsonObject{{"serviceTypeId", "8"}, {"serviceTypeName", "保养"}}}}}}};
}

// One province with one city: in the area column row 0 is 全部 and row 1 is 北京, and the city panel
// that it opens has 110100 as row 0.
QJsonObject cityTree()
{
    const QJsonArray cities{QJsonObject{{"cityId", "110100"}, {"cityName", "北京市"}}};
    return {{"result", 0},
            {"detail", QJsonObject{{"provinceList", QJsonArray{QJsonObject{{"provinceId", "11"}, {"provinceName", "北京"},
                                                                           {"cityList", cities}}}}}}};
}

// The special-services page pushed over a root screen; merchants answered by `merchants` (by
// pageNo), the filter lists by fixed replies.
struct Stage : VelmorTest::ScreenStage
{
    // Declared first, so this installation outlives the other members of the Stage when they are
    // destroyed in reverse order.
    std::unique_ptr<FakeMapView::Installation> maps{FakeMapView::install()};
    FakePositionSource position;
    FakeHandoff handoff;
    RecordingNavigation navigation;
    // The request handler calls this at the moment a request arrives. A test can therefore replace
    // it half way, and the next request gets the new answer.
    std::function<QJsonObject(int pageNo)> merchants = [](int) { return page(0, 0, 0); };
    QList<int> posted; // sizes of the lists handed to the map
    // Turns null when the page is deleted, for example after it is popped off the stack.
    QPointer<SpecialServiceViewController> page_;

    Stage()
    {
        // The feed is a singleton, so a position from an earlier Stage would still be there and
        // the page would not start without a fix.
        MapUserLocationFeed::instance().clear();
        BaseWebViewController::setWebViewFactory([] { return new FakeWebView; });
        SigninDetail sign;
        sign.userId = u"100238"_s;
        sign.cityId = u"320100"_s;
        sign.operatorCorpId = u"C01"_s;
        user->setSignData(sign);
        // A fix writes this preference, and the detail screen starts navigation from it. Removing
        // it keeps the previous test's position out of this one.
        AppSettings::instance().preferences().remove(u"user_last_location"_s);
        // Routes by command name. Commands without a fixture get a bare success, so a side request
        // does not end in an error toast that would disturb the toast checks.
        api.setHandler([this](const RecordedRequest &r) {
            if (r.cmd() == u"getServiceTypeList"_s)
                return FakeReply::json(serviceTypes());
            if (r.cmd() == u"cityTree"_s)
                return FakeReply::json(cityTree());
            if (r.cmd() == u"reserveMerchantList"_s)
                return FakeReply::json(merchants(r.params().value("pageNo").toInt()));
            return FakeReply::json(QJsonObject{{"result", 0}});
        });
        // Records the size of each posted list, lists posted by a test itself included. The last
        // entry is what the map was told most recently.
        NotificationCenter::defaultCenter().addObserver(&api, NotificationName::show_poilist, [this](const Notification &n) {
            posted << int(n.object.value<QList<SpecialServiceInfo>>().size());
        });
    }
    ~Stage()
    {
        // Takes the fake factory back out and clears the feed, since both live longer than the
        // Stage.
        BaseWebViewController::setWebViewFactory({});
        MapUserLocationFeed::instance().clear();
    }
    // Returns false instead of asserting, so the calling test fails at its own QVERIFY. The root
    // has to be shown first because the page is pushed onto that root's navigation stack.
    bool open()
    {
        if (!show(ScreenRegistry::create(u"MicroblogRootForSpecial"_s)))
            return false;
        page_ = qobject_cast<SpecialServiceViewController *>(ScreenRegistry::create(u"SpecialServiceViewController"_s));
        if (!page_)
            return false;
        nav->pushViewController(page_, false);
        return page_->listViewController() && page_->mapViewController();
    }
    SpecialListViewController *list() const { return page_->listViewController(); }
    FakeMapView *map() const { return qobject_cast<FakeMapView *>(page_->mapViewController()->mapView()); }
    QList<RecordedRequest> pages(int count) { return sent(u"reserveMerchantList"_s, count); }
    // Waits up to 3 s until at least `count` merchant requests were recorded and no request is
    // running, then turns the event loop for another 50 ms so the reply reaches the widgets. The
    // comma expression makes the result true whatever qWait did. More requests than `count` pass
    // as well; a test that forbids them compares the number itself.
    bool settle(int count)
    {
        return QTest::qWaitFor([&] { return api.requestsForCmd(u"reserveMerchantList"_s).size() >= count && api.inFlight() == 0; }, 3000)
               && (QTest::qWait(50), true);
    }
};

// The initialiser runs during static initialisation, before main, so the root's name is registered
// by the time a Stage asks the registry for it.
const bool rootRegistered = [] {
    ScreenRegistry::registerScreen(u"MicroblogRootForSpecial"_s, [](const QVariantMap &) { return new BaseViewController; });
    return true;
}();

} // namespace

// Qt Test runs the private slots and calls a slot named like the test plus _data first to fill its
// table. A test that needs a screen builds a Stage of its own, so requests, toasts and posted
// lists start empty.
class TestSpecialServices : public QObject
{
    Q_OBJECT

private slots:
    // The first merchant page waits for a fix; a failure stands in the login's city and the
    // session's last position; a pull before any fix asks at once without a position.
    void positionAndFirstPage()
    {
        {
            // The braces limit the lifetime: this Stage is torn down before the next block sets up
            // its own, because two at once would share the same singletons.
            Stage stage;
            QVERIFY(stage.open());
            QCOMPARE(stage.sent(u"getServiceTypeList"_s).value(0).params(), QJsonObject());
            QCOMPARE(stage.sent(u"cityTree"_s).value(0).params().value("vspId").toString(), u"C01"_s);
            // An absence check needs time: a request sent too early must get the chance to arrive
            // before the list is found empty.
            QTest::qWait(50);
            QVERIFY(stage.api.requestsForCmd(u"reserveMerchantList"_s).isEmpty());
            stage.position.sendPosition(39.9, 116.4);
            // One fix is enough; the page stops the position updates as soon as it has it.
            QVERIFY(!stage.position.updating);
            const QJsonObject params = stage.pages(1).value(0).params();
            // Coordinates travel as text with six decimals, so 116.4 becomes "116.400000", while
            // pageNo and onePageNum are JSON numbers and pages count from 0.
            QCOMPARE(params.value("userLng").toString(), u"116.400000"_s);
            QCOMPARE(params.value("userLat").toString(), u"39.900000"_s);
            QCOMPARE(params.value("pageNo"), QJsonValue(0));
            QCOMPARE(params.value("onePageNum"), QJsonValue(20));
            QCOMPARE(params.value("userId").toString(), u"100238"_s);
            // Filters nobody has chosen are left out of the request altogether, not sent as empty
            // values. The login's city is left out too, since a position is known.
            for (const char *absent : {"regionId", "cityId", "serviceType", "orderType"})
                QVERIFY2(!params.contains(QLatin1String(absent)), absent);
            const QVariantMap stored = AppSettings::instance().preferences().value(u"user_last_location"_s).toMap();
            QCOMPARE(stored.value(u"latitude"_s).toString(), u"39.900000"_s);
        }
        {
            Stage stage;
            // Both values must be in the session before the failure arrives, as the request made
            // after it takes its position from them.
            stage.user->setLastPhoneLatitude(31.2);
            stage.user->setLastPhoneLongitude(121.5);
            QVERIFY(stage.open());
            stage.position.sendFailure(KZError(u"denied"_s, 1));
            const QJsonObject params = stage.pages(1).value(0).params();
            QCOMPARE(params.value("cityId").toString(), u"320100"_s);
            QCOMPARE(params.value("userLat").toString(), u"31.200000"_s);
            QCOMPARE(params.value("userLng").toString(), u"121.500000"_s);
            QVERIFY(stage.settle(1));

            // A chosen city (or all cities) stays chosen when the next position fix fails too.
            stage.list()->sortButtonClick(stage.list()->sortButton(0));
            stage.clock.advance(200); // the panel opens
            QVERIFY(stage.list()->sortListView());
            // Row 1 is the province 北京, which opens the city panel instead of asking at once; the
            // tap on that panel makes the choice.
            stage.list()->sortListView()->tapRowAtIndexPath(IndexPath(0, 1));
            QVERIFY(stage.list()->cityListView());
            stage.list()->cityListView()->tapRowAtIndexPath(IndexPath(0, 0));
            // A choice starts a new position request first, and the merchant page follows its
            // outcome. The failure must not be sent before the source is updating again.
            QTRY_VERIFY(stage.position.updating);
            stage.position.sendFailure(KZError(u"denied"_s, 1));
            // The chosen 110100 wins over 320100, the login's city that the first failure had put
            // in.
            QCOMPARE(stage.pages(2).value(1).params().value("cityId").toString(), u"110100"_s);
            QVERIFY(stage.settle(2));
            stage.list()->sortButtonClick(stage.list()->sortButton(0));
            stage.clock.advance(200);
            stage.list()->sortListView()->tapRowAtIndexPath(IndexPath(0, 0));
            QTRY_VERIFY(stage.position.updating);
            stage.position.sendFailure(KZError(u"denied"_s, 1));
            // Choosing 全部 counts as a choice too: after a failed fix the request has no cityId at
            // all and does not fall back to 320100.
            QVERIFY(!stage.pages(3).value(2).params().contains("cityId"));
        }
        {
            Stage stage;
            QVERIFY(stage.open());
            stage.list()->reloadListViewData();
            const QJsonObject params = stage.pages(1).value(0).params();
            QVERIFY(!params.contains("userLat") && !params.contains("userLng"));
        }
    }

    void paging_data()
    {
        // A total of -1 makes page() omit totalRecordNum. `loaded` is the length of the list
        // screen's data at the end and `toMap` the size of the last list posted to the map; the
        // two differ for 75 merchants, where the map gets 60.
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<int>("toMap");
        QTest::newRow("75 over four pages") << 75 << 75 << 60;
        QTest::newRow("12 on one page") << 12 << 12 << 12;
        QTest::newRow("total 0 ends after the first page") << 0 << 5 << 5;
        QTest::newRow("total absent ends after the first page") << -1 << 5 << 5;
    }
    void paging()
    {
        QFETCH(int, total);
        QFETCH(int, loaded);
        QFETCH(int, toMap);
        Stage stage;
        // For 75 merchants, pages 0 to 2 hold 20 each and page 3 starts at 60 with 75 - 60 = 15.
        // The clamp turns a page beyond the end into an empty one instead of a negative count.
        // Without a positive total the page has five rows.
        stage.merchants = [total](int pageNo) {
            const int all = total > 0 ? total : 5;
            const int from = pageNo * 20;
            return page(from, std::clamp(all - from, 0, 20), total);
        };
        QVERIFY(stage.open());
        stage.position.sendPosition(39.9, 116.4);
        int requests = 1;
        QVERIFY(stage.settle(requests));
        // The footer hides itself when nothing is left, which ends the loop: four requests for 75
        // merchants, one in the other rows. If an expected request does not come, settle fails and
        // the test ends there.
        while (!stage.list()->footerView()->isHidden()) {
            stage.list()->footerView()->beginLoading();
            QVERIFY(stage.settle(++requests));
        }
        QCOMPARE(stage.list()->mData().size(), loaded);
        QCOMPARE(stage.posted.last(), toMap);
        QCOMPARE(stage.list()->footerView()->state(), SpecialLoadMoreFooterView::State::NoMoreData);
        // The pins on the map must match the list that was posted, not the longer one on the list
        // screen.
        QCOMPARE(stage.map()->annotationsOfType<SpecialServicePOIAnnotation>().size(), toMap);
        QVERIFY(!stage.toasts().contains(u"没有数据"_s));
    }

    void emptyPages_data()
    {
        // The same outcome is expected for three shapes of success: an empty dataList, a detail
        // without dataList, and no detail at all.
        QTest::addColumn<QJsonObject>("reply");
        QTest::newRow("empty list") << page(0, 0, 0);
        QTest::newRow("no list") << QJsonObject{{"result", 0}, {"detail", QJsonObject{}}, {"totalRecordNum", 0}};
        QTest::newRow("no detail") << QJsonObject{{"result", 0}};
    }
    // No merchants, a success without a list included: "没有数据", an empty list and no pins.
    void emptyPages()
    {
        QFETCH(QJsonObject, reply);
        Stage stage;
        stage.merchants = [reply](int) { return reply; };
        QVERIFY(stage.open());
        stage.position.sendPosition(39.9, 116.4);
        QVERIFY(stage.settle(1));
        QVERIFY(stage.toasts().contains(u"没有数据"_s));
        QVERIFY(!stage.toasts().contains(u"数据获取失败！"_s));
        QVERIFY(stage.list()->mData().isEmpty());
        // Exactly one list is posted, and it is empty. The map has to be told about an empty
        // result as well, or it would keep the pins of the previous one.
        QCOMPARE(stage.posted, QList<int>{0});
        QVERIFY(stage.list()->footerView()->isHidden());
    }

    // A failed load-more asks the same page again and keeps the list.
    void failedPages()
    {
        Stage stage;
        bool fail = false;
        // `fail` is captured by reference, so flipping it between two requests changes the answer.
        // A total of 50 with 20 rows a page keeps the footer available after the first two pages.
        stage.merchants = [&fail](int pageNo) {
            if (fail)
                return QJsonObject{{"result", 3}, {"resultNote", "忙"}};
            return page(pageNo * 20, 20, 50);
        };
        QVERIFY(stage.open());
        stage.position.sendPosition(39.9, 116.4);
        QVERIFY(stage.settle(1));
        fail = true;
        stage.list()->footerView()->beginLoading();
        QVERIFY(stage.settle(2));
        QVERIFY(stage.toasts().contains(u"数据获取失败！"_s));
        QCOMPARE(stage.list()->mData().size(), 20);
        fail = false;
        stage.list()->footerView()->beginLoading();
        QVERIFY(stage.settle(3));
        // Requests 2 and 3 both ask for page 1: the failed one did not move the page number on, so
        // no merchants are skipped.
        QCOMPARE(stage.pages(3).value(2).params().value("pageNo"), QJsonValue(1));
        QCOMPARE(stage.list()->mData().size(), 40);
        // A reply whose list is not a list takes the failure road.
        stage.merchants = [](int) { return QJsonObject{{"result", 0}, {"detail", QJsonObject{{"dataList", "x"}}}}; };
        stage.list()->footerView()->beginLoading();
        QVERIFY(stage.settle(4));
        QCOMPARE(stage.list()->mData().size(), 40);
        // Pages 0 and 1 are loaded, 40 rows. The malformed page 2 leaves both the rows and the
        // page number where they were.
        QCOMPARE(stage.list()->pageNo(), 1);
    }

    // The filter table: "全部" city always refreshes; the first "全部" service type sends "";
    // repeating a choice sends nothing; the rows show or hide the category badge.
    void filters()
    {
        Stage stage;
        // Merchant 1 has the default service and merchant 2 has none, which gives one row with a
        // badge and one without.
        stage.merchants = [](int) {
            QJsonArray rows{merchant(1), merchant(2, u"39.9"_s, u"116.4"_s, {})};
            return QJsonObject{{"result", 0}, {"totalRecordNum", 2}, {"detail", QJsonObject{{"dataList", rows}}}};
        };
        QVERIFY(stage.open());
        stage.list()->reloadListViewData();
        QVERIFY(stage.settle(1));
        // The filter lists come from requests of their own, so settle, which counts merchant
        // pages, does not prove they are in. Expected are 全部 plus one province, and 全部 plus two
        // types.
        QVERIFY(QTest::qWaitFor([&] { return stage.list()->sortConditionArray().value(0).size() == 2
                                             && stage.list()->sortConditionArray().value(1).size() == 3; }, 3000));
        TableView *table = stage.list()->tableView();
        auto *first = qobject_cast<SpecialTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(0, 0)));
        auto *second = qobject_cast<SpecialTableViewCell *>(table->cellForRowAtIndexPath(IndexPath(0, 1)));
        QVERIFY(first && second);
        QVERIFY(first->catagoryLabel()->isVisibleTo(first));
        QCOMPARE(first->catagoryLabel()->text(), u"洗车"_s);
        QVERIFY(!second->catagoryLabel()->isVisibleTo(second));
        // The reused row of the merchant without a category hides the badge, and the reverse.
        first->setCatagory(QString());
        QVERIFY(!first->catagoryLabel()->isVisibleTo(first));
        second->setCatagory(u"保养"_s);
        QVERIFY(second->catagoryLabel()->isVisibleTo(second));

        // One tap in the filter table: which sort button, which row, and whether a new merchant
        // request must follow.
        struct Step
        {
            int column;
            int row;
            bool refreshes;
        };
        // The panel opens in 0.2 s, dimming the page to half in the same time; closing undims at once.
        stage.list()->sortButtonClick(stage.list()->sortButton(2));
        QWidget *shadow = stage.list()->shadowView();
        stage.clock.advance(100);
        QVERIFY(shadow->isVisibleTo(stage.list()->view()));
        // At 100 of 200 ms the shadow is on its way from 0 to 0.5. The wide band leaves room for
        // an easing curve, while the value at the end must be exact.
        QVERIFY2(Fenwold::Animation::widgetOpacity(shadow) > 0.1 && Fenwold::Animation::widgetOpacity(shadow) < 0.4,
                 qPrintable(QString::number(Fenwold::Animation::widgetOpacity(shadow))));
        stage.clock.advance(100);
        QCOMPARE(Fenwold::Animation::widgetOpacity(shadow), 0.5);
        QCOMPARE(stage.list()->sortListView()->height(), 225);
        // Closing has two speeds: the shadow is gone at once, the panel's height runs down to 0
        // over the next 200 ms.
        stage.list()->hideSortListView();
        QVERIFY(!shadow->isVisibleTo(stage.list()->view()));
        stage.clock.advance(200);
        QCOMPARE(stage.list()->sortListView()->height(), 0);

        // Starting from one request, the steps bring the count to 2, 3, 4, 4, 5, 5 and 6. The
        // fourth request, index 3, is thus the one caused by the first choice of 全部 as service
        // type.
        const QList<Step> steps{{0, 0, true}, {0, 0, true}, {1, 0, true}, {1, 0, false},
                                {2, 0, true}, {2, 0, false}, {1, 2, true}};
        int requests = 1;
        for (const Step &step : steps) {
            stage.list()->sortButtonClick(stage.list()->sortButton(step.column));
            QVERIFY(stage.list()->shadowView()->isVisibleTo(stage.list()->view()));
            stage.list()->sortListView()->tapRowAtIndexPath(IndexPath(0, step.row));
            if (step.refreshes)
                ++requests;
            QVERIFY(stage.settle(requests));
            // settle returns as soon as the number is reached, so this exact comparison is what
            // catches a request sent for a repeated choice.
            QCOMPARE(stage.api.requestsForCmd(u"reserveMerchantList"_s).size(), requests);
            QVERIFY(!stage.list()->shadowView()->isVisibleTo(stage.list()->view()));
        }
        // Choices in different columns add up: the last tap changed the service type to "8", and
        // the order chosen two steps earlier is still sent.
        const QJsonObject params = stage.pages(requests).last().params();
        QCOMPARE(params.value("serviceType").toString(), u"8"_s);
        QCOMPARE(params.value("orderType").toString(), u"1"_s);
        QCOMPARE(stage.api.requestsForCmd(u"reserveMerchantList"_s).at(3).params().value("serviceType").toString(), QString());
        QCOMPARE(stage.list()->sortButton(1)->currentTitle(), u"保养"_s);
        // A province opens the city panel; the same city twice refreshes once.
        for (int i = 0; i < 2; ++i) {
            // Both passes make the same choice, and only the first may send, which brings the
            // count from 6 to 7.
            stage.list()->sortButtonClick(stage.list()->sortButton(0));
            stage.list()->sortListView()->tapRowAtIndexPath(IndexPath(0, 1));
            QVERIFY(stage.list()->cityListView()->isVisibleTo(stage.list()->view()));
            stage.list()->cityListView()->tapRowAtIndexPath(IndexPath(0, 0));
        }
        QVERIFY(stage.settle(requests + 1));
        QCOMPARE(stage.api.requestsForCmd(u"reserveMerchantList"_s).size(), requests + 1);
        QCOMPARE(stage.pages(requests + 1).last().params().value("cityId").toString(), u"110100"_s);
        QCOMPARE(stage.list()->sortButton(0)->currentTitle(), u"北京市"_s);
    }

    // One pin selected at once with its panel; the region spans the pins plus 0.1 degrees; the
    // panel opens the last selected merchant; back on the map returns to the list.
    void mapAndContainer()
    {
        Stage stage;
        QVERIFY(stage.open());
        SpecialMapViewController *mapScreen = stage.page_->mapViewController();
        FakeMapView *map = stage.map();
        QVERIFY(map);
        // Posts straight to the notification centre, so the map screen can be tested with chosen
        // coordinates and without any request.
        const auto post = [](const QList<SpecialServiceInfo> &list) {
            NotificationCenter::defaultCenter().post(NotificationName::show_poilist, QVariant::fromValue(list));
        };
        const auto info = [](int n, const QString &lat, const QString &lon) {
            return ModelMapper::fromJson<SpecialServiceInfo>(merchant(n, lat, lon));
        };
        post({info(1, u"39.9"_s, u"116.4"_s)});
        QCOMPARE(map->selectedAnnotations().size(), 1);
        QVERIFY(mapScreen->poiDetailView()->isVisibleTo(mapScreen->view()));
        QCOMPARE(mapScreen->poiName()->text(), u"商家1"_s);

        post({info(1, u"39.9"_s, u"116.4"_s), info(2, u"40.1"_s, u"116.8"_s)});
        QCOMPARE(mapScreen->annotationArray().size(), 2);
        QVERIFY(map->selectedAnnotations().isEmpty());
        QVERIFY(!mapScreen->poiDetailView()->isVisibleTo(mapScreen->view()));
        MapRegion region = map->lastRequestedRegion();
        // The merchants' coordinates are held as float, so the expected span goes through float
        // too; near 116 neighbouring floats lie about 7.6e-6 apart, more than the tolerance. The
        // spans are about 0.2 + 0.1 = 0.3 and 0.4 + 0.1 = 0.5 degrees.
        QVERIFY(qAbs(region.span.latitudeDelta - (float(40.1) - float(39.9) + 0.1)) < 1e-6);
        QVERIFY(qAbs(region.span.longitudeDelta - (float(116.8) - float(116.4) + 0.1)) < 1e-6);
        QVERIFY(qAbs(region.center.latitude - 40.0) < 1e-5);

        // One selected at once; the panel opens the last one selected.
        map->selectAnnotation(mapScreen->annotationArray().at(0));
        map->selectAnnotation(mapScreen->annotationArray().at(1));
        QCOMPARE(map->selectedAnnotations().size(), 1);
        QCOMPARE(mapScreen->poiName()->text(), u"商家2"_s);
        QWidget *pageView = stage.page_->view();
        // Taken before the flip, because the animation narrows the view and must bring it back to
        // exactly this frame.
        const QRect mapFrame = mapScreen->view()->geometry();
        stage.page_->changeView();
        // the map turns in over 0.5 s, edge on half way; the list is gone at once
        stage.clock.advance(SpecialServiceViewController::kFlipMs / 2);
        QVERIFY(mapScreen->view()->isVisibleTo(pageView) && !stage.list()->view()->isVisibleTo(pageView));
        QVERIFY2(mapScreen->view()->width() < mapFrame.width() / 4, qPrintable(QString::number(mapScreen->view()->width())));
        QVERIFY(stage.page_->isSwitching());
        stage.clock.advance(SpecialServiceViewController::kFlipMs / 2);
        QCOMPARE(mapScreen->view()->geometry(), mapFrame);
        QVERIFY(!stage.page_->isList());
        // The button names the view it leads to, so with the map showing it reads 列表.
        QCOMPARE(stage.page_->rightButton()->currentTitle(), u"  列表  "_s);
        QCOMPARE(stage.page_->currentVC(), mapScreen);
        mapScreen->openPanelMerchant();
        auto *detail = qobject_cast<SpecialDetialViewController *>(stage.nav->topViewController());
        QVERIFY(detail);
        QCOMPARE(detail->poiInfo().merchantName, u"商家2"_s);
        // Popped without animation, so the services page is on top again for the back steps
        // further down.
        stage.nav->popViewController(false);

        // Two merchants on one spot have a spread of 0; the added 0.1 degrees keep the region from
        // shrinking to nothing.
        post({info(1, u"39.9"_s, u"116.4"_s), info(2, u"39.9"_s, u"116.4"_s)});
        region = map->lastRequestedRegion();
        QVERIFY(qAbs(region.span.latitudeDelta - 0.1) < 1e-9 && qAbs(region.span.longitudeDelta - 0.1) < 1e-9);
        post({});
        QVERIFY(mapScreen->annotationArray().isEmpty());

        // Back on the map returns to the list; the second back leaves the page.
        stage.page_->leftBarItemClick();
        stage.clock.advance(SpecialServiceViewController::kFlipMs);
        QVERIFY(stage.page_->isList());
        QCOMPARE(stage.page_->currentVC(), stage.list());
        // The first back is used up by the flip to the list: the page itself is still on top of
        // the stack.
        QCOMPARE(stage.nav->topViewController(), stage.page_.data());
        stage.page_->leftBarItemClick();
        QVERIFY(QTest::qWaitFor([&] { return stage.nav->viewControllers().size() == 1; }, 3000));
    }

    // Centring retries every 0.5 s until the map knows the phone's position.
    void centringRetry()
    {
        Stage stage;
        QVERIFY(stage.open());
        FakeMapView *map = stage.map();
        // Counts camera calls of kind Center and ignores the others, so region changes do not
        // disturb the result.
        const auto centred = [&] {
            return std::count_if(map->cameraCalls.cbegin(), map->cameraCalls.cend(),
                                 [](const FakeMapView::CameraCall &c) { return c.kind == FakeMapView::CameraCall::Center; });
        };
        // One second covers two retry periods; while the position is unknown, no centring may
        // happen.
        stage.clock.advance(1000);
        QCOMPARE(centred(), 0);
        FakeMapView::simulateUserLocation(MapCoordinate(39.9, 116.4));
        stage.clock.advance(SpecialMapViewController::kRetryMs);
        QCOMPARE(centred(), 1);
        QCOMPARE(SpecialMapViewController::pageName(QString()), u"特色服务[]地图页面"_s);
    }

    void introductionPage_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("templated");
        QTest::addColumn<QString>("contains");
        // The doubled single quote in the service's text must come out as one. A fragment is set
        // into the page template, a whole page stays as it is, and a missing description gives an
        // empty body.
        QTest::newRow("fragment") << u"<p>It''s fine</p>"_s << true << u"<body><p>It's fine</p></body>"_s;
        QTest::newRow("whole page") << u"<html><body>It''s</body></html>"_s << false << u"<html><body>It's</body></html>"_s;
        QTest::newRow("none") << QString() << true << u"<body></body>"_s;
    }
    void introductionPage()
    {
        QFETCH(QString, description);
        QFETCH(bool, templated);
        QFETCH(QString, contains);
        const auto page = SpecialDetialViewController::introductionPage(description);
        QVERIFY2(page.html.contains(contains), qPrintable(page.html));
        // A templated page comes with a base URL, a whole page without one.
        QCOMPARE(page.baseUrl.isEmpty(), !templated);
        QCOMPARE(page.html.contains(u"##bodycontent##"_s), false);
    }

    // The phone dials after the question; navigation runs from the stored list position (or the
    // phone's) to the converted merchant position, named by its address.
    void detailActions()
    {
        Stage stage;
        QVERIFY(stage.show(ScreenRegistry::create(u"MicroblogRootForSpecial"_s)));
        const SpecialServiceInfo info = ModelMapper::fromJson<SpecialServiceInfo>(merchant(3, u"39.915"_s, u"116.404"_s));
        auto *detail = qobject_cast<SpecialDetialViewController *>(
            ScreenRegistry::create(u"SpecialDetialViewController"_s, {{u"poiInfo"_s, QVariant::fromValue(info)}}));
        QVERIFY(detail);
        stage.nav->pushViewController(detail, false);
        QCOMPARE(detail->title(), u"商家详情"_s);
        auto *web = qobject_cast<FakeWebView *>(detail->webView());
        // The cast holds because the Stage installed the fake factory. One loaded page means the
        // introduction was loaded when the screen appeared, and once.
        QVERIFY(web && web->loadedHtml.size() == 1);

        detail->phoneButton()->click();
        QCOMPARE(stage.handoff.openedUrls(), QStringList{u"telprompt://010-62345678"_s});

        // The expected target repeats the screen's arithmetic: float coordinates widened to
        // double, then converted from GCJ-02 to WGS-84. Starting from plain double literals would
        // give slightly different numbers and fail the exact comparison.
        const MapCoordinate to = CoordinateConverter::gcj02ToWgs84(MapCoordinate(double(39.915f), double(116.404f)));
        // Neither a stored nor a phone position: no navigation.
        detail->goMap();
        QVERIFY(stage.navigation.handOffs.isEmpty());
        // The services page, which asks for a fix, is not opened in this test, so the source is
        // marked as updating by hand before the position is sent.
        stage.position.updating = true;
        stage.position.sendPosition(30.5, 114.3);
        detail->goMap();
        QCOMPARE(stage.navigation.handOffs.size(), 1);
        // The phone's position is handed over unchanged; the conversion applies to the merchant's
        // coordinates.
        QCOMPARE(stage.navigation.handOffs.last().from, MapCoordinate(30.5, 114.3));
        // With both positions known, the stored one wins over the phone's 30.5, 114.3. It is kept
        // as text and read as float, hence 39.9f in the comparison below.
        AppSettings::instance().preferences().setValue(
            u"user_last_location"_s, QVariantMap{{u"latitude"_s, u"39.900000"_s}, {u"longitude"_s, u"116.400000"_s}});
        detail->mapButton()->click();
        QCOMPARE(stage.navigation.handOffs.size(), 2);
        const auto &handOff = stage.navigation.handOffs.last();
        QCOMPARE(handOff.from, MapCoordinate(double(39.9f), double(116.4f)));
        QCOMPARE(handOff.to, to);
        QCOMPARE(handOff.nameTo, u"路3号"_s);
        AppSettings::instance().preferences().remove(u"user_last_location"_s);
    }
};

VELMOR_TEST_MAIN(TestSpecialServices)
#include "tst_special_services.moc"
