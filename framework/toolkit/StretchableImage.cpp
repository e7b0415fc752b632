#include "StretchableImage.h"

#include <QPainter>

#include <array>
#include <cmath>

namespace {

// Pixel edges of the three pieces along one axis of `pixels`, for caps in points: the caps
// shrink in proportion so that at least one pixel stays in the middle when there is room.
std::array<int, 4> pieceEdges(int pixels, qreal ratio, qreal leadCap, qreal trailCap)
{
    qreal lead = qMax<qreal>(0, leadCap) * ratio;
    qreal trail = qMax<qreal>(0, trailCap) * ratio;
    const qreal room = qMax(0, pixels - 1);
    if (lead + trail > room) {
        const qreal factor = lead + trail > 0 ? room / (lead + trail) : 0;
        lead *= factor;
        trail *= factor;
    }
    constexpr qreal slack = 1e-6; // 3 points at scale 2 is 6 pixels, not 5.999…
    const int a = int(std::floor(lead + slack));
    const int b = pixels - int(std::floor(trail + slack));
    return {0, a, qMax(a, b), pixels};
}

// Target edges along one axis: the caps keep their size unless the length is too short for
// both, then they share it in proportion and the middle is empty.
std::array<qreal, 4> targetEdges(qreal start, qreal length, qreal lead, qreal trail)
{
    length = qMax<qreal>(0, length);
    if (lead + trail > length) {
        const qreal factor = length / (lead + trail);
        lead *= factor;
        trail *= factor;
    }
    return {start, start + lead, start + length - trail, start + length};
}

} // namespace

StretchableImage::StretchableImage(const QPixmap &image, const EdgeInsets &capInsets)
    : m_image(image)
    , m_caps(capInsets)
{
    if (m_image.isNull() || !isStretchable())
        return;
    const qreal ratio = m_image.devicePixelRatio() > 0 ? m_image.devicePixelRatio() : 1.0;
    const auto xs = pieceEdges(m_image.width(), ratio, m_caps.left, m_caps.right);
    const auto ys = pieceEdges(m_image.height(), ratio, m_caps.top, m_caps.bottom);
    m_pieceCaps = {ys[1] / ratio, xs[1] / ratio, (ys[3] - ys[2]) / ratio, (xs[3] - xs[2]) / ratio};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRect source(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            // Each piece is cut out so that smooth scaling never blends in its neighbours.
            m_pieces.append(source.isEmpty() ? QPixmap() : m_image.copy(source));
        }
    }
}

QList<StretchableImage::Part> StretchableImage::parts(const QRectF &target) const
{
    if (m_image.isNull() || target.isEmpty())
        return {};
    if (m_pieces.isEmpty())
        return {{m_image, target}};
    const auto xs = targetEdges(target.left(), target.width(), m_pieceCaps.left, m_pieceCaps.right);
    const auto ys = targetEdges(target.top(), target.height(), m_pieceCaps.top, m_pieceCaps.bottom);
    QList<Part> out;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QPixmap &piece = m_pieces.at(row * 3 + col);
            const QRectF rect(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
            if (!piece.isNull() && !rect.isEmpty())
                out.append({piece, rect});
        }
    }
    return out;
}

void StretchableImage::draw(QPainter &painter, const QRectF &target) const
{
    for (const Part &part : parts(target))
        painter.drawPixmap(part.target, part.piece, QRectF(part.piece.rect()));
}
