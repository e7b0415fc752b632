// velmor_location: position sources on QtPositioning. Links Qt only.
#include "PositionBackend.h"

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QObject>
#include <cmath>

namespace {

// Attributes the source did not set keep the defaults of PositionFix, so -1 goes on meaning
// unknown.
PositionFix fixOf(const QGeoPositionInfo &info)
{
    PositionFix fix;
    fix.latitude = info.coordinate().latitude();
    fix.longitude = info.coordinate().longitude();
    const double altitude = info.coordinate().altitude();
    // QtPositioning reports NaN as the altitude of a 2D coordinate. It must not pass this
    // boundary, where 0 stands for unknown.
    fix.altitude = std::isnan(altitude) ? 0 : altitude;
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        fix.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    if (info.hasAttribute(QGeoPositionInfo::GroundSpeed))
        fix.speed = info.attribute(QGeoPositionInfo::GroundSpeed);
    if (info.hasAttribute(QGeoPositionInfo::Direction))
        fix.course = info.attribute(QGeoPositionInfo::Direction);
    fix.timestamp = info.timestamp();
    return fix;
}

// Turns the signals of a Qt source into the plain callbacks of the interface. It is a QObject so
// that it can own the source and be the receiver that stop() disconnects.
class PositionUpdates final : public QObject, public PositionUpdatesBackend
{
public:
    // Needs a non-null source without another owner; as a child it is deleted with this object.
    explicit PositionUpdates(QGeoPositionInfoSource *source) : m_source(source) { source->setParent(this); }

    void setCallbacks(std::function<void(const PositionFix &)> update, std::function<void()> failed) override
    {
        m_update = std::move(update);
        m_failed = std::move(failed);
    }

    void start() override
    {
        // Calls of start() have to alternate with stop(): the connections are made anew each time,
        // and a second set would report each fix twice.
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
            if (m_update)
                m_update(fixOf(info));
        });
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, this, [this](QGeoPositionInfoSource::Error e) {
            if (e != QGeoPositionInfoSource::NoError && e != QGeoPositionInfoSource::UpdateTimeoutError && m_failed)
                m_failed();
        });
        m_source->startUpdates();
    }

    // The callbacks are kept: stop() may run inside one of them.
    void stop() override
    {
        // Disconnected first, so nothing the source emits while stopping can reach the callbacks.
        m_source->disconnect(this);
        m_source->stopUpdates();
    }

private:
    QGeoPositionInfoSource *m_source;
    std::function<void(const PositionFix &)> m_update;
    std::function<void()> m_failed;
};

} // namespace

class LocationPlugin : public QObject, public PositionBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VelmorPositionBackend_iid)
    Q_INTERFACES(PositionBackend)
public:
    std::unique_ptr<PositionUpdatesBackend> createNmeaReplay(QIODevice *device) override
    {
        auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
        nmea->setDevice(device);
        return std::make_unique<PositionUpdates>(nmea);
    }

    std::unique_ptr<PositionUpdatesBackend> createSystemSource() override
    {
        QGeoPositionInfoSource *source = QGeoPositionInfoSource::createDefaultSource(nullptr);
        // Qt returns null when it has no source to offer. That is passed on, as the
        // PositionUpdates constructor dereferences its argument.
        return source ? std::make_unique<PositionUpdates>(source) : nullptr;
    }
};

#include "LocationPlugin.moc"
