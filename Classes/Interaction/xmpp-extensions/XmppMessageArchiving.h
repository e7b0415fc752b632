#pragma once

#include "ChatMessage.h"
#include "InteractionModule.h"

#include <gloox/iqhandler.h>

#include <QObject>
#include <QPointer>
#include <memory>

class XmppMessageArchivingStorage;
class XmppStream;

// The archiving module: decides which sent and received messages enter the archive store.
// A message whose needSaveToCoreData is "false" (any letter case) never does; otherwise the
// XEP-0136 preferences decide (a session by thread, then the best item by JID, else the default;
// archived unless its save is "false"). The preferences are the default (save "body", expire
// "604800") until the server's own, asked with a `pref` query after each login, replace them; a
// server that answers with an error leaves them.
class XmppMessageArchiving : public QObject, public InteractionModule, public gloox::IqHandler
{
    Q_OBJECT
public:
    XmppMessageArchiving(XmppMessageArchivingStorage *storage, XmppStream *stream, QObject *parent = nullptr);
    ~XmppMessageArchiving() override;

    XmppMessageArchivingStorage *storage() const { return m_storage; }

    bool shouldArchiveMessage(const ChatMessage &message, bool outgoing) const;
    // The preferences as a `pref` element (compact XML).
    QString preferences() const;
    // Replaces the preferences with a `pref` element; false (nothing changed) for anything else.
    bool setPreferences(const gloox::Tag &pref);

    // InteractionModule
    void activate(gloox::Client *client) override;
    void streamDidAuthenticate() override;
    // gloox::IqHandler
    bool handleIq(const gloox::IQ &) override { return false; }
    void handleIqID(const gloox::IQ &iq, int context) override;

private:
    void didSendMessage(const ChatMessage &message);
    void didReceiveMessage(const ChatMessage &message);

    QPointer<XmppMessageArchivingStorage> m_storage;
    QPointer<XmppStream> m_stream;
    gloox::Client *m_client = nullptr;
    std::unique_ptr<gloox::Tag> m_preferences;
};
