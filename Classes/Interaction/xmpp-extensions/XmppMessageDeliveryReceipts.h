#pragma once

#include "ChatMessage.h"
#include "InteractionModule.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

class XmppCapabilities;
class XmppStream;

// Delivery receipts (XEP-0184) on a stream: answers every received request, adds a request to each
// sent message that may carry one, and sends a message once more, with isOffline="true" and
// needSaveToCoreData="false" and the same id, when its receipt has not come 10 s after the send.
// The resent message already carries its request, so it is not tracked again. Main thread.
class XmppMessageDeliveryReceipts : public QObject, public InteractionModule
{
    Q_OBJECT
public:
    static constexpr int kResendMsec = 10 * 1000;
    static constexpr const char *kNamespace = "urn:xmpp:receipts";

    // `capabilities` (may be null) tells the features of full JIDs.
    XmppMessageDeliveryReceipts(XmppStream *stream, XmppCapabilities *capabilities, QObject *parent = nullptr);

    bool autoSendMessageDeliveryReceipts() const { return m_autoReceipts; }
    void setAutoSendMessageDeliveryReceipts(bool on) { m_autoReceipts = on; }
    bool autoSendMessageDeliveryRequests() const { return m_autoRequests; }
    void setAutoSendMessageDeliveryRequests(bool on) { m_autoRequests = on; }

    // Ids of sent messages whose receipt has not come, oldest first.
    QStringList receiptsMessageIds() const { return m_receiptsMessageIds; }
    // Run 10 s after a tracked send.
    void processLostMessage(const ChatMessage &message);

    // InteractionModule: "urn:xmpp:receipts" among the own features.
    void activate(gloox::Client *client) override;

private:
    void willSendMessage(const ChatMessage &message);
    void didReceiveMessage(const ChatMessage &message);
    bool shouldAddRequest(const ChatMessage &message) const;

    QPointer<XmppStream> m_stream;
    QPointer<XmppCapabilities> m_capabilities;
    bool m_autoReceipts = true;
    bool m_autoRequests = true;
    QStringList m_receiptsMessageIds;
};
