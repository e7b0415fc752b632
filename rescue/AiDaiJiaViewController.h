#pragma once

#include "BaseWebViewController.h"
#include "PositionSource.h"

#include <QPointer>

// The designated-driving partner's page: the redirect address (setting partner/driverUrl, ending
// in "?") with the partner key (partner/driverKey) and the empty members openid, lat, lon,
// coordtype and phone. A location fix, once updates are started, reloads the page with lat and
// lon in GCJ-02; nothing in the app starts them. The address carries the key and is never logged.
class AiDaiJiaViewController : public BaseWebViewController
{
    Q_OBJECT
public:
    using BaseWebViewController::BaseWebViewController;

    void viewDidLoad() override;
    // Loads url() as it stands, when it is an http or https address.
    void beginRequest() override;

    // The page address for a latitude and longitude text (both empty without a fix).
    static QString pageAddress(const QString &lat = {}, const QString &lon = {});

    // Follows the phone's position until the first usable fix.
    void startUpdatingLocation();
    PositionSource *locationManager() const { return m_locationManager; }
    void locationManagerDidUpdateLocation(const GeoPosition &position);
    void locationManagerDidFail();

private:
    QPointer<PositionSource> m_locationManager;
};
