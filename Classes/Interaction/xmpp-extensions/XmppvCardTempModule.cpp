/*
 * Keeps contacts' vCards in an SQLite table and fetches them from the server when needed. A lookup
 * reads the table first and, if asked to, sends a request on a miss; the answer comes to
 * handleIqID(), which stores the vCard and then announces it. Logging in fetches the user's own
 * vCard, and a contact's presence with an update element fetches that contact's. m_fetching holds
 * the bare JIDs with an open request, so the same vCard is not requested twice at once. activate()
 * has to run for each new gloox client, because requests are refused unless the module's client is
 * the stream's current one.
 */
#include "XmppvCardTempModule.h"

#include "KZPath.h"
#include "SqliteStoreFile.h"
#include "XmppRawElement.h"
#include "XmppStream.h"

#include <gloox/client.h>
#include <gloox/error.h>
#include <gloox/iq.h>
#include <gloox/presence.h>
#include <gloox/tag.h>

#include <QDir>
#include <QSqlQuery>

namespace {

// gloox finds extensions by these numbers, so they must differ from those of other extensions
// registered on the same client. Values from ExtUser upwards are left to applications.
constexpr int kvCardType = gloox::ExtUser + 54;
constexpr int kUpdateType = gloox::ExtUser + 153;
// Sent along with each request and handed back with its answer, so handleIqID() can tell a fetch
// from an update.
constexpr int kGetContext = 54;
constexpr int kSetContext = 55;
const char *const kvCardFilter = "/iq/vCard[@xmlns='vcard-temp']";

// The primary key is what lets INSERT OR REPLACE keep one row for each contact.
const QString kSchema = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS vcards (jidStr TEXT PRIMARY KEY NOT NULL, vCardXml TEXT, updated INTEGER)");

} // namespace

// --- storage ---------------------------------------------------------------------------------------

QString XmppvCardStorage::defaultPath()
{
    return QDir(KZPath::appDocumentDir()).filePath(QStringLiteral("XMPPvCard.sqlite"));
}

XmppvCardStorage::XmppvCardStorage(const QString &path, QObject *parent)
    : QObject(parent)
    , m_store(QStringLiteral("vcard-"), path, SqliteStoreFile::createTables({kSchema}))
{
}

XmppvCardStorage::~XmppvCardStorage() = default;

XMPPvCardTemp XmppvCardStorage::vCardTempForJID(const gloox::JID &jid) const
{
    if (!m_store.isOpen())
        return {};
    QSqlQuery query(m_store.db());
    query.prepare(QStringLiteral("SELECT vCardXml FROM vcards WHERE jidStr = ?"));
    // Rows are kept by bare JID, so user@host/phone and user@host/desk share one vCard.
    query.addBindValue(QString::fromStdString(jid.bare()));
    if (!query.exec() || !query.next())
        return {};
    return XMPPvCardTemp::vCardTempFromXml(query.value(0).toString());
}

void XmppvCardStorage::setvCardTemp(const XMPPvCardTemp &vCard, const gloox::JID &jid)
{
    if (!m_store.isOpen() || jid.bare().empty())
        return;
    // A null vCard removes the row, after which a lookup misses again and may fetch.
    if (vCard.isNull()) {
        SqliteStoreFile::exec(m_store.db(), QStringLiteral("DELETE FROM vcards WHERE jidStr = ?"), {QString::fromStdString(jid.bare())});
        return;
    }
    SqliteStoreFile::exec(m_store.db(), QStringLiteral("INSERT OR REPLACE INTO vcards (jidStr, vCardXml, updated) VALUES (?, ?, ?)"),
                          {QString::fromStdString(jid.bare()), vCard.xml(), QDateTime::currentMSecsSinceEpoch()});
}

// --- module ------------------------------------------------------------------------------------

XmppvCardTempModule::XmppvCardTempModule(XmppvCardStorage *storage, XmppStream *stream, QObject *parent)
    : QObject(parent)
    , m_storage(storage)
    , m_stream(stream)
{
}

XmppvCardTempModule::~XmppvCardTempModule()
{
    // The pointer comparison comes before any use of m_client: once the stream has moved to
    // another client, the old one may already be deleted.
    if (m_client && m_stream && m_stream->client() == m_client) {
        m_client->removeIDHandler(this);
        m_client->removePresenceHandler(this);
    }
}

void XmppvCardTempModule::activate(gloox::Client *client)
{
    m_client = client;
    // Requests made on the previous client will not be answered here; left in the set, their JIDs
    // would never be fetched again.
    m_fetching.clear();
    client->registerStanzaExtension(new XmppRawElement(kvCardType, kvCardFilter));
    client->registerStanzaExtension(new XmppRawElement(kUpdateType, "/presence/x[@xmlns='vcard-temp:x:update']"));
    client->registerPresenceHandler(this);
}

void XmppvCardTempModule::streamDidAuthenticate()
{
    fetchvCardTempForJID(ownBare());
}

gloox::JID XmppvCardTempModule::ownBare() const
{
    return m_stream ? m_stream->myJID().bareJID() : gloox::JID();
}

void XmppvCardTempModule::fetchvCardTempForJID(const gloox::JID &jid)
{
    // Nothing is queued: a request made while the stream is not authenticated, or for an invalid
    // JID, is dropped.
    if (!m_client || !m_stream || m_stream->client() != m_client || !m_stream->isAuthenticated() || !jid)
        return;
    const QString bare = QString::fromStdString(jid.bare());
    // Several presences in a row from one contact's devices thus lead to a single request.
    if (m_fetching.contains(bare))
        return;
    m_fetching.insert(bare);
    const bool own = jid.bare() == ownBare().bare();
    // The own vCard is requested without a recipient, which addresses the user's own account.
    gloox::IQ iq(gloox::IQ::Get, own ? gloox::JID() : jid.bareJID(), m_client->getID());
    std::unique_ptr<gloox::Tag> query(new gloox::Tag("vCard"));
    query->setXmlns(XMPPvCardTemp::kNamespace);
    iq.addExtension(new XmppRawElement(kvCardType, kvCardFilter, query.get()));
    // The context carries nothing; the answer's sender (none for the own vCard) tells whose it is.
    m_client->send(iq, this, kGetContext);
}

void XmppvCardTempModule::handleIqID(const gloox::IQ &iq, int context)
{
    // Answers to updateMyvCardTemp() end here, whether they report success or an error.
    if (context != kGetContext)
        return;
    const gloox::JID jid = iq.from() ? iq.from().bareJID() : ownBare();
    // Removed before the result is examined, so a failed fetch can be tried again.
    m_fetching.remove(QString::fromStdString(jid.bare()));
    const bool own = jid.bare() == ownBare().bare();
    // A server may answer "item-not-found" where it holds no vCard: the same as an empty one.
    const bool none = iq.subtype() == gloox::IQ::Error && iq.error()
        && iq.error()->error() == gloox::StanzaErrorItemNotFound;
    // Any other error leaves the stored vCard untouched; it is signalled for the own vCard and
    // passes silently for a contact.
    if (iq.subtype() != gloox::IQ::Result && !none) {
        if (own)
            emit myvCardFailed();
        return;
    }
    XMPPvCardTemp vCard;
    if (const auto *element = iq.findExtension<XmppRawElement>(kvCardType); element && element->element())
        vCard = XMPPvCardTemp::vCardTempFromElement(*element->element());
    // setvCardTemp() would delete the row for a null vCard, so an empty one is stored in its
    // place.
    if (vCard.isNull()) // an empty result: no vCard yet
        vCard = XMPPvCardTemp::vCardTemp();
    if (m_storage)
        m_storage->setvCardTemp(vCard, jid);
    // Emitted after storing, so a receiver that reads the storage finds the new vCard.
    emit vCardArrived(jid, vCard);
}

void XmppvCardTempModule::handlePresence(const gloox::Presence &presence)
{
    // The update element serves as a trigger only; its content is not compared with what is
    // stored.
    if (!presence.findExtension<XmppRawElement>(kUpdateType) || presence.subtype() == gloox::Presence::Unavailable)
        return;
    // The user's other devices send presence too; the own vCard is fetched at login instead.
    if (presence.from().bare() == ownBare().bare())
        return;
    fetchvCardTempForJID(presence.from().bareJID());
}

XMPPvCardTemp XmppvCardTempModule::vCardTempForJID(const gloox::JID &jid, bool shouldFetch)
{
    XMPPvCardTemp stored = m_storage ? m_storage->vCardTempForJID(jid) : XMPPvCardTemp();
    // The fetch does not change what this call returns: the caller gets a null vCard now and the
    // fetched one later through vCardArrived.
    if (stored.isNull() && shouldFetch)
        fetchvCardTempForJID(jid);
    return stored;
}

XMPPvCardTemp XmppvCardTempModule::myvCardTemp() const
{
    return m_storage ? m_storage->vCardTempForJID(ownBare()) : XMPPvCardTemp();
}

bool XmppvCardTempModule::updateMyvCardTemp(const XMPPvCardTemp &vCard)
{
    if (vCard.isNull() || !m_client || !m_stream || m_stream->client() != m_client || !m_stream->isAuthenticated())
        return false;
    gloox::IQ iq(gloox::IQ::Set, gloox::JID(), m_client->getID());
    iq.addExtension(new XmppRawElement(kvCardType, kvCardFilter, vCard.tag()));
    m_client->send(iq, this, kSetContext);
    // Stored as soon as the request is sent, without waiting for the answer; true therefore means
    // sent, not accepted by the server.
    if (m_storage)
        m_storage->setvCardTemp(vCard, ownBare());
    return true;
}
