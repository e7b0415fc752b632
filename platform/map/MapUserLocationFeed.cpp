#include "MapUserLocationFeed.h"

#include "PositionLookup.h"

#include <utility>

MapUserLocationFeed &MapUserLocationFeed::instance()
{
    static MapUserLocationFeed feed;
    return feed;
}

MapUserLocationFeed::MapUserLocationFeed() : m_lookup(new PositionLookup(this))
{
    connect(m_lookup, &PositionLookup::positionUpdated, this,
            [this](const GeoPosition &position) { reportFix(position.coordinate); });
}

void MapUserLocationFeed::reportFix(MapCoordinate wgs84)
{
    if (!wgs84.isValid())
        return;
    m_fix = wgs84;
    m_hasFix = true;
    emit fixChanged();
}

void MapUserLocationFeed::clear()
{
    if (!m_hasFix)
        return;
    m_fix = MapCoordinate();
    m_hasFix = false;
    emit fixChanged();
}

void MapUserLocationFeed::addMap(const QObject *map)
{
    if (!map || m_maps.contains(map))
        return;
    m_maps.insert(map);
    connect(map, &QObject::destroyed, this, [this, map] { forget(map); });
    follow();
}

void MapUserLocationFeed::follow()
{
    // Listens to the source installed now and asks it for updates (again after a failure).
    PositionSource &source = PositionSource::instance();
    if (!source.isUpdating())
        m_startedSource = &source;
    disconnect(m_stopWatch);
    // Queued: the screen that stopped the source may still be inside its own fix handler.
    m_stopWatch = connect(&source, &PositionSource::updatesStopped, this, [this] {
        if (!m_maps.isEmpty() && !PositionSource::instance().isUpdating())
            follow();
    }, Qt::QueuedConnection);
    m_lookup->stop();
    m_lookup->start();
}

void MapUserLocationFeed::removeMap(const QObject *map)
{
    if (!m_maps.contains(map))
        return;
    disconnect(map, &QObject::destroyed, this, nullptr);
    forget(map);
}

void MapUserLocationFeed::forget(const QObject *map)
{
    if (!m_maps.remove(map) || !m_maps.isEmpty())
        return;
    m_lookup->stop();
    disconnect(std::exchange(m_stopWatch, {}));
    if (PositionSource *source = m_startedSource.data(); source && source == &PositionSource::instance())
        source->stopUpdatingLocation();
    m_startedSource = nullptr;
    // The next map waits for a fix of its own, as a new map on the phone does.
    clear();
}
