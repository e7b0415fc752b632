#pragma once

#include <gloox/iqhandler.h>
#include <gloox/jid.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class ClockTimer;
class QTcpSocket;
class XMPPFileInfo;
class XmppStream;
namespace gloox {
class Client;
class IQ;
class Tag;
}

// Namespaces and raw stanza elements of the file offer and of SOCKS5 bytestreams.
namespace XmppFileNs {
inline constexpr const char *kSi = "http://jabber.org/protocol/si";
inline constexpr const char *kFileTransfer = "http://jabber.org/protocol/si/profile/file-transfer";
inline constexpr const char *kFeatureNeg = "http://jabber.org/protocol/feature-neg";
inline constexpr const char *kData = "jabber:x:data";
inline constexpr const char *kBytestreams = "http://jabber.org/protocol/bytestreams";
inline constexpr const char *kIbb = "http://jabber.org/protocol/ibb";
inline constexpr const char *kDiscoItems = "http://jabber.org/protocol/disco#items";
inline constexpr const char *kDiscoInfo = "http://jabber.org/protocol/disco#info";

// Extension types of the raw elements below (XmppRawElement).
int siType();
int bytestreamsType();
int discoItemsType();
int discoInfoType();
// The raw element of that type in a received IQ; null when none.
const gloox::Tag *payload(const gloox::IQ &iq, int type);
// Registers the four raw elements (iq/si, iq/query of bytestreams, disco#items, disco#info).
void registerExtensions(gloox::Client *client);
// Sends `payload` (cloned) in an IQ tracked by `handler` with `context`; false when the stream
// is not authenticated on `client`.
bool sendIq(XmppStream *stream, gloox::Client *client, int subtype, const gloox::JID &to, const std::string &id,
            int extensionType, const gloox::Tag *payload, gloox::IqHandler *handler, int context);
} // namespace XmppFileNs

// One SOCKS5 bytestream (XEP-0065), negotiated through a proxy of the chat server.
//
// The initiator looks for a proxy among the chat domain's services (disco#items, then disco#info
// of each item, items whose JID contains "proxy" first; identity proxy/bytestreams), asks it for
// its address, sends the bytestream request to the target, connects to the proxy once the target
// names it, and asks the proxy to activate the stream. The target connects to the offered stream
// hosts in order and names the first that accepts. `uuid` is the id of the bytestream request
// and of the activation; `sid` the query's "sid" and part of the SOCKS5 destination address, the
// hex SHA-1 of sid, the initiator's full JID and the target's full JID.
//
// Limits: 80 s for the whole negotiation, 8 s for each service-discovery step and each TCP
// connect, 5 s for the proxy-address query and for each SOCKS5 reply. Exactly one of succeeded()
// (with the connected TCP socket, handed over without parent) or failed() follows start(). Main
// thread only. Delete it with deleteLater(): it may be reporting from inside the stream's IQ
// dispatch.
class XmppBytestreamSocket : public QObject, public gloox::IqHandler
{
    Q_OBJECT
public:
    static constexpr int kTotalMsec = 80 * 1000;
    static constexpr int kDiscoMsec = 8 * 1000;
    static constexpr int kProxyMsec = 5 * 1000;
    static constexpr int kConnectMsec = 8 * 1000;
    static constexpr int kReplyMsec = 5 * 1000;

    // The initiator's side, to `target` (full JID).
    XmppBytestreamSocket(XmppStream *stream, const gloox::JID &target, const QString &uuid, const QString &sid,
                         QObject *parent = nullptr);
    // The target's side, for a received bytestream request (`query` is its bytestreams element).
    XmppBytestreamSocket(XmppStream *stream, const gloox::JID &initiator, const QString &uuid, const gloox::Tag &query,
                         QObject *parent = nullptr);
    ~XmppBytestreamSocket() override;

    void start();

    bool isInitiator() const { return m_initiator; }
    QString uuid() const { return m_uuid; }
    QString sid() const { return m_sid; }
    gloox::JID initiatorJid() const { return m_initiatorJid; }
    gloox::JID targetJid() const { return m_targetJid; }
    // The record the stream is negotiated for (weak).
    std::shared_ptr<XMPPFileInfo> fileInfo() const { return m_fileInfo.lock(); }
    void setFileInfo(const std::shared_ptr<XMPPFileInfo> &info) { m_fileInfo = info; }

    // The SOCKS5 destination address: hex SHA-1 of sid, initiator and target (full JIDs).
    static QByteArray destinationHash(const QString &sid, const gloox::JID &initiator, const gloox::JID &target);

    // gloox::IqHandler
    bool handleIq(const gloox::IQ &) override { return false; }
    void handleIqID(const gloox::IQ &iq, int context) override;

signals:
    void succeeded(QTcpSocket *socket);
    void failed();

private:
    struct StreamHost
    {
        gloox::JID jid;
        QString host;
        quint16 port = 0;
    };
    enum class Step { Idle, DiscoItems, DiscoInfo, ProxyAddress, Request, Connect, Greeting, Reply, Activate, Done };

    gloox::Client *currentClient() const;
    bool sendQuery(int subtype, const gloox::JID &to, const std::string &id, int type, const gloox::Tag &payload);
    void arm(Step step, int msec);
    void stepTimedOut();
    void discoverItems();
    void discoverNextItem();
    void askProxyAddress();
    void sendRequest();
    void connectToHost(const StreamHost &host);
    void connectNextHost();
    void socketConnected();
    void socketReadyRead();
    void socketBroken();
    void hostFailed();
    void activate();
    void answerTarget(bool ok);
    void succeed();
    void fail();
    void dropSocket();

    QPointer<XmppStream> m_stream;
    gloox::Client *m_client = nullptr;
    bool m_initiator = true;
    QString m_uuid;
    QString m_sid;
    gloox::JID m_initiatorJid;
    gloox::JID m_targetJid;
    std::weak_ptr<XMPPFileInfo> m_fileInfo;
    Step m_step = Step::Idle;
    int m_context = 0;
    ClockTimer *m_total = nullptr;
    ClockTimer *m_stepTimer = nullptr;
    QList<gloox::JID> m_items;
    gloox::JID m_proxy;
    QList<StreamHost> m_hosts;
    StreamHost m_usedHost;
    QTcpSocket *m_socket = nullptr;
    bool m_finished = false;
    bool m_answered = false;
};
