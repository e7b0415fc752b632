#pragma once

#include "StretchableImage.h"

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>

class QPixmap;

// Image helpers. Sizes are in points; an image's size in points is its pixel size divided by its
// device pixel ratio. No state.
namespace Fenwold::Image {

// A 1 x 1 image entirely filled with the colour.
QImage imageWithColor(const QColor &color);
// An image of that size (points, scale 1) entirely filled with the colour; null for an empty size.
QImage imageWithColor(const QColor &color, const QSizeF &size);

// A picture of a resource bundle: ":/<bundle>.bundle/images/<name>.png" (":/images/<name>.png" for
// an empty bundle name: the application's own pictures), or the variant
// "<name>@<N>x.png" for the screen scale (N from the scale down to 2, the first that exists).
// The image's device pixel ratio is the variant's scale. Null when the bundle or file is missing.
QImage imageNamed(const QString &name, const QString &bundle);
// A picture of the application's own resources: ":/images/<name>.png" or its scale variant, as
// above. Null when there is none.
QImage imageNamed(const QString &name);
// imageNamed(name) as a pixmap (null when there is none).
QPixmap pixmapNamed(const QString &name);
// imageNamed with the framework's bundle "Fenwold".
QImage kzImageNamed(const QString &name);
// Told the name (and bundle, empty for the application's) of every picture imageNamed asked for
// and did not find; one observer, none by default. For tests and diagnostics.
using MissingPictureObserver = std::function<void(const QString &name, const QString &bundle)>;
void setMissingPictureObserver(MissingPictureObserver observer);

// The path imageNamed reads (empty when the bundle does not exist).
QString imagePathNamed(const QString &name, const QString &bundle);

// Scales the image to cover the target size keeping its aspect ratio, centred, the overflow cut
// off; the result has the target size at scale 1.
QImage imageByScalingAndCroppingForSize(const QImage &image, const QSizeF &target);
// Stretches the image to the size (aspect ratio not kept), at the screen's scale.
QImage scaledToSize(const QImage &image, const QSizeF &size);
// stretchable(image, leftCap, topCap) drawn into an image of `size` (points, at the screen's
// scale), for views that take a finished picture. Null for a null image or an empty size.
QImage stretchableImage(const QImage &image, int leftCap, int topCap, const QSizeF &size);


// A fully transparent image of that size in points at the scale (pixels rounded up); null when
// the size is empty.
QImage transparentImage(const QSizeF &points, qreal scale);

// The image's size in points.
QSizeF pointSize(const QImage &image);

// The picture drawn in nine parts with these cap insets (points) wherever it is shown.
StretchableImage stretchable(const QPixmap &image, const Geometry::EdgeInsets &capInsets);
StretchableImage stretchable(const QImage &image, const Geometry::EdgeInsets &capInsets);
// The older form: `leftCap` points kept on the left, the next column stretched, the rest kept on
// the right; the same from the top. A cap of 0 stretches the whole picture along that axis; a cap
// past the picture keeps all but its last column (row).
StretchableImage stretchable(const QPixmap &image, int leftCap, int topCap);
StretchableImage stretchable(const QImage &image, int leftCap, int topCap);

} // namespace Fenwold::Image
