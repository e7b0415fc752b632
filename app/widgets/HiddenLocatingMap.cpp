/*
 * Sets up an invisible map that follows the user's position and, on request, reads its fix or
 * books a single later call of the caller's `retry`.
 */
#include "HiddenLocatingMap.h"

#include "Clock.h"
#include "MapAnnotation.h"
#include "MapView.h"

namespace HiddenLocatingMap {

MapView *create(QWidget *parent, MapViewDelegate *delegate, const QRect &frame)
{
    MapView *map = MapView::create(parent);
    map->setGeometry(frame);
    map->setDelegate(delegate);
    map->setShowsUserLocation(true);
    map->hide();
    return map;
}

std::optional<MapCoordinate> fixOrRetry(MapView *map, QObject *context, int msec, std::function<void()> retry)
{
    MapUserLocation *user = map ? map->userLocation() : nullptr;
    const MapCoordinate at = user && user->hasFix() ? user->location() : MapCoordinate();
    // A position counts as missing only when both values are 0; one on just the equator or just
    // the prime meridian is returned.
    if (at.latitude != 0 || at.longitude != 0)
        return at;
    ClockTimer::singleShot(msec, context, std::move(retry));
    return std::nullopt;
}

} // namespace HiddenLocatingMap
