/*
 * Reads the window size afresh on each call, replacing a zero or negative width or height by its
 * default.
 */
#include "Geometry.h"

#include "AppSettings.h"

namespace Geometry {

QSize deviceSize()
{
    const AppSettings &s = AppSettings::instance();
    const int w = s.integer(QStringLiteral("device/width"), 320);
    const int h = s.integer(QStringLiteral("device/height"), 568);
    return QSize(w > 0 ? w : 320, h > 0 ? h : 568);
}

} // namespace Geometry
