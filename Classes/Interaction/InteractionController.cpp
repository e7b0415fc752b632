/*
 * Runs the chat session: one XMPP stream, the modules hung on it, the stored roster and the chat
 * tab bar. connect() takes the account from the session's user, clientCreated() wires each new
 * gloox client, and streamDidAuthenticate() starts keep-alive and presence. streamDidDisconnect()
 * picks what follows a lost link: registering the account, ending the session, or starting the
 * reconnect timer. m_reconnectArmed ties these steps together: authentication sets it and
 * disconnect() clears it, so the timer retries only a login that had once succeeded. Send states
 * and roster changes are written to the storages owned here.
 */
#include "InteractionController.h"

#include "AnimateHud.h"
#include "AppDelegate.h"
#include "AppDelegateTabBar.h"
#include "ConnectionIndicator.h"
#include "FenwoldImage.h"
#include "KZTabBarControllerChat.h"
#include "Label.h"
#include "ScreenRegistry.h"
#include "Clock.h"
#include "GuestAccount.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "PushService.h"
#include "Reachability.h"
#include "RequestContext.h"
#include "Session.h"
#include "Toast.h"
#include "Utility.h"
#include "XmppCapabilities.h"
#include "XmppConversationResultsController.h"
#include "XmppIncomingMessageFilter.h"
#include "XmppJid.h"
#include "XmppMessageArchiving.h"
#include "XmppMessageArchivingStorage.h"
#include "XmppMessageDeliveryReceipts.h"
#include "XmppRosterStorage.h"
#include "XmppvCardTempModule.h"

#include <gloox/capabilities.h>
#include <gloox/disco.h>
#include <gloox/rostermanager.h>
#include <gloox/tag.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QTimer>

Q_LOGGING_CATEGORY(lcInteraction, "velmor.interaction")

namespace {

const char *const kCapsNode = "https://velmor.app/chat";

// A pending request does not change the name: S10nToIn, where the contact has asked as well, is
// still "to", and S10nFromOut is still "from". isUserInMyRoster() relies on the exact text "both".
QString subscriptionName(gloox::SubscriptionType type)
{
    switch (type) {
    case gloox::S10nTo:
    case gloox::S10nToIn:
        return QStringLiteral("to");
    case gloox::S10nFrom:
    case gloox::S10nFromOut:
        return QStringLiteral("from");
    case gloox::S10nBoth:
        return QStringLiteral("both");
    default:
        return QStringLiteral("none");
    }
}

} // namespace

InteractionController &InteractionController::sharedInteractionController()
{
    // Made once (thread-safe static initialisation) and released with the application object.
    static InteractionController *controller = []() {
        auto *made = new InteractionController();
        // The static pointer is not reset when the application object goes, so the controller must
        // not be asked for after that. Without an application object it is not deleted.
        if (QCoreApplication *app = QCoreApplication::instance())
            QObject::connect(app, &QObject::destroyed, [made]() { delete made; });
        return made;
    }();
    return *controller;
}

InteractionController::InteractionController()
{
    setupStream();
    // Queued, so connecting or disconnecting runs from the event loop and not inside the emitting
    // call.
    QObject::connect(&Reachability::instance(), &Reachability::reachabilityChanged, this,
                     &InteractionController::reachabilityChanged, Qt::QueuedConnection);
}

InteractionController::~InteractionController()
{
    teardownStream();
}

// --- set-up ------------------------------------------------------------------------------------

void InteractionController::setupStream()
{
    m_xmppStream = new XmppStream(this);
    m_xmppStream->setHostName(QString());
    m_reconnect = new ClockTimer(this);
    // Single shot: reconnectFired() starts the timer again itself for as long as retrying makes
    // sense.
    m_reconnect->setSingleShot(true);
    QObject::connect(m_reconnect, &ClockTimer::timeout, this, &InteractionController::reconnectFired);
    m_rosterStorage = std::make_unique<XmppRosterStorage>();
    m_capabilities = std::make_unique<XmppCapabilities>();
    m_archiveStorage = std::make_unique<XmppMessageArchivingStorage>();
    // The modules get plain pointers to the storage and the capabilities, so those are made before
    // them here and released after them in teardownStream().
    m_archiving = new XmppMessageArchiving(m_archiveStorage.get(), m_xmppStream, this);
    m_receipts = new XmppMessageDeliveryReceipts(m_xmppStream, m_capabilities.get(), this);
    // Activated in this order on every new client, before the later modules.
    addModule(m_receipts);
    addModule(m_archiving);
    setupvCardModule();
    m_fileTransfer = new XMPPFileTransfer(this);
    m_fileTransfer->addDelegate(m_xmppStream);
    m_fileTransfer->setDelegate(this);
    addModule(m_fileTransfer);
    m_keepAlive = new ClockTimer(this);
    m_keepAlive->setInterval(kKeepAliveMsec);
    QObject::connect(m_keepAlive, &ClockTimer::timeout, m_xmppStream, &XmppStream::sendKeepAlive);

    QObject::connect(m_xmppStream, &XmppStream::clientCreated, this, &InteractionController::clientCreated);
    QObject::connect(m_xmppStream, &XmppStream::didAuthenticate, this, &InteractionController::streamDidAuthenticate);
    QObject::connect(m_xmppStream, &XmppStream::didDisconnect, this, &InteractionController::streamDidDisconnect);
    // After the archiving module, so that a state change finds the archived copy.
    QObject::connect(m_xmppStream, &XmppStream::didSendMessage, this, &InteractionController::streamDidSendMessage);
    QObject::connect(m_xmppStream, &XmppStream::didFailToSendMessage, this,
                     &InteractionController::streamDidFailToSendMessage);
    // Received messages: the receive filter first, then the modules, then the tone.
    m_incomingFilter = new XmppIncomingMessageFilter(m_xmppStream, this);
    QObject::connect(m_xmppStream, &XmppStream::didReceiveMessage, this, &InteractionController::streamDidReceiveMessage);
    // Run at each authentication, so the result set of the earlier login is dropped before one is
    // asked for again.
    m_conversationBuilder = [this]() {
        delete m_conversation;
        conversationResultsController();
    };
    m_allowSelfSignedCertificates = false;
    m_allowSSLHostNameMismatch = false;
}

void InteractionController::clientCreated(gloox::Client *client)
{
    // Receipts and archiving come with their modules; then reconnect (own), roster, vCard,
    // capabilities, in this order.
    client->disco()->setIdentity("client", "phone", resource().toStdString());
    gloox::RosterManager *roster = client->rosterManager();
    // The false makes subscription requests asynchronous: gloox ignores what
    // handleSubscriptionRequest() returns, and the answer has to go out through
    // ackSubscriptionRequest().
    if (roster)
        roster->registerRosterListener(this, false);
    client->registerPresenceHandler(this);
    auto caps = std::make_shared<gloox::Capabilities>(client->disco());
    caps->setNode(kCapsNode);
    // A plain pointer to an object the stream keeps with its client. It is set anew for each
    // client and is what sendPresence() takes the capabilities element from.
    m_ownCaps = caps.get();
    m_xmppStream->keepWithClient(caps);
    m_capabilities->activate(client);
    activateFriendRequests(client);
    for (InteractionModule *module : std::as_const(m_modules))
        module->activate(client);
}

void InteractionController::teardownStream()
{
    // Disarmed before the stream is closed below, so a disconnect signal raised on the way cannot
    // start the timer again.
    m_reconnectArmed = false;
    if (m_reconnect)
        m_reconnect->stop();
    if (m_keepAlive)
        m_keepAlive->stop();
    if (m_xmppStream && !m_xmppStream->isDisconnected())
        m_xmppStream->disconnectStream();
    delete m_registrationStream;
    m_registrationStream = nullptr;
    // The list holds its requests as QObject pointers inside variants, which delete nothing
    // themselves, so each object is deleted before the list is cleared.
    for (const QVariant &request : std::as_const(m_uploadRequestArray))
        delete request.value<QObject *>();
    m_uploadRequestArray.clear();
    // Taken out of the list before it is deleted, so m_modules does not keep a pointer to a dead
    // module. It goes before the stream, which it has as a delegate.
    m_modules.removeOne(m_fileTransfer);
    delete m_fileTransfer;
    m_fileTransfer = nullptr;
    delete m_xmppStream;
    m_xmppStream = nullptr;
    m_ownCaps = nullptr;
    teardownvCardModule();
    delete m_conversation;
    delete m_incomingFilter;
    m_incomingFilter = nullptr;
    // Emptied before the receipts and archiving modules are deleted, for the same reason as with
    // the file transfer above.
    m_modules.clear();
    delete m_receipts;
    m_receipts = nullptr;
    delete m_archiving;
    m_archiving = nullptr;
    m_archiveStorage.reset();
    m_capabilities.reset();
    m_rosterStorage.reset();
}

void InteractionController::addModule(InteractionModule *module)
{
    // A module listed twice would be activated twice on each client, so null and repeated modules
    // are ignored.
    if (module && !m_modules.contains(module))
        m_modules << module;
}

void InteractionController::setRootNavController(NavigationController *controller)
{
    m_rootNavController = controller;
}

// --- login -------------------------------------------------------------------------------------

void InteractionController::doLogin()
{
    ++m_loginCount;
    // A stream that is up keeps its account's card; a new login starts without one.
    if (m_xmppStream->isDisconnected())
        forgetAccountvCard();
    if (connect())
        return;
    // An attempt that could not start is made once more from the event loop, so a user set after
    // this call but before control returns to the loop is still found. With `this` as context the
    // retry is dropped if the controller is deleted first.
    QTimer::singleShot(0, this, [this]() { connect(); });
}

bool InteractionController::connect()
{
    // True means that the stream is up or an attempt is under way, not that the login succeeded;
    // the outcome arrives through the stream's signals. This also makes repeated calls harmless,
    // and reachabilityChanged() and doLogin() count on that.
    if (!m_xmppStream->isDisconnected())
        return true;
    const UserDataPtr user = Session::current();
    if (!user)
        return false;
    const QString userName = user->userName();
    if (GuestAccount::isGuest(userName))
        return false;
    const QString lower = userName.toLower();
    // Built only to test the name: when no valid user part can be made from it, the attempt ends
    // here, before progress is shown or the indicator told.
    const gloox::JID jid = XmppJid::jidWithUnescapedUser(lower, resource());
    if (lower.isEmpty() || jid.username().empty())
        return false;

    showProgress();
    tellIndicator(&ConnectionIndicator::startConnect);
    m_password = lower;
    if (!m_xmppStream->connectWithUser(XmppJid::escapeJidNode(lower), m_password, resource())) {
        tellIndicator(&ConnectionIndicator::connectFailed);
        return false;
    }
    return true;
}

void InteractionController::disconnect()
{
    ++m_disconnectCount;
    forgetAccountvCard();
    hideProgress();
    stopReconnect();
    // Has to be cleared before the stream is closed, or a disconnect signal could start the timer
    // that was just stopped.
    m_reconnectArmed = false;
    // The unavailable presence has to go out while the stream is still open, hence before
    // disconnectStream().
    goOffline();
    m_keepAlive->stop();
    m_xmppStream->disconnectStream();
    if (m_registrationStream)
        m_registrationStream->disconnectStream();
}

bool InteractionController::isConnected() const
{
    return m_xmppStream && m_xmppStream->isAuthenticated();
}

gloox::JID InteractionController::myJID() const
{
    // Before the stream has a JID the session's user stands in, so the stored roster, which is
    // keyed by the own bare JID, can be read without a connection.
    if (m_xmppStream && m_xmppStream->myJID())
        return m_xmppStream->myJID();
    const UserDataPtr user = Session::current();
    return XmppJid::jidWithUnescapedUser(user ? user->userName() : QString(), resource());
}

void InteractionController::streamDidAuthenticate()
{
    // This login has worked, so a refusal at some later login may try registration again.
    m_registeredForThisLogin = false;
    m_reconnectArmed = true;
    // Stops the retry that reconnectFired() had already scheduled before the attempt that now
    // succeeded.
    stopReconnect();
    m_keepAlive->start();
    hideProgress();
    if (m_conversationBuilder)
        m_conversationBuilder();
    tellIndicator(&ConnectionIndicator::connectSuccess);
    vCardsDidAuthenticate();
    PushService::instance().registerForRemoteNotifications();
    // Sent before the modules are told, so their own work after login follows the first presence.
    goOnline();
    for (InteractionModule *module : std::as_const(m_modules))
        module->streamDidAuthenticate();
    NotificationCenter::defaultCenter().post(QString(NotificationName::interaction_LoginSuccessed),
                                             QVariant::fromValue(static_cast<QObject *>(m_xmppStream)));
}

void InteractionController::streamDidDisconnect(int connectionError, int streamError, bool byUs)
{
    m_keepAlive->stop();
    qCInfo(lcInteraction) << "Unable to connect to server. Check xmppStream.hostName";
    tellIndicator(&ConnectionIndicator::connectFailed);

    // A refused login is taken as an account that does not exist yet: it is registered with the
    // same name, and registrationFinished() connects again on success. m_registeredForThisLogin
    // limits this to one round, since a refusal after a successful registration would otherwise
    // register and connect without end.
    if (connectionError == gloox::ConnAuthenticationFailed) {
        qCWarning(lcInteraction).noquote() << QStringLiteral("Error authenticating: %1")
                                                  .arg(m_xmppStream->client() ? int(m_xmppStream->client()->authError()) : 0);
        hideProgress();
        if (m_registeredForThisLogin) {
            // Registered, and still refused: give up until the next login.
            m_registeredForThisLogin = false;
            m_password.clear();
            return;
        }
        // Made once and reused for later registrations, so the finished signal stays connected a
        // single time.
        if (!m_registrationStream) {
            m_registrationStream = new XmppStream(this);
            QObject::connect(m_registrationStream, &XmppStream::registrationFinished, this,
                             &InteractionController::registrationFinished);
        }
        const QString user = QString::fromStdString(m_xmppStream->myJID().username());
        if (!m_registrationStream->registerAccount(user, m_password))
            registrationCannotStart();
        return;
    }
    // Another client has taken over the account. Reconnecting would push that client out in turn
    // and the two would keep replacing each other, so this case returns before the timer below.
    if (connectionError == gloox::ConnStreamError && streamError == gloox::StreamErrorConflict) {
        handleConflict();
        return;
    }
    // No retry follows a disconnect asked for by this side or a login that never authenticated. A
    // timer already running is left alone, so a failed retry keeps the interval set in
    // reconnectFired() and does not go back to the first delay.
    if (!byUs && m_reconnectArmed && !m_reconnect->isActive())
        m_reconnect->start(kFirstReconnectMsec);
}

void InteractionController::registrationFinished(int result)
{
    switch (result) {
    case gloox::RegistrationSuccess:
        m_registeredForThisLogin = true;
        // The main stream is down after the refusal, so this starts a real attempt, which also
        // sets m_password again.
        connect();
        break;
    case -1:
    case gloox::RegistrationNotAllowed:
    case gloox::RegistrationForbidden:
    case gloox::RegistrationUnknownError:
        // The server offers no in-band registration.
        registrationCannotStart();
        break;
    // Other results, such as a name that is already taken, end the login without an alert.
    default:
        m_password.clear();
        disconnect();
        break;
    }
}

void InteractionController::registrationCannotStart()
{
    m_password.clear();
    // The alert may be answered after the controller is gone; the guarded pointer then makes the
    // button do nothing.
    QPointer<InteractionController> self(this);
    Utility::showAlertWithTitile(QStringLiteral("警告"), QStringLiteral("无法启用车友交互功能，请联系Velmor客服！"),
                                 [self](int, AlertView *) {
                                     if (self && self->m_rootNavController)
                                         self->m_rootNavController->popToRootViewController(true);
                                 },
                                 {QStringLiteral("确定")});
    disconnect();
}

void InteractionController::handleConflict()
{
    stopReconnect();
    m_reconnectArmed = false;
    disconnect();
    Utility::showAlertWithTitile(QStringLiteral("警告"),
                                 QStringLiteral("您的账号在其他客户端登录，若非您本人操作，您的密码有可能已经泄漏，请及时修改！"),
                                 [](int, AlertView *) {
                                     // The app session ends only when the alert is answered.
                                     // Without an application delegate just the current user is
                                     // cleared.
                                     if (AppDelegate *app = AppDelegate::sharedDelegate())
                                         app->endSession();
                                     else
                                         Session::setCurrent(nullptr);
                                 },
                                 {QStringLiteral("确定")});
}

// --- reconnection, keep-alive, reachability, application state --------------------------------

void InteractionController::stopReconnect()
{
    m_reconnect->stop();
}

void InteractionController::reconnectFired()
{
    // Retrying ends here: once the stream is up or disconnect() has disarmed it, the timer is not
    // started again.
    if (!m_reconnectArmed || !m_xmppStream->isDisconnected())
        return;
    // Until it authenticates, the next attempt follows every 20 s while the network allows.
    m_reconnect->start(kReconnectMsec);
    if (Reachability::instance().isReachable())
        connect();
}

void InteractionController::reachabilityChanged(bool reachable)
{
    if (reachable) {
        // disconnect() below disarms the timer when the network goes, so this call is what brings
        // the session back once it returns. With a stream already up it changes nothing.
        connect();
        return;
    }
    // Guests and users who are not logged in have no chat session, since connect() refuses them,
    // so they are not told of its loss.
    if (!Session::current() || GuestAccount::isGuest(Session::current()->userName()))
        return;
    Toast::showText(QStringLiteral("貌似网络断了...😥"));
    tellIndicator(&ConnectionIndicator::connectFailed);
    disconnect();
}

void InteractionController::applicationDidEnterBackground()
{
    // The platform's keep-alive handler (every 600 s) has nothing to do here.
}

void InteractionController::applicationWillEnterForeground()
{
    // If the stream outlived the background, connect() finds it up and the login changes nothing
    // on it.
    doLogin();
}

// --- presence ----------------------------------------------------------------------------------

void InteractionController::sendPresence(bool withPushAttributes)
{
    auto *presence = new gloox::Tag("presence");
    if (withPushAttributes) {
        presence->addAttribute("appName", RequestContext::current().appName().toStdString());
        presence->addAttribute("deviceToken", m_deviceToken.toStdString());
    }
    // tag() makes a new element at each call, so the presence can own it. Before the first client
    // exists there is none, and the presence goes out without it.
    if (m_ownCaps)
        presence->addChild(m_ownCaps->tag());
    m_xmppStream->sendElement(presence);
}

void InteractionController::goOnline()
{
    // Until a token has arrived the push attributes are left out; its arrival sends a second
    // presence that has them.
    sendPresence(!m_deviceToken.isEmpty());
}

void InteractionController::goOffline()
{
    auto *presence = new gloox::Tag("presence");
    presence->addAttribute("type", "unavailable");
    m_xmppStream->sendElement(presence);
}

void InteractionController::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token)
{
    QString text = PushService::deviceTokenDescription(token);
    // Only the angle brackets are removed; anything else in the description, spaces included,
    // stays in the attribute.
    text.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
    m_deviceToken = text;
    sendPresence(true);
}

void InteractionController::handlePresence(const gloox::Presence &presence)
{
    m_capabilities->handlePresence(presence);
}

// --- send state -------------------------------------------------------------------------------

void InteractionController::streamDidSendMessage(const ChatMessage &message)
{
    if (message.sendStatus() == 0)
        return;
    // The copy is a handle on the same element, so the new state reaches every holder of the
    // message as well as the archive. A message that failed with -1 and is then sent again
    // successfully goes back to 0 here.
    ChatMessage held = message;
    held.setSendStatus(0);
    if (m_archiveStorage)
        m_archiveStorage->setMessageObjWithXMPPMessageHasUUID(held);
}

void InteractionController::streamDidFailToSendMessage(const ChatMessage &message)
{
    // A message already marked as failed is not written to the archive a second time.
    if (message.sendStatus() == -1)
        return;
    ChatMessage held = message;
    held.setSendStatus(-1);
    if (m_archiveStorage)
        m_archiveStorage->setMessageObjWithXMPPMessageHasUUID(held);
}

// --- roster ------------------------------------------------------------------------------------

gloox::RosterManager *InteractionController::xmppRoster() const
{
    // Null until a client exists. Callers that change the roster test isConnected() as well,
    // because a client is there before it has authenticated.
    return m_xmppStream && m_xmppStream->client() ? m_xmppStream->client()->rosterManager() : nullptr;
}

void InteractionController::addUser(const gloox::JID &jid, const QString &nickname)
{
    // Roster entries belong to an account and not to one of its devices, so the resource is
    // dropped here and in the other roster calls.
    if (gloox::RosterManager *roster = xmppRoster(); roster && isConnected())
        roster->subscribe(jid.bareJID(), nickname.toStdString());
}

void InteractionController::removeUser(const gloox::JID &jid)
{
    if (gloox::RosterManager *roster = xmppRoster(); roster && isConnected())
        roster->remove(jid.bareJID());
}

void InteractionController::setNickname(const gloox::JID &jid, const QString &nickname)
{
    gloox::RosterManager *roster = xmppRoster();
    if (!roster || !isConnected())
        return;
    if (gloox::RosterItem *item = roster->getRosterItem(jid.bareJID())) {
        // setName() changes the local item only; synchronize() sends the changed items to the
        // server.
        item->setName(nickname.toStdString());
        roster->synchronize();
    }
}

bool InteractionController::isUserInMyRoster(const gloox::JID &jid) const
{
    const auto user = userForJID(jid);
    // A subscription in one direction, "to" or "from", is not enough to count as being in the
    // roster.
    return user && user->subscription == QLatin1String("both");
}

std::optional<XmppRosterStorage::User> InteractionController::userForJID(const gloox::JID &jid) const
{
    if (!m_rosterStorage)
        return std::nullopt;
    // Looked up in the stored copy under the own account, so it also answers while the stream is
    // down and does not mix the contacts of two accounts.
    return m_rosterStorage->userForJID(XmppJid::bare(myJID()), QString::fromStdString(jid.bare()));
}

void InteractionController::answerSubscriptionRequest(const gloox::JID &jid, bool accept)
{
    if (gloox::RosterManager *roster = xmppRoster(); roster && isConnected())
        roster->ackSubscriptionRequest(jid.bareJID(), accept);
}

void InteractionController::storeRosterItem(const gloox::JID &jid)
{
    gloox::RosterManager *roster = xmppRoster();
    gloox::RosterItem *item = roster ? roster->getRosterItem(jid.bareJID()) : nullptr;
    // An item that is no longer in the roster leaves the stored entry as it is; deleting is left
    // to handleItemRemoved().
    if (!item)
        return;
    XmppRosterStorage::User user;
    user.jid = QString::fromStdString(jid.bare());
    user.nickname = QString::fromStdString(item->name());
    // A contact without a nickname is shown by its bare JID, so the display name is not left
    // empty.
    user.displayName = user.nickname.isEmpty() ? user.jid : user.nickname;
    user.subscription = subscriptionName(item->subscription());
    m_rosterStorage->putUser(XmppJid::bare(myJID()), user);
}

void InteractionController::handleRoster(const gloox::Roster &roster)
{
    QList<XmppRosterStorage::User> users;
    for (const auto &[key, item] : roster) {
        Q_UNUSED(key)
        XmppRosterStorage::User user;
        user.jid = QString::fromStdString(item->jidJID().bare());
        user.nickname = QString::fromStdString(item->name());
        user.displayName = user.nickname.isEmpty() ? user.jid : user.nickname;
        user.subscription = subscriptionName(item->subscription());
        users << user;
    }
    // The whole stored list of this account is replaced, so contacts removed elsewhere while this
    // client was offline disappear too.
    m_rosterStorage->replaceRoster(XmppJid::bare(myJID()), users);
}

void InteractionController::handleItemAdded(const gloox::JID &jid)
{
    storeRosterItem(jid);
}

void InteractionController::handleItemSubscribed(const gloox::JID &jid)
{
    storeRosterItem(jid);
}

void InteractionController::handleItemUpdated(const gloox::JID &jid)
{
    storeRosterItem(jid);
}

void InteractionController::handleItemUnsubscribed(const gloox::JID &jid)
{
    // Ending a subscription does not remove the contact; its entry is stored again with the new
    // subscription name.
    storeRosterItem(jid);
}

void InteractionController::handleItemRemoved(const gloox::JID &jid)
{
    m_rosterStorage->removeUser(XmppJid::bare(myJID()), QString::fromStdString(jid.bare()));
}

bool InteractionController::handleSubscriptionRequest(const gloox::JID &jid, const std::string &msg)
{
    gloox::RosterManager *roster = xmppRoster();
    // A contact already in the roster, for example one this user added first, is accepted at once.
    // Other requests go to the friend request handler, and their answer comes later through
    // answerSubscriptionRequest().
    if (roster && roster->getRosterItem(jid.bareJID())) {
        roster->ackSubscriptionRequest(jid.bareJID(), true);
        return true;
    }
    if (m_friendRequestHandler)
        m_friendRequestHandler(jid, QString::fromStdString(msg));
    return false;
}

// --- chat screens ------------------------------------------------------------------------------

void InteractionController::tellIndicator(void (ConnectionIndicator::*call)())
{
    // There is no indicator until rootTabBarController() has run, and a login before that goes on
    // without one.
    if (m_indicator)
        (m_indicator->*call)();
}

void InteractionController::showProgress()
{
    if (m_rootTabBarController && m_rootTabBarController->viewIfLoaded())
        AnimateHud::showHUDAddedTo(m_rootTabBarController->viewIfLoaded());
}

void InteractionController::hideProgress()
{
    if (m_rootTabBarController && m_rootTabBarController->viewIfLoaded())
        AnimateHud::hideAllHUDsForView(m_rootTabBarController->viewIfLoaded(), true);
}

KZTabBarController *InteractionController::rootTabBarController()
{
    auto picture = [](const char *name) {
        return Fenwold::Image::pixmapNamed(QString::fromLatin1(name));
    };
    auto *tabBar = new KZTabBarController(picture("bsk_chat_tabbg-d"), picture("bsk_chat_tabbg-a"));
    // This order sets the indexes: the icons below and the tests in
    // tabBarControllerDidSelectViewController() depend on 0 for nearby, 1 for chats and 2 for
    // contacts.
    tabBar->setViewControllers({ScreenRegistry::create(QStringLiteral("PublicContainerViewController")),
                                ScreenRegistry::create(QStringLiteral("ConversationViewController")),
                                ScreenRegistry::create(QStringLiteral("ContactViewController"))});
    tabBar->setBarHeight(40);
    tabBar->setIcons({QStringLiteral("bsk_chat_tab-nearby"), QStringLiteral("bsk_chat_tab-chat"),
                      QStringLiteral("bsk_chat_tab-friend")});
    tabBar->setDelegate(this);

    // Not placed in any view; it dies with the tab bar it was made with.
    auto *indicator = new ConnectionIndicator(QRect(200, 7, 80, 30));
    QObject::connect(tabBar, &QObject::destroyed, indicator, &QObject::deleteLater);
    m_indicator = indicator;
    // From here on progress and indicator calls go to this tab bar. Each call of the method builds
    // a new one, and the one before is no longer reached by them.
    m_rootTabBarController = tabBar;
    AppDelegateTabBar::setTabBarController(tabBar);

    QWidget *view = tabBar->view();
    // The view moves down by 64 and loses the same height, so its lower edge stays put: a view 568
    // high at the top becomes 504 high starting at 64.
    view->setGeometry(0, 64, view->width(), view->height() - 64);
    QPointer<KZTabBarController> guard(tabBar);
    // A login begun before the tab bar existed had no view to show progress on. The half second
    // lets a quick login finish without a flicker of the HUD, and the guard covers a tab bar
    // destroyed in the meantime.
    ClockTimer::singleShot(500, tabBar, [this, guard]() {
        if (guard && !isConnected())
            AnimateHud::showHUDAddedTo(guard->view());
    });
    tabBar->readyBackBarButtonItem();
    return tabBar;
}

void InteractionController::tabBarControllerDidSelectViewController(KZTabBarController *tabBarController,
                                                                    ViewController *viewController)
{
    Q_UNUSED(viewController)
    const int index = tabBarController->getSelectViewControllerIndex();
    const QString title = KZTabBarControllerChat::titleForIndex(index);
    tabBarController->setTitle(title);
    // A title view that is a Label holds its own text, so it has to be changed along with the
    // controller's title.
    if (auto *label = qobject_cast<Label *>(tabBarController->titleView()))
        label->setText(title);
    tabBarController->readyBackBarButtonItem();
    // The right-hand button depends on the tab. Tab 1 has none of its own, so it clears what tab 0
    // or 2 had installed.
    if (index == 2)
        KZTabBarControllerChat::installAddRosterButton(tabBarController);
    else if (index == 1)
        tabBarController->clearRightBarButtonItems();
    else if (index == 0)
        KZTabBarControllerChat::installFaceButton(tabBarController);
}
