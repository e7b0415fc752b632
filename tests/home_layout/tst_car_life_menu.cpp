/*
 * Runs the three-tile service menu inside a real window and navigation controller, and checks what
 * each tile opens, warns about or refuses. A test first sets up the global state the menu reads,
 * such as session, app configuration, stored navigation request or fake server reply, then builds
 * the stage, taps a tile and looks at the top screen, the alert and the toasts. That order matters
 * because the tap acts on whatever state is in place. The same global state outlives a test, so it
 * is reset after each one.
 */
#include "AlertView.h"
#include "AppDelegate.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "CarFriendServiceMenuViewController.h"
#include "CarPriceViewController.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeKits.h"
#include "FakeWebView.h"
#include "ImageView.h"
#include "Label.h"
#include "NavigationRequestStore.h"
#include "RouteGuideViewController.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "ServiceMenuView.h"
#include "Session.h"
#include "SessionReplies.h"
#include "TestMain.h"
#include "VehicleBaseArchivesEditViewController.h"

#include <QJsonArray>
#include <QSettings>

using namespace Qt::StringLiterals;
using VelmorTest::flushDeletes;
using VelmorTest::toastTexts;
using VelmorTest::visibleAlert;

namespace {

// Full texts of the three alerts that can stop a price request. They double as expected values in
// the data rows, so a change of wording in the menu has to be made here too.
const QString kNoVehicle = u"亲爱的用户，检测到您未添加车辆，请添加车辆后，才可以进行估价哦~"_s;
const QString kNoMileage = u"您当前未设置里程或者里程数为0，请设置里程后再进行车辆估价。"_s;
const QString kNoRegistration = u"亲爱的用户，检测到您未填写上牌时间，请填写上牌时间后，才可以进行估价哦~"_s;
const QString kPriceBase = u"http://127.0.0.1:9/h5/"_s;

class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// Makes a session with this vehicle selected and installs it as the current one for the whole
// process; cleanup() removes it. The returned pointer is the same object the session holds, so a
// test can compare its id with what a screen received.
VehiclePtr sessionVehicle(const QString &mileage, const QString &registTime)
{
    auto vehicle = std::make_shared<Vehicle>();
    vehicle->objId = u"880013"_s;
    vehicle->displayDistance = mileage;
    vehicle->registTime = registTime;
    auto session = std::make_shared<UserData>();
    session->setCurSelectedVechile(vehicle);
    Session::setCurrent(session);
    return vehicle;
}

// Fills in just the price page address and leaves the rest of the configuration at its defaults.
std::shared_ptr<SystemInit> configWithPriceUrl(const QString &url)
{
    auto init = std::make_shared<SystemInit>();
    init->detail.sysConfig.vehiclePriceAssessHtmlUrl = url;
    return init;
}

// The menu pushed on a plain root, in a shown 320×480 window.
struct Stage
{
    // The window has to be shown with its root in place before the menu is pushed and tapped.
    // Creating a stage can itself record analytics calls, which is why some tests clear them
    // afterwards.
    AppWindow window;
    BaseUINavigationController *nav;
    CarFriendServiceMenuViewController *menu = new CarFriendServiceMenuViewController;
    Stage()
    {
        nav = new BaseUINavigationController(new PlainScreen);
        window.resize(320, 480);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        nav->pushViewController(menu, false);
    }
    // A destructor's body runs before the members are destroyed, so the navigation controller goes
    // while the window still exists.
    ~Stage() { delete nav; }

    // Tiles are numbered from the top: 0 parking, 1 price, 2 shake navigation.
    void tap(int tile) { QTest::mouseClick(menu->moduleViews().at(tile), Qt::LeftButton); }
    ViewController *top() const { return nav->topViewController(); }
    // Null when the top screen is a real one, which lets a test tell a finished screen from a
    // placeholder.
    PlaceholderViewController *placeholderOnTop() const { return qobject_cast<PlaceholderViewController *>(top()); }
};

} // namespace

class TestCarLifeMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Matches the 480-high window of the stage. The tile heights expected in tileLayout() come
        // from a 416-high area, 64 less than this.
        AppSettings::instance().setOverride(u"device/height"_s, 480);
        // Pages that show web content get the fake view, so opening the price page needs no
        // browser engine.
        BaseWebViewController::setWebViewFactory([]() { return new FakeWebView; });
        // The vehicle pages open as placeholders, which keep their arguments.
        for (const QString &name : {u"VehicleSettingViewController"_s, u"VehicleManagementViewController"_s})
            ScreenRegistry::registerScreen(name, {});
    }

    void cleanup()
    {
        // Session, stored request and toasts are shared by the whole process. A leftover toast
        // would appear in the next test's toastTexts(), and a leftover request would change what
        // the shake tile opens.
        Session::setCurrent(nullptr);
        NavigationRequestStore::removeRequest();
        for (Toast *toast : Toast::visibleToasts())
            delete toast;
        flushDeletes();
    }

    void tileLayout()
    {
        Stage stage;
        const QList<ServiceMenuView *> tiles = stage.menu->moduleViews();
        QCOMPARE(tiles.size(), 3);
        const QStringList titles{u"停车计时"_s, u"天天车价"_s, u"摇摇导航"_s};
        const QStringList images{u"tools_parking_timer"_s, u"tools_price"_s, u"tools_navi"_s};
        const QStringList backgrounds{u"#f4f4f4"_s, u"#ffffff"_s, u"#f4f4f4"_s};
        // Three equal tiles fill 416, starting at 0, 138.67 and 277.33. frameF() keeps the
        // fraction, while the widget's geometry is the same frame rounded to whole pixels, so both
        // are compared.
        const qreal h = 416.0 / 3; // 138.67
        for (int k = 0; k < 3; ++k) {
            ServiceMenuView *tile = tiles.at(k);
            QCOMPARE(tile->parentWidget(), stage.menu->view());
            QCOMPARE(tile->frameF(), QRectF(0, k * h, 320, h));
            QCOMPARE(tile->geometry(), QRectF(0, k * h, 320, h).toRect());
            QCOMPARE(tile->title(), titles.at(k));
            QCOMPARE(tile->titleLabel()->text(), titles.at(k));
            QCOMPARE(tile->imageName(), images.at(k));
            // Comparing names alone would pass for a picture that is not in the resources, so the
            // loaded image is checked as well.
            QVERIFY2(!tile->imageView()->image().isNull(), qPrintable(images.at(k)));
            QCOMPARE(tile->palette().color(QPalette::Window), QColor(backgrounds.at(k)));
            QVERIFY(tile->autoFillBackground());
        }
        QCOMPARE(stage.menu->title(), u"汽车生活"_s);
    }

    void tileInnerLayout()
    {
        // A 320 × 138.67 tile: icon side 55.47, the caption 10 below the icon.
        const QSizeF size(320, 416.0 / 3);
        // The icon side is two fifths of the height. Icon, gap of 10 and caption of 20 are centred
        // as one block: (138.67 - 55.47 - 30) / 2 = 26.6, which puts the caption at 26.6 + 55.47 +
        // 10 = 92.07.
        const qreal s = 2 * size.height() / 5;
        const QRectF image = ServiceMenuView::imageFrame(size);
        QCOMPARE(image, QRectF((320 - s) / 2, (size.height() - s - 30) / 2, s, s));
        QVERIFY(qAbs(image.y() - 26.6) < 0.01);
        QCOMPARE(ServiceMenuView::titleFrame(size), QRectF(20, image.bottom() + 10, 280, 20));

        ServiceMenuView tile(QRectF(QPointF(0, 0), size));
        QCOMPARE(tile.imageView()->geometry(), image.toRect());
        QCOMPARE(tile.titleLabel()->geometry(), ServiceMenuView::titleFrame(size).toRect());
        QCOMPARE(tile.titleLabel()->text(), QString());
        QCOMPARE(tile.titleLabel()->font().pixelSize(), 16);
        QCOMPARE(tile.titleLabel()->textColor(), QColor(u"#585858"_s));
        // Just the horizontal part is compared, so the vertical alignment flags can differ without
        // failing this.
        QCOMPARE(tile.titleLabel()->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }

    void parkingTile()
    {
        Stage stage;
        stage.tap(0);
        // ParkingMeterViewController has to be the real screen here, not a placeholder registered
        // under its name.
        QVERIFY(!stage.placeholderOnTop());
        QVERIFY(ScreenRegistry::isScreen(stage.top(), u"ParkingMeterViewController"_s));
    }

    void pricePreChecks_data()
    {
        QTest::addColumn<bool>("hasVehicle");
        QTest::addColumn<QString>("mileage");
        QTest::addColumn<QString>("registTime");
        QTest::addColumn<QString>("alert");  // "" for none
        QTest::addColumn<int>("press");      // button index pressed on the alert
        QTest::addColumn<QString>("opened"); // "" for nothing pushed

        const QString added = u"AddVehicleViewController"_s;
        const QString edit = u"VehicleBaseArchivesEditViewController"_s;
        const QString date = u"2013-05-01"_s;
        // Button 0 goes on to the screen that can fix the problem and button 1 stays on the menu.
        // Without a vehicle that screen is the add form; with one it is the edit form.
        QTest::newRow("no vehicle, go") << false << QString() << QString() << kNoVehicle << 0 << added;
        QTest::newRow("no vehicle, cancel") << false << QString() << QString() << kNoVehicle << 1 << QString();
        QTest::newRow("mileage 0 with date") << true << u"0"_s << date << kNoMileage << 0 << edit;
        QTest::newRow("mileage empty, cancel") << true << QString() << date << kNoMileage << 1 << QString();
        // Negative and unreadable mileages are treated like 0 or an empty one: they count as not
        // set.
        QTest::newRow("mileage negative") << true << u"-20"_s << date << kNoMileage << 0 << edit;
        QTest::newRow("mileage not a number") << true << u"abc"_s << date << kNoMileage << 0 << edit;
        QTest::newRow("no date") << true << u"12000"_s << QString() << kNoRegistration << 0 << edit;
        // A date of nothing but white space counts as missing, just like an empty one.
        QTest::newRow("blank date, cancel") << true << u"12000"_s << u" \n"_s << kNoRegistration << 1 << QString();
        // No alert is expected in the last two rows, so the -1 is never pressed. The final row
        // shows that a number followed by a unit passes as a mileage.
        QTest::newRow("complete") << true << u"12000"_s << date << QString() << -1 << u"CarPriceViewController"_s;
        QTest::newRow("mileage with unit") << true << u"8.5万公里"_s << date << QString() << -1
                                           << u"CarPriceViewController"_s;
    }

    void pricePreChecks()
    {
        QFETCH(bool, hasVehicle);
        QFETCH(QString, mileage);
        QFETCH(QString, registTime);
        QFETCH(QString, alert);
        QFETCH(int, press);
        QFETCH(QString, opened);
        FakeAnalytics analytics;
        AppDelegate app;
        // The configuration and the session have to be in place before the tap, because the price
        // tile needs the page address from one and the vehicle from the other.
        app.setSysInitData(configWithPriceUrl(kPriceBase));
        const VehiclePtr vehicle = hasVehicle ? sessionVehicle(mileage, registTime) : VehiclePtr();
        Stage stage;
        // Drops calls recorded while the stage was built, so that the first entry below belongs to
        // the tap. value(0) gives an empty string if nothing was recorded, so the test fails
        // cleanly instead of reading past the end.
        analytics.calls.clear();

        stage.tap(1);
        QCOMPARE(analytics.calls.value(0), u"event:eventid_carprice|点击天天车价"_s);
        AlertView *shown = visibleAlert(&stage.window);
        // Covers both directions: an unexpected alert fails against the empty text, and a missing
        // one fails against the expected message.
        QCOMPARE(shown ? shown->message() : QString(), alert);
        if (shown) {
            QCOMPARE(stage.top(), stage.menu); // nothing before the answer
            QCOMPARE(shown->title(), QString());
            QCOMPARE(shown->numberOfButtons(), 2);
            QCOMPARE(shown->buttonTitleAtIndex(0), u"前往"_s);
            QCOMPARE(shown->buttonTitleAtIndex(1), u"取消"_s);
            shown->clickButtonAtIndex(press);
        }

        if (opened.isEmpty()) {
            QCOMPARE(stage.top(), stage.menu);
        } else if (opened == u"CarPriceViewController"_s) {
            auto *page = qobject_cast<CarPriceViewController *>(stage.top());
            QVERIFY(page);
            // The page address is the configured base followed by the page name and the id of the
            // selected vehicle, 880013 here.
            QCOMPARE(page->url(), kPriceBase + u"vehicleprice?id=880013"_s);
            QCOMPARE(page->title(), u"天天车价"_s);
        } else {
            QVERIFY(ScreenRegistry::isScreen(stage.top(), opened));
            // The cast yields null for the add form, which matters because vehicle is null in
            // those rows and must not be dereferenced. The edit form must have been given the id
            // of the session's vehicle.
            if (auto *form = qobject_cast<VehicleBaseArchivesEditViewController *>(stage.top()))
                QCOMPARE(form->objId(), vehicle->objId);
        }
    }

    void priceWithoutConfiguration_data()
    {
        QTest::addColumn<int>("setup"); // 0 no delegate, 1 no configuration, 2 blank address
        QTest::newRow("no delegate") << 0;
        QTest::newRow("no configuration") << 1;
        QTest::newRow("blank address") << 2;
    }

    void priceWithoutConfiguration()
    {
        QFETCH(int, setup);
        // Held by pointer so that the first case can run with no delegate at all.
        std::unique_ptr<AppDelegate> app;
        if (setup > 0) {
            app = std::make_unique<AppDelegate>();
            if (setup == 2)
                app->setSysInitData(configWithPriceUrl(u" "_s));
        }
        // With setup 0 both sides are null, which also proves that no delegate from an earlier
        // test is still registered.
        QCOMPARE(AppDelegate::sharedDelegate(), app.get());
        // This vehicle passes the mileage and date checks, so the missing address is the one thing
        // left to stop the request. The result is a single toast, with no alert and no new screen.
        sessionVehicle(u"12000"_s, u"2013-05-01"_s);
        Stage stage;
        stage.tap(1);
        QVERIFY(!visibleAlert(&stage.window));
        QCOMPARE(stage.top(), stage.menu);
        QCOMPARE(toastTexts(&stage.window), QStringList{CarFriendServiceMenuViewController::priceUnavailableText()});
    }

    void shakeTile_data()
    {
        QTest::addColumn<int>("storedHoursAgo"); // -1: nothing stored
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("kept");
        QTest::newRow("no request") << -1 << u"ShakeNavigationViewController"_s << false;
        // A request is still used after 3 hours and discarded after 5, so the age limit lies
        // between the two.
        QTest::newRow("3 hours old") << 3 << u"RouteGuideViewController"_s << true;
        QTest::newRow("5 hours old") << 5 << u"ShakeNavigationViewController"_s << false;
    }

    void shakeTile()
    {
        QFETCH(int, storedHoursAgo);
        QFETCH(QString, opened);
        QFETCH(bool, kept);
        FakeAnalytics analytics;
        FakeClock clock;
        if (storedHoursAgo >= 0) {
            // Writes the request straight into the preferences in the stored form, where the time
            // is shifted by timeShiftSecs. Without the shift the store would work out a wrong age.
            // The clock then moves on by the wanted number of hours, so the request ages without
            // any waiting.
            AppSettings::instance().preferences().setValue(
                NavigationRequestStore::preferenceKey(),
                QVariantMap{{u"taskId"_s, u"T-9"_s}, {u"time"_s, clock.now().addSecs(NavigationRequestStore::timeShiftSecs)}});
            clock.advance(qint64(storedHoursAgo) * 3600 * 1000);
        }
        Stage stage;
        analytics.calls.clear();
        stage.tap(2);
        QCOMPARE(analytics.calls.value(0), u"event:eventid_shakenavi|点击摇摇导航"_s);
        QVERIFY(ScreenRegistry::isScreen(stage.top(), opened));
        if (auto *guide = qobject_cast<RouteGuideViewController *>(stage.top()))
            QCOMPARE(guide->taskId(), u"T-9"_s); // filled from the store
        // A request that is still valid stays stored after the tap, while an expired one is gone,
        // so a second tap would not find it again.
        QCOMPARE(!NavigationRequestStore::isRequestEmpty(), kept);
    }

    void grantedVehicles_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QString>("opened");   // "" for nothing pushed
        QTest::addColumn<QString>("toast");    // "" for none
        QTest::addColumn<QString>("vehicleId"); // of the settings screen

        // isbind tells whether the vehicle has a bound device: 1 for yes, 0 for no. It decides the
        // outcome when the list holds exactly one vehicle.
        auto vehicle = [](const QString &objId, int isbind) {
            return QJsonObject{{"objId", objId}, {"lpno", u"沪A12345"_s}, {"isbind", isbind}};
        };
        auto listReply = [](const QJsonArray &vehicles) {
            return QJsonObject{{"cmd", "myGrantedVehicleList"}, {"result", 0},
                               {"detail", QJsonObject{{"vehicleList", vehicles}}}};
        };
        const QString management = u"VehicleManagementViewController"_s;
        // Two vehicles, an empty list and a successful reply without any list lead to the
        // management screen. A single vehicle skips it: a bound one opens its settings, an unbound
        // one gives a toast. A nonzero result shows the server's own note and opens nothing.
        QTest::newRow("two vehicles") << listReply({vehicle(u"1"_s, 1), vehicle(u"2"_s, 0)}) << management << QString()
                                      << QString();
        QTest::newRow("none") << listReply({}) << management << QString() << QString();
        QTest::newRow("no list") << QJsonObject{{"result", 0}} << management << QString() << QString();
        QTest::newRow("one bound") << listReply({vehicle(u"880013"_s, 1)}) << u"VehicleSettingViewController"_s
                                   << QString() << u"880013"_s;
        QTest::newRow("one not bound") << listReply({vehicle(u"880013"_s, 0)}) << QString()
                                       << u"您选择的车辆没有绑定车机，请先绑定车机后再进行续费"_s << QString();
        QTest::newRow("failure") << QJsonObject{{"result", 3}, {"resultNote", u"服务暂不可用"_s}} << QString()
                                 << u"服务暂不可用"_s << QString();
    }

    void grantedVehicles()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(QString, opened);
        QFETCH(QString, toast);
        QFETCH(QString, vehicleId);
        FakeApiServer server;
        server.useAsApi();
        server.replyForCmd(u"myGrantedVehicleList"_s, FakeReply::json(reply));
        Stage stage;
        // The first tile plays the part of the payments view. It is disabled beforehand so that
        // the check after the reply shows that it gets enabled again, on failure as well as on
        // success.
        ServiceMenuView *payments = stage.menu->moduleViews().at(0);
        stage.menu->setPaymentsView(payments);
        payments->setEnabled(false);

        stage.menu->getmyGrantedVehicleListData();
        QVERIFY(server.waitForRequests(1));
        QCOMPARE(server.requests().at(0).cmd(), u"myGrantedVehicleList"_s);
        // The connection list empties when the request is over. Waiting for that, not just for the
        // request to reach the server, makes sure the reply was handled before anything is
        // checked.
        QTRY_VERIFY_WITH_TIMEOUT(stage.menu->conectionArray().isEmpty(), 5000);

        QVERIFY(payments->isEnabled());
        QCOMPARE(toastTexts(&stage.window), toast.isEmpty() ? QStringList() : QStringList{toast});
        // Rows that end in a toast stop here, with the menu still on top; the checks below need a
        // pushed screen.
        if (opened.isEmpty()) {
            QCOMPARE(stage.top(), stage.menu);
            return;
        }
        PlaceholderViewController *top = stage.placeholderOnTop();
        QVERIFY(top);
        QCOMPARE(top->screenName(), opened);
        if (opened == u"VehicleManagementViewController"_s) {
            // A missing key would give an invalid QVariant, which differs from false, so the
            // argument has to be passed explicitly.
            QCOMPARE(top->arguments().value(u"isSetingCon"_s), QVariant(false));
        } else {
            // The vehicle travels to the settings screen as a map of fields, so its id and bound
            // state are read by key.
            const QVariantMap fields = top->arguments().value(u"vehicle"_s).toMap();
            QCOMPARE(fields.value(u"objId"_s).toString(), vehicleId);
            QCOMPARE(fields.value(u"isbind"_s).toInt(), 1);
        }
    }
};

VELMOR_TEST_MAIN(TestCarLifeMenu)
#include "tst_car_life_menu.moc"
