#pragma once

#include "MapGeometry.h"

#include <QRect>
#include <functional>
#include <optional>

class MapView;
class MapViewDelegate;
class QObject;
class QWidget;

// A map that is never shown, made only to learn the phone's position for a list's requests.
namespace HiddenLocatingMap {

MapView *create(QWidget *parent, MapViewDelegate *delegate, const QRect &frame);

// The map's fix of the phone. Without one (or at 0, 0) the answer is empty and `retry` runs on
// `context` after `msec`.
std::optional<MapCoordinate> fixOrRetry(MapView *map, QObject *context, int msec, std::function<void()> retry);

} // namespace HiddenLocatingMap
