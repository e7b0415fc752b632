/*
 * Learns which features other XMPP clients support from the hash in their presence, and keeps the
 * result in two SQLite tables. A presence with a known hash just links the sender's full JID to
 * it; an unknown one triggers a disco#info query, whose answer comes back through handleDiscoInfo
 * and is stored only if its recomputed hash matches. Feature lookups join the two tables, so they
 * need a row in both. activate has to run before queries can go out, since it supplies the client.
 */
#include "XmppCapabilities.h"

#include "KZPath.h"
#include "SqliteStoreFile.h"

#include <gloox/client.h>
#include <gloox/disco.h>
#include <gloox/presence.h>
#include <gloox/tag.h>

#include <QCryptographicHash>
#include <QDir>
#include <QSqlQuery>

namespace {

const char *const kCapsNs = "http://jabber.org/protocol/caps";

} // namespace

XmppCapsElement::XmppCapsElement(const gloox::Tag *tag)
    : gloox::StanzaExtension(kType)
{
    // The instance registered in activate is built without a tag and keeps its three attributes
    // empty.
    if (!tag)
        return;
    node = tag->findAttribute("node");
    ver = tag->findAttribute("ver");
    hash = tag->findAttribute("hash");
}

const std::string &XmppCapsElement::filterString() const
{
    // Static because the caller receives a reference that must outlive this call.
    static const std::string filter = "/presence/c[@xmlns='" + std::string(kCapsNs) + "']";
    return filter;
}

gloox::Tag *XmppCapsElement::tag() const
{
    auto *t = new gloox::Tag("c");
    t->setXmlns(kCapsNs);
    t->addAttribute("node", node);
    t->addAttribute("ver", ver);
    t->addAttribute("hash", hash);
    return t;
}

QString XmppCapabilities::defaultPath()
{
    return QDir(KZPath::appDocumentDir()).filePath(QStringLiteral("XMPPCapabilities.sqlite"));
}

XmppCapabilities::XmppCapabilities(const QString &path, QObject *parent)
    : QObject(parent)
    , m_store(QStringLiteral("caps-"), path,
              SqliteStoreFile::createTables({QStringLiteral("CREATE TABLE IF NOT EXISTS capabilities (ver TEXT PRIMARY KEY,"
                                                            " hashAlgorithm TEXT, node TEXT, identities TEXT, features TEXT)"),
                                             QStringLiteral("CREATE TABLE IF NOT EXISTS resources (jidStr TEXT PRIMARY KEY, ver TEXT)")}))
{
}

XmppCapabilities::~XmppCapabilities() = default;

// Sorting makes the result independent of the order in the answer. Identity client/pc//X with
// features b and a gives the text "client/pc//X<a<b<", which is then hashed as UTF-8.
QString XmppCapabilities::verificationString(const QStringList &identities, const QStringList &features)
{
    QStringList ids = identities;
    QStringList feats = features;
    ids.sort();
    feats.sort();
    QString s;
    for (const QString &id : ids)
        s += id + QLatin1Char('<');
    for (const QString &f : feats)
        s += f + QLatin1Char('<');
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha1).toBase64());
}

void XmppCapabilities::activate(gloox::Client *client)
{
    m_client = client;
    // Queries noted for a previous client must not block new ones on this client.
    m_pending.clear();
    client->registerStanzaExtension(new XmppCapsElement());
}

// Returns ver itself when a row for it exists, otherwise an empty string, which handlePresence
// takes as unknown.
QString XmppCapabilities::knownVer(const QString &ver) const
{
    QSqlQuery query(m_store.db());
    query.prepare(QStringLiteral("SELECT features FROM capabilities WHERE ver = ?"));
    query.addBindValue(ver);
    return query.exec() && query.next() ? ver : QString();
}

void XmppCapabilities::handlePresence(const gloox::Presence &presence)
{
    const auto *caps = presence.findExtension<XmppCapsElement>(XmppCapsElement::kType);
    if (!caps || caps->hash.empty() || caps->ver.empty() || !m_store.isOpen())
        return;
    if (caps->hash != "sha-1")
        return; // only the hash this side can verify
    const QString jid = QString::fromStdString(presence.from().full());
    const QString ver = QString::fromStdString(caps->ver);
    if (!knownVer(ver).isEmpty()) {
        SqliteStoreFile::exec(m_store.db(), QStringLiteral("INSERT OR REPLACE INTO resources (jidStr, ver) VALUES (?, ?)"), {jid, ver});
        emit capabilitiesChanged(jid);
        return;
    }
    // The key holds both JID and ver, so a repeated presence does not ask twice, while a new ver
    // from the same JID still does.
    const QString key = jid + QLatin1Char(' ') + ver;
    if (!m_client || m_pending.contains(key))
        return;
    m_pending << key;
    m_client->disco()->getDiscoInfo(presence.from(), caps->node + '#' + caps->ver, this, 0);
}

void XmppCapabilities::handleDiscoInfo(const gloox::JID &from, const gloox::Disco::Info &info, int)
{
    const QString jid = QString::fromStdString(from.full());
    const QString node = QString::fromStdString(info.node());
    const QString ver = node.section(QLatin1Char('#'), -1);
    // Done before the checks below, so a rejected answer also frees the key and a later presence
    // can ask again.
    m_pending.removeAll(jid + QLatin1Char(' ') + ver);
    QStringList identities;
    // The language slot between the two slashes stays empty, as in client/pc//Name.
    for (const gloox::Disco::Identity *id : info.identities())
        identities << QStringLiteral("%1/%2//%3").arg(QString::fromStdString(id->category()), QString::fromStdString(id->type()),
                                                        QString::fromStdString(id->name()));
    QStringList features;
    for (const std::string &f : info.features())
        features << QString::fromStdString(f);
    // An answer with a data form is dropped too, because verificationString takes only identities
    // and features.
    if (ver.isEmpty() || info.form() || verificationString(identities, features) != ver)
        return; // unverifiable or forged: not kept
    SqliteStoreFile::exec(m_store.db(),
                          QStringLiteral("INSERT OR REPLACE INTO capabilities (ver, hashAlgorithm, node, identities, features)"
                                         " VALUES (?, 'sha-1', ?, ?, ?)"),
                          {ver, node.section(QLatin1Char('#'), 0, -2), identities.join(QLatin1Char('\n')), features.join(QLatin1Char('\n'))});
    SqliteStoreFile::exec(m_store.db(), QStringLiteral("INSERT OR REPLACE INTO resources (jidStr, ver) VALUES (?, ?)"), {jid, ver});
    emit capabilitiesChanged(jid);
}

QStringList XmppCapabilities::featuresForJID(const QString &fullJid) const
{
    QSqlQuery query(m_store.db());
    query.prepare(QStringLiteral("SELECT c.features FROM resources r JOIN capabilities c ON c.ver = r.ver WHERE r.jidStr = ?"));
    query.addBindValue(fullJid);
    if (!query.exec() || !query.next())
        return {};
    // Features were joined with newlines; skipping empty parts turns an empty column into an empty
    // list instead of one blank feature.
    return query.value(0).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
