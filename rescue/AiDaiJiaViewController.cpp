/*
 * Shows a partner's web page whose address is built from settings, and can rebuild that address
 * once a position is known. viewDidLoad() loads it without coordinates. startUpdatingLocation()
 * connects to the shared PositionSource; the first usable fix, or a failure, stops the source,
 * drops the connections and clears the pointer, so a later start connects afresh.
 */
#include "AiDaiJiaViewController.h"

#include "AppSettings.h"
#include "CoordinateConverter.h"
#include "PositionSource.h"
#include "ScreenRegistry.h"

using namespace Qt::StringLiterals;

QString AiDaiJiaViewController::pageAddress(const QString &lat, const QString &lon)
{
    const AppSettings &settings = AppSettings::instance();
    // The arg() call with several arguments replaces the markers in one pass, so a percent sign
    // inside a setting is not taken for a marker. The s after %1 is literal text.
    return u"%1s=%2&openid=%3&lat=%4&lon=%5&coordtype=%6&phone=%7"_s.arg(
        settings.string(u"partner/driverUrl"_s), settings.string(u"partner/driverKey"_s), QString(), lat, lon,
        QString(), QString());
}

void AiDaiJiaViewController::viewDidLoad()
{
    BaseWebViewController::viewDidLoad();
    setUrl(pageAddress());
    beginRequest();
}

void AiDaiJiaViewController::beginRequest()
{
    if (url().isEmpty() || !webView())
        return;
    const QUrl address = QUrl::fromEncoded(url().toUtf8());
    if (isServerPageAddress(address))
        webView()->loadRequest(address);
}

void AiDaiJiaViewController::startUpdatingLocation()
{
    if (!m_locationManager) {
        m_locationManager = &PositionSource::instance();
        connect(m_locationManager, &PositionSource::positionUpdated, this,
                &AiDaiJiaViewController::locationManagerDidUpdateLocation);
        connect(m_locationManager, &PositionSource::updateFailed, this, &AiDaiJiaViewController::locationManagerDidFail);
    }
    m_locationManager->startUpdatingLocation();
}

void AiDaiJiaViewController::locationManagerDidUpdateLocation(const GeoPosition &position)
{
    const MapCoordinate gcj = CoordinateConverter::wgs84ToGcj02(position.coordinate);
    // Casting to int cuts off the decimals, so 0.9, -0.5 also counts as no position and the
    // updates go on.
    if (int(gcj.latitude) == 0 && int(gcj.longitude) == 0)
        return;
    if (m_locationManager) {
        m_locationManager->stopUpdatingLocation();
        disconnect(m_locationManager, nullptr, this, nullptr);
        m_locationManager = nullptr;
    }
    setUrl(pageAddress(QString::number(gcj.latitude, 'f', 6), QString::number(gcj.longitude, 'f', 6)));
    beginRequest();
}

void AiDaiJiaViewController::locationManagerDidFail()
{
    // Its own lookup's failure, once: the page stops listening, so a later failure of another
    // screen does not stop the shared source under that screen.
    if (m_locationManager) {
        m_locationManager->stopUpdatingLocation();
        disconnect(m_locationManager, nullptr, this, nullptr);
        m_locationManager = nullptr;
    }
}

VELMOR_REGISTER_SCREEN(AiDaiJiaViewController)
