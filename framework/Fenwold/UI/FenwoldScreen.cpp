/*
 * Derives the screen's pixel size from the device size and the scale setting, and compares it with
 * known phone sizes.
 */
#include "FenwoldScreen.h"

#include "AppSettings.h"
#include "Geometry.h"

#include <algorithm>
#include <cmath>

namespace Fenwold::Screen {

double screenScale()
{
    const double scale = AppSettings::instance().real(QStringLiteral("device/scale"), 2.0);
    // NaN compares false with 0, so it needs the isfinite test.
    if (!std::isfinite(scale) || scale <= 0)
        return 1.0;
    return std::min(scale, 10.0);
}

QSize currentModePixels()
{
    const QSize points = Geometry::deviceSize();
    const double scale = screenScale();
    // For example 375 x 667 points at scale 3 give 1125 x 2001, which isLargeScreen accepts.
    return QSize(int(std::lround(points.width() * scale)), int(std::lround(points.height() * scale)));
}

bool isSmallScreen(const QSize &pixels)
{
    return pixels == QSize(640, 960) || pixels == QSize(320, 480);
}

bool isSmallScreen()
{
    return isSmallScreen(currentModePixels());
}

bool isLargeScreen()
{
    const QSize pixels = currentModePixels();
    return pixels == QSize(1242, 2208) || pixels == QSize(1125, 2001);
}

} // namespace Fenwold::Screen
