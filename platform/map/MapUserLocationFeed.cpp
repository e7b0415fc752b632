#include "MapUserLocationFeed.h"

MapUserLocationFeed &MapUserLocationFeed::instance()
{
    static MapUserLocationFeed feed;
    return feed;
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
