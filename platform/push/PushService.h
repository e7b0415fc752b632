#pragma once

#include "KZError.h"

#include <QByteArray>
#include <QObject>
#include <QVariantMap>
#include <optional>

// Remote notifications: the device token and the payloads delivered to the running program.
//
// Desktop: the token comes from the setting push/deviceToken (hex) or is generated once and kept
// in the preferences; payloads arrive over a local-only channel (a QLocalServer for this user,
// named after the data root) that `velmor --push FILE` writes to through
// sendPayloadFileToRunningApp().
class PushService : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxPayloadBytes = 64 * 1024;

    using QObject::QObject;

    static PushService &instance();
    static void setInstance(PushService *service);

    // Answered with didRegister or didFailToRegister, from the event loop.
    virtual void registerForRemoteNotifications() = 0;
    virtual QByteArray deviceToken() const = 0;
    // Starts accepting payloads on the local channel; false when it cannot listen (another
    // instance with the same data root is running, or the socket cannot be made).
    virtual bool startLocalChannel() = 0;
    // Hands a payload to the program as if it had arrived from the push server.
    virtual void deliverPayload(const QVariantMap &payload) = 0;

    // The platform's text form of token bytes: "<" lower-case hex in groups of four bytes
    // separated by single spaces ">".
    static QString deviceTokenDescription(const QByteArray &token);
    // The local channel's name for the current data root.
    static QString localChannelName();
    // Reads a payload (a JSON object) from bytes; nullopt with a reason otherwise.
    static std::optional<QVariantMap> parsePayload(const QByteArray &json, QString *error = nullptr);
    // Sends the JSON payload in `path` to the program running with the same data root and waits
    // for its answer (blocking, bounded). Returns true when the program accepted it.
    static bool sendPayloadFileToRunningApp(const QString &path, QString *error = nullptr);

signals:
    void didRegister(const QByteArray &token);
    void didFailToRegister(const KZError &error);
    void remoteNotificationReceived(const QVariantMap &payload);
};
