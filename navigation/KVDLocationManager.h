#pragma once

#include <QObject>

// The program's one location manager over PositionSource: whether the position may be used, the
// authorisation request, and the location-denied alert with its link into the system settings.
class KVDLocationManager : public QObject
{
    Q_OBJECT
public:
    // Screens use getInstance(); a standalone one starts with a count of 0 (tests).
    explicit KVDLocationManager(QObject *parent = nullptr);

    // Made on the first call; lives for the run.
    static KVDLocationManager &getInstance();

    // Set at creation: the try operation shows the denied alert once at most.
    bool showTipOnlyOnce() const { return m_showTipOnlyOnce; }
    void setShowTipOnlyOnce(bool once) { m_showTipOnlyOnce = once; }
    // How often the try operation has shown the denied alert.
    int showTipCount() const { return m_showTipCount; }

    // Authorised always or when in use.
    bool locationCanUse() const;
    // Not determined or restricted: asks for when-in-use, then for always.
    void locationRequestAuthorization();
    // Denied only: the alert, once per run while showTipOnlyOnce.
    void tryShowTipMessageWhileAuthorizationStatusDenied();
    // The alert, every time.
    void showTipMessageWhileAuthorizationStatusDenied();

    // The alert's message for the application's display name (setting app/displayName).
    static QString deniedMessage();

private:
    bool m_showTipOnlyOnce = true;
    int m_showTipCount = 0;
};
