/*
 * Runs gloox's XMPP transport on a QSslSocket, so that Qt does the networking and the TLS.
 * connect() just starts the attempt; the socket's signals then move the state on, pass received
 * bytes to gloox's data handler and report the end of the connection. For STARTTLS, gloox calls
 * handshake() on the pass-through, which has the connection upgrade the same socket and later
 * receives the result in handshakeFinished(). From then on the socket encrypts and decrypts, so
 * the pass-through hands gloox's data straight back to it. m_state decides what is allowed, and
 * m_tls is set while a handshake waits for its answer.
 */
#include "XmppSocketConnection.h"

#include <gloox/connectiondatahandler.h>
#include <gloox/tlshandler.h>

#include <QSslCipher>

#include <utility>

XmppSocketConnection::XmppSocketConnection(gloox::ConnectionDataHandler *handler, const QSslConfiguration &tls,
                                           const QString &peerName)
    : gloox::ConnectionBase(handler)
    , m_tlsConfig(tls)
    , m_peerName(peerName)
{
}

XmppSocketConnection::~XmppSocketConnection()
{
    dropSocket();
}

gloox::ConnectionError XmppSocketConnection::connect()
{
    // A call while connecting or connected reports success and leaves the running socket alone.
    if (m_state != gloox::StateDisconnected)
        return gloox::ConnNoError;
    if (m_server.empty() || m_port <= 0)
        return gloox::ConnNotConnected;
    dropSocket();
    // sslErrors() only adds bits to this value, so findings from an earlier attempt would
    // otherwise stay in the next report.
    m_certStatus = gloox::CertOk;
    m_socket = new QSslSocket();
    m_socket->setSslConfiguration(m_tlsConfig);
    // The certificate is matched against this name, and it has to be set before the handshake
    // starts.
    m_socket->setPeerVerifyName(m_peerName);
    QObject::connect(m_socket, &QSslSocket::connected, this, &XmppSocketConnection::socketConnected);
    QObject::connect(m_socket, &QSslSocket::readyRead, this, &XmppSocketConnection::socketReadyRead);
    QObject::connect(m_socket, &QSslSocket::encrypted, this, &XmppSocketConnection::socketEncrypted);
    QObject::connect(m_socket, &QSslSocket::sslErrors, this, &XmppSocketConnection::sslErrors);
    QObject::connect(m_socket, &QSslSocket::errorOccurred, this, &XmppSocketConnection::socketFailed);
    // One broken connection can raise both errorOccurred and disconnected. Both lead to
    // socketFailed(), whose state check lets the first one through and drops the second.
    QObject::connect(m_socket, &QSslSocket::disconnected, this, &XmppSocketConnection::socketFailed);
    // Set before connectToHost(), because socketFailed() ignores failures while the state is
    // disconnected.
    m_state = gloox::StateConnecting;
    m_socket->connectToHost(QString::fromStdString(m_server), quint16(m_port));
    return gloox::ConnNoError;
}

gloox::ConnectionError XmppSocketConnection::recv(int)
{
    return m_state == gloox::StateDisconnected ? gloox::ConnNotConnected : gloox::ConnNoError;
}

gloox::ConnectionError XmppSocketConnection::receive()
{
    return recv();
}

bool XmppSocketConnection::send(const std::string &data)
{
    if (!m_socket || m_state != gloox::StateConnected)
        return false;
    m_out += long(data.size());
    // Qt buffers the write, so true means that the socket took all the bytes, not that they have
    // reached the server.
    return m_socket->write(data.data(), qint64(data.size())) == qint64(data.size());
}

void XmppSocketConnection::disconnect()
{
    // With the state changed first, a failure signalled during the flush is ignored by
    // socketFailed(), and gloox is not told of an end it asked for itself.
    m_state = gloox::StateDisconnected;
    // dropSocket() aborts and discards whatever is still buffered, so pending output gets its
    // chance to leave here.
    if (m_socket)
        m_socket->flush();
    dropSocket();
}

void XmppSocketConnection::getStatistics(long int &totalIn, long int &totalOut)
{
    totalIn = m_in;
    totalOut = m_out;
}

gloox::ConnectionBase *XmppSocketConnection::newInstance() const
{
    // The copy gets the same handler, TLS settings and target, but starts disconnected, with no
    // socket and with zero counters.
    auto *copy = new XmppSocketConnection(m_handler, m_tlsConfig, m_peerName);
    copy->setServer(m_server, m_port);
    return copy;
}

void XmppSocketConnection::startEncryption(XmppTlsPassThrough *tls)
{
    m_tls = tls;
    // Without a socket the failure is reported at once, inside the caller's handshake() call.
    if (!m_socket) {
        tls->handshakeFinished(false, gloox::CertInfo());
        return;
    }
    m_socket->startClientEncryption();
}

void XmppSocketConnection::dropSocket()
{
    if (!m_socket)
        return;
    QSslSocket *socket = m_socket;
    // The member is cleared before anything else, so code reached from here on finds no socket.
    // Our slots are disconnected before abort(), which would otherwise signal the close back into
    // socketFailed(). Deletion waits for the event loop because this may be running inside one of
    // the socket's own signals.
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void XmppSocketConnection::socketConnected()
{
    // The state comes first because the handler may send from within handleConnect(), and send()
    // refuses data in any other state.
    m_state = gloox::StateConnected;
    if (m_handler)
        m_handler->handleConnect(this);
}

void XmppSocketConnection::socketReadyRead()
{
    if (!m_socket)
        return;
    const QByteArray data = m_socket->readAll();
    // Counts the bytes after Qt has decrypted them, so TLS overhead is not included.
    m_in += long(data.size());
    if (m_handler && !data.isEmpty())
        m_handler->handleReceivedData(this, std::string(data.constData(), size_t(data.size())));
}

void XmppSocketConnection::socketEncrypted()
{
    if (!m_tls || !m_socket)
        return;
    gloox::CertInfo info;
    info.status = gloox::CertOk;
    info.chain = true;
    const QSslCertificate peer = m_socket->peerCertificate();
    info.issuer = peer.issuerDisplayName().toStdString();
    info.server = m_peerName.toStdString();
    info.date_from = int(peer.effectiveDate().toSecsSinceEpoch());
    info.date_to = int(peer.expiryDate().toSecsSinceEpoch());
    // XmppStream::onTLSConnect() compares this text with "TLSv1.3" to choose the login mechanisms,
    // so the two spellings must stay equal. An older protocol is reported as plain "TLS".
    info.protocol = m_socket->sessionProtocol() == QSsl::TlsV1_3 ? "TLSv1.3" : "TLS";
    info.cipher = m_socket->sessionCipher().name().toStdString();
    // Taking the pointer out before the call means that one handshake gets one answer, even if the
    // callback leads back into this object.
    XmppTlsPassThrough *tls = std::exchange(m_tls, nullptr);
    tls->handshakeFinished(true, info);
}

void XmppSocketConnection::sslErrors(const QList<QSslError> &errors)
{
    // Nothing is ignored: any error ends the handshake. Keep what went wrong for the report.
    for (const QSslError &error : errors) {
        // Each error adds a bit: an expired certificate for another host ends up as CertExpired |
        // CertWrongPeer.
        switch (error.error()) {
        case QSslError::HostNameMismatch:
            m_certStatus |= gloox::CertWrongPeer;
            break;
        case QSslError::CertificateExpired:
            m_certStatus |= gloox::CertExpired;
            break;
        case QSslError::CertificateNotYetValid:
            m_certStatus |= gloox::CertNotActive;
            break;
        case QSslError::CertificateRevoked:
            m_certStatus |= gloox::CertRevoked;
            break;
        case QSslError::InvalidCaCertificate:
            m_certStatus |= gloox::CertSignerNotCa;
            break;
        // These cases share one meaning for gloox: the chain does not lead to a root that is
        // trusted here.
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
            m_certStatus |= gloox::CertSignerUnknown;
            break;
        default:
            m_certStatus |= gloox::CertInvalid;
            break;
        }
    }
}

void XmppSocketConnection::socketFailed()
{
    if (m_state == gloox::StateDisconnected)
        return;
    gloox::ConnectionError reason = gloox::ConnStreamClosed;
    if (m_socket) {
        switch (m_socket->error()) {
        case QAbstractSocket::ConnectionRefusedError:
            reason = gloox::ConnConnectionRefused;
            break;
        case QAbstractSocket::HostNotFoundError:
            reason = gloox::ConnDnsError;
            break;
        case QAbstractSocket::SslHandshakeFailedError:
        case QAbstractSocket::SslInternalError:
        case QAbstractSocket::SslInvalidUserDataError:
            reason = gloox::ConnTlsFailed;
            break;
        case QAbstractSocket::RemoteHostClosedError:
            reason = gloox::ConnStreamClosed;
            break;
        default:
            reason = gloox::ConnIoError;
            break;
        }
    }
    // This path leaves the state and the socket as they are; disconnect() clears them when gloox
    // ends the stream.
    if (reason == gloox::ConnTlsFailed && m_tls) {
        // The handshake failed: gloox hears it as a refused certificate and ends the stream.
        gloox::CertInfo info;
        // A handshake can fail without any certificate error, and m_certStatus is then still
        // CertOk, which is zero. CertInvalid takes its place so that the failure cannot read as a
        // good certificate.
        info.status = m_certStatus ? m_certStatus : int(gloox::CertInvalid);
        info.chain = false;
        XmppTlsPassThrough *tls = std::exchange(m_tls, nullptr);
        tls->handshakeFinished(false, info);
        return;
    }
    // State and socket are cleared before the handler is told, so a handler that connects again at
    // once is not turned away by connect().
    m_state = gloox::StateDisconnected;
    dropSocket();
    if (m_handler)
        m_handler->handleDisconnect(this, reason);
}

XmppTlsPassThrough::XmppTlsPassThrough(gloox::TLSHandler *handler, const std::string &server, XmppSocketConnection *connection)
    : gloox::TLSBase(handler, server)
    , m_connection(connection)
{
    m_valid = true;
}

bool XmppTlsPassThrough::encrypt(const std::string &data)
{
    if (m_handler)
        m_handler->handleEncryptedData(this, data);
    return true;
}

int XmppTlsPassThrough::decrypt(const std::string &data)
{
    if (m_handler)
        m_handler->handleDecryptedData(this, data);
    // The whole input counts as consumed, since nothing is held back for a later call.
    return int(data.size());
}

bool XmppTlsPassThrough::handshake()
{
    m_connection->startEncryption(this);
    // True means that the handshake was requested; its outcome comes through handshakeFinished().
    return true;
}

void XmppTlsPassThrough::handshakeFinished(bool success, const gloox::CertInfo &info)
{
    m_secure = success;
    // The handler takes the certificate data by non-const reference, hence the local copy.
    gloox::CertInfo copy = info;
    if (m_handler)
        m_handler->handleHandshakeResult(this, success, copy);
}
