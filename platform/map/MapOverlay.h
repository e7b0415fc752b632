#pragma once

#include "MapGeometry.h"

#include <QList>
#include <QObject>

// A shape drawn over the map tiles by the renderer the map's delegate supplies. Ownership as for
// annotations: the map does not own overlays, adopts parentless ones as children and forgets
// destroyed ones.
class MapOverlay : public QObject
{
    Q_OBJECT
public:
    explicit MapOverlay(QObject *parent = nullptr) : QObject(parent) {}

    // The overlay's centre.
    virtual MapCoordinate coordinate() const = 0;
    // The bounding rectangle in plain Web-Mercator map points (coordinates taken as is).
    virtual MapRect boundingMapRect() const = 0;
};

// An ordered list of points given either as coordinates in the map's coordinate system or as map
// points of the map's projection (MapView::mapPointForCoordinate).
class MapMultiPoint : public MapOverlay
{
    Q_OBJECT
public:
    explicit MapMultiPoint(QObject *parent = nullptr) : MapOverlay(parent) {}

    bool hasMapPoints() const { return m_fromMapPoints; }
    int pointCount() const { return m_fromMapPoints ? int(m_points.size()) : int(m_coordinates.size()); }
    // The coordinates; for a shape made from map points, their plain inverse projection.
    QList<MapCoordinate> coordinates() const;
    // Map points as given (for a shape made from map points) or the plain projection.
    QList<MapPoint> points() const;

    MapCoordinate coordinate() const override;
    MapRect boundingMapRect() const override;

protected:
    void setCoordinates(const QList<MapCoordinate> &coordinates);
    void setPoints(const QList<MapPoint> &points);

private:
    QList<MapCoordinate> m_coordinates; // as given; empty for a shape made from map points
    QList<MapPoint> m_points;           // as given, or the projection of m_coordinates
    bool m_fromMapPoints = false;
    MapRect m_bounds = MapRect::null();
};

class MapPolyline : public MapMultiPoint
{
    Q_OBJECT
public:
    explicit MapPolyline(const QList<MapCoordinate> &coordinates = {}, QObject *parent = nullptr);
    static MapPolyline *fromMapPoints(const QList<MapPoint> &points, QObject *parent = nullptr);
};

// A closed shape; the last point joins the first.
class MapPolygon : public MapMultiPoint
{
    Q_OBJECT
public:
    explicit MapPolygon(const QList<MapCoordinate> &coordinates = {}, QObject *parent = nullptr);
    static MapPolygon *fromMapPoints(const QList<MapPoint> &points, QObject *parent = nullptr);
};
