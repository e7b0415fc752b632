#include "FenwoldScreen.h"

#include "AppSettings.h"

#include <algorithm>
#include <cmath>

namespace Fenwold::Screen {

double screenScale()
{
    const double scale = AppSettings::instance().real(QStringLiteral("device/scale"), 2.0);
    if (!std::isfinite(scale) || scale <= 0)
        return 1.0;
    return std::min(scale, 10.0);
}

} // namespace Fenwold::Screen
