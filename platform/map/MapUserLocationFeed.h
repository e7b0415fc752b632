#pragma once

#include "MapGeometry.h"

#include <QObject>
#include <QPointer>
#include <QSet>

class PositionLookup;
class PositionSource;

// The phone's position as the maps show it. While at least one map shows the user location, the
// feed follows the shared PositionSource: each map that begins showing it starts the source's
// updates, and every fix the source reports lands here; when the last map stops, the updates the
// feed started stop too (not those someone else had started) and the fix is forgotten. A screen
// that stops the shared source for its own lookup while a map still shows the user location does
// not stop the maps: the feed starts the source again. Others (a
// test) may report a WGS-84 fix as well; every map that shows the user location follows,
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

    // A map begins or stops showing the user location (a map that goes away stops by itself).
    void addMap(const QObject *map);
    void removeMap(const QObject *map);
    bool isFollowingSource() const { return !m_maps.isEmpty(); }

signals:
    void fixChanged();

private:
    MapUserLocationFeed();
    void forget(const QObject *map);
    void follow();

    MapCoordinate m_fix;
    bool m_hasFix = false;
    QSet<const QObject *> m_maps;
    PositionLookup *m_lookup;
    QPointer<PositionSource> m_startedSource; // the source whose updates the feed started
    QMetaObject::Connection m_stopWatch;
};
