/*
 * Drives the app's shell with pushes, parking reminders, wallet return links and shares, and
 * judges it by what comes out: recorded requests, alerts, screens, toasts and posted
 * notifications. Most tests build a rig, bring its app to the login page or the home stack, clear
 * the start-up requests where they would be counted, and then deliver an event. The application
 * state matters throughout, since a push in active use asks the user first while one in the
 * background is acted on. The pending route request lives in the preferences, where the shell and
 * the tests both reach it.
 */
#include "AlertView.h"
#include "AppDelegate.h"
#include "AppRig.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseTableViewController.h"
#include "LocalNotificationScheduler.h"
#include "MessageViewController.h"
#include "NavigationController.h"
#include "NavigationRequestStore.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PushService.h"
#include "RouteGuideViewController.h"
#include "ScreenRegistry.h"
#include "ScreenStage.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"
#include "Toast.h"
#include "UserData.h"

#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QUrl>

namespace {

// The route guidance's pending request, in the preferences as the page keeps it.
struct PendingRoute
{
    // A copy of what was written. untouched() compares the whole map, so even an added key counts
    // as a change, such as the status 1 stored when the other side accepts.
    QVariantMap stored;
    void setPending(const QString &taskId)
    {
        stored = {{QStringLiteral("taskId"), taskId},
                  {QStringLiteral("time"), QDateTime::currentDateTime().addSecs(NavigationRequestStore::timeShiftSecs)}};
        AppSettings::instance().preferences().setValue(NavigationRequestStore::preferenceKey(), stored);
    }
    // Whether the request is as it was set.
    bool untouched() const { return NavigationRequestStore::getRequest() == stored; }
};

// Builds a push with two different texts: "alert" is what a question shows, "msg" is what the
// rescue notifications carry. The relation id R-77 doubles as the navigation task id.
QVariantMap payload(const QVariant &msgType, const QVariant &alert = QStringLiteral("您有一条新消息"))
{
    QVariantMap aps{{"alert", alert}, {"msg", QStringLiteral("救援车已出发")}};
    QVariantMap p{{"aps", aps}, {"relationId", QStringLiteral("R-77")}};
    // An invalid type leaves the key out, which gives the push without a type in dispatch_data().
    if (msgType.isValid())
        p.insert(QStringLiteral("msgType"), msgType);
    return p;
}

struct Rig : AppRig
{
    PendingRoute route;
    // Holds two entries for each notification, its name and then the toasts up at that moment, so
    // first() is a name. postedObjects has one entry for each.
    QStringList posted;
    QList<QVariant> postedObjects;
    QObject observer;

    Rig()
    {
        // The default answer is a recorded payment. A test that wants a failing report replaces it
        // before the report goes out.
        api.replyForCmd(QStringLiteral("appUpdateOrderPayment"), FakeReply::json(QJsonObject{{"cmd", "appUpdateOrderPayment"}, {"result", 0}}));
        // Just these six names are recorded, so an empty list says nothing about other
        // notifications.
        for (const QString &name : {QString(NotificationName::sos_rescue_sucess), QString(NotificationName::sos_risk_sucess),
                                    QString(NotificationName::MESSAGE_TYPE_NAVI_ACCEPT_NOTIFATION),
                                    QString(NotificationName::MESSAGE_TYPE_NAVI_CLOSED_NOTIFATION),
                                    QString(NotificationName::paysuccess), QString(NotificationName::refreshOrderId)}) {
            NotificationCenter::defaultCenter().addObserver(&observer, name, [this](const Notification &n) {
                posted << n.name;
                postedObjects << n.object;
                // The order matters against the toasts: note which were up when each was posted.
                posted << QStringLiteral("toasts:") + toasts().join(QLatin1Char('|'));
            });
        }
    }
    // The delegate goes before the route store it uses.
    ~Rig() { app.reset(); }

    // The navigation tasks answered: the tasks whose points were fetched.
    QString answeredTasks() const
    {
        // Joined rather than counted, so one comparison covers which tasks were answered and how
        // often: a task answered twice would give "R-77,R-77" and fail.
        QStringList ids;
        for (const RecordedRequest &r : api.requestsForCmd(QStringLiteral("navigateTaskPosition")))
            ids << r.params().value(QStringLiteral("taskId")).toString();
        return ids.join(QLatin1Char(','));
    }
    // The screen a push opened: the top of the stack presented over the home stack.
    ViewController *presentedScreen() const
    {
        // With nothing presented, the visible controller is the home stack or a screen pushed on
        // it, and both give null. Another navigation stack means a push opened it, and its top is
        // the screen.
        auto *stack = qobject_cast<NavigationController *>(app->homeNavController()->visibleViewController());
        return stack && stack != app->homeNavController() ? stack->topViewController() : nullptr;
    }
    void show(const QString &screen)
    {
        // Goes on the home stack itself, so presentedScreen() still gives null and a screen opened
        // later by a push can be told apart from it.
        app->homeNavController()->pushViewController(ScreenRegistry::create(screen), false);
    }
};

} // namespace

class TestPushPayment : public QObject
{
    Q_OBJECT
private slots:
    // The accident report is checked by what a push does to it, not by its own requests.
    void initTestCase() { ScreenRegistry::registerScreen(QStringLiteral("ReportDangerousViewController"), {}); }
    // Qt Test runs this before every data row, not once for a function, so each row starts from a
    // cleared store.
    void init() { AppRig::clearStore(); }

    void firstDecision_data();
    void firstDecision();
    void keptPayloadIsOfferedAfterLogin();
    void dispatch_data();
    void dispatch();
    void collisionPushReloadsTheListOnScreen();
    void navigationRequests();
    void naviTaskInBackgroundWaitsForTheUser();
    void localNotification();
    void pushToken();
    void paymentReport_data();
    void paymentReport();
    void foreignUrlsIgnored_data();
    void foreignUrlsIgnored();
    void pendingOrderIdSurvivesRestart();
    void shareSheet();
};

// Covers the choice made when a push arrives, before its type decides on a screen: drop it, keep
// it for after the login, ask, or act at once.
void TestPushPayment::firstDecision_data()
{
    QTest::addColumn<bool>("login");
    QTest::addColumn<int>("state");
    QTest::addColumn<QVariantMap>("push");
    QTest::addColumn<QString>("outcome"); // kept, dropped, alert:<text>, dispatched, nothing
    const QVariantMap sos = payload(31);
    QVariantMap chat = payload(7);
    // The same type 7 without this flag opens the message list; the flag makes the push do
    // nothing.
    chat.insert(QStringLiteral("isChatMessage"), 1);
    QTest::newRow("logged out, active") << false << int(Qt::ApplicationActive) << sos << "dropped";
    QTest::newRow("logged out, inactive") << false << int(Qt::ApplicationInactive) << sos << "kept";
    QTest::newRow("logged out, background") << false << int(Qt::ApplicationHidden) << sos << "kept";
    QTest::newRow("chat message") << true << int(Qt::ApplicationActive) << chat << "nothing";
    QTest::newRow("active, text alert") << true << int(Qt::ApplicationActive) << sos << "alert:您有一条新消息";
    // The alert may be a plain text or a map with a "body", and the type may come as text: here
    // "31" stands for 31.
    QTest::newRow("active, body alert") << true << int(Qt::ApplicationActive)
                                        << payload(QStringLiteral("31"), QVariantMap{{"body", QStringLiteral("救援进展")}}) << "alert:救援进展";
    // A missing alert text still asks the user, with an empty message. The outcome keeps its
    // "alert:" prefix so that the checks expect a question.
    QTest::newRow("active, no alert text") << true << int(Qt::ApplicationActive) << payload(31, QVariant()) << "alert:";
    QTest::newRow("background") << true << int(Qt::ApplicationHidden) << sos << "dispatched";
    // The push names R-77 while firstDecision() stores R-other as pending, so the acceptance
    // belongs to another request and is ignored.
    QTest::newRow("other relation 51") << true << int(Qt::ApplicationActive) << payload(51) << "nothing";
}

void TestPushPayment::firstDecision()
{
    QFETCH(bool, login);
    QFETCH(int, state);
    QFETCH(QVariantMap, push);
    QFETCH(QString, outcome);
    Rig rig;
    if (login) {
        QVERIFY(rig.loggedIn(Qt::ApplicationState(state)));
    } else {
        // The logged-out rows set the state by hand after the login page is up. The requests of
        // the start are then cleared, as the counts below are meant for the push alone.
        rig.launch();
        QTRY_VERIFY(rig.app->loginNavController());
        rig.app->applicationStateChanged(Qt::ApplicationState(state));
        rig.api.clearRequests();
    }
    // Stored before the delivery, because the shell compares an incoming navigation push with it.
    rig.route.setPending(QStringLiteral("R-other"));
    rig.push.deliverPayload(push);
    // Several outcomes are that nothing happens, which gives no event to wait for. The fixed wait
    // gives a late alert or request time to appear.
    QTest::qWait(100);

    // A kept push is held whole. In every other row nothing may remain, or it would be offered
    // again later.
    QCOMPARE(rig.app->remotePayload(), outcome == "kept" ? push : QVariantMap());
    AlertView *alert = rig.alert();
    QCOMPARE(alert != nullptr, outcome.startsWith("alert:"));
    // The unread count is asked just when the push is acted on, so it tells "dispatched" from
    // "kept", "dropped" and a question still open.
    QCOMPARE(rig.count("getNewMsgCount"), outcome == "dispatched" ? 1 : 0);
    QCOMPARE(rig.posted, QStringList());
    if (outcome == "dispatched")
        QVERIFY(ScreenRegistry::isScreen(rig.presentedScreen(), "SOSVehicleDetailViewController"));
    if (!alert)
        return;
    QCOMPARE(alert->title(), QStringLiteral("提示"));
    // Cuts off the six characters of "alert:": "alert:救援进展" leaves "救援进展", and the row without a
    // text leaves an empty message.
    QCOMPARE(alert->message(), outcome.mid(6));
    QCOMPARE(alert->numberOfButtons(), 2);
    QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("稍后查看"));
    QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("现在查看"));
    // "稍后查看" drops it: not even the unread count is asked.
    alert->clickButtonAtIndex(0);
    QTest::qWait(100);
    QCOMPARE(rig.api.requests().size(), 0);
    QVERIFY(!rig.presentedScreen());
}

void TestPushPayment::keptPayloadIsOfferedAfterLogin()
{
    Rig rig;
    rig.launch();
    QTRY_VERIFY(rig.app->loginNavController());
    rig.app->applicationStateChanged(Qt::ApplicationHidden);
    rig.push.deliverPayload(payload(7));
    const QVariantMap newer = payload(31, QVariantMap{{"body", QStringLiteral("救援车已派出")}});
    // There is room for one kept push, and the later one replaces the earlier: type 31 stays and
    // the type 7 before it is gone.
    rig.push.deliverPayload(newer);
    QCOMPARE(rig.app->remotePayload(), newer);

    // Active again before the login, so the kept push leads to a question. In the background it
    // would be acted on at once.
    rig.app->applicationStateChanged(Qt::ApplicationActive);
    rig.app->doLoginWith(QStringLiteral("wanglei88"), QStringLiteral("pw"), false);
    QTRY_VERIFY(rig.alert());
    QCOMPARE(rig.alert()->message(), QStringLiteral("救援车已派出"));
    // Emptied when the question appears, not when it is answered, so the same push is not offered
    // twice.
    QVERIFY(rig.app->remotePayload().isEmpty());
    // The chosen screen is presented over the home stack, so the button waits until that stack has
    // replaced the login page.
    QTRY_COMPARE(rig.app->window()->rootViewController(), rig.app->homeNavController());
    rig.alert()->clickButtonAtIndex(1);
    QTRY_VERIFY(rig.presentedScreen());
    QVERIFY(ScreenRegistry::isScreen(rig.presentedScreen(), "SOSVehicleDetailViewController"));
    QCOMPARE(rig.presentedScreen()->property("sosDataType").toInt(), 1);
}

// Each row gives a push type and the screen already on show. A suitable screen in view is not
// opened a second time: it is left alone or told by a notification, and with no such screen a new
// one is presented.
void TestPushPayment::dispatch_data()
{
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("opened");   // screen presented, "" none
    QTest::addColumn<QString>("property"); // name=value on the opened screen
    QTest::addColumn<QString>("posted");
    QTest::addColumn<QString>("navi");     // navigation task answered
    QTest::newRow("7") << QVariant(7) << "" << "MessageViewController" << "" << "" << "";
    QTest::newRow("7, centre visible") << QVariant(7) << "MessageCategoryViewController" << "" << "" << "" << "";
    QTest::newRow("7, list visible") << QVariant(7) << "MessageViewController" << "" << "" << "" << "";
    QTest::newRow("31") << QVariant(31) << "" << "SOSVehicleDetailViewController" << "sosDataType=1" << "" << "";
    // The list in view is told by a notification instead of being covered. The next row has the
    // tracking screen in view, which gets neither a notification nor a second screen.
    QTest::newRow("31, org list visible") << QVariant(31) << "SOSOrgListViewController" << "" << "" << QString(NotificationName::sos_rescue_sucess) << "";
    QTest::newRow("31, tracking visible") << QVariant(31) << "SOSVehicleDetailViewController" << "" << "" << "" << "";
    // A type sent as text works like the number, and the opened screen gets sosDataType 2, where
    // type 31 gives 1.
    QTest::newRow("32 text") << QVariant("32") << "" << "SOSVehicleDetailViewController" << "sosDataType=2" << "" << "";
    QTest::newRow("32, report visible") << QVariant(32) << "ReportDangerousViewController" << "" << "" << QString(NotificationName::sos_risk_sucess) << "";
    QTest::newRow("other") << QVariant(12) << "" << "MessageCategoryViewController" << "" << "" << "";
    // A push without a type is treated like an unknown one such as 12 and leads to the message
    // categories.
    QTest::newRow("no type") << QVariant() << "" << "MessageCategoryViewController" << "" << "" << "";
    QTest::newRow("other, centre visible") << QVariant(12) << "MessageCategoryViewController" << "" << "" << "" << "";
    QTest::newRow("50, own user") << QVariant(50) << "" << "" << "" << "" << "R-77";
    // The empty last column does two jobs: it makes dispatch() address the task to someone else,
    // and it expects no task to be answered.
    QTest::newRow("50, other user") << QVariant(50) << "" << "" << "" << "" << "";
}

void TestPushPayment::dispatch()
{
    QFETCH(QVariant, type);
    QFETCH(QString, visible);
    QFETCH(QString, opened);
    QFETCH(QString, property);
    QFETCH(QString, posted);
    QFETCH(QString, navi);
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationHidden));
    if (!visible.isEmpty())
        rig.show(visible);
    QVariantMap push = payload(type);
    // Type 50 alone depends on its receiver: the task is answered when "recvUserId" is the
    // logged-in user and ignored otherwise.
    if (type == QVariant(50))
        push.insert(QStringLiteral("recvUserId"), navi.isEmpty() ? QStringLiteral("someone-else") : rig.app->userData()->userId());
    // Called directly, past the decision that firstDecision() covers, so the row tests what the
    // type does and not whether the user is asked.
    rig.app->processRemoteMessage(push);

    QVERIFY(rig.api.waitForRequests(1));
    QTest::qWait(50);
    // The count is refreshed once for every type, even for a navigation task meant for another
    // user.
    QCOMPARE(rig.count("getNewMsgCount"), 1);
    // Besides the unread count, only a message list on screen asks for its own first page, a
    // tracking screen for the vehicle's position and the rescue list for its page and status.
    int others = 0;
    // A list of allowed commands rather than expected counts, since which of them are sent depends
    // on the screens in the row. Any other command raises the counter, and the test wants 0.
    const QStringList expected{"getNewMsgCount", "msgListPage", "respondNavigateTaskStart", "navigateTaskPosition",
                               "resuceDynamicInfo", "resuceOrgList", "vehicleRescueDetail"};
    for (const RecordedRequest &r : rig.api.requests())
        others += !expected.contains(r.cmd());
    QCOMPARE(others, 0);
    ViewController *screen = rig.presentedScreen();
    QCOMPARE(VelmorTest::screenNameOf(screen), opened);
    auto *list = qobject_cast<MessageViewController *>(screen);
    // Checked in both directions: the list must open for its row and must not turn up in the
    // others.
    QCOMPARE(list != nullptr, opened == QLatin1String("MessageViewController"));
    if (list) {
        QCOMPARE(list->title(), QStringLiteral("车辆碰撞提醒"));
        QCOMPARE(list->msgType(), QStringLiteral("7"));
    }
    // Splits "sosDataType=1" at the equals sign into the property name and its value. The value is
    // compared as text, so the number 1 matches "1".
    if (!property.isEmpty())
        QCOMPARE(screen->property(property.section('=', 0, 0).toLatin1()).toString(), property.section('=', 1));
    if (screen) {
        // Once shown, the screen has its back button, which closes it.
        QTRY_VERIFY(screen->leftBarButtonItem());
        // Closing must bring the home stack back into view, or the user would be stuck on the
        // presented one.
        screen->leftBarItemClick();
        QTRY_VERIFY(!rig.presentedScreen());
    }
    QCOMPARE(rig.posted.isEmpty() ? QString() : rig.posted.first(), posted);
    // The notification carries the "msg" text of the push, not its alert text.
    if (!posted.isEmpty())
        QCOMPARE(rig.postedObjects.first().toString(), QStringLiteral("救援车已出发"));
    // None of these types may change the pending route request, not even a navigation task. Types
    // 51 and 52, tested in navigationRequests(), do.
    QVERIFY(rig.route.untouched());
    QTRY_COMPARE(rig.answeredTasks(), navi);
}

// A collision push while a message list is on screen refreshes the counts and that list, from its
// first page, and opens nothing.
void TestPushPayment::collisionPushReloadsTheListOnScreen()
{
    Rig rig;
    // Set before the list is opened, because the list asks for its first page as soon as it is
    // shown.
    rig.api.replyForCmd(QStringLiteral("msgListPage"), QStringLiteral("replies/MsgListPage.json"));
    QVERIFY(rig.loggedIn(Qt::ApplicationHidden));
    rig.app->homeNavController()->pushViewController(
        ScreenRegistry::create(QStringLiteral("MessageViewController"),
                               {{QStringLiteral("msgType"), QStringLiteral("7")}, {QStringLiteral("title"), QStringLiteral("车辆碰撞提醒")}}),
        false);
    auto *list = qobject_cast<BaseTableViewController *>(rig.app->homeNavController()->topViewController());
    QVERIFY(list);
    QTRY_COMPARE(rig.count("msgListPage"), 1);
    // The first load has to end before the requests are cleared. Otherwise its own request could
    // be taken for the reload that the push causes.
    QTRY_VERIFY(!list->isLoading());
    rig.api.clearRequests();

    rig.app->processRemoteMessage(payload(7));
    QTRY_COMPARE(rig.count("msgListPage"), 1);
    QTRY_COMPARE(rig.count("getNewMsgCount"), 1);
    for (const RecordedRequest &r : rig.api.requestsForCmd(QStringLiteral("msgListPage"))) {
        // The reload keeps the list's own type and starts again at page 0, the first page.
        QCOMPARE(r.params().value("msgType").toString(), QStringLiteral("7"));
        QCOMPARE(r.params().value("pageNo").toInt(), 0);
    }
    QVERIFY(!rig.presentedScreen());
    QCOMPARE(rig.app->homeNavController()->topViewController(), list);
}

// One rig goes through the whole life of a route request, so the order of the parts matters: each
// starts from the screens and the pending request the one before left.
void TestPushPayment::navigationRequests()
{
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    rig.route.setPending(QStringLiteral("R-77"));

    // Accepted while in use: status stored, then the question.
    rig.push.deliverPayload(payload(51));
    // Read without waiting: the notification is posted while the push is being delivered. Its
    // object is the task id, which tells listeners which request was accepted.
    QCOMPARE(rig.posted.first(), QString(NotificationName::MESSAGE_TYPE_NAVI_ACCEPT_NOTIFATION));
    QCOMPARE(rig.postedObjects.first().toString(), QStringLiteral("R-77"));
    QCOMPARE(NavigationRequestStore::getRequest().value(QStringLiteral("status")), QVariant(1));
    QTRY_VERIFY(rig.alert());
    AlertView *alert = rig.alert();
    QCOMPARE(alert->title(), QStringLiteral("摇摇导航"));
    QCOMPARE(alert->message(), QStringLiteral("对方已开启位置导航，现在查看？"));
    QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("稍后查看"));
    QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("立即查看"));
    alert->clickButtonAtIndex(1);
    // The guidance is pushed on the home stack, unlike the rescue screens, which are presented
    // over it.
    QTRY_VERIFY(ScreenRegistry::isScreen(rig.app->homeNavController()->topViewController(), "RouteGuideViewController"));
    auto *guide = qobject_cast<RouteGuideViewController *>(rig.app->homeNavController()->topViewController());
    QVERIFY(guide);
    QCOMPARE(guide->taskId(), QStringLiteral("R-77"));
    QCOMPARE(guide->status(), 1);
    // The guidance takes its task and status from the stored request, so opening it needs no
    // request, and a navigation push does not refresh the unread count either.
    QCOMPARE(rig.api.requests().size(), 0);

    // Route guidance on screen: it hears the closed push itself and ends; the shell asks nothing.
    rig.posted.clear();
    rig.push.deliverPayload(payload(52));
    // The filter leaves out the toast entries that the observer adds after each name, so one match
    // means one notification.
    QCOMPARE(rig.posted.filter("NOTIFATION").size(), 1);
    QCOMPARE(guide->status(), 2);
    QVERIFY(NavigationRequestStore::isRequestEmpty());
    QTRY_VERIFY(rig.alert());
    QCOMPARE(rig.alert()->title(), QStringLiteral("对方已关闭导航！"));
    // Answers the message and then takes the guidance away, so that in the next part the shell
    // alone has to deal with a closed request.
    rig.alert()->clickButtonAtIndex(0);

    // Closed for another request: nothing; for the pending one: deleted.
    rig.app->homeNavController()->popViewController(false);
    rig.route.setPending(QStringLiteral("R-77"));
    rig.posted.clear();
    // The same push with R-1 in place of R-77. It must leave the pending request as it was, which
    // is checked before the matching push deletes it.
    QVariantMap other = payload(52);
    other.insert(QStringLiteral("relationId"), QStringLiteral("R-1"));
    rig.push.deliverPayload(other);
    QVERIFY(rig.posted.isEmpty());
    QVERIFY(rig.route.untouched());
    rig.push.deliverPayload(payload(52));
    QVERIFY(NavigationRequestStore::isRequestEmpty());
    QCOMPARE(rig.posted.first(), QString(NotificationName::MESSAGE_TYPE_NAVI_CLOSED_NOTIFATION));

    // Accepted while not in use opens the guidance at once, filled from the store.
    rig.route.setPending(QStringLiteral("R-77"));
    // The state decides: the same acceptance that led to a question in active use now goes
    // straight to the guidance, with no alert to answer.
    rig.app->applicationStateChanged(Qt::ApplicationHidden);
    rig.push.deliverPayload(payload(51));
    guide = qobject_cast<RouteGuideViewController *>(rig.app->homeNavController()->topViewController());
    QVERIFY(guide);
    QCOMPARE(guide->taskId(), QStringLiteral("R-77"));
}

// A navigation task is the exception among background pushes: it is set aside and not acted on,
// because answering it takes the user's consent.
void TestPushPayment::naviTaskInBackgroundWaitsForTheUser()
{
    Rig rig;
    QVERIFY(rig.loggedIn(Qt::ApplicationHidden));
    QVariantMap task = payload(50);
    task.insert(QStringLiteral("recvUserId"), rig.app->userData()->userId());
    rig.push.deliverPayload(task);
    QTest::qWait(50);
    QVERIFY(rig.answeredTasks().isEmpty());
    // The whole payload is set aside, since the receiver and the task id are needed once the user
    // comes back.
    QCOMPARE(rig.app->deferredNaviTask(), task);

    rig.app->applicationStateChanged(Qt::ApplicationActive);
    QTRY_VERIFY(rig.alert());
    // Coming back to the app only asks the question. The task is answered by the second button,
    // after which nothing stays deferred.
    QVERIFY(rig.answeredTasks().isEmpty());
    rig.alert()->clickButtonAtIndex(1);
    QTRY_COMPARE(rig.answeredTasks(), QStringLiteral("R-77"));
    QVERIFY(rig.app->deferredNaviTask().isEmpty());
}

void TestPushPayment::localNotification()
{
    LocalNotificationScheduler scheduler;
    LocalNotificationScheduler::setInstance(&scheduler);
    // Takes the local scheduler out again even when a check returns early. It is declared between
    // the scheduler and the rig, so the app goes first, then the registration, then the scheduler
    // itself.
    const auto restore = qScopeGuard([] { LocalNotificationScheduler::setInstance(nullptr); });
    Rig rig;
    rig.launch();
    QTRY_VERIFY(rig.app->loginNavController());
    LocalNotification reminder;
    reminder.alertBody = QStringLiteral("停车提醒");

    // Logged out: only the badge.
    scheduler.setApplicationIconBadgeNumber(3);
    scheduler.schedule(reminder);
    QTRY_COMPARE(scheduler.applicationIconBadgeNumber(), 0);
    QTest::qWait(50);
    QVERIFY(!rig.alert());

    // The logged-out app is dropped and loggedIn() starts another one on the same rig.
    rig.app.reset();
    QVERIFY(rig.loggedIn(Qt::ApplicationActive));
    // The parking timer on screen: nothing more.
    rig.show("ParkingMeterViewController");
    scheduler.setApplicationIconBadgeNumber(2);
    scheduler.schedule(reminder);
    QTRY_COMPARE(scheduler.applicationIconBadgeNumber(), 0);
    QTest::qWait(50);
    QVERIFY(!rig.alert());

    // Leaves the parking timer, which kept the last reminder silent. The same reminder now has to
    // ask.
    rig.app->homeNavController()->popViewController(false);
    scheduler.schedule(reminder);
    QTRY_VERIFY(rig.alert());
    AlertView *alert = rig.alert();
    QCOMPARE(alert->title(), QStringLiteral("提示"));
    // The question has its own fixed text; the reminder's alertBody is not shown here.
    QCOMPARE(alert->message(), QStringLiteral("您的停车时间快要到了，是否查看？"));
    QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("稍后查看"));
    QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("现在查看"));
    alert->clickButtonAtIndex(1);
    QTRY_VERIFY(ScreenRegistry::isScreen(rig.app->homeNavController()->topViewController(), "ParkingMeterViewController"));
}

void TestPushPayment::pushToken()
{
    Rig rig;
    // Has to be in place before the app starts, because the app takes the token from the push
    // service on its way to the home stack.
    rig.push.token = QByteArray::fromHex("0a1b2c3d4e5f60718293a4b5");
    QVERIFY(rig.loggedIn(Qt::ApplicationInactive));
    // The bytes are kept as lower-case hex in groups of eight digits: twelve bytes give 24 digits
    // and so three groups with single spaces between.
    QCOMPARE(rig.app->devicetoken(), QStringLiteral("0a1b2c3d 4e5f6071 8293a4b5"));
}

// Each row gives the wallet's status and what must follow from it: the "payment" value reported,
// the notifications with the toasts then up, and the toasts left at the end.
void TestPushPayment::paymentReport_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("reportFails");
    QTest::addColumn<QString>("payment"); // "" left out of the report
    QTest::addColumn<QStringList>("outcome"); // notifications, each with the toasts up when it was posted
    QTest::addColumn<QStringList>("toasts");
    // The two lists differ in order as well as in name. On success the toast is already up when
    // the notification is posted; on failure the notification goes first, so its toast entry is
    // empty.
    const QStringList paid{QString(NotificationName::paysuccess), "toasts:支付成功"};
    const QStringList notPaid{QString(NotificationName::refreshOrderId), "toasts:"};
    const QStringList network{"网络不给力，请稍后再试。"};
    QTest::newRow("9000") << "9000" << false << "1" << paid << QStringList{"支付成功"};
    QTest::newRow("6001") << "6001" << false << "3" << notPaid << QStringList{"支付失败"};
    // This status settles nothing. It is still reported, but without a "payment" value, and
    // neither a toast nor a notification follows.
    QTest::newRow("8000, still processing") << "8000" << false << "" << QStringList() << QStringList();
    QTest::newRow("4000") << "4000" << false << "" << QStringList() << QStringList();
    // A report the server never recorded changes nothing but the error toast.
    QTest::newRow("9000, report fails") << "9000" << true << "1" << QStringList() << network;
    QTest::newRow("6001, report fails") << "6001" << true << "3" << QStringList() << network;
}

void TestPushPayment::paymentReport()
{
    QFETCH(QString, status);
    QFETCH(bool, reportFails);
    QFETCH(QString, payment);
    QFETCH(QStringList, outcome);
    QFETCH(QStringList, toasts);
    Rig rig;
    // Replaces the rig's default answer with a closed connection, before any payment report is
    // sent.
    if (reportFails)
        rig.api.replyForCmd(QStringLiteral("appUpdateOrderPayment"), FakeReply::close());
    rig.launch();
    QTRY_VERIFY(rig.app->loginNavController());
    // Lets the requests of the start come in before they are cleared, so that the first one
    // recorded afterwards is the payment report.
    QTest::qWait(50);
    rig.api.clearRequests();
    // Set before the link arrives, because the report names the order from here and not from the
    // link.
    rig.app->setOrderId(QStringLiteral("OD20240305001"));
    rig.payment.walletStatus = status;

    QUrl back(QStringLiteral("korvane://safepay/?resultStatus=%1").arg(status));
    QVERIFY(rig.app->applicationOpenURL(back, AppDelegate::paymentLayerSource()));
    // The link reaches the payment layer once and unchanged.
    QCOMPARE(rig.payment.returnUrls, QList<QUrl>{back});
    QVERIFY(rig.api.waitForRequests(1));
    const RecordedRequest &report = rig.api.requests().first();
    QCOMPARE(report.cmd(), QStringLiteral("appUpdateOrderPayment"));
    QCOMPARE(report.params().value("orderId").toString(), QStringLiteral("OD20240305001"));
    // Checks the key apart from its value, since a missing value and an empty one both read as "".
    QCOMPARE(report.params().contains("payment"), !payment.isEmpty());
    QCOMPARE(report.params().value("payment").toString(), payment);
    // The connection is released once the report is answered or has failed. The results below are
    // not final until then.
    QTRY_VERIFY(!rig.app->payConn());
    QTest::qWait(50);
    QCOMPARE(rig.app->statusCode(), status);
    QCOMPARE(rig.posted, outcome);
    QCOMPARE(rig.toasts(), toasts);
    // The order stays pending until the server has a report that settles it.
    QCOMPARE(rig.app->OrderId(), reportFails || payment.isEmpty() ? QStringLiteral("OD20240305001") : QString());
}

// Starts from a valid payment link and changes one part at a time, so each refused row shows that
// this part alone is enough to refuse the link.
void TestPushPayment::foreignUrlsIgnored_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("taken"); // 0 none, 1 payment return, 2 authorisation
    const QString ours = AppDelegate::paymentLayerSource();
    QTest::newRow("payment return") << "korvane://safepay/?resultStatus=9000" << ours << 1;
    // The same scheme and source with another host goes to the authorisation side, which sends no
    // payment report.
    QTest::newRow("authorisation") << "korvane://platformapi/startapp" << ours << 2;
    QTest::newRow("other host") << "korvane://elsewhere/?resultStatus=9000" << ours << 0;
    QTest::newRow("other scheme") << "https://safepay/?resultStatus=9000" << ours << 0;
    QTest::newRow("other source") << "korvane://safepay/?resultStatus=9000" << "com.example.other" << 0;
    QTest::newRow("no source") << "korvane://safepay/?resultStatus=9000" << "" << 0;
}

void TestPushPayment::foreignUrlsIgnored()
{
    QFETCH(QString, url);
    QFETCH(QString, source);
    QFETCH(int, taken);
    Rig rig;
    rig.launch();
    QTest::qWait(50);
    rig.api.clearRequests();
    // The call answers true for every row, including ignored links, so its result cannot tell
    // whether a link was taken. The checks below look at the payment layer and the requests.
    QVERIFY(rig.app->applicationOpenURL(QUrl(url), source));
    QCOMPARE(rig.payment.returnUrls.size(), taken == 1 ? 1 : 0);
    QCOMPARE(rig.payment.authUrls.size(), taken == 2 ? 1 : 0);
    // The expected count is 0 for most rows and would match at once. The wait gives a wrongly sent
    // report time to show.
    QTest::qWait(100);
    QTRY_COMPARE(rig.count("appUpdateOrderPayment"), taken == 1 ? 1 : 0);
    if (taken != 1)
        QVERIFY(rig.posted.isEmpty());
}

void TestPushPayment::pendingOrderIdSurvivesRestart()
{
    {
        // The inner block destroys the first delegate before the second exists, so the id can only
        // come from what was stored. Neither delegate is launched, so it must be readable without
        // that.
        AppDelegate first;
        first.setOrderId(QStringLiteral("OD-42"));
    }
    AppDelegate second;
    QCOMPARE(second.OrderId(), QStringLiteral("OD-42"));
}

void TestPushPayment::shareSheet()
{
    Rig rig;
    rig.launch();
    const QVariantList items{QStringLiteral("我的行程"), QUrl(QStringLiteral("http://127.0.0.1/track"))};
    rig.app->shareWithActivityItems(items);
    // One sheet with the items in the order given, and the link still a QUrl rather than text.
    QCOMPARE(rig.share.sheets, QList<QVariantList>{items});
}

VELMOR_TEST_MAIN(TestPushPayment)
#include "tst_push_payment.moc"
