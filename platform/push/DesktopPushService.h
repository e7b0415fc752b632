/*
 * Declares the desktop push service, which owns the local socket server and collects each
 * connection's bytes until a payload is whole.
 */
#pragma once

#include "PushService.h"

#include <QHash>
#include <QPointer>

class QLocalServer;
class QLocalSocket;

class DesktopPushService : public PushService
{
    Q_OBJECT
public:
    explicit DesktopPushService(QObject *parent = nullptr);
    ~DesktopPushService() override;

    void registerForRemoteNotifications() override;
    QByteArray deviceToken() const override { return m_token; }
    bool startLocalChannel() override;
    void deliverPayload(const QVariantMap &payload) override;

    bool isListening() const;
    void stopLocalChannel();

private:
    void readFrom(QLocalSocket *socket);

    /* Empty until registerForRemoteNotifications() has run. */
    QByteArray m_token;
    QLocalServer *m_server = nullptr;
    /* Bytes received so far per connection; once a connection has no entry, readFrom() ignores it. */
    QHash<QLocalSocket *, QByteArray> m_buffers;
};
