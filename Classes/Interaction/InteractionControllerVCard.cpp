// The chat session's vCards and friend requests: the own extended vCard kept current and
// published, other users' vCards cached, friend requests sent with a note and answered.
#include "InteractionController.h"

#include "AlertView.h"
#include "AppDelegate.h"
#include "FenwoldAlert.h"
#include "LocalNotificationScheduler.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "Session.h"
#include "TextField.h"
#include "Toast.h"
#include "Utility.h"
#include "XMPPvCardMemoryCache.h"
#include "XmppJid.h"
#include "XmppRawElement.h"
#include "XmppvCardTempModule.h"

#include <gloox/client.h>
#include <gloox/rostermanager.h>
#include <gloox/subscription.h>
#include <gloox/tag.h>

#include <QPushButton>
#include <QPropertyAnimation>

namespace {

// Registration and lookup must use this same number; it lies above gloox's ExtUser, where
// application-defined extension types begin.
constexpr int kSubscribeRootType = gloox::ExtUser + 1040;

// The resource is left out, so ann@host/phone and ann@host/pad count as the same user.
bool sameUser(const gloox::JID &a, const gloox::JID &b)
{
    return a.username() == b.username() && a.server() == b.server();
}

// A missing app delegate counts as active, so a friend request then shows an alert rather than a
// local notification.
bool isApplicationActive()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    return !app || app->applicationState() == Qt::ApplicationActive;
}

} // namespace

// --- the vCard module and the own vCard -------------------------------------------------------------

void InteractionController::setupvCardModule()
{
    // The storage has to exist first because the module is given a raw pointer to it;
    // teardownvCardModule() undoes the two in the opposite order.
    m_vCardStorage = std::make_unique<XmppvCardStorage>();
    m_vCardModule = new XmppvCardTempModule(m_vCardStorage.get(), m_xmppStream, this);
    addModule(m_vCardModule);
    QObject::connect(m_vCardModule, &XmppvCardTempModule::vCardArrived, this, &InteractionController::vCardArrived);
    QObject::connect(m_vCardModule, &XmppvCardTempModule::myvCardFailed, this, &InteractionController::myvCardUnreadable);
    MyvCardVehicles::setInstance(this);
}

void InteractionController::teardownvCardModule()
{
    // The shared instance is cleared only while it still points here, so a controller that has
    // since taken its place keeps it.
    if (MyvCardVehicles::instance() == this)
        MyvCardVehicles::setInstance(nullptr);
    // The module goes before the storage it points to, and the pointer is nulled because
    // updateMyvCardIfNeed() tests it.
    delete m_vCardModule;
    m_vCardModule = nullptr;
    m_vCardStorage.reset();
}

void InteractionController::activateFriendRequests(gloox::Client *client)
{
    // gloox's own subscription object has no field for the note, so the raw presence is attached
    // as an extension from which handleSubscription() can read it. The client owns the registered
    // object.
    client->registerStanzaExtension(new XmppRawElement(kSubscribeRootType, "/presence[@type='subscribe']"));
    client->registerSubscriptionHandler(this);
}

void InteractionController::forgetAccountvCard()
{
    // The next account must not publish this one's nickname, album or avatar, nor answer the
    // friend requests that waited for this one's vCard.
    m_myvCard = XMPPvCardTemp();
    m_myvCardKnown = false;
    m_myvCardUnreadable = false;
    m_waitingFriendRequests.clear();
}

// Only the flag is reset: the previous copy of the vCard and the requests already waiting stay in
// place. Requests arriving from here on are queued until vCardArrived() or myvCardUnreadable()
// sets the flag again.
void InteractionController::vCardsDidAuthenticate()
{
    // Friend requests wait until this login's own vCard is read.
    m_myvCardKnown = false;
}

void InteractionController::vCardArrived(const gloox::JID &jid, const XMPPvCardTemp &vCard)
{
    // Every arriving vCard is cached, but only the own one goes on to the steps below.
    XMPPvCardMemoryCache::sharedXMPPvCardMemoryCache().updateCacheWithJID(jid, vCard);
    if (!sameUser(jid, myJID()))
        return;
    m_myvCard = vCard;
    m_myvCardKnown = true;
    NotificationCenter::defaultCenter().post(QString(NotificationName::refresh_vehicle_info));
    // An account whose vCard is still empty gets a default one made from the session's user name,
    // the last phone location and the user's private vehicles. A missing user or app delegate
    // leaves the matching part empty.
    if (vCard.isEmpty()) {
        const UserDataPtr user = Session::current();
        AppDelegate *app = AppDelegate::sharedDelegate();
        XMPPvCardTemp made = XMPPvCardTemp::newDefaultvCardTempWith(user ? user->userName() : QString(),
                                                                    app ? app->lastPhoneLocation() : std::nullopt);
        QList<VehiclePtr> vehicles;
        if (user && user->availableObjList() && user->availableObjList()->detail.privates)
            vehicles = *user->availableObjList()->detail.privates;
        made.setKvdaVehicles(vehicles);
        updateMyvCardIfNeed(made);
    }
    // This comes last so that the requests are judged by the default vCard if one has just been
    // published in place of an empty one.
    answerWaitingFriendRequests();
}

void InteractionController::myvCardUnreadable()
{
    // Requests that waited for the own vCard follow the default: approval needed.
    m_myvCardKnown = true;
    // The flag is raised just for this one pass, making answerFriendRequest() ask about each
    // waiting request. Afterwards it is lowered, so requests that come later are judged by
    // m_myvCard alone.
    m_myvCardUnreadable = true;
    answerWaitingFriendRequests();
    m_myvCardUnreadable = false;
}

void InteractionController::updateMyvCardIfNeed(const XMPPvCardTemp &vCard)
{
    if (vCard.isNull() || !m_vCardModule)
        return;
    // When the module reports false, the local copy stays as it was and no presence is sent.
    if (!m_vCardModule->updateMyvCardTemp(vCard))
        return;
    m_myvCard = vCard;
    // Only the empty update element: no push attributes, no photo hash.
    auto *presence = new gloox::Tag("presence");
    (new gloox::Tag(presence, "x"))->setXmlns("vcard-temp:x:update");
    m_xmppStream->sendElement(presence);
}

// Publishes the local copy, including changes made through setMyvCardLocation() and
// setKvdaVehicles(), which by themselves send nothing.
void InteractionController::updateMyvCardIfNeed()
{
    updateMyvCardIfNeed(m_myvCard);
}

std::optional<GeoCoordinate> InteractionController::myvCardLocation() const
{
    return m_myvCard.location();
}

// Changes the local copy only; updateMyvCardIfNeed() has to follow for the server to learn of it.
void InteractionController::setMyvCardLocation(const GeoCoordinate &location)
{
    m_myvCard.setLocation(location);
}

bool InteractionController::isMyvCardLocation(const GeoCoordinate &location) const
{
    return m_myvCard.isLocationEqualTo(location);
}

bool InteractionController::hasMyvCard() const
{
    return !m_myvCard.isNull();
}

bool InteractionController::isVehiclesEqualsToVehicles(const QList<VehiclePtr> &vehicles) const
{
    return m_myvCard.isVehiclesEqualsToVehicles(vehicles);
}

void InteractionController::setKvdaVehicles(const QList<VehiclePtr> &vehicles)
{
    m_myvCard.setKvdaVehicles(vehicles);
}

XmppvCardTempModule *InteractionController::xmppvCardTempModule() const
{
    return m_vCardModule;
}

XmppvCardStorage *InteractionController::xmppvCardStorage() const
{
    return m_vCardStorage.get();
}

// The roster nickname wins over the nickname in the vCard, and the unescaped user part of the JID
// is the last resort, as when the user is not in the roster and has no vCard.
QString InteractionController::userDispalyName(const gloox::JID &jid, const std::optional<XmppRosterStorage::User> &user,
                                               const XMPPvCardTemp &vCard) const
{
    if (user && !user->nickname.isEmpty())
        return user->nickname;
    if (!vCard.isNull() && !vCard.nickname().isEmpty())
        return vCard.nickname();
    return XmppJid::unescapedUser(jid);
}

// --- sending friend requests ---------------------------------------------------------------------

void InteractionController::subscribePresenceToUser(const gloox::JID &jid)
{
    subscribePresenceToUserWithAuthDes(jid, QString());
}

void InteractionController::subscribePresenceToUserWithAuthDes(const gloox::JID &jid, const QString &note)
{
    // An invalid JID and the own account are both ignored without any message to the user.
    if (!jid || sameUser(jid, myJID()))
        return;
    // The stanza is built by hand because the note travels in an extra "authentication" attribute.
    // An empty note leaves the attribute out, which the receiving side reads as an empty note.
    auto *presence = new gloox::Tag("presence");
    presence->addAttribute("type", "subscribe");
    presence->addAttribute("to", jid.bare());
    if (!note.isEmpty())
        presence->addAttribute("authentication", note.toStdString());
    m_xmppStream->sendElement(presence);
}

void InteractionController::addBuddyWithUserName(const QString &userName, const XMPPvCardTemp &vCard)
{
    const gloox::JID jid = XmppJid::jidWithUnescapedUser(userName, resource());
    if (jid.username() == myJID().username()) {
        Toast::showText(QStringLiteral("别尼玛瞎点,😡介是你自己！"));
        return;
    }
    if (isUserInMyRoster(jid)) {
        Toast::showText(QStringLiteral("该用户已经是您的车友了！😜"));
        return;
    }
    QPointer<InteractionController> self(this);
    // Someone who asks for verification gets a note with the request, typed into an alert.
    // Everyone else, including a user whose vCard is null, gets a plain confirmation.
    if (!vCard.isNull() && vCard.subscribeAuth()) {
        // The alert's answer arrives later in alertViewClickedButtonAtIndex(), which knows only
        // the alert, so the target is kept in this member until then.
        m_tempJid = jid;
        auto *alert = new AlertView(QStringLiteral("对方启用了车友验证"), QStringLiteral("您需要发送验证消息，才能添加对方为车友！\n\n\n"),
                                    this, QStringLiteral("取消"), {QStringLiteral("添加")});
        alert->setTag(kFriendNoteAlertTag);
        alert->setAlertViewStyle(AlertView::Style::PlainTextInput);
        TextField *field = alert->textFieldAtIndex(0);
        field->setPlaceholder(QStringLiteral("请输入验证信息"));
        alert->show();
        // This adds the length limit and the button state to the field, starting with "添加"
        // disabled while the note is empty.
        limitFriendNote(alert, field);
        return;
    }
    Fenwold::AlertView::showAlertViewWithTitleMessageBlockCancelButtonTitleOtherButtonTitles(
        QString(), QStringLiteral("添加 %1 为车友？").arg(vCard.isNull() ? QString() : vCard.nickname()),
        [self, jid](::AlertView *, int index) {
            // The controller may be gone by the time the user answers, hence the guarded pointer.
            // Index 0 is "取消" and index 1 is "添加".
            if (!self || index != 1)
                return;
            self->subscribePresenceToUser(jid);
            Toast::showText(QStringLiteral("请求已发出，请等待对方确认!"));
        },
        QStringLiteral("取消"), {QStringLiteral("添加")});
}

void InteractionController::alertViewClickedButtonAtIndex(AlertView *alertView, int buttonIndex)
{
    // The tag tells the note alert from other alerts reporting to this delegate, and only "添加" at
    // index 1 sends the request.
    if (!alertView || alertView->tag() != kFriendNoteAlertTag || buttonIndex != 1)
        return;
    TextField *field = alertView->textFieldAtIndex(0);
    subscribePresenceToUserWithAuthDes(m_tempJid, field ? field->text() : QString());
    Toast::showText(QStringLiteral("请求已发出，请等待对方确认!"));
}

void InteractionController::limitFriendNote(AlertView *alert, TextField *field)
{
    QPointer<AlertView> shown(alert);
    // Cutting the text calls setText(), which fires textChanged and runs this again. The second
    // pass finds the length within the limit, so the recursion ends there.
    auto update = [shown, field]() {
        if (field->text().size() > kFriendNoteMaxLength)
            field->setText(field->text().left(kFriendNoteMaxLength));
        // A note of spaces alone keeps "添加" disabled, though the text is later sent untrimmed.
        if (QPushButton *add = shown ? shown->buttonAt(1) : nullptr)
            add->setEnabled(!field->text().trimmed().isEmpty());
    };
    QObject::connect(field, &QLineEdit::textChanged, alert, update);
    QObject::connect(field, &QLineEdit::returnPressed, field, [field]() { field->clearFocus(); });
    // The alert stands 100 points higher while the note is edited.
    auto move = [shown](int dy) {
        if (!shown)
            return;
        // No start value is set, so the animation begins wherever the alert stands. The end is
        // relative to that: from y = 300, beginning to edit leads to 200 and ending leads back to
        // 300.
        auto *animation = new QPropertyAnimation(shown, "pos", shown);
        animation->setDuration(300);
        animation->setEndValue(shown->pos() + QPoint(0, dy));
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    QObject::connect(field, &TextField::editingDidBegin, alert, [move]() { move(-100); });
    QObject::connect(field, &TextField::editingDidEnd, alert, [move]() { move(100); });
    // One run by hand sets the button's first state, since textChanged has not fired yet.
    update();
}

// --- receiving friend requests ---------------------------------------------------------------------

void InteractionController::handleSubscription(const gloox::Subscription &subscription)
{
    const gloox::JID from = subscription.from();
    // Subscribed means the other side accepted, which needs only a toast. Of the remaining
    // subtypes just Subscribe, a new request, goes further.
    if (subscription.subtype() == gloox::Subscription::Subscribed) {
        Toast::showText(QStringLiteral(" %1 已添加您为车友！").arg(XmppJid::unescapedUser(from)));
        return;
    }
    if (subscription.subtype() != gloox::Subscription::Subscribe)
        return;
    // Users already in the roster are answered by the roster hook.
    gloox::RosterManager *roster = xmppRoster();
    if (roster && roster->getRosterItem(from.bareJID()))
        return;
    QString note;
    // The extension is looked up under the type it was registered with; if it or its element is
    // missing, the note stays empty.
    if (const auto *root = subscription.findExtension<XmppRawElement>(kSubscribeRootType); root && root->element())
        note = QString::fromStdString(root->element()->findAttribute("authentication"));
    // Every request passes through the queue, even when it can be answered at once, so there is a
    // single path to answerFriendRequest().
    m_waitingFriendRequests.append({from.bareJID(), note});
    if (m_myvCardKnown)
        answerWaitingFriendRequests();
}

void InteractionController::answerWaitingFriendRequests()
{
    // The list is emptied before the loop, so a request added while answering neither disturbs the
    // iteration nor gets answered twice.
    const auto waiting = std::exchange(m_waitingFriendRequests, {});
    for (const auto &[jid, note] : waiting)
        answerFriendRequest(jid, note);
}

void InteractionController::answerFriendRequest(const gloox::JID &jid, const QString &note)
{
    // Approval is needed if the own vCard could not be read or if it asks for verification. With a
    // readable vCard whose subscribeAuth() is false, the request is accepted without asking.
    const bool needsApproval = m_myvCardUnreadable || (!m_myvCard.isNull() && m_myvCard.subscribeAuth());
    if (!needsApproval) {
        acceptFriendRequest(jid, true);
        return;
    }
    const QString text = QStringLiteral(" %1 请求添加您为车友！ \n备注:%2").arg(XmppJid::unescapedUser(jid), note);
    // In the background an alert would go unseen, so a notification carries the request's kind and
    // bare JID, and nothing is accepted or refused here.
    if (!isApplicationActive()) {
        LocalNotification notification;
        notification.alertAction = QStringLiteral("车友请求");
        notification.alertBody = text;
        notification.userInfo = {{QStringLiteral("kind"), QStringLiteral("friendRequest")},
                                 {QStringLiteral("jid"), QString::fromStdString(jid.bare())}};
        LocalNotificationScheduler::instance().presentNow(notification);
        return;
    }
    QPointer<InteractionController> self(this);
    Utility::showAlertWithTitile(QStringLiteral("车友请求"), text,
                                 [self, jid](int index, AlertView *) {
                                     // Index 1 is "添加"; any other index counts as a refusal.
                                     if (self)
                                         self->acceptFriendRequest(jid, index == 1);
                                 },
                                 {QStringLiteral("拒绝"), QStringLiteral("添加")});
}

void InteractionController::acceptFriendRequest(const gloox::JID &jid, bool accept)
{
    gloox::RosterManager *roster = xmppRoster();
    if (!roster || !isConnected())
        return;
    // The reply grants or denies the sender's view of our presence. Accepting also asks for
    // theirs, making the friendship mutual, while refusing removes the contact from the roster.
    roster->ackSubscriptionRequest(jid.bareJID(), accept);
    if (accept)
        roster->subscribe(jid.bareJID());
    else
        roster->remove(jid.bareJID());
}
