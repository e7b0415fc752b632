#pragma once

#include "SqliteStoreFile.h"

#include <gloox/discohandler.h>
#include <gloox/stanzaextension.h>

#include <QObject>
#include <QString>
#include <QStringList>

namespace gloox {
class Client;
class Presence;
}

// Others' entity capabilities (XEP-0115): a presence with a hashed `c` element whose ver is not
// known yet makes a disco#info query to the sender; the answer is kept only when its SHA-1
// verification string equals the ver. Kept in SQLite (Documents/XMPPCapabilities.sqlite by
// default) with the last ver seen per full JID. Non-hashed (legacy) elements are not fetched.
class XmppCapabilities : public QObject, public gloox::DiscoHandler
{
    Q_OBJECT
public:
    static QString defaultPath();
    explicit XmppCapabilities(const QString &path = defaultPath(), QObject *parent = nullptr);
    ~XmppCapabilities() override;

    // The verification string of a disco#info answer: "category/type/lang/name<" per identity and
    // "feature<" per feature, each list sorted, SHA-1, Base64.
    static QString verificationString(const QStringList &identities, const QStringList &features);

    // Registers the `c` element on a new client and uses its disco for queries.
    void activate(gloox::Client *client);
    void handlePresence(const gloox::Presence &presence);

    // The features of the full JID's last announced capabilities; empty when unknown.
    QStringList featuresForJID(const QString &fullJid) const;
    bool hasFeature(const QString &fullJid, const QString &feature) const
    {
        return featuresForJID(fullJid).contains(feature);
    }

    void handleDiscoInfo(const gloox::JID &from, const gloox::Disco::Info &info, int context) override;
    void handleDiscoItems(const gloox::JID &, const gloox::Disco::Items &, int) override {}
    void handleDiscoError(const gloox::JID &, const gloox::Error *, int) override {}

signals:
    void capabilitiesChanged(const QString &fullJid);

private:
    QString knownVer(const QString &ver) const;

    mutable SqliteStoreFile::Deferred m_store; // opened on first use
    gloox::Client *m_client = nullptr;
    QStringList m_pending; // "jid ver" queries in flight
};

// The XEP-0115 `c` element of a received presence, attributes as sent.
class XmppCapsElement : public gloox::StanzaExtension
{
public:
    static constexpr int kType = gloox::ExtUser + 115;
    explicit XmppCapsElement(const gloox::Tag *tag = nullptr);
    const std::string &filterString() const override;
    gloox::StanzaExtension *newInstance(const gloox::Tag *tag) const override { return new XmppCapsElement(tag); }
    gloox::Tag *tag() const override;
    gloox::StanzaExtension *clone() const override { return new XmppCapsElement(*this); }

    std::string node;
    std::string ver;
    std::string hash;
};
