#pragma once

namespace Fenwold::Screen {

// The main screen's scale factor (pixels per point): the setting device/scale (1 when it is not
// a positive number, at most 10).
double screenScale();

} // namespace Fenwold::Screen
