/*
 * Drives login and in-band registration through one path, start(), which builds a new gloox client
 * with the socket transport and the TLS pass-through and begins connecting. gloox then calls back:
 * onTLSConnect() judges the certificate and picks the login mechanisms, onConnect() either marks
 * the stream authenticated or sends the registration, and onDisconnect() closes the attempt. An
 * earlier client is parked by retireClient() instead of being deleted on the spot. Messages and
 * elements are written only in the Authenticated state, which a registration never enters.
 */
#include "XmppStream.h"

#include "AppDelegate.h"
#include "AppSettings.h"
#include "XmppRawElement.h"
#include "XmppSocketConnection.h"

#include <gloox/message.h>
#include <gloox/registration.h>
#include <gloox/tag.h>

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

namespace {

bool allowPlainStream()
{
    // Without the setting the answer is false, so start() asks for TLSRequired.
    return AppSettings::instance().flag(QStringLiteral("chat/allowPlainStream"), false);
}

QSslConfiguration tlsConfiguration()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> roots = QSslConfiguration::systemCaCertificates();
    const QString caFile = AppSettings::instance().string(QStringLiteral("chat/caFile"));
    // The file adds to the system roots and does not replace them. If no certificate can be read
    // from it, the system roots stand alone.
    if (!caFile.isEmpty())
        roots += QSslCertificate::fromPath(caFile, QSsl::Pem);
    config.setCaCertificates(roots);
    // With this mode Qt breaks off the handshake on a certificate error that nobody ignores, so
    // socketEncrypted() is not reached for a refused certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    config.setProtocol(QSsl::TlsV1_2OrLater);
    return config;
}

// gloox 1.0.24 starts SCRAM-SHA-1 with the gs2 flag "y" unless SCRAM-SHA-1-PLUS is among its own
// mechanisms, yet proves with "n" (c=biws), which servers refuse. Listing PLUS makes it say "n".
// PLUS itself is never chosen where these lists apply: a server offers it only with TLS 1.2 channel
// binding (tls-unique), which a plain stream and TLS 1.3 do not have. On TLS 1.2 PLAIN serves.
constexpr int kPlainStreamMechanisms = gloox::SaslMechScramSha1 | gloox::SaslMechScramSha1Plus;
constexpr int kTls13Mechanisms = gloox::SaslMechScramSha1 | gloox::SaslMechScramSha1Plus | gloox::SaslMechPlain;

// The whole message element as received, with the program's attributes.
constexpr int kMessageRootType = gloox::ExtUser + 102;

} // namespace

XmppStream::XmppStream(QObject *parent)
    : QObject(parent)
{
    // The arguments have no effect; the calls load the configured values so that hostName() and
    // hostPort() can be read before the first connection.
    setHostName(QString());
    setHostPort(0);
}

XmppStream::~XmppStream()
{
    if (m_client) {
        // Without the listener, the disconnect() below cannot call onDisconnect() and emit signals
        // from an object that is being destroyed.
        m_client->removeConnectionListener(this);
        m_client->disconnect();
    }
    // What hangs on the client goes first and the client after it, since these objects may still
    // refer to it while they are released.
    m_owned.clear();
    m_registration.reset();
    m_client.reset();
    m_retired.clear();
}

QString XmppStream::getHostDomain()
{
    return chatServerDomain();
}

void XmppStream::setHostName(const QString &hostName)
{
    Q_UNUSED(hostName)
    m_hostName = chatServerHostName();
}

void XmppStream::setHostPort(int port)
{
    Q_UNUSED(port)
    m_port = chatServerPort();
}

bool XmppStream::connectWithUser(const QString &user, const QString &password, const QString &resource)
{
    return start(user, password, resource, false);
}

bool XmppStream::registerAccount(const QString &user, const QString &password)
{
    return start(user, password, QString(), true);
}

void XmppStream::retireClient()
{
    // A client may be on the call stack (this can run inside one of its callbacks): it goes away
    // on the next turn of the event loop.
    if (!m_client)
        return;
    // A late disconnect of the old client must not change the state that now belongs to its
    // successor.
    m_client->removeConnectionListener(this);
    // Moves the client out together with everything tied to it, which leaves m_owned empty for the
    // next one.
    m_retired.push_back(Retired{std::move(m_client), std::move(m_registration), std::exchange(m_owned, {})});
    QTimer::singleShot(0, this, [this]() { m_retired.clear(); });
}

bool XmppStream::start(const QString &user, const QString &password, const QString &resource, bool registering)
{
    // While a stream is running, the call returns true without starting anything, and the given
    // credentials are not used.
    if (!isDisconnected())
        return true;
    // Read again for each attempt, so changed settings apply from the next connection.
    setHostName(QString());
    setHostPort(0);
    const QString domain = getHostDomain();
    if (user.isEmpty() || m_hostName.isEmpty() || domain.isEmpty() || m_port <= 0)
        return false;
    // Comes after the checks, so a start that is refused leaves the previous client in place.
    retireClient();

    m_registering = registering;
    m_registrationAnswered = false;
    m_byUs = false;
    m_secure = false;
    gloox::JID jid;
    jid.setServer(domain.toStdString());
    if (registering) {
        m_regUser = user.toStdString();
        m_regPassword = password.toStdString();
        // With just a domain and no credentials, gloox does not log in, and onConnect() can send
        // the registration instead.
        m_client = std::make_unique<gloox::Client>(domain.toStdString());
    } else {
        jid.setUsername(user.toStdString());
        jid.setResource(resource.toStdString());
        m_jid = jid;
        m_client = std::make_unique<gloox::Client>(jid, password.toStdString());
    }
    gloox::Client *client = m_client.get();
    client->setServer(m_hostName.toStdString());
    client->setPort(m_port);
    client->setCompression(false);
    client->setTls(allowPlainStream() ? gloox::TLSOptional : gloox::TLSRequired);
    // This list holds until TLS is up and leaves out PLAIN, so a password is not sent in clear on
    // an unencrypted stream. onTLSConnect() replaces it.
    client->setSASLMechanisms(kPlainStreamMechanisms);
    // The last argument is the name the certificate must carry: the configured host, not the chat
    // domain.
    auto *connection = new XmppSocketConnection(client, tlsConfiguration(), m_hostName);
    connection->setServer(m_hostName.toStdString(), m_port);
    // The client takes ownership of the transport, and of the encryption object set next, so
    // neither is deleted here.
    client->setConnectionImpl(connection);
    client->setEncryptionImpl(new XmppTlsPassThrough(client, m_hostName.toStdString(), connection));
    // The first presence is the controller's own (with its attributes), not gloox's.
    client->setPresence(gloox::Presence::Unavailable, 0);
    client->registerConnectionListener(this);
    if (registering) {
        m_registration = std::make_unique<gloox::Registration>(client);
        m_registration->registerRegistrationHandler(this);
    } else {
        client->registerStanzaExtension(new XmppRawElement(kMessageRootType, "/message"));
        client->registerMessageHandler(this);
        // Emitted before connecting, so that modules have their handlers and extensions in place
        // before the first stanza arrives.
        emit clientCreated(client);
    }
    m_state = State::Connecting;
    // The false asks for a non-blocking connect: true means that the attempt has begun, and the
    // rest follows through callbacks.
    if (!client->connect(false)) {
        m_state = State::Disconnected;
        return false;
    }
    return true;
}

void XmppStream::disconnectStream()
{
    if (!m_client || isDisconnected())
        return;
    // Set first because onDisconnect() can run inside disconnect(), where it reads and clears the
    // flag.
    m_byUs = true;
    m_client->disconnect();
    // gloox reports the end through onDisconnect; make sure the state follows even if it did not.
    m_state = State::Disconnected;
}

bool XmppStream::sendElement(gloox::Tag *tag)
{
    if (!tag)
        return false;
    if (!isAuthenticated() || !m_client) {
        // The caller has given the tag up whatever the result, so it is freed here when it is not
        // sent.
        delete tag;
        return false;
    }
    m_client->send(tag);
    return true;
}

bool XmppStream::sendMessage(const ChatMessage &message)
{
    if (message.isNull())
        return false;
    // Emitted before the state is checked, so receivers also see a message that then fails. Either
    // didSendMessage or didFailToSendMessage follows.
    emit willSendMessage(message);
    if (!isAuthenticated() || !m_client) {
        emit didFailToSendMessage(message);
        return false;
    }
    // gloox deletes the tag it sends; the clone leaves the message its own for didSendMessage and
    // for whoever holds the handle.
    m_client->send(message.tag()->clone());
    emit didSendMessage(message);
    return true;
}

void XmppStream::handleMessage(const gloox::Message &msg, gloox::MessageSession *)
{
    // Found through the extension that start() registers for the whole message element; a message
    // without it is dropped.
    const auto *root = msg.findExtension<XmppRawElement>(kMessageRootType);
    if (!root || !root->element())
        return;
    const ChatMessage message = ChatMessage::fromTagCopy(*root->element());
    // With a filter set nothing is emitted here, and the message reaches receivers once
    // deliverReceivedMessage() is called for it.
    if (m_incomingFilter)
        m_incomingFilter(message);
    else
        emit didReceiveMessage(message);
}

void XmppStream::sendKeepAlive()
{
    if (m_client && !isDisconnected())
        m_client->whitespacePing();
}

void XmppStream::onConnect()
{
    if (m_registering) {
        gloox::RegistrationFields fields;
        fields.username = m_regUser;
        fields.password = m_regPassword;
        m_registration->createAccount(gloox::Registration::FieldUsername | gloox::Registration::FieldPassword, fields);
        return;
    }
    m_state = State::Authenticated;
    emit didAuthenticate();
}

void XmppStream::handleRegistrationResult(const gloox::JID &, gloox::RegistrationResult result)
{
    // Marks the attempt as answered, so the disconnect that follows does not report a second
    // result of -1.
    m_registrationAnswered = true;
    m_regPassword.clear();
    emit registrationFinished(int(result));
    // Deferred because this runs inside a callback of the client that is to be closed.
    QTimer::singleShot(0, this, [this]() { disconnectStream(); });
}

void XmppStream::onDisconnect(gloox::ConnectionError e)
{
    if (m_state == State::Disconnected && !m_byUs && !m_client)
        return;
    const int streamError = m_client ? int(m_client->streamError()) : 0;
    const bool byUs = std::exchange(m_byUs, false);
    m_state = State::Disconnected;
    m_secure = false;
    // A registration that ends early, for instance on a refused connection, gives one
    // registrationFinished(-1) and no didDisconnect.
    if (m_registering && !m_registrationAnswered) {
        m_registrationAnswered = true;
        m_regPassword.clear();
        emit registrationFinished(-1);
        return;
    }
    if (m_registering)
        return;
    emit didDisconnect(int(e), streamError, byUs);
}

bool XmppStream::onTLSConnect(const gloox::CertInfo &info)
{
    // Returning false makes gloox refuse the connection, so login is never tried over it.
    if (info.status != gloox::CertOk)
        return false;
    m_secure = true;
    // On TLS 1.3 both SCRAM and PLAIN are allowed; a protocol reported as "TLS" gets PLAIN alone,
    // which by now travels encrypted.
    if (m_client)
        m_client->setSASLMechanisms(info.protocol == "TLSv1.3" ? kTls13Mechanisms : int(gloox::SaslMechPlain));
    return true;
}
