#pragma once

#include "MapGeometry.h"

#include <QObject>

// The phone's position as the maps show it. Whoever owns the position source (the location
// service, a test) reports each WGS-84 fix here; every map that shows the user location follows,
// converting to its own coordinate system.
class MapUserLocationFeed : public QObject
{
    Q_OBJECT
public:
    static MapUserLocationFeed &instance();

    bool hasFix() const { return m_hasFix; }
    MapCoordinate lastFix() const { return m_fix; }

    // An invalid coordinate is ignored.
    void reportFix(MapCoordinate wgs84);
    void clear();

signals:
    void fixChanged();

private:
    MapUserLocationFeed() = default;
    MapCoordinate m_fix;
    bool m_hasFix = false;
};
