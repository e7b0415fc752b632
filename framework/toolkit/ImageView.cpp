#include "ImageView.h"

#include <QPainter>
#include <QPainterPath>

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

ImageView::ImageView(const QPixmap &image, QWidget *parent)
    : ImageView(parent)
{
    m_image = image;
    sizeToFit();
}

void ImageView::setImage(const QPixmap &image)
{
    m_image = image;
    update();
}

void ImageView::setHighlightedImage(const QPixmap &image)
{
    m_highlightedImage = image;
    update();
}

void ImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

void ImageView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void ImageView::setCornerRadius(qreal radius)
{
    m_cornerRadius = qMax<qreal>(0, radius);
    update();
}

void ImageView::setUserInteractionEnabled(bool enabled)
{
    m_interactive = enabled;
    setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void ImageView::setAlpha(qreal alpha)
{
    m_alpha = qBound<qreal>(0, alpha, 1);
    update();
}

QSizeF ImageView::imageSize(const QPixmap &image)
{
    return image.isNull() ? QSizeF() : image.deviceIndependentSize();
}

QRectF ImageView::imageRect(const QSizeF &imageSize, const QRectF &bounds, ContentMode mode)
{
    if (imageSize.isEmpty())
        return {};
    switch (mode) {
    case ContentMode::ScaleToFill:
        return bounds;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        const QSizeF s = imageSize.scaled(bounds.size(), mode == ContentMode::ScaleAspectFit ? Qt::KeepAspectRatio
                                                                                              : Qt::KeepAspectRatioByExpanding);
        return QRectF(bounds.center() - QPointF(s.width() / 2, s.height() / 2), s);
    }
    case ContentMode::Center:
        return QRectF(bounds.center() - QPointF(imageSize.width() / 2, imageSize.height() / 2), imageSize);
    }
    return bounds;
}

void ImageView::sizeToFit()
{
    resize(imageSize(m_image).toSize());
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_alpha);
    if (m_cornerRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        p.setClipPath(clip);
    }
    if (m_background.alpha() > 0)
        p.fillRect(rect(), m_background);
    const QPixmap &pix = m_highlighted && !m_highlightedImage.isNull() ? m_highlightedImage : m_image;
    if (pix.isNull())
        return;
    p.drawPixmap(imageRect(imageSize(pix), QRectF(rect()), m_mode), pix, QRectF(pix.rect()));
}
