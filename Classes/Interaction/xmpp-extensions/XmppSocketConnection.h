#pragma once

#include <gloox/connectionbase.h>
#include <gloox/tlsbase.h>

#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>

class XmppTlsPassThrough;

// gloox's transport over a QSslSocket on the Qt main thread: the socket's readyRead feeds the
// stream (recv() and receive() do nothing), and STARTTLS runs on the same socket with Qt's
// certificate checks (see XmppTlsPassThrough).
class XmppSocketConnection : public QObject, public gloox::ConnectionBase
{
    Q_OBJECT
public:
    XmppSocketConnection(gloox::ConnectionDataHandler *handler, const QSslConfiguration &tls, const QString &peerName);
    ~XmppSocketConnection() override;

    gloox::ConnectionError connect() override;
    gloox::ConnectionError recv(int timeout = -1) override;
    bool send(const std::string &data) override;
    gloox::ConnectionError receive() override;
    void disconnect() override;
    void getStatistics(long int &totalIn, long int &totalOut) override;
    gloox::ConnectionBase *newInstance() const override;

    // Starts the TLS handshake on the open socket; the result goes to `tls`.
    void startEncryption(XmppTlsPassThrough *tls);

private:
    void socketConnected();
    void socketReadyRead();
    void socketEncrypted();
    void socketFailed();
    void sslErrors(const QList<QSslError> &errors);
    void dropSocket();

    QSslConfiguration m_tlsConfig;
    QString m_peerName;
    QPointer<QSslSocket> m_socket;
    XmppTlsPassThrough *m_tls = nullptr;
    int m_certStatus = gloox::CertOk;
    long int m_in = 0;
    long int m_out = 0;
};

// gloox's encryption hook when TLS runs in the socket: data passes through unchanged, the
// handshake is the socket's, and the certificate result is reported as gloox's CertInfo.
class XmppTlsPassThrough : public gloox::TLSBase
{
public:
    XmppTlsPassThrough(gloox::TLSHandler *handler, const std::string &server, XmppSocketConnection *connection);

    bool init(const std::string &, const std::string &, const gloox::StringList &) override { return true; }
    bool encrypt(const std::string &data) override;
    int decrypt(const std::string &data) override;
    void cleanup() override { m_secure = false; }
    bool handshake() override;
    void setCACerts(const gloox::StringList &) override {}
    void setClientCert(const std::string &, const std::string &) override {}

    // Called by the connection when the socket's handshake ended.
    void handshakeFinished(bool success, const gloox::CertInfo &info);

private:
    XmppSocketConnection *m_connection;
};
