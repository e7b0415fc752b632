/*
 * Takes the program from launch to its first real screen and follows its state afterwards. The
 * launch shows a splash and sends the initialisation request; its answer leads to an automatic
 * login or to the login screen. Requests go through send(), one slot for each kind, and their
 * answers come back through two delegate methods that route them by tag. Window roots change
 * through switchRootLater(), where m_pendingRoot names the latest choice and decides which queued
 * switch counts. State changes from Qt and from the window's minimising meet in
 * applicationStateChanged().
 */
#include "AppDelegate.h"

#include "AlertView.h"
#include "Analytics.h"
#include "AnimateHud.h"
#include "ApiAddress.h"
#include "AppAppearance.h"
#include "AppSettings.h"
#include "AppWindow.h"
#include "BaseUINavigationController.h"
#include "Clock.h"
#include "CoordinateReverseGeocoder.h"
#include "FenwoldView.h"
#include "InteractionController.h"
#include "KZNetError.h"
#include "KZPath.h"
#include "KZReplyRule.h"
#include "ModelMapper.h"
#include "NavigationKit.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PushService.h"
#include "RequestContext.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "ShareKit.h"
#include "SplashViewController.h"
#include "Utility.h"
#include "ViolationCityCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QUrl>

namespace {
// A guarded pointer, so sharedDelegate() gives null once the delegate is destroyed. A second
// delegate would take the place of the first.
QPointer<AppDelegate> g_shared;

QSettings &preferences()
{
    return AppSettings::instance().preferences();
}
} // namespace

QString chatServerHostName()
{
    return AppSettings::instance().string(QStringLiteral("chat/host"));
}

int chatServerPort()
{
    return AppSettings::instance().integer(QStringLiteral("chat/port"), 5222);
}

QString chatServerDomain()
{
    return AppSettings::instance().string(QStringLiteral("chat/domain"));
}

AppDelegate::AppDelegate(QObject *parent) : QObject(parent)
{
    g_shared = this;
    m_quit = [](int status) { QCoreApplication::exit(status); };
    m_orderId = preferences().value(orderIdKey()).toString();
    // Under a plain QCoreApplication the cast gives null, and no state changes arrive from Qt.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, this, &AppDelegate::applicationStateChanged);
}

AppDelegate::~AppDelegate()
{
    // The position lookup calls back into the delegate: it ends before any member goes.
    delete m_watcher;
    m_watcher = nullptr;
    // No reply reaches a delegate that is gone.
    for (KZHttpConnectionPtr *slot : {&m_initConn, &m_loginConn, &m_msgCountConn, &m_syncConn, &m_payConn, &m_cityConn}) {
        if (*slot)
            (*slot)->cancel();
    }
    // The session it opened goes with it: no later request is sent in its name.
    if (m_userData && Session::current() == m_userData)
        Session::setCurrent(nullptr);
    // Deleted here, the screens go while the window and the other members still exist; left to the
    // QObject destructor, children would outlive them.
    for (QPointer<NavigationController> *stack : {&m_homeNavController, &m_loginNavController})
        delete stack->data();
    delete m_splash.data();
    if (m_window)
        m_window->setRootViewController(nullptr);
}

AppDelegate *AppDelegate::sharedDelegate()
{
    return g_shared.data();
}

bool AppDelegate::applicationDidFinishLaunchingWithOptions(const QVariantMap &launchOptions)
{
    // The app's own style, colours and fonts, whatever the desktop's theme gave the application.
    AppAppearance::apply();
    AppSettings &settings = AppSettings::instance();
    m_window = std::make_unique<AppWindow>();
    m_window->setWindowTitle(QCoreApplication::applicationName());
    m_window->resize(settings.integer(QStringLiteral("device/width"), 320),
                     settings.integer(QStringLiteral("device/height"), 568));
    // Lets eventFilter() see the window being minimised and restored.
    m_window->installEventFilter(this);
    m_splash = new SplashViewController(this);
    m_window->setRootViewController(m_splash);
    // The splash is set directly, not through switchRootLater(), so the pending root has to be
    // recorded by hand.
    m_pendingRoot = m_splash;

    // Needs the window to exist already, since it puts the progress display on it.
    initSystem();

    Fenwold::View::setBackgroundColor(m_window.get(), QColor(0xEE, 0xEE, 0xEE));
    m_window->makeKeyAndVisible();

    InteractionController::sharedInteractionController();

    connectNotificationSources();
    PushService::instance().registerForRemoteNotifications();

    m_watcher = new CoordinateReverseGeocoder(this);
    m_watcher->setBlock([this](CoordinateReverseGeocoder *, const QString &city, const GeoCoordinate &location) {
        phoneLocationUpdated(city, location);
    });
    m_watcher->start();

    Analytics &analytics = Analytics::instance();
    analytics.setAppVersion(RequestContext::current().appVersion());
    analytics.startWithAppKey(settings.string(QStringLiteral("analytics/appKey")));

    ShareKit::instance().registerApp(settings.string(QStringLiteral("share/appId")));

    NavigationKit &navi = NavigationKit::instance();
    navi.initWithAppKey(settings.string(QStringLiteral("navigation/appKey")));
    navi.startServices({}, {});

    // A push that launched the program waits for the first login.
    const QVariantMap payload = launchOptions.value(QStringLiteral("remoteNotification")).toMap();
    if (!payload.isEmpty())
        m_remotePayload = payload;
    return true;
}

// --- application state -------------------------------------------------------------------------

void AppDelegate::applicationStateChanged(Qt::ApplicationState state)
{
    // Hidden and Suspended both count as background, and m_inBackground keeps a move from one to
    // the other from being announced twice.
    const bool background = state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended;
    // The same state can be reported by Qt and by eventFilter(); the second report ends here.
    if (state == m_appState)
        return;
    const Qt::ApplicationState before = m_appState;
    // Stored before the handlers run, so a report that comes in during one of them is compared
    // with the new state.
    m_appState = state;
    // Screens hear of each change after the delegate's own handling.
    auto broadcast = [](QLatin1String name) { NotificationCenter::defaultCenter().post(QString(name)); };
    // Going from Active to Hidden resigns first and then enters the background. The way back
    // enters the foreground first and then becomes active. From Active to Inactive there is only
    // the resigning.
    if (before == Qt::ApplicationActive) {
        applicationWillResignActive();
        broadcast(NotificationName::application_will_resign_active);
    }
    if (background && !m_inBackground) {
        m_inBackground = true;
        applicationDidEnterBackground();
        broadcast(NotificationName::application_did_enter_background);
    } else if (!background && m_inBackground) {
        m_inBackground = false;
        applicationWillEnterForeground();
        broadcast(NotificationName::application_will_enter_foreground);
    }
    if (state == Qt::ApplicationActive) {
        applicationDidBecomeActive();
        broadcast(NotificationName::application_did_become_active);
    }
}

bool AppDelegate::eventFilter(QObject *watched, QEvent *event)
{
    if (m_window && watched == m_window.get() && event->type() == QEvent::WindowStateChange) {
        // Minimising is treated as Hidden. Restoring counts only when the state is Hidden, so
        // other changes, such as maximising an active window, report nothing.
        if (m_window->isMinimized())
            applicationStateChanged(Qt::ApplicationHidden);
        else if (m_appState == Qt::ApplicationHidden)
            applicationStateChanged(m_window->isActiveWindow() ? Qt::ApplicationActive : Qt::ApplicationInactive);
    }
    // The base filter returns false, so the window still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void AppDelegate::applicationWillResignActive()
{
    // The map view learns of the background from the window itself; nothing to tell here.
}

void AppDelegate::applicationDidEnterBackground()
{
    ViewController *visible = m_homeNavController ? m_homeNavController->visibleViewController() : nullptr;
    if (ScreenRegistry::isScreen(visible, QStringLiteral("CurrentFaultViewController")))
        NotificationCenter::defaultCenter().post(QString(NotificationName::ConditionIndexSucess));
    QSettings &prefs = preferences();
    // Stored in seconds, as a double: 1500 ms becomes 1.5. applicationWillEnterForeground() reads
    // it in the same unit.
    prefs.setValue(lastEnterBackgroundKey(), double(Clock::instance().nowMSecs()) / 1000.0);
    // Written out at once, so the time is kept even if the process is ended while in the
    // background.
    prefs.sync();
    InteractionController::sharedInteractionController().applicationDidEnterBackground();
}

void AppDelegate::applicationWillEnterForeground()
{
    InteractionController::sharedInteractionController().applicationWillEnterForeground();
    // The watcher exists only after the launch has created it, while state changes may arrive from
    // construction on.
    if (m_watcher)
        m_watcher->start();
    const QVariant stored = preferences().value(lastEnterBackgroundKey());
    bool ok = false;
    const double since = stored.toDouble(&ok);
    // With no usable time stored, the length of the absence is unknown and no refresh is asked
    // for. The steps above have run by then.
    if (!stored.isValid() || !ok)
        return;
    const double now = double(Clock::instance().nowMSecs()) / 1000.0;
    // An absence of exactly the limit does not refresh; it has to be longer.
    if (now - since > kForegroundRefreshSeconds)
        NotificationCenter::defaultCenter().post(QString(NotificationName::refresh_homepage_data));
}

void AppDelegate::applicationDidBecomeActive()
{
    trySyncPushId();
    getMessage();
    NotificationCenter::defaultCenter().post(QString(NotificationName::interaction_run_light));
    if (!m_deferredNaviTask.isEmpty()) {
        // Emptied before the call, so a task that is deferred again during processing is kept and
        // not wiped afterwards.
        const QVariantMap task = std::exchange(m_deferredNaviTask, {});
        tryProcessRemoteData(task);
    }
}

// --- window roots ------------------------------------------------------------------------------

void AppDelegate::exchangeWindowRootViewControllerWith(AppWindow *window, ViewController *rootViewController)
{
    // Asking for the root already shown changes nothing and emits no signal.
    if (!window || !rootViewController || window->rootViewController() == rootViewController)
        return;
    window->setRootViewController(rootViewController);
    emit rootViewControllerChanged(rootViewController);
}

// Queues the change of root, so the code that asks for it, perhaps a handler of the screen being
// replaced, finishes first. If A and then B are requested in one turn, the first queued call finds
// B pending and returns, and the second shows B.
void AppDelegate::switchRootLater(ViewController *root)
{
    m_pendingRoot = root;
    QPointer<ViewController> target(root);
    QMetaObject::invokeMethod(
        this,
        [this, target]() {
            // A later switch wins; a screen dropped meanwhile is not shown.
            if (!target || target != m_pendingRoot)
                return;
            ViewController *old = m_window ? m_window->rootViewController() : nullptr;
            exchangeWindowRootViewControllerWith(m_window.get(), target);
            // A stack already let go is no longer held by either member, so it is deleted here, as
            // is the splash. A login stack that is still held survives the switch to the home
            // stack.
            if (old && old != target && old != m_homeNavController && old != m_loginNavController)
                old->deleteLater();
        },
        Qt::QueuedConnection);
}

// Disposes of a screen that its member no longer holds. One that is still the window's root is
// left to switchRootLater(), since deleting it now would take away the screen on display. Null is
// accepted.
void AppDelegate::retire(ViewController *screen)
{
    // The window's root goes when the queued switch replaces it; any other screen from the loop.
    if (screen && (!m_window || m_window->rootViewController() != screen))
        screen->deleteLater();
}

void AppDelegate::dropHomeStack()
{
    if (m_homeController)
        NotificationCenter::defaultCenter().removeObserver(m_homeController);
    // Copied before the members are cleared, because both objects still have to be disposed of
    // below.
    NavigationController *stack = m_homeNavController;
    ViewController *chooser = m_vehicleChoiceViewController;
    m_homeController = nullptr;
    m_vehicleChoiceViewController = nullptr;
    // The session holds this pointer as well, so it is cleared before the chooser is deleted.
    Session::setVehicleChoiceViewController(nullptr);
    m_homeNavController = nullptr;
    retire(stack);
    // The chooser is a child of the delegate, not part of the stack, and needs its own deletion.
    if (chooser)
        chooser->deleteLater();
}

void AppDelegate::initSystemControllers()
{
    // Lets go of an earlier set first, so a repeated call does not leave two home controllers or
    // two choosers behind.
    dropHomeStack();
    m_homeController = ScreenRegistry::create(QStringLiteral("HomeViewController"),
                                              {{QStringLiteral("title"), RequestContext::current().appName()}});
    m_vehicleChoiceViewController = ScreenRegistry::create(QStringLiteral("VehicleChoiceViewController"));
    m_vehicleChoiceViewController->setParent(this);
    Session::setVehicleChoiceViewController(m_vehicleChoiceViewController);
    m_homeNavController = new BaseUINavigationController(m_homeController, this);
    m_homeNavController->setObjectName(QStringLiteral("homeNavController"));
    switchRootLater(m_homeNavController);
}

// Puts a new login stack in the window and lets the home screens go. When the login stack is
// already shown or queued it returns at once, so repeated calls keep what the user has typed.
void AppDelegate::showLoginViewWithAnimated(bool animated)
{
    Q_UNUSED(animated)
    if (m_loginNavController && m_pendingRoot == m_loginNavController)
        return;
    // Kept aside because the member is about to be overwritten; retire() needs the old stack
    // afterwards.
    NavigationController *previous = m_loginNavController;
    m_loginNavController = new BaseUINavigationController(ScreenRegistry::create(QStringLiteral("LoginViewController")), this);
    m_loginNavController->setObjectName(QStringLiteral("loginNavController"));
    switchRootLater(m_loginNavController);
    retire(previous);
    dropHomeStack();
}

// --- requests ----------------------------------------------------------------------------------

KZHttpConnectionPtr AppDelegate::send(KZHttpConnectionPtr &slot, const QVariant &body, const QString &url, int tag,
                                      const QVariant &object)
{
    // Whatever the slot still holds is cancelled, so a newer request of one kind replaces the
    // older.
    release(slot);
    KZHttpConnectionPtr connection = KZHttpConnection::initRequestHttpConnectionWithDelegateDictionary(this, body);
    // The tag and object are set before the start, because the answer is routed by the tag alone.
    connection->setTag(tag);
    connection->setObj(object);
    slot = connection;
    connection->startRequestWithURL(url);
    return connection;
}

// Empties a slot and cancels its request if it is still running. An empty slot is accepted, and a
// finished connection is only dropped.
void AppDelegate::release(KZHttpConnectionPtr &slot)
{
    if (!slot)
        return;
    // Moved out before cancel(), so code that runs during the cancelling finds the slot empty.
    KZHttpConnectionPtr old = std::move(slot);
    slot.reset();
    if (!old->isFinished())
        old->cancel();
    // Kept until control returns to the event loop: the connection may be the one reporting now.
    QMetaObject::invokeMethod(this, [old]() {}, Qt::QueuedConnection);
}

void AppDelegate::hideProgress()
{
    AnimateHud::hideAllHUDsForView(m_window.get(), true);
}

void AppDelegate::showErrorToast(const KZError &error)
{
    Utility::showHttpErrorMessage(error, m_window.get());
}

void AppDelegate::requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection, const QJsonValue &reply)
{
    // Detached first, so the connection reports nothing more to the delegate while its answer is
    // handled.
    connection->setDelegate(nullptr);
    hideProgress();
    // An answer that the rule rejects takes the same way as a failed transfer, so the handlers
    // below see one kind of error.
    if (KZReplyRule::isSuccess(reply))
        routeSuccess(connection, reply.toObject());
    else
        routeFailure(connection, KZReplyRule::failureError(reply, KZReplyRule::Message::ResultNoteOnly));
}

void AppDelegate::requestHttpConnectionDidFailWithError(KZHttpConnection *connection, const KZError &error)
{
    connection->setDelegate(nullptr);
    hideProgress();
    routeFailure(connection, error);
}

// Hands an accepted reply to the handler of its tag. The city list has no case here, as its answer
// comes through routeFailure().
void AppDelegate::routeSuccess(KZHttpConnection *connection, const QJsonObject &reply)
{
    switch (connection->tag()) {
    case AppDelegateTag::kInit:
        initSucceeded(reply);
        break;
    case AppDelegateTag::kLogin:
        // The connection goes along because doLoginWith() stored the password in it as its object.
        loginSucceeded(connection, reply);
        break;
    case AppDelegateTag::kSyncPushId:
        release(m_syncConn);
        break;
    case AppDelegateTag::kNewMsgCount:
        unreadCountArrived(reply);
        break;
    case AppDelegateTag::kPayResult:
        // Null stands for success; routeFailure() passes the error to the same method.
        paymentReportFinished(nullptr);
        break;
    default:
        break;
    }
}

void AppDelegate::routeFailure(KZHttpConnection *connection, const KZError &error)
{
    switch (connection->tag()) {
    case AppDelegateTag::kInit:
        initFailed();
        break;
    case AppDelegateTag::kLogin:
        loginFailed(error);
        break;
    case AppDelegateTag::kSyncPushId:
        // A failed sync shows no message. The slot is emptied, and the sync is tried again when
        // the application next becomes active.
        release(m_syncConn);
        break;
    case AppDelegateTag::kCityList:
        cityListFailed(error);
        break;
    case AppDelegateTag::kPayResult:
        paymentReportFinished(&error);
        break;
    // Tags without a case, such as the message count, only show their error.
    default:
        showErrorToast(error);
        break;
    }
}

// --- system initialisation ---------------------------------------------------------------------

void AppDelegate::initSystem()
{
    // Also reached from the retry button of initFailed(), where send() replaces the request that
    // failed.
    send(m_initConn, NetProtocolDict::init(), ApiAddress::urlString(), AppDelegateTag::kInit);
    AnimateHud::showHUDAddedTo(m_window.get());
}

void AppDelegate::initSucceeded(const QJsonObject &reply)
{
    m_sysInitData = std::make_shared<SystemInit>(ModelMapper::fromJson<SystemInit>(reply));
    // Read before the credentials are asked for, because loginFailed() uses this record to
    // recognise an automatic login.
    m_lastLoginUer = UserLoginHis::getLastLoginUser();
    QPointer<AppDelegate> self(this);
    UserLoginHis::autoLoginCredentials([self](const std::optional<UserLoginHis::AutoLogin> &credentials) {
        // The credentials may be delivered after the delegate is gone.
        if (!self)
            return;
        if (credentials) {
            self->doLoginWith(credentials->userName, credentials->password, false);
        } else {
            // Forgotten here, so a wrong password typed later is not taken for a failed automatic
            // login.
            self->m_lastLoginUer.reset();
            self->showLoginViewWithAnimated(true);
        }
    });
    // Does not wait for the credentials or the login; it uses a slot of its own.
    initCityData();
}

void AppDelegate::initFailed()
{
    // The alert refers to the delegate without owning it.
    QPointer<AppDelegate> self(this);
    Utility::showAlertWithTitile(
        QStringLiteral("系统初始化失败"), QStringLiteral("网络连接失败或服务器异常，请检查网络设置后重试。"),
        [self](int index, AlertView *) {
            if (!self)
                return;
            // The index follows the order of the button titles below: 0 tries again, 1 quits with
            // status 0.
            if (index == 0)
                self->initSystem();
            else if (index == 1 && self->m_quit)
                self->m_quit(0);
        },
        {QStringLiteral("重试"), QStringLiteral("取消")});
}

// --- violation cities --------------------------------------------------------------------------

QString AppDelegate::cityDataPath()
{
    return ViolationCityCache::path();
}

QString AppDelegate::cityListUrl()
{
    return ViolationCityCache::serviceUrl(QStringLiteral("/peccancy/city"));
}

void AppDelegate::initCityData()
{
    // The file, empty until a list arrives, marks the list as fetched once: no later launch asks
    // again, whatever this fetch brings.
    if (!ViolationCityCache::beginFirstFetch())
        return;
    send(m_cityConn, ViolationCityCache::appCodeBody(), cityListUrl(), AppDelegateTag::kCityList);
}

void AppDelegate::cityListFailed(const KZError &error)
{
    // The service sends no `result`, so its answer arrives here with the reply as user-info.
    ViolationCityCache::write(error.userInfo());
}

// --- session requests --------------------------------------------------------------------------

bool AppDelegate::doLoginWith(const QString &userName, const QString &password, bool showHUD)
{
    // A login under way is left alone, where send() would cancel it. False means that nothing was
    // sent; true means only that the request went out, and a failure is reported later through
    // loginFinished().
    if (m_loginConn && !m_loginConn->isFinished())
        return false;
    send(m_loginConn, NetProtocolDict::loginUserNamePassword(userName, password), ApiAddress::urlString(),
         AppDelegateTag::kLogin, password);
    // Before the launch there is no window to carry the display.
    if (showHUD && m_window)
        AnimateHud::showHUDAddedTo(m_window.get(), 0, -70);
    return true;
}

// Reports the error and, after an automatic login, moves on to the login screen. After a login
// typed by hand the record is empty or has no automatic login, so the current screen stays.
void AppDelegate::loginFailed(const KZError &error)
{
    showErrorToast(error);
    // A failed automatic login ends on the login screen.
    if (m_lastLoginUer && m_lastLoginUer->autoLogin.has_value()) {
        // Cleared so that the next failure, now of a typed login, does not come through here
        // again.
        m_lastLoginUer.reset();
        showLoginViewWithAnimated(true);
    }
    // Emitted last, when the switch to the login screen is already queued.
    emit loginFinished(false);
}

void AppDelegate::setDevicetoken(const QString &token)
{
    m_devicetoken = token;
    // The token can arrive at any moment, so the sync is tried here as well as in
    // applicationDidBecomeActive().
    trySyncPushId();
}
