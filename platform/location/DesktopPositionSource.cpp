#include "DesktopPositionSource.h"

#include "AppSettings.h"
#include "Clock.h"

#include <QFile>
#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>

DesktopPositionSource::DesktopPositionSource(QObject *parent)
    : PositionSource(parent)
{
}

DesktopPositionSource::~DesktopPositionSource()
{
    stopUpdatingLocation();
}

PositionSource::Authorization DesktopPositionSource::authorizationStatus() const
{
    if (m_granted)
        return *m_granted;
    return authorizationFromText(AppSettings::instance().string(QStringLiteral("location/authorization")),
                                 AuthorizedWhenInUse);
}

void DesktopPositionSource::request(Authorization wanted)
{
    // The desktop has nobody to ask: an undecided status takes the requested grant; a decision
    // (denied, restricted, granted) stands, as on the phone.
    if (authorizationStatus() != NotDetermined)
        return;
    m_granted = wanted;
    emit authorizationChanged(wanted);
}

void DesktopPositionSource::requestWhenInUseAuthorization()
{
    request(AuthorizedWhenInUse);
}

void DesktopPositionSource::requestAlwaysAuthorization()
{
    request(AuthorizedAlways);
}

bool DesktopPositionSource::locationServicesEnabled() const
{
    return AppSettings::instance().flag(QStringLiteral("location/servicesEnabled"), true);
}

GeoPosition DesktopPositionSource::fromQt(const QGeoPositionInfo &info)
{
    GeoPosition p;
    p.coordinate = GeoCoordinate(info.coordinate().latitude(), info.coordinate().longitude());
    const double alt = info.coordinate().altitude();
    p.altitude = std::isnan(alt) ? 0 : alt;
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        p.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    if (info.hasAttribute(QGeoPositionInfo::GroundSpeed))
        p.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
    if (info.hasAttribute(QGeoPositionInfo::Direction))
        p.course = info.attribute(QGeoPositionInfo::Direction);
    p.timestamp = info.timestamp().isValid() ? info.timestamp() : Clock::instance().now();
    return p;
}

void DesktopPositionSource::deliver(const GeoPosition &position)
{
    if (!m_updating || !position.isValid())
        return;
    m_last = position;
    emit positionUpdated(position);
}

void DesktopPositionSource::fail(const KZError &error)
{
    stopUpdatingLocation();
    // Queued: callers connect after start and expect the answer from the event loop.
    QMetaObject::invokeMethod(this, [this, error]() { emit updateFailed(error); }, Qt::QueuedConnection);
}

void DesktopPositionSource::deliverFixed()
{
    const AppSettings &s = AppSettings::instance();
    GeoPosition p;
    p.coordinate = GeoCoordinate(s.real(QStringLiteral("location/latitude")), s.real(QStringLiteral("location/longitude")));
    p.horizontalAccuracy = 5;
    p.timestamp = Clock::instance().now();
    deliver(p);
}

void DesktopPositionSource::startUpdatingLocation()
{
    if (m_updating)
        return;
    const Authorization status = authorizationStatus();
    if (!locationServicesEnabled() || (status != AuthorizedAlways && status != AuthorizedWhenInUse)) {
        fail(PlatformError::make(PlatformError::Denied, QStringLiteral("定位服务未授权")));
        return;
    }
    m_updating = true;
    const AppSettings &s = AppSettings::instance();
    const QString kind = s.string(QStringLiteral("location/source"), QStringLiteral("fixed")).trimmed().toLower();

    if (kind == QLatin1String("nmea")) {
        const QString path = s.string(QStringLiteral("location/nmeaFile"));
        m_nmeaFile = new QFile(path, this);
        if (path.isEmpty() || !m_nmeaFile->open(QIODevice::ReadOnly)) {
            fail(PlatformError::make(PlatformError::Unavailable, QStringLiteral("无法读取定位数据")));
            return;
        }
        auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, this);
        nmea->setDevice(m_nmeaFile);
        m_qtSource = nmea;
    } else if (kind == QLatin1String("system")) {
        m_qtSource = QGeoPositionInfoSource::createDefaultSource(this);
        if (!m_qtSource) {
            fail(PlatformError::make(PlatformError::Unavailable, QStringLiteral("无法获取位置")));
            return;
        }
    } else {
        m_fixedTimer = new ClockTimer(this);
        m_fixedTimer->setInterval(std::max(100, s.integer(QStringLiteral("location/updateInterval"), 1000)));
        connect(m_fixedTimer, &ClockTimer::timeout, this, &DesktopPositionSource::deliverFixed);
        m_fixedTimer->start();
        ClockTimer::singleShot(0, m_fixedTimer, [this]() { deliverFixed(); });
        return;
    }

    connect(m_qtSource, &QGeoPositionInfoSource::positionUpdated, this,
            [this](const QGeoPositionInfo &info) { deliver(fromQt(info)); });
    connect(m_qtSource, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error e) {
        if (e == QGeoPositionInfoSource::NoError || e == QGeoPositionInfoSource::UpdateTimeoutError)
            return;
        fail(PlatformError::make(PlatformError::Unavailable, QStringLiteral("无法获取位置")));
    });
    m_qtSource->startUpdates();
}

void DesktopPositionSource::stopUpdatingLocation()
{
    m_updating = false;
    if (m_fixedTimer) {
        m_fixedTimer->stop();
        m_fixedTimer->deleteLater();
        m_fixedTimer = nullptr;
    }
    if (m_qtSource) {
        m_qtSource->stopUpdates();
        m_qtSource->disconnect(this);
        m_qtSource->deleteLater();
        m_qtSource = nullptr;
    }
    if (m_nmeaFile) {
        m_nmeaFile->deleteLater();
        m_nmeaFile = nullptr;
    }
}
