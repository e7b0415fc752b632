// The login session of the application delegate: the login reply, the unread count, the push
// token and the phone position.
#include "AppDelegate.h"

#include "ApiAddress.h"
#include "InteractionController.h"
#include "KZNetError.h"
#include "ModelMapper.h"
#include "NavigationRequestStore.h"
#include "NotificationNames.h"
#include "NetProtocolDict.h"
#include "NotificationCenter.h"
#include "RequestContext.h"
#include "ScreenRegistry.h"
#include "Session.h"
#include "UserData.h"

// Replaces the session in a fixed order: the old user's session ends, the new pointer is stored
// and made current, and the new session starts last. Passing the object already held skips the
// ending but still runs the start; null leaves no current session.
void AppDelegate::setUserData(std::shared_ptr<UserData> userData)
{
    // A new object for the same userId ends the old session but keeps the pending request; a
    // logout, which passes null, drops it.
    if (m_userData && m_userData != userData) {
        m_userData->endSession();
        // The pending navigation request is the account's own: another account never resumes it.
        if (!userData || userData->userId() != m_userData->userId())
            NavigationRequestStore::removeRequest();
    }
    m_userData = std::move(userData);
    Session::setCurrent(m_userData);
    if (m_userData) {
        QPointer<AppDelegate> self(this);
        // The token is read at call time, so one that arrives later is seen too. The QPointer
        // makes the callback return an empty string once the delegate is gone.
        m_userData->setDeviceTokenSource([self]() { return self ? self->devicetoken() : QString(); });
        m_userData->startSession();
    }
}

void AppDelegate::endSession()
{
    // Cleared before the user data goes, so a getMessage() call made meanwhile sends nothing.
    m_isLogin = false;
    setUserData(nullptr);
    showLoginViewWithAnimated(true);
    InteractionController::sharedInteractionController().disconnect();
}

void AppDelegate::loginSucceeded(KZHttpConnection *connection, const QJsonObject &reply)
{
    // One immutable reply object is shared by the code below and the notifications that carry it.
    const auto signin = std::make_shared<const Signin>(ModelMapper::fromJson<Signin>(reply));
    const SigninDetail &detail = signin->detail;
    // A success without the user's id and name opens no session (later requests need both).
    if (!detail.carriesSession()) {
        loginFailed(KZError(KZNetError::protocolErrorText(), KZNetError::ResultNotZero));
        return;
    }
    auto user = std::make_shared<UserData>();
    user->setUserId(detail.userId);
    user->setUserName(detail.userName);
    user->setBirthday(detail.birthday);
    user->setOpenAccessorySet(detail.openAccessorySet);
    user->setOpenResuceSet(detail.openResuceSet);
    user->setOpenSendDangerSet(detail.openSendDangerSet);
    // The password comes from the object attached to the request, not from the reply.
    user->setPassword(connection->obj().toString());
    // Installed before the remaining values are written, so those setters run on the started,
    // current session.
    setUserData(user);
    m_isLogin = true;
    user->setAutoLogin(true);
    // The sign-in data first, so the history written next keeps the user type and names.
    user->setSignData(detail);
    // A position that arrived before the login is handed over now; without one a default
    // coordinate goes in.
    const GeoCoordinate where = m_lastPhoneLocation.value_or(GeoCoordinate());
    user->updatePhoneLocationCityLatitudeLongitude(m_lastPhoneLocationCity, where.latitude, where.longitude);
    user->setCurSelectedVechile(detail.makeDefaultVehicle());
    // Only a remembered login whose autoLogin is true is dropped; a missing or false flag keeps
    // it.
    if (m_lastLoginUer && m_lastLoginUer->autoLogin.value_or(false))
        m_lastLoginUer.reset();

    initSystemControllers();
    if (auto *home = qobject_cast<PlaceholderViewController *>(m_homeController.data())) {
        QString text = QStringLiteral("欢迎，%1").arg(detail.nickName.isEmpty() ? detail.userName : detail.nickName);
        if (const VehiclePtr vehicle = user->curSelectedVechile())
            text += QStringLiteral("\n当前车辆：%1").arg(vehicle->lpno);
        home->setMessage(text);
    }

    // Observers may read the session at once, so posting waits until the user, vehicle and
    // controllers are set.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    const QVariant object = QVariant::fromValue(SigninPtr(signin));
    center.post(QString(NotificationName::login_success), object);
    center.post(QString(NotificationName::refresh_my_vehicles), object);
    center.post(QString(NotificationName::contract_time));
    trySyncPushId();
    getMessage();
    InteractionController::sharedInteractionController().doLogin();
    emit loginFinished(true);
    if (!m_remotePayload.isEmpty()) {
        // The member is emptied before the payload is processed, so the same push is not handled
        // again by a later login.
        const QVariantMap payload = std::exchange(m_remotePayload, {});
        tryProcessRemoteData(payload);
    }
}

void AppDelegate::getMessage()
{
    if (!m_isLogin || !m_userData)
        return;
    send(m_msgCountConn,
         NetProtocolDict::getNewMsgCountUserIdAppName(m_userData->userId(), RequestContext::current().appName()),
         ApiAddress::urlString(), AppDelegateTag::kNewMsgCount);
}

void AppDelegate::unreadCountArrived(const QJsonObject &reply)
{
    // A reply that arrives after logout is not stored, yet the notification still goes out and
    // makes the observers redraw.
    if (m_userData)
        m_userData->setUnReadMessage(ModelMapper::fromJson<GetNewMsgCount>(reply));
    NotificationCenter::defaultCenter().post(QString(NotificationName::refresh_msgnumber));
}

void AppDelegate::trySyncPushId()
{
    // A token of blanks counts as none. While m_syncConn holds a connection, a further call sends
    // nothing.
    if (m_devicetoken.trimmed().isEmpty() || !m_userData || m_userData->userId().isEmpty() || m_syncConn)
        return;
    send(m_syncConn, NetProtocolDict::syncPushId(), ApiAddress::urlString(), AppDelegateTag::kSyncPushId);
}

void AppDelegate::phoneLocationUpdated(const QString &city, const GeoCoordinate &location)
{
    // Kept even without a user, because loginSucceeded() passes the last position to the next
    // session.
    m_lastPhoneLocationCity = city;
    m_lastPhoneLocation = location;
    if (m_userData)
        m_userData->updatePhoneLocationCityLatitudeLongitude(city, location.latitude, location.longitude);
    InteractionController &chat = InteractionController::sharedInteractionController();
    if (!chat.isConnected())
        return;
    // Compared as the vCard keeps it: a fix repeating the last position publishes nothing.
    if (!chat.isMyvCardLocation(location)) {
        // Recorded before publishing, so the next fix is compared with this one.
        chat.setMyvCardLocation(location);
        chat.updateMyvCardIfNeed();
    }
}
