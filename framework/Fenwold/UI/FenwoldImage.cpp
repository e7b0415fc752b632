/*
 * Loads, creates and resizes pictures, with sizes in points and the device pixel ratio linking
 * them to pixels. A named picture goes from name and bundle to a resource path, then through a
 * cache of decoded pictures; if the result is null, the registered observer is told. The resizing
 * functions make a transparent canvas of the target size and paint the source on it, and they
 * answer a null source or an empty target with a null picture.
 */
#include "FenwoldImage.h"

#include "FenwoldScreen.h"

#include <QCache>
#include <QFileInfo>
#include <QMutex>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

#include <cmath>

namespace Fenwold::Image {

QImage transparentImage(const QSizeF &points, qreal scale)
{
    // Rounds up so that a fraction of a point keeps its pixel: 10.5 points at scale 1 need 11
    // pixels.
    const QSize pixels(int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale)));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // Must be set before a QPainter opens on the picture, so that callers can draw in points.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    return image;
}

QSizeF pointSize(const QImage &image)
{
    const qreal ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    return QSizeF(image.width() / ratio, image.height() / ratio);
}

QImage imageWithColor(const QColor &color)
{
    return imageWithColor(color, QSizeF(1, 1));
}

QImage imageWithColor(const QColor &color, const QSizeF &size)
{
    QImage image = transparentImage(size, 1.0);
    if (!image.isNull())
        image.fill(color);
    return image;
}

namespace {
// "<root>/images/<name>.png" or its variant for the screen scale; empty when the root is missing.
QString imagePathUnder(const QString &root, const QString &name)
{
    if (!QFileInfo(root).isDir())
        return {};
    const QString plain = root + QStringLiteral("/images/%1.png").arg(name);
    const double scale = Fenwold::Screen::screenScale();
    // Tries the sharpest variant first and steps down: at scale 3 it looks for "@3x", then "@2x",
    // and then falls back to the plain name. The plain path is returned without checking that the
    // file exists; readImageAtPath does that.
    for (double s = scale; s > 1; s -= 1) {
        const QString variant = root + QStringLiteral("/images/%1@%2x.png").arg(name, QString::asprintf("%.0f", s));
        if (QFileInfo(variant).isFile())
            return variant;
    }
    return plain;
}

QImage readImageAtPath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    // Bundle pictures are PNG files: read as such, without asking every image plugin first (Qt
    // would load each installed format plugin to probe the file's content).
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // "name@2x.png" is a picture for scale 2.
    static const QRegularExpression suffix(QStringLiteral("@(\\d+)x\\.png$"));
    // Reads the scale from the path actually chosen, so a 40-pixel-wide "@2x" file reports 20
    // points even on a scale 3 screen.
    const auto m = suffix.match(path);
    image.setDevicePixelRatio(m.hasMatch() ? m.captured(1).toDouble() : 1.0);
    return image;
}

// Bundle pictures (resources, which never change) are decoded once and shared: screens ask for
// the same ones every time they open. Bounded by the decoded size.
QImage imageAtPath(const QString &path)
{
    // Files outside the resources may change on disk, so they are read afresh on each call.
    if (!path.startsWith(QLatin1Char(':')))
        return readImageAtPath(path);
    static QMutex lock;
    static QCache<QString, QImage> decoded(32 * 1024 * 1024);
    {
        const QMutexLocker locker(&lock);
        // The copy is made under the lock because another thread's insert could evict and delete
        // the cached object. Copying a QImage shares its pixels, so this is cheap.
        if (const QImage *image = decoded.object(path))
            return *image;
    }
    // Decoding runs outside the lock, so a slow picture does not hold up other threads. Two
    // threads may decode the same path at once; the later insert then replaces the earlier one.
    QImage image = readImageAtPath(path);
    if (!image.isNull()) {
        const QMutexLocker locker(&lock);
        // QCache owns the new object and deletes it at once if its cost exceeds the whole limit,
        // which is why the function returns its own `image`. Null pictures are not cached, so a
        // missing one is looked up again next time.
        decoded.insert(path, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
    }
    return image;
}
} // namespace

QString imagePathNamed(const QString &name, const QString &bundle)
{
    // Bundle "Fenwold" gives the root ":/Fenwold.bundle", and an empty bundle gives the resource
    // root ":".
    return imagePathUnder(bundle.isEmpty() ? QStringLiteral(":") : QStringLiteral(":/%1.bundle").arg(bundle), name);
}

namespace {
MissingPictureObserver &missingPictureObserver()
{
    // A function-local static is built on first use, so the observer can be set from other static
    // initialisers whatever their order.
    static MissingPictureObserver observer;
    return observer;
}

QImage toldWhenMissing(QImage image, const QString &name, const QString &bundle)
{
    if (image.isNull() && !name.isEmpty() && missingPictureObserver())
        missingPictureObserver()(name, bundle);
    return image;
}
} // namespace

void setMissingPictureObserver(MissingPictureObserver observer)
{
    missingPictureObserver() = std::move(observer);
}

QImage imageNamed(const QString &name, const QString &bundle)
{
    return toldWhenMissing(imageAtPath(imagePathNamed(name, bundle)), name, bundle);
}

QImage imageNamed(const QString &name)
{
    // An empty name means no picture was asked for, so it skips the lookup and is not reported as
    // missing.
    if (name.isEmpty())
        return {};
    return toldWhenMissing(imageAtPath(imagePathUnder(QStringLiteral(":"), name)), name, QString());
}

QPixmap pixmapNamed(const QString &name)
{
    return QPixmap::fromImage(imageNamed(name));
}

QImage kzImageNamed(const QString &name)
{
    return imageNamed(name, QStringLiteral("Fenwold"));
}

QImage imageByScalingAndCroppingForSize(const QImage &image, const QSizeF &target)
{
    if (image.isNull())
        return {};
    QImage out = transparentImage(target, 1.0);
    if (out.isNull())
        return {};
    const QSizeF size = pointSize(image);
    if (size.isEmpty())
        return {};
    QRectF drawn(QPointF(0, 0), target);
    if (size != target) {
        const qreal fw = target.width() / size.width();
        const qreal fh = target.height() / size.height();
        // The larger factor fills the target and lets the other axis overflow. A 200 x 100 image
        // for a 100 x 100 target has factors 0.5 and 1; it is drawn at 200 x 100 with left = -50,
        // cutting 50 points off each side.
        const qreal factor = fw > fh ? fw : fh;
        drawn.setSize(size * factor);
        if (fw > fh)
            drawn.moveTop((target.height() - drawn.height()) / 2);
        else if (fw < fh)
            drawn.moveLeft((target.width() - drawn.width()) / 2);
    }
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(drawn, image);
    painter.end();
    return out;
}

QImage scaledToSize(const QImage &image, const QSizeF &size)
{
    if (image.isNull())
        return {};
    // The canvas has the screen's scale, unlike the cropping function's scale of 1, and the source
    // is stretched to fill it without keeping its proportions.
    QImage out = transparentImage(size, Fenwold::Screen::screenScale());
    if (out.isNull())
        return {};
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
    painter.end();
    return out;
}

StretchableImage stretchable(const QPixmap &image, const Geometry::EdgeInsets &capInsets)
{
    return StretchableImage(image, capInsets);
}

StretchableImage stretchable(const QImage &image, const Geometry::EdgeInsets &capInsets)
{
    return StretchableImage(QPixmap::fromImage(image), capInsets);
}

StretchableImage stretchable(const QPixmap &image, int leftCap, int topCap)
{
    if (image.isNull())
        return {};
    const QSizeF points = image.deviceIndependentSize();
    // One cap and the stretched point after it; the rest of that axis is the other cap.
    auto caps = [](int cap, qreal length) -> std::pair<qreal, qreal> {
        if (cap <= 0)
            return {0, 0};
        // Leaves one point to stretch: cap 10 on a length of 30 gives 10 and 19. A cap that is too
        // large is cut back, so 40 on 30 gives 29 and 0.
        const qreal lead = qMin<qreal>(cap, qMax<qreal>(0, length - 1));
        return {lead, qMax<qreal>(0, length - lead - 1)};
    };
    const auto [left, right] = caps(leftCap, points.width());
    const auto [top, bottom] = caps(topCap, points.height());
    // Edge insets run top, left, bottom, right, not in the order the caps were computed.
    return StretchableImage(image, {top, left, bottom, right});
}

StretchableImage stretchable(const QImage &image, int leftCap, int topCap)
{
    return stretchable(QPixmap::fromImage(image), leftCap, topCap);
}

QImage stretchableImage(const QImage &image, int leftCap, int topCap, const QSizeF &size)
{
    if (image.isNull())
        return {};
    QImage out = transparentImage(size, Fenwold::Screen::screenScale());
    if (out.isNull())
        return {};
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Renders the stretched result once into a fixed picture; the caps are worked out in points of
    // the source image.
    stretchable(image, leftCap, topCap).draw(painter, QRectF(QPointF(), size));
    painter.end();
    return out;
}

} // namespace Fenwold::Image
