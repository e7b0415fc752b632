/*
 * Drives the personal centre, its settings and vehicle pages and the saved-accounts list as a user
 * would, then checks the widgets, the session and the requests that reached a fake server. The
 * first test runs the whole application from login to logout; the others put one screen in a stage
 * of its own. Vehicle tests need the fake list reply and the session's current vehicle in place
 * before the page is shown, and reach later states by swapping the reply and posting a refresh.
 * Plain comparisons mark effects expected at once, while the retrying ones let the event loop run
 * first.
 */
#include "AccountManagerViewController.h"
#include "AlertView.h"
#include "AppDelegate.h"
#include "AppRig.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "Button.h"
#include "DesktopInput.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "FakeKits.h"
#include "Geometry.h"
#include "HomeViewController.h"
#include "InteractionController.h"
#include "KZPath.h"
#include "Label.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PropertyList.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ScreenTestHelpers.h"
#include "SegmentedControl.h"
#include "Session.h"
#include "Switch.h"
#include "SysSettingViewController.h"
#include "TestMain.h"
#include "UserCenterViewController.h"
#include "UserData.h"
#include "UserLoginHis.h"
#include "UserVehicleInfoViewController.h"
#include "VehicleScrollView.h"

#include <QDir>
#include <QJsonArray>

using namespace Qt::Literals::StringLiterals;
using VelmorTest::flushDeletes;

namespace {

// Set on the application in initTestCase and read back by settingsRows as "v2.3.1", so both sides
// follow this one constant.
const QString kVersion = u"2.3.1"_s;

// Builds one entry of the list reply. The defaults describe a vehicle that is unbound, without
// contract, not shared and not hidden, and the plate is derived from the id: "V2" gets "沪AV2",
// which the alert tests spell out.
QJsonObject vehicle(const QString &objId, const QJsonObject &extra = {})
{
    // haveAuth is text while the other flags are numbers; a test that overrides it passes text
    // too, as the "3" in buttonMatrix_data.
    QJsonObject v{{"objId", objId}, {"lpno", u"沪A"_s + objId}, {"isBind", 0}, {"existsContract", 0},
                  {"contractOverdue", 0}, {"haveAuth", "0"}, {"ispublic", 0}, {"invisibleStatus", 0}};
    // insert() replaces the value of a key already present, so `extra` wins. With {"isBind", 1}
    // only that field changes and the other seven keep their defaults.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        v.insert(it.key(), it.value());
    return v;
}

// A successful list answer. The order of `vehicles` matters, because the tests compare positions
// in the scroller with positions in this array.
FakeReply listReply(const QJsonArray &vehicles)
{
    return FakeReply::json(QJsonObject{{"cmd", "availableObjList"}, {"result", 0},
                                       {"detail", QJsonObject{{"hasPrivate", 1}, {"private", vehicles}}}});
}

// The answer for a user without vehicles is a non-zero result with no detail, and the page is
// expected to turn it into the no-vehicle view.
FakeReply noVehicleReply()
{
    return FakeReply::json(QJsonObject{{"cmd", "availableObjList"}, {"result", 11}, {"resultNote", "没有车辆"}});
}

// A bare success, enough for commands whose answer is only checked for its result, such as
// delVehicle or transformVehicleInvisibleState.
FakeReply ok()
{
    return FakeReply::json(QJsonObject{{"result", 0}});
}

// A screen at the root of a stack in the key window (see ScreenStage).
struct Stage : VelmorTest::ScreenStage
{
    // Wraps the bool result of the base's show() in a check. By default QVERIFY leaves only the
    // function it stands in, so a failure here is recorded but does not by itself end the calling
    // test.
    void show(ViewController *root) { QVERIFY(ScreenStage::show(root)); }
    // Answers the alert shown now with button `index` and lets its block run.
    void answerAlert(int index)
    {
        // Fetched and checked before the click, so that a missing alert fails the test instead of
        // dereferencing null. In these tests index 0 is "取消" and index 1 confirms.
        AlertView *shown = alert();
        QVERIFY(shown);
        shown->clickButtonAtIndex(index);
        settleAlert();
    }
};

// The my-vehicles page alone, after its first list reply.
struct VehicleStage : Stage
{
    // Created before the constructor body runs, but not shown until the body has prepared the
    // session and the server.
    UserVehicleInfoViewController *page = new UserVehicleInfoViewController;

    // The order is fixed: current vehicle, list reply, show, wait. The page asks for its list on
    // appearing, so anything set after show() could miss the first load.
    VehicleStage(const FakeReply &firstList, const QString &currentObjId = {})
    {
        // With an empty id the session's current vehicle stays as the stage set it up. Otherwise a
        // new record carrying nothing but the id is enough for the page to find its entry in the
        // list.
        if (!currentObjId.isEmpty()) {
            auto current = std::make_shared<Vehicle>();
            current->objId = currentObjId;
            user->setCurSelectedVechile(current);
        }
        api.replyForCmd(u"availableObjList"_s, firstList);
        show(page);
        // Either view shows that the first reply has been handled: the scroll view for a list with
        // vehicles, the no-vehicle view for an empty answer.
        QVERIFY(QTest::qWaitFor([&]() { return page->scrollView() || page->noCarView(); }, 3000));
    }
    // Gives a null text when there is no current vehicle, so callers can compare ids without
    // checking the pointer.
    QString shown() const { return page->curVehicle() ? page->curVehicle()->objId : QString(); }
    // Posts the list refresh with `next` as the answer and waits for the page to show `expected`
    // (a null text: the no-vehicle view).
    bool refreshTo(const FakeReply &next, const QString &expected)
    {
        // The new answer must be registered before the post, because the post is what makes the
        // page ask again.
        api.replyForCmd(u"availableObjList"_s, next);
        // Counting first keeps old state from passing. If one list request was already made, a
        // second must arrive before the shown vehicle is looked at, even when the page shows the
        // expected one already.
        const int before = int(api.requestsForCmd(u"availableObjList"_s).size());
        NotificationCenter::defaultCenter().post(NotificationName::refresh_my_vehicles);
        return QTest::qWaitFor(
            [&]() {
                return api.requestsForCmd(u"availableObjList"_s).size() > before
                       && (expected.isNull() ? page->noCarView() != nullptr : shown() == expected);
            },
            3000);
    }
};

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. Helpers that are not tests therefore stay outside
// the slots section.
class TestPersonalCentre : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Has to be set before a settings page builds its about row, which shows this version.
        QCoreApplication::setApplicationVersion(kVersion);
        // The pages are checked by what they pass to the screens they open: those open as
        // placeholders, which keep their arguments (the screens have tests of their own).
        for (const QString &name : {u"AddVehicleViewController"_s, u"PublicVehicleViewController"_s,
                                    u"CurrentWIFIStateViewController"_s, u"VehicleArchivesViewController"_s,
                                    u"VehicleSettingViewController"_s})
            ScreenRegistry::registerScreen(name, {});
    }

    // ---- personal centre and logout, on the whole application -----------------------------------

    void centreFromHomeAndLogout()
    {
        // Follows one user through the application: home screen, personal centre, paging between
        // its two pages, the saved accounts, then logout and what the next start would find.
        AppRig rig;
        // Registered before login, so that the first screen to ask for the list already gets this
        // one vehicle.
        rig.api.replyForCmd(u"availableObjList"_s, listReply({vehicle(u"880013"_s)}));
        QVERIFY(rig.loggedIn(Qt::ApplicationActive));
        NavigationController *home = rig.app->homeNavController();
        auto *homeScreen = qobject_cast<HomeViewController *>(home->viewControllers().first());
        QVERIFY(homeScreen);
        homeScreen->TryGoToServicePageWithServiceType(u"12"_s, u"个人中心"_s);
        auto *centre = qobject_cast<UserCenterViewController *>(home->topViewController());
        QVERIFY(centre);
        QCOMPARE(centre->title(), u"个人中心"_s);
        QVERIFY(centre->rightBarButtonItems().isEmpty());
        QVERIFY(!centre->vehicleChoiceBtn());

        // Both pages are child screens, sized once: page 1 one view width to the right.
        auto *settings = qobject_cast<SysSettingViewController *>(centre->settingVC());
        // qobject_cast gives null for another type, so the check below covers both the presence
        // and the class of the two pages.
        auto *vehicles = qobject_cast<UserVehicleInfoViewController *>(centre->vehicleInfoCon());
        QVERIFY(settings && vehicles);
        QCOMPARE(centre->childViewControllers(), (QList<ViewController *>{settings, vehicles}));
        QCOMPARE(settings->navigationController(), home);
        // The basis of the layout checks: with a width of 375 the content is 750 wide and page 1
        // starts at x = 375.
        const int width = centre->view()->width();
        ScrollView *pager = centre->myScrollView();
        QCOMPARE(pager->contentSize(), QSizeF(2 * width, pager->height()));
        // Sized when built, on the full device height less the bars and the segment strip.
        QCOMPARE(pager->height(), Geometry::deviceSize().height() - 64 - 44);
        QCOMPARE(pager->contentFrame(vehicles->view()), QRectF(width, 0, width, pager->height()));
        // With scrolling off, the segment control is the way to change pages; the drag further
        // down checks that a finger has no effect.
        QVERIFY(!pager->isScrollEnabled());
        QCOMPARE(settings->tableView()->size(), QSize(width, pager->height()));
        QCOMPARE(centre->segmentControl()->indicatorStyle(), SegmentedControl::IndicatorStyle::Stripe);

        // Appearing, the vehicle page loads the list.
        QTRY_COMPARE(vehicles->curVehicle() ? vehicles->curVehicle()->objId : QString(), u"880013"_s);

        // Segment 1 slides the pager by one width, both pages showing on the way; choosing it
        // again moves nothing. At rest only the page on screen is shown.
        const auto shown = [&] {
            // isVisibleTo(pager) tells whether a page is hidden inside the pager. It ignores the
            // scroll offset, so it shows which pages are switched on, not which one is in view.
            return QPair<bool, bool>(settings->view()->isVisibleTo(pager), vehicles->view()->isVisibleTo(pager));
        };
        QCOMPARE(shown(), qMakePair(true, false));
        centre->segmentControl()->tapSegment(1);
        // Read before the event loop runs again: the slide has been started but has not moved yet,
        // and both pages must already be switched on or one would slide in blank.
        QCOMPARE(pager->contentOffset().x(), 0.0);
        QCOMPARE(shown(), qMakePair(true, true));
        QTRY_COMPARE(pager->contentOffset().x(), qreal(width));
        // The page that was left is hidden only once the slide is over, so this has to be retried.
        QTRY_COMPARE(shown(), qMakePair(false, true));
        centre->segmentControl()->tapSegment(1);
        // Compared without retrying, since tapping the selected segment must not start a slide or
        // bring the other page back.
        QCOMPARE(pager->contentOffset().x(), qreal(width));
        QCOMPARE(shown(), qMakePair(false, true));
        // A finger does not move it.
        pager->beginDragging();
        pager->dragBy(QPointF(-120, 0));
        pager->endDragging();
        QCOMPARE(pager->contentOffset().x(), qreal(width));
        QCOMPARE(centre->segmentControl()->selectedSegmentIndex(), 1);
        centre->segmentControl()->tapSegment(0);
        QTRY_COMPARE(pager->contentOffset().x(), 0.0);
        QTRY_COMPARE(shown(), qMakePair(true, false));

        // The saved accounts open from the settings page onto the home stack.
        settings->tableView()->tapRowAtIndexPath(IndexPath(0, 0));
        auto *accounts = qobject_cast<AccountManagerViewController *>(home->topViewController());
        QVERIFY(accounts);
        QTRY_VERIFY(accounts->view()->isVisible());
        // The login through the rig stored exactly one account.
        QCOMPARE(accounts->tableView()->numberOfRowsInSection(0), 1);
        // Popped without animation, so the centre is the top screen again by the next line.
        home->popViewController(false);
        QCOMPARE(home->topViewController(), centre);

        // Logout: no request; the history says no automatic login; login stack; no session; chat closed once.
        rig.api.clearRequests();
        // The counter belongs to a shared controller and may already be above zero, so the test
        // compares the difference: one more than before.
        const int disconnects = InteractionController::sharedInteractionController().disconnectCount();
        // Runs the logout action by its key, without going through a table row.
        settings->performActionForKey(SysSettingViewController::logoutKey);
        QVERIFY(!rig.app->isLogin());
        QVERIFY(!rig.app->userData());
        QVERIFY(!Session::current());
        QCOMPARE(InteractionController::sharedInteractionController().disconnectCount(), disconnects + 1);
        const auto last = UserLoginHis::getLastLoginUser();
        QVERIFY(last);
        QCOMPARE(last->userName, u"wanglei88"_s);
        QCOMPARE(last->autoLogin, std::optional<bool>(false));
        // The session is gone as soon as the action returns, but the window may change its root
        // later, hence the retry here and not above.
        QTRY_COMPARE(rig.app->window()->rootViewController(), static_cast<ViewController *>(rig.app->loginNavController()));
        // Gives a late request time to reach the fake server; without the wait, the check for an
        // empty list could pass too early.
        QTest::qWait(100);
        QVERIFY(rig.api.requests().isEmpty());

        // The next start finds no account to log in with by itself.
        std::optional<std::optional<UserLoginHis::AutoLogin>> autoLogin;
        // The outer optional says whether the callback has run, the inner one whether an account
        // was found. The test needs the first filled and the second empty.
        UserLoginHis::autoLoginCredentials([&](const std::optional<UserLoginHis::AutoLogin> &found) { autoLogin = found; });
        QTRY_VERIFY(autoLogin.has_value());
        QVERIFY(!autoLogin->has_value());
        // Removes the account this login stored, since later tests count the rows of the history
        // exactly.
        AppRig::clearStore();
    }

    // ---- settings list ----------------------------------------------------------------------------

    void settingsKeys_data()
    {
        // Section and row say where to tap, and "opens" is the class name of the screen expected
        // on top; an empty name means that the tap opens nothing.
        QTest::addColumn<int>("section");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("opens");
        QTest::newRow("0 accounts") << 0 << 0 << "AccountManagerViewController";
        QTest::newRow("10 user information") << 1 << 0 << "UserInfoViewController";
        // This row exists only in the list the test writes, where it is a title that leads
        // nowhere.
        QTest::newRow("11 nothing") << 1 << 1 << "";
        QTest::newRow("20 about") << 2 << 0 << "AboutViewController";
        QTest::newRow("21 terms") << 2 << 1 << "ServiceProtocolViewController";
        QTest::newRow("22 feedback") << 2 << 2 << "FeedBackViewController";
    }
    void settingsKeys()
    {
        QFETCH(int, section);
        QFETCH(int, row);
        QFETCH(QString, opens);
        // The bundle's list with a second row in section 1.
        const QString file = QDir(KZPath::appDocumentDir()).filePath(u"SysSettingTest.plist"_s);
        QVariantList sections = PropertyList::readFile(SysSettingViewController::bundleSettingsFile()).value.toList();
        // Guards the access to sections[1] below and fixes the number of sections in the bundled
        // list.
        QCOMPARE(sections.size(), 4);
        // The original first entry stays at row 0, so the user information row still works, and
        // the added text lands at row 1.
        sections[1] = QVariantList{sections[1].toList().first(), u"其他"_s};
        QVERIFY(PropertyList::writeFile(file, sections));

        Stage stage;
        auto *settings = new SysSettingViewController(file);
        stage.show(settings);
        stage.api.clearRequests();
        settings->tableView()->tapRowAtIndexPath(IndexPath(section, row));
        if (opens.isEmpty()) {
            QCOMPARE(stage.nav->viewControllers().size(), 1);
        } else {
            QCOMPARE(stage.topName(), opens);
            // Two controllers mean that the tap pushed exactly one screen on top of the settings
            // page.
            QCOMPARE(stage.nav->viewControllers().size(), 2);
        }
        QVERIFY(stage.app.isLogin());
    }

    // Checks the bundled list as displayed: the counts, the texts taken from the session and the
    // application, and the section spacing.
    void settingsRows()
    {
        Stage stage;
        auto *settings = new SysSettingViewController;
        stage.show(settings);
        TableView *table = settings->tableView();
        QCOMPARE(table->numberOfSections(), 4);
        QCOMPARE(table->numberOfRowsInSection(2), 3);
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 0))->textLabel()->text(), u"账号管理（wanglei88）"_s);
        // Finds the label by its object name inside the cell. The label must exist in each row
        // asked for: row (2, 1) has one with empty text, not a missing one.
        const auto extra = [&](int section, int row) {
            return table->cellForRowAtIndexPath(IndexPath(section, row))->findChild<Label *>(u"versionLabel"_s)->text();
        };
        QCOMPARE(extra(2, 0), u"v"_s + kVersion);
        QCOMPARE(extra(2, 1), QString());
        QCOMPARE(table->rectForHeaderInSection(0).height(), 10.0);
        QCOMPARE(table->rectForHeaderInSection(1).height(), 1.0);
        QCOMPARE(table->rectForFooterInSection(3).height(), 9.0);

        // A missing file gives an empty list.
        Stage other;
        auto *empty = new SysSettingViewController(u":/no/such.plist"_s);
        other.show(empty);
        QCOMPARE(empty->tableView()->numberOfSections(), 0);
    }

    // ---- my vehicles ------------------------------------------------------------------------------

    void shownVehicleRule()
    {
        const QJsonArray three{vehicle(u"V1"_s), vehicle(u"V2"_s), vehicle(u"V3"_s)};
        {
            // The session's current vehicle is in the list, so the page opens on it: V2 is the
            // second of three, index 1. The braces end this stage before the next one is built.
            VehicleStage stage(listReply(three), u"V2"_s);
            QCOMPARE(stage.shown(), u"V2"_s);
            QCOMPARE(stage.page->pScrollView()->currentSelectedIndex(), 1);
            // The page's list became the session's.
            QCOMPARE(stage.user->availableObjList()->detail.privates->size(), 3);
        }
        {
            // V9 is not in the list, so the page falls back to the last entry, V3.
            VehicleStage stage(listReply(three), u"V9"_s);
            QCOMPARE(stage.shown(), u"V3"_s);
            // Deleting the shown last vehicle shows the one before it; the only one, the no-vehicle view.
            QVERIFY(stage.refreshTo(listReply({vehicle(u"V1"_s), vehicle(u"V2"_s)}), u"V2"_s));
            // The null text makes refreshTo() wait for the no-vehicle view instead of a vehicle
            // id.
            QVERIFY(stage.refreshTo(noVehicleReply(), QString()));
            // The vehicle view must be gone, not merely covered by the no-vehicle view.
            QVERIFY(!stage.page->scrollView());
            QCOMPARE(stage.page->noCarView()->findChild<Label *>(u"noCarLabel"_s)->text(), u"您当前未添加车辆，请添加车辆吧~"_s);
        }
    }

    void vehicleChosenElsewhere()
    {
        // Outside the home stack the page follows the session's current vehicle.
        VehicleStage stage(listReply({vehicle(u"V1"_s), vehicle(u"V2"_s), vehicle(u"V3"_s)}), u"V1"_s);
        // Moves the page to V3, which is neither the vehicle it opened on nor the one chosen
        // below, so that a later V2 can only come from the notification.
        stage.page->pScrollView()->setCurrentSelectedIndex(2, false);
        QCOMPARE(stage.shown(), u"V3"_s);
        // The session is changed before the post because the page reads the current vehicle from
        // there. The record is taken from the session's own list.
        stage.user->setCurSelectedVechile(stage.user->availableObjList()->detail.privates->at(1));
        NotificationCenter::defaultCenter().post(NotificationName::vehicle_choiced,
                                                 QVariant::fromValue(stage.user->curSelectedVechile()));
        // Compared without retrying: the page has to follow while the notification is being
        // posted.
        QCOMPARE(stage.shown(), u"V2"_s);
        QCOMPARE(stage.page->pScrollView()->currentSelectedIndex(), 1);
    }

    // Desktop input over the vehicle scroller: a touchpad swipe shows the next vehicle and reports
    // it; a vertical wheel turn scrolls the page around the scroller.
    void vehicleScrollerByTouchpadAndWheel()
    {
        VehicleStage stage(listReply({vehicle(u"V1"_s), vehicle(u"V2"_s), vehicle(u"V3"_s)}), u"V1"_s);
        VehicleScrollView *scroller = stage.page->pScrollView();
        ScrollView *pages = scroller->scrollView();
        const qreal pageWidth = pages->width();
        // A swipe over 0.6 of the page width, 180 for a page of 300, has to settle on a full page
        // step and not where the fingers stopped.
        VelmorTest::touchpadSwipe(pages, QPoint(int(pageWidth * 0.6), 0));
        QCOMPARE(pages->contentOffset().x(), pageWidth);
        QCOMPARE(scroller->currentSelectedIndex(), 1);
        QCOMPARE(stage.shown(), u"V2"_s);

        ScrollView *content = stage.page->scrollView();
        // A precondition for the wheel check: if the page had no room to scroll, the turn could
        // not move it whatever the scroller did with the event.
        QVERIFY(content->maximumContentOffset().y() > content->minimumContentOffset().y());
        const qreal top = content->contentOffset().y();
        // The wheel event is delivered to the inner, horizontal view, yet the outer page has to
        // move while the inner offset stays at one page.
        VelmorTest::wheelNotches(pages, QPoint(0, 1));
        QVERIFY(content->contentOffset().y() > top);
        QCOMPARE(pages->contentOffset().x(), pageWidth);
        QCOMPARE(stage.shown(), u"V2"_s);
    }

    void addedVehicleIsShown()
    {
        VehicleStage stage(listReply({vehicle(u"V1"_s), vehicle(u"V2"_s)}), u"V1"_s);
        QTest::mouseClick(stage.page->addBtn(), Qt::LeftButton);
        QCOMPARE(stage.topName(), u"AddVehicleViewController"_s);
        // The placeholder keeps the arguments it was opened with, so the test can take out the
        // callback and play the part of the screen reporting success.
        const auto added = stage.topArguments().value(u"addSuccessBlock"_s).value<ScreenBlock>();
        QVERIFY(added);
        added(QVariantMap{{u"objId"_s, u"V7"_s}, {u"lpno"_s, u"沪AV7"_s}, {u"isbind"_s, 0}});
        stage.nav->popViewController(false);
        // V7 sits in the middle of the new list. It is neither the session's vehicle V1 nor the
        // last entry V2, so only the remembered addition can bring it up, at index 1.
        QVERIFY(stage.refreshTo(listReply({vehicle(u"V1"_s), vehicle(u"V7"_s), vehicle(u"V2"_s)}), u"V7"_s));
        QCOMPARE(stage.page->pScrollView()->currentSelectedIndex(), 1);
        // The remembered vehicle is dropped once shown; otherwise each later refresh would jump
        // back to it.
        QVERIFY(!stage.page->vehicleAfterAddNew());
    }

    void archiveEntries()
    {
        VehicleStage stage(listReply({vehicle(u"V1"_s), vehicle(u"V2"_s)}), u"V2"_s);
        QCOMPARE(stage.page->tableView()->numberOfRowsInSection(0), 3);
        QCOMPARE(stage.page->tableView()->cellForRowAtIndexPath(IndexPath(0, 1))->textLabel()->text(), u"销售信息"_s);
        stage.page->tableView()->tapRowAtIndexPath(IndexPath(0, 2));
        QCOMPARE(stage.topName(), u"VehicleArchivesViewController"_s);
        // The row tapped is passed on as the index to select, together with the vehicle on screen.
        QCOMPARE(stage.topArguments().value(u"selectIndex"_s).toInt(), 2);
        QCOMPARE(stage.topArguments().value(u"vehicle"_s).value<VehiclePtr>()->objId, u"V2"_s);
    }

    void buttonMatrix_data()
    {
        // "fields" overrides the defaults of vehicle(), and the other columns give the expected
        // visibility of the service, delete and Wi-Fi buttons. Service goes with an unbound
        // vehicle, delete is missing only for a bound one whose contract still runs, and Wi-Fi
        // goes with haveAuth "3".
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<bool>("service");
        QTest::addColumn<bool>("del");
        QTest::addColumn<bool>("wifi");
        QTest::newRow("no device") << QJsonObject{} << true << true << false;
        QTest::newRow("bound, no contract") << QJsonObject{{"isBind", 1}} << false << true << false;
        // Differs from the next row only in contractOverdue: once the contract has run out, the
        // vehicle can be deleted although it is still bound.
        QTest::newRow("bound, expired contract")
            << QJsonObject{{"isBind", 1}, {"existsContract", 1}, {"contractOverdue", 1}} << false << true << false;
        QTest::newRow("bound under contract") << QJsonObject{{"isBind", 1}, {"existsContract", 1}} << false << false << false;
        QTest::newRow("wifi") << QJsonObject{{"haveAuth", "3"}} << true << true << true;
    }
    void buttonMatrix()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(bool, service);
        QFETCH(bool, del);
        QFETCH(bool, wifi);
        VehicleStage stage(listReply({vehicle(u"V1"_s, fields)}), u"V1"_s);
        UserVehicleInfoViewController *page = stage.page;
        QCOMPARE(page->buyServiceBtn()->isVisible(), service);
        // The tag changes along with the visibility, so it is checked in both states: 668 when the
        // button is offered, 667 when it is not.
        QCOMPARE(page->buyServiceBtn()->tag(), service ? 668 : 667);
        if (service) {
            QCOMPARE(page->buyServiceBtn()->currentTitle(), u"绑定设备"_s);
            QTest::mouseClick(page->buyServiceBtn(), Qt::LeftButton);
            QCOMPARE(stage.topName(), u"VehicleSettingViewController"_s);
            // This screen receives the vehicle as a map of fields, whereas the archives screen
            // receives the shared record.
            const QVariantMap granted = stage.topArguments().value(u"vehicle"_s).toMap();
            QCOMPARE(granted.value(u"objId"_s).toString(), u"V1"_s);
            QCOMPARE(granted.value(u"lpno"_s).toString(), u"沪AV1"_s);
            // Brings the vehicle page back on top before the checks below, because isVisible() is
            // false for widgets of a page that is hidden.
            stage.nav->popViewController(false);
        }
        QCOMPARE(page->delVehicleBtn()->isVisible(), del);
        QCOMPARE(page->delVehicleBtn()->tag(), del ? 670 : 669);
        QCOMPARE(page->wifiMangerBtn()->isVisible(), wifi);
        ScrollView *content = page->scrollView();
        const QRectF add = content->contentFrame(page->addBtn());
        // The delete button closes up when the Wi-Fi button is absent, always 14 below its upper
        // neighbour. If the add button ends at 300 and there is no Wi-Fi button, delete starts at
        // 314.
        const QRectF below = wifi ? content->contentFrame(page->wifiMangerBtn()) : add;
        QCOMPARE(content->contentFrame(page->delVehicleBtn()).y(), below.bottom() + 14);
        if (wifi) {
            QCOMPARE(page->wifiMangerBtn()->currentTitle(), u"车载Wi-Fi管理"_s);
            QTest::mouseClick(page->wifiMangerBtn(), Qt::LeftButton);
            QCOMPARE(stage.topName(), u"CurrentWIFIStateViewController"_s);
            QCOMPARE(stage.topArguments().value(u"vehicleID"_s).toString(), u"V1"_s);
            QCOMPARE(stage.topArguments().value(u"supportWifi"_s).toBool(), true);
        }
    }

    void deleteVehicle()
    {
        VehicleStage stage(listReply({vehicle(u"V1"_s), vehicle(u"V2"_s)}), u"V2"_s);
        stage.api.replyForCmd(u"delVehicle"_s, ok());
        // Replaced after the page has loaded both vehicles and before the deletion, so the refresh
        // that follows finds V2 gone.
        stage.api.replyForCmd(u"availableObjList"_s, listReply({vehicle(u"V1"_s)}));
        int refreshes = 0;
        QObject observer;
        // Counts the refresh notifications posted from here on. The test posts none itself, so the
        // one it waits for comes from the deletion.
        NotificationCenter::defaultCenter().addObserver(&observer, NotificationName::refresh_my_vehicles,
                                                        [&](const Notification &) { ++refreshes; });
        QTest::mouseClick(stage.page->delVehicleBtn(), Qt::LeftButton);
        AlertView *question = stage.alert();
        QVERIFY(question);
        QCOMPARE(question->title(), u"删除车辆"_s);
        QCOMPARE(question->message(), u"您确定删除车辆 沪AV2 ？"_s);
        QCOMPARE(question->buttonTitleAtIndex(0), u"取消"_s);
        stage.answerAlert(1);
        const auto sent = stage.sent(u"delVehicle"_s);
        QCOMPARE(sent.size(), 1);
        // The id sent is that of the vehicle on screen, not of the first in the list.
        QCOMPARE(sent.first().params().value(u"objId"_s).toString(), u"V2"_s);
        QTRY_COMPARE(refreshes, 1);
        // With V2 missing from the new list, the page settles on the remaining vehicle.
        QTRY_COMPARE(stage.shown(), u"V1"_s);
    }

    void hiddenUnbindAction()
    {
        // A bound vehicle under contract shows no delete button, so the unbind action cannot be
        // reached by a click and is called by its tag below.
        VehicleStage stage(listReply({vehicle(u"V1"_s, {{"isBind", 1}, {"existsContract", 1}})}), u"V1"_s);
        // The command name ends with the vehicle's id, so the fake reply has to be registered for
        // V1 in particular.
        stage.api.replyForCmd(u"unBindDeviceVehicleV1"_s, ok());
        QVERIFY(!stage.page->delVehicleBtn()->isVisible());
        stage.page->btnAction(UserVehicleInfoViewController::UnbindTag);
        QCOMPARE(stage.alert()->message(), u"您确定解绑车辆 沪AV1 ？"_s);
        stage.answerAlert(1);
        const auto sent = stage.sent(u"unBindDeviceVehicleV1"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().params().value(u"objId"_s).toString(), u"V1"_s);
        // The registered list reply still says isBind 1, so the 0 seen here comes from the
        // successful unbinding and not from a reload.
        QTRY_COMPARE(stage.page->curVehicle()->isBind, 0);
        QVERIFY(stage.page->buyServiceBtn()->isVisible());
        // After unbinding, the buttons match the "no device" row of buttonMatrix_data: service
        // offered with tag 668, delete visible.
        QCOMPARE(stage.page->buyServiceBtn()->tag(), 668);
        QVERIFY(stage.page->delVehicleBtn()->isVisible());
        QCOMPARE(stage.page->delVehicleBtn()->currentTitle(), u"删除车辆"_s);
    }

    void hiddenVehicleShareFlow()
    {
        // Shown: V2 (hidden); the session's current vehicle: V1 (hidden too).
        VehicleStage stage(listReply({vehicle(u"V1"_s, {{"invisibleStatus", 1}}), vehicle(u"V2"_s, {{"invisibleStatus", 1}})}),
                           u"V1"_s);
        stage.api.replyForCmd(u"transformVehicleInvisibleState"_s, ok());
        stage.page->pScrollView()->setCurrentSelectedIndex(1, false);
        QCOMPARE(stage.shown(), u"V2"_s);
        // Reloading rebuilds the page and deletes this switch. A QPointer turns null at that
        // moment, which the test uses below as the sign that the rebuild has taken place.
        QPointer<Switch> share = stage.page->switchBtn();

        // Left without sharing: switch off, still hidden, nothing sent.
        share->click();
        QCOMPARE(stage.alert()->message(), u"开启该功能会导致隐匿行踪关闭，您确定要开启么？"_s);
        stage.answerAlert(1);
        QCOMPARE(stage.topName(), u"PublicVehicleViewController"_s);
        QCOMPARE(stage.topArguments().value(u"vehicleId"_s).toString(), u"V2"_s);
        // Calls the result block with 1, the outcome for leaving without sharing, while the
        // placeholder is still on top.
        stage.topArguments().value(u"resultBlock"_s).value<ScreenBlock>()(1);
        QVERIFY(!share->isOn());
        QCOMPARE(stage.page->curVehicle()->invisibleStatus, 1);
        // Shown again, the page reloads and rebuilds itself, keeping its position.
        stage.nav->popViewController(false);
        // The new switch may be fetched only after the old one is gone; earlier, switchBtn() could
        // still return the one about to be deleted.
        QTRY_VERIFY(share.isNull());
        share = stage.page->switchBtn();
        QVERIFY(share);
        // The rebuild keeps V2 although the session's current vehicle is V1, so a reload must not
        // fall back to the session here.
        QCOMPARE(stage.shown(), u"V2"_s);

        // Shared (2): hidden mode ends for V2 only.
        share->click();
        stage.answerAlert(1);
        const ScreenBlock result = stage.topArguments().value(u"resultBlock"_s).value<ScreenBlock>();
        // Confirming the question alone must not end hidden mode; the wait gives a premature
        // request time to show up before the check.
        QTest::qWait(100);
        QVERIFY(stage.api.requestsForCmd(u"transformVehicleInvisibleState"_s).isEmpty());
        result(2);
        const auto sent = stage.sent(u"transformVehicleInvisibleState"_s);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().params().value(u"vehicleId"_s).toString(), u"V2"_s);
        QCOMPARE(sent.first().params().value(u"invisibleState"_s).toInt(), 0);
        QTRY_COMPARE(stage.page->curVehicle()->invisibleStatus, 0);
        QVERIFY(share->isOn());
        // The session's vehicle is hidden as well, so a change applied to the wrong record would
        // show here as a 0.
        QCOMPARE(stage.user->curSelectedVechile()->objId, u"V1"_s);
        QCOMPARE(stage.user->curSelectedVechile()->invisibleStatus, 1);

        // "取消" turns the switch off again.
        share->setOn(false);
        // Puts the record back to hidden by hand, with the switch off, so that the next click asks
        // the question again.
        stage.page->curVehicle()->invisibleStatus = 1;
        share->click();
        stage.answerAlert(0);
        QVERIFY(!share->isOn());
    }

    void shareOffFailureTurnsSwitchBack()
    {
        VehicleStage stage(listReply({vehicle(u"V1"_s, {{"ispublic", 1}, {"serviceTypeName", "拼车"}})}), u"V1"_s);
        QVERIFY(stage.page->switchBtn()->isOn());
        QCOMPARE(stage.page->shareLabel()->text(), u"车辆分享(拼车)"_s);
        // A refusal with a note; the test expects the note as a toast and the switch back in its
        // old position.
        stage.api.replyForCmd(u"transformVehiclePublicState"_s,
                              FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "操作失败"}}));
        // Turning sharing off asks no question: the request is checked next without an alert being
        // answered.
        stage.page->switchBtn()->click();
        const auto sent = stage.sent(u"transformVehiclePublicState"_s);
        QCOMPARE(sent.first().params().value(u"shareState"_s).toInt(), 0);
        // The service type belongs to turning sharing on, so it has to be left out here.
        QVERIFY(!sent.first().params().contains(u"serviceTypeDesc"_s));
        // The click has switched it off and the refusal arrives later, hence the retry until it is
        // on again.
        QTRY_VERIFY(stage.page->switchBtn()->isOn());
        QTRY_VERIFY(stage.toasts().contains(u"操作失败"_s));
    }

    // ---- saved accounts ---------------------------------------------------------------------------

    void accountsListAndRowZero()
    {
        Stage stage;
        // Needs the stage for its password store, and has to run before the page is created so
        // that both accounts are there to be listed.
        writeAccounts(stage);
        auto *accounts = new AccountManagerViewController;
        stage.show(accounts);
        QCOMPARE(accounts->title(), u"账号管理"_s);
        TableView *table = accounts->tableView();
        QCOMPARE(table->numberOfRowsInSection(0), 2);
        const auto label = [&](int row, const char *name) {
            return table->cellForRowAtIndexPath(IndexPath(0, row))->findChild<Label *>(QString::fromLatin1(name))->text();
        };
        QCOMPARE(label(0, "nameLabel"), u"用户名:    wanglei88"_s);
        // The mark belongs to the account of the running session; the other row has the label too,
        // but empty.
        QCOMPARE(label(0, "markLabel"), u"√"_s);
        QCOMPARE(label(1, "nameLabel"), u"用户名:    Lisi"_s);
        QCOMPARE(label(1, "markLabel"), QString());

        // Row 0 is neither deleted nor switched to.
        const int disconnects = InteractionController::sharedInteractionController().disconnectCount();
        QVERIFY(!accounts->tableViewCanEditRowAtIndexPath(table, IndexPath(0, 0)));
        // Called directly, past the check of whether the row can be edited, so the commit itself
        // has to refuse row 0.
        accounts->tableViewCommitEditingStyleForRowAtIndexPath(table, TableViewCell::EditingStyle::Delete, IndexPath(0, 0));
        table->tapRowAtIndexPath(IndexPath(0, 0));
        QTest::qWait(100);
        QCOMPARE(UserLoginHis::getLoginHisArray().size(), 2);
        QCOMPARE(InteractionController::sharedInteractionController().disconnectCount(), disconnects);
        QVERIFY(stage.api.requestsForCmd(u"signin"_s).isEmpty());

        // Another row is deleted with its password.
        QVERIFY(accounts->tableViewCanEditRowAtIndexPath(table, IndexPath(0, 1)));
        accounts->tableViewCommitEditingStyleForRowAtIndexPath(table, TableViewCell::EditingStyle::Delete, IndexPath(0, 1));
        QCOMPARE(table->numberOfRowsInSection(0), 1);
        // The password is stored under the lower-case name although the row reads "Lisi", and it
        // is removed some time after the row, hence the retry.
        QTRY_VERIFY(!stage.credentials.passwords.contains(u"lisi"_s));
    }

    void switchAccount()
    {
        Stage stage;
        writeAccounts(stage);
        // A refusal is enough, as the test looks only at what is sent when the account is
        // switched.
        stage.api.replyForCmd(u"signin"_s, FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "用户名或密码错误"}}));
        auto *accounts = new AccountManagerViewController;
        stage.show(accounts);
        const int disconnects = InteractionController::sharedInteractionController().disconnectCount();
        accounts->tableView()->tapRowAtIndexPath(IndexPath(0, 1));
        // The chat connection is closed as soon as the row is tapped, without waiting for the
        // sign-in to be answered.
        QCOMPARE(InteractionController::sharedInteractionController().disconnectCount(), disconnects + 1);
        const auto sent = stage.sent(u"signin"_s);
        QCOMPARE(sent.size(), 1);
        // Nothing was typed, so the password can only come from the stored credentials.
        QCOMPARE(sent.first().params().value(u"password"_s).toString(), u"pw-lisi"_s);
        QCOMPARE(sent.first().params().value(u"userName"_s).toString().trimmed().toLower(), u"lisi"_s);
    }

    void addAccount_data()
    {
        // A row with a toast is refused on the spot and one without goes to the server. An empty
        // lastRowName leaves the last name unchecked.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("toast");      // the refusal, none when the server is asked
        QTest::addColumn<int>("rowsAfter");
        QTest::addColumn<QString>("lastRowName");
        // Blanks count as empty, for the name here and for the password in the next row.
        QTest::newRow("empty name") << "  " << "x" << "请输入用户名" << 2 << "Lisi";
        QTest::newRow("empty password") << "abc" << " " << "请输入密码" << 2 << "Lisi";
        // Compared without regard to case: lower-cased, the typed name equals the stored
        // "wanglei88".
        QTest::newRow("listed, other case") << "WangLei88" << "x" << "该账号已经在记录中" << 2 << "Lisi";
        // Lower-cased this is "lisi", which is not the stored text "Lisi". The name has to reach
        // the server, yet the history must stay at two rows and not gain a second entry for the
        // same account.
        QTest::newRow("case-different name") << "LISI" << "pw2" << "" << 2 << "";
        QTest::newRow("new name as typed") << "ZhangSan" << "pw3" << "" << 3 << "ZhangSan";
    }
    void addAccount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(QString, toast);
        QFETCH(int, rowsAfter);
        QFETCH(QString, lastRowName);
        Stage stage;
        writeAccounts(stage);
        stage.api.replyForCmd(u"signin"_s, FakeReply::json(QJsonObject{{"cmd", "signin"}, {"result", 0}}));
        auto *accounts = new AccountManagerViewController;
        stage.show(accounts);
        QTest::mouseClick(accounts->btnNavRight(), Qt::LeftButton);
        QVERIFY(accounts->btnNavRight()->isSelected());
        QCOMPARE(accounts->btnNavRight()->currentTitle(), u"取消"_s);
        // The panel slides on the fake clock, so time has to be advanced by hand before its final
        // position can be read.
        stage.clock.advance(1000);
        QCOMPARE(accounts->addAccountContainer()->y(), 0);
        accounts->tfUserName()->setText(typed);
        accounts->tfPassword()->setText(password);
        QTest::mouseClick(accounts->btnAdd(), Qt::LeftButton);

        if (!toast.isEmpty()) {
            QVERIFY(stage.toasts().contains(toast));
            // Leaves time for a request that should not be made, so the empty list below means
            // something.
            QTest::qWait(150);
            QVERIFY(stage.api.requestsForCmd(u"signin"_s).isEmpty());
        } else {
            const auto sent = stage.sent(u"signin"_s);
            QCOMPARE(sent.size(), 1);
            // The server gets the lower-case name while the history keeps the typed form:
            // "ZhangSan" is sent as "zhangsan" but listed as "ZhangSan".
            QCOMPARE(sent.first().params().value(u"userName"_s).toString(), typed.toLower());
            QCOMPARE(sent.first().params().value(u"password"_s).toString(), password);
            QTRY_VERIFY(stage.toasts().contains(u"添加成功"_s));
            QVERIFY(!accounts->btnNavRight()->isSelected());
            QVERIFY(accounts->tfUserName()->text().isEmpty());
            // The password is stored under the lower-case name too, and may arrive there after the
            // toast.
            QTRY_COMPARE(stage.credentials.passwords.value(typed.toLower()), password);
            // The session is untouched.
            QCOMPARE(stage.app.userData(), stage.user);
        }
        const QList<UserLoginHis> rows = UserLoginHis::getLoginHisArray();
        QCOMPARE(rows.size(), rowsAfter);
        QCOMPARE(accounts->tableView()->numberOfRowsInSection(0), rowsAfter);
        if (!lastRowName.isEmpty())
            QCOMPARE(rows.last().userName, lastRowName);
    }

    // A refusal shows the server's note; the panel stays open with its text and nothing is
    // stored. "取消" slides the panel away and brings the list back.
    void addAccountRefusedThenCancelled()
    {
        Stage stage;
        writeAccounts(stage);
        stage.api.replyForCmd(u"signin"_s, FakeReply::json(QJsonObject{{"result", 1}, {"resultNote", "用户名或密码错误"}}));
        auto *accounts = new AccountManagerViewController;
        stage.show(accounts);
        QTest::mouseClick(accounts->btnNavRight(), Qt::LeftButton);
        stage.clock.advance(1000);
        // The list is hidden while the panel is open and must come back once the panel has been
        // cancelled.
        QVERIFY(!accounts->tableView()->isVisible());
        accounts->tfUserName()->setText(u"ZhaoLiu"_s);
        accounts->tfPassword()->setText(u"wrong"_s);
        QTest::mouseClick(accounts->btnAdd(), Qt::LeftButton);
        QTRY_VERIFY(stage.toasts().contains(u"用户名或密码错误"_s));
        QVERIFY(!stage.toasts().contains(u"添加成功"_s));
        // The panel has not moved: a refusal leaves it open so that the user can correct the text.
        QCOMPARE(accounts->addAccountContainer()->y(), 0);
        QVERIFY(accounts->btnNavRight()->isSelected());
        QCOMPARE(accounts->tfUserName()->text(), u"ZhaoLiu"_s);
        QCOMPARE(accounts->tfPassword()->text(), u"wrong"_s);
        QCOMPARE(UserLoginHis::getLoginHisArray().size(), 2);

        QTest::mouseClick(accounts->btnNavRight(), Qt::LeftButton);
        QVERIFY(!accounts->btnNavRight()->isSelected());
        QCOMPARE(accounts->btnNavRight()->currentTitle(), u"添加账号"_s);
        stage.clock.advance(1000);
        // Closed, the panel rests two of its own heights above the top: a height of 200 gives y =
        // -400.
        QCOMPARE(accounts->addAccountContainer()->y(), -2 * accounts->addAccountContainer()->height());
        QVERIFY(accounts->tableView()->isVisible());
    }

private:
    // "wanglei88" (the session's account, newest) and "Lisi" (no user id), with their passwords.
    static void writeAccounts(Stage &stage)
    {
        // Written first and expected as row 0 by the tests, with "Lisi" as row 1. It carries a
        // user id and the second account does not, so both kinds of entry are covered.
        LoginHisUpdate own;
        own.userName = u"wanglei88"_s;
        own.userId = u"100238"_s;
        own.password = u"pw-wang"_s;
        QVERIFY(UserLoginHis::UpdateUserLoginHis(own));
        LoginHisUpdate other;
        other.userName = u"Lisi"_s;
        other.password = u"pw-lisi"_s;
        QVERIFY(UserLoginHis::UpdateUserLoginHis(other));
        // Passwords reach the store after the calls return. Waiting for both keeps the switching
        // and deleting tests from starting before "pw-lisi" can be read.
        QTRY_COMPARE(stage.credentials.passwords.size(), 2);
    }
};

// The test class is defined in a .cpp file, so the code moc generates for its Q_OBJECT has to be
// included below.
VELMOR_TEST_MAIN(TestPersonalCentre)
#include "tst_personal_centre.moc"
