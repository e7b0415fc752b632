/*
 * Tests a navigation task from its answer to its end: it is accepted, the sender's point is
 * fetched, a route is planned, guidance shows, and leaving the guidance closes the task. `Rig`
 * runs the app over a fake server and fake kits; a test logs in, answers a task or hands over two
 * points, and reads what the fakes recorded. The request bodies and the reader of the position
 * reply are also tested alone, without a `Rig`. Requests and kit calls arrive later, so the tests
 * wait for an expected state and use a fixed delay to show that nothing more follows. Accepted
 * tasks leave a mark in the preferences, which is why the store is cleared before each test.
 */
#include "AlertView.h"
#include "AnimateHud.h"
#include "AppDelegate.h"
#include "AppRig.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "AutoRotateViewController.h"
#include "CoordinateConverter.h"
#include "FakeKits.h"
#include "KVDLocationManager.h"
#include "KVDLocationNavigation.h"
#include "KZHttpRequestManager.h"
#include "MessageViewController.h"
#include "ModelMapper.h"
#include "NaviTaskMessages.h"
#include "NavigationController.h"
#include "RequestContext.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "TestMain.h"
#include "UserData.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// A screen that counts its appearances.
class CountingScreen : public ViewController
{
public:
    using ViewController::ViewController;
    // The base version is not called.
    void viewWillAppear(bool animated) override
    {
        Q_UNUSED(animated)
        ++appearances;
    }
    // Pushing a screen can raise this too, so a test compares it with a value taken earlier
    // instead of expecting a fixed number.
    int appearances = 0;
};

// Takes JSON values so that a coordinate can be sent as text or as a number; `Rig` sends a text
// latitude with a numeric longitude to cover both.
QJsonObject positionReply(const QJsonValue &latitude, const QJsonValue &longitude)
{
    const QJsonObject sender{{u"latitude"_s, latitude}, {u"longitude"_s, longitude}};
    return QJsonObject{{u"result"_s, 0},
                       {u"detail"_s, QJsonObject{{u"init"_s, QJsonObject{{u"sender"_s, sender}}}, {u"status"_s, 0}}}};
}

// Has to match the numbers in the reply set up by `Rig`, because the expected destination is
// worked out from this constant.
const GeoCoordinate kSenderGcj(39.915, 116.404);
// Far from the sender's point, so a route planned with its two ends swapped would fail.
const GeoCoordinate kPhone(30.25, 120.16);

struct Rig : AppRig
{
    FakeHandoff handoff;
    // One entry for each completion call, in order, so a completion called twice would show.
    QList<bool> results;

    Rig()
    {
        // Default answers in which each step succeeds. A test replaces one by setting another
        // reply for the same command before it answers the task.
        api.replyForCmd(u"respondNavigateTaskStart"_s, FakeReply::json(QJsonObject{{u"result"_s, 0}}));
        api.replyForCmd(u"navigateTaskPosition"_s, FakeReply::json(positionReply(u"39.915"_s, 116.404)));
        api.replyForCmd(u"closeNavigateTask"_s, FakeReply::json(QJsonObject{{u"result"_s, 0}}));
    }

    // Members of `Rig` are destroyed before those of its base, so without this the app would
    // outlive `handoff` and `results`, which it may still reach through the fake and the recorder.
    ~Rig() { app.reset(); }

    // Hides the base function of the same name. The qualified call is needed, as the name alone
    // would look up this one.
    bool loggedIn() { return AppRig::loggedIn(Qt::ApplicationHidden); }
    // The phone's position, through the launch watcher.
    bool locate(const GeoCoordinate &at)
    {
        // The position goes through the reverse geocoder, and a lookup without a placemark calls
        // nothing, so a city has to be ready before the fix is sent.
        Placemark city;
        city.locality = u"杭州市"_s;
        geocoder.places = {city};
        position.sendPosition(at.latitude, at.longitude);
        // Waits until the app has stored the position. A test that answers a task sooner would
        // plan from (0, 0).
        return QTest::qWaitFor([&] { return app->lastPhoneLocation() == at; }, 5000);
    }
    AppWindow *window() const { return app->window(); }
    // Repeats are kept, so a task closed twice appears twice.
    QStringList closedTasks() const
    {
        QStringList ids;
        for (const RecordedRequest &r : api.requestsForCmd(u"closeNavigateTask"_s))
            ids << r.params().value(u"taskId"_s).toString();
        return ids;
    }
    // The returned function points to this `Rig` and must not be called after it is gone.
    KVDLocationNavigation::Completion recorder()
    {
        return [this](bool ok) { results << ok; };
    }
    // Answers the task and waits for its guidance.
    bool answered(const QString &taskId)
    {
        // Counts from what is already recorded, so it works for later answers too: with one "show"
        // in the list it waits for the second. False after five seconds without it.
        const int shown = int(navi.calls.count(u"show"_s));
        KVDLocationNavigation::tryNaviCompete(taskId, recorder());
        return QTest::qWaitFor([&] { return navi.calls.count(u"show"_s) == shown + 1; }, 5000);
    }
    // True while the guidance has replaced the root; otherwise the root is the home navigation
    // controller.
    bool rootIsRotating() const { return qobject_cast<AutoRotateViewController *>(window()->rootViewController()); }
};

} // namespace

class TestNaviTasks : public QObject
{
    Q_OBJECT
private slots:
    // Several tests answer T1. A mark left by one would keep the next from sending its acceptance.
    void init() { AppRig::clearStore(); }

    void messageBodies_data();
    void messageBodies();
    void positionReader_data();
    void positionReader();

    void answerNavigatesAndClosesOnExit();
    void sameTaskAgain();
    void lateExitClosesItsOwnTask();
    void refusedAcceptanceIsSentAgain();
    void planningOutcomes_data();
    void planningOutcomes();
    void plainHandOffClosesNothing();
    void refusals_data();
    void refusals();
    void servicesRetriedAfterFailure();
    void pushAndMessageRowReachThePlanning();
};

// The row names also choose the message to build in `messageBodies`; a name not listed there falls
// into the start-task branch.
void TestNaviTasks::messageBodies_data()
{
    QTest::addColumn<QString>("vehicleId"); // of the receiver; "-" for none
    QTest::addColumn<QString>("expected");
    QTest::newRow("startVehicleNavigateTask") << u"V3"_s
        << uR"({"cmd":"startVehicleNavigateTask","params":{"appName":"VelmorApp","address":"北京市东城区天安门",
               "sender":{"latitude":"39.915000","longitude":"116.404000","userId":"U1","vehicleType":"1"},
               "receiver":{"userId":"U7","vehicleId":"V3","vehicleType":"1"}}})"_s;
    // Without vehicles the sender's type becomes "-1" and the receiver's `vehicleId` is left out
    // entirely, while the receiver's type stays "1".
    QTest::newRow("startVehicleNavigateTask, no vehicles") << u"-"_s
        << uR"({"cmd":"startVehicleNavigateTask","params":{"appName":"VelmorApp","address":"北京市东城区天安门",
               "sender":{"latitude":"39.915000","longitude":"116.404000","userId":"U1","vehicleType":"-1"},
               "receiver":{"userId":"U7","vehicleType":"1"}}})"_s;
    QTest::newRow("respondNavigateTaskStart") << u""_s
        << uR"({"cmd":"respondNavigateTaskStart","params":{"taskId":"T1","appName":"VelmorApp","userId":"U1","apply":"1"}})"_s;
    QTest::newRow("navigateTaskPosition") << u""_s
        << uR"({"cmd":"navigateTaskPosition","params":{"taskId":"T1","appName":"VelmorApp","userId":"U1"}})"_s;
    QTest::newRow("closeNavigateTask") << u""_s
        << uR"({"cmd":"closeNavigateTask","params":{"taskId":"T1","appName":"VelmorApp","userId":"U1","closeType":"0"}})"_s;
}

// Posts the message and compares what reached the server, so anything added on the way out is
// checked as well.
void TestNaviTasks::messageBodies()
{
    QFETCH(QString, vehicleId);
    QFETCH(QString, expected);
    FakeApiServer api;
    api.useAsApi();
    RequestContextValues values;
    values.userId = u"U1"_s;
    values.appName = u"VelmorApp"_s;
    values.password = u"secret"_s; // a session's credential never rides along
    ValueRequestContext context(values);
    // Has to be in place while the message is built and posted: the expected user id and app name
    // come from this context.
    RequestContext::Scope scope(context);
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QJsonObject message;
    if (tag == "respondNavigateTaskStart"_L1) {
        message = NaviTaskMessages::respondNavigateTaskStart(u"T1"_s);
    } else if (tag == "navigateTaskPosition"_L1) {
        message = NaviTaskMessages::navigateTaskPosition(u"T1"_s);
    } else if (tag == "closeNavigateTask"_L1) {
        message = NaviTaskMessages::closeNavigateTask(u"T1"_s);
    } else {
        NaviTaskMessages::StartTask task;
        task.senderLatitude = u"39.915000"_s;
        task.senderLongitude = u"116.404000"_s;
        // "-" stands for no vehicle on either side: the sender's flag is false and the receiver's
        // id stays unset.
        task.senderHasVehicle = vehicleId != "-"_L1;
        task.receiverUserId = u"U7"_s;
        if (vehicleId != "-"_L1)
            task.receiverVehicleId = vehicleId;
        task.address = u"北京市东城区天安门"_s;
        message = NaviTaskMessages::startVehicleNavigateTask(task);
    }
    KZHttpRequestManager::POSTWithParametersSuccessHandlerFailHandler(message, {}, {});
    QVERIFY(api.waitForRequests(1));
    const QJsonObject sent = api.requests().first().envelope;
    // Compared as parsed objects, so key order and line breaks do not matter, but an extra key
    // such as a credential fails.
    QCOMPARE(sent, QJsonDocument::fromJson(expected.toUtf8()).object());
}

void TestNaviTasks::positionReader_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("read"); // "init|receiver|sender|status", "-" for none
    QTest::newRow("numbers") << uR"({"result":0,"detail":{"init":{"sender":{"latitude":39.9,"longitude":116.4}},
        "current":{"receiver":{"latitude":30.2,"longitude":120.1},"sender":{"latitude":39.8,"longitude":116.3}},"status":1}})"_s
                             << u"39.9,116.4|30.2,120.1|39.8,116.3|1"_s;
    // Coordinates and status sent as text have to read the same as numbers. The missing current
    // sender gives "-", not a point at zero.
    QTest::newRow("texts, no current sender") << uR"({"result":0,"detail":{"init":{"sender":{"latitude":"39.9","longitude":"116.4"}},
        "current":{"receiver":{"latitude":"30.2","longitude":"120.1"}},"status":"2"}})"_s
                                             << u"39.9,116.4|30.2,120.1|-|2"_s;
    // A latitude without a usable longitude is no point at all, and "done" gives no status instead
    // of 0.
    QTest::newRow("half a point, unreadable status") << uR"({"result":0,"detail":{"init":{"sender":{"latitude":"39.9","longitude":""}},
        "status":"done"}})"_s << u"-|-|-|-"_s;
}

void TestNaviTasks::positionReader()
{
    QFETCH(QString, reply);
    QFETCH(QString, read);
    const NavigateTaskPosition position =
        ModelMapper::fromJson<NavigateTaskPosition>(QJsonDocument::fromJson(reply.toUtf8()).object());
    // An absent point becomes "-", so the whole result can be compared as one line, for example
    // "39.9,116.4|30.2,120.1|-|2".
    auto text = [](const std::optional<GeoCoordinate> &c) {
        return c ? u"%1,%2"_s.arg(c->latitude).arg(c->longitude) : u"-"_s;
    };
    const NavigateTaskPositionDetail &d = position.detail;
    QCOMPARE(QStringList({text(d.initSender()), text(d.currentReceiver()), text(d.currentSender()),
                          d.status ? QString::number(*d.status) : u"-"_s})
                 .join(u'|'),
             read);
}

// Follows one task through its whole life and checks the requests, the window's root and the home
// stack at each stage.
void TestNaviTasks::answerNavigatesAndClosesOnExit()
{
    Rig rig;
    QVERIFY(rig.loggedIn());
    QVERIFY(rig.locate(kPhone));
    NavigationController *home = rig.app->homeNavController();
    // Two screens above the home root make a stack of three; the lower one shows whether the top
    // is popped on the way back.
    auto *below = new CountingScreen;
    auto *top = new CountingScreen;
    home->pushViewController(below, false);
    home->pushViewController(top, false);
    const QString userId = rig.app->userData()->userId();

    KVDLocationNavigation::tryNaviCompete(u"T1"_s, rig.recorder());
    // The id and the progress display are there as soon as the call returns, before any reply.
    QCOMPARE(rig.navigation.taskId(), u"T1"_s);
    QVERIFY(AnimateHud::HUDForView(rig.window()));
    QTRY_COMPARE(rig.navi.calls, QStringList({u"startServices"_s, u"plan"_s, u"show"_s}));
    QCOMPARE(rig.results, QList<bool>{true});
    QVERIFY(AnimateHud::allHUDsForView(rig.window()).isEmpty());
    QVERIFY(rig.navigation.startNaviServicesSuccess());
    QVERIFY(rig.navigation.beeingNaviServices());

    // The sender's point, GCJ-02 on the wire, goes to the kit as WGS-84; the phone's own
    // position as it came.
    QCOMPARE(rig.navi.plans.size(), 1);
    QCOMPARE(rig.navi.plans.first().first, kPhone);
    const GeoCoordinate destination = rig.navi.plans.first().second;
    QCOMPARE(destination, CoordinateConverter::gcj02ToWgs84(kSenderGcj));
    // Guards the line above: if the conversion returned its input, that comparison would pass
    // without proving anything.
    QVERIFY(destination != kSenderGcj);

    // The three parameters shared by both requests. The acceptance adds only `apply`, and whole
    // objects are compared, so nothing else may be sent.
    const QJsonObject task{{u"taskId"_s, u"T1"_s}, {u"appName"_s, RequestContext::current().appName()}, {u"userId"_s, userId}};
    QJsonObject accept = task;
    accept.insert(u"apply"_s, u"1"_s);
    // Guidance does not depend on the acceptance, so that request may still be on its way when
    // "show" is recorded.
    QTRY_COMPARE(rig.count(u"respondNavigateTaskStart"_s), 1);
    QCOMPARE(rig.api.requestsForCmd(u"respondNavigateTaskStart"_s).first().params(), accept);
    QCOMPARE(rig.api.requestsForCmd(u"navigateTaskPosition"_s).first().params(), task);
    // The mark is written only after the server has accepted with result 0, so it has to be
    // awaited.
    QTRY_VERIFY(AppSettings::instance().preferences().value(u"taskId_T1"_s).toBool());

    // The guidance may turn the window: the root is the all-orientation screen meanwhile.
    QVERIFY(rig.rootIsRotating());
    QCOMPARE(rig.window()->rootViewController()->supportedInterfaceOrientations(),
             Qt::PortraitOrientation | Qt::InvertedPortraitOrientation | Qt::LandscapeOrientation
                 | Qt::InvertedLandscapeOrientation);

    // Read while the guidance shows, so a later rise can only come from leaving it.
    const int belowSeen = below->appearances;
    rig.navi.leaveNavigation();
    QTRY_VERIFY(rig.window()->rootViewController() == home);
    QVERIFY(home->topViewController() == top);
    // Popping the top and pushing it back must leave the stack at its old size.
    QCOMPARE(home->viewControllers().size(), 3);
    QVERIFY(below->appearances > belowSeen); // the top was popped and pushed back
    QVERIFY(!rig.navigation.beeingNaviServices());
    QCOMPARE(rig.navigation.taskId(), QString());
    // The id is already cleared here, yet the request has to name T1.
    QTRY_COMPARE(rig.closedTasks(), QStringList{u"T1"_s});
    const RecordedRequest close = rig.api.requestsForCmd(u"closeNavigateTask"_s).first();
    QCOMPARE(close.params().value(u"closeType"_s).toString(), u"0"_s);
    for (const RecordedRequest &r : rig.api.requests())
        QVERIFY2(!r.envelope.contains(u"auth"_s), qPrintable(r.cmd()));
    // The first match ends the wait above; this delay would reveal a second close.
    QTest::qWait(50);
    QCOMPARE(rig.closedTasks(), QStringList{u"T1"_s});
}

// Answers one task twice while its guidance is still showing. It has to continue as the same task,
// with no second acceptance and no close in between.
void TestNaviTasks::sameTaskAgain()
{
    Rig rig;
    QVERIFY(rig.loggedIn());
    QVERIFY(rig.answered(u"T1"_s));
    // The second answer must not start before the mark is stored, or the acceptance would be sent
    // again.
    QTRY_VERIFY(AppSettings::instance().preferences().value(u"taskId_T1"_s).toBool());
    // From here the counts cover the second answer alone. `results` is not cleared and so ends
    // with two entries.
    rig.api.clearRequests();
    rig.navi.calls.clear();

    // Accepted once only; the guidance showing is left and the point fetched again.
    QVERIFY(rig.answered(u"T1"_s));
    // The old guidance is left before the new plan. "startServices" is absent because the services
    // are already running.
    QCOMPARE(rig.navi.calls, QStringList({u"exit"_s, u"plan"_s, u"show"_s}));
    QCOMPARE(rig.count(u"respondNavigateTaskStart"_s), 0);
    QCOMPARE(rig.count(u"navigateTaskPosition"_s), 1);
    QCOMPARE(rig.results, QList<bool>({true, true}));
    QVERIFY(rig.rootIsRotating());
    // The task goes on in the new guidance: the exit of the old one does not close it.
    QTest::qWait(50);
    QVERIFY(rig.closedTasks().isEmpty());
    QCOMPARE(rig.navigation.taskId(), u"T1"_s);

    // This exit has no new guidance behind it, so now the task is closed.
    rig.navi.leaveNavigation();
    QTRY_COMPARE(rig.closedTasks(), QStringList{u"T1"_s});
    QVERIFY(!rig.rootIsRotating());
}

// An exit has to close the task whose guidance ended, not the one `taskId` names at that moment.
void TestNaviTasks::lateExitClosesItsOwnTask()
{
    Rig rig;
    QVERIFY(rig.loggedIn());
    QVERIFY(rig.answered(u"T1"_s));
    // A second task while the first one's guidance shows: its exit is reported after `taskId`
    // names the new task.
    QVERIFY(rig.answered(u"T2"_s));
    // Only T1 is closed; the late exit must leave the id, the running state and the turned root of
    // T2 alone.
    QTRY_COMPARE(rig.closedTasks(), QStringList{u"T1"_s});
    QCOMPARE(rig.navigation.taskId(), u"T2"_s);
    QVERIFY(rig.navigation.beeingNaviServices());
    QVERIFY(rig.rootIsRotating());

    rig.navi.leaveNavigation();
    // T2 is added by its own exit, and T1 is not closed a second time.
    QTRY_COMPARE(rig.closedTasks(), QStringList({u"T1"_s, u"T2"_s}));
    QVERIFY(rig.window()->rootViewController() == rig.app->homeNavController());
}

void TestNaviTasks::refusedAcceptanceIsSentAgain()
{
    Rig rig;
    QVERIFY(rig.loggedIn());
    // Replaces the default reply; a result other than 0 is a refusal.
    rig.api.replyForCmd(u"respondNavigateTaskStart"_s, FakeReply::json(QJsonObject{{u"result"_s, 1}, {u"note"_s, u"忙"_s}}));
    // The refusal is not told and the navigation goes on.
    QVERIFY(rig.answered(u"T3"_s));
    QTRY_COMPARE(rig.count(u"respondNavigateTaskStart"_s), 1);
    QTest::qWait(50);
    // Checks for the key itself, as a stored false would also be wrong.
    QVERIFY(!AppSettings::instance().preferences().contains(u"taskId_T3"_s));
    QVERIFY(rig.toasts().isEmpty());

    rig.api.replyForCmd(u"respondNavigateTaskStart"_s, FakeReply::json(QJsonObject{{u"result"_s, 0}}));
    // With no mark stored, the same id sends its acceptance again. The requests were not cleared,
    // so the total becomes 2.
    QVERIFY(rig.answered(u"T3"_s));
    QTRY_VERIFY(AppSettings::instance().preferences().value(u"taskId_T3"_s).toBool());
    QCOMPARE(rig.count(u"respondNavigateTaskStart"_s), 2);
}

// A failed plan closes the task on the server, a cancelled one does not. Both clear the local id.
void TestNaviTasks::planningOutcomes_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("closed");
    QTest::newRow("failed") << u"failed"_s << QStringList{u"T4"_s};
    QTest::newRow("cancelled") << u"cancelled"_s << QStringList();
}

void TestNaviTasks::planningOutcomes()
{
    QFETCH(QString, outcome);
    QFETCH(QStringList, closed);
    Rig rig;
    QVERIFY(rig.loggedIn());
    rig.navi.planningOutcome = outcome;
    KVDLocationNavigation::tryNaviCompete(u"T4"_s, rig.recorder());
    // `tryNaviCompete` sets the id before it returns, so an empty one here means the task has
    // ended, not that it has yet to begin.
    QTRY_COMPARE(rig.navigation.taskId(), QString());
    QTest::qWait(50);
    QCOMPARE(rig.closedTasks(), closed);
    // True reports that the route was handed to the kit, not that planning succeeded.
    QCOMPARE(rig.results, QList<bool>{true});
    // No phone position yet: planned from (0, 0).
    QCOMPARE(rig.navi.plans.first().first, GeoCoordinate(0, 0));
    QVERIFY(!rig.navi.calls.contains(u"show"_s));
    QVERIFY(rig.window()->rootViewController() == rig.app->homeNavController());
    // Neither outcome is told to the user by a toast or an alert.
    QVERIFY(rig.toasts().isEmpty());
    QVERIFY(!VelmorTest::visibleAlert(rig.window()));
}

// Navigation between two given points has no task behind it, so leaving it sends no close request,
// though the root is swapped and restored as for a task.
void TestNaviTasks::plainHandOffClosesNothing()
{
    Rig rig;
    QVERIFY(rig.loggedIn());
    const GeoCoordinate from(30.1, 120.2), to(-95.0, 200.0); // passed on unchecked
    rig.navigation.mapNaviFromCoorNameFromCoorToNameToComplete(from, u"我的位置"_s, to, u"目的地"_s, rig.recorder());
    QTRY_VERIFY(rig.navi.calls.contains(u"show"_s));
    QCOMPARE(rig.results, QList<bool>{true});
    // Both points arrive unchanged; the conversion applied to a task's point does not happen on
    // this path.
    QCOMPARE(rig.navi.plans.first(), qMakePair(from, to));
    QVERIFY(rig.rootIsRotating());
    rig.navi.leaveNavigation();
    QTRY_VERIFY(rig.window()->rootViewController() == rig.app->homeNavController());
    QTest::qWait(50);
    QCOMPARE(rig.count(u"closeNavigateTask"_s), 0);
}

// An empty toast means none may appear. The first two rows stop before any request; the last two
// fail on the position reply, when the acceptance has gone out as well.
void TestNaviTasks::refusals_data()
{
    QTest::addColumn<QString>("taskId");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<QStringList>("sent");
    // In alphabetical order, because the recorded commands are sorted before the comparison.
    const QStringList answered{u"navigateTaskPosition"_s, u"respondNavigateTaskStart"_s};
    QTest::newRow("empty id") << u""_s << u""_s << u"很抱歉，数据有误，无法为您导航"_s << QStringList();
    QTest::newRow("location denied") << u"T5"_s << u"denied"_s << u""_s << QStringList();
    // The toast repeats the server's own note.
    QTest::newRow("position refused") << u"T5"_s << u"refused"_s << u"任务已结束"_s << answered;
    // Result 0 without a point is still a failure. The toast is the app's text, not the note 成功
    // from the reply.
    QTest::newRow("position unreadable") << u"T5"_s << u"noPoint"_s << u"数据协议错误"_s << answered;
}

void TestNaviTasks::refusals()
{
    QFETCH(QString, taskId);
    QFETCH(QString, situation);
    QFETCH(QString, toast);
    QFETCH(QStringList, sent);
    Rig rig;
    QVERIFY(rig.loggedIn());
    // Set after login, so only the answer to the task meets the changed status or reply.
    if (situation == "denied"_L1)
        rig.position.status = PositionSource::Denied;
    else if (situation == "refused"_L1)
        rig.api.replyForCmd(u"navigateTaskPosition"_s,
                            FakeReply::json(QJsonObject{{u"result"_s, 1}, {u"resultNote"_s, u"任务已结束"_s}}));
    else if (situation == "noPoint"_L1)
        rig.api.replyForCmd(u"navigateTaskPosition"_s,
                            FakeReply::json(QJsonObject{{u"result"_s, 0}, {u"resultNote"_s, u"成功"_s}}));

    KVDLocationNavigation::tryNaviCompete(taskId, rig.recorder());
    QTRY_COMPARE(rig.results, QList<bool>{false});
    if (toast.isEmpty())
        QVERIFY(rig.toasts().isEmpty());
    else
        QCOMPARE(rig.toasts(), QStringList{toast});
    AlertView *alert = VelmorTest::visibleAlert(rig.window());
    // A denied permission is explained by the alert alone; the other refusals use a toast and no
    // alert.
    QCOMPARE(alert != nullptr, situation == "denied"_L1);
    if (alert)
        QCOMPARE(alert->message(), KVDLocationManager::deniedMessage());
    QVERIFY(AnimateHud::allHUDsForView(rig.window()).isEmpty());
    // The completion may come before the acceptance request has been recorded, so wait before
    // collecting the commands.
    QTest::qWait(50);
    QStringList cmds;
    for (const RecordedRequest &r : rig.api.requests())
        cmds << r.cmd();
    // The two requests do not depend on each other's order, so the list is sorted to give a stable
    // comparison.
    cmds.sort();
    QCOMPARE(cmds, sent);
    QVERIFY(rig.navi.plans.isEmpty());
}

// A failed start of the kit's services must not be remembered, while a successful one must be.
void TestNaviTasks::servicesRetriedAfterFailure()
{
    Rig rig;
    QVERIFY(rig.loggedIn());
    const GeoCoordinate from(30.1, 120.2), to(30.3, 120.4);
    rig.navi.servicesStart = false;
    rig.navigation.mapNaviFromCoorNameFromCoorToNameToComplete(from, {}, to, {}, rig.recorder());
    QTRY_COMPARE(rig.results, QList<bool>{false});
    // The flag stays false, which lets the next call try again; nothing is planned without the
    // services.
    QVERIFY(!rig.navigation.startNaviServicesSuccess());
    QVERIFY(rig.navi.plans.isEmpty());

    rig.navi.servicesStart = true;
    rig.navigation.mapNaviFromCoorNameFromCoorToNameToComplete(from, {}, to, {}, rig.recorder());
    QTRY_VERIFY(rig.navi.calls.contains(u"show"_s));
    QCOMPARE(rig.results, QList<bool>({false, true}));
    rig.navi.leaveNavigation();
    QTRY_VERIFY(!rig.navigation.beeingNaviServices());

    // Started once in the run: not asked again.
    rig.navigation.mapNaviFromCoorNameFromCoorToNameToComplete(from, {}, to, {}, rig.recorder());
    QTRY_COMPARE(rig.navi.calls.count(u"show"_s), 2);
    // Two starts for three calls: the failed one and the successful one. The third call goes
    // straight to planning.
    QCOMPARE(rig.navi.calls.count(u"startServices"_s), 2);
}

// A task can arrive as a push or as a row in the message list; both have to lead to a planned
// route with the right task id.
void TestNaviTasks::pushAndMessageRowReachThePlanning()
{
    Rig rig;
    QVERIFY(rig.loggedIn());
    const QString me = rig.app->userData()->userId();
    auto push = [&](const QString &receiver, const QString &task) {
        // `relationId` carries the task id, and `recvUserId` has to be the logged-in user for the
        // push to be acted on.
        rig.app->processRemoteMessage(QVariantMap{{u"msgType"_s, 50}, {u"relationId"_s, task}, {u"recvUserId"_s, receiver},
                                                  {u"aps"_s, QVariantMap{{u"alert"_s, u"导航任务"_s}}}});
    };
    push(u"someone-else"_s, u"T6"_s);
    // Nothing is expected here, so there is no state to wait for, only time in which a wrong
    // request could appear.
    QTest::qWait(100);
    QCOMPARE(rig.count(u"navigateTaskPosition"_s), 0);

    push(me, u"T7"_s);
    QTRY_COMPARE(rig.navi.plans.size(), 1);
    QCOMPARE(rig.api.requestsForCmd(u"navigateTaskPosition"_s).first().params().value(u"taskId"_s).toString(), u"T7"_s);
    // Ends the first guidance, so the tapped row starts afresh instead of replacing a task that is
    // showing.
    rig.navi.leaveNavigation();
    QTRY_VERIFY(!rig.navigation.beeingNaviServices());

    // A tapped row of the navigation-task list.
    const QJsonArray list{QJsonObject{{u"recUid"_s, u"M1"_s}, {u"msgType"_s, 50}, {u"relationId"_s, u"T8"_s}}};
    rig.api.replyForCmd(u"msgListPage"_s, FakeReply::json(QJsonObject{{u"result"_s, 0}, {u"pageNo"_s, 0}, {u"pages"_s, 1},
                                                                    {u"detail"_s, QJsonObject{{u"msgList"_s, list}}}}));
    // The screen is given the message type as text, while the push and the list carry it as a
    // number. Declared after `rig`, it is destroyed before the app.
    std::unique_ptr<ViewController> made(ScreenRegistry::create(u"MessageViewController"_s, {{u"msgType"_s, u"50"_s}, {u"title"_s, u"摇摇导航"_s}}));
    auto *messages = qobject_cast<MessageViewController *>(made.get());
    QVERIFY(messages);
    messages->view();
    messages->model().reload();
    // The row has to be loaded before it can be tapped.
    QTRY_COMPARE(messages->mData().size(), 1);
    messages->tableViewDidSelectRowAtIndexPath(messages->tableView(), IndexPath(0, 0));
    QTRY_COMPARE(rig.navi.plans.size(), 2);
    // The last request, since the one for T7 is still recorded before it.
    QCOMPARE(rig.api.requestsForCmd(u"navigateTaskPosition"_s).last().params().value(u"taskId"_s).toString(), u"T8"_s);
}

VELMOR_TEST_MAIN(TestNaviTasks)
#include "tst_navi_tasks.moc"
