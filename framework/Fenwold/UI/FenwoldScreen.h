#pragma once

#include <QSize>

namespace Fenwold::Screen {

// The main screen's scale factor (pixels per point): the setting device/scale (1 when it is not
// a positive number, at most 10).
double screenScale();

// The main screen's current mode in pixels: the device size in points (Geometry::deviceSize())
// times the scale, rounded.
QSize currentModePixels();

// The small phone screens: a current mode of 640 x 960 or 320 x 480 pixels.
bool isSmallScreen(const QSize &pixels);
bool isSmallScreen();
// The largest phone screens: a current mode of 1242 x 2208 or 1125 x 2001 pixels.
bool isLargeScreen();

} // namespace Fenwold::Screen
