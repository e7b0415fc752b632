#pragma once

#include "MapGeometry.h"

#include <QString>

// The coordinate systems of the program: WGS-84 (the phone's raw position, the navigation kit),
// GCJ-02 (the server's positions and the map) and BD-09 (the route-guidance map kit).
enum class MapCoordinateSystem { Wgs84, Gcj02, Bd09 };

// Conversion between WGS-84, GCJ-02 and BD-09 with the published offset formulas. Points outside
// China's bounding box get no GCJ-02 offset. The inverse conversions iterate the forward one
// until the round trip is within 1e-9 degrees.
namespace CoordinateConverter {

// Longitude outside 72.004..137.8347 or latitude outside 0.8293..55.8271.
bool outOfChina(MapCoordinate c);

MapCoordinate wgs84ToGcj02(MapCoordinate c);
MapCoordinate gcj02ToWgs84(MapCoordinate c);
MapCoordinate gcj02ToBd09(MapCoordinate c);
MapCoordinate bd09ToGcj02(MapCoordinate c);
MapCoordinate wgs84ToBd09(MapCoordinate c);
MapCoordinate bd09ToWgs84(MapCoordinate c);

MapCoordinate convert(MapCoordinate c, MapCoordinateSystem from, MapCoordinateSystem to);

// "wgs84", "gcj02" (also "gaode", "google"), "bd09" (also "baidu"); anything else is GCJ-02.
MapCoordinateSystem systemFromName(const QString &name);

} // namespace CoordinateConverter
