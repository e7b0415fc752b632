/*
 * Serves HTTP/1.1 from the event loop, recording requests and sending scripted replies. Bytes from
 * a socket gather in its connection's buffer; processBuffer() cuts one complete request from it,
 * records and announces it, and chooseReply() picks what answer() sends, at once or after a delay.
 * While that request is open, the busy flag holds back the next one on the same connection, and
 * answer() calls processBuffer() again for bytes that have already come in. The in-flight count
 * rises when a request is taken and falls with its answer or the disconnect.
 */
#include "FakeApiServer.h"

#include "AppSettings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

// State of one client connection, created in onNewConnection() and deleted by the socket's
// disconnected handler. A silent connection also stays busy, so its request counts as in flight
// until the socket disconnects.
struct FakeApiServer::Conn
{
    int id = 0;
    // Bytes not yet taken as a request: part of one, or several in a row.
    QByteArray buffer;
    bool busy = false;   // a request was received and is not answered yet
    bool silent = false; // stopped answering for good
};

// ---- RecordedRequest / FakeReply --------------------------------------------------------------

QByteArray RecordedRequest::header(const QByteArray &name) const
{
    // If a header is repeated, the first one received wins.
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

FakeReply FakeReply::json(const QJsonValue &value, int status)
{
    // Any value other than an array goes through toObject(), so a number, string or null is sent
    // as {}.
    const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return raw(doc.toJson(QJsonDocument::Compact), QByteArrayLiteral("application/json; charset=utf-8"), status);
}

FakeReply FakeReply::raw(const QByteArray &body, const QByteArray &contentType, int status)
{
    FakeReply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

FakeReply FakeReply::html(int status, const QByteArray &page)
{
    const QByteArray body = page.isEmpty()
        ? QByteArrayLiteral("<html><head><title>Error</title></head><body><h1>Internal Server Error</h1></body></html>")
        : page;
    return raw(body, QByteArrayLiteral("text/html; charset=utf-8"), status);
}

FakeReply FakeReply::empty(int status)
{
    // The empty content type makes answer() leave out that header; Content-Length: 0 is still
    // sent.
    return raw(QByteArray(), QByteArray(), status);
}

FakeReply FakeReply::fromFile(const QString &path, int status)
{
    const QString full = QFileInfo(path).isRelative() ? QStringLiteral(VELMOR_FIXTURES_DIR "/") + path : path;
    QFile file(full);
    // The file is read now, not when the reply is sent, so later changes to it do not show. A
    // missing file becomes a 500 answer, which the client sees as an error instead of waiting.
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("FakeApiServer: fixture %s is missing", qPrintable(full));
        return raw(QByteArrayLiteral("missing fixture"), QByteArrayLiteral("text/plain"), 500);
    }
    return raw(file.readAll(), QByteArrayLiteral("application/json; charset=utf-8"), status);
}

FakeReply FakeReply::silent()
{
    FakeReply r;
    r.mode = Mode::Silent;
    return r;
}

FakeReply FakeReply::close()
{
    FakeReply r;
    r.mode = Mode::Close;
    return r;
}

// ---- FakeApiServer ----------------------------------------------------------------------------

FakeApiServer::FakeApiServer(quint16 port, QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeApiServer::onNewConnection);
    if (!m_server.listen(QHostAddress::LocalHost, port))
        qWarning("FakeApiServer: cannot listen on 127.0.0.1:%u", unsigned(port));
}

FakeApiServer::~FakeApiServer()
{
    // Aborts the sockets while this object is still whole, so that the disconnected handlers can
    // delete each Conn.
    stop();
    AppSettings &settings = AppSettings::instance();
    // The overrides are touched only while api/port still names this server. If a server on port
    // 4001 is destroyed after one on 4002 called useAsApi(), the setting reads 4002 and stays. A
    // remembered port of 0 means useAsApi() was not called.
    if (settings.value(QStringLiteral("api/port")).toString() == QString::number(m_usedAsApiPort) && m_usedAsApiPort) {
        settings.setOverride(QStringLiteral("api/scheme"), QVariant());
        settings.setOverride(QStringLiteral("api/host"), QVariant());
        settings.setOverride(QStringLiteral("api/port"), QVariant());
    }
}

QUrl FakeApiServer::baseUrl() const
{
    QUrl u;
    u.setScheme(QStringLiteral("http"));
    u.setHost(QStringLiteral("127.0.0.1"));
    u.setPort(port());
    return u;
}

QUrl FakeApiServer::url() const
{
    return url(QStringLiteral("/saasapi/saasapi"));
}

QUrl FakeApiServer::url(const QString &path) const
{
    QUrl u = baseUrl();
    u.setPath(path);
    return u;
}

void FakeApiServer::useAsApi()
{
    AppSettings &settings = AppSettings::instance();
    settings.setOverride(QStringLiteral("api/scheme"), QStringLiteral("http"));
    settings.setOverride(QStringLiteral("api/host"), QStringLiteral("127.0.0.1"));
    settings.setOverride(QStringLiteral("api/port"), int(port()));
    // Kept for the destructor, where port() is already 0 because stop() has closed the listener.
    m_usedAsApiPort = port();
}

void FakeApiServer::resetReplies()
{
    // Recorded requests stay, and a delayed reply that was already chosen is still sent.
    m_queue.clear();
    m_byCmd.clear();
    m_handler = nullptr;
    m_hasDefault = false;
}

QList<RecordedRequest> FakeApiServer::requestsForCmd(const QString &cmd) const
{
    QList<RecordedRequest> out;
    for (const auto &r : m_requests) {
        if (r.cmd() == cmd)
            out.append(r);
    }
    return out;
}

bool FakeApiServer::waitForRequests(int n, int timeoutMs)
{
    // Counts from the last clearRequests(), not from the start of the server.
    return QTest::qWaitFor([&]() { return m_requests.size() >= n; }, timeoutMs);
}

int FakeApiServer::openConnections() const
{
    return int(m_conns.size());
}

void FakeApiServer::closeAllConnections()
{
    // A copy of the keys, because abort() runs the disconnected handler, which removes entries
    // from m_conns during the loop.
    const auto sockets = m_conns.keys();
    for (QTcpSocket *socket : sockets)
        socket->abort();
}

void FakeApiServer::stop()
{
    m_server.close();
    closeAllConnections();
}

void FakeApiServer::onNewConnection()
{
    // One signal can stand for several waiting connections, so all of them are taken.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *conn = new Conn;
        conn->id = m_nextConnectionId++;
        m_conns.insert(socket, conn);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
            // Taken out of the map before the delete, so a delayed answer that still fires finds
            // no connection and returns. The socket is the sender of this signal and must outlive
            // it, hence deleteLater().
            Conn *c = m_conns.take(socket);
            if (c && c->busy)
                --m_inFlight;
            delete c;
            socket->deleteLater();
        });
    }
}

void FakeApiServer::onReadyRead(QTcpSocket *socket)
{
    Conn *conn = m_conns.value(socket);
    if (!conn)
        return;
    conn->buffer += socket->readAll();
    processBuffer(socket);
}

void FakeApiServer::processBuffer(QTcpSocket *socket)
{
    Conn *conn = m_conns.value(socket);
    // Nothing is lost by returning while busy: the bytes stay in the buffer until answer() calls
    // this again.
    if (!conn || conn->busy || conn->silent)
        return;
    const qsizetype headEnd = conn->buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    // Splitting at \n leaves a \r on the lines, which trimmed() removes below.
    const QList<QByteArray> lines = conn->buffer.left(headEnd).split('\n');
    RecordedRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    request.path = QUrl(QString::fromUtf8(request.target)).path();
    qsizetype contentLength = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // With a head of 60 bytes and Content-Length 20, the request takes 60 + 4 + 20 = 84 bytes. If
    // only 70 have arrived, nothing is consumed and the next readyRead tries again. Without the
    // header the body counts as empty.
    const qsizetype total = headEnd + 4 + contentLength;
    if (conn->buffer.size() < total)
        return;
    request.body = conn->buffer.mid(headEnd + 4, contentLength);
    // Bytes beyond `total` belong to the next request and stay.
    conn->buffer.remove(0, total);
    request.connectionId = conn->id;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &error);
    // Other bodies are recorded too, but with an empty envelope, so cmd() is empty for them.
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        request.isJsonObject = true;
        request.envelope = doc.object();
    }

    // Set before the signal, so a slot that spins the event loop cannot start a second request on
    // this connection.
    conn->busy = true;
    ++m_inFlight;
    m_maxInFlight = std::max(m_maxInFlight, m_inFlight);
    m_requests.append(request);
    emit requestReceived(request);

    const FakeReply reply = chooseReply(request);
    if (reply.delayMs > 0) {
        // With the socket as context, the timer's call is dropped once the socket is deleted.
        QTimer::singleShot(reply.delayMs, socket, [this, socket, reply]() { answer(socket, reply); });
    } else {
        answer(socket, reply);
    }
}

FakeReply FakeApiServer::chooseReply(const RecordedRequest &request)
{
    // An enqueued reply goes to the next request whatever its cmd, and is used once; the other
    // sources can serve repeatedly.
    if (!m_queue.isEmpty())
        return m_queue.takeFirst();
    auto byCmd = m_byCmd.constFind(request.cmd());
    // Without the JSON check, a body that is not an object would match a reply registered for an
    // empty cmd.
    if (request.isJsonObject && byCmd != m_byCmd.constEnd())
        return byCmd.value();
    // A handler answers everything that gets this far, so the default reply is used only without
    // one.
    if (m_handler)
        return m_handler(request);
    if (m_hasDefault)
        return m_default;
    QJsonObject ok{{QStringLiteral("result"), 0}};
    if (!request.cmd().isEmpty())
        ok.insert(QStringLiteral("cmd"), request.cmd());
    return FakeReply::json(ok);
}

void FakeApiServer::answer(QTcpSocket *socket, const FakeReply &reply)
{
    Conn *conn = m_conns.value(socket);
    // The connection may have closed during the delay.
    if (!conn || !conn->busy)
        return;
    switch (reply.mode) {
    case FakeReply::Mode::Silent:
        conn->silent = true; // stays in flight until the client gives up
        return;
    case FakeReply::Mode::Close:
        socket->abort(); // the disconnected handler ends the request
        return;
    case FakeReply::Mode::Answer:
        break;
    }
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' '
                     + (reply.status == 200 ? QByteArrayLiteral("OK") : reply.status == 500 ? QByteArrayLiteral("Internal Server Error") : QByteArrayLiteral("Status"))
                     + "\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    // The connection stays open after the answer, so the client needs this length to find the end
    // of the body.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n";
    for (const auto &h : reply.headers)
        out += h.first + ": " + h.second + "\r\n";
    out += "\r\n";
    out += reply.body;
    socket->write(out);
    // Must come before processBuffer(), which returns at once while the connection is busy.
    endRequest(socket);
    processBuffer(socket);
}

void FakeApiServer::endRequest(QTcpSocket *socket)
{
    Conn *conn = m_conns.value(socket);
    // The busy check keeps the count right: a request ended here is not subtracted again when the
    // socket disconnects.
    if (conn && conn->busy) {
        conn->busy = false;
        --m_inFlight;
    }
}
