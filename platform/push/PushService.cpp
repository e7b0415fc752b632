/*
 * Holds both ends of the local push channel and the device token. The sending side checks a
 * payload file, connects to the channel named after the data root, writes one length-prefixed
 * frame and blocks for a one-line answer. The receiving side collects bytes per connection in
 * m_buffers, answers each complete frame and then emits the payload as a signal. Both sides use
 * parsePayload() and localChannelName(), so they agree on the limits and on the name. Registering
 * settles the token first, then opens the channel.
 */
#include "PushService.h"

#include "AppSettings.h"
#include "DesktopPushService.h"
#include "ServiceSlot.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

constexpr int kConnectMs = 2000;
constexpr int kAnswerMs = 5000;
const char kPrefToken[] = "velmor/pushDeviceToken";

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Frame: 4-byte big-endian length, then the JSON bytes. Answer: one line, "OK" or "ERR <why>".
QByteArray frame(const QByteArray &json)
{
    // A 300-byte payload starts with the bytes 00 00 01 2c and makes a frame of 304 bytes.
    QByteArray out(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(json.size()), out.data());
    return out + json;
}
} // namespace

VELMOR_SERVICE_INSTANCE(PushService, DesktopPushService)

QString PushService::deviceTokenDescription(const QByteArray &token)
{
    const QByteArray hex = token.toHex();
    QString out = QStringLiteral("<");
    // Eight hex digits are four bytes, so a 32-byte token prints as eight groups; an empty token
    // gives "<>".
    for (int i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            out += QLatin1Char(' ');
        out += QString::fromLatin1(hex.mid(i, 8));
    }
    return out + QLatin1Char('>');
}

QString PushService::localChannelName()
{
    const QByteArray root = AppSettings::instance().dataRoot().toUtf8();
    // Hashing gives a name of fixed length without path characters, and a different data root
    // leads to a different channel.
    return QStringLiteral("velmor-push-")
           + QString::fromLatin1(QCryptographicHash::hash(root, QCryptographicHash::Sha1).toHex().left(16));
}

std::optional<QVariantMap> PushService::parsePayload(const QByteArray &json, QString *error)
{
    // Checked before parsing, so oversized input costs no JSON work. Exactly kMaxPayloadBytes is
    // still accepted.
    if (json.size() > kMaxPayloadBytes) {
        setError(error, QStringLiteral("payload too large"));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        setError(error, QStringLiteral("payload is not JSON: %1").arg(parseError.errorString()));
        return std::nullopt;
    }
    if (!doc.isObject()) {
        setError(error, QStringLiteral("payload is not a JSON object"));
        return std::nullopt;
    }
    return doc.object().toVariantMap();
}

bool PushService::sendPayloadFileToRunningApp(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("cannot read %1").arg(path));
        return false;
    }
    // One byte over the limit is enough for parsePayload() to see that the file is too large,
    // without reading the rest.
    const QByteArray json = file.read(kMaxPayloadBytes + 1);
    if (!parsePayload(json, error))
        return false;

    QLocalSocket socket;
    socket.connectToServer(localChannelName());
    if (!socket.waitForConnected(kConnectMs)) {
        setError(error, QStringLiteral("no running program for this data root"));
        return false;
    }
    socket.write(frame(json));
    // One deadline covers both writing and waiting: if writing takes 1 second, 4 are left for the
    // answer.
    QDeadlineTimer deadline(kAnswerMs);
    while (socket.bytesToWrite() > 0 && !deadline.hasExpired())
        socket.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
    QByteArray answer;
    // The answer may come in pieces, so reading goes on until the newline, the deadline or a
    // failed wait.
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (!socket.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        answer += socket.readAll();
    }
    socket.disconnectFromServer();
    const QByteArray line = answer.left(answer.indexOf('\n')).trimmed();
    if (line == "OK")
        return true;
    // Skips the four characters of "ERR " and leaves the reason.
    setError(error, line.isEmpty() ? QStringLiteral("no answer from the running program")
                                   : QString::fromUtf8(line.mid(4)));
    return false;
}

// ---- DesktopPushService

DesktopPushService::DesktopPushService(QObject *parent)
    : PushService(parent)
{
}

DesktopPushService::~DesktopPushService()
{
    stopLocalChannel();
}

void DesktopPushService::registerForRemoteNotifications()
{
    // The setting wins when it decodes to at least one byte, and its length is not checked; only
    // the token kept in the preferences has to be 32 bytes.
    QByteArray token = QByteArray::fromHex(AppSettings::instance().string(QStringLiteral("push/deviceToken")).toLatin1());
    if (token.isEmpty()) {
        QSettings &prefs = AppSettings::instance().preferences();
        token = QByteArray::fromHex(prefs.value(QLatin1String(kPrefToken)).toString().toLatin1());
        if (token.size() != 32) {
            token.resize(32);
            // Eight 32-bit values fill the 32 bytes.
            QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(token.data()), 8);
            // Saved straight away, so later runs register with the same token.
            prefs.setValue(QLatin1String(kPrefToken), QString::fromLatin1(token.toHex()));
            prefs.sync();
        }
    }
    m_token = token;
    startLocalChannel();
    // Queued so that didRegister comes after this call has returned. The result of
    // startLocalChannel() does not affect registration.
    QMetaObject::invokeMethod(this, [this, token]() { emit didRegister(token); }, Qt::QueuedConnection);
}

bool DesktopPushService::isListening() const
{
    return m_server && m_server->isListening();
}

bool DesktopPushService::startLocalChannel()
{
    if (isListening())
        return true;
    const QString name = localChannelName();
    {
        // A program already answering on this name keeps it; only a stale socket file is removed.
        QLocalSocket probe;
        probe.connectToServer(name);
        if (probe.waitForConnected(200)) {
            probe.disconnectFromServer();
            return false;
        }
    }
    // Reached only when nothing answered the probe. A socket file left by a crashed run would make
    // listen() fail.
    QLocalServer::removeServer(name);
    // Created and connected once: after stopLocalChannel() the same server listens again, and a
    // second connect would handle each connection twice.
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        m_server->setMaxPendingConnections(4);
        connect(m_server, &QLocalServer::newConnection, this, [this]() {
            while (QLocalSocket *socket = m_server->nextPendingConnection()) {
                m_buffers.insert(socket, QByteArray());
                connect(socket, &QLocalSocket::readyRead, this, [this, socket]() { readFrom(socket); });
                connect(socket, &QLocalSocket::disconnected, this, [this, socket]() {
                    m_buffers.remove(socket);
                    socket->deleteLater();
                });
                // Bytes may have arrived before readyRead was connected, and no further signal
                // would announce them.
                readFrom(socket);
            }
        });
    }
    return m_server->listen(name);
}

void DesktopPushService::stopLocalChannel()
{
    if (m_server)
        m_server->close();
}

void DesktopPushService::readFrom(QLocalSocket *socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    QByteArray &buffer = it.value();
    // Data arrives in arbitrary pieces; the early returns below leave it in the buffer for the
    // next readyRead.
    buffer += socket->readAll();
    if (buffer.size() < 4)
        return;
    const quint32 length = qFromBigEndian<quint32>(buffer.constData());
    // Judged from the prefix alone, so an oversized body is refused without being collected.
    if (length > static_cast<quint32>(kMaxPayloadBytes)) {
        socket->write("ERR payload too large\n");
        socket->flush();
        // Erased before disconnecting, so later data on this connection finds no entry. The buffer
        // reference is invalid from here on.
        m_buffers.erase(it);
        socket->disconnectFromServer();
        return;
    }
    if (static_cast<quint32>(buffer.size()) < 4 + length)
        return;
    const QByteArray json = buffer.mid(4, static_cast<int>(length));
    // Ready for another frame on the same connection; bytes that came after this frame in the same
    // read are dropped.
    buffer.clear();
    QString why;
    const std::optional<QVariantMap> payload = parsePayload(json, &why);
    // Sent and flushed before delivery, so slow receivers do not use up the sender's waiting time.
    // "OK" means the payload was parsed, not that it was handled.
    socket->write(payload ? QByteArray("OK\n") : "ERR " + why.toUtf8() + '\n');
    socket->flush();
    if (payload)
        deliverPayload(*payload);
}

void DesktopPushService::deliverPayload(const QVariantMap &payload)
{
    emit remoteNotificationReceived(payload);
}
