/*
 * Tests what BaseViewController gives to each screen: the vehicle chooser button and its folder,
 * page logging, the title, the entry to shake navigation and the progress display. Stage puts a
 * screen on a shown navigation stack, because much of this depends on whether the screen is on top
 * or covered. Vehicles reach the button through the current Session, and a posted
 * my_vehicle_list_refreshed makes it look again. Session, screen registry and stored navigation
 * request are shared by the whole process, so cleanup() resets them after each test.
 */
#include "AnimateHud.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "BaseUINavigationController.h"
#include "BaseViewController.h"
#include "FakeKits.h"
#include "FenwoldImage.h"
#include "FolderView.h"
#include "ImageView.h"
#include "Label.h"
#include "NavigationBar.h"
#include "NavigationRequestStore.h"
#include "NotificationNames.h"
#include "RouteGuideViewController.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "TestMain.h"

#include <QSettings>
#include <QTest>

using VelmorTest::flushDeletes;

namespace {
// A vehicle screen: shows the chooser and counts vehicle choices.
class VehicleScreen : public BaseViewController
{
    Q_OBJECT
public:
    int choices = 0;
    void readyNavigationBar() override
    {
        // The base sets up its own left items first and the chooser joins them: 3 items here,
        // where a PlainScreen has 2.
        BaseViewController::readyNavigationBar();
        readyVehicleChoiceBarButtonItem();
    }
    // Replaces the base's reaction with a count, which shows whether the notification still
    // reaches the screen.
    void onVehicleChoiced(const Notification &) override { ++choices; }
};

// The base screen with nothing added. It serves as stack root, as cover for other screens, and as
// a screen that never asked for the chooser.
class PlainScreen : public BaseViewController
{
    Q_OBJECT
};

// Builds a session whose vehicles have ids from 1 and plates from 粤B10000. A count of 0 gives a
// session with an empty list, which is not the same as having no session.
UserDataPtr sessionWithVehicles(int count)
{
    auto session = std::make_shared<UserData>();
    AvailableObjList list;
    QList<VehiclePtr> vehicles;
    for (int i = 0; i < count; ++i) {
        auto v = std::make_shared<Vehicle>();
        v->objId = QString::number(i + 1);
        v->lpno = QStringLiteral("粤B%1").arg(10000 + i);
        vehicles.append(v);
    }
    list.detail.privates = vehicles;
    session->setAvailableObjList(list);
    return session;
}

QImage picture(const QString &name)
{
    // Turned into an image because QPixmap has no comparison, while QImage compares by content.
    return Fenwold::Image::pixmapNamed(name).toImage();
}

// A stack on a shown window with `screen` on top of a plain root.
struct Stage
{
    AppWindow window;
    BaseUINavigationController *nav;
    explicit Stage(ViewController *screen)
    {
        // The root appears first and `screen` is pushed over it, so the page log of a new Stage
        // begins and ends PlainScreen before it begins the tested screen.
        nav = new BaseUINavigationController(new PlainScreen);
        window.resize(320, 568);
        window.setRootViewController(nav);
        window.makeKeyAndVisible();
        if (screen)
            nav->pushViewController(screen, false);
    }
    // A destructor's body runs before the members are destroyed, so the stack goes while its
    // window still exists.
    ~Stage() { delete nav; }
};
} // namespace

class TestScreenBase : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row, also after a failed one, so
    // a test cannot leave its state to the next.
    void cleanup()
    {
        Session::setCurrent(nullptr);
        Session::setVehicleChoiceViewController(nullptr);
        // Registering a name with an empty factory removes it, and create() falls back to a
        // placeholder again.
        ScreenRegistry::registerScreen(QStringLiteral("VehicleChoiceViewController"), {});
        ScreenRegistry::registerScreen(QStringLiteral("ShakeNavigationViewController"), {});
        ScreenRegistry::registerScreen(QStringLiteral("RouteGuideViewController"), {});
        NavigationRequestStore::removeRequest();
        // Comes last, so that objects released by the lines above or by the test are deleted
        // before the next test starts.
        flushDeletes();
    }

    // The button is hidden without vehicles, shows one car for one vehicle and the multi-car
    // picture from two on. The hidden button already carries the single car.
    void chooserButtonPerVehicleCount_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("image");
        QTest::newRow("none") << 0 << false << "bsk_common_car";
        QTest::newRow("one") << 1 << true << "bsk_common_car";
        QTest::newRow("two") << 2 << true << "bsk_common_multi-car";
        QTest::newRow("five") << 5 << true << "bsk_common_multi-car";
    }

    void chooserButtonPerVehicleCount()
    {
        QFETCH(int, count);
        QFETCH(bool, shown);
        QFETCH(QString, image);
        // The session must be in place before the screen is built, as the button takes its first
        // picture from it.
        Session::setCurrent(sessionWithVehicles(count));
        auto *screen = new VehicleScreen;
        Stage stage(screen);
        Button *button = screen->vehicleChoiceBtn();
        QVERIFY(button);
        QCOMPARE(button->isVisible(), shown);
        QCOMPARE(button->imageForState(Button::Normal).toImage(), picture(image));
        // The back button stays beside it.
        QCOMPARE(screen->leftBarButtonItems().size(), 3);
        QVERIFY(stage.nav->navigationBar()->leftItemWidgets().contains(button));
    }

    void chooserFollowsListRefreshes()
    {
        Session::setCurrent(sessionWithVehicles(1));
        auto *screen = new VehicleScreen;
        auto *plain = new PlainScreen;
        Stage stage(screen);
        Button *button = screen->vehicleChoiceBtn();
        QCOMPARE(button->imageForState(Button::Normal).toImage(), picture(QStringLiteral("bsk_common_car")));

        // 1 → 2: new picture, same button.
        Session::setCurrent(sessionWithVehicles(2));
        NotificationCenter::defaultCenter().post(NotificationName::my_vehicle_list_refreshed);
        // The refresh changes the existing button and does not make a new one, so `button` stays
        // valid through the whole test.
        QCOMPARE(screen->vehicleChoiceBtn(), button);
        QCOMPARE(screen->leftBarButtonItems().size(), 3);
        QCOMPARE(button->imageForState(Button::Normal).toImage(), picture(QStringLiteral("bsk_common_multi-car")));

        // A screen that never asked for the button gets none from a refresh.
        stage.nav->pushViewController(plain, false);
        NotificationCenter::defaultCenter().post(NotificationName::my_vehicle_list_refreshed);
        QVERIFY(!plain->vehicleChoiceBtn());
        QCOMPARE(plain->leftBarButtonItems().size(), 2);

        // Hidden while its screen is covered (0 vehicles), it stays hidden when the screen is back.
        Session::setCurrent(sessionWithVehicles(0));
        NotificationCenter::defaultCenter().post(NotificationName::my_vehicle_list_refreshed);
        // The refresh came while the screen was covered; going back must not show the button just
        // because its screen appears.
        stage.nav->popViewController(false);
        QVERIFY(!button->isVisible());
        // showChoiceBtn(true) overrides the count rule until the next refresh.
        screen->showChoiceBtn(true);
        QVERIFY(button->isVisible());
        // A refresh applies the count rule again, and with 0 vehicles that hides the button.
        NotificationCenter::defaultCenter().post(NotificationName::my_vehicle_list_refreshed);
        QVERIFY(!button->isVisible());
        // Shown again while covered: no window of its own, shown once the screen is back on top.
        stage.nav->pushViewController(new PlainScreen, false);
        screen->showChoiceBtn(true);
        // Qt makes a window out of a parentless widget that is shown. While the screen is covered
        // the button therefore has to stay hidden, and the wish to show it is met when the screen
        // comes back.
        QVERIFY(button->isHidden());
        QVERIFY(!button->isWindow() || button->isHidden());
        stage.nav->popViewController(false);
        QVERIFY(button->isVisible());
    }

    void pageLoggingAndNotifications()
    {
        FakeAnalytics analytics;
        // Taken before any screen of this test exists, as the baseline for the count at the end.
        const int observers = NotificationCenter::defaultCenter().observerCount(NotificationName::vehicle_choiced);
        auto *screen = new VehicleScreen;
        Stage stage(screen);
        // take() returns the calls logged since the last take, so each comparison covers one step.
        QCOMPARE(VelmorTest::take(analytics.calls),
                 (QStringList{QStringLiteral("begin:PlainScreen"), QStringLiteral("end:PlainScreen"),
                              QStringLiteral("begin:VehicleScreen")}));
        // Covered: the page ends, and the screen still hears of a vehicle choice.
        stage.nav->pushViewController(new PlainScreen, false);
        QCOMPARE(VelmorTest::take(analytics.calls),
                 (QStringList{QStringLiteral("end:VehicleScreen"), QStringLiteral("begin:PlainScreen")}));
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced);
        QCOMPARE(screen->choices, 1);
        stage.nav->popViewController(false);
        QCOMPARE(VelmorTest::take(analytics.calls),
                 (QStringList{QStringLiteral("end:PlainScreen"), QStringLiteral("begin:VehicleScreen")}));

        // A released screen hears nothing more.
        QPointer<VehicleScreen> guard(screen);
        // Popping releases the screen and the pending delete is carried out by flushDeletes();
        // after that the QPointer is null.
        stage.nav->popViewController(false);
        flushDeletes();
        QVERIFY(guard.isNull());
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced);
        NotificationCenter::defaultCenter().post(NotificationName::my_vehicle_list_refreshed);
        // One more than at the start: the root PlainScreen is still alive and listening, while the
        // two popped screens are gone.
        QCOMPARE(NotificationCenter::defaultCenter().observerCount(NotificationName::vehicle_choiced), observers + 1);

        // Background of every screen.
        QCOMPARE(stage.nav->topViewController()->view()->palette().color(QPalette::Window), QColor(0xf4, 0xf4, 0xf4));
    }

    void chooserFolder()
    {
        Session::setCurrent(sessionWithVehicles(2));
        // Counts requests for a fresh vehicle list; every opening from the button is expected to
        // post one.
        int refreshes = 0;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(&observer, NotificationName::refresh_my_vehicles,
                                                        [&](const Notification &) { ++refreshes; });
        auto *screen = new VehicleScreen;
        Stage stage(screen);

        // Nothing registered: a placeholder chooser, kept as the session's chooser.
        ScreenRegistry::registerScreen(QStringLiteral("VehicleChoiceViewController"), {});
        screen->vehicleChoiceBtn()->click();
        QCOMPARE(refreshes, 1);
        FolderView *folder = FolderView::currentFolder(&stage.window);
        QVERIFY(folder);
        // The folder splits the window at y 64. The part above stays in place, the chooser starts
        // at the split, and the part below moves down by the height of the content.
        QCOMPARE(folder->splitY(), 64.0);
        QCOMPARE(folder->sender(), screen->vehicleChoiceBtn());
        auto *placeholder = qobject_cast<PlaceholderViewController *>(folder->content());
        QVERIFY(placeholder);
        QCOMPARE(placeholder->screenName(), QStringLiteral("VehicleChoiceViewController"));
        // The chooser is kept in the session and not just in the folder, which is what lets the
        // second opening find it.
        QCOMPARE(Session::vehicleChoiceViewController(), placeholder);
        QCOMPARE(placeholder->view()->parentWidget(), folder);
        QCOMPARE(placeholder->view()->y(), 64);
        QCOMPARE(folder->topPart()->geometry(), QRect(0, 0, 320, 64));
        // contentHeight() may have a fraction while widget positions are whole pixels, hence the
        // rounding.
        QCOMPARE(folder->bottomPart()->y(), qRound(64 + folder->contentHeight()));
        QVERIFY(placeholder->isVisible());

        // A tap on the picture above the content closes it.
        QTest::mouseClick(folder->topPart(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!FolderView::currentFolder());
        QVERIFY(!placeholder->isVisible());
        // Closing takes the chooser's view out of the folder, so the view does not go down with it
        // and can be opened again.
        QVERIFY(!placeholder->view()->parentWidget());

        // A second opening reuses the session's chooser; the chooser closes it after a choice.
        screen->openVehicleChoicFolder(screen->vehicleChoiceBtn());
        QCOMPARE(refreshes, 2);
        QCOMPARE(FolderView::currentFolder(&stage.window)->content(), placeholder);
        // The way for the chooser to close the folder, without a tap on one of the two outer
        // parts.
        FolderView::closeCurrentFolder();
        QVERIFY(!FolderView::currentFolder());
        flushDeletes();

        // A registered chooser is used.
        Session::setVehicleChoiceViewController(nullptr);
        // With the session's chooser cleared, opening has to ask the registry again; otherwise the
        // placeholder from above would be reused.
        auto *chooser = new PlainScreen;
        // The factory returns the same object on each call, which is enough for the single opening
        // that follows.
        ScreenRegistry::registerScreen(QStringLiteral("VehicleChoiceViewController"),
                                       [chooser](const QVariantMap &) { return chooser; });
        // The folder opens without a sender too.
        screen->openVehicleChoicFolder(nullptr);
        QCOMPARE(FolderView::currentFolder()->content(), chooser);
        // The part below the content closes the folder as well, not just the part above it.
        QTest::mouseClick(FolderView::currentFolder()->bottomPart(), Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!FolderView::currentFolder());
    }

    void titleLabel()
    {
        auto *screen = new PlainScreen;
        auto *label = new Label;
        // A Label set as title view takes the title's text. Any other widget, like the box below,
        // keeps its size while title() still returns the new title.
        screen->setTitleView(label);
        screen->setTitle(QStringLiteral("我的车辆管理"));
        QCOMPARE(screen->title(), QStringLiteral("我的车辆管理"));
        QCOMPARE(label->text(), QStringLiteral("我的车辆管理"));
        QVERIFY(label->width() > 0);

        auto *other = new PlainScreen;
        auto *box = new QWidget;
        box->resize(10, 10);
        other->setTitleView(box);
        other->setTitle(QStringLiteral("标题"));
        QCOMPARE(other->title(), QStringLiteral("标题"));
        QCOMPARE(box->size(), QSize(10, 10));
        // Neither screen was put on a navigation stack, so the test has to delete both itself.
        delete screen;
        delete other;
    }

    void shakeNavigationEntry_data()
    {
        QTest::addColumn<int>("storedHoursAgo"); // -1: nothing stored
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("removed");
        QTest::newRow("no request") << -1 << "ShakeNavigationViewController" << false;
        // A request stored 3 hours ago still opens the route guide; after 5 hours it is dropped
        // and the shake screen opens, as it does with nothing stored.
        QTest::newRow("fresh request") << 3 << "RouteGuideViewController" << false;
        QTest::newRow("old request") << 5 << "ShakeNavigationViewController" << true;
    }

    void shakeNavigationEntry()
    {
        QFETCH(int, storedHoursAgo);
        QFETCH(QString, opened);
        QFETCH(bool, removed);
        FakeAnalytics analytics;
        FakeClock clock;
        // The shell's side only: the screens stay placeholders.
        ScreenRegistry::registerScreen(QStringLiteral("RouteGuideViewController"), {});
        if (storedHoursAgo >= 0) {
            // Written straight into the preferences in the shape the store reads, with the time
            // moved on by timeShiftSecs from the clock's now.
            AppSettings::instance().preferences().setValue(
                NavigationRequestStore::preferenceKey(),
                QVariantMap{{QStringLiteral("taskId"), QStringLiteral("T-1")},
                            {QStringLiteral("time"), clock.now().addSecs(NavigationRequestStore::timeShiftSecs)}});
            // The request grows old by moving the clock: 5 hours are 18000000 ms.
            clock.advance(qint64(storedHoursAgo) * 3600 * 1000);
        }
        auto *screen = new PlainScreen;
        Stage stage(screen);
        // Drops the page log from building the stage, so that the first entry is the event sent by
        // the call below.
        analytics.calls.clear();
        screen->tryGoToShakeNaviPage();
        QCOMPARE(analytics.calls.value(0), QStringLiteral("event:eventid_shakenavi|点击摇摇导航"));
        auto *top = qobject_cast<PlaceholderViewController *>(stage.nav->topViewController());
        QVERIFY(top);
        QCOMPARE(top->screenName(), opened);
        // The flag tells the route guide to load the stored request; the shake screen is opened
        // without it.
        QCOMPARE(top->arguments().value(QStringLiteral("loadLocalRequest")).toBool(),
                 opened == QLatin1String("RouteGuideViewController"));
        // A fresh request is still there after the route guide has been opened; the store is empty
        // when nothing was stored or the old request was removed.
        QCOMPARE(NavigationRequestStore::isRequestEmpty(), storedHoursAgo < 0 || removed);
    }

    void appProgressDisplay()
    {
        FakeApiServer server;
        server.useAsApi();
        // The delay keeps the request running long enough for the display to be seen. One reply is
        // queued, for the one envelope that is really sent.
        server.enqueue(FakeReply::json(QJsonObject{{"result", 0}}).delayed(100));
        auto *screen = new PlainScreen;
        Stage stage(screen);
        screen->setShowProgressHUD(true);
        // A blank envelope is not sent and shows nothing; a real one shows the app's display.
        QVERIFY(!screen->startHttpConnectionWithRequestData(QJsonObject()));
        QVERIFY(AnimateHud::allHUDsForView(screen->view()).isEmpty());
        QVERIFY(screen->startHttpConnectionWithRequestData(QJsonObject{{"cmd", "init"}}));
        // The display is up as soon as the request has started, before the event loop runs again.
        QCOMPARE(AnimateHud::allHUDsForView(screen->view()).size(), 1);
        // The reply takes the display away, so the test waits for it to go.
        QTRY_VERIFY_WITH_TIMEOUT(AnimateHud::allHUDsForView(screen->view()).isEmpty(), 10000);
    }
};

// Includes the moc output of the screen classes and the test class, all declared in this source
// file.
VELMOR_TEST_MAIN(TestScreenBase)
#include "tst_screen_base.moc"
