#include "MapOverlayRenderer.h"

#include "MapOverlay.h"

#include <QPainter>
#include <QPolygonF>

namespace {

// Liang-Barsky: clips the segment a-b to `r`; false when nothing of it is inside.
bool clipSegment(QPointF &a, QPointF &b, const QRectF &r)
{
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    const QPointF start = a;
    a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

// Sutherland-Hodgman against one edge of an axis-aligned rectangle.
template <typename Inside, typename Cross>
QPolygonF clipEdge(const QPolygonF &in, Inside inside, Cross cross)
{
    QPolygonF out;
    if (in.isEmpty())
        return out;
    QPointF prev = in.last();
    bool prevIn = inside(prev);
    for (const QPointF &cur : in) {
        const bool curIn = inside(cur);
        if (curIn) {
            if (!prevIn)
                out.append(cross(prev, cur));
            out.append(cur);
        } else if (prevIn) {
            out.append(cross(prev, cur));
        }
        prev = cur;
        prevIn = curIn;
    }
    return out;
}

QPolygonF clipPolygon(QPolygonF poly, const QRectF &r)
{
    auto atX = [](QPointF a, QPointF b, double x) {
        const double t = (x - a.x()) / (b.x() - a.x());
        return QPointF(x, a.y() + t * (b.y() - a.y()));
    };
    auto atY = [](QPointF a, QPointF b, double y) {
        const double t = (y - a.y()) / (b.y() - a.y());
        return QPointF(a.x() + t * (b.x() - a.x()), y);
    };
    poly = clipEdge(poly, [&](QPointF p) { return p.x() >= r.left(); }, [&](QPointF a, QPointF b) { return atX(a, b, r.left()); });
    poly = clipEdge(poly, [&](QPointF p) { return p.x() <= r.right(); }, [&](QPointF a, QPointF b) { return atX(a, b, r.right()); });
    poly = clipEdge(poly, [&](QPointF p) { return p.y() >= r.top(); }, [&](QPointF a, QPointF b) { return atY(a, b, r.top()); });
    poly = clipEdge(poly, [&](QPointF p) { return p.y() <= r.bottom(); }, [&](QPointF a, QPointF b) { return atY(a, b, r.bottom()); });
    return poly;
}

QColor withAlpha(QColor c, double alpha)
{
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

} // namespace

MapOverlayRenderer::MapOverlayRenderer(MapOverlay *overlay)
    : m_overlay(overlay)
{
}

MapOverlayRenderer::~MapOverlayRenderer() = default;

MapMultiPointRenderer::MapMultiPointRenderer(MapMultiPoint *overlay)
    : MapOverlayRenderer(overlay)
{
}

const QList<MapPoint> &MapMultiPointRenderer::cachedPoints()
{
    if (!m_pointsLoaded) {
        if (auto *shape = qobject_cast<MapMultiPoint *>(overlay())) {
            m_points = shape->points();
            m_pointsLoaded = true;
        }
    }
    return m_points;
}

void MapMultiPointRenderer::strokePoints(QPainter &painter, const MapViewport &viewport, bool closed)
{
    const QList<MapPoint> &pts = cachedPoints();
    const qsizetype n = pts.size();
    if (n < 2 || lineWidth() <= 0)
        return;
    const qsizetype segments = closed ? n : n - 1;
    const double margin = lineWidth() * 2 + 2;
    const QRectF clip(-margin, -margin, viewport.size.width() + 2 * margin, viewport.size.height() + 2 * margin);

    QPen pen;
    pen.setWidthF(lineWidth());
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);

    const QRgb defaultColor = strokeColor().rgba();
    QList<QRgb> colors;
    colors.reserve(m_segmentColors.size());
    for (const QColor &c : m_segmentColors)
        colors.append(c.isValid() ? c.rgba() : defaultColor);

    QPolygonF run;
    QRgb runColor = 0;
    QPointF pending;
    bool hasPending = false;
    auto flush = [&] {
        if (hasPending)
            run.append(pending);
        hasPending = false;
        if (run.size() >= 2) {
            pen.setColor(withAlpha(QColor::fromRgba(runColor), alpha()));
            painter.setPen(pen);
            painter.drawPolyline(run);
        }
        run.clear();
    };

    QPointF prevPx = viewport.toPixel(pts[0]);
    bool prevInside = clip.contains(prevPx);
    for (qsizetype i = 0; i < segments; ++i) {
        const QPointF nextPx = viewport.toPixel(pts[(i + 1) % n]);
        const bool nextInside = clip.contains(nextPx);
        const QRgb color = i < colors.size() ? colors[i] : defaultColor;
        QPointF q0 = prevPx, q1 = nextPx;
        const bool whole = prevInside && nextInside;
        if (!whole && !clipSegment(q0, q1, clip)) {
            flush();
            prevPx = nextPx;
            prevInside = nextInside;
            continue;
        }
        const bool startClipped = !whole && !prevInside;
        const bool endClipped = !whole && !nextInside;
        if (run.isEmpty() || startClipped || color != runColor) {
            flush();
            run.append(q0);
            runColor = color;
        }
        const QPointF d = q1 - run.last();
        if (!endClipped && d.x() * d.x() + d.y() * d.y() < 0.25) {
            pending = q1; // closer than half a pixel to the last drawn point
            hasPending = true;
        } else {
            run.append(q1);
            hasPending = false;
        }
        if (endClipped)
            flush();
        prevPx = nextPx;
        prevInside = nextInside;
    }
    flush();
}

MapPolylineRenderer::MapPolylineRenderer(MapMultiPoint *polyline)
    : MapMultiPointRenderer(polyline)
{
}

void MapPolylineRenderer::draw(QPainter &painter, const MapViewport &viewport)
{
    strokePoints(painter, viewport, false);
}

MapPolygonRenderer::MapPolygonRenderer(MapMultiPoint *polygon)
    : MapMultiPointRenderer(polygon)
{
}

void MapPolygonRenderer::draw(QPainter &painter, const MapViewport &viewport)
{
    const QList<MapPoint> &pts = cachedPoints();
    if (pts.size() < 3)
        return;
    if (fillColor().isValid() && fillColor().alpha() > 0) {
        QPolygonF poly;
        poly.reserve(pts.size());
        for (const MapPoint &p : pts)
            poly.append(viewport.toPixel(p));
        const double margin = lineWidth() + 2;
        poly = clipPolygon(poly, QRectF(-margin, -margin, viewport.size.width() + 2 * margin,
                                        viewport.size.height() + 2 * margin));
        if (poly.size() >= 3) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(fillColor(), alpha()));
            painter.drawPolygon(poly, Qt::WindingFill);
        }
    }
    strokePoints(painter, viewport, true);
}
