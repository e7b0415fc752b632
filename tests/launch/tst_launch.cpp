/*
 * Runs the application's launch, login and foreground logic against two loopback servers and faked
 * device parts, then checks what was sent, shown, posted and stored. A launch test builds a Rig,
 * which puts the fakes and default replies in place, scripts its own replies over them, optionally
 * saves an automatic login, and only then calls launch(). From there the event loop carries the
 * work: the init reply leads to the login, the login to the session requests and a change of root
 * screen, so the checks poll or wait. The stored login history, city file and preferences are
 * shared by the whole program, which is why they are cleared before each test. The last tests
 * check the splash picture and the screen registry without a launch.
 */
#include "Session.h"
#include "AlertView.h"
#include "AppDelegate.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "FakeApiServer.h"
#include "FakeClock.h"
#include "FakeDevices.h"
#include "FakeKits.h"
#include "FakeLocation.h"
#include "FakeNavigation.h"
#include "InteractionController.h"
#include "KZPath.h"
#include "NotificationNames.h"
#include "LoginViewController.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "ObjectStore.h"
#include "AnimateHud.h"
#include "PropertyList.h"
#include "PushService.h"
#include "ScreenRegistry.h"
#include "ScreenTestHelpers.h"
#include "SplashViewController.h"
#include "TestMain.h"
#include "TextField.h"
#include "Toast.h"
#include "UserData.h"
#include "UserLoginHis.h"
#include "ViolationCityCache.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLayout>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QUrlQuery>

namespace {

// Keeps the home screen's requests too, unlike sessionCmds(). The init failure test can use it
// because it expects nothing but init to be sent.
QStringList cmds(const FakeApiServer &server)
{
    QStringList out;
    for (const RecordedRequest &r : server.requests())
        out << r.cmd();
    return out;
}

// The requests of the session alone: the home screen's own requests, sent once it shows, and the
// vehicle chooser's list request, sent on the login's refresh, left out.
QList<RecordedRequest> sessionRequests(const FakeApiServer &server)
{
    // A request name newly added to the home screen has to be listed here as well, or it turns up
    // in the exact session sequences that the tests compare.
    static const QStringList home{"availableObjList", "firstPageData", "cmsCarouselFigureV1", "marqueeInfo", "getVehicleRest",
                                  "getWeatherAndWashIndex", "getLastVehicleExamV1", "vehicleFuelAna4day",
                                  "isSerContactOutOfDate", "clickStatistics", "cmsHomePage"};
    QList<RecordedRequest> out = server.requests();
    // Removal keeps the arrival order, so the tests can index the result: with init, signin,
    // syncPushId and getNewMsgCount sent, r[2] is the push sync.
    out.removeIf([](const RecordedRequest &r) { return home.contains(r.cmd()); });
    return out;
}

QStringList sessionCmds(const FakeApiServer &server)
{
    QStringList out;
    for (const RecordedRequest &r : sessionRequests(server))
        out << r.cmd();
    return out;
}

// Every outside part the launch touches, faked, and the two servers on loopback.
struct Rig
{
    FakeApiServer api;
    FakeApiServer violation;
    FakePushService push;
    FakePositionSource position;
    FakeReverseGeocoder geocoder;
    FakeAnalytics analytics;
    FakeShareKit share;
    FakeNavigationKit navi;
    FakeCredentialStore credentials;
    // Null until launch() runs. root(), alert() and loginScreen() dereference it without a check,
    // while toasts() accepts a null app.
    std::unique_ptr<AppDelegate> app;
    // Exit statuses handed to the quit handler. Recording them lets a test check that the program
    // would end, without ending the test process.
    QList<int> quits;
    // Parallel to postedObjects: entry i of both lists belongs to the same notification. Only the
    // names registered in the constructor are recorded.
    QStringList posted;
    QList<QVariant> postedObjects;
    // Identity under which the notifications are registered, and the context object for the signal
    // connection in violationCityList().
    QObject observer;

    // Sets up the routing and the default replies before any AppDelegate exists. A test replaces a
    // default by calling replyForCmd() again for the same command before the request is sent.
    Rig()
    {
        api.useAsApi();
        // The violation service has a server of its own, so its port is overridden separately and
        // its requests never mix into the counts taken from api.
        AppSettings::instance().setOverride(QStringLiteral("violation/port"), violation.port());
        api.replyForCmd(QStringLiteral("init"), QStringLiteral("replies/SystemInit.json"));
        api.replyForCmd(QStringLiteral("signin"), QStringLiteral("replies/Signin.json"));
        api.replyForCmd(QStringLiteral("getNewMsgCount"), QStringLiteral("replies/GetNewMsgCount.json"));
        api.replyForCmd(QStringLiteral("availableObjList"), QStringLiteral("replies/AvailableObjList.json"));
        for (const QString &name : {QString(NotificationName::login_success), QString(NotificationName::refresh_my_vehicles), QString(NotificationName::contract_time),
                                    QString(NotificationName::refresh_msgnumber), QString(NotificationName::refresh_homepage_data),
                                    QString(NotificationName::ConditionIndexSucess), QString(NotificationName::interaction_run_light)}) {
            NotificationCenter::defaultCenter().addObserver(&observer, name, [this](const Notification &n) {
                posted << n.name;
                postedObjects << n.object;
            });
        }
    }
    ~Rig()
    {
        // Members are destroyed in reverse order, so without this reset the lists and the observer
        // declared after app would go first, while the quit handler and the notification callback
        // still refer to them.
        app.reset();
        // Queued releases run before the next test's rig.
        VelmorTest::flushDeletes();
    }

    // To relaunch, reset app first: make_unique builds the new delegate before the assignment
    // destroys the old one, so two would exist for a moment.
    AppDelegate &launch()
    {
        app = std::make_unique<AppDelegate>();
        // Set before the launch call so that a quit at any later point is recorded.
        app->setQuitHandler([this](int status) { quits << status; });
        app->applicationDidFinishLaunchingWithOptions();
        return *app;
    }
    ViewController *root() const { return app->window()->rootViewController(); }
    // Polls every 10 ms while the event loop runs, and returns at once if the root already
    // matches. The target is a pointer read by the caller beforehand, so a controller created
    // later is not noticed: a null target fails after the full timeout. Wait for the controller to
    // exist first.
    bool waitForRoot(ViewController *target, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (target && root() == target)
                return true;
            QTest::qWait(10);
        }
        return false;
    }
    AlertView *alert() const { return VelmorTest::visibleAlert(app->window()); }
    QStringList toasts() const { return VelmorTest::toastTexts(app ? app->window() : nullptr); }
    // Null while there is no login navigation controller, and also when its top screen is of
    // another type, so a test can poll it until the login screen is there.
    LoginViewController *loginScreen() const
    {
        return app->loginNavController() ? qobject_cast<LoginViewController *>(app->loginNavController()->topViewController())
                                         : nullptr;
    }
};

// Prepares an automatic login and has to run before launch(). A failed check in here returns from
// this helper only, and the calling test goes on.
void saveAutoLogin(FakeCredentialStore &credentials, const QString &user, const QString &password)
{
    LoginHisUpdate record;
    record.userName = user;
    record.password = password;
    record.userId = QStringLiteral("100238");
    record.autoLogin = true;
    QVERIFY(UserLoginHis::UpdateUserLoginHis(record));
    // The password reaches the credential store separately from the record and possibly later, so
    // the helper waits for it; a launch before that could find a record without its password.
    QTRY_VERIFY(credentials.passwords.contains(UserLoginHis::credentialKey(user)));
}

// Leftovers would change the next test: an existing city file suppresses the city request, and a
// stored background time can trigger a home page refresh. Files that are not there are no problem,
// as the results of the removals are ignored.
void clearStore()
{
    ObjectStore::resetShared();
    QFile::remove(QDir(KZPath::appDocumentDir()).filePath(QStringLiteral("Models.sqlite")));
    QFile::remove(AppDelegate::cityDataPath());
    AppSettings::instance().preferences().clear();
}

} // namespace

// Q_OBJECT in a .cpp file needs the generated .moc file included at the end, or the test does not
// link.
class TestLaunch : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again for each data row, so rows do not see
    // one another's stored data.
    void init() { clearStore(); }

    void automaticLoginSendsTheSessionRequestsInOrder();
    void manualLoginFromTheLoginScreen();
    void loginFailures_data();
    void loginFailures();
    void initFailureAlert_data();
    void initFailureAlert();
    void foregroundRefreshRule_data();
    void foregroundRefreshRule();
    void conditionIndexPostedBeforeTheTimeIsStored();
    void violationCityList();
    void requestGuards();
    void aLaterRequestDoesNotCancelALogin();
    void splashImageBySize_data();
    void splashImageBySize();
    void splashShowsTheWholeLaunchPicture_data();
    void splashShowsTheWholeLaunchPicture();
    void placeholderScreens();
};

// Follows a launch with a saved login from the splash screen to the home screen, then checks the
// requests, the order of the notifications and the session that results.
void TestLaunch::automaticLoginSendsTheSessionRequestsInOrder()
{
    Rig rig;
    saveAutoLogin(rig.credentials, QStringLiteral("wanglei88"), QStringLiteral("saved-pass"));
    AppDelegate &app = rig.launch();
    // Checked before the test first waits: the splash screen is the root and one progress display
    // belongs to the init request.
    QVERIFY(qobject_cast<SplashViewController *>(rig.root()));
    QCOMPARE(AnimateHud::allHUDsForView(app.window()).size(), 1);
    QSignalSpy roots(&app, &AppDelegate::rootViewControllerChanged);

    QVERIFY(rig.api.waitForRequests(4, 10000));
    // The arrival of getNewMsgCount at the server does not mean that its reply has been handled.
    // This notification does, so the checks on the unread count below can rely on it.
    QTRY_COMPARE(rig.posted.count(QString(NotificationName::refresh_msgnumber)), 1);
    QCOMPARE(sessionCmds(rig.api), (QStringList{"init", "signin", "syncPushId", "getNewMsgCount"}));
    const QList<RecordedRequest> r = sessionRequests(rig.api);
    QCOMPARE(r[1].params().value("userName").toString(), QStringLiteral("wanglei88"));
    QCOMPARE(r[1].params().value("password").toString(), QStringLiteral("saved-pass"));
    QCOMPARE(r[2].params().value("userId").toString(), QStringLiteral("100238"));
    // The token's description without its angle brackets.
    QCOMPARE(r[2].params().value("pushId").toString(), PushService::deviceTokenDescription(rig.push.token).mid(1).chopped(1));
    // After the login, requests carry the session's credentials in their auth part; r[2] is the
    // first one sent with the session open.
    QCOMPARE(r[2].auth().toObject().value("password").toString(), QStringLiteral("saved-pass"));
    QCOMPARE(r[3].params().value("userId").toString(), QStringLiteral("100238"));
    QCOMPARE(r[3].params().value("appName").toString(), RequestContext::current().appName());

    // No login screen on the way, no progress display for the automatic login, home at the end.
    QVERIFY(rig.waitForRoot(app.homeNavController()));
    for (const QList<QVariant> &call : roots)
        QVERIFY(call.at(0).value<ViewController *>() != app.loginNavController() || !app.loginNavController());
    QVERIFY(!app.loginNavController());
    QCOMPARE(AnimateHud::allHUDsForView(app.window()).size(), 0);
    QVERIFY(!app.lastLoginUer());

    // The window becoming active posts the chat light; leave it out here.
    for (qsizetype i = rig.posted.size() - 1; i >= 0; --i) {
        // The loop counts down so that removing an entry does not shift the indexes still to be
        // visited.
        if (rig.posted[i] == QString(NotificationName::interaction_run_light)) {
            // Both lists lose the same index, which keeps the objects read below lined up with
            // their names.
            rig.posted.removeAt(i);
            rig.postedObjects.removeAt(i);
        }
    }
    QCOMPARE(rig.posted, (QStringList{QString(NotificationName::login_success), QString(NotificationName::refresh_my_vehicles), QString(NotificationName::contract_time),
                                      QString(NotificationName::refresh_msgnumber)}));
    // The first two notifications carry the very same sign-in reply, compared by pointer below,
    // while contract_time carries no object.
    const SigninPtr signin = rig.postedObjects[0].value<SigninPtr>();
    QVERIFY(signin);
    QCOMPARE(signin->detail.userId, QStringLiteral("100238"));
    QCOMPARE(rig.postedObjects[1].value<SigninPtr>(), signin);
    QVERIFY(!rig.postedObjects[2].isValid());

    QVERIFY(app.isLogin());
    QVERIFY(app.userData());
    QCOMPARE(Session::current(), app.userData()); // screens reach the same session
    QCOMPARE(app.userData()->userId(), QStringLiteral("100238"));
    QCOMPARE(app.userData()->password(), QStringLiteral("saved-pass"));
    QVERIFY(app.userData()->curSelectedVechile());
    QCOMPARE(app.userData()->curSelectedVechile()->objId, QStringLiteral("880013"));
    QCOMPARE(app.userData()->unReadMessage()->detail.allCount, 16.0);
    // The chat session started its login for the same account (no chat server runs here).
    const gloox::JID chatJid = InteractionController::sharedInteractionController().xmppStream()->myJID();
    QCOMPARE(QString::fromStdString(chatJid.full()), app.userData()->userName() + QStringLiteral("@velmor.local/Brasko"));
}

// Without a saved login the init reply leads to the login screen. The test then goes through blank
// fields, a typed login, what it stores, and a second login while the first session is still open.
void TestLaunch::manualLoginFromTheLoginScreen()
{
    Rig rig;
    // Cleared before the launch so that the position source has no last location to offer.
    rig.position.last = {};
    AppDelegate &app = rig.launch();
    QVERIFY(rig.api.waitForRequests(1));
    // The controller has to exist before its pointer is passed to waitForRoot(), which would
    // otherwise wait for null and fail.
    QTRY_VERIFY(app.loginNavController());
    QVERIFY(rig.waitForRoot(app.loginNavController()));
    LoginViewController *login = rig.loginScreen();
    QVERIFY(login);
    QCOMPARE(app.homeNavController(), nullptr);

    // Blank fields send nothing.
    login->attemptLogin();
    // Both fields are blank, yet one toast appears and it asks for the user name, so that field is
    // checked first and the check stops there.
    QCOMPARE(rig.toasts(), QStringList{QStringLiteral("请输入用户名")});
    QCOMPARE(rig.api.requests().size(), 1);

    login->setCredentials(QStringLiteral("wanglei88"), QStringLiteral("typed-pass"));
    // The 150 ms delay keeps the login running long enough for the progress display to be looked
    // at right after the click.
    rig.api.replyForCmd(QStringLiteral("signin"), FakeReply::fromFile(QStringLiteral("replies/Signin.json")).delayed(150));
    QTest::mouseClick(login->loginButton(), Qt::LeftButton);
    const QList<AnimateHud *> huds = AnimateHud::allHUDsForView(app.window());
    QCOMPARE(huds.size(), 1);
    QCOMPARE(huds.first()->xOffset(), 0.0);
    QCOMPARE(huds.first()->yOffset(), -70.0);
    QVERIFY(rig.api.waitForRequests(2));
    QCOMPARE(rig.api.requests()[1].cmd(), QStringLiteral("signin"));
    QCOMPARE(rig.api.requests()[1].params().value("password").toString(), QStringLiteral("typed-pass"));

    QTRY_VERIFY(app.homeNavController());
    QVERIFY(rig.waitForRoot(app.homeNavController()));
    QTRY_COMPARE(AnimateHud::allHUDsForView(app.window()).size(), 0);
    QCOMPARE(app.userData()->password(), QStringLiteral("typed-pass"));

    // The login history holds the reply's user type, nickname and real name at once.
    const std::optional<UserLoginHis> his = UserLoginHis::getLastLoginUser();
    QVERIFY(his);
    QCOMPARE(his->userName, QStringLiteral("wanglei88"));
    QCOMPARE(his->userType, QStringLiteral("1"));
    QCOMPARE(his->nickName, QStringLiteral("雷哥"));
    QCOMPARE(his->realName, QStringLiteral("王磊"));
    // Comparing with an optional that holds true tells a stored true from a field that was never
    // set.
    QCOMPARE(his->autoLogin, std::optional<bool>(true));
    // As in saveAutoLogin(), the password may arrive in the credential store after the record, so
    // this check polls.
    QTRY_COMPARE(rig.credentials.passwords.value(QStringLiteral("wanglei88")), QStringLiteral("typed-pass"));
    // Either outcome will do: the login controller has been released, or it still exists but is no
    // longer the root.
    QTRY_VERIFY(!app.loginNavController() || rig.root() != app.loginNavController());

    // The first login is sent in no one's name; a second one in the same run (adding an account)
    // in the name of the session still open.
    const QJsonObject firstAuth = rig.api.requests()[1].auth().toObject();
    // The auth object was copied out above because clearRequests() below drops the recorded
    // requests.
    QVERIFY(!firstAuth.contains("userName") && !firstAuth.contains("password"));
    QSignalSpy finished(&app, &AppDelegate::loginFinished);
    rig.api.clearRequests();
    QVERIFY(app.doLoginWith(QStringLiteral("13900000002"), QStringLiteral("second-pass"), false));
    QTRY_COMPARE(rig.api.requestsForCmd(QStringLiteral("signin")).size(), 1);
    const RecordedRequest second = rig.api.requestsForCmd(QStringLiteral("signin")).first();
    QCOMPARE(second.params().value("userName").toString(), QStringLiteral("13900000002"));
    QCOMPARE(second.params().value("password").toString(), QStringLiteral("second-pass"));
    // The parameters name the account being added, while auth still names the open session:
    // 13900000002 in the first, wanglei88 in the second.
    QCOMPARE(second.auth().toObject().value("userName").toString(), QStringLiteral("wanglei88"));
    QCOMPARE(second.auth().toObject().value("password").toString(), QStringLiteral("typed-pass"));
    // Lets the second login finish, so that the rig is not taken down in the middle of it.
    QTRY_COMPARE(finished.size(), 1);
}

// The kind is an index into the replies array in loginFailures(), so rows and array have to keep
// the same order. Ten kinds in two modes give twenty rows.
void TestLaunch::loginFailures_data()
{
    QTest::addColumn<bool>("automatic");
    // 0 network, 1 refusal with note, 2 refusal without note, 3 not JSON; a success without a
    // session: 4 nothing but the result, 5 fields of the wrong types, 6 detail a list, 7 blank id;
    // on a status 500: 8 refusal with note, 9 a success
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("toast");
    for (bool automatic : {false, true}) {
        // addRow() takes a printf-style format, so this gives row names such as "automatic
        // refused" and "manual refused".
        const char *how = automatic ? "automatic" : "manual";
        QTest::addRow("%s network", how) << automatic << 0 << QStringLiteral("网络不给力，请稍后再试。");
        // The toast is the reply's resultNote. The reply also has a note field with the text
        // "ignored", which must not be shown.
        QTest::addRow("%s refused", how) << automatic << 1 << QStringLiteral("密码错误");
        // The reply still has its note field but no resultNote, so the general protocol error is
        // shown instead.
        QTest::addRow("%s refused silently", how) << automatic << 2 << QStringLiteral("数据协议错误");
        QTest::addRow("%s not json", how) << automatic << 3 << QStringLiteral("服务器返回数据不是有效的Json格式");
        QTest::addRow("%s result alone", how) << automatic << 4 << QStringLiteral("数据协议错误");
        QTest::addRow("%s wrong types", how) << automatic << 5 << QStringLiteral("数据协议错误");
        QTest::addRow("%s detail a list", how) << automatic << 6 << QStringLiteral("数据协议错误");
        QTest::addRow("%s blank user id", how) << automatic << 7 << QStringLiteral("数据协议错误");
        QTest::addRow("%s refused on 500", how) << automatic << 8 << QStringLiteral("密码错误");
        // On status 500 a refusal still shows its own note, as in the row above, but a success is
        // not accepted: it counts as a network failure and opens no session.
        QTest::addRow("%s success on 500", how) << automatic << 9 << QStringLiteral("网络不给力，请稍后再试。");
    }
}

// Each kind of failed login has to end the same way in both modes: loginFinished(false), one
// toast, the login screen as root, no session and nothing new stored.
void TestLaunch::loginFailures()
{
    QFETCH(bool, automatic);
    QFETCH(int, kind);
    QFETCH(QString, toast);
    Rig rig;
    const FakeReply replies[] = {
        FakeReply::close(),
        FakeReply::json(QJsonObject{{"cmd", "signin"}, {"result", 1}, {"resultNote", "密码错误"}, {"note", "ignored"}}),
        FakeReply::json(QJsonObject{{"cmd", "signin"}, {"result", 1}, {"note", "ignored"}}),
        FakeReply::html(200),
        FakeReply::json(QJsonObject{{"cmd", "signin"}, {"result", 0}}),
        FakeReply::json(QJsonObject{
            {"cmd", "signin"}, {"result", 0}, {"resultNote", "登录成功"},
            {"detail", QJsonObject{{"userId", QJsonArray{"100238"}}, {"userName", QJsonObject{{"name", "wanglei88"}}},
                                   {"birthday", true}, {"defaultPrivObjId", QJsonArray{1}}, {"openAccessorySet", "x"}}}}),
        FakeReply::json(QJsonObject{{"cmd", "signin"}, {"result", 0},
                                    {"detail", QJsonArray{QJsonObject{{"userId", "100238"}, {"userName", "wanglei88"}}}}}),
        FakeReply::json(QJsonObject{{"cmd", "signin"}, {"result", 0},
                                    {"detail", QJsonObject{{"userId", "  "}, {"userName", "wanglei88"}}}}),
        FakeReply::json(QJsonObject{{"cmd", "signin"}, {"result", 1}, {"resultNote", "密码错误"}}, 500),
        FakeReply::json(QJsonObject{{"cmd", "signin"}, {"result", 0},
                                    {"detail", QJsonObject{{"userId", "100238"}, {"userName", "wanglei88"}}}}, 500),
    };
    rig.api.replyForCmd(QStringLiteral("signin"), replies[kind]);
    // Has to come before the launch, which decides between the automatic login and the login
    // screen.
    if (automatic)
        saveAutoLogin(rig.credentials, QStringLiteral("wanglei88"), QStringLiteral("old-pass"));
    AppDelegate &app = rig.launch();
    // Connected after launch() has returned, so it relies on an automatic login not ending inside
    // that call. It cannot, as the login has to wait for the init reply.
    QSignalSpy finished(&app, &AppDelegate::loginFinished);
    if (!automatic) {
        QTRY_VERIFY(rig.loginScreen());
        QVERIFY(rig.waitForRoot(app.loginNavController()));
        // Differs from the saved "old-pass", so a typed password that was stored by mistake would
        // be noticed.
        rig.loginScreen()->setCredentials(QStringLiteral("wanglei88"), QStringLiteral("wrong"));
        rig.loginScreen()->attemptLogin();
    }
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(rig.toasts(), QStringList{toast});
    // Either way the session stays closed and the login screen is the root.
    QVERIFY(rig.waitForRoot(app.loginNavController()));
    QVERIFY(!app.isLogin());
    QVERIFY(!app.userData());
    QVERIFY(!app.homeNavController());
    QVERIFY(!app.lastLoginUer());
    QCOMPARE(AnimateHud::allHUDsForView(app.window()).size(), 0);
    QVERIFY(rig.posted.isEmpty());
    // Nothing stored: the login history holds only what was there before.
    const QList<UserLoginHis> history = UserLoginHis::getLoginHisArray();
    // The one entry in the automatic case was written by saveAutoLogin(). A manual attempt starts
    // with an empty history and must leave it empty.
    QCOMPARE(history.size(), automatic ? 1 : 0);
    if (automatic)
        QCOMPARE(rig.credentials.passwords.value(UserLoginHis::credentialKey(QStringLiteral("wanglei88"))),
                 QStringLiteral("old-pass"));
}

// The kind is an index into the replies array of the test below; keep both in the same order.
void TestLaunch::initFailureAlert_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("network") << 0;
    QTest::newRow("result 3") << 1;
    QTest::newRow("not json") << 2;
}

// Whatever makes init fail, the user gets the same alert on top of the splash screen, with no
// toast. Retrying and cancelling are then tried in turn.
void TestLaunch::initFailureAlert()
{
    QFETCH(int, kind);
    Rig rig;
    const FakeReply replies[] = {
        FakeReply::close(),
        FakeReply::json(QJsonObject{{"cmd", "init"}, {"result", 3}, {"resultNote", "维护中"}}),
        FakeReply::html(500),
    };
    // The reply stays in force for repeated init requests, so the retry fails too and brings up
    // the second alert that is needed for the cancel button.
    rig.api.replyForCmd(QStringLiteral("init"), replies[kind]);
    AppDelegate &app = rig.launch();
    QTRY_VERIFY(rig.alert());
    AlertView *alert = rig.alert();
    QCOMPARE(alert->title(), QStringLiteral("系统初始化失败"));
    QCOMPARE(alert->message(), QStringLiteral("网络连接失败或服务器异常，请检查网络设置后重试。"));
    QCOMPARE(alert->numberOfButtons(), 2);
    QCOMPARE(alert->buttonTitleAtIndex(0), QStringLiteral("重试"));
    QCOMPARE(alert->buttonTitleAtIndex(1), QStringLiteral("取消"));
    QVERIFY(rig.toasts().isEmpty());
    QVERIFY(qobject_cast<SplashViewController *>(rig.root()));
    QCOMPARE(AnimateHud::allHUDsForView(app.window()).size(), 0);

    // "重试" sends init again with the progress display; "取消" ends the program with 0.
    QPointer<AlertView> first(alert);
    // A baseline rather than a fixed count, because a dropped connection can make the client send
    // the same request twice.
    const int sent = rig.api.requests().size();
    alert->clickButtonAtIndex(0);
    QCOMPARE(AnimateHud::allHUDsForView(app.window()).size(), 1);
    QVERIFY(rig.api.waitForRequests(sent + 1));
    // The pointer turns null when the first alert is deleted, so this waits for a new alert and
    // does not mistake the old one for it.
    QTRY_VERIFY(!first && rig.alert());
    for (const QString &cmd : cmds(rig.api))
        QCOMPARE(cmd, QStringLiteral("init"));
    const int before = rig.api.requests().size();
    rig.alert()->clickButtonAtIndex(1);
    QCOMPARE(rig.quits, QList<int>{0});
    QVERIFY(qobject_cast<SplashViewController *>(rig.root()));
    // Gives an unwanted further request time to arrive before the count is compared.
    QTest::qWait(50);
    QCOMPARE(rig.api.requests().size(), before);
}

// Pins the limit down to the second: exactly 120 s in the background does not refresh the home
// page, 121 s does. Without a stored time there is no refresh.
void TestLaunch::foregroundRefreshRule_data()
{
    QTest::addColumn<int>("seconds"); // -1: no time stored
    QTest::addColumn<bool>("refresh");
    QTest::newRow("119 s") << 119 << false;
    QTest::newRow("120 s") << 120 << false;
    QTest::newRow("121 s") << 121 << true;
    QTest::newRow("nothing stored") << -1 << false;
}

void TestLaunch::foregroundRefreshRule()
{
    QFETCH(int, seconds);
    QFETCH(bool, refresh);
    // Created before the rig so that the launch already reads the faked time.
    FakeClock clock;
    Rig rig;
    AppDelegate &app = rig.launch();
    app.applicationStateChanged(Qt::ApplicationActive);
    if (seconds >= 0) {
        app.applicationStateChanged(Qt::ApplicationHidden);
        // The time is stored in seconds with a fraction: 1500 ms on the clock would be stored as
        // 1.5.
        QCOMPARE(AppSettings::instance().preferences().value(AppDelegate::lastEnterBackgroundKey()).toDouble(),
                 double(clock.nowMSecs()) / 1000.0);
        // Moving the clock forward takes the place of really waiting up to two minutes.
        clock.setNow(clock.now().addSecs(seconds));
    } else {
        app.applicationStateChanged(Qt::ApplicationHidden);
        // Going to the background has just stored the time, so it is removed here to get the row
        // with nothing stored.
        AppSettings::instance().preferences().remove(AppDelegate::lastEnterBackgroundKey());
    }
    // The launch and the first activation may have started the position source already, so the
    // check below looks for exactly one more start.
    const int watcherStarts = rig.position.startCount;
    // Drops what the launch and the first activation posted. postedObjects is left as it is, so
    // the two lists no longer line up; this test reads names only.
    rig.posted.clear();
    app.applicationStateChanged(Qt::ApplicationActive);
    QCOMPARE(rig.position.startCount, watcherStarts + 1);
    QCOMPARE(rig.posted.contains(QString(NotificationName::refresh_homepage_data)), refresh);
    // Becoming active always posts the chat light.
    QCOMPARE(rig.posted.last(), QString(NotificationName::interaction_run_light));
}

// Covers both the order inside the change to the background and the condition for posting: the
// notification goes out first, the time is stored after it, and only the fault screen on top
// causes it.
void TestLaunch::conditionIndexPostedBeforeTheTimeIsStored()
{
    Rig rig;
    saveAutoLogin(rig.credentials, QStringLiteral("wanglei88"), QStringLiteral("saved-pass"));
    AppDelegate &app = rig.launch();
    QTRY_VERIFY(app.homeNavController());
    app.homeNavController()->pushViewController(ScreenRegistry::create(QStringLiteral("CurrentFaultViewController")), false);
    // Starts as true so that the check below also fails if the probe is never called.
    bool storedWhenPosted = true;
    QObject probe;
    // The callback looks at the preferences at the moment of posting, which is the one point where
    // the order of the two steps can be seen.
    NotificationCenter::defaultCenter().addObserver(&probe, QString(NotificationName::ConditionIndexSucess), [&](const Notification &) {
        storedWhenPosted = AppSettings::instance().preferences().contains(AppDelegate::lastEnterBackgroundKey());
    });
    app.applicationStateChanged(Qt::ApplicationActive);
    // Suspended counts as going to the background just as Hidden does: both store the time.
    app.applicationStateChanged(Qt::ApplicationSuspended);
    QCOMPARE(rig.posted.count(QString(NotificationName::ConditionIndexSucess)), 1);
    QVERIFY(!storedWhenPosted);
    QVERIFY(AppSettings::instance().preferences().contains(AppDelegate::lastEnterBackgroundKey()));

    // Any other visible screen: nothing posted.
    app.homeNavController()->popViewController(false);
    app.applicationStateChanged(Qt::ApplicationActive);
    app.applicationStateChanged(Qt::ApplicationHidden);
    QCOMPARE(rig.posted.count(QString(NotificationName::ConditionIndexSucess)), 1);
}

// The existence of the file, not its content, decides whether the list is requested. The test goes
// through a dropped connection, an answer without provinces and a real list, removing the file in
// between to allow the next request.
void TestLaunch::violationCityList()
{
    Rig rig;
    const QString file = AppDelegate::cityDataPath();
    const QJsonObject cities{{"version", "7"},
                             {"provinces", QJsonArray{QJsonObject{{"provinceName", "上海"}, {"citys", QJsonArray{}}}}}};
    // Whether the file was there when each request reached the service.
    QList<bool> fileAtRequest;
    QObject::connect(&rig.violation, &FakeApiServer::requestReceived, &rig.observer,
                     [&] { fileAtRequest << QFile::exists(file); });
    // Launches anew and reports whether the violation service stayed untouched. It also returns
    // false if the login screen never comes, as the launch then never got to the point where the
    // list would be requested.
    const auto relaunchSendsNothing = [&rig] {
        const int before = int(rig.violation.requests().size());
        // Releases the old delegate before launch() builds another. Pointers to the old one are
        // invalid after this.
        rig.app.reset();
        rig.launch();
        // The list is looked at right after the login screen comes with the init reply.
        if (!QTest::qWaitFor([&rig] { return rig.app->loginNavController() != nullptr; }))
            return false;
        QTest::qWait(100);
        return rig.violation.requests().size() == before;
    };

    // A failed fetch: the empty file made before the request stays, so no later launch asks again.
    rig.violation.enqueue(FakeReply::close());
    AppDelegate *app = &rig.launch();
    QVERIFY(rig.violation.waitForRequests(1));
    const RecordedRequest &r = rig.violation.requests().first();
    QCOMPARE(r.path, QStringLiteral("/peccancy/city"));
    QCOMPARE(r.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(r.body, "appCode=" + QUrl::toPercentEncoding(RequestContext::current().appName()));
    // Waits for the failed request to be over, so that the size check sees the final state of the
    // file.
    QTRY_VERIFY(app->cityConn() && app->cityConn()->isFinished());
    // (a dropped connection may make the client send the request twice)
    QVERIFY(!fileAtRequest.isEmpty() && !fileAtRequest.contains(false));
    QCOMPARE(QFileInfo(file).size(), 0);
    app->initCityData();
    QVERIFY(relaunchSendsNothing());

    // An answer without provinces stores nothing either.
    QFile::remove(file);
    rig.violation.enqueue(FakeReply::json(QJsonObject{{"provinces", QJsonArray{}}}));
    // The relaunch above replaced the delegate, so the earlier pointer is dead and has to be read
    // again.
    app = rig.app.get();
    app->initCityData();
    QVERIFY(rig.violation.waitForRequests(rig.violation.requests().size() + 1));
    QTRY_VERIFY(app->cityConn()->isFinished());
    // QFileInfo::size() is also 0 for a missing file. That the file was there is covered by
    // fileAtRequest, which is filled as each request arrives.
    QCOMPARE(QFileInfo(file).size(), 0);

    // A list is stored whole, in the file every reader of the violation city cache reads.
    QFile::remove(file);
    rig.violation.enqueue(FakeReply::json(cities));
    app->initCityData();
    QVERIFY(rig.violation.waitForRequests(rig.violation.requests().size() + 1));
    // The file is created empty before the request, so a size above 0 is the sign that the list
    // has been written.
    QTRY_VERIFY(QFileInfo(file).size() > 0);
    const PropertyList::ReadResult stored = PropertyList::readFile(file);
    QVERIFY(stored.ok());
    QCOMPARE(stored.value.toMap().value("version").toString(), QStringLiteral("7"));
    QCOMPARE(stored.value.toMap().value("provinces").toList().size(), 1);
    // The writer and the cache have to agree on the path; otherwise the list would be stored where
    // no reader looks.
    QCOMPARE(file, ViolationCityCache::path());
    QCOMPARE(ViolationCityCache::read().value("version").toString(), QStringLiteral("7"));
    QVERIFY(!fileAtRequest.contains(false));
    QVERIFY(relaunchSendsNothing());
}

// Covers the conditions for the requests sent after a login: the unread count needs a session, and
// the push sync needs a session, a token and no other sync in progress.
void TestLaunch::requestGuards()
{
    Rig rig;
    // Set before the launch so that registration brings no token, and the test alone decides when
    // one arrives.
    rig.push.failRegistration = true;
    AppDelegate &app = rig.launch();
    QVERIFY(rig.api.waitForRequests(1));
    QTRY_VERIFY(rig.loginScreen());
    // Without a session neither the unread count nor the push token goes out.
    app.getMessage();
    app.setDevicetoken(QStringLiteral("<01234567>"));
    rig.loginScreen()->setCredentials(QStringLiteral("wanglei88"), QStringLiteral("p"));
    // The 300 ms delay keeps the first sync running while the test asks for a second one.
    rig.api.replyForCmd(QStringLiteral("syncPushId"), FakeReply::json(QJsonObject{{"result", 0}}).delayed(300));
    // A list where an object is expected: valid JSON of the wrong shape, which leads to the
    // protocol error toast checked below.
    rig.api.replyForCmd(QStringLiteral("getNewMsgCount"), FakeReply::json(QJsonArray{1, 2}));
    // Takes the token away again, so that the coming login has nothing to sync.
    app.setDevicetoken(QString());
    rig.loginScreen()->attemptLogin();
    QTRY_VERIFY(app.isLogin());
    // No token yet: the sync waits for it; the token's arrival sends it, once while it runs.
    QTRY_COMPARE(sessionCmds(rig.api), (QStringList{"init", "signin", "getNewMsgCount"}));
    QTRY_COMPARE(rig.toasts(), QStringList{QStringLiteral("数据协议错误")});
    app.setDevicetoken(QStringLiteral("<01234567>"));
    // The token set just above has already started a sync, so this call has to send nothing.
    app.trySyncPushId();
    QTRY_VERIFY(!rig.api.requestsForCmd(QStringLiteral("syncPushId")).isEmpty());
    // Long enough for a second request to arrive, yet well inside the 300 ms of the running sync.
    QTest::qWait(50);
    QCOMPARE(rig.api.requestsForCmd(QStringLiteral("syncPushId")).size(), 1);
    // The brackets are still there: a token given to setDevicetoken() is sent as it stands, while
    // the automatic login test expects the registered token without them.
    QCOMPARE(rig.api.requestsForCmd(QStringLiteral("syncPushId")).first().params().value("pushId").toString(),
             QStringLiteral("<01234567>"));
    // The connection is cleared once the reply is in; from then on a new sync may be sent.
    QTRY_VERIFY(!app.syncConn());
    app.trySyncPushId();
    QVERIFY(rig.api.waitForRequests(5));
}

// A login and the other session requests must not share one cancellable slot: the unread count
// sent on activation leaves the slower login alone.
void TestLaunch::aLaterRequestDoesNotCancelALogin()
{
    Rig rig;
    saveAutoLogin(rig.credentials, QStringLiteral("wanglei88"), QStringLiteral("saved-pass"));
    AppDelegate &app = rig.launch();
    QTRY_VERIFY(app.isLogin());
    QVERIFY(rig.api.waitForRequests(4));
    QSignalSpy finished(&app, &AppDelegate::loginFinished);
    // A second login (an account switch) is answered late; activation sends the unread count
    // meanwhile, and a second tap while it runs sends nothing.
    rig.api.replyForCmd(QStringLiteral("signin"), FakeReply::fromFile(QStringLiteral("replies/Signin.json")).delayed(300));
    QVERIFY(app.doLoginWith(QStringLiteral("wanglei88"), QStringLiteral("other"), true));
    // The result tells whether a login was started: true for the first call, false while that one
    // is still running.
    QVERIFY(!app.doLoginWith(QStringLiteral("wanglei88"), QStringLiteral("other"), true));
    app.applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // The reply is the same file as before, so the new password can only come from the login call
    // itself.
    QCOMPARE(app.userData()->password(), QStringLiteral("other"));
    // One from the automatic login and one from the account switch; the refused call would have
    // made it three.
    QCOMPARE(rig.api.requestsForCmd(QStringLiteral("signin")).size(), 2);
    QTRY_COMPARE(AnimateHud::allHUDsForView(app.window()).size(), 0);
}

// Several sizes share a picture: 375x667 and 750x1334 are the same screen at single and double
// scale. A default QSize, which is invalid, gets the picture for the largest size in the table.
void TestLaunch::splashImageBySize_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<QString>("image");
    QTest::newRow("640x960") << QSize(640, 960) << "LaunchImage";
    QTest::newRow("320x480") << QSize(320, 480) << "LaunchImage";
    QTest::newRow("640x1136") << QSize(640, 1136) << "LaunchImage-700-568h";
    QTest::newRow("375x667") << QSize(375, 667) << "LaunchImage-800-667h";
    QTest::newRow("750x1334") << QSize(750, 1334) << "LaunchImage-800-667h";
    QTest::newRow("1242x2208") << QSize(1242, 2208) << "LaunchImage-800-Portrait-736h";
    QTest::newRow("none") << QSize() << "LaunchImage-800-Portrait-736h";
}

void TestLaunch::splashImageBySize()
{
    QFETCH(QSize, pixels);
    QFETCH(QString, image);
    QCOMPARE(SplashViewController::launchImageName(pixels), image);
}

// The points choose the launch picture and the view size is what it is scaled to. The last row
// makes them differ, with a slightly different aspect ratio as well.
void TestLaunch::splashShowsTheWholeLaunchPicture_data()
{
    QTest::addColumn<QSize>("points");
    QTest::addColumn<QSize>("viewSize");
    QTest::newRow("320x480") << QSize(320, 480) << QSize(320, 480);
    QTest::newRow("320x568") << QSize(320, 568) << QSize(320, 568);
    QTest::newRow("375x667") << QSize(375, 667) << QSize(375, 667);
    QTest::newRow("414x736") << QSize(414, 736) << QSize(414, 736);
    QTest::newRow("view of another size") << QSize(320, 568) << QSize(301, 517);
}

// The bundle keeps the part of each launch picture that is not its plain colour; the splash view
// shows what the whole picture scaled to the view would show.
void TestLaunch::splashShowsTheWholeLaunchPicture()
{
    QFETCH(QSize, points);
    QFETCH(QSize, viewSize);
    AppSettings &settings = AppSettings::instance();
    // The overrides have to be in place before the controller is created, as it picks its picture
    // by the device size.
    settings.setOverride(QStringLiteral("device/width"), points.width());
    settings.setOverride(QStringLiteral("device/height"), points.height());
    // A failed check returns from the test early. The guard still clears both overrides then, so
    // the next row and the later tests do not inherit them.
    const auto restore = qScopeGuard([&settings]() {
        settings.setOverride(QStringLiteral("device/width"), QVariant());
        settings.setOverride(QStringLiteral("device/height"), QVariant());
    });
    SplashViewController splash;
    QWidget *view = splash.view();
    view->resize(viewSize);
    // The view is never shown, so its layout is run by hand to give the children their final sizes
    // before the grab.
    view->layout()->activate();

    const QImage part(QStringLiteral(":/images/%1.png").arg(splash.imageName()));
    const QSize canvas = points * 2;
    // The image file carries the size of the whole picture as text, at two pixels per point:
    // 320x568 points give "640x1136".
    QCOMPARE(part.text(QStringLiteral("Canvas")), QStringLiteral("%1x%2").arg(canvas.width()).arg(canvas.height()));
    // The stored part may take up at most a quarter of the whole picture's area.
    QVERIFY(4 * part.width() * part.height() <= canvas.width() * canvas.height());
    // The corner pixel has to be the plain colour, because the rest of the canvas is filled from
    // it below.
    QCOMPARE(part.pixelColor(0, 0), QColor(0x00, 0x5b, 0xac));
    QImage whole(canvas, QImage::Format_RGB32);
    whole.fill(part.pixel(0, 0));
    // The image's own offset says where the part belongs on the canvas. The temporary painter ends
    // with this statement, so the picture is complete before it is scaled.
    QPainter(&whole).drawImage(part.offset(), part);
    const QImage expected =
        whole.scaled(viewSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    // The comparison is exact, pixel by pixel, so both sides are brought to the same format first.
    QCOMPARE(view->grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
}

// A name the registry does not know still gives a usable screen: a placeholder that keeps the
// given title and answers to the name asked for. A known name gives the real class. The caller
// owns what create() returns.
void TestLaunch::placeholderScreens()
{
    std::unique_ptr<ViewController> home(ScreenRegistry::create(QStringLiteral("NoSuchScreenYet"), {{QStringLiteral("title"), QStringLiteral("标题")}}));
    QVERIFY(qobject_cast<PlaceholderViewController *>(home.get()));
    QCOMPARE(home->title(), QStringLiteral("标题"));
    QVERIFY(ScreenRegistry::isScreen(home.get(), QStringLiteral("NoSuchScreenYet")));
    QVERIFY(!ScreenRegistry::isScreen(home.get(), QStringLiteral("Other")));
    std::unique_ptr<ViewController> login(ScreenRegistry::create(QStringLiteral("LoginViewController")));
    QVERIFY(qobject_cast<LoginViewController *>(login.get()));
    QVERIFY(ScreenRegistry::isScreen(login.get(), QStringLiteral("LoginViewController")));
}

VELMOR_TEST_MAIN(TestLaunch)
#include "tst_launch.moc"
