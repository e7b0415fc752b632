#include "CoordinateReverseGeocoder.h"

#include "PositionSource.h"
#include "ReverseGeocoder.h"

CoordinateReverseGeocoder::CoordinateReverseGeocoder(QObject *parent) : QObject(parent) {}

CoordinateReverseGeocoder::~CoordinateReverseGeocoder()
{
    cancel();
}

void CoordinateReverseGeocoder::cancel()
{
    QObject::disconnect(m_fix);
    QObject::disconnect(m_failure);
    if (m_lookup)
        ReverseGeocoder::instance().cancel(m_lookup);
    m_lookup = 0;
    if (m_running)
        PositionSource::instance().stopUpdatingLocation();
    m_running = false;
}

void CoordinateReverseGeocoder::start()
{
    cancel();
    m_running = true;
    PositionSource &source = PositionSource::instance();
    m_fix = connect(&source, &PositionSource::positionUpdated, this, [this](const GeoPosition &position) {
        if (position.coordinate.isValid())
            located(position.coordinate);
    });
    m_failure = connect(&source, &PositionSource::updateFailed, this, [this](const KZError &) { cancel(); });
    source.startUpdatingLocation();
}

void CoordinateReverseGeocoder::located(const GeoCoordinate &location)
{
    QObject::disconnect(m_fix);
    QObject::disconnect(m_failure);
    PositionSource::instance().stopUpdatingLocation();
    m_lookup = ReverseGeocoder::instance().reverseGeocode(
        location, this, [this, location](const QList<Placemark> &places, const KZError &error) {
            m_lookup = 0;
            m_running = false;
            QString city;
            if (error.isNull() && !places.isEmpty())
                city = places.first().locality.isEmpty() ? places.first().administrativeArea : places.first().locality;
            if (m_block)
                m_block(city, location);
        });
}
