#pragma once

#include "ChatMessage.h"

#include <gloox/client.h>
#include <gloox/connectionlistener.h>
#include <gloox/messagehandler.h>
#include <gloox/registrationhandler.h>

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class XmppSocketConnection;
namespace gloox {
class Registration;
class Tag;
}

// The chat stream: one gloox client at a time on the Qt main thread, always to the configured
// chat host and port (chatServerHostName(), chatServerPort()) and on the chat domain
// (getHostDomain()), whatever a caller passes.
//
// Security: TLS is required unless the setting chat/allowPlainStream is true (then a server that
// offers no STARTTLS is spoken to in plain). The certificate must chain to the system roots or
// chat/caFile and match chat/host; any problem refuses it. SASL is SCRAM-SHA-1, and PLAIN only once
// the stream is encrypted. No stream traffic is logged.
//
// Messages go out through sendMessage() and come in through didReceiveMessage, both as
// ChatMessage handles that the stream's modules may change on the way (receipt requests, ids).
class XmppStream : public QObject,
                   public gloox::ConnectionListener,
                   public gloox::RegistrationHandler,
                   public gloox::MessageHandler
{
    Q_OBJECT
public:
    enum class State { Disconnected, Connecting, Authenticated };

    explicit XmppStream(QObject *parent = nullptr);
    ~XmppStream() override;

    static QString getHostDomain();
    // The stream's host and port: the configured ones, whatever is passed.
    void setHostName(const QString &hostName);
    void setHostPort(int port);
    QString hostName() const { return m_hostName; }
    int hostPort() const { return m_port; }

    // Starts a login as user@domain/resource (`user` already escaped). False when it cannot start
    // (no user, no host or domain).
    bool connectWithUser(const QString &user, const QString &password, const QString &resource);
    // Connects without credentials and registers user/password in-band (XEP-0077); the answer is
    // registrationFinished. False when it cannot start.
    bool registerAccount(const QString &user, const QString &password);
    // Closes the stream on purpose (didDisconnect with `byUs` true).
    void disconnectStream();

    State state() const { return m_state; }
    bool isDisconnected() const { return m_state == State::Disconnected; }
    bool isAuthenticated() const { return m_state == State::Authenticated; }
    bool isSecure() const { return m_secure; }
    // The JID of the current (or last) login.
    gloox::JID myJID() const { return m_jid; }
    gloox::Client *client() const { return m_client.get(); }
    // Keeps `object` until the current client goes, and releases it just before the client.
    void keepWithClient(std::shared_ptr<void> object) { m_owned.push_back(std::move(object)); }

    // Sends `tag` (taken) only while authenticated; false (and nothing sent) otherwise.
    bool sendElement(gloox::Tag *tag);
    // The whitespace keep-alive.
    void sendKeepAlive();

    // Sends a chat message: willSendMessage (receivers may change it), then the element is written
    // and didSendMessage follows; when the stream is not authenticated nothing is written and
    // didFailToSendMessage follows. True when it was written.
    bool sendMessage(const ChatMessage &message);
    // Received messages go through `filter` when one is set; it hands each one on, changed or
    // not, with deliverReceivedMessage(). Without a filter they are delivered at once.
    void setIncomingFilter(std::function<void(const ChatMessage &message)> filter) { m_incomingFilter = std::move(filter); }
    void deliverReceivedMessage(const ChatMessage &message) { emit didReceiveMessage(message); }

    // gloox::ConnectionListener
    void onConnect() override;
    void onDisconnect(gloox::ConnectionError e) override;
    bool onTLSConnect(const gloox::CertInfo &info) override;
    // gloox::RegistrationHandler
    void handleRegistrationFields(const gloox::JID &, int, std::string) override {}
    void handleAlreadyRegistered(const gloox::JID &) override {}
    void handleRegistrationResult(const gloox::JID &from, gloox::RegistrationResult result) override;
    void handleDataForm(const gloox::JID &, const gloox::DataForm &) override {}
    void handleOOB(const gloox::JID &, const gloox::OOB &) override {}
    // gloox::MessageHandler
    void handleMessage(const gloox::Message &msg, gloox::MessageSession *session) override;

signals:
    // A new gloox client was made for a connection: modules register their handlers on it.
    void clientCreated(gloox::Client *client);
    void didAuthenticate();
    // `connectionError` is gloox's ConnectionError, `streamError` gloox's StreamError (for
    // ConnStreamError); `byUs` when disconnectStream() closed it.
    void didDisconnect(int connectionError, int streamError, bool byUs);
    // gloox's RegistrationResult, or -1 when the registration stream failed before an answer.
    void registrationFinished(int result);
    // The message handle is shared: changes made by a receiver are seen by the next one.
    void willSendMessage(const ChatMessage &message);
    void didSendMessage(const ChatMessage &message);
    void didFailToSendMessage(const ChatMessage &message);
    void didReceiveMessage(const ChatMessage &message);

private:
    bool start(const QString &user, const QString &password, const QString &resource, bool registering);
    void retireClient();

    QString m_hostName;
    int m_port = 0;
    // Members go in reverse order: what the client's handlers own first, the client last.
    struct Retired
    {
        std::unique_ptr<gloox::Client> client;
        std::unique_ptr<gloox::Registration> registration;
        std::vector<std::shared_ptr<void>> owned;
    };
    std::unique_ptr<gloox::Client> m_client;
    std::unique_ptr<gloox::Registration> m_registration;
    std::vector<std::shared_ptr<void>> m_owned;
    std::vector<Retired> m_retired;
    gloox::JID m_jid;
    std::string m_regUser;
    std::string m_regPassword;
    State m_state = State::Disconnected;
    bool m_registering = false;
    bool m_registrationAnswered = false;
    bool m_byUs = false;
    bool m_secure = false;
    std::function<void(const ChatMessage &)> m_incomingFilter;
};
