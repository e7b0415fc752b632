/*
 * Checks the home screen from the outside: page geometry, navigation bar, carousel, entry menus,
 * vehicle checks, condition tile and alerts. Tests that need the screen build their own Stage,
 * which puts a logged-in session on display over a loopback API and a manual clock. They then
 * drive it through canned replies, signals emitted on the data controller, mouse clicks or direct
 * calls. Results are read back from the views, the navigation stack, the recorded requests and the
 * recorded analytics calls. Carousel timing moves only with the manual clock, while network
 * replies need the real event loop, so a test may use both kinds of waiting.
 */
#include "AnimateHud.h"
#include "AppDelegate.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BadgeView.h"
#include "BarButtonItem.h"
#include "BaseUINavigationController.h"
#include "BaseWebViewController.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeKits.h"
#include "CarPKViewController.h"
#include "FakeWebView.h"
#include "HomeDataController.h"
#include "HomeViewController.h"
#include "KZImageView.h"
#include "ModelMapper.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ScreenTestHelpers.h"
#include "SessionReplies.h"
#include "TcListViewController.h"
#include "TestMain.h"
#include "UserData.h"
#include "VehicleLists.h"
#include "WeatherView.h"

#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using VelmorTest::flushDeletes;
using VelmorTest::visibleAlert;

namespace {

// Entry i carries the id N<i> and the title 第<i>条, so a test can tell from an id or a title which
// entry a view shows. Only entry 1 gets type "2", which carouselPageTaps relies on to reach the
// activity screen; with 0 pages the list is empty but the reply still succeeds.
QJsonObject carouselReply(int pages)
{
    QJsonArray list;
    for (int i = 0; i < pages; ++i)
        list.append(QJsonObject{{"infoId", u"N%1"_s.arg(i)},
                                {"infoTitle", u"第%1条"_s.arg(i)},
                                {"infoTypeId", i == 1 ? "2" : "1"},
                                {"largeImgUrl", u"http://127.0.0.1:1/wapimg-180-40/p%1.jpg"_s.arg(i)}});
    return QJsonObject{{"result", 0}, {"detail", QJsonObject{{"dataList", list}}}};
}

// A logged-in session with the home screen on display, the API on a loopback server and a
// manual clock. The device geometry comes from the settings, as on the phone.
struct Stage
{
    // Members are destroyed in reverse order, so the window and the app go before the API server
    // and the clock. Keep the fakes declared first, or the app would outlive what it runs on.
    FakeClock clock;
    FakeApiServer api;
    FakeAnalytics analytics;
    AppDelegate app;
    std::shared_ptr<UserData> user = std::make_shared<UserData>();
    AppWindow window;
    // Plain pointers without ownership of their own: the destructor deletes nav only, and home is
    // its root controller.
    HomeViewController *home = nullptr;
    BaseUINavigationController *nav = nullptr;

    // The defaults give a 320-point wide page, so carousel page n rests at offset n * 320. An
    // empty picShowInterval leads to the 5 second step that the carousel tests count with.
    explicit Stage(const QSize &device = QSize(320, 568), double scale = 2, const QString &picShowInterval = {},
                   bool answerNotice = true)
    {
        // Must be set before the screen appears, because the appearance itself sends the
        // marqueeInfo request; set later, the default answer would already be on its way.
        if (!answerNotice)
            api.replyForCmd(u"marqueeInfo"_s, FakeReply::silent());
        // These overrides live in a shared singleton and must be in place before the home screen
        // is built. The destructor removes them so that the next Stage starts from its own sizes.
        AppSettings::instance().setOverride(u"device/width"_s, device.width());
        AppSettings::instance().setOverride(u"device/height"_s, device.height());
        AppSettings::instance().setOverride(u"device/scale"_s, scale);
        api.useAsApi();
        auto init = std::make_shared<SystemInit>();
        init->detail.sysConfig.picShowInterval = picShowInterval;
        init->detail.sysConfig.PKHtmlUrl = u"http://pk.example.test/"_s;
        app.setSysInitData(init);
        user->setUserId(u"u1"_s);
        app.setUserData(user);
        app.setIsLogin(true);
        // Created only after the settings, the init data, the user and the login flag are set, so
        // the screen finds a complete session from its first moment.
        home = new HomeViewController;
        nav = new BaseUINavigationController(home);
        window.resize(device);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        // The appearance asks for the notice; the tests start once it was answered.
        api.waitForRequests(1, 5000);
        // Seeing the request at the server does not mean that the reply has been handled. This
        // runs the event loop a little longer so that the answer reaches the screen.
        QTest::qWait(50);
        // Drops the requests made during start-up, so the counts in the tests begin at zero.
        api.clearRequests();
    }
    ~Stage()
    {
        // The screens go first, while the app, the window and the API server still exist. Deferred
        // deletions are then carried out before the overrides are cleared.
        delete nav;
        flushDeletes();
        AppSettings::instance().clearOverrides();
    }

    // isBind is 1 for a bound vehicle and 0 for one that is added but not bound. A Stage on which
    // this was never called has no selected vehicle, the third case of vehicleChecks. The id V1
    // and the plate are compared literally by later tests.
    void setVehicle(int isBind)
    {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = u"V1"_s;
        vehicle->lpno = u"沪A12345"_s;
        vehicle->isBind = isBind;
        user->setCurSelectedVechile(vehicle);
    }
    // Loads a carousel of `pages` entries through the API.
    bool loadCarousel(int pages)
    {
        setVehicle(1);
        api.replyForCmd(u"cmsCarouselFigureV1"_s, FakeReply::json(carouselReply(pages)));
        // The spy is attached before the request goes out, so the signal cannot be missed. The
        // result is false when the carousel was not rebuilt within 5 seconds, hence the QVERIFY
        // around each call.
        QSignalSpy rebuilt(home->dataController(), &HomeDataController::carouselChanged);
        home->dataController()->refreshAD();
        return rebuilt.wait(5000);
    }
    QString topName() const { return VelmorTest::screenNameOf(nav->topViewController()); }
    QVariantMap topArguments() const { return VelmorTest::placeholderArguments(nav->topViewController()); }
    qreal carouselOffset() const { return home->topScrollView()->contentOffset().x(); }
    // The cast cuts off the fraction: halfway through the first slide, 160 / 320 still gives page
    // 0. Tests that look at a running slide therefore use carouselOffset(). A width of zero gives
    // -1 instead of a division by zero.
    int page() const { return home->topScrollView()->width() ? int(carouselOffset() / home->topScrollView()->width()) : -1; }
};

// Menu heights are multiples of 1/3.5 and have no exact binary form, for example 284 / 3.5 =
// 81.142857..., so layout figures are compared with an absolute tolerance.
bool near(qreal a, qreal b)
{
    return std::abs(a - b) < 0.01;
}

} // namespace

// Qt Test calls the private slots in turn, and a slot with a partner ending in _data once per row.
// State must not pass from one row to the next, which is why a Stage is a local variable and not a
// member.
class TestHomeLayout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The factory is global and is set once, before any web page can be opened, so every
        // BaseWebViewController in this run gets a FakeWebView.
        BaseWebViewController::setWebViewFactory([]() { return new FakeWebView; });
        // The screens the home screen opens stand in as placeholders, which keep their arguments.
        for (const QString &name : {u"MarketActivityDetailViewController"_s, u"VehicleInfoDetailViewController"_s,
                                    u"VehicleServiceViewController"_s, u"VehicleSettingViewController"_s})
            ScreenRegistry::registerScreen(name, {});
    }
    // Runs after each row, when the local Stage is already gone, and clears deletions that are
    // still queued before the next row starts.
    void cleanup() { flushDeletes(); }

    // The usable height is the device height less 64, and the carousel is 9/16 of the width: 375
    // wide gives 210.9375. On a normal screen the rest, less 40 for the notice, is split into 3.5
    // parts: one for each menu and 1.5 for the tile. For 320x568 that is (504 - 220) / 3.5 = 81.14
    // a menu and 121.71 for the tile. The small screen adds up to 180 + 40 + 94 + 116 + 94 = 524,
    // which is 108 more than its 416.
    void pageGeometry_data()
    {
        QTest::addColumn<QSize>("device");
        QTest::addColumn<double>("scale");
        QTest::addColumn<qreal>("usable");
        QTest::addColumn<qreal>("carousel");
        QTest::addColumn<qreal>("menu");
        QTest::addColumn<qreal>("tile");
        QTest::addColumn<qreal>("contentHeight");
        QTest::addColumn<int>("scrollRange");
        // A 640 x 960 screen is small: fixed menus and tile, the page scrolls by 108.
        QTest::newRow("320x480 small") << QSize(320, 480) << 2.0 << 416.0 << 180.0 << 94.0 << 116.0 << 524.0 << 108;
        // Same figures as at scale 2: the choice of the small layout follows the size in points,
        // not the scale.
        QTest::newRow("320x480 at scale 1") << QSize(320, 480) << 1.0 << 416.0 << 180.0 << 94.0 << 116.0 << 524.0 << 108;
        // Any other screen fills the usable height exactly and does not scroll.
        QTest::newRow("375x667") << QSize(375, 667) << 2.0 << 603.0 << 210.9375 << (603 - 250.9375) / 3.5
                                 << 603 - (603 - 250.9375) / 3.5 * 2 - 250.9375 << 603.0 << 0;
        QTest::newRow("320x568") << QSize(320, 568) << 2.0 << 504.0 << 180.0 << (504 - 220) / 3.5
                                 << 504 - (504 - 220) / 3.5 * 2 - 220 << 504.0 << 0;
    }
    void pageGeometry()
    {
        QFETCH(QSize, device);
        QFETCH(double, scale);
        QFETCH(qreal, usable);
        QFETCH(qreal, carousel);
        QFETCH(qreal, menu);
        QFETCH(qreal, tile);
        QFETCH(qreal, contentHeight);
        QFETCH(int, scrollRange);
        Stage stage(device, scale);
        HomeViewController *home = stage.home;

        // pageLayout is static and gets its input from the arguments, so the pure figures are
        // checked first and the views are then compared with them. A failure here points to the
        // arithmetic, a later one to the placing of the views.
        const auto layout = HomeViewController::pageLayout(QSizeF(device.width(), device.height() - 64), device == QSize(320, 480));
        QVERIFY(near(layout.usableHeight, usable));
        QVERIFY(near(layout.carousel.height(), carousel));
        QCOMPARE(layout.notice, QRectF(0, carousel, device.width(), 40));
        QVERIFY(near(layout.upperMenu.top(), carousel + 40));
        QVERIFY(near(layout.upperMenu.height(), menu));
        QVERIFY(near(layout.tile.top(), layout.upperMenu.bottom()));
        QVERIFY(near(layout.tile.height(), tile));
        QVERIFY(near(layout.lowerMenu.top(), layout.tile.bottom()));
        QVERIFY(near(layout.lowerMenu.height(), menu));
        QVERIFY(near(layout.contentSize.height(), contentHeight));
        if (device == QSize(320, 480)) {
            // The frames the page's edge cases give.
            QCOMPARE(layout.upperMenu, QRectF(0, 220, 320, 94));
            QCOMPARE(layout.tile, QRectF(0, 314, 320, 116));
            QCOMPARE(layout.lowerMenu, QRectF(0, 430, 320, 94));
        }

        // The views follow the figures, in one container that scrolls by what lies below H.
        ScrollView *container = home->containerView();
        QCOMPARE(container->height(), int(usable));
        QCOMPARE(container->width(), device.width());
        // The range is the content height less the container height: 524 - 416 = 108 on the small
        // screen, and 0 where the content fills the container.
        QCOMPARE(qRound(container->maximumContentOffset().y()), scrollRange);
        QCOMPARE(container->contentFrame(home->upperMenuView()), layout.upperMenu);
        QCOMPARE(container->contentFrame(home->tileAreaView()), layout.tile);
        // The tile area's frame shows round the condition tile that fills it.
        const QImage tileShot = home->tileAreaView()->grab().toImage();
        // Samples the middle of the left edge and the middle of the bottom edge. The positions
        // come from the image's own size, so they hold at any pixel ratio of the grab.
        QCOMPARE(tileShot.pixelColor(0, tileShot.height() / 2), QColor(0xdc, 0xdc, 0xdc));
        QCOMPARE(tileShot.pixelColor(tileShot.width() / 2, tileShot.height() - 1), QColor(0xdc, 0xdc, 0xdc));
        QCOMPARE(container->contentFrame(home->lowerMenuView()), layout.lowerMenu);
        QCOMPARE(container->contentFrame(home->marqueeBackgroundView()), layout.notice);
        QCOMPARE(home->marqueeLeftView()->geometry(), QRect(0, 0, 44, 40));
        QCOMPARE(home->marqueeLabel()->geometry(), QRect(44, 0, 100, 40));
        // The carousel view has a whole-point height: 210.9375 becomes 211 on the 375-point
        // screen.
        QCOMPARE(home->topScrollView()->height(), qRound(carousel));

        // Four cells a menu, a quarter of the width each, 10 below the menu's top.
        const QList<MenuCellView *> cells = home->menuCells();
        QCOMPARE(cells.size(), 8);
        // The column starts again at cell 4, the first of the second menu: on a 320-point screen
        // cell 5 lies at x = 1 * 80, just like cell 1.
        for (int i = 0; i < 8; ++i) {
            auto *scroll = qobject_cast<ScrollView *>(cells.at(i)->parentWidget());
            QVERIFY(scroll);
            // Widgets have whole-point heights: the menu's height is M rounded.
            const QRectF frame = scroll->contentFrame(cells.at(i));
            QCOMPARE(frame.x(), (i % 4) * device.width() / 4.0);
            QCOMPARE(frame.width(), device.width() / 4.0);
            // Rounding M shifts the cell by half a point at most. For 375x667, M = 100.59 is
            // rounded to 101, so the cell is 91 high against an exact 90.59.
            QVERIFY(std::abs(frame.height() - (menu - 10)) <= 0.5);
            QCOMPARE(scroll->y(), 10);
        }
        QStringList titles;
        for (MenuCellView *cell : cells)
            titles << cell->title() + u'/' + cell->imageName();
        // Joining title and image name lets one comparison check both texts and the order. The
        // order matters to menuCellTapOpensEntry, which picks its cell by index.
        QCOMPARE(titles, QStringList({u"车辆定位/home_car"_s, u"违章查询/home_pecc"_s, u"代驾服务/home_daijia"_s,
                                      u"特色服务/home_tese"_s, u"保险服务/home_baoxian"_s, u"汽车生活/home_life"_s,
                                      u"车友互动/home_pk"_s, u"个人中心/home_usercenter"_s}));
        // The weather strip waits for its first reply; the tile starts empty.
        QVERIFY(!home->weatherView()->parentWidget()->isVisible());
        QCOMPARE(home->moduleItem1()->title(), u"--"_s);
        QCOMPARE(home->moduleItem1()->subDetail1(), u"--km"_s);
        QCOMPARE(home->moduleItem1()->subDetail2(), u"--元"_s);
        QCOMPARE(home->topTitle()->text(), u"暂无数据"_s);
        QCOMPARE(home->pageControl()->numberOfPages(), 0);
    }

    // The unread count is fed in by emitting the data controller's signal, so no message request
    // is involved.
    void navigationBar()
    {
        Stage stage;
        HomeViewController *home = stage.home;
        // An empty left item, then the vehicle chooser; no back button.
        QCOMPARE(home->leftBarButtonItems().size(), 3);
        QVERIFY(home->vehicleChoiceBtn());
        QCOMPARE(home->title(), HomeViewController::displayName());
        QVERIFY(!home->title().isEmpty());
        // The message entry sits at x 20 of its 64-point holder and moves with the unread count.
        QWidget *entry = home->messageItemView();
        QCOMPARE(entry->parentWidget()->size(), QSize(64, 44));
        QCOMPARE(entry->geometry(), QRect(20, 0, 44, 44));
        BadgeView *badge = home->messageBadgeView();
        QVERIFY(badge->isHidden());
        QCOMPARE(badge->fontPixelSize(), 12);
        // The second argument is the new x of the entry: it moves from 20 to 3 to make room for
        // the three-character badge text. The click afterwards shows that the moved entry still
        // takes taps.
        emit home->dataController()->messageBadgeChanged(u"99+"_s, 3);
        QCOMPARE(badge->text(), u"99+"_s);
        QVERIFY(!badge->isHidden());
        QCOMPARE(entry->x(), 3);
        QTest::mouseClick(entry, Qt::LeftButton);
        QCOMPARE(stage.topName(), u"MessageCategoryViewController"_s);
    }

    // At most six entries are shown, one dot for each. From two entries on, a copy of the first is
    // added at the end as the wrap page, which has no dot of its own: 8 entries give 6 dots and 6
    // + 1 = 7 views.
    void carouselCapAndWrap_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("views");
        QTest::addColumn<int>("dots");
        QTest::addColumn<bool>("armed");
        QTest::newRow("eight: six and the wrap page") << 8 << 7 << 6 << true;
        QTest::newRow("two") << 2 << 3 << 2 << true;
        QTest::newRow("one: no wrap page, no step") << 1 << 1 << 1 << false;
        QTest::newRow("none") << 0 << 0 << 0 << false;
    }
    void carouselCapAndWrap()
    {
        QFETCH(int, pages);
        QFETCH(int, views);
        QFETCH(int, dots);
        QFETCH(bool, armed);
        Stage stage;
        HomeViewController *home = stage.home;
        home->viewWillDisappear(false); // no step armed by the appearance
        // Must succeed for an empty list too: carouselChanged is expected even when there is
        // nothing to show.
        QVERIFY(stage.loadCarousel(pages));
        QCOMPARE(home->topArray().size(), views);
        QCOMPARE(home->carouselPageViews().size(), views);
        QCOMPARE(home->pageControl()->numberOfPages(), dots);
        // Since the appearance's step was cancelled above, a pending step can only come from the
        // load. The load arms one from two entries on.
        QCOMPARE(home->isCarouselStepPending(), armed);
        QCOMPARE(home->topScrollView()->contentSize().width(), qreal(views * 320));
        QCOMPARE(home->topTitle()->text(), pages ? u"第0条"_s : u"暂无数据"_s);
        if (pages >= 2) {
            // The wrap page repeats entry N0 rather than holding the next one: for 8 entries the
            // list is N0 to N5 and then N0 again.
            QCOMPARE(home->topArray().last().infoId, u"N0"_s);
            QCOMPARE(home->carouselPageViews().at(1)->geometry(), QRect(320, 0, 320, 180));
        }
    }

    // Every occurrence of the 180-40 size in the address is replaced, not just the first, and an
    // address with another size passes through unchanged. The interval falls back to 5 seconds for
    // an empty text as well as for one that is no usable number.
    void carouselAddressAndInterval()
    {
        QCOMPARE(HomeViewController::carouselImageUrl(u"http://h/wapimg-180-40/a/wapimg-180-40.jpg"_s),
                 u"http://h/wapimg-640-40/a/wapimg-640-40.jpg"_s);
        QCOMPARE(HomeViewController::carouselImageUrl(u"http://h/wapimg-180-41/a.jpg"_s), u"http://h/wapimg-180-41/a.jpg"_s);
        QCOMPARE(HomeViewController::carouselIntervalSeconds(u"3"_s), 3);
        QCOMPARE(HomeViewController::carouselIntervalSeconds(QString()), 5);
        // Zero or junk would re-arm the step at once, over and over.
        QCOMPARE(HomeViewController::carouselIntervalSeconds(u"0"_s), 5);
        QCOMPARE(HomeViewController::carouselIntervalSeconds(u"fast"_s), 5);
    }

    void carouselSteps_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<int>("seconds");
        QTest::newRow("3 s") << "3" << 3;
        QTest::newRow("empty: 5 s") << "" << 5;
    }
    // Follows the carousel through a full round, 0, 320, 640 and back to 0, with the manual clock
    // alone, so each position can be checked to the millisecond.
    void carouselSteps()
    {
        QFETCH(QString, interval);
        QFETCH(int, seconds);
        Stage stage(QSize(320, 568), 2, interval);
        QVERIFY(stage.loadCarousel(3)); // three pages and the wrap page
        QCOMPARE(stage.page(), 0);
        // One millisecond short of the interval, 2999 for the 3 second row: the carousel must
        // still stand on page 0.
        stage.clock.advance(seconds * 1000 - 1);
        QCOMPARE(stage.page(), 0);
        // A step slides the carousel over 0.3 s; the interval counts again from its last movement.
        stage.clock.advance(1 + ScrollView::scrollAnimationMsec / 2);
        QVERIFY(stage.carouselOffset() > 0 && stage.carouselOffset() < 320);
        // The second half of the slide brings the offset to exactly one page width; the dot and
        // the title must have followed.
        stage.clock.advance(ScrollView::scrollAnimationMsec / 2);
        QCOMPARE(stage.carouselOffset(), 320.0);
        QCOMPARE(stage.home->pageControl()->currentPage(), 1);
        QCOMPARE(stage.home->topTitle()->text(), u"第1条"_s);
        // Interval plus slide, 3000 + 300 = 3300 ms in the first row, so every further advance by
        // this amount ends exactly when a slide is finished.
        const int step = seconds * 1000 + ScrollView::scrollAnimationMsec;
        stage.clock.advance(step);
        QCOMPARE(stage.carouselOffset(), 640.0);
        // The step to the wrap page lands on the first page, and the steps go on from there.
        stage.clock.advance(step);
        // The slide runs from 640 towards the wrap page at 960, but reaching it sets the offset to
        // 0. Both pages show the same entry, so the jump is not visible to the user.
        QCOMPARE(stage.carouselOffset(), 0.0);
        QCOMPARE(stage.home->pageControl()->currentPage(), 0);
        QCOMPARE(stage.home->topTitle()->text(), u"第0条"_s);
        stage.clock.advance(step);
        QCOMPARE(stage.carouselOffset(), 320.0);
        // One step is pending at a time, also after the screen appeared again.
        stage.home->viewWillAppear(false);
        stage.home->viewWillAppear(false);
        // Two appearances in a row must not leave two steps pending. One interval later the
        // carousel has moved by a single page, from 320 to 640.
        stage.clock.advance(step);
        QCOMPARE(stage.carouselOffset(), 640.0);
        stage.home->viewWillDisappear(false);
        QVERIFY(!stage.home->isCarouselStepPending());
    }

    // Reaching the wrap page by hand must lead to the first page just as a timed step does. With
    // six entries the real pages are 0 to 5 and the wrap page is index 6, at offset 1920.
    void swipeToWrapPage()
    {
        Stage stage;
        QVERIFY(stage.loadCarousel(6));
        ScrollView *pages = stage.home->topScrollView();
        pages->setContentOffset(QPointF(5 * 320, 0)); // the last real page
        QCOMPARE(stage.home->pageControl()->currentPage(), 5);
        pages->setContentOffset(QPointF(6 * 320, 0)); // the wrap page
        QCOMPARE(stage.carouselOffset(), 0.0);
        QCOMPARE(stage.home->pageControl()->currentPage(), 0);
        QCOMPARE(stage.home->topTitle()->text(), u"第0条"_s);
        // The steps go on after the swipe: a full 5 second interval and one slide later the second
        // page shows.
        stage.clock.advance(5000 + ScrollView::scrollAnimationMsec);
        QCOMPARE(stage.page(), 1);
    }

    // Loading a single entry arms no step, but an appearance does. That step comes round every 5
    // seconds and leaves the offset at 0. Checking for a pending step at the start of each of the
    // three rounds shows that it arms itself again; no slide time is added because nothing moves.
    void singlePageStillSteps()
    {
        Stage stage;
        QVERIFY(stage.loadCarousel(1));
        QVERIFY(!stage.home->isCarouselStepPending());
        stage.home->viewWillAppear(false);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(stage.home->isCarouselStepPending());
            stage.clock.advance(5000);
            QCOMPARE(stage.carouselOffset(), 0.0);
        }
    }

    void carouselPageTaps()
    {
        Stage stage;
        QVERIFY(stage.loadCarousel(3));
        // Removes the carousel request and earlier analytics calls, so that what is found below
        // comes from the tap alone.
        stage.api.clearRequests();
        stage.analytics.calls.clear();
        // Page 1 is an activity; the others are news.
        stage.home->topScrollView()->setContentOffset(QPointF(320, 0));
        // Moving the offset has set the page control to 1, and that index selects the entry. Entry
        // 1 has infoTypeId "2" and opens the activity screen; entry 0 below has "1" and opens the
        // news screen.
        stage.home->getDetailWithIndex(stage.home->pageControl()->currentPage());
        QCOMPARE(stage.topName(), u"MarketActivityDetailViewController"_s);
        QCOMPARE(stage.topArguments().value(u"newsId"_s).toString(), u"N1"_s);
        QVERIFY(stage.analytics.calls.contains(u"event:eventid_advert|首页广告点击"_s));
        // The click report is sent over the network, so it has to be waited for before the
        // recorded requests are read.
        QVERIFY(stage.api.waitForRequests(1));
        const QList<RecordedRequest> clicks = stage.api.requestsForCmd(u"clickStatistics"_s);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks.at(0).params().value(u"uniqueId"_s).toString(), u"N1"_s);
        stage.nav->popViewController(false);
        stage.home->getDetailWithIndex(0);
        QCOMPARE(stage.topName(), u"VehicleInfoDetailViewController"_s);
        // An index outside the list opens nothing.
        stage.nav->popViewController(false);
        // Three entries and the wrap page give the indices 0 to 3, so 7 is out of range, and the
        // home screen must stay alone on the stack.
        stage.home->getDetailWithIndex(7);
        QCOMPARE(stage.nav->viewControllers().size(), 1);
    }

    // Types that open their screen at once, without asking the server for links first. Type 1 does
    // ask and has its own test in serviceLinks.
    void entryScreens_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("screen");
        QTest::newRow("13 position") << "13" << "VehicleLocationViewController";
        QTest::newRow("10 violations") << "10" << "PeccancyQueryViewController";
        QTest::newRow("16 designated driver") << "16" << "AiDaiJiaViewController";
        QTest::newRow("14 special services") << "14" << "SpecialServiceViewController";
        QTest::newRow("15 car life") << "15" << "CarFriendServiceMenuViewController";
        QTest::newRow("12 user centre") << "12" << "UserCenterViewController";
        QTest::newRow("11 comparison, bound vehicle") << "11" << "CarPKViewController";
        QTest::newRow("empty type") << "" << "";
    }
    void entryScreens()
    {
        QFETCH(QString, type);
        QFETCH(QString, screen);
        Stage stage;
        // Type 11 needs a bound vehicle; without one it stops at an alert, as vehicleChecks shows.
        stage.setVehicle(1);
        stage.home->TryGoToServicePageWithServiceType(type, u"代驾服务"_s);
        if (screen.isEmpty()) {
            QCOMPARE(stage.nav->viewControllers().size(), 1);
            return;
        }
        QVERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), screen));
        if (type == u"16")
            QCOMPARE(stage.nav->topViewController()->title(), u"代驾服务"_s);
        if (type == u"11") {
            auto *pk = qobject_cast<CarPKViewController *>(stage.nav->topViewController());
            QVERIFY(pk);
            // The address is the PKHtmlUrl from Stage's init data followed by the list page, with
            // the objId from setVehicle as its parameter.
            QCOMPARE(pk->url(), u"http://pk.example.test/pklist?vehicleId=V1"_s);
            QCOMPARE(pk->title(), u"车辆PK"_s);
        }
        // Only the personal centre's vehicle page asks for something: its vehicle list.
        for (const RecordedRequest &request : stage.api.requests())
            QCOMPARE(request.cmd(), type == u"12" ? u"availableObjList"_s : QString());
    }

    void menuCellTapOpensEntry()
    {
        Stage stage;
        QTest::mouseClick(stage.home->menuCells().at(1), Qt::LeftButton);
        QCOMPARE(stage.topName(), u"PeccancyQueryViewController"_s);
    }

    // multiType decides what opens: "1" goes straight to the first link, any other value here to
    // the list screen. The web page takes the link's name as title and falls back to the menu's
    // title when the name is empty. The province id is found for cities that begin with 上海市; the
    // shorter 上海 and an empty city give an empty id.
    void serviceLinks_data()
    {
        QTest::addColumn<QString>("city");
        QTest::addColumn<QString>("province");
        QTest::addColumn<QString>("multiType");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("title");
        QTest::newRow("single link, no name") << "上海市" << "310000" << "1" << "" << "BaseWebViewController" << "保险服务";
        QTest::newRow("single link, named") << "上海市浦东" << "310000" << "1" << "车险" << "BaseWebViewController" << "车险";
        QTest::newRow("a list") << "上海" << "" << "2" << "车险" << "VehicleServiceViewController" << "保险服务";
        QTest::newRow("no city") << "" << "" << "0" << "" << "VehicleServiceViewController" << "保险服务";
    }
    void serviceLinks()
    {
        QFETCH(QString, city);
        QFETCH(QString, province);
        QFETCH(QString, multiType);
        QFETCH(QString, name);
        QFETCH(QString, opened);
        QFETCH(QString, title);
        Stage stage;
        // Sets the city from which the request's provinceId is derived, so it has to come before
        // the entry is opened.
        stage.app.phoneLocationUpdated(city, GeoCoordinate{31.2, 121.5});
        // Two links are sent in every row, so the rows that open a single page prove that
        // multiType is what counts, not the length of the list.
        const QJsonArray links{QJsonObject{{"name", name}, {"url", "http://127.0.0.1:1/insure"}, {"pic", ""}},
                               QJsonObject{{"name", "second"}, {"url", "http://127.0.0.1:1/other"}}};
        stage.api.replyForCmd(u"getVehServiceUrlConfig"_s,
                              FakeReply::json(QJsonObject{
                                  {"result", 0}, {"detail", QJsonObject{{"multiType", multiType}, {"dataList", links}}}}));
        stage.api.clearRequests();
        stage.home->TryGoToServicePageWithServiceType(u"1"_s, u"保险服务"_s);
        // Checked before the event loop runs again, while the reply cannot have been handled yet:
        // the progress display must be up at once and gone when the next screen is there.
        QVERIFY(!AnimateHud::allHUDsForView(stage.home->view()).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(stage.nav->viewControllers().size(), 2, 5000);
        QVERIFY(AnimateHud::allHUDsForView(stage.home->view()).isEmpty());
        const QList<RecordedRequest> sent = stage.api.requestsForCmd(u"getVehServiceUrlConfig"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).params().value(u"serviceType"_s).toString(), u"1"_s);
        QCOMPARE(sent.at(0).params().value(u"provinceId"_s).toString(), province);
        QCOMPARE(sent.at(0).params().value(u"pageNo"_s).toVariant().toInt(), 0);

        QVERIFY(ScreenRegistry::isScreen(stage.nav->topViewController(), opened));
        QCOMPARE(stage.nav->topViewController()->title(), title);
        if (auto *web = qobject_cast<BaseWebViewController *>(stage.nav->topViewController())) {
            QCOMPARE(web->url(), u"http://127.0.0.1:1/insure"_s);
        } else {
            // The request asked for page 0, yet the list screen is handed curPageNo 1 together
            // with the two links already loaded.
            const QVariantMap args = stage.topArguments();
            QCOMPARE(args.value(u"serviceType"_s).toString(), u"1"_s);
            QCOMPARE(args.value(u"provinceId"_s).toString(), province);
            QCOMPARE(args.value(u"curPageNo"_s).toInt(), 1);
            QCOMPARE(args.value(u"dataList"_s).toList().size(), 2);
        }
    }

    // A result other than 0 is a failure: the server's resultNote appears as a toast, the progress
    // display goes away and no screen opens.
    void serviceLinksFailure()
    {
        Stage stage;
        stage.api.replyForCmd(u"getVehServiceUrlConfig"_s,
                              FakeReply::json(QJsonObject{{"result", 3}, {"resultNote", "服务暂不可用"}}));
        stage.home->TryGoToServicePageWithServiceType(u"1"_s, u"保险服务"_s);
        QTRY_COMPARE_WITH_TIMEOUT(VelmorTest::toastTexts(stage.home->view()), QStringList{u"服务暂不可用"_s}, 5000);
        QVERIFY(AnimateHud::allHUDsForView(stage.home->view()).isEmpty());
        QCOMPARE(stage.nav->viewControllers().size(), 1);
    }

    // Both entries make the same two checks with their own wording: no vehicle leads to adding
    // one, an unbound vehicle to its settings.
    void vehicleChecks_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("vehicle"); // -1 none, else isBind
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("goesTo");
        QTest::newRow("PK, no vehicle") << "pk" << -1
                                        << "亲爱的用户，检测到您未添加车辆，请先添加并绑定车辆后，才可以进行PK哦~"
                                        << "AddVehicleViewController";
        QTest::newRow("PK, not bound") << "pk" << 0
                                       << "亲爱的用户，检测到您未绑定车辆，请先绑定车辆，才可以进行车辆PK哦~"
                                       << "VehicleSettingViewController";
        QTest::newRow("tile, no vehicle") << "tile" << -1 << "亲爱的用户，添加并绑定车辆后才可以查看车况指数哦~"
                                          << "AddVehicleViewController";
        QTest::newRow("tile, not bound") << "tile" << 0
                                         << "亲爱的用户，检测到您未绑定车辆，请先绑定车辆，才可以查看车况指数哦~"
                                         << "VehicleSettingViewController";
    }
    void vehicleChecks()
    {
        QFETCH(QString, action);
        QFETCH(int, vehicle);
        QFETCH(QString, message);
        QFETCH(QString, goesTo);
        // Each button gets a fresh Stage, because a click closes the alert and may open a screen.
        // Index 1 is 取消 and index 0 is 前往, which goes on to the expected screen.
        for (int button : {1, 0}) {
            Stage stage;
            if (vehicle >= 0)
                stage.setVehicle(vehicle);
            if (action == u"pk")
                stage.home->TryGoToServicePageWithServiceType(u"11"_s, u"车友互动"_s);
            else
                stage.home->conditionTileLeftTapped();
            AlertView *alert = visibleAlert(&stage.window);
            QVERIFY(alert);
            QCOMPARE(alert->title(), QString());
            QCOMPARE(alert->message(), message);
            QCOMPARE(alert->buttonTitleAtIndex(0), u"前往"_s);
            QCOMPARE(alert->buttonTitleAtIndex(1), u"取消"_s);
            alert->clickButtonAtIndex(button);
            if (button == 1) {
                QCOMPARE(stage.nav->viewControllers().size(), 1); // "取消" only closes
                continue;
            }
            QCOMPARE(stage.topName(), goesTo);
            if (goesTo == u"VehicleSettingViewController") {
                // The settings screen is a placeholder that keeps its arguments, so the vehicle
                // handed over can be read back as a map. Its key is spelled isbind, in lower case,
                // unlike the field in Vehicle.
                const QVariantMap granted = stage.topArguments().value(u"vehicle"_s).toMap();
                QCOMPARE(granted.value(u"objId"_s).toString(), u"V1"_s);
                QCOMPARE(granted.value(u"lpno"_s).toString(), u"沪A12345"_s);
                QCOMPARE(granted.value(u"isbind"_s).toInt(), 0);
            }
        }
    }

    // The vehicle is bound, so the taps get past the vehicle checks and depend on whether a
    // condition figure has arrived.
    void conditionTile()
    {
        Stage stage;
        stage.setVehicle(1);
        // No figure yet: a toast, nothing opens.
        stage.home->conditionTileLeftTapped();
        QCOMPARE(VelmorTest::toastTexts(&stage.window), QStringList{u"暂时还没有车况数据，请稍后再试"_s});
        QCOMPARE(stage.nav->viewControllers().size(), 1);
        // Supplies the figure without a server reply. The left half then opens the fault screen,
        // which receives the index as the text "87"; the right half opens the fuel screen.
        emit stage.home->dataController()->conditionChanged(u"87"_s, 87, false);
        stage.home->conditionTileLeftTapped();
        QCOMPARE(stage.topName(), u"CurrentFaultViewController"_s);
        QCOMPARE(stage.nav->topViewController()->property("conditionIndex").toString(), u"87"_s);
        stage.nav->popViewController(false);
        stage.home->conditionTileRightTapped();
        QCOMPARE(stage.topName(), u"VehicleFuelAnaViewController"_s);
    }

    // A vehicle whose service ran out: "续费" opens its renewal packages and marks the way back to
    // the home screen; "知道了" only closes.
    void contractExpiredAlert()
    {
        for (int button : {0, 1}) {
            Stage stage;
            stage.setVehicle(1);
            // The reply has to be registered before the notification is posted, since the
            // notification sets off the query. isOut "1" is the answer that brings up the alert.
            stage.api.replyForCmd(u"isSerContactOutOfDate"_s,
                                  FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{{"isOut", "1"}}}}));
            NotificationCenter::defaultCenter().post(NotificationName::contract_time);
            QTRY_VERIFY_WITH_TIMEOUT(visibleAlert(&stage.window), 5000);
            AlertView *alert = visibleAlert(&stage.window);
            QCOMPARE(alert->title(), u"提示"_s);
            QCOMPARE(alert->message(), u"您的服务期已到期，请续费后使用，此时与车况和GPS有关的功能均无法正常使用！"_s);
            QCOMPARE(alert->numberOfButtons(), 2);
            // Here index 0 closes and index 1 goes on, the reverse of the alerts in vehicleChecks.
            QCOMPARE(alert->buttonTitleAtIndex(0), u"知道了"_s);
            QCOMPARE(alert->buttonTitleAtIndex(1), u"续费"_s);
            alert->clickButtonAtIndex(button);
            if (button == 0) {
                QCOMPARE(stage.nav->viewControllers().size(), 1);
                QVERIFY(!stage.app.isHomeXf());
                continue;
            }
            auto *packages = qobject_cast<TcListViewController *>(stage.nav->topViewController());
            QVERIFY(packages);
            QCOMPARE(packages->vehicle(), stage.user->curSelectedVechile());
            // Set only on the renewal path; the branch for button 0 checks that closing the alert
            // leaves it unset.
            QVERIFY(stage.app.isHomeXf());
        }
    }

    // The marqueeInfo request gets no answer in this Stage, which keeps the notice strip in its
    // state before the reply. The other figures are fed in as signals.
    void repliesReachTheViews()
    {
        Stage stage(QSize(320, 568), 2, {}, false);
        HomeDataController *data = stage.home->dataController();
        emit data->restrictionChanged(u"限行尾号 3 和 8"_s);
        QVERIFY(stage.home->weatherView()->parentWidget()->isVisible());
        emit data->oilCostChanged(u"12.5km"_s, u"8.20元"_s);
        QCOMPARE(stage.home->moduleItem1()->subDetail1(), u"12.5km"_s);
        QCOMPARE(stage.home->moduleItem1()->subDetail2(), u"8.20元"_s);
        // The notice strip takes taps only once the notice's reply arrived.
        stage.api.clearRequests();
        QTest::mouseClick(stage.home->marqueeBackgroundView(), Qt::LeftButton);
        // Shows that something does not happen, so there is nothing to wait for: the event loop
        // simply gets 100 ms in which a click report could arrive.
        QTest::qWait(100);
        QVERIFY(stage.api.requestsForCmd(u"clickStatistics"_s).isEmpty());
        emit data->marqueeChanged(u"今日公告：道路结冰，小心驾驶"_s);
        QCOMPARE(stage.home->marqueeLabel()->text(), u"今日公告：道路结冰，小心驾驶"_s);
        QTest::mouseClick(stage.home->marqueeBackgroundView(), Qt::LeftButton);
        QVERIFY(stage.api.waitForRequests(1));
        QCOMPARE(stage.api.requestsForCmd(u"clickStatistics"_s).size(), 1);
    }

    // A reply without text must not trigger a new request by itself, or the screen and the server
    // would go round in a loop. Only an appearance asks again.
    void emptyNoticeIsNotAskedForAgainAtOnce()
    {
        Stage stage;
        stage.api.replyForCmd(u"marqueeInfo"_s, FakeReply::json(QJsonObject{{"result", 0}, {"detail", QJsonObject{}}}));
        stage.home->viewWillAppear(false); // no text yet: one request
        QVERIFY(stage.api.waitForRequests(1));
        // Gives a repeated request 300 ms of real time to show up; the count must still be one.
        QTest::qWait(300);
        QCOMPARE(stage.api.requestsForCmd(u"marqueeInfo"_s).size(), 1);
    }
};

// The test class is defined in this source file, so the moc output has to be included after it;
// without that the class's meta-object code would be missing at link time.
VELMOR_TEST_MAIN(TestHomeLayout)
#include "tst_home_layout.moc"
