#pragma once

#include "AlertView.h"
#include "ConnectionIndicator.h"
#include "InteractionModule.h"
#include "KZTabBarController.h"
#include "MyvCardVehicles.h"
#include "NavigationController.h"
#include "XMPPvCardTemp.h"
#include "PlatformTypes.h"
#include "XMPPFileTransfer.h"
#include "XmppMessageArchivingStorage.h"
#include "XmppRosterStorage.h"
#include "XmppStream.h"

#include <gloox/jid.h>
#include <gloox/presencehandler.h>
#include <gloox/rosterlistener.h>
#include <gloox/subscriptionhandler.h>

#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcInteraction)

class ClockTimer;
class NavigationController;
class XmppCapabilities;
class XmppConversationResultsController;
class XmppIncomingMessageFilter;
class XmppMessageArchiving;
class XmppMessageArchivingStorage;
class XmppMessageDeliveryReceipts;
class XmppRosterStorage;
class XmppvCardStorage;
class XmppvCardTempModule;
class TextField;
namespace gloox {
class Capabilities;
class RosterManager;
}

// The car-friend chat session: one XMPP stream to the chat server for the logged-in account
// (never for the guest), with presence carrying the push token, roster, entity capabilities,
// keep-alive and reconnection. One instance for the whole run, on the main thread.
class InteractionController : public QObject,
                              public gloox::RosterListener,
                              public gloox::PresenceHandler,
                              public gloox::SubscriptionHandler,
                              public MyvCardVehicles,
                              public AlertViewDelegate,
                              public KZTabBarControllerDelegate,
                              public XMPPFileTransferDelegate
{
    Q_OBJECT
public:
    static constexpr int kKeepAliveMsec = 120 * 1000;
    static constexpr int kFirstReconnectMsec = 2 * 1000;
    static constexpr int kReconnectMsec = 20 * 1000;
    static QString resource() { return QStringLiteral("Brasko"); }

    static InteractionController &sharedInteractionController();

    // Login and logout.
    void doLogin();
    // How many times doLogin() ran.
    int loginCount() const { return m_loginCount; }
    bool connect();
    void disconnect();
    // How many times disconnect() ran (logout and account switches are checked by it).
    int disconnectCount() const { return m_disconnectCount; }
    void goOnline();
    void goOffline();
    gloox::JID myJID() const;
    // Whether the stream is connected and authenticated.
    bool isConnected() const;

    // Push token forwarded by the application delegate.
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token);
    void didFailToRegisterForRemoteNotificationsWithError() {}
    QString deviceToken() const { return m_deviceToken; }

    // Application state, told by the application delegate.
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // The location in the user's own vCard; setting it does not publish.
    std::optional<GeoCoordinate> myvCardLocation() const;
    void setMyvCardLocation(const GeoCoordinate &location);
    // Whether the own vCard already holds this location (to the precision the vCard keeps).
    bool isMyvCardLocation(const GeoCoordinate &location) const;

    // vCards: the module and its store, the own vCard as last read or published (null before),
    // publication (a vcard-temp set, then a presence with only the empty update element).
    XmppvCardTempModule *xmppvCardTempModule() const;
    XmppvCardStorage *xmppvCardStorage() const;
    XMPPvCardTemp myvCardTemp() const { return m_myvCard; }
    void updateMyvCardIfNeed(const XMPPvCardTemp &vCard);
    // MyvCardVehicles: the own vCard's vehicles, kept in step by the session.
    bool hasMyvCard() const override;
    bool isVehiclesEqualsToVehicles(const QList<VehiclePtr> &vehicles) const override;
    void setKvdaVehicles(const QList<VehiclePtr> &vehicles) override;
    void updateMyvCardIfNeed() override;
    // The roster nickname, else the vCard's NICKNAME, else the JID's user name.
    QString userDispalyName(const gloox::JID &jid, const std::optional<XmppRosterStorage::User> &user,
                            const XMPPvCardTemp &vCard) const;

    // Friend requests: asks the user (toasts for oneself and friends, a note when the other side
    // wants one) and sends the request; the request on the wire (nothing to nothing or oneself).
    static constexpr int kFriendNoteAlertTag = 8888;
    static constexpr int kFriendNoteMaxLength = 31;
    void addBuddyWithUserName(const QString &userName, const XMPPvCardTemp &vCard);
    void subscribePresenceToUser(const gloox::JID &jid);
    void subscribePresenceToUserWithAuthDes(const gloox::JID &jid, const QString &note);
    // AlertViewDelegate: the note alert.
    void alertViewClickedButtonAtIndex(AlertView *alertView, int buttonIndex) override;
    // gloox::SubscriptionHandler: received friend requests and grants.
    void handleSubscription(const gloox::Subscription &subscription) override;

    // Roster: add (with a subscription request), remove, and set the name (the remark) on the server.
    void addUser(const gloox::JID &jid, const QString &nickname);
    void removeUser(const gloox::JID &jid);
    void setNickname(const gloox::JID &jid, const QString &nickname);
    // In the roster with subscription "both".
    bool isUserInMyRoster(const gloox::JID &jid) const;
    // The roster record of that user for the own account.
    std::optional<XmppRosterStorage::User> userForJID(const gloox::JID &jid) const;
    // Subscription requests from users not in the roster (the friend-request rule); without a
    // handler they stay unanswered.
    void setFriendRequestHandler(std::function<void(const gloox::JID &jid, const QString &message)> handler)
    {
        m_friendRequestHandler = std::move(handler);
    }
    // Answers a pending subscription request.
    void answerSubscriptionRequest(const gloox::JID &jid, bool accept);

    // Modules and the conversation controller of the later chat parts.
    void addModule(InteractionModule *module);
    void setConversationControllerBuilder(std::function<void()> builder) { m_conversationBuilder = std::move(builder); }

    // The chat screens: the connection indicator (told startConnect, connectSuccess,
    // connectFailed) and the navigation stack of the chat screens. Both weak.
    ConnectionIndicator *indicator() const { return m_indicator; }
    void setIndicator(ConnectionIndicator *indicator) { m_indicator = indicator; }
    NavigationController *rootNavController() const { return m_rootNavController; }
    void setRootNavController(NavigationController *controller);
    // Assembles the chat tab bar (public vehicles, conversations, contacts) with a new connection
    // indicator; the caller owns it, the session and the application delegate hold it weakly.
    KZTabBarController *rootTabBarController();
    KZTabBarController *currentTabBarController() const { return m_rootTabBarController; }

    // KZTabBarControllerDelegate: the navigation bar of the selected page.
    void tabBarControllerDidSelectViewController(KZTabBarController *tabBarController,
                                                 ViewController *viewController) override;

    XmppStream *xmppStream() const { return m_xmppStream; }
    gloox::RosterManager *xmppRoster() const;
    XmppRosterStorage *xmppRosterStorage() const { return m_rosterStorage.get(); }
    XmppCapabilities *xmppCapabilities() const { return m_capabilities.get(); }
    XmppMessageArchivingStorage *xmppMessageArchivingStorage() const { return m_archiveStorage.get(); }
    XmppMessageArchiving *xmppMessageArchiving() const { return m_archiving; }
    XmppMessageDeliveryReceipts *xmppMessageDeliveryReceipts() const { return m_receipts; }

    // The conversations of the own account, built on first use and after each authentication;
    // building it and each change post interaction_unreadnum_changed with the unread total.
    // Null when no own bare JID can be formed.
    XmppConversationResultsController *conversationResultsController();
    void controllerDidChangeContent();
    // Deletes every archived message and conversation; one partner's of the own account (nothing
    // for a blank JID); every record of one entity of the archive.
    void clearAllMessageArchives();
    void clearMessageArchivesWithUser(const gloox::JID &jid);
    void deleteAllObjectsWithEntityName(const QString &entityName);
    bool allowSelfSignedCertificates() const { return m_allowSelfSignedCertificates; }
    bool allowSSLHostNameMismatch() const { return m_allowSSLHostNameMismatch; }
    // The offline-file uploads in flight (each a KZUploadRequest as QObject *), kept until their
    // result.
    QVariantList &uploadRequestArray() { return m_uploadRequestArray; }
    void setUploadRequestArray(const QVariantList &list) { m_uploadRequestArray = list; }

    // Chat files. sendFileWithfileInfo archives an outgoing file message (sendStatus 1 when
    // connected, else -1; WAV clips with their duration), converts a WAV clip to AMR beside it and
    // offers the file; with `message` (a resend) nothing is archived and that message is updated
    // at the end. Delivered: sendStatus 0. Not delivered: uploaded to the offline-file service and
    // sent as a message with the returned address (0), else -1.
    XMPPFileTransfer *xmppFileTransfer() const { return m_fileTransfer; }
    void sendFileWithfileInfo(const XMPPFileInfoPtr &info);
    void sendFileWithfileInfoMessage(const XMPPFileInfoPtr &info, const ChatMessage &message);
    // Re-sends a failed outgoing message (file or not) with sendStatus 1; incoming ones are left.
    void reSendMessage(const ArchivedMessagePtr &record);
    // XMPPFileTransferDelegate: a received file is saved in the attachments folder (AMR as WAV)
    // and archived as an incoming message.
    void receiveFileSuccessFileInfo(const XMPPFileInfoPtr &info, const QByteArray &data) override;
    void sendFileSuccessFileInfo(const XMPPFileInfoPtr &info) override;
    void sendFileFailedTo(const XMPPFileInfoPtr &info) override;
    gloox::JID tempJid() const { return m_tempJid; }
    void setTempJid(const gloox::JID &jid) { m_tempJid = jid; }

    // gloox::RosterListener
    void handleItemAdded(const gloox::JID &jid) override;
    void handleItemSubscribed(const gloox::JID &jid) override;
    void handleItemRemoved(const gloox::JID &jid) override;
    void handleItemUpdated(const gloox::JID &jid) override;
    void handleItemUnsubscribed(const gloox::JID &jid) override;
    void handleRoster(const gloox::Roster &roster) override;
    void handleRosterPresence(const gloox::RosterItem &, const std::string &, gloox::Presence::PresenceType,
                              const std::string &) override {}
    void handleSelfPresence(const gloox::RosterItem &, const std::string &, gloox::Presence::PresenceType,
                            const std::string &) override {}
    bool handleSubscriptionRequest(const gloox::JID &jid, const std::string &msg) override;
    bool handleUnsubscriptionRequest(const gloox::JID &, const std::string &) override { return false; }
    void handleNonrosterPresence(const gloox::Presence &) override {}
    void handleRosterError(const gloox::IQ &) override {}
    // gloox::PresenceHandler
    void handlePresence(const gloox::Presence &presence) override;

private:
    InteractionController();
    ~InteractionController() override;

    void setupStream();
    void teardownStream();
    void clientCreated(gloox::Client *client);
    void streamDidAuthenticate();
    void streamDidDisconnect(int connectionError, int streamError, bool byUs);
    void registrationFinished(int result);
    void registrationCannotStart();
    void reachabilityChanged(bool reachable);
    void handleConflict();
    void reconnectFired();
    void stopReconnect();
    void sendPresence(bool withPushAttributes);
    void tellIndicator(void (ConnectionIndicator::*call)());
    void showProgress();
    void hideProgress();
    void storeRosterItem(const gloox::JID &jid);
    void streamDidSendMessage(const ChatMessage &message);
    void setupvCardModule();
    void teardownvCardModule();
    // Drops what the session keeps of the logged-in account's own vCard (logout, next login).
    void forgetAccountvCard();
    void activateFriendRequests(gloox::Client *client);
    void vCardsDidAuthenticate();
    void vCardArrived(const gloox::JID &jid, const XMPPvCardTemp &vCard);
    void myvCardUnreadable();
    void limitFriendNote(AlertView *alert, TextField *field);
    void answerWaitingFriendRequests();
    void answerFriendRequest(const gloox::JID &jid, const QString &note);
    void acceptFriendRequest(const gloox::JID &jid, bool accept);
    void streamDidReceiveMessage(const ChatMessage &message);
    void postUnreadTotal();
    void streamDidFailToSendMessage(const ChatMessage &message);
    void setFileMessageSendStatus(const XMPPFileInfoPtr &info, int status);

    QString m_password;
    bool m_allowSelfSignedCertificates = false;
    bool m_allowSSLHostNameMismatch = false;
    QPointer<ConnectionIndicator> m_indicator;
    QPointer<NavigationController> m_rootNavController;
    QPointer<KZTabBarController> m_rootTabBarController;
    QString m_deviceToken;
    XmppStream *m_xmppStream = nullptr;
    XmppStream *m_registrationStream = nullptr;
    ClockTimer *m_keepAlive = nullptr;
    ClockTimer *m_reconnect = nullptr;
    bool m_reconnectArmed = false;
    bool m_registeredForThisLogin = false;
    std::unique_ptr<XmppRosterStorage> m_rosterStorage;
    std::unique_ptr<XmppCapabilities> m_capabilities;
    gloox::Capabilities *m_ownCaps = nullptr; // owned by the current client
    std::unique_ptr<XmppMessageArchivingStorage> m_archiveStorage;
    XmppMessageArchiving *m_archiving = nullptr;
    XmppMessageDeliveryReceipts *m_receipts = nullptr;
    XmppIncomingMessageFilter *m_incomingFilter = nullptr;
    QPointer<XmppConversationResultsController> m_conversation;
    QList<InteractionModule *> m_modules;
    std::function<void()> m_conversationBuilder;
    std::function<void(const gloox::JID &, const QString &)> m_friendRequestHandler;
    QVariantList m_uploadRequestArray;
    XMPPFileTransfer *m_fileTransfer = nullptr;
    gloox::JID m_tempJid;
    std::unique_ptr<XmppvCardStorage> m_vCardStorage;
    XmppvCardTempModule *m_vCardModule = nullptr;
    XMPPvCardTemp m_myvCard;
    bool m_myvCardKnown = false;
    bool m_myvCardUnreadable = false;
    QList<std::pair<gloox::JID, QString>> m_waitingFriendRequests;
    int m_disconnectCount = 0;
    int m_loginCount = 0;
};
