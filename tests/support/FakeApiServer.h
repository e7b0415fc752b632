#pragma once

// FakeApiServer: a scriptable HTTP/1.1 server on 127.0.0.1 for network tests.
//
//   FakeApiServer server;                      // listens on a free port at once
//   server.useAsApi();                         // points api/scheme,host,port at it (setting overrides)
//   server.replyForCmd("init", "api/init.json");            // fixture file (tests/fixtures/...)
//   server.enqueue(FakeReply::json({{"result", 0}}).delayed(200));
//   server.setHandler([](const RecordedRequest &r) { return FakeReply::html(500); });
//   ... run the code under test ...
//   QVERIFY(server.waitForRequests(1, 5000));
//   QCOMPARE(server.requests().at(0).cmd(), "init");
//
// Every request is recorded (method, path, headers, body, and the body parsed as a JSON envelope).
// A reply is chosen in this order: the next enqueued reply, then the reply set for the envelope's
// `cmd`, then the handler, then the default reply ({"result":0,"cmd":<cmd>}). Replies can answer
// with any status and body, wait first (delayed), never answer (silent) or close the connection
// without an answer (close). Connections are kept alive between requests, one request at a time.
// The server counts the requests received but not yet answered (inFlight, maxInFlight).
// It never prints what it receives.

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <functional>

class QTcpSocket;

struct RecordedRequest
{
    QByteArray method;
    QByteArray target;  // as on the request line: path and query
    QString path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool isJsonObject = false;
    QJsonObject envelope; // the body as a JSON object, when it is one
    int connectionId = 0;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    bool hasHeader(const QByteArray &name) const;
    QString cmd() const { return envelope.value(QStringLiteral("cmd")).toString(); }
    QJsonObject params() const { return envelope.value(QStringLiteral("params")).toObject(); }
    QJsonValue auth() const { return envelope.value(QStringLiteral("auth")); }
};

struct FakeReply
{
    enum class Mode { Answer, Silent, Close };

    Mode mode = Mode::Answer;
    int status = 200;
    QByteArray body;
    QByteArray contentType = QByteArrayLiteral("application/json; charset=utf-8");
    QList<QPair<QByteArray, QByteArray>> headers;
    int delayMs = 0;

    static FakeReply json(const QJsonValue &value, int status = 200);
    static FakeReply raw(const QByteArray &body, const QByteArray &contentType, int status = 200);
    static FakeReply html(int status = 500, const QByteArray &page = QByteArray());
    static FakeReply empty(int status = 200);
    // A file's bytes as a JSON reply; a relative path is taken under tests/fixtures.
    static FakeReply fromFile(const QString &path, int status = 200);
    static FakeReply silent();
    static FakeReply close();

    FakeReply &delayed(int msec)
    {
        delayMs = msec;
        return *this;
    }
    FakeReply &withHeader(const QByteArray &name, const QByteArray &value)
    {
        headers.append({name, value});
        return *this;
    }
};

class FakeApiServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeReply(const RecordedRequest &)>;

    // Starts listening on 127.0.0.1 at `port` (0 = a free port).
    explicit FakeApiServer(quint16 port = 0, QObject *parent = nullptr);
    ~FakeApiServer() override;

    bool isListening() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QUrl baseUrl() const;         // http://127.0.0.1:<port>
    QUrl url() const;             // the API address on this server: <baseUrl>/saasapi/saasapi
    QUrl url(const QString &path) const;
    // Points the api/* settings at this server (in-memory overrides) so ApiAddress::url() is url().
    void useAsApi();

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void enqueue(const FakeReply &reply) { m_queue.append(reply); }
    void replyForCmd(const QString &cmd, const FakeReply &reply) { m_byCmd.insert(cmd, reply); }
    void replyForCmd(const QString &cmd, const QString &fixtureFile) { m_byCmd.insert(cmd, FakeReply::fromFile(fixtureFile)); }
    void setDefaultReply(const FakeReply &reply) { m_default = reply; m_hasDefault = true; }
    void resetReplies();

    const QList<RecordedRequest> &requests() const { return m_requests; }
    QList<RecordedRequest> requestsForCmd(const QString &cmd) const;
    void clearRequests() { m_requests.clear(); }
    // Spins the event loop until at least n requests were recorded; false on time-out.
    bool waitForRequests(int n, int timeoutMs = 5000);

    int inFlight() const { return m_inFlight; }
    int maxInFlight() const { return m_maxInFlight; }
    void resetMaxInFlight() { m_maxInFlight = m_inFlight; }
    int openConnections() const;
    // Drops every open connection (pending answers included).
    void closeAllConnections();
    void stop();

signals:
    void requestReceived(const RecordedRequest &request);

private:
    struct Conn;
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void processBuffer(QTcpSocket *socket);
    FakeReply chooseReply(const RecordedRequest &request);
    void answer(QTcpSocket *socket, const FakeReply &reply);
    void endRequest(QTcpSocket *socket);

    QTcpServer m_server;
    QMap<QTcpSocket *, Conn *> m_conns;
    QList<RecordedRequest> m_requests;
    QList<FakeReply> m_queue;
    QMap<QString, FakeReply> m_byCmd;
    Handler m_handler;
    FakeReply m_default;
    bool m_hasDefault = false;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
    int m_nextConnectionId = 1;
    quint16 m_usedAsApiPort = 0;
};
