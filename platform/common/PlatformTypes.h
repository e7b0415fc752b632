#pragma once

#include "KZError.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <cmath>

// A point on the earth in degrees. Which datum (WGS-84, GCJ-02, BD-09) is the caller's to know;
// each service says which one it takes.
struct GeoCoordinate
{
    double latitude = 0;
    double longitude = 0;

    GeoCoordinate() = default;
    GeoCoordinate(double lat, double lon) : latitude(lat), longitude(lon) {}

    bool isValid() const
    {
        return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90
               && longitude >= -180 && longitude <= 180;
    }
    bool operator==(const GeoCoordinate &o) const { return latitude == o.latitude && longitude == o.longitude; }
    bool operator!=(const GeoCoordinate &o) const { return !(*this == o); }
};
Q_DECLARE_METATYPE(GeoCoordinate)

// Error codes of the platform layers (the error's domain is the text for the user).
namespace PlatformError {
enum Code {
    NoService = 3001,     // the service is not configured
    Network = 3002,       // transport failure
    BadReply = 3003,      // the service answered something unreadable
    Cancelled = 3004,     // the caller cancelled the request
    Denied = 3005,        // the user has not allowed it
    Unavailable = 3006,   // no device / backend for it on this machine
    InvalidArgument = 3007,
    NotFound = 3008,
};

KZError make(Code code, const QString &text);
} // namespace PlatformError

namespace GeoMath {
// Great-circle distance in metres and initial bearing in degrees (0 = north, clockwise).
double distanceMeters(const GeoCoordinate &a, const GeoCoordinate &b);
double bearingDegrees(const GeoCoordinate &a, const GeoCoordinate &b);
} // namespace GeoMath
