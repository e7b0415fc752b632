/*
 * Answers whether the position may be used, asks the system for permission, and tells the user
 * when permission was denied. Each method reads the authorisation status from PositionSource
 * afresh, so a change made in the system settings counts at the next call. The only state kept is
 * the once-only switch and the count of alerts, and both matter just to the try method.
 */
#include "KVDLocationManager.h"

#include "AppSettings.h"
#include "FenwoldAlert.h"
#include "PositionSource.h"
#include "SystemHandoff.h"

#include <QGuiApplication>

KVDLocationManager::KVDLocationManager(QObject *parent) : QObject(parent) {}

KVDLocationManager &KVDLocationManager::getInstance()
{
    static KVDLocationManager *instance = new KVDLocationManager; // lives for the whole run
    return *instance;
}

bool KVDLocationManager::locationCanUse() const
{
    // Relies on the order of the enum: the values that permit use must come after Denied.
    return PositionSource::instance().authorizationStatus() > PositionSource::Denied;
}

void KVDLocationManager::locationRequestAuthorization()
{
    PositionSource &source = PositionSource::instance();
    const PositionSource::Authorization status = source.authorizationStatus();
    if (status != PositionSource::NotDetermined && status != PositionSource::Restricted)
        return;
    source.requestWhenInUseAuthorization();
    source.requestAlwaysAuthorization();
}

void KVDLocationManager::tryShowTipMessageWhileAuthorizationStatusDenied()
{
    if (PositionSource::instance().authorizationStatus() != PositionSource::Denied)
        return;
    // With the switch on, the first call finds count 0, shows the alert and makes the count 1, so
    // the second call stops here. Calling the show method directly neither checks nor raises the
    // count.
    if (m_showTipOnlyOnce && m_showTipCount > 0)
        return;
    showTipMessageWhileAuthorizationStatusDenied();
    ++m_showTipCount;
}

void KVDLocationManager::showTipMessageWhileAuthorizationStatusDenied()
{
    Fenwold::AlertView::showAlertViewWithTitleMessageBlockCancelButtonTitleOtherButtonTitles(
        QStringLiteral("提示"), deniedMessage(),
        [](AlertView *, int index) {
            // Only index 1 goes on to the settings; every other index just closes the alert.
            if (index != 1)
                return;
            SystemHandoff &handoff = SystemHandoff::instance();
            if (handoff.canOpenApplicationSettings())
                handoff.openApplicationSettings();
        },
        QStringLiteral("算了"), {QStringLiteral("好的")});
}

QString KVDLocationManager::deniedMessage()
{
    const QString name = AppSettings::instance().string(QStringLiteral("app/displayName"),
                                                        QGuiApplication::applicationDisplayName());
    return QStringLiteral("定位功能未打开，请在设置-隐私-定位服务中打开%1的定位").arg(name);
}
