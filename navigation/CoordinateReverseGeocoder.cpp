/*
 * Turns one position fix into a city name in two asynchronous steps: start() listens to the shared
 * PositionSource, and positionUpdated() stops the updates at the first usable fix and begins the
 * lookup whose answer reaches the block. m_generation ties an answer to its lookup.
 */
#include "CoordinateReverseGeocoder.h"

#include "PositionSource.h"
#include "ReverseGeocoder.h"

#include <cmath>

CoordinateReverseGeocoder::CoordinateReverseGeocoder(QObject *parent) : QObject(parent)
{
    PositionSource &source = PositionSource::instance();
    source.requestWhenInUseAuthorization();
    source.requestAlwaysAuthorization();
}

CoordinateReverseGeocoder::~CoordinateReverseGeocoder()
{
    cancel();
}

void CoordinateReverseGeocoder::cancel()
{
    stopLocating();
    // An answer already on its way no longer matches the number and is dropped.
    ++m_generation;
    if (const quint64 lookup = std::exchange(m_lookup, 0))
        ReverseGeocoder::instance().cancel(lookup);
}

void CoordinateReverseGeocoder::stopLocating()
{
    QObject::disconnect(m_fix);
    QObject::disconnect(m_failure);
    // The source is shared, so it is stopped only if this object started it, and only once.
    if (std::exchange(m_locating, false))
        PositionSource::instance().stopUpdatingLocation();
}

void CoordinateReverseGeocoder::start()
{
    if (isRun())
        cancel();
    PositionSource &source = PositionSource::instance();
    // Connected before the updates start, so an immediate fix is not missed.
    m_fix = connect(&source, &PositionSource::positionUpdated, this, &CoordinateReverseGeocoder::positionUpdated);
    m_failure = connect(&source, &PositionSource::updateFailed, this, &CoordinateReverseGeocoder::locationFailed);
    m_locating = true;
    source.startUpdatingLocation();
    m_running = true;
}

void CoordinateReverseGeocoder::positionUpdated(const GeoPosition &position)
{
    // For example (0.9, -0.5) truncates to (0, 0) and is skipped while the updates go on; (0.5,
    // 116.4) is taken.
    const GeoCoordinate location = position.coordinate;
    // A fix within a degree of (0, 0) counts as none, as does an unreadable one.
    if (!std::isfinite(location.latitude) || !std::isfinite(location.longitude)
        || (std::trunc(location.latitude) == 0 && std::trunc(location.longitude) == 0))
        return;
    stopLocating();
    const quint64 generation = ++m_generation;
    m_lookup = ReverseGeocoder::instance().reverseGeocode(
        location, this, [this, generation, location](const QList<Placemark> &places, const KZError &error) {
            if (generation != m_generation)
                return; // cancelled
            m_lookup = 0;
            // Cleared before the block runs, so the block may call start() again without
            // cancelling.
            m_running = false;
            if (!error.isNull() || places.isEmpty())
                return;
            if (m_block)
                m_block(this, cityName(places.first()), location);
        });
}

void CoordinateReverseGeocoder::locationFailed()
{
    stopLocating();
    m_running = false;
}

QString CoordinateReverseGeocoder::cityName(const Placemark &placemark)
{
    const QString name = placemark.locality.isEmpty() ? placemark.subLocality : placemark.locality;
    // "北京市朝阳区" becomes "北京市"; other names are returned unchanged.
    for (const QString &municipality :
         {QStringLiteral("北京市"), QStringLiteral("上海市"), QStringLiteral("天津市"), QStringLiteral("重庆市")}) {
        if (name.startsWith(municipality))
            return municipality;
    }
    return name.trimmed().isEmpty() ? QString("") : name;
}
