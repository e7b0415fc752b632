/*
 * Negotiates one SOCKS5 bytestream between two chat users, for either side, and hands over the
 * connected TCP socket. The initiator looks for a proxy on the server, asks its address, offers it
 * to the target, and after the target's answer connects to it and activates it; the target tries
 * the offered hosts in turn and answers with the one that worked. One step is open at a time:
 * m_step says how an answer, a timeout or a broken socket is taken, and m_context tells the
 * current answer from a late one. start() runs once, and succeeded or failed ends it.
 */
#include "XmppBytestreamSocket.h"

#include "Clock.h"
#include "XmppRawElement.h"
#include "XmppStream.h"

#include <gloox/client.h>
#include <gloox/error.h>
#include <gloox/iq.h>
#include <gloox/tag.h>

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Ids above gloox's own range. Each must stay distinct from the other extension types on the
// client, as findExtension looks payloads up by it.
constexpr int kSiType = gloox::ExtUser + 95;
constexpr int kBytestreamsType = gloox::ExtUser + 65;
constexpr int kDiscoItemsType = gloox::ExtUser + 30;
constexpr int kDiscoInfoType = gloox::ExtUser + 31;

// Three of the four payloads are an element named query, so the namespace in the filter is what
// separates them.
std::string filterFor(int type)
{
    switch (type) {
    case kSiType:
        return std::string("/iq/si[@xmlns='") + XmppFileNs::kSi + "']";
    case kBytestreamsType:
        return std::string("/iq/query[@xmlns='") + XmppFileNs::kBytestreams + "']";
    case kDiscoItemsType:
        return std::string("/iq/query[@xmlns='") + XmppFileNs::kDiscoItems + "']";
    default:
        return std::string("/iq/query[@xmlns='") + XmppFileNs::kDiscoInfo + "']";
    }
}

QString attr(const gloox::Tag *tag, const char *name)
{
    return tag ? QString::fromStdString(tag->findAttribute(name)) : QString();
}

} // namespace

// Null when the IQ carries no such payload. The extension belongs to the IQ, so the element must
// not be kept beyond it.
const gloox::Tag *XmppFileNs::payload(const gloox::IQ &iq, int type)
{
    const auto *raw = iq.findExtension<XmppRawElement>(type);
    return raw ? raw->element() : nullptr;
}

int XmppFileNs::siType()
{
    return kSiType;
}

int XmppFileNs::bytestreamsType()
{
    return kBytestreamsType;
}

int XmppFileNs::discoItemsType()
{
    return kDiscoItemsType;
}

int XmppFileNs::discoInfoType()
{
    return kDiscoInfoType;
}

void XmppFileNs::registerExtensions(gloox::Client *client)
{
    // The client takes ownership of these. Without the registration payload() would find nothing
    // in received IQs.
    for (int type : {kSiType, kBytestreamsType, kDiscoItemsType, kDiscoInfoType})
        client->registerStanzaExtension(new XmppRawElement(type, filterFor(type)));
}

bool XmppFileNs::sendIq(XmppStream *stream, gloox::Client *client, int subtype, const gloox::JID &to,
                        const std::string &id, int extensionType, const gloox::Tag *payload, gloox::IqHandler *handler,
                        int context)
{
    // A client that the stream has since replaced is refused. True means handed to gloox, not
    // delivered or answered.
    if (!stream || !client || stream->client() != client || !stream->isAuthenticated())
        return false;
    gloox::IQ iq(gloox::IQ::IqType(subtype), to, id);
    if (payload)
        iq.addExtension(new XmppRawElement(extensionType, filterFor(extensionType), payload));
    if (handler)
        client->send(iq, handler, context);
    else
        client->send(iq);
    return true;
}

// --- socket ------------------------------------------------------------------------------------

XmppBytestreamSocket::XmppBytestreamSocket(XmppStream *stream, const gloox::JID &target, const QString &uuid,
                                           const QString &sid, QObject *parent)
    : QObject(parent)
    , m_stream(stream)
    , m_client(stream ? stream->client() : nullptr)
    , m_initiator(true)
    , m_uuid(uuid)
    , m_sid(sid)
    , m_targetJid(target)
{
    if (m_client)
        m_initiatorJid = m_client->jid();
}

XmppBytestreamSocket::XmppBytestreamSocket(XmppStream *stream, const gloox::JID &initiator, const QString &uuid,
                                           const gloox::Tag &query, QObject *parent)
    : QObject(parent)
    , m_stream(stream)
    , m_client(stream ? stream->client() : nullptr)
    , m_initiator(false)
    , m_uuid(uuid)
    , m_sid(attr(&query, "sid"))
    , m_initiatorJid(initiator)
{
    if (m_client)
        m_targetJid = m_client->jid();
    for (const gloox::Tag *host : query.findChildren("streamhost")) {
        bool ok = false;
        const uint port = attr(host, "port").toUInt(&ok);
        // The port is narrowed here but judged below by its full value: 70000 would become 4464
        // and is still rejected.
        StreamHost entry{gloox::JID(host->findAttribute("jid")), attr(host, "host"), quint16(port)};
        if (ok && port > 0 && port <= 0xFFFF && !entry.host.isEmpty())
            m_hosts << entry;
    }
}

XmppBytestreamSocket::~XmppBytestreamSocket()
{
    // m_client is used only while the stream still has it, as the pointer may be stale afterwards.
    // Deregistering keeps gloox from calling handleIqID on a destroyed object.
    if (m_client && m_stream && m_stream->client() == m_client)
        m_client->removeIDHandler(this);
    m_finished = true;
    dropSocket();
}

// Both sides must hash the same text: sid, the initiator's full JID, the target's full JID, in
// that order. The proxy pairs the two connections by the hex result, so swapped roles or a bare
// JID would leave them apart.
QByteArray XmppBytestreamSocket::destinationHash(const QString &sid, const gloox::JID &initiator,
                                                 const gloox::JID &target)
{
    const QByteArray text = sid.toUtf8() + QByteArray::fromStdString(initiator.full())
        + QByteArray::fromStdString(target.full());
    return QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex();
}

gloox::Client *XmppBytestreamSocket::currentClient() const
{
    if (!m_client || !m_stream || m_stream->client() != m_client || !m_stream->isAuthenticated())
        return nullptr;
    return m_client;
}

void XmppBytestreamSocket::start()
{
    if (m_step != Step::Idle)
        return;
    // Two limits run side by side: m_total bounds the whole negotiation, m_stepTimer the step now
    // open.
    m_total = new ClockTimer(this);
    m_total->setSingleShot(true);
    QObject::connect(m_total, &ClockTimer::timeout, this, &XmppBytestreamSocket::fail);
    m_total->start(kTotalMsec);
    m_stepTimer = new ClockTimer(this);
    m_stepTimer->setSingleShot(true);
    QObject::connect(m_stepTimer, &ClockTimer::timeout, this, &XmppBytestreamSocket::stepTimedOut);
    if (!currentClient() || m_sid.isEmpty()) {
        // Reported on the next turn, as every other outcome.
        m_step = Step::Done;
        QTimer::singleShot(0, this, [this]() { fail(); });
        return;
    }
    if (m_initiator)
        discoverItems();
    else
        connectNextHost();
}

bool XmppBytestreamSocket::sendQuery(int subtype, const gloox::JID &to, const std::string &id, int type,
                                     const gloox::Tag &payload)
{
    gloox::Client *client = currentClient();
    if (!client)
        return false;
    // A fresh context for each request makes answers to earlier ones miss the test in handleIqID.
    // Discovery passes an empty id and gets a new one; the request and the activation go out under
    // m_uuid.
    return XmppFileNs::sendIq(m_stream, client, subtype, to, id.empty() ? client->getID() : id, type, &payload, this,
                              ++m_context);
}

// Zero means no limit of its own: a timer left from the step before is stopped, and m_total alone
// bounds the wait.
void XmppBytestreamSocket::arm(Step step, int msec)
{
    m_step = step;
    if (msec > 0)
        m_stepTimer->start(msec);
    else
        m_stepTimer->stop();
}

void XmppBytestreamSocket::stepTimedOut()
{
    if (m_finished)
        return;
    ++m_context; // a late answer is ignored
    switch (m_step) {
    // One silent item does not end the search; the next one is asked.
    case Step::DiscoInfo:
        discoverNextItem();
        break;
    case Step::Connect:
    case Step::Greeting:
    case Step::Reply:
        hostFailed();
        break;
    default:
        fail();
        break;
    }
}

// --- initiator: proxy discovery, request, activation -------------------------------------------

void XmppBytestreamSocket::discoverItems()
{
    gloox::Tag query("query");
    query.setXmlns(XmppFileNs::kDiscoItems);
    if (!sendQuery(gloox::IQ::Get, gloox::JID(XmppStream::getHostDomain().toStdString()), {}, kDiscoItemsType, query)) {
        fail();
        return;
    }
    arm(Step::DiscoItems, kDiscoMsec);
}

void XmppBytestreamSocket::discoverNextItem()
{
    if (m_items.isEmpty()) {
        fail(); // no proxy
        return;
    }
    const gloox::JID item = m_items.takeFirst();
    gloox::Tag query("query");
    query.setXmlns(XmppFileNs::kDiscoInfo);
    // If this item proves to be a proxy, askProxyAddress and activate address it through m_proxy.
    m_proxy = item;
    if (!sendQuery(gloox::IQ::Get, item, {}, kDiscoInfoType, query)) {
        fail();
        return;
    }
    arm(Step::DiscoInfo, kDiscoMsec);
}

void XmppBytestreamSocket::askProxyAddress()
{
    gloox::Tag query("query");
    query.setXmlns(XmppFileNs::kBytestreams);
    if (!sendQuery(gloox::IQ::Get, m_proxy, {}, kBytestreamsType, query)) {
        fail();
        return;
    }
    arm(Step::ProxyAddress, kProxyMsec);
}

void XmppBytestreamSocket::sendRequest()
{
    gloox::Tag query("query");
    query.setXmlns(XmppFileNs::kBytestreams);
    query.addAttribute("sid", m_sid.toStdString());
    query.addAttribute("mode", "tcp");
    for (const StreamHost &host : std::as_const(m_hosts)) {
        auto *entry = new gloox::Tag(&query, "streamhost");
        entry->addAttribute("jid", host.jid.full());
        entry->addAttribute("host", host.host.toStdString());
        entry->addAttribute("port", std::to_string(host.port));
    }
    if (!sendQuery(gloox::IQ::Set, m_targetJid, m_uuid.toStdString(), kBytestreamsType, query)) {
        fail();
        return;
    }
    // No step limit here, since the target may work through several hosts before it answers.
    arm(Step::Request, 0);
}

void XmppBytestreamSocket::activate()
{
    gloox::Tag query("query");
    query.setXmlns(XmppFileNs::kBytestreams);
    query.addAttribute("sid", m_sid.toStdString());
    new gloox::Tag(&query, "activate", m_targetJid.full());
    if (!sendQuery(gloox::IQ::Set, m_proxy, m_uuid.toStdString(), kBytestreamsType, query)) {
        fail();
        return;
    }
    arm(Step::Activate, 0);
}

void XmppBytestreamSocket::handleIqID(const gloox::IQ &iq, int context)
{
    // After a timeout or a newer request the context has moved on, so an old answer cannot be
    // taken for the current step's.
    if (m_finished || context != m_context)
        return;
    m_stepTimer->stop();
    const bool result = iq.subtype() == gloox::IQ::Result;
    switch (m_step) {
    case Step::DiscoItems: {
        const gloox::Tag *query = XmppFileNs::payload(iq, kDiscoItemsType);
        if (!result || !query) {
            fail();
            return;
        }
        // A JID containing "proxy" is merely asked first; its disco#info answer decides.
        // Conference, proxy, pubsub are asked as proxy, conference, pubsub.
        QList<gloox::JID> proxies, others;
        for (const gloox::Tag *item : query->findChildren("item")) {
            const gloox::JID jid(item->findAttribute("jid"));
            if (!jid)
                continue;
            (jid.full().find("proxy") != std::string::npos ? proxies : others) << jid;
        }
        m_items = proxies + others;
        discoverNextItem();
        return;
    }
    case Step::DiscoInfo: {
        const gloox::Tag *query = XmppFileNs::payload(iq, kDiscoInfoType);
        bool isProxy = false;
        // An error or an answer without payload counts as not a proxy, and the search goes on.
        if (result && query)
            for (const gloox::Tag *identity : query->findChildren("identity"))
                isProxy = isProxy
                    || (identity->findAttribute("category") == "proxy" && identity->findAttribute("type") == "bytestreams");
        if (isProxy)
            askProxyAddress();
        else
            discoverNextItem();
        return;
    }
    case Step::ProxyAddress: {
        const gloox::Tag *query = XmppFileNs::payload(iq, kBytestreamsType);
        const gloox::Tag *host = query ? query->findChild("streamhost") : nullptr;
        bool ok = false;
        const uint port = attr(host, "port").toUInt(&ok);
        if (!result || !host || !ok || port == 0 || port > 0xFFFF || attr(host, "host").isEmpty()) {
            fail();
            return;
        }
        const gloox::JID jid(host->findAttribute("jid"));
        // An answer without a usable JID falls back to the JID that was asked. This single entry
        // is what the target is offered.
        m_hosts = {StreamHost{jid ? jid : m_proxy, attr(host, "host"), quint16(port)}};
        sendRequest();
        return;
    }
    case Step::Request: {
        const gloox::Tag *query = XmppFileNs::payload(iq, kBytestreamsType);
        const gloox::Tag *used = query ? query->findChild("streamhost-used") : nullptr;
        if (!result || !used) {
            fail();
            return;
        }
        const gloox::JID jid(used->findAttribute("jid"));
        // The target must name a host it was offered; another JID ends the attempt. The initiator
        // then connects to that same host, where the proxy joins the two connections.
        for (const StreamHost &host : std::as_const(m_hosts)) {
            if (host.jid == jid) {
                m_usedHost = host;
                connectToHost(host);
                return;
            }
        }
        fail();
        return;
    }
    case Step::Activate:
        if (result)
            succeed();
        else
            fail();
        return;
    default:
        return;
    }
}

// --- SOCKS5 ------------------------------------------------------------------------------------

void XmppBytestreamSocket::connectToHost(const StreamHost &host)
{
    dropSocket();
    m_usedHost = host;
    m_socket = new QTcpSocket(this);
    QObject::connect(m_socket, &QTcpSocket::connected, this, &XmppBytestreamSocket::socketConnected);
    QObject::connect(m_socket, &QTcpSocket::readyRead, this, &XmppBytestreamSocket::socketReadyRead);
    QObject::connect(m_socket, &QTcpSocket::errorOccurred, this, &XmppBytestreamSocket::socketBroken);
    QObject::connect(m_socket, &QTcpSocket::disconnected, this, &XmppBytestreamSocket::socketBroken);
    // Armed before the connect call, so a signal raised during it finds the step set.
    arm(Step::Connect, kConnectMsec);
    m_socket->connectToHost(host.host, host.port);
}

void XmppBytestreamSocket::connectNextHost()
{
    if (m_hosts.isEmpty()) {
        // fail() calls answerTarget again, and m_answered keeps that from sending a second answer.
        answerTarget(false);
        fail();
        return;
    }
    connectToHost(m_hosts.takeFirst());
}

void XmppBytestreamSocket::socketConnected()
{
    if (m_step != Step::Connect)
        return;
    // SOCKS5 greeting: version 5, one method offered, 0 for no authentication. The length is given
    // because the literal holds a zero byte.
    m_socket->write(QByteArray("\x05\x01\x00", 3));
    arm(Step::Greeting, kReplyMsec);
}

void XmppBytestreamSocket::socketReadyRead()
{
    if (!m_socket)
        return;
    if (m_step == Step::Greeting) {
        // TCP may deliver a single byte; nothing is read until both are there, and the next
        // readyRead comes back here.
        if (m_socket->bytesAvailable() < 2)
            return;
        const QByteArray answer = m_socket->read(2);
        if (answer.at(0) != 0x05 || answer.at(1) != 0x00) {
            hostFailed();
            return;
        }
        const QByteArray hash = destinationHash(m_sid, m_initiatorJid, m_targetJid);
        // Version 5, command 1 for connect, a reserved zero, address type 3 for a domain name. The
        // 40 hex digits of the hash stand in as the name and the port is 0, so the request has 4 +
        // 1 + 40 + 2 = 47 bytes.
        QByteArray request("\x05\x01\x00\x03", 4);
        request.append(char(hash.size()));
        request.append(hash);
        request.append("\x00\x00", 2);
        m_socket->write(request);
        arm(Step::Reply, kReplyMsec);
    }
    // No return after the greeting: a reply that is already buffered may raise no further
    // readyRead, so it is looked for at once.
    if (m_step == Step::Reply) {
        // Peeked, not read: the reply's length follows from the address type in the fourth byte
        // and, for a name, from the fifth. Until that many bytes have arrived they stay in the
        // buffer.
        const QByteArray head = m_socket->peek(5);
        if (head.size() < 5)
            return;
        if (head.at(0) != 0x05 || head.at(1) != 0x00) {
            hostFailed();
            return;
        }
        qint64 length = 0;
        switch (head.at(3)) {
        case 0x01:
            length = 4 + 4 + 2;
            break;
        case 0x03:
            // A 40 character name gives 47; quint8 keeps lengths above 127 from turning negative.
            length = 4 + 1 + quint8(head.at(4)) + 2;
            break;
        case 0x04:
            length = 4 + 16 + 2;
            break;
        default:
            hostFailed();
            return;
        }
        if (m_socket->bytesAvailable() < length)
            return;
        // Exactly the reply is taken: bytes after it are stream data and stay in the socket for
        // its next owner.
        m_socket->read(length);
        m_stepTimer->stop();
        // The proxy passes data once it is activated, so the initiator is not done yet. The target
        // reports its host now, after its own connection stands, because that answer makes the
        // initiator connect.
        if (m_initiator) {
            activate();
        } else {
            answerTarget(true);
            succeed();
        }
    }
}

// A break can raise both errorOccurred and disconnected; the first call drops the socket along
// with its connections, so the second does not count against the next host.
void XmppBytestreamSocket::socketBroken()
{
    if (m_finished || !m_socket)
        return;
    if (m_step == Step::Connect || m_step == Step::Greeting || m_step == Step::Reply)
        hostFailed();
    else
        fail();
}

void XmppBytestreamSocket::hostFailed()
{
    dropSocket();
    if (m_initiator)
        fail();
    else
        connectNextHost();
}

// The target owes the initiator one answer, sent under m_uuid so that it matches the request.
// m_answered is set even when no client is left to send it.
void XmppBytestreamSocket::answerTarget(bool ok)
{
    if (m_initiator || m_answered)
        return;
    m_answered = true;
    gloox::Client *client = currentClient();
    if (!client)
        return;
    gloox::IQ iq(ok ? gloox::IQ::Result : gloox::IQ::Error, m_initiatorJid, m_uuid.toStdString());
    if (ok) {
        gloox::Tag query("query");
        query.setXmlns(XmppFileNs::kBytestreams);
        query.addAttribute("sid", m_sid.toStdString());
        (new gloox::Tag(&query, "streamhost-used"))->addAttribute("jid", m_usedHost.jid.full());
        iq.addExtension(new XmppRawElement(kBytestreamsType, filterFor(kBytestreamsType), &query));
    } else {
        iq.addExtension(new gloox::Error(gloox::StanzaErrorTypeCancel, gloox::StanzaErrorItemNotFound));
    }
    client->send(iq);
}

void XmppBytestreamSocket::succeed()
{
    if (m_finished || !m_socket)
        return;
    // State is settled and the socket cut loose before the signal, since a slot may delete this
    // object. The socket has no parent from here on, so the receiver must take ownership.
    m_finished = true;
    m_step = Step::Done;
    m_total->stop();
    m_stepTimer->stop();
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->setParent(nullptr);
    emit succeeded(socket);
}

void XmppBytestreamSocket::fail()
{
    if (m_finished)
        return;
    if (!m_initiator)
        answerTarget(false);
    m_finished = true;
    m_step = Step::Done;
    if (m_total)
        m_total->stop();
    if (m_stepTimer)
        m_stepTimer->stop();
    dropSocket();
    emit failed();
}

void XmppBytestreamSocket::dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    // Cut off before abort(), which may emit disconnected and would lead back into socketBroken.
    // deleteLater because this can run inside one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
