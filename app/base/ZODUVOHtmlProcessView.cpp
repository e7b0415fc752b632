#include "ZODUVOHtmlProcessView.h"

#include "ImageView.h"

#include <QPainter>
#include <cmath>

namespace {
constexpr int foregroundLeftCap = 5;
constexpr int foregroundTopCap = 4;

// The picture stretched to `size` points keeping its left cap and (mirrored) right cap, and top
// cap and bottom cap, unscaled: nine-patch drawing with one-pixel middle parts.
QPixmap stretchable(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const qreal dpr = image.devicePixelRatio();
    const QSizeF points = QSizeF(image.size()) / dpr;
    const qreal l = qMin<qreal>(foregroundLeftCap, points.width());
    const qreal t = qMin<qreal>(foregroundTopCap, points.height());
    const qreal r = qMax<qreal>(0, points.width() - l - 1);
    const qreal b = qMax<qreal>(0, points.height() - t - 1);
    QPixmap out(size * dpr);
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    const qreal xs[] = {0, l, points.width() - r, points.width()};
    const qreal ys[] = {0, t, points.height() - b, points.height()};
    const qreal xd[] = {0, l, size.width() - r, qreal(size.width())};
    const qreal yd[] = {0, t, size.height() - b, qreal(size.height())};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const QRectF src(xs[i] * dpr, ys[j] * dpr, (xs[i + 1] - xs[i]) * dpr, (ys[j + 1] - ys[j]) * dpr);
            const QRectF dst(xd[i], yd[j], xd[i + 1] - xd[i], yd[j + 1] - yd[j]);
            if (src.isEmpty() || dst.isEmpty())
                continue;
            p.drawImage(dst, image, src);
        }
    }
    return out;
}
} // namespace

ZODUVOHtmlProcessView::ZODUVOHtmlProcessView(const QRectF &frame, QWidget *parent)
    : QWidget(parent)
    , m_backgroundImageView(new ImageView(this))
    , m_foregroundImageView(new ImageView(this))
{
    setGeometry(frame.toRect());
    m_backgroundImageView->setGeometry(rect());
    m_foregroundImageView->setGeometry(rect());
}

ZODUVOHtmlProcessView::ZODUVOHtmlProcessView(const QRectF &frame, const QImage &backgroundImage,
                                             const QImage &foregroundImage, QWidget *parent)
    : ZODUVOHtmlProcessView(frame, parent)
{
    m_backgroundImageView->setImage(QPixmap::fromImage(backgroundImage));
    m_foregroundImageView->setImage(stretchable(foregroundImage, size()));
    // The caps as the picture was given: a plain picture has none.
    m_minimumForegroundWidth = 0;
    m_availableWidth = float(width()) - m_minimumForegroundWidth;
    setProgress(0.5);
}

ZODUVOHtmlProcessView::ZODUVOHtmlProcessView(const QRectF &frame, const QColor &backgroundColor,
                                             const QColor &foregroundColor, QWidget *parent)
    : ZODUVOHtmlProcessView(frame, parent)
{
    m_backgroundImageView->setBackgroundColor(backgroundColor);
    m_foregroundImageView->setBackgroundColor(foregroundColor);
    m_minimumForegroundWidth = 0;
    m_availableWidth = float(frame.width());
    setProgress(0);
}

void ZODUVOHtmlProcessView::setProgress(double progress)
{
    if (std::isnan(progress))
        progress = 0;
    if (progress > 1)
        return;
    m_progress = progress;
    const QRect fg = m_foregroundImageView->geometry();
    const int w = int(std::lround(m_minimumForegroundWidth + progress * m_availableWidth));
    m_foregroundImageView->setGeometry(fg.x(), fg.y(), qMax(0, w), fg.height());
}

void ZODUVOHtmlProcessView::refresh()
{
    m_availableWidth = float(width()) - m_minimumForegroundWidth;
    m_backgroundImageView->setGeometry(rect());
    setProgress(m_progress);
}

void ZODUVOHtmlProcessView::setUp()
{
    m_availableWidth = float(width()) - m_minimumForegroundWidth;
    m_backgroundImageView->setGeometry(rect());
    m_progress = 0;
    const QRect fg = m_foregroundImageView->geometry();
    m_foregroundImageView->setGeometry(fg.x(), fg.y(), 0, fg.height());
}

void ZODUVOHtmlProcessView::tearDown()
{
    m_progress = 0;
}

double ZODUVOHtmlProcessView::nextCreepValue(double p)
{
    if (p < 0.6)
        return p + 0.1;
    if (p < 0.8)
        return p + 0.02;
    if (p < 0.9)
        return p + 0.002;
    return p + 0.0002;
}
