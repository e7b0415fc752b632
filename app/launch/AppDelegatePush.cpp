// Push and local notifications of the application delegate: the push token, the first decision
// on a payload, the dispatch by message type and the parking reminder.
#include "AppDelegate.h"

#include "AppWindow.h"
#include "BaseTableViewController.h"
#include "BaseUINavigationController.h"
#include "FenwoldAlert.h"
#include "InteractionController.h"
#include "LocalNotificationScheduler.h"
#include "NavigationRequestStore.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PushService.h"
#include "KVDLocationNavigation.h"
#include "ScreenRegistry.h"
#include "UserData.h"
#include "Utility.h"

namespace {

namespace MsgType {
// Turns push payloads and local reminders into screens, alerts and notifications. A remote payload
// passes two stages: tryProcessRemoteData weighs login, message type and application state, then
// processRemoteMessage opens or refreshes a screen, either directly or after the user agrees.
// Answers to a navigation request leave the first stage by their own branch and never reach the
// second. Both stages depend on m_isLogin, the application state and the home stack, which
// pageExistAndVisible inspects so that a screen already in view is not opened again.
constexpr int kCollision = 7;
constexpr int kRescue = 31;
constexpr int kSurvey = 32;
constexpr int kNaviTask = 50;
constexpr int kNaviAccepted = 51;
constexpr int kNaviClosed = 52;
} // namespace MsgType

const QString kMessageList = QStringLiteral("MessageViewController");
const QString kMessageCentre = QStringLiteral("MessageCategoryViewController");
const QString kSosTracking = QStringLiteral("SOSVehicleDetailViewController");
const QString kSosOrgList = QStringLiteral("SOSOrgListViewController");
const QString kReportDangerous = QStringLiteral("ReportDangerousViewController");
const QString kRouteGuide = QStringLiteral("RouteGuideViewController");
const QString kParkingMeter = QStringLiteral("ParkingMeterViewController");
const QString kLater = QStringLiteral("稍后查看");
const QString kNow = QStringLiteral("现在查看");

// Number or decimal text; anything else counts as 0.
int integerOf(const QVariant &value)
{
    // Text is tried first, so 50 and " 50 " both give 50. "7.9" fails as an integer, parses as a
    // double and is cut to 7; a missing value fails both ways and gives 0, which matches none of
    // the message types.
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    if (ok)
        return n;
    const double d = value.toDouble(&ok);
    return ok ? int(d) : 0;
}

QVariantMap apsOf(const QVariantMap &payload)
{
    return payload.value(QStringLiteral("aps")).toMap();
}

QString alertTextOf(const QVariantMap &payload)
{
    // The alert entry comes in two shapes, a plain text or a map with the text under "body". Any
    // other shape yields an empty text.
    const QVariant alert = apsOf(payload).value(QStringLiteral("alert"));
    if (alert.typeId() == QMetaType::QVariantMap)
        return alert.toMap().value(QStringLiteral("body")).toString();
    if (alert.typeId() == QMetaType::QString)
        return alert.toString();
    return QString();
}

int msgTypeOf(const QVariantMap &payload)
{
    return integerOf(payload.value(QStringLiteral("msgType")));
}

} // namespace

void AppDelegate::connectNotificationSources()
{
    // Receivers are connected before the channel starts and before earlier reminders are restored,
    // so nothing delivered by those calls is missed. The unique connections make a second call
    // harmless: without them each payload would be handled twice.
    PushService &push = PushService::instance();
    connect(&push, &PushService::didRegister, this, &AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken,
            Qt::UniqueConnection);
    connect(&push, &PushService::remoteNotificationReceived, this, &AppDelegate::applicationDidReceiveRemoteNotification,
            Qt::UniqueConnection);
    push.startLocalChannel();
    connect(&LocalNotificationScheduler::instance(), &LocalNotificationScheduler::localNotificationReceived, this,
            &AppDelegate::applicationDidReceiveLocalNotification, Qt::UniqueConnection);
    // Reminders set in an earlier run (a parking timer's) come back.
    LocalNotificationScheduler::instance().keepAcrossRuns();
}

void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token)
{
    QString text = PushService::deviceTokenDescription(token);
    // Strips angle brackets from both ends only: "<ab cd>" becomes "ab cd", with the inner space
    // kept. The interaction controller below gets the raw bytes, not this text.
    while (text.startsWith(QLatin1Char('<')) || text.startsWith(QLatin1Char('>')))
        text.remove(0, 1);
    while (text.endsWith(QLatin1Char('<')) || text.endsWith(QLatin1Char('>')))
        text.chop(1);
    setDevicetoken(text);
    InteractionController::sharedInteractionController().didRegisterForRemoteNotificationsWithDeviceToken(token);
}

void AppDelegate::applicationDidReceiveRemoteNotification(const QVariantMap &payload)
{
    tryProcessRemoteData(payload);
}

void AppDelegate::tryProcessRemoteData(const QVariantMap &payload)
{
    if (payload.isEmpty())
        return;
    if (!m_isLogin) {
        // Kept for the next login unless the user is looking at the program right now.
        if (!isActive())
            m_remotePayload = payload;
        return;
    }
    // Chat messages are dropped only once a user is logged in; before login the branch above
    // treats them like any other payload.
    if (integerOf(payload.value(QStringLiteral("isChatMessage"))) == 1)
        return;

    const int type = msgTypeOf(payload);
    const QString relationId = payload.value(QStringLiteral("relationId")).toString();
    if (type == MsgType::kNaviAccepted || type == MsgType::kNaviClosed) {
        // An answer counts only for the request stored on this phone; one for another relation id
        // is dropped without a notification.
        if (!NavigationRequestStore::isSameRequestWithRelationId(relationId))
            return;
        const bool accepted = type == MsgType::kNaviAccepted;
        // Posted before the handlers below run, so observers hear of a closed request before
        // naviRequestClosed can remove it from the store.
        NotificationCenter::defaultCenter().post(accepted ? QString(NotificationName::MESSAGE_TYPE_NAVI_ACCEPT_NOTIFATION)
                                                          : QString(NotificationName::MESSAGE_TYPE_NAVI_CLOSED_NOTIFATION),
                                                 relationId);
        if (accepted)
            naviRequestAccepted();
        else
            naviRequestClosed();
        return;
    }

    if (!isActive()) {
        // A navigation task starts only once the user has seen it.
        if (type == MsgType::kNaviTask) {
            // Holds one task: a newer one replaces it.
            m_deferredNaviTask = payload;
            return;
        }
        processRemoteMessage(payload);
        return;
    }
    QPointer<AppDelegate> self(this);
    Utility::showAlertWithTitile(
        QStringLiteral("提示"), alertTextOf(payload),
        [self, payload](int index, AlertView *) {
            // Index 1 is the second title in the list, "现在查看". With "稍后查看" the payload is not
            // dispatched, so the unread count is not fetched for it either.
            if (self && index == 1)
                self->processRemoteMessage(payload);
        },
        {kLater, kNow});
}

void AppDelegate::processRemoteMessage(const QVariantMap &payload)
{
    const int type = msgTypeOf(payload);
    if (type == MsgType::kNaviAccepted || type == MsgType::kNaviClosed)
        return;
    // The unread count is fetched for each dispatched type, whether or not a screen opens below.
    getMessage();
    // A placeholder stands in for the list while its subsystem is absent; it has nothing to reload.
    if (auto *list = qobject_cast<BaseTableViewController *>(pageExistAndVisible(kMessageList)))
        list->egoAutoRefresh();

    NotificationCenter &center = NotificationCenter::defaultCenter();
    const QString apsMsg = apsOf(payload).value(QStringLiteral("msg")).toString();
    switch (type) {
    case MsgType::kNaviTask: {
        const QString receiver = payload.value(QStringLiteral("recvUserId")).toString();
        // The task is taken up only by the user it names. Without user data or a receiver id
        // nothing starts, so two empty ids can never match.
        if (m_userData && !receiver.isEmpty() && receiver == m_userData->userId())
            KVDLocationNavigation::tryNaviCompete(payload.value(QStringLiteral("relationId")).toString());
        break;
    }
    case MsgType::kCollision:
        // Either message screen in view suffices; the list was already refreshed above if it is
        // the visible one.
        if (!pageExistAndVisible(kMessageCentre) && !pageExistAndVisible(kMessageList)) {
            ViewController *list = ScreenRegistry::create(
                kMessageList, {{QStringLiteral("title"), QStringLiteral("车辆碰撞提醒")}, {QStringLiteral("msgType"), QStringLiteral("7")}});
            gotoPageFromRootViewController(list);
        }
        break;
    case MsgType::kRescue:
    case MsgType::kSurvey: {
        const bool rescue = type == MsgType::kRescue;
        // Three cases: the matching request screen is in view and is told by notification, the
        // tracking screen is in view and is left alone, or neither is and a tracking screen is
        // opened with data type 1 for rescue, 2 for survey.
        if (pageExistAndVisible(rescue ? kSosOrgList : kReportDangerous)) {
            center.post(rescue ? QString(NotificationName::sos_rescue_sucess) : QString(NotificationName::sos_risk_sucess), apsMsg);
        } else if (!pageExistAndVisible(kSosTracking)) {
            ViewController *tracking = ScreenRegistry::create(kSosTracking);
            tracking->setProperty("sosDataType", rescue ? 1 : 2);
            gotoPageFromRootViewController(tracking);
        }
        break;
    }
    default:
        if (!pageExistAndVisible(kMessageCentre))
            gotoPageFromRootViewController(ScreenRegistry::create(kMessageCentre));
        break;
    }
}

// Takes ownership of the screen on each path: without a root to present on, it is deleted here
// rather than leaked.
void AppDelegate::gotoPageFromRootViewController(ViewController *screen)
{
    if (!screen)
        return;
    ViewController *root = m_window ? m_window->rootViewController() : nullptr;
    if (!root) {
        delete screen;
        return;
    }
    auto *stack = new BaseUINavigationController(screen);
    // The completion may run after the screen has been closed and destroyed, hence the guarded
    // pointer.
    QPointer<ViewController> shown(screen);
    root->presentViewController(stack, true, [shown]() {
        if (shown)
            shown->readyBackBarButtonItem();
    });
}

ViewController *AppDelegate::pageExistAndVisible(const QString &screenClass) const
{
    ViewController *visible = m_homeNavController ? m_homeNavController->visibleViewController() : nullptr;
    // Descends through nested stacks to the screen on top. An empty stack, or one that reports
    // itself as its top, ends the loop, which would otherwise never finish. With no home stack the
    // answer is nullptr.
    while (auto *stack = qobject_cast<NavigationController *>(visible)) {
        ViewController *top = stack->topViewController();
        if (!top || top == visible)
            break;
        visible = top;
    }
    return ScreenRegistry::isScreen(visible, screenClass) ? visible : nullptr;
}

void AppDelegate::openRouteGuide()
{
    pushOnHomeStack(ScreenRegistry::create(kRouteGuide, {{QStringLiteral("loadLocalRequest"), true}}));
}

// Takes ownership like gotoPageFromRootViewController, but pushes onto the home stack instead of
// presenting over the root; with no home stack the screen is deleted.
void AppDelegate::pushOnHomeStack(ViewController *screen)
{
    if (!m_homeNavController) {
        delete screen;
        return;
    }
    m_homeNavController->pushViewController(screen, true);
}

void AppDelegate::naviRequestAccepted()
{
    // Nothing to offer when the route guide is already in view or no request is stored.
    if (pageExistAndVisible(kRouteGuide) || NavigationRequestStore::isRequestEmpty())
        return;
    if (!isActive()) {
        openRouteGuide();
        return;
    }
    // Saved before the alert appears, so the stored status does not depend on the user's answer.
    NavigationRequestStore::saveStatus(1);
    QPointer<AppDelegate> self(this);
    Fenwold::AlertView::showAlertViewWithTitleMessageBlockCancelButtonTitleOtherButtonTitles(
        QStringLiteral("摇摇导航"), QStringLiteral("对方已开启位置导航，现在查看？"),
        [self](AlertView *, int index) {
            if (self && index != 0)
                self->openRouteGuide();
        },
        kLater, {QStringLiteral("立即查看")});
}

void AppDelegate::naviRequestClosed()
{
    // While the route guide is in view the stored request is kept; elsewhere it is removed at
    // once.
    if (!pageExistAndVisible(kRouteGuide))
        NavigationRequestStore::removeRequest();
}

void AppDelegate::applicationDidReceiveLocalNotification(const LocalNotification &notification)
{
    // The badge is cleared for each local notification, including those the checks below ignore.
    LocalNotificationScheduler::instance().setApplicationIconBadgeNumber(0);
    // A chat friend request is no parking reminder.
    if (notification.userInfo.value(QStringLiteral("kind")).toString() == QLatin1String("friendRequest"))
        return;
    if (!m_isLogin || pageExistAndVisible(kParkingMeter))
        return;
    QPointer<AppDelegate> self(this);
    Fenwold::AlertView::showAlertViewWithTitleMessageBlockCancelButtonTitleOtherButtonTitles(
        QStringLiteral("提示"), QStringLiteral("您的停车时间快要到了，是否查看？"),
        [self](AlertView *, int index) {
            // The screen is created only on consent, so declining leaves nothing to delete. The
            // home stack is looked up at that moment, and may have gone while the alert was open.
            if (self && index == 1)
                self->pushOnHomeStack(ScreenRegistry::create(kParkingMeter));
        },
        kLater, {kNow});
}
