#pragma once

#include "KZHttpConnection.h"
#include "PlatformTypes.h"
#include "SessionReplies.h"
#include "UserLoginHis.h"

#include <QJsonValue>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class AppWindow;
class CoordinateReverseGeocoder;
struct LocalNotification;
class QUrl;
#include "NavigationController.h"
class UserData;
class ViewController;

// Request tags of the application delegate.
namespace AppDelegateTag {
constexpr int kLogin = 2457;
constexpr int kInit = 2458;
constexpr int kSyncPushId = 2459;
constexpr int kNewMsgCount = 2460;
constexpr int kPayResult = 2462;
constexpr int kCityList = 2463;
} // namespace AppDelegateTag

using SigninPtr = std::shared_ptr<const Signin>;
Q_DECLARE_METATYPE(SigninPtr)

// The chat stream's server: host and domain are settings (chat/host, chat/domain), the port
// chat/port (5222).
QString chatServerHostName();
int chatServerPort();
QString chatServerDomain();

// The application delegate: one object for the whole run that owns what every screen shares —
// the window and its root (splash, login stack or home stack), the system configuration of the
// `init` reply, the session, the push token and the phone's last position — and sends the
// program's own requests (system initialisation, login, unread count, push token, violation
// cities), each in its own connection slot.
//
// Root switches are queued: they take effect when control returns to the event loop, never
// inside a callback of the screen being replaced. A replaced connection is released from the
// event loop too, never inside its own callback.
class AppDelegate : public QObject, public KZHttpConnectionDelegate
{
    Q_OBJECT
public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // The running program's delegate (the last one made), or nullptr.
    static AppDelegate *sharedDelegate();

    // Launch: window with the splash, `init`, chat controller, push registration, phone position,
    // analytics, sharing and navigation kits. Answers true.
    bool applicationDidFinishLaunchingWithOptions(const QVariantMap &launchOptions = {});

    // The application's state as Qt reports it; the changes drive the four calls below. A
    // minimised window counts as the application in the background.
    void applicationStateChanged(Qt::ApplicationState state);
    Qt::ApplicationState applicationState() const { return m_appState; }
    void applicationWillResignActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidBecomeActive();
    void applicationWillTerminate() {}

    // Window roots.
    void exchangeWindowRootViewControllerWith(AppWindow *window, ViewController *rootViewController);
    void initSystem();
    void initSystemControllers();
    void showLoginViewWithAnimated(bool animated);
    void initCityData();

    // Session requests. doLoginWith answers false (and sends nothing) while a login is running.
    // A login reply counts only when it carries the user's id and name; one without them fails
    // with "数据协议错误" and stores nothing.
    bool doLoginWith(const QString &userName, const QString &password, bool showHUD);
    void getMessage();
    void trySyncPushId();
    // Phone-position callback of the watcher.
    void phoneLocationUpdated(const QString &city, const GeoCoordinate &location);
    // Ends the session (logout, chat conflict): no session, login stack as root.
    void endSession();

    // State.
    AppWindow *window() const { return m_window.get(); }
    ViewController *homeController() const { return m_homeController; }
    ViewController *vehicleChoiceViewController() const { return m_vehicleChoiceViewController; }
    NavigationController *loginNavController() const { return m_loginNavController; }
    NavigationController *homeNavController() const { return m_homeNavController; }
    // The root the window shows now, or the one a queued switch is about to show.
    ViewController *pendingRoot() const { return m_pendingRoot; }
    const SystemInit *sysInitData() const { return m_sysInitData.get(); }
    // Replaces the system configuration (the `init` reply sets it; tests set it directly).
    void setSysInitData(std::shared_ptr<SystemInit> data) { m_sysInitData = std::move(data); }
    bool isLogin() const { return m_isLogin; }
    void setIsLogin(bool isLogin) { m_isLogin = isLogin; }
    const std::shared_ptr<UserData> &userData() const { return m_userData; }
    void setUserData(std::shared_ptr<UserData> userData);
    bool isHomeXf() const { return m_isHomeXf; }
    void setIsHomeXf(bool value) { m_isHomeXf = value; }
    const std::optional<UserLoginHis> &lastLoginUer() const { return m_lastLoginUer; }
    std::optional<GeoCoordinate> lastPhoneLocation() const { return m_lastPhoneLocation; }
    QString lastPhoneLocationCity() const { return m_lastPhoneLocationCity; }
    void setLastPhoneLocation(std::optional<GeoCoordinate> location) { m_lastPhoneLocation = location; }
    void setLastPhoneLocationCity(const QString &city) { m_lastPhoneLocationCity = city; }
    QString devicetoken() const { return m_devicetoken; }
    void setDevicetoken(const QString &token);
    // The order being paid; kept in the preferences so that a return after a restart still
    // reports it.
    QString OrderId() const { return m_orderId; }
    void setOrderId(const QString &orderId);
    static QString orderIdKey() { return QStringLiteral("payment/pendingOrderId"); }
    QString statusCode() const { return m_statusCode; }
    void setStatusCode(const QString &code) { m_statusCode = code; }
    const QVariantMap &remotePayload() const { return m_remotePayload; }
    void setRemotePayload(const QVariantMap &payload) { m_remotePayload = payload; }
    CoordinateReverseGeocoder *phoneLocationWatcher() const { return m_watcher; }

    // Push and local notifications. Payloads reach the program only through the push layer's
    // local channel (PushService::remoteNotificationReceived).
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token);
    void applicationDidReceiveRemoteNotification(const QVariantMap &payload);
    // The first decision: keep, drop, confirm with the user, or dispatch.
    void tryProcessRemoteData(const QVariantMap &payload);
    // The dispatch by message type.
    void processRemoteMessage(const QVariantMap &payload);
    void naviRequestAccepted();
    void naviRequestClosed();
    // Presents `screen` (taking it) in its own navigation stack over the window's root.
    void gotoPageFromRootViewController(ViewController *screen);
    // The home stack's visible screen (a presented stack counts by its top) when it is the screen
    // called `screenClass`, else nullptr.
    ViewController *pageExistAndVisible(const QString &screenClass) const;
    void applicationDidReceiveLocalNotification(const LocalNotification &notification);
    // A navigation task pushed while the application was not in use: it waits for the user and
    // is offered again when the application becomes active.
    const QVariantMap &deferredNaviTask() const { return m_deferredNaviTask; }

    // Payment return by URL and sharing.
    // The program's URL scheme for payment returns (setting payment/appScheme) and the source
    // name under which the payment layer hands a return URL to applicationOpenURL.
    static QString paymentScheme();
    static QString paymentLayerSource() { return QStringLiteral("velmor.payment"); }
    // Hands a payment return URL to the payment kit. Only URLs from the payment layer, under the
    // program's scheme and with the host "safepay" or "platformapi", are taken; any other is
    // ignored. Answers true.
    bool applicationOpenURL(const QUrl &url, const QString &sourceApplication, const QVariant &annotation = QVariant());
    // The payment kit's result: reports it for OrderId (tag 2462).
    void paymentResultArrived(const QVariantMap &result);
    // The `payment` value reported for a result status: "1" paid ("9000"), "3" cancelled
    // ("6001"); undefined, so left out of the report, for any other status.
    static QJsonValue paymentValueForStatus(const QString &status);
    // The share sheet (with the chat app's two activities) over the window.
    void shareWithActivityItems(const QVariantList &items);

    // Connection slots.
    KZHttpConnection *initConn() const { return m_initConn.get(); }
    KZHttpConnection *loginConn() const { return m_loginConn.get(); }
    KZHttpConnection *msgCountConn() const { return m_msgCountConn.get(); }
    KZHttpConnection *syncConn() const { return m_syncConn.get(); }
    KZHttpConnection *cityConn() const { return m_cityConn.get(); }
    KZHttpConnection *payConn() const { return m_payConn.get(); }

    // "取消" of the initialisation alert ends the program with this (default: leave the event
    // loop with the status).
    void setQuitHandler(std::function<void(int)> handler) { m_quit = std::move(handler); }

    // The violation city file, Documents/queryCityData.plist, and the service's city address.
    static QString cityDataPath();
    static QString cityListUrl();

    // The preference key of the time the application last entered the background, and how long
    // it must have stayed there for the home screen to reload (strictly more than this).
    static QString lastEnterBackgroundKey() { return QStringLiteral("lastEnterBackgroundTimeInterval"); }
    static constexpr double kForegroundRefreshSeconds = 120;

    void requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection, const QJsonValue &reply) override;
    void requestHttpConnectionDidFailWithError(KZHttpConnection *connection, const KZError &error) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The window's root changed (after the queued switch).
    void rootViewControllerChanged(ViewController *root);
    void loginFinished(bool success);

private:
    KZHttpConnectionPtr send(KZHttpConnectionPtr &slot, const QVariant &body, const QString &url, int tag,
                             const QVariant &object = QVariant());
    void release(KZHttpConnectionPtr &slot);
    void switchRootLater(ViewController *root);
    void dropHomeStack();
    void retire(ViewController *screen);
    void routeSuccess(KZHttpConnection *connection, const QJsonObject &reply);
    void routeFailure(KZHttpConnection *connection, const KZError &error);
    void initSucceeded(const QJsonObject &reply);
    void initFailed();
    void loginSucceeded(KZHttpConnection *connection, const QJsonObject &reply);
    void loginFailed(const KZError &error);
    void unreadCountArrived(const QJsonObject &reply);
    void cityListFailed(const KZError &error);
    void showErrorToast(const KZError &error);
    void hideProgress();
    void connectNotificationSources();
    bool isActive() const { return m_appState == Qt::ApplicationActive; }
    void openRouteGuide();
    void pushOnHomeStack(ViewController *screen);
    void paymentReportFinished(const KZError *error);

    std::unique_ptr<AppWindow> m_window;
    QPointer<ViewController> m_splash;
    QPointer<ViewController> m_homeController;
    QPointer<ViewController> m_vehicleChoiceViewController;
    QPointer<NavigationController> m_homeNavController;
    QPointer<NavigationController> m_loginNavController;
    QPointer<ViewController> m_pendingRoot;
    std::shared_ptr<SystemInit> m_sysInitData;
    bool m_isLogin = false;
    std::shared_ptr<UserData> m_userData;
    bool m_isHomeXf = false;
    std::optional<UserLoginHis> m_lastLoginUer;
    std::optional<GeoCoordinate> m_lastPhoneLocation;
    QString m_lastPhoneLocationCity;
    QString m_devicetoken;
    QString m_orderId;
    QString m_statusCode;
    QVariantMap m_remotePayload;
    QVariantMap m_deferredNaviTask;
    CoordinateReverseGeocoder *m_watcher = nullptr;
    Qt::ApplicationState m_appState = Qt::ApplicationInactive;
    bool m_inBackground = false;
    std::function<void(int)> m_quit;

    KZHttpConnectionPtr m_initConn;
    KZHttpConnectionPtr m_loginConn;
    KZHttpConnectionPtr m_msgCountConn;
    KZHttpConnectionPtr m_syncConn;
    KZHttpConnectionPtr m_payConn;
    KZHttpConnectionPtr m_cityConn;
};
