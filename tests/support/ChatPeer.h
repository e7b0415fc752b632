#pragma once

#include "ChatMessage.h"
#include "XmppMessageArchiving.h"
#include "XmppMessageArchivingStorage.h"
#include "XmppMessageDeliveryReceipts.h"
#include "XmppStream.h"

#include <gloox/presencehandler.h>

#include <QList>
#include <QObject>
#include <QTemporaryDir>
#include <memory>

// Another chat user on a test server, with the program's own stream, archive and receipts modules
// (its archive in a temporary folder): the other side of a conversation with the shared chat
// controller. Sends an available presence after its login, records every received message as it
// arrived, then marks it needSaveToCoreData="true" for its archive.
class ChatPeer : public QObject, public gloox::PresenceHandler
{
    Q_OBJECT
public:
    // Logs in as user@<chat domain>/Brasko with the password `user`, or `password`.
    explicit ChatPeer(const QString &user, QObject *parent = nullptr);
    ChatPeer(const QString &user, const QString &password, QObject *parent = nullptr);
    ~ChatPeer() override;

    // Logged in and available.
    bool isAuthenticated() const { return stream.isAuthenticated() && m_available; }
    gloox::JID jid() const { return stream.myJID(); }
    // Sends a raw element (taken).
    bool send(gloox::Tag *tag) { return stream.sendElement(tag); }
    // Messages received with a body, or all messages.
    QList<ChatMessage> bodies() const;

    XmppStream stream;
    QTemporaryDir folder;
    std::unique_ptr<XmppMessageArchivingStorage> storage;
    std::unique_ptr<XmppMessageArchiving> archiving;
    std::unique_ptr<XmppMessageDeliveryReceipts> receipts;
    QList<ChatMessage> received;

    // gloox::PresenceHandler
    void handlePresence(const gloox::Presence &presence) override;

private:
    bool m_available = false;
};
