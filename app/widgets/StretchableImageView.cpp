/*
 * Draws one picture stretched over the whole widget, keeping the rendered result until the
 * widget's size changes.
 */
#include "StretchableImageView.h"

#include "FenwoldImage.h"

#include <QPainter>

StretchableImageView::StretchableImageView(const QImage &image, qreal leftCap, qreal topCap, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
    , m_leftCap(leftCap)
    , m_topCap(topCap)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QImage StretchableImageView::drawnImage() const
{
    // size() is in points while the cached image counts pixels, so 200 pixels at ratio 2 compare
    // as 100.
    const QSizeF points = m_drawn.isNull() ? QSizeF() : QSizeF(m_drawn.size()) / m_drawn.devicePixelRatio();
    if (m_drawn.isNull() || points.toSize() != size())
        m_drawn = Fenwold::Image::stretchableImage(m_image, size(), m_leftCap, m_topCap);
    return m_drawn;
}

void StretchableImageView::paintEvent(QPaintEvent *)
{
    const QImage drawn = drawnImage();
    if (drawn.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), drawn);
}
