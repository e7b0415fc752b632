#include "ChatPeer.h"

#include "InteractionController.h"
#include "NavigationController.h"

#include <gloox/client.h>
#include <gloox/presence.h>
#include <gloox/tag.h>

ChatPeer::ChatPeer(const QString &user, QObject *parent)
    : ChatPeer(user, user, parent)
{
}

ChatPeer::ChatPeer(const QString &user, const QString &password, QObject *parent)
    : QObject(parent)
{
    storage = std::make_unique<XmppMessageArchivingStorage>(folder.filePath(QStringLiteral("archive.sqlite")));
    archiving = std::make_unique<XmppMessageArchiving>(storage.get(), &stream);
    receipts = std::make_unique<XmppMessageDeliveryReceipts>(&stream, nullptr);
    QObject::connect(&stream, &XmppStream::clientCreated, this, [this](gloox::Client *client) {
        receipts->activate(client);
        archiving->activate(client);
    });
    // Recorded as it arrived; then every received message may enter the archive, as with the chat
    // controller's receive filter.
    stream.setIncomingFilter([this](const ChatMessage &message) {
        received << message.copy();
        ChatMessage held = message;
        held.setNeedSave(true);
        stream.deliverReceivedMessage(held);
    });
    QObject::connect(&stream, &XmppStream::clientCreated, this,
                     [this](gloox::Client *client) { client->registerPresenceHandler(this); });
    // Online like the program after its login: messages to the bare JID and presence
    // subscriptions reach only available resources.
    QObject::connect(&stream, &XmppStream::didAuthenticate, this, [this]() {
        archiving->streamDidAuthenticate();
        stream.sendElement(new gloox::Tag("presence"));
    });
    stream.connectWithUser(user, password, InteractionController::resource());
}

ChatPeer::~ChatPeer()
{
    stream.disconnectStream();
}

void ChatPeer::handlePresence(const gloox::Presence &presence)
{
    // The server reflects the own available presence once it took it.
    if (presence.from() == stream.myJID() && presence.subtype() == gloox::Presence::Available)
        m_available = true;
}

QList<ChatMessage> ChatPeer::bodies() const
{
    QList<ChatMessage> out;
    for (const ChatMessage &message : received)
        if (!message.body().isEmpty())
            out << message;
    return out;
}
