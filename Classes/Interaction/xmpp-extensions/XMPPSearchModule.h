#pragma once

#include "InteractionController.h"
#include "XMPPSearchNode.h"

#include <gloox/iqhandler.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <optional>

class XMPPSearchModule;

// Told when the search service answered; both optional.
class XMPPSearchModuleDelegate
{
public:
    virtual ~XMPPSearchModuleDelegate() = default;
    virtual void searchModelGetFields(XMPPSearchModule *module) { Q_UNUSED(module) }
    // `userData` is invalid when the search was sent without.
    virtual void searchModelResultUserData(XMPPSearchModule *module, const XMPPSearchReported &result,
                                           const QVariant &userData)
    {
        Q_UNUSED(module) Q_UNUSED(result) Q_UNUSED(userData)
    }
};

// Jabber search (jabber:iq:search) on the chat session's client: asks a service for its form,
// sends a filled-in search and reads the result table. Answers are matched by request id.
class XMPPSearchModule : public InteractionModule, public gloox::IqHandler
{
public:
    static constexpr const char *kNamespace = "jabber:iq:search";
    static constexpr const char *kDataNamespace = "jabber:x:data";

    XMPPSearchModule();
    ~XMPPSearchModule() override;

    QString searchHost() const { return m_searchHost; }
    // A different address also clears result().
    void setSearchHost(const QString &host);
    // The offered fields of the last field request.
    const std::optional<XMPPSearchResult> &result() const { return m_result; }

    // Not owned; a delegate must be removed before it goes.
    void addDelegate(XMPPSearchModuleDelegate *delegate);
    void removeDelegate(XMPPSearchModuleDelegate *delegate);

    // Sends through `client` (each new client of the stream); without one requests are only
    // recorded. deactivate() unregisters from the current client, which must still exist; call it
    // before the module goes while its client lives.
    void activate(gloox::Client *client) override;
    void deactivate();

    void askForFields();
    void searchWithFieldsUserData(const QList<XMPPSearchNodePtr> &fields, const QVariant &userData = QVariant());
    // A "field" element with "var" `target` and the single value "1"; `value` takes no part.
    static gloox::Tag *elementWithSerchTargetValue(const QString &target, const QString &value);

    // An IQ of the stream (always reported as not handled here). An answer counts only when it
    // comes from the service the request was sent to.
    bool xmppStreamDidReceiveIQ(const gloox::Tag *iq);
    int pendingRequests() const { return int(m_searchUserDatas.size()); }
    // The stanza last sent (for tests), as XML.
    QString lastSentXml() const { return m_lastSent; }

    // gloox::IqHandler
    bool handleIq(const gloox::IQ &iq) override;
    void handleIqID(const gloox::IQ &iq, int context) override;

private:
    struct Entry
    {
        enum Kind { FieldRequest, Search, NoUserData } kind = FieldRequest;
        QVariant userData;
        QString service; // the address the request went to
    };
    QString nextId();
    void send(gloox::Tag *iq);

    QHash<QString, Entry> m_searchUserDatas;
    QString m_searchHost;
    std::optional<XMPPSearchResult> m_result;
    QList<XMPPSearchModuleDelegate *> m_delegates;
    gloox::Client *m_client = nullptr;
    int m_localIds = 0;
    QString m_lastSent;
};
