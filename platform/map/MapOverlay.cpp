/*
 * Keeps a shape's points in projected form, whichever form they were given in, together with their
 * bounding rectangle. setCoordinates also keeps the original coordinates, while setPoints drops
 * them and sets a flag that makes coordinates() unproject on each call. Both setters replace the
 * lists, flag and bounds together, so these must not be changed separately.
 */
#include "MapOverlay.h"

QList<MapCoordinate> MapMultiPoint::coordinates() const
{
    if (!m_fromMapPoints)
        return m_coordinates;
    QList<MapCoordinate> out;
    out.reserve(m_points.size());
    for (const MapPoint &p : m_points)
        out.append(MapProjection::coordinateForPoint(p));
    return out;
}

QList<MapPoint> MapMultiPoint::points() const
{
    return m_points;
}

// The centre of the bounding rectangle in map points, not the average of the points; a shape
// without points gives (0, 0).
MapCoordinate MapMultiPoint::coordinate() const
{
    if (m_bounds.isNull())
        return {};
    return MapProjection::coordinateForPoint(m_bounds.center());
}

MapRect MapMultiPoint::boundingMapRect() const
{
    return m_bounds;
}

void MapMultiPoint::setCoordinates(const QList<MapCoordinate> &coordinates)
{
    m_fromMapPoints = false;
    m_coordinates = coordinates;
    // projected once, when the shape is made: every frame and every renderer reads the points
    m_points.clear();
    m_points.reserve(coordinates.size());
    for (const MapCoordinate &c : coordinates)
        m_points.append(MapProjection::pointForCoordinate(c));
    m_bounds = MapProjection::boundingRect(m_points);
}

void MapMultiPoint::setPoints(const QList<MapPoint> &points)
{
    m_fromMapPoints = true;
    m_points = points;
    m_coordinates.clear();
    m_bounds = MapProjection::boundingRect(points);
}

MapPolyline::MapPolyline(const QList<MapCoordinate> &coordinates, QObject *parent)
    : MapMultiPoint(parent)
{
    setCoordinates(coordinates);
}

MapPolyline *MapPolyline::fromMapPoints(const QList<MapPoint> &points, QObject *parent)
{
    // Constructed empty because the constructor takes coordinates; setPoints then switches the
    // shape to map points.
    auto *line = new MapPolyline({}, parent);
    line->setPoints(points);
    return line;
}

MapPolygon::MapPolygon(const QList<MapCoordinate> &coordinates, QObject *parent)
    : MapMultiPoint(parent)
{
    setCoordinates(coordinates);
}

MapPolygon *MapPolygon::fromMapPoints(const QList<MapPoint> &points, QObject *parent)
{
    auto *polygon = new MapPolygon({}, parent);
    polygon->setPoints(points);
    return polygon;
}
