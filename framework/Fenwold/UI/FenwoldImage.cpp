#include "FenwoldImage.h"

#include "FenwoldScreen.h"

#include <QFileInfo>
#include <QPainter>
#include <QRegularExpression>

#include <cmath>

namespace Fenwold::Image {

QImage transparentImage(const QSizeF &points, qreal scale)
{
    const QSize pixels(int(std::ceil(points.width() * scale)), int(std::ceil(points.height() * scale)));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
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
    for (double s = scale; s > 1; s -= 1) {
        const QString variant = root + QStringLiteral("/images/%1@%2x.png").arg(name, QString::asprintf("%.0f", s));
        if (QFileInfo(variant).isFile())
            return variant;
    }
    return plain;
}

QImage imageAtPath(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QImage image(path);
    if (image.isNull())
        return {};
    // "name@2x.png" is a picture for scale 2.
    static const QRegularExpression suffix(QStringLiteral("@(\\d+)x\\.png$"));
    const auto m = suffix.match(path);
    image.setDevicePixelRatio(m.hasMatch() ? m.captured(1).toDouble() : 1.0);
    return image;
}
} // namespace

QString imagePathNamed(const QString &name, const QString &bundle)
{
    return imagePathUnder(bundle.isEmpty() ? QStringLiteral(":") : QStringLiteral(":/%1.bundle").arg(bundle), name);
}

QImage imageNamed(const QString &name, const QString &bundle)
{
    return imageAtPath(imagePathNamed(name, bundle));
}

QImage imageNamed(const QString &name)
{
    if (name.isEmpty())
        return {};
    return imageAtPath(imagePathUnder(QStringLiteral(":"), name));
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
    QImage out = transparentImage(size, Fenwold::Screen::screenScale());
    if (out.isNull())
        return {};
    QPainter painter(&out);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), size), image);
    painter.end();
    return out;
}

QImage stretchableImage(const QImage &image, const QSizeF &size, qreal leftCap, qreal topCap)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const qreal dpr = image.devicePixelRatio();
    const QSizeF points = QSizeF(image.size()) / dpr;
    const qreal l = qBound<qreal>(0, leftCap, points.width());
    const qreal t = qBound<qreal>(0, topCap, points.height());
    const qreal r = qMax<qreal>(0, points.width() - l - 1);
    const qreal b = qMax<qreal>(0, points.height() - t - 1);
    QImage out(QSize(int(std::ceil(size.width() * dpr)), int(std::ceil(size.height() * dpr))),
               QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const qreal xs[] = {0, l, points.width() - r, points.width()};
    const qreal ys[] = {0, t, points.height() - b, points.height()};
    const qreal xd[] = {0, l, size.width() - r, size.width()};
    const qreal yd[] = {0, t, size.height() - b, size.height()};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const QRectF src(xs[i] * dpr, ys[j] * dpr, (xs[i + 1] - xs[i]) * dpr, (ys[j + 1] - ys[j]) * dpr);
            const QRectF dst(xd[i], yd[j], xd[i + 1] - xd[i], yd[j + 1] - yd[j]);
            if (src.isEmpty() || dst.isEmpty())
                continue;
            p.drawImage(dst, image, src);
        }
    }
    p.end();
    return out;
}

} // namespace Fenwold::Image
