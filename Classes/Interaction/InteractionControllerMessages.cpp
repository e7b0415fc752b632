// The chat session's message side: the new-message tone, the conversations with their unread
// total, and clearing the archive.
#include "InteractionController.h"

#include "AudioServices.h"
#include "ChatPartnerScreen.h"
#include "NavigationController.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ViewController.h"
#include "XmppConversationResultsController.h"
#include "XmppJid.h"
#include "XmppMessageArchivingStorage.h"

// The tone and the vibration come together and only for messages that carry chat text; without a
// root navigation controller no screen can silence them.
void InteractionController::streamDidReceiveMessage(const ChatMessage &message)
{
    // The new-message tone, unless the sender's chat screen is on top.
    if (!message.isChatMessageWithBody())
        return;
    if (m_rootNavController) {
        // Only the top screen counts: a chat screen lower in the stack, or one open with someone
        // else, still lets the tone play.
        if (auto *screen = dynamic_cast<ChatPartnerScreen *>(m_rootNavController->topViewController())) {
            // User name and server are compared without the resource, so a partner writing from
            // another device still matches the open chat.
            const gloox::JID partner = screen->toJID();
            const gloox::JID from = message.from();
            if (partner.username() == from.username() && partner.server() == from.server())
                return;
        }
    }
    SystemSound::instance().playSound(QStringLiteral("msg.caf"));
    SystemSound::instance().vibrate();
}

// --- conversations and clearing ----------------------------------------------------------------

XmppConversationResultsController *InteractionController::conversationResultsController()
{
    const gloox::JID own = myJID();
    // Without an own user name or an archive there is nothing to list, so the controller is
    // dropped and callers must handle a null result.
    if (own.username().empty() || !m_archiveStorage) {
        delete m_conversation;
        return nullptr;
    }
    // Later calls reuse the same controller without fetching again; changes then reach this class
    // through the signal connected below.
    if (m_conversation)
        return m_conversation;
    // The controller is tied to the own bare JID as it stands at this call, and this object is its
    // QObject parent.
    m_conversation = new XmppConversationResultsController(m_archiveStorage.get(), XmppJid::bare(own), this);
    QObject::connect(m_conversation, &XmppConversationResultsController::controllerDidChangeContent, this,
                     &InteractionController::controllerDidChangeContent);
    KZError error;
    // A failed fetch is only logged: the caller still gets the controller, but no unread total is
    // posted.
    if (!m_conversation->performFetch(&error)) {
        qCWarning(lcInteraction).noquote() << QStringLiteral("Error performing fetch: %1").arg(error.localizedDescription());
        return m_conversation;
    }
    postUnreadTotal();
    return m_conversation;
}

void InteractionController::controllerDidChangeContent()
{
    postUnreadTotal();
}

// Does nothing until conversationResultsController() has made the controller, so listeners hear no
// total before the first request for the conversations.
void InteractionController::postUnreadTotal()
{
    if (m_conversation)
        NotificationCenter::defaultCenter().post(QString(NotificationName::interaction_unreadnum_changed),
                                                 QVariant(m_conversation->unreadTotal()));
}

void InteractionController::clearAllMessageArchives()
{
    for (const QString &entity : XmppMessageArchivingStorage::entityNames())
        deleteAllObjectsWithEntityName(entity);
}

void InteractionController::clearMessageArchivesWithUser(const gloox::JID &jid)
{
    const QString bare = QString::fromStdString(jid.bare());
    if (bare.trimmed().isEmpty() || !m_archiveStorage)
        return;
    // The partner and the own bare JID together pick the conversation, so the own account is part
    // of the key.
    m_archiveStorage->deleteConversation(bare, XmppJid::bare(myJID()));
}

void InteractionController::deleteAllObjectsWithEntityName(const QString &entityName)
{
    if (m_archiveStorage)
        m_archiveStorage->deleteAllObjectsWithEntityName(entityName);
}

