#pragma once

#include <QMarginsF>
#include <QRect>
#include <QRectF>
#include <QSize>

// Shared geometry of the phone-sized window, in points.
namespace Geometry {

// Window size from the settings `device/width` and `device/height` (320 x 568 by default).
QSize deviceSize();
constexpr int statusBarHeight = 20;
constexpr int navigationBarHeight = 44;

// Edge insets as the screens give them: top, left, bottom, right.
struct EdgeInsets
{
    qreal top = 0;
    qreal left = 0;
    qreal bottom = 0;
    qreal right = 0;

    bool operator==(const EdgeInsets &o) const = default;
    QRectF inset(const QRectF &r) const { return r.adjusted(left, top, -right, -bottom); }
};

} // namespace Geometry
