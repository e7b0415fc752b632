/*
 * Tracks receipts through two stream signals and one list of message ids. An outgoing message that
 * passes the checks has its id listed and a one-shot timer started; an incoming receipt takes the
 * id out again. When the timer fires, an id still in the list marks the receipt as missing, and
 * only then is the message sent again.
 */
#include "XmppMessageDeliveryReceipts.h"

#include "Clock.h"
#include "XmppCapabilities.h"
#include "XmppStream.h"

#include <gloox/client.h>
#include <gloox/disco.h>

XmppMessageDeliveryReceipts::XmppMessageDeliveryReceipts(XmppStream *stream, XmppCapabilities *capabilities,
                                                         QObject *parent)
    : QObject(parent)
    , m_stream(stream)
    , m_capabilities(capabilities)
{
    QObject::connect(stream, &XmppStream::willSendMessage, this, &XmppMessageDeliveryReceipts::willSendMessage);
    QObject::connect(stream, &XmppStream::didReceiveMessage, this, &XmppMessageDeliveryReceipts::didReceiveMessage);
}

void XmppMessageDeliveryReceipts::activate(gloox::Client *client)
{
    client->disco()->addFeature(kNamespace);
}

bool XmppMessageDeliveryReceipts::shouldAddRequest(const ChatMessage &message) const
{
    // The id must not be empty because a receipt is matched to its message by id alone.
    if (!m_autoRequests || message.toStr().isEmpty() || message.isErrorMessage()
        || message.type() == QLatin1String("groupchat") || message.elementID().isEmpty()
        || message.hasReceiptRequest() || message.hasReceiptResponse())
        return false;
    // Features are looked up only for a full JID. An empty list counts as unknown, so the request
    // is still added, as it is for a bare JID.
    const gloox::JID to = message.to();
    if (!to.resource().empty() && m_capabilities) {
        const QStringList features = m_capabilities->featuresForJID(QString::fromStdString(to.full()));
        if (!features.isEmpty())
            return features.contains(QLatin1String(kNamespace));
    }
    return true;
}

void XmppMessageDeliveryReceipts::willSendMessage(const ChatMessage &message)
{
    if (!shouldAddRequest(message))
        return;
    ChatMessage held = message;
    held.addReceiptRequest();
    m_receiptsMessageIds << held.elementID();
    QPointer<XmppMessageDeliveryReceipts> self(this);
    ClockTimer::singleShot(kResendMsec, this, [self, held]() {
        if (self)
            self->processLostMessage(held);
    });
}

void XmppMessageDeliveryReceipts::processLostMessage(const ChatMessage &message)
{
    // The removal is also the test: false means the receipt has already taken the id out, true
    // means the message is still unconfirmed and its id is dropped before the resend.
    if (!m_receiptsMessageIds.removeOne(message.elementID()))
        return;
    ChatMessage held = message;
    held.setAttribute(QStringLiteral("isOffline"), QStringLiteral("true"));
    held.setNeedSave(false);
    if (m_stream)
        m_stream->sendMessage(held);
}

void XmppMessageDeliveryReceipts::didReceiveMessage(const ChatMessage &message)
{
    // The two checks are independent, so a message carrying both a receipt and a request gets both
    // treatments. A receipt for an id no longer listed changes nothing.
    if (message.hasReceiptResponse())
        m_receiptsMessageIds.removeOne(message.receiptResponseID());
    if (m_autoReceipts && message.hasReceiptRequest() && m_stream)
        m_stream->sendMessage(message.generateReceiptResponse());
}
