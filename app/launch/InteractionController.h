#pragma once

#include "PlatformTypes.h"

#include <QByteArray>
#include <optional>

// The chat controller as far as the application shell uses it. This stand-in keeps no chat
// session: its stream is never connected and its operations do nothing; the chat subsystem
// replaces its body.
class InteractionController
{
public:
    static InteractionController &sharedInteractionController();

    // Whether the chat stream is connected.
    bool isConnected() const { return false; }
    // The location in the user's own vCard, none when it has none.
    std::optional<GeoCoordinate> myvCardLocation() const { return m_vCardLocation; }
    void setMyvCardLocation(const GeoCoordinate &location) { m_vCardLocation = location; }
    // Publishes the user's own vCard to the chat server.
    void updateMyvCardIfNeed() { ++m_publishCount; }
    int publishCount() const { return m_publishCount; }

    // Logs the chat session in for the current app session.
    void doLogin() { ++m_loginCount; }
    int loginCount() const { return m_loginCount; }
    // Ends the chat session (logout, account switch).
    void disconnect() { ++m_disconnectCount; }
    int disconnectCount() const { return m_disconnectCount; }
    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &token) { Q_UNUSED(token) }

private:
    InteractionController() = default;
    std::optional<GeoCoordinate> m_vCardLocation;
    int m_publishCount = 0;
    int m_loginCount = 0;
    int m_disconnectCount = 0;
};
