/*
 * Converts between degrees and a flat square world of map points, and does the region and
 * rectangle arithmetic on both sides of that conversion. Coordinates become points through
 * pointForCoordinate, boundingRect folds points into a rectangle starting from the null one, and
 * regionForRect turns a rectangle back into degrees. Nothing here keeps state, so the functions
 * can be called in any order. Ground lengths are worked out on a sphere with the equatorial
 * radius.
 */
#include "MapGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// atan(sinh(pi)) in degrees: the latitude whose projected y is 0, which makes the projected world
// a square.
constexpr double kMaxLatitude = 85.05112877980659;
constexpr double kEarthRadius = 6378137.0; // WGS-84 semi-major axis, metres
constexpr double kPi = 3.14159265358979323846;

// A NaN v fails the comparison inside min and comes out as hi.
double clamp(double v, double lo, double hi)
{
    return std::max(lo, std::min(hi, v));
}
} // namespace

bool MapCoordinate::isValid() const
{
    return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90
        && longitude >= -180 && longitude <= 180;
}

bool MapRegion::isValid() const
{
    return center.isValid() && std::isfinite(span.latitudeDelta) && std::isfinite(span.longitudeDelta)
        && span.latitudeDelta >= 0 && span.latitudeDelta <= 180 && span.longitudeDelta >= 0
        && span.longitudeDelta <= 360;
}

// One degree of latitude is about 111,319 m here; a degree of longitude shrinks with the cosine of
// the latitude. At latitude 35 it is about 91,188 m, so 10,000 km square becomes about 89.8 by
// 109.7 degrees.
MapRegion MapRegion::withDistance(MapCoordinate center, double latitudinalMeters, double longitudinalMeters)
{
    const double metersPerDegreeLat = kPi * kEarthRadius / 180.0;
    const double metersPerDegreeLon = metersPerDegreeLat * std::cos(center.latitude * kPi / 180.0);
    MapRegion r;
    r.center = center;
    r.span.latitudeDelta = clamp(latitudinalMeters / metersPerDegreeLat, 0, 180);
    // At a pole the cosine is practically 0, so the span becomes the full circle instead of a huge
    // quotient.
    r.span.longitudeDelta =
        metersPerDegreeLon > 1e-9 ? clamp(longitudinalMeters / metersPerDegreeLon, 0, 360) : 360;
    return r;
}

MapRegion MapRegion::fitting(const QList<MapCoordinate> &coordinates, double minimumSpan)
{
    // The start values lie just outside the valid ranges, so the first valid coordinate replaces
    // all four.
    double minLat = 91, maxLat = -91, minLon = 181, maxLon = -181;
    int used = 0;
    for (const MapCoordinate &c : coordinates) {
        if (!c.isValid())
            continue;
        ++used;
        minLat = std::min(minLat, c.latitude);
        maxLat = std::max(maxLat, c.latitude);
        minLon = std::min(minLon, c.longitude);
        maxLon = std::max(maxLon, c.longitude);
    }
    if (used == 0)
        return defaultRegion();
    // A non-finite or negative minimum counts as 0, which keeps the spans finite.
    const double minSpan = std::isfinite(minimumSpan) ? clamp(minimumSpan, 0, 180) : 0;
    MapRegion r;
    // The centre is halfway between the extremes, not the average of the coordinates: latitudes
    // 30, 30 and 32 give 31.
    r.center = MapCoordinate((minLat + maxLat) / 2, (minLon + maxLon) / 2);
    r.span.latitudeDelta = std::max(maxLat - minLat, minSpan);
    r.span.longitudeDelta = std::max(maxLon - minLon, minSpan);
    return r;
}

MapRegion MapRegion::defaultRegion()
{
    return withDistance(MapCoordinate(35.0, 105.0), 10000000, 10000000);
}

MapRect MapRect::null()
{
    const double inf = std::numeric_limits<double>::infinity();
    return {inf, inf, 0, 0};
}

bool MapRect::isNull() const
{
    return std::isinf(origin.x) || std::isinf(origin.y);
}

bool MapRect::contains(MapPoint p) const
{
    return !isNull() && p.x >= minX() && p.x <= maxX() && p.y >= minY() && p.y <= maxY();
}

bool MapRect::intersects(const MapRect &o) const
{
    if (isNull() || o.isNull())
        return false;
    // Touching edges count as intersecting, so a rectangle of zero width or height, such as the
    // bounds of a vertical line, can still be found visible.
    return minX() <= o.maxX() && o.minX() <= maxX() && minY() <= o.maxY() && o.minY() <= maxY();
}

MapRect MapRect::united(const MapRect &o) const
{
    if (isNull())
        return o;
    if (o.isNull())
        return *this;
    const double x0 = std::min(minX(), o.minX());
    const double y0 = std::min(minY(), o.minY());
    return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
}

MapRect MapRect::united(MapPoint p) const
{
    return united(MapRect(p.x, p.y, 0, 0));
}

MapRect MapRect::insetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    return {origin.x + dx, origin.y + dy, std::max(0.0, size.width - 2 * dx), std::max(0.0, size.height - 2 * dy)};
}

namespace MapProjection {

// Clamping the latitude keeps the sine away from 1 and -1, where the logarithm would be infinite.
// Longitude is not clamped, so 190 degrees gives an x beyond the world's right edge. Latitude 0
// gives log(1) = 0 and y at half of MapWorldSize.
MapPoint pointForCoordinate(MapCoordinate c)
{
    const double lat = clamp(c.latitude, -kMaxLatitude, kMaxLatitude) * kPi / 180.0;
    const double x = (c.longitude + 180.0) / 360.0 * MapWorldSize;
    // ln(tan + sec) of the latitude, as 0.5 ln((1 + sin) / (1 - sin)): one sine and one logarithm
    const double s = std::sin(lat);
    const double y = (1.0 - 0.5 * std::log((1.0 + s) / (1.0 - s)) / kPi) / 2.0 * MapWorldSize;
    return {x, y};
}

MapCoordinate coordinateForPoint(MapPoint p)
{
    const double lon = p.x / MapWorldSize * 360.0 - 180.0;
    // Runs from pi at the top edge to -pi at the bottom, undoing the flip that makes y grow south.
    const double n = kPi * (1.0 - 2.0 * p.y / MapWorldSize);
    const double lat = std::atan(std::sinh(n)) * 180.0 / kPi;
    return {lat, lon};
}

MapRect rectForRegion(const MapRegion &region)
{
    const MapPoint a = pointForCoordinate(MapCoordinate(region.center.latitude + region.span.latitudeDelta / 2,
                                                        region.center.longitude - region.span.longitudeDelta / 2));
    const MapPoint b = pointForCoordinate(MapCoordinate(region.center.latitude - region.span.latitudeDelta / 2,
                                                        region.center.longitude + region.span.longitudeDelta / 2));
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

MapRegion regionForRect(const MapRect &rect)
{
    if (rect.isNull())
        return {};
    const MapCoordinate nw = coordinateForPoint(rect.origin);
    const MapCoordinate se = coordinateForPoint(MapPoint(rect.maxX(), rect.maxY()));
    // The centre latitude comes from the middle of the rectangle in map points, because the
    // projection stretches towards the poles. For the northern half of the world that is about
    // 66.5 degrees, while the mean of its edge latitudes is about 42.5.
    const MapCoordinate mid = coordinateForPoint(rect.center());
    return {MapCoordinate(mid.latitude, (nw.longitude + se.longitude) / 2),
            CoordinateSpan(nw.latitude - se.latitude, se.longitude - nw.longitude)};
}

double pointsPerMeterAtLatitude(double latitude)
{
    // The clamp keeps the cosine above 0, so the division is finite even at the poles. The result
    // is about 6.7 points per metre at the equator and twice that at latitude 60.
    const double circumference = 2 * kPi * kEarthRadius * std::cos(clamp(latitude, -kMaxLatitude, kMaxLatitude) * kPi / 180.0);
    return MapWorldSize / circumference;
}

double metersPerPointAtLatitude(double latitude)
{
    return 1.0 / pointsPerMeterAtLatitude(latitude);
}

// Haversine formula. The squared sine makes a longitude difference of 358 degrees count as 2, so
// pairs on either side of longitude 180 need no special case.
double distance(MapCoordinate a, MapCoordinate b)
{
    const double la1 = a.latitude * kPi / 180, la2 = b.latitude * kPi / 180;
    const double dla = la2 - la1, dlo = (b.longitude - a.longitude) * kPi / 180;
    const double h = std::sin(dla / 2) * std::sin(dla / 2) + std::cos(la1) * std::cos(la2) * std::sin(dlo / 2) * std::sin(dlo / 2);
    // Rounding can push the root just above 1 for nearly opposite points, where asin would return
    // NaN.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

MapRect boundingRect(const QList<MapPoint> &points)
{
    MapRect r = MapRect::null();
    for (const MapPoint &p : points)
        r = r.united(p);
    return r;
}

} // namespace MapProjection
