/*
 * Runs the SOS panel, its service buttons and the partner driver page against fakes, so that
 * dialling, analytics, time, position and web loading can be read back as plain records. Most
 * tests build a PanelRig, show the panel, move the fake clock past the first bounce, then open it
 * with the toggle or call its actions directly. The home screen test starts the whole app instead,
 * and the partner page test builds its screen alone. Settings, the session and the web view
 * factory are shared by the process, so what one test puts there reaches the next unless it is
 * replaced or cleared.
 */
#include "AiDaiJiaViewController.h"
#include "AlertView.h"
#include "AppRig.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "Button.h"
#include "CoordinateConverter.h"
#include "FakeClock.h"
#include "FakeKits.h"
#include "FakeLocation.h"
#include "FakeWebView.h"
#include "FenwoldAnimation.h"
#include "NavigationController.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "Session.h"
#include "SosSlideView.h"
#include "TestMain.h"
#include "UserData.h"
#include "Utility.h"

#include <QPointer>
#include <memory>

namespace {

const QString kHotline = QStringLiteral("95518");
// Ends in "?" because the page appends its members directly: the result reads
// redirect?s=<key>&openid= and so on.
const QString kDriverUrl = QStringLiteral("http://127.0.0.1:9/redirect?");
const QString kDriverKey = QStringLiteral("0123456789abcdef0123456789abcdef");

// Member order matters. The window and the fakes are constructed before the panel, so they are in
// place when it is created, and the window is still alive when the panel is destroyed.
struct PanelRig
{
    AppWindow window;
    FakeHandoff handoff;
    FakeAnalytics analytics;
    FakeClock clock;
    std::unique_ptr<SosPanel> panel = SosPanel::defaultSosView();
    // A borrowed pointer into `panel`, null if the default panel is of another class. It dangles
    // once `panel` is reset.
    SosSlideView *view = dynamic_cast<SosSlideView *>(panel.get());

    PanelRig()
    {
        // Set anew for each rig, so a test that wants another hotline must override it after
        // constructing the rig.
        AppSettings::instance().setOverride(QStringLiteral("sos/hotline"), kHotline);
        window.resize(320, 568);
        window.setRootViewController(ScreenRegistry::create(QStringLiteral("PanelHostScreen")));
        window.makeKeyAndVisible();
    }
    ~PanelRig()
    {
        // Showing the panel makes it a child of the window, yet the unique_ptr still owns it.
        // Deleting it here detaches it first; a window destroyed earlier would delete it too, and
        // the unique_ptr would then free it a second time.
        panel.reset();
        Session::setCurrent(nullptr);
        VelmorTest::flushDeletes();
    }
    // Makes a user with this vehicle the current session. Without this call the rig has no vehicle
    // of its own, which the "no vehicle" rows rely on.
    void withVehicle(const QString &driverPhone, const QString &consultPhone)
    {
        auto vehicle = std::make_shared<Vehicle>();
        vehicle->objId = QStringLiteral("880017");
        vehicle->designateDriverPhone = driverPhone;
        vehicle->consultPhone = consultPhone;
        auto user = std::make_shared<UserData>();
        user->setCurSelectedVechile(vehicle);
        Session::setCurrent(user);
    }
    // Offset of the sliding part inside the panel: -116 when closed, 0 when fully open.
    int slideY() const { return view->sosSlideView()->y(); }
};

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declared order; a slot
// ending in _data supplies the rows for its namesake.
class TestSosPanel : public QObject
{
    Q_OBJECT

private slots:
    void bounceOnceAndToggle();
    void touchStrip();
    void dragGrowsAndShrinks();
    void serviceButtons_data();
    void serviceButtons();
    void failedHandOffsAreTold_data();
    void failedHandOffsAreTold();
    void homeScreenLeavesPanelClosed();
    void partnerPage();
};

// The first showing bounces the panel 15 points in 1.5 s with the toggle inert; the toggle then
// opens the panel over the whole screen and closes it back into the corner. The second showing
// does not bounce.
void TestSosPanel::bounceOnceAndToggle()
{
    PanelRig rig;
    QVERIFY(rig.view);
    rig.view->showSosView();
    QCOMPARE(rig.view->parentWidget(), &rig.window);
    QVERIFY(rig.view->isVisible());
    QCOMPARE(rig.view->geometry(), QRect(0, Utility::statusBarHeight(), 64, 64));
    // The clock has not moved yet, so the displaced position must be in place as soon as the panel
    // is shown: -116 + 15 = -101.
    QCOMPARE(rig.slideY(), -116 + 15);
    Button *toggle = rig.view->toggleButton();
    QCOMPARE(toggle->tag(), 65536);
    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!rig.view->sosSlideView()->isOpen());
    // 1400 ms is still inside the bounce; the next 100 ms reach exactly 1500, where the toggle
    // must come alive.
    rig.clock.advance(1400);
    QVERIFY(!toggle->isEnabled());
    rig.clock.advance(100);
    QCOMPARE(rig.slideY(), -116);
    QVERIFY(toggle->isEnabled());

    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(rig.view->sosSlideView()->isOpen());
    QVERIFY(toggle->isSelected());
    // State and geometry change with the click itself, while the slide and the grey layer's
    // opacity are checked after 300 ms of clock time.
    QCOMPARE(rig.view->geometry(), QRect(0, Utility::statusBarHeight(), 320, 568));
    rig.clock.advance(300);
    QCOMPARE(rig.slideY(), 0);
    QCOMPARE(Fenwold::Animation::widgetOpacity(rig.view->grayControl()), 0.5);

    QTest::mouseClick(toggle, Qt::LeftButton);
    QVERIFY(!rig.view->sosSlideView()->isOpen());
    QVERIFY(!toggle->isSelected());
    // The panel is back to its corner size before the fade has run, so it stops covering the
    // screen at once.
    QCOMPARE(rig.view->geometry().size(), QSize(64, 64));
    rig.clock.advance(300);
    QCOMPARE(Fenwold::Animation::widgetOpacity(rig.view->grayControl()), 0.0);

    rig.view->closeSosView();
    QVERIFY(!rig.view->parentWidget());
    rig.view->showSosView();
    // Read without advancing the clock: a second bounce would show -101 here.
    QCOMPARE(rig.slideY(), -116);
    QVERIFY(toggle->isEnabled());
}

// Beside the toggle, the strip from y 110 to 160 lets touches through to what lies behind.
void TestSosPanel::touchStrip()
{
    PanelRig rig;
    KZSlideView *slide = rig.view->sosSlideView();
    // Both ends of the strip belong to it: y 110 and 160 pass through, 109 is taken. (30, 130) is
    // level with the strip but within the toggle's 64-point column, so the panel keeps it.
    const QList<QPair<QPointF, bool>> cases{{{200, 130}, false}, {{200, 110}, false}, {{300, 160}, false},
                                            {{30, 130}, true},   {{200, 50}, true},   {{200, 109}, true}};
    for (const auto &[point, taken] : cases)
        QVERIFY2(rig.view->kzSlideViewShouldInterruptTouchEventAtPoint(slide, point) == taken,
                 qPrintable(QStringLiteral("%1,%2").arg(point.x()).arg(point.y())));
}

// A drag on the closed panel grows it over the screen; one that ends closed shrinks it back.
void TestSosPanel::dragGrowsAndShrinks()
{
    PanelRig rig;
    rig.view->showSosView();
    // Lets the first bounce finish, so the drag starts from the resting position.
    rig.clock.advance(1500);
    KZSlideView *slide = rig.view->sosSlideView();
    const QSize corner(64, 64);
    // A 20-point drag springs back, a 100-point one opens. Each pass must end closed in the
    // corner, because the next starts from there.
    for (const auto &[distance, opens] : QList<QPair<qreal, bool>>{{20, false}, {100, true}}) {
        KZPanGestureRecognizer drag(slide);
        // The gesture is fed in by hand, so its starting position is set by hand as well.
        slide->setPanOrigin(slide->pos());
        drag.setState(KZPanGestureRecognizer::Began);
        drag.setTranslation({0, 5});
        slide->gestureRecognizerDidPan(&drag);
        // Five points of movement are enough: the panel takes the full size when the drag begins,
        // not when it ends.
        QCOMPARE(rig.view->geometry().size(), QSize(320, 568));
        drag.setState(KZPanGestureRecognizer::Ended);
        drag.setTranslation({0, distance});
        slide->gestureRecognizerDidPan(&drag);
        QCOMPARE(slide->isOpen(), opens);
        QCOMPARE(rig.view->geometry().size(), opens ? QSize(320, 568) : corner);
        rig.clock.advance(500);
        // Only the opened panel needs the toggle; pressing it after the short drag would open the
        // panel instead.
        if (opens)
            rig.view->btnAction();
        rig.clock.advance(500);
        QCOMPARE(rig.view->geometry().size(), corner);
    }
}

void TestSosPanel::serviceButtons_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("vehicle");
    QTest::addColumn<QString>("driverPhone");
    QTest::addColumn<QString>("dialled"); // "" nothing
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("alert");
    QTest::newRow("rescue, no vehicle") << 50000 << false << "" << "telprompt://95518" << "event:eventid_sos|SOS一键救援" << "" << false;
    QTest::newRow("accident, no vehicle") << 50001 << false << "" << "" << "" << "" << true;
    QTest::newRow("accident") << 50001 << true << "" << "telprompt://95518" << "event:eventid_sos|SOS在线保险" << "" << false;
    QTest::newRow("driver, empty") << 50002 << true << "" << "" << "" << "服务商暂未开通代驾服务!" << false;
    QTest::newRow("driver, no vehicle") << 50002 << false << "" << "" << "" << "服务商暂未开通代驾服务!" << false;
    // Unlike rescue and accident, the driver call reports no analytics event.
    QTest::newRow("driver") << 50002 << true << "4008208821" << "telprompt://4008208821" << "" << "" << false;
    // The driver number is filled in while the consult number is empty, so this row also shows
    // that the consult button does not borrow it.
    QTest::newRow("consult, empty") << 50003 << true << "4008208821" << "" << "" << "服务商暂未开通咨询服务!" << false;
}

// The service buttons close the panel, then dial after the system asks; the accident report needs a
// vehicle and otherwise offers to add one.
void TestSosPanel::serviceButtons()
{
    QFETCH(int, tag);
    QFETCH(bool, vehicle);
    QFETCH(QString, driverPhone);
    QFETCH(QString, dialled);
    QFETCH(QString, event);
    QFETCH(QString, toast);
    QFETCH(bool, alert);
    PanelRig rig;
    if (vehicle)
        rig.withVehicle(driverPhone, QString());
    rig.view->showSosView();
    rig.clock.advance(1500);
    rig.view->btnAction();
    QVERIFY(rig.view->sosSlideView()->isOpen());

    rig.clock.advance(1000); // slid down where it can be clicked
    // A tag for which the panel has no button goes straight to the action, so its handling is
    // still covered.
    if (Button *button = rig.view->serviceButton(tag))
        QVERIFY(VelmorTest::tapWhereItIs(&rig.window, button)); // a click where it shows reaches it
    else
        rig.view->sosBtnAction(tag);
    QVERIFY(!rig.view->sosSlideView()->isOpen());
    // Whole lists are compared here and below, so a second dial, event or toast fails the row as
    // well as a missing one.
    QCOMPARE(rig.handoff.openedUrls(), dialled.isEmpty() ? QStringList() : QStringList{dialled});
    QCOMPARE(rig.analytics.calls, event.isEmpty() ? QStringList() : QStringList{event});
    QCOMPARE(VelmorTest::toastTexts(&rig.window), toast.isEmpty() ? QStringList() : QStringList{toast});
    AlertView *shown = VelmorTest::visibleAlert(&rig.window);
    QCOMPARE(shown != nullptr, alert);
    if (!shown)
        return;
    QCOMPARE(shown->title(), QStringLiteral("提示"));
    QCOMPARE(shown->message(), QStringLiteral("您还没有添加车辆，暂不能使用该功能，是否现在添加？"));
    QCOMPARE(shown->buttonTitleAtIndex(0), QStringLiteral("取消"));
    shown->clickButtonAtIndex(1);
    // The add-vehicle screen may be presented from the event loop, hence the retrying check. It
    // arrives as the top of its own navigation stack.
    QTRY_VERIFY(!rig.window.presentedViewControllers().isEmpty());
    auto *stack = qobject_cast<NavigationController *>(rig.window.presentedViewControllers().last());
    QVERIFY(stack);
    QVERIFY(ScreenRegistry::isScreen(stack->topViewController(), QStringLiteral("AddVehicleViewController")));
    QVERIFY(rig.handoff.opened.isEmpty());
}

void TestSosPanel::failedHandOffsAreTold_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("hotline");
    QTest::addColumn<QString>("driverPhone");
    QTest::addColumn<int>("system"); // 0 opens, 1 refuses, 2 the user says no
    QTest::addColumn<QString>("toast"); // "" none
    // Where the number itself is at fault, the system is set to accept, so the toast can only come
    // from the check of the number.
    QTest::newRow("rescue, no hotline") << 50000 << "" << "" << 0 << "未设置救援电话";
    QTest::newRow("accident, no hotline") << 50001 << "" << "" << 0 << "未设置救援电话";
    // Spaces alone count as no hotline, not as an invalid number.
    QTest::newRow("rescue, blank hotline") << 50000 << "  " << "" << 0 << "未设置救援电话";
    // The digits before the extension mark are not dialled on their own; the whole text is
    // rejected.
    QTest::newRow("rescue, not a number") << 50000 << "95518转1" << "" << 0 << "电话号码无效";
    QTest::newRow("rescue, refused") << 50000 << "95518" << "" << 1 << "无法拨打电话";
    QTest::newRow("accident, refused") << 50001 << "95518" << "" << 1 << "无法拨打电话";
    QTest::newRow("driver, refused") << 50002 << "95518" << "4008208821" << 1 << "无法拨打电话";
    QTest::newRow("rescue, user says no") << 50000 << "95518" << "" << 2 << "";
}

// A button whose call cannot be made says so; only the user's own no to the question is silent.
void TestSosPanel::failedHandOffsAreTold()
{
    QFETCH(int, tag);
    QFETCH(QString, hotline);
    QFETCH(QString, driverPhone);
    QFETCH(int, system);
    QFETCH(QString, toast);
    PanelRig rig;
    AppSettings::instance().setOverride(QStringLiteral("sos/hotline"), hotline);
    // A vehicle is always present, otherwise the accident rows would stop at the offer to add one.
    rig.withVehicle(driverPhone, QString());
    // In the "user says no" row the system would still open the link, so the silence comes from
    // the user's answer alone.
    rig.handoff.openResult = system != 1;
    rig.handoff.declines = system == 2;
    rig.view->showSosView();
    rig.clock.advance(1500);
    rig.view->btnAction();
    rig.view->sosBtnAction(tag);
    QCOMPARE(VelmorTest::toastTexts(&rig.window), toast.isEmpty() ? QStringList() : QStringList{toast});
    AppSettings::instance().setOverride(QStringLiteral("sos/hotline"), kHotline);
}

// The home screen shows its panel; leaving the home screen with the panel open takes it off the
// window and closed, and it comes back closed in its corner.
void TestSosPanel::homeScreenLeavesPanelClosed()
{
    AppRig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    // The pointer stays valid across the push below: leaving the home screen takes the panel off
    // the window without destroying it.
    auto *panel = rig.app->window()->findChild<SosSlideView *>();
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    panel->btnAction();
    QVERIFY(panel->sosSlideView()->isOpen());

    rig.app->homeNavController()->pushViewController(ScreenRegistry::create(QStringLiteral("AnotherScreen")), false);
    QVERIFY(!panel->isVisible());
    QVERIFY(panel->parentWidget() != rig.app->window());
    QVERIFY(!panel->sosSlideView()->isOpen());

    rig.app->homeNavController()->popViewController(false);
    QCOMPARE(panel->parentWidget(), rig.app->window());
    QVERIFY(panel->isVisible());
    QVERIFY(!panel->sosSlideView()->isOpen());
    QCOMPARE(panel->geometry().size(), QSize(64, 64));
    rig.app.reset();
}

// The partner page loads the redirect address with the key and five empty members; a fix, once
// updates run, reloads it with the GCJ-02 latitude and longitude, and (0, 0) is ignored.
void TestSosPanel::partnerPage()
{
    AppSettings::instance().setOverride(QStringLiteral("partner/driverUrl"), kDriverUrl);
    AppSettings::instance().setOverride(QStringLiteral("partner/driverKey"), kDriverKey);
    // Installed before the page is created, so the page gets the fake and its loads are recorded,
    // not sent.
    BaseWebViewController::setWebViewFactory([]() { return new FakeWebView; });
    FakePositionSource position;
    std::unique_ptr<ViewController> page(
        ScreenRegistry::create(QStringLiteral("AiDaiJiaViewController"), {{"title", QStringLiteral("爱代驾")}}));
    auto *driver = qobject_cast<AiDaiJiaViewController *>(page.get());
    QVERIFY(driver);
    QCOMPARE(driver->title(), QStringLiteral("爱代驾"));
    page->view();
    const QString expected = kDriverUrl + QStringLiteral("s=") + kDriverKey + QStringLiteral("&openid=&lat=&lon=&coordtype=&phone=");
    QCOMPARE(driver->url(), expected);
    auto *web = qobject_cast<FakeWebView *>(driver->webView());
    QVERIFY(web);
    QCOMPARE(web->loadedUrls.size(), 1);
    QCOMPARE(web->loadedUrls.first().toString(QUrl::FullyEncoded), expected);
    QVERIFY(!position.updating); // nothing starts the updates

    driver->startUpdatingLocation();
    // Neither value is exactly zero, yet this fix must be ignored just as (0, 0) is: no second
    // load follows.
    position.sendPosition(0.2, 0.3);
    QCOMPARE(web->loadedUrls.size(), 1);
    position.sendPosition(31.2304, 121.4737);
    const MapCoordinate gcj = CoordinateConverter::wgs84ToGcj02({31.2304, 121.4737});
    // Coordinates are written with six decimals, latitude first. The two arguments fill only the
    // last literal, so the address and key are never searched for place markers.
    QCOMPARE(driver->url(), kDriverUrl + QStringLiteral("s=") + kDriverKey
                                + QStringLiteral("&openid=&lat=%1&lon=%2&coordtype=&phone=")
                                      .arg(QString::number(gcj.latitude, 'f', 6), QString::number(gcj.longitude, 'f', 6)));
    QCOMPARE(web->loadedUrls.size(), 2);
    // The first usable fix ends the updates, so later movement does not keep reloading the page.
    QVERIFY(!position.updating);
    BaseWebViewController::setWebViewFactory({});
}

// The test class is declared in a .cpp file, so its moc output has to be included below it.
VELMOR_TEST_MAIN(TestSosPanel)
#include "tst_sos_panel.moc"
