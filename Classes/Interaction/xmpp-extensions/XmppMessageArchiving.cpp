/*
 * Listens to the stream's sent and received messages and passes those the preferences allow to the
 * archive storage. activate() must come before streamDidAuthenticate(), since it supplies the
 * client and registers the extension through which the reply to the preferences query is read.
 * handleIqID() feeds that reply to setPreferences(), and shouldArchiveMessage() consults whatever
 * preferences are held at that moment.
 */
#include "XmppMessageArchiving.h"

#include "XmppMessageArchivingStorage.h"
#include "XmppRawElement.h"
#include "XmppStream.h"

#include <gloox/client.h>
#include <gloox/iq.h>
#include <gloox/tag.h>

namespace {

const char *const kArchiveNs = "urn:xmpp:archive";
constexpr int kPrefType = gloox::ExtUser + 136;
constexpr int kPrefContext = 136;

// The caller owns the returned tag; the "default" child is attached to it by its constructor and
// is freed with it.
gloox::Tag *defaultPreferences()
{
    auto *pref = new gloox::Tag("pref");
    pref->setXmlns(kArchiveNs);
    auto *item = new gloox::Tag(pref, "default");
    item->addAttribute("expire", "604800");
    item->addAttribute("save", "body");
    return pref;
}

XmppRawElement prefElement(const gloox::Tag *tag = nullptr)
{
    return XmppRawElement(kPrefType, "/iq/pref[@xmlns='urn:xmpp:archive']", tag);
}

// How well an item's JID matches: 3 the full JID, 2 the bare JID, 1 the domain, 0 not at all.
int matchQuality(const gloox::JID &itemJid, const gloox::JID &jid)
{
    // An item that names a resource or user must match at that level and never falls back to a
    // weaker one. Item "a@h/r" scores 0 against "a@h", while item "a@h" scores 2 against "a@h/r".
    if (!itemJid)
        return 0;
    if (!itemJid.resource().empty())
        return itemJid.full() == jid.full() ? 3 : 0;
    if (!itemJid.username().empty())
        return itemJid.bare() == jid.bare() ? 2 : 0;
    return itemJid.server() == jid.server() ? 1 : 0;
}

} // namespace

XmppMessageArchiving::XmppMessageArchiving(XmppMessageArchivingStorage *storage, XmppStream *stream, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_stream(stream)
    , m_preferences(defaultPreferences())
{
    QObject::connect(stream, &XmppStream::didSendMessage, this, &XmppMessageArchiving::didSendMessage);
    QObject::connect(stream, &XmppStream::didReceiveMessage, this, &XmppMessageArchiving::didReceiveMessage);
}

XmppMessageArchiving::~XmppMessageArchiving()
{
    // m_client is a plain pointer, so it is used only while the stream still reports the same
    // client.
    if (m_client && m_stream && m_stream->client() == m_client)
        m_client->removeIDHandler(this);
}

void XmppMessageArchiving::activate(gloox::Client *client)
{
    m_client = client;
    // gloox takes ownership of the registered prototype and uses it to recognise `pref` elements
    // in incoming IQs.
    client->registerStanzaExtension(new XmppRawElement(prefElement()));
}

void XmppMessageArchiving::streamDidAuthenticate()
{
    if (!m_client || !m_stream || m_stream->client() != m_client)
        return;
    // With no addressee the query goes to the user's own server; the context value lets
    // handleIqID() recognise the answer.
    gloox::IQ iq(gloox::IQ::Get, gloox::JID(), m_client->getID());
    std::unique_ptr<gloox::Tag> query(new gloox::Tag("pref"));
    query->setXmlns(kArchiveNs);
    iq.addExtension(new XmppRawElement(kPrefType, "/iq/pref[@xmlns='urn:xmpp:archive']", query.get()));
    m_client->send(iq, this, kPrefContext);
}

void XmppMessageArchiving::handleIqID(const gloox::IQ &iq, int context)
{
    if (context != kPrefContext || iq.subtype() != gloox::IQ::Result)
        return; // an error (Prosody has no XEP-0136) leaves the defaults
    if (const auto *pref = iq.findExtension<XmppRawElement>(kPrefType); pref && pref->element())
        setPreferences(*pref->element());
}

bool XmppMessageArchiving::setPreferences(const gloox::Tag &pref)
{
    if (pref.name() != "pref" || pref.xmlns() != kArchiveNs)
        return false;
    // A clone is kept because the caller retains ownership of the tag it passed, which in
    // handleIqID() belongs to the IQ.
    m_preferences.reset(pref.clone());
    // Preferences without a "default" get the built-in one, so messages that match no session or
    // item still have a rule.
    if (!m_preferences->findChild("default")) {
        std::unique_ptr<gloox::Tag> fallback(defaultPreferences());
        m_preferences->addChildCopy(fallback->findChild("default"));
    }
    return true;
}

QString XmppMessageArchiving::preferences() const
{
    return QString::fromStdString(m_preferences->xml());
}

bool XmppMessageArchiving::shouldArchiveMessage(const ChatMessage &message, bool outgoing) const
{
    if (message.attribute(QStringLiteral("needSaveToCoreData")).toLower() == QLatin1String("false"))
        return false;
    // A session rule for the thread wins outright, even over an item with the peer's full JID.
    const gloox::Tag *rule = nullptr;
    const std::string thread = message.thread().toStdString();
    if (!thread.empty())
        rule = m_preferences->findChild("session", "thread", thread);
    if (!rule) {
        const gloox::JID peer = outgoing ? message.to() : message.from();
        int best = 0;
        for (const gloox::Tag *item : m_preferences->findChildren("item")) {
            const int quality = matchQuality(gloox::JID(item->findAttribute("jid")), peer);
            // The strict comparison keeps the first of equally good items. With items for "h" and
            // "a@h", peer "a@h/r" scores 1, then 2, and the second rule is taken.
            if (quality > best) {
                best = quality;
                rule = item;
            }
        }
    }
    if (!rule)
        rule = m_preferences->findChild("default");
    // Only the exact value "false" blocks archiving; a rule with no save attribute lets the
    // message in.
    return !rule || rule->findAttribute("save") != "false";
}

void XmppMessageArchiving::didSendMessage(const ChatMessage &message)
{
    if (m_storage && m_stream && shouldArchiveMessage(message, true))
        m_storage->archiveMessage(message, true, m_stream->myJID());
}

void XmppMessageArchiving::didReceiveMessage(const ChatMessage &message)
{
    if (m_storage && m_stream && shouldArchiveMessage(message, false))
        m_storage->archiveMessage(message, false, m_stream->myJID());
}
