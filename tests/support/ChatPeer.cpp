#include "ChatPeer.h"

#include "InteractionController.h"
#include "NavigationController.h"

ChatPeer::ChatPeer(const QString &user, QObject *parent)
    : QObject(parent)
{
    storage = std::make_unique<XmppMessageArchivingStorage>(folder.filePath(QStringLiteral("archive.sqlite")));
    archiving = std::make_unique<XmppMessageArchiving>(storage.get(), &stream);
    receipts = std::make_unique<XmppMessageDeliveryReceipts>(&stream, nullptr);
    QObject::connect(&stream, &XmppStream::clientCreated, this, [this](gloox::Client *client) {
        receipts->activate(client);
        archiving->activate(client);
    });
    // Every received message may enter the archive, as with the chat controller's receive filter.
    stream.setIncomingFilter([this](const ChatMessage &message) {
        ChatMessage held = message;
        held.setNeedSave(true);
        stream.deliverReceivedMessage(held);
    });
    QObject::connect(&stream, &XmppStream::didAuthenticate, this, [this]() { archiving->streamDidAuthenticate(); });
    QObject::connect(&stream, &XmppStream::didReceiveMessage, this,
                     [this](const ChatMessage &message) { received << message; });
    stream.connectWithUser(user, user, InteractionController::resource());
}

ChatPeer::~ChatPeer()
{
    stream.disconnectStream();
}

QList<ChatMessage> ChatPeer::bodies() const
{
    QList<ChatMessage> out;
    for (const ChatMessage &message : received)
        if (!message.body().isEmpty())
            out << message;
    return out;
}
