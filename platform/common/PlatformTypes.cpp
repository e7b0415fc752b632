/*
 * Builds platform errors and computes distance and bearing on a spherical earth, taking degrees
 * and working in radians.
 */
#include "PlatformTypes.h"

#include <algorithm>

KZError PlatformError::make(Code code, const QString &text)
{
    return KZError(text, code);
}

namespace {
constexpr double kEarthRadius = 6371008.8;
double rad(double deg)
{
    return deg * M_PI / 180.0;
}
} // namespace

double GeoMath::distanceMeters(const GeoCoordinate &a, const GeoCoordinate &b)
{
    const double dLat = rad(b.latitude - a.latitude);
    const double dLon = rad(b.longitude - a.longitude);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
                     + std::cos(rad(a.latitude)) * std::cos(rad(b.latitude)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can push the root just above 1 for points on opposite sides of the earth; asin
    // would then return NaN.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

double GeoMath::bearingDegrees(const GeoCoordinate &a, const GeoCoordinate &b)
{
    const double y = std::sin(rad(b.longitude - a.longitude)) * std::cos(rad(b.latitude));
    const double x = std::cos(rad(a.latitude)) * std::sin(rad(b.latitude))
                     - std::sin(rad(a.latitude)) * std::cos(rad(b.latitude)) * std::cos(rad(b.longitude - a.longitude));
    const double deg = std::atan2(y, x) * 180.0 / M_PI;
    // atan2 gives -180 to 180, so the shift brings the result into 0 up to but not including 360:
    // due west, -90, becomes 270.
    return std::fmod(deg + 360.0, 360.0);
}
