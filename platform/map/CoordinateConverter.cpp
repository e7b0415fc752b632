/*
 * Converts positions between three coordinate systems without keeping any state. The steps WGS-84
 * to GCJ-02 and GCJ-02 to BD-09 are closed formulas, and their inverses run invert() over them.
 * Conversions between WGS-84 and BD-09 chain through GCJ-02. An invalid coordinate comes back
 * unchanged.
 */
#include "CoordinateConverter.h"

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kXPi = kPi * 3000.0 / 180.0;
constexpr double kA = 6378245.0;                 // Krasovsky 1940 semi-major axis
constexpr double kEe = 0.00669342162296594323;   // eccentricity squared
// In degrees; about 0.1 mm of latitude.
constexpr double kTolerance = 1e-9;
constexpr int kMaxIterations = 30;

// Northward offset in metres. x and y are degrees from 105 E, 35 N, so both can be negative and
// the root needs fabs(). At x = y = 0 the result is -100.
double transformLat(double x, double y)
{
    double r = -100.0 + 2.0 * x + 3.0 * y + 0.2 * y * y + 0.1 * x * y + 0.2 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(y * kPi) + 40.0 * std::sin(y / 3.0 * kPi)) * 2.0 / 3.0;
    r += (160.0 * std::sin(y / 12.0 * kPi) + 320.0 * std::sin(y * kPi / 30.0)) * 2.0 / 3.0;
    return r;
}

// Eastward offset in metres, with the same x and y as transformLat(); 300 at x = y = 0.
double transformLon(double x, double y)
{
    double r = 300.0 + x + 2.0 * y + 0.1 * x * x + 0.1 * x * y + 0.1 * std::sqrt(std::fabs(x));
    r += (20.0 * std::sin(6.0 * x * kPi) + 20.0 * std::sin(2.0 * x * kPi)) * 2.0 / 3.0;
    r += (20.0 * std::sin(x * kPi) + 40.0 * std::sin(x / 3.0 * kPi)) * 2.0 / 3.0;
    r += (150.0 * std::sin(x / 12.0 * kPi) + 300.0 * std::sin(x / 30.0 * kPi)) * 2.0 / 3.0;
    return r;
}

// Solves forward(x) == target for x, starting from `target`, by fixed-point steps on the offset.
template <typename Forward>
MapCoordinate invert(MapCoordinate target, Forward forward)
{
    if (!target.isValid())
        return target;
    // The target is a good first guess because the offsets are small and change slowly with
    // position.
    MapCoordinate x = target;
    for (int i = 0; i < kMaxIterations; ++i) {
        const MapCoordinate f = forward(x);
        const double dLat = f.latitude - target.latitude;
        const double dLon = f.longitude - target.longitude;
        // Corrects by the miss. If forward() added a constant 0.006, the first pass would remove
        // it and the second would find no miss and end the loop. After kMaxIterations the last
        // estimate is returned as it is.
        x.latitude -= dLat;
        x.longitude -= dLon;
        if (std::fabs(dLat) < kTolerance && std::fabs(dLon) < kTolerance)
            break;
    }
    return x;
}
} // namespace

namespace CoordinateConverter {

bool outOfChina(MapCoordinate c)
{
    return c.longitude < 72.004 || c.longitude > 137.8347 || c.latitude < 0.8293 || c.latitude > 55.8271;
}

MapCoordinate wgs84ToGcj02(MapCoordinate c)
{
    if (!c.isValid() || outOfChina(c))
        return c;
    double dLat = transformLat(c.longitude - 105.0, c.latitude - 35.0);
    double dLon = transformLon(c.longitude - 105.0, c.latitude - 35.0);
    const double radLat = c.latitude / 180.0 * kPi;
    double magic = std::sin(radLat);
    magic = 1 - kEe * magic * magic;
    const double sqrtMagic = std::sqrt(magic);
    // Metres to degrees: latitude by the ellipsoid's radius along the meridian, longitude by that
    // of the parallel, which shrinks with cos(radLat). For 35 N, 105 E, -100 m and 300 m become
    // about -0.0009 and 0.0033 degrees.
    dLat = (dLat * 180.0) / ((kA * (1 - kEe)) / (magic * sqrtMagic) * kPi);
    dLon = (dLon * 180.0) / (kA / sqrtMagic * std::cos(radLat) * kPi);
    return {c.latitude + dLat, c.longitude + dLon};
}

MapCoordinate gcj02ToWgs84(MapCoordinate c)
{
    if (!c.isValid() || outOfChina(c))
        return c;
    return invert(c, wgs84ToGcj02);
}

MapCoordinate gcj02ToBd09(MapCoordinate c)
{
    if (!c.isValid())
        return c;
    const double x = c.longitude, y = c.latitude;
    // Works in polar form around (0, 0), with longitude as the x axis, so the sine below gives
    // latitude. There is no outOfChina() test: points outside the box are shifted too.
    const double z = std::sqrt(x * x + y * y) + 0.00002 * std::sin(y * kXPi);
    const double theta = std::atan2(y, x) + 0.000003 * std::cos(x * kXPi);
    return {z * std::sin(theta) + 0.006, z * std::cos(theta) + 0.0065};
}

MapCoordinate bd09ToGcj02(MapCoordinate c)
{
    return invert(c, gcj02ToBd09);
}

MapCoordinate wgs84ToBd09(MapCoordinate c)
{
    return gcj02ToBd09(wgs84ToGcj02(c));
}

MapCoordinate bd09ToWgs84(MapCoordinate c)
{
    return gcj02ToWgs84(bd09ToGcj02(c));
}

MapCoordinate convert(MapCoordinate c, MapCoordinateSystem from, MapCoordinateSystem to)
{
    if (from == to)
        return c;
    // Equal systems have returned above, so each case has just two targets left.
    switch (from) {
    case MapCoordinateSystem::Wgs84:
        return to == MapCoordinateSystem::Gcj02 ? wgs84ToGcj02(c) : wgs84ToBd09(c);
    case MapCoordinateSystem::Gcj02:
        return to == MapCoordinateSystem::Wgs84 ? gcj02ToWgs84(c) : gcj02ToBd09(c);
    case MapCoordinateSystem::Bd09:
        return to == MapCoordinateSystem::Wgs84 ? bd09ToWgs84(c) : bd09ToGcj02(c);
    }
    return c;
}

MapCoordinateSystem systemFromName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("wgs84") || n == QLatin1String("wgs-84") || n == QLatin1String("gps"))
        return MapCoordinateSystem::Wgs84;
    if (n == QLatin1String("bd09") || n == QLatin1String("bd-09") || n == QLatin1String("baidu"))
        return MapCoordinateSystem::Bd09;
    // GCJ-02 names need no test of their own, as they share this fallback.
    return MapCoordinateSystem::Gcj02;
}

} // namespace CoordinateConverter
