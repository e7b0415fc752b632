#pragma once

#include "InteractionModule.h"
#include "SqliteStoreFile.h"
#include "XMPPvCardTemp.h"

#include <gloox/iqhandler.h>
#include <gloox/jid.h>
#include <gloox/presencehandler.h>

#include <QObject>
#include <QPointer>
#include <QSet>

class XmppStream;

// vCards kept between runs, one per bare JID (SQLite, Documents/XMPPvCard.sqlite by default; main
// thread; values bound).
class XmppvCardStorage : public QObject
{
    Q_OBJECT
public:
    static QString defaultPath();
    explicit XmppvCardStorage(const QString &path = defaultPath(), QObject *parent = nullptr);
    ~XmppvCardStorage() override;

    XMPPvCardTemp vCardTempForJID(const gloox::JID &jid) const;
    void setvCardTemp(const XMPPvCardTemp &vCard, const gloox::JID &jid);

private:
    mutable SqliteStoreFile::Deferred m_store; // opened on first use
};

// The vCard module (XEP-0054) with our own IQs, so that every element of the extended vCard
// survives: the own vCard is fetched after each authentication, a contact's again whenever their
// presence carries the vcard-temp:x:update element; answers go to the store and to vCardArrived.
class XmppvCardTempModule : public QObject, public InteractionModule, public gloox::IqHandler, public gloox::PresenceHandler
{
    Q_OBJECT
public:
    XmppvCardTempModule(XmppvCardStorage *storage, XmppStream *stream, QObject *parent = nullptr);
    ~XmppvCardTempModule() override;

    XmppvCardStorage *storage() const { return m_storage; }
    // The stored copy at once; without one and with `shouldFetch`, the server is asked (the answer
    // comes through vCardArrived).
    XMPPvCardTemp vCardTempForJID(const gloox::JID &jid, bool shouldFetch);
    void fetchvCardTempForJID(const gloox::JID &jid);
    // The own vCard as stored (null before the first fetch).
    XMPPvCardTemp myvCardTemp() const;
    // Publishes the own vCard (a vcard-temp set) and stores it as the own vCard.
    bool updateMyvCardTemp(const XMPPvCardTemp &vCard);

    // InteractionModule
    void activate(gloox::Client *client) override;
    void streamDidAuthenticate() override;
    // gloox::IqHandler
    bool handleIq(const gloox::IQ &) override { return false; }
    void handleIqID(const gloox::IQ &iq, int context) override;
    // gloox::PresenceHandler
    void handlePresence(const gloox::Presence &presence) override;

signals:
    // A vCard came from the server (bare JID).
    void vCardArrived(const gloox::JID &jid, const XMPPvCardTemp &vCard);
    // Fetching the own vCard failed (an error answer other than "item-not-found").
    void myvCardFailed();

private:
    gloox::JID ownBare() const;

    QPointer<XmppvCardStorage> m_storage;
    QPointer<XmppStream> m_stream;
    gloox::Client *m_client = nullptr;
    QSet<QString> m_fetching; // bare JIDs asked and not answered yet
};
