#pragma once

#include "KZError.h"
#include "MapGeometry.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <cmath>

// A point on the earth in degrees; the same type the map layer uses. Which datum (WGS-84, GCJ-02,
// BD-09) is the caller's to know; each service says which one it takes.
using GeoCoordinate = MapCoordinate;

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
