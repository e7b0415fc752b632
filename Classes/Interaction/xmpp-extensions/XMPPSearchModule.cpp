/*
 * Runs jabber:iq:search requests over gloox: a request is built as a raw tag, stored in
 * m_searchUserDatas under its id, then sent, and the answer is matched by that id. A private
 * stanza extension makes gloox deliver incoming search queries to handleIq, which turns them back
 * into a tag for xmppStreamDidReceiveIQ to match, parse and pass to the delegates. activate has to
 * register both extension and handler before answers can arrive this way.
 */
#include "XMPPSearchModule.h"

#include "NavigationController.h"

#include <gloox/client.h>
#include <gloox/iq.h>
#include <gloox/jid.h>
#include <gloox/stanzaextension.h>
#include <gloox/tag.h>

namespace {

// Keeps the raw jabber:iq:search query of an IQ, so the module reads it as sent.
class SearchQuery : public gloox::StanzaExtension
{
public:
    // gloox finds extensions and their handlers by this number, so it must differ from that of
    // every other extension registered on the same client.
    static constexpr int kType = gloox::ExtUser + 116;
    explicit SearchQuery(const gloox::Tag *tag = nullptr)
        : gloox::StanzaExtension(kType)
        , m_tag(tag ? tag->clone() : nullptr)
    {
    }
    ~SearchQuery() override { delete m_tag; }
    SearchQuery(const SearchQuery &other)
        : gloox::StanzaExtension(kType)
        , m_tag(other.m_tag ? other.m_tag->clone() : nullptr)
    {
    }
    SearchQuery &operator=(const SearchQuery &) = delete;
    const std::string &filterString() const override
    {
        static const std::string filter = "/iq/query[@xmlns='jabber:iq:search']";
        return filter;
    }
    gloox::StanzaExtension *newInstance(const gloox::Tag *tag) const override { return new SearchQuery(tag); }
    // gloox takes ownership of the returned tag when it rebuilds a stanza, hence a clone rather
    // than m_tag itself.
    gloox::Tag *tag() const override { return m_tag ? m_tag->clone() : nullptr; }
    gloox::StanzaExtension *clone() const override { return new SearchQuery(*this); }

private:
    gloox::Tag *m_tag;
};

const gloox::Tag *lastQuery(const gloox::Tag *iq)
{
    const gloox::Tag *found = nullptr;
    if (iq)
        for (const gloox::Tag *child : iq->children())
            if (child->name() == "query")
                found = child;
    return found;
}

} // namespace

XMPPSearchModule::XMPPSearchModule() = default;

XMPPSearchModule::~XMPPSearchModule() = default;

void XMPPSearchModule::setSearchHost(const QString &host)
{
    // Fields offered by one service say nothing about another. Requests still pending are left
    // alone, since each entry carries the address it was sent to.
    if (host != m_searchHost)
        m_result.reset();
    m_searchHost = host;
}

void XMPPSearchModule::addDelegate(XMPPSearchModuleDelegate *delegate)
{
    if (delegate && !m_delegates.contains(delegate))
        m_delegates << delegate;
}

void XMPPSearchModule::removeDelegate(XMPPSearchModuleDelegate *delegate)
{
    m_delegates.removeAll(delegate);
}

void XMPPSearchModule::activate(gloox::Client *client)
{
    // A former client went with its handlers.
    m_client = client;
    if (!client)
        return;
    client->registerStanzaExtension(new SearchQuery());
    client->registerIqHandler(this, SearchQuery::kType);
}

void XMPPSearchModule::deactivate()
{
    if (m_client)
        m_client->removeIqHandler(this, SearchQuery::kType);
    m_client = nullptr;
}

QString XMPPSearchModule::nextId()
{
    if (m_client)
        return QString::fromStdString(m_client->getID());
    return QStringLiteral("search%1").arg(++m_localIds);
}

void XMPPSearchModule::send(gloox::Tag *iq)
{
    // gloox deletes the tag it is given to send, so the XML is taken first; without a client the
    // tag has to be deleted here.
    m_lastSent = QString::fromStdString(iq->xml());
    if (m_client)
        m_client->send(iq);
    else
        delete iq;
}

void XMPPSearchModule::askForFields()
{
    if (m_searchHost.isEmpty())
        return;
    const QString id = nextId();
    auto *iq = new gloox::Tag("iq");
    iq->addAttribute("type", "get");
    iq->addAttribute("to", m_searchHost.toStdString());
    iq->addAttribute("id", id.toStdString());
    // The constructor taking a parent attaches the new tag to it, and the parent then owns it.
    new gloox::Tag(iq, "query", "xmlns", kNamespace);
    m_searchUserDatas.insert(id, Entry{Entry::FieldRequest, {}, m_searchHost});
    send(iq);
}

void XMPPSearchModule::searchWithFieldsUserData(const QList<XMPPSearchNodePtr> &fields, const QVariant &userData)
{
    auto *query = new gloox::Tag("query", "xmlns", kNamespace);
    gloox::Tag *form = nullptr;
    for (const XMPPSearchNodePtr &node : fields) {
        if (!node || node->valueType() == 0 || node->valueType() == 5)
            continue;
        // Old-style and text form fields both report valueType 2, so the class decides the place:
        // old-style elements go directly under the query, the others into one data form. That form
        // is made at the first such field, so a purely old-style search carries none.
        if (dynamic_cast<const XMPPSearchSingleNode *>(node.get())) {
            if (gloox::Tag *element = node->xmlElment())
                query->addChild(element);
            continue;
        }
        if (!form) {
            form = new gloox::Tag(query, "x", "xmlns", kDataNamespace);
            form->addAttribute("type", "submit");
        }
        if (gloox::Tag *element = node->xmlElment())
            form->addChild(element);
    }
    const QString id = nextId();
    auto *iq = new gloox::Tag("iq");
    iq->addAttribute("type", "set");
    iq->addAttribute("to", m_searchHost.toStdString());
    iq->addAttribute("id", id.toStdString());
    iq->addChild(query);
    const bool none = !userData.isValid();
    m_searchUserDatas.insert(id, Entry{none ? Entry::NoUserData : Entry::Search, userData, m_searchHost});
    send(iq);
}

gloox::Tag *XMPPSearchModule::elementWithSerchTargetValue(const QString &target, const QString &value)
{
    Q_UNUSED(value)
    auto *field = new gloox::Tag("field");
    field->addAttribute("var", target.toStdString());
    new gloox::Tag(field, "value", "1");
    return field;
}

bool XMPPSearchModule::xmppStreamDidReceiveIQ(const gloox::Tag *iq)
{
    const gloox::Tag *query = lastQuery(iq);
    if (!query || query->xmlns() != kNamespace)
        return false;
    const QString id = QString::fromStdString(iq->findAttribute("id"));
    const auto it = m_searchUserDatas.constFind(id);
    // Both addresses pass through gloox::JID, so spelling differences it normalises, such as upper
    // case in the domain, do not matter. An id match from another sender leaves the entry pending
    // for the real answer.
    if (it == m_searchUserDatas.cend()
        || gloox::JID(iq->findAttribute("from")).full() != gloox::JID(it->service.toStdString()).full())
        return false;
    const Entry entry = it.value();
    // Removed before the delegates run, so a repeated answer finds nothing and a delegate may send
    // a new request from its callback; entry is a copy for that reason.
    m_searchUserDatas.remove(id);
    // A copy, so delegates may be added or removed during the callbacks without disturbing the
    // loops.
    const QList<XMPPSearchModuleDelegate *> delegates = m_delegates;
    if (entry.kind == Entry::FieldRequest) {
        m_result = XMPPSearchResult::resaultWithElement(iq);
        for (XMPPSearchModuleDelegate *d : delegates)
            d->searchModelGetFields(this);
    } else {
        const XMPPSearchReported report = XMPPSearchReported::reportWithElement(iq);
        const QVariant userData = entry.kind == Entry::NoUserData ? QVariant() : entry.userData;
        for (XMPPSearchModuleDelegate *d : delegates)
            d->searchModelResultUserData(this, report, userData);
    }
    return false;
}

bool XMPPSearchModule::handleIq(const gloox::IQ &iq)
{
    // The IQ rebuilds its tag from its extensions, so the query is present only because
    // SearchQuery kept it. The caller owns the new tree.
    std::unique_ptr<gloox::Tag> tag(iq.tag());
    return xmppStreamDidReceiveIQ(tag.get());
}

void XMPPSearchModule::handleIqID(const gloox::IQ &iq, int context)
{
    Q_UNUSED(context)
    handleIq(iq);
}
