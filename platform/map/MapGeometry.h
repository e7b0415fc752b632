#pragma once

#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Geometry of the map layer: geographic coordinates, regions (centre and span in degrees) and
// projected map points on the Web-Mercator plane.
//
// Map points: the whole world is a square of MapWorldSize points, x growing east from longitude
// -180, y growing south from latitude +85.0511. One map point is one pixel at zoom level 20 of a
// 256-pixel tile grid.

struct MapCoordinate
{
    double latitude = 0;
    double longitude = 0;

    MapCoordinate() = default;
    MapCoordinate(double lat, double lon) : latitude(lat), longitude(lon) {}

    // Latitude in [-90, 90] and longitude in [-180, 180], both finite.
    bool isValid() const;
    // (0, 0): the app's "no position" value.
    bool isZero() const { return latitude == 0 && longitude == 0; }
    bool operator==(const MapCoordinate &o) const { return latitude == o.latitude && longitude == o.longitude; }
    bool operator!=(const MapCoordinate &o) const { return !(*this == o); }
};

struct CoordinateSpan
{
    double latitudeDelta = 0;
    double longitudeDelta = 0;

    CoordinateSpan() = default;
    CoordinateSpan(double lat, double lon) : latitudeDelta(lat), longitudeDelta(lon) {}
    bool operator==(const CoordinateSpan &o) const
    {
        return latitudeDelta == o.latitudeDelta && longitudeDelta == o.longitudeDelta;
    }
};

struct MapRegion
{
    MapCoordinate center;
    CoordinateSpan span;

    MapRegion() = default;
    MapRegion(MapCoordinate c, CoordinateSpan s) : center(c), span(s) {}
    MapRegion(double lat, double lon, double latDelta, double lonDelta)
        : center(lat, lon), span(latDelta, lonDelta) {}

    // A valid centre and finite spans with 0 <= latitudeDelta <= 180, 0 <= longitudeDelta <= 360.
    bool isValid() const;
    // Every member 0.
    bool isZero() const { return center.isZero() && span.latitudeDelta == 0 && span.longitudeDelta == 0; }
    bool operator==(const MapRegion &o) const { return center == o.center && span == o.span; }
    bool operator!=(const MapRegion &o) const { return !(*this == o); }

    // A region `latitudinalMeters` tall and `longitudinalMeters` wide around `center`.
    static MapRegion withDistance(MapCoordinate center, double latitudinalMeters, double longitudinalMeters);
    // The smallest region holding every coordinate (invalid ones skipped), each span at least
    // `minimumSpan` degrees. No coordinate gives defaultRegion(); one gives a minimum-span region
    // around it.
    static MapRegion fitting(const QList<MapCoordinate> &coordinates, double minimumSpan = 0.01);
    // The whole country: centre (35.0, 105.0), 10,000 km by 10,000 km.
    static MapRegion defaultRegion();
};

inline constexpr double MapWorldSize = 268435456.0; // 2^28 map points

struct MapPoint
{
    double x = 0;
    double y = 0;

    MapPoint() = default;
    MapPoint(double px, double py) : x(px), y(py) {}
    QPointF toPointF() const { return {x, y}; }
    bool operator==(const MapPoint &o) const { return x == o.x && y == o.y; }
};

struct MapSize
{
    double width = 0;
    double height = 0;

    MapSize() = default;
    MapSize(double w, double h) : width(w), height(h) {}
};

struct MapRect
{
    MapPoint origin;
    MapSize size;

    MapRect() = default;
    MapRect(double x, double y, double w, double h) : origin(x, y), size(w, h) {}

    // The null rectangle (origin at infinity): the neutral element of unite().
    static MapRect null();
    static MapRect world() { return {0, 0, MapWorldSize, MapWorldSize}; }
    static MapRect fromQRectF(const QRectF &r) { return {r.x(), r.y(), r.width(), r.height()}; }

    bool isNull() const;
    bool isEmpty() const { return isNull() || size.width <= 0 || size.height <= 0; }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    MapPoint center() const { return {midX(), midY()}; }
    QRectF toQRectF() const { return {origin.x, origin.y, size.width, size.height}; }

    bool contains(MapPoint p) const;
    bool intersects(const MapRect &o) const;
    MapRect united(const MapRect &o) const;
    MapRect united(MapPoint p) const;
    // Shrunk by dx on the left and on the right and dy at the top and at the bottom (negative
    // values grow it); a side never goes below 0.
    MapRect insetBy(double dx, double dy) const;
    bool operator==(const MapRect &o) const { return origin == o.origin && size.width == o.size.width && size.height == o.size.height; }
};

namespace MapProjection {
// Latitudes beyond the Web-Mercator limit (+-85.0511) land on the world's edge.
MapPoint pointForCoordinate(MapCoordinate c);
MapCoordinate coordinateForPoint(MapPoint p);
// The rectangle of a region's corners.
MapRect rectForRegion(const MapRegion &region);
MapRegion regionForRect(const MapRect &rect);
// Map points per metre along the ground at a latitude, and the inverse.
double pointsPerMeterAtLatitude(double latitude);
double metersPerPointAtLatitude(double latitude);
// Great-circle distance in metres.
double distance(MapCoordinate a, MapCoordinate b);
// The bounding rectangle of points.
MapRect boundingRect(const QList<MapPoint> &points);
} // namespace MapProjection

Q_DECLARE_METATYPE(MapCoordinate)
Q_DECLARE_METATYPE(MapRegion)
