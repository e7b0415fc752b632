/*
 * Strokes lines and fills polygons from projected points, keeping work between frames. The line is
 * cut into runs; each frame skips runs outside the view, simplifies visible ones if needed, clips
 * their segments and gathers them into paths by colour. cachedPoints must come before loadRuns and
 * simplify, which read m_points directly. A polygon is filled from a clipped copy of its points,
 * then its outline takes the same route as a line.
 */
#include "MapOverlayRenderer.h"

#include "MapOverlay.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace {

// Consecutive segments simplified, culled and cached together.
constexpr qsizetype kRunSegments = 128;
// A path of one colour is stroked once it has this many elements: the rasteriser's time grows
// faster than the size of one path.
constexpr int kPathElements = 16;

// The cell of the pixel grid points merge in: one pixel, or half the line's width for wider
// lines (a detail under half the width does not show).
double gridFor(double lineWidth)
{
    return std::max(1.0, lineWidth / 2);
}

// Liang-Barsky: clips the segment a-b to `r`; false when nothing of it is inside (or a point is
// not finite).
bool clipSegment(QPointF &a, QPointF &b, const QRectF &r)
{
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
        return false;
    // t0 and t1 bound the part of the segment still inside. From (-10, 0) to (10, 0) with the
    // rectangle's x from 0 to 5, the left edge raises t0 to 0.5 and the right edge lowers t1 to
    // 0.75, leaving (0, 0) to (5, 0).
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // The segment is parallel to this edge, so it never crosses it: it lies wholly on one
        // side, and q tells which.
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
    // Both new ends are measured from the original start, which the next line overwrites.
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
    // Starting from the last point makes the closing edge the first one tested.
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

// Clips against the four edges in turn, each pass working on the previous result. A polygon wholly
// outside comes back empty.
QPolygonF clipPolygon(QPolygonF poly, const QRectF &r)
{
    // clipEdge asks for a crossing only when the two ends lie on different sides of the edge, so
    // with finite points the divisor is not 0.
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

// Multiplies the colour's own opacity: half of a half-transparent colour gives 0.25.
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

// Segments first .. first + count - 1 of the line; `points` holds their simplified points in
// pixels of the whole world at `scale`, `segments` for each kept segment the segment whose colour
// it takes (the last one it stands for).
struct MapMultiPointRenderer::Run
{
    qsizetype first = 0;
    qsizetype count = 0;
    MapRect bounds = MapRect::null();
    double scale = 0; // 0: not simplified
    QList<QPointF> points;
    QList<qsizetype> segments;
};

MapMultiPointRenderer::MapMultiPointRenderer(MapMultiPoint *overlay)
    : MapOverlayRenderer(overlay)
{
}

// Defined here, where Run is a complete type, since destroying m_runs needs its full definition.
MapMultiPointRenderer::~MapMultiPointRenderer() = default;

// Copies the shape's points once. If the overlay is not a MapMultiPoint, the flag stays unset and
// the next call tries again. The runs are dropped with the old points because they hold indexes
// into them.
const QList<MapPoint> &MapMultiPointRenderer::cachedPoints()
{
    if (!m_pointsLoaded) {
        if (auto *shape = qobject_cast<MapMultiPoint *>(overlay())) {
            m_points = shape->points();
            m_pointsLoaded = true;
            m_runs.clear();
        }
    }
    return m_points;
}

// A closed line has one more segment than an open one, from the last point to the first. With 300
// points it has 300 segments, in runs of 128, 128 and 44.
void MapMultiPointRenderer::loadRuns(bool closed)
{
    m_runs.clear();
    m_runsClosed = closed;
    const qsizetype n = m_points.size();
    const qsizetype segments = closed ? n : n - 1;
    for (qsizetype first = 0; first < segments; first += kRunSegments) {
        Run run;
        run.first = first;
        run.count = std::min(kRunSegments, segments - first);
        double minX = qInf(), minY = qInf(), maxX = -qInf(), maxY = -qInf();
        // The upper bound is inclusive: count segments have count + 1 points, and neighbouring
        // runs share one. In a closed line the final index equals n and wraps to point 0.
        for (qsizetype i = first; i <= first + run.count; ++i) {
            const MapPoint &p = m_points[i < n ? i : i - n];
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                continue;
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // A run without a finite point keeps null bounds, which intersect nothing, so it is never
        // drawn.
        if (minX <= maxX)
            run.bounds = MapRect(minX, minY, maxX - minX, maxY - minY);
        m_runs.push_back(std::move(run));
    }
}

void MapMultiPointRenderer::simplify(Run &run, double scale)
{
    const qsizetype n = m_points.size();
    const double perCell = 1.0 / gridFor(lineWidth());
    auto pixel = [&](qsizetype i) {
        const MapPoint &p = m_points[i < n ? i : i - n];
        return QPointF(p.x * scale, p.y * scale);
    };
    // floor, unlike truncation, keeps the cells on either side of 0 apart. With cells of 2 pixels,
    // x = 4.5 and x = 5.9 both fall in cell 2.
    auto cellOf = [perCell](QPointF p) { return std::pair(std::floor(p.x() * perCell), std::floor(p.y() * perCell)); };
    run.points.clear();
    run.segments.clear();
    const QPointF start = pixel(run.first);
    auto keptCell = cellOf(start);
    run.points.append(start);
    const qsizetype last = run.first + run.count;
    for (qsizetype i = run.first + 1; i <= last; ++i) {
        const QPointF p = pixel(i);
        const auto cell = cellOf(p);
        // a point in the cell of the point kept last merges into the next one (the run's last
        // point is always kept, so runs meet)
        if (i < last && cell == keptCell)
            continue;
        run.points.append(p);
        // Segment i - 1 ends at point i. If point 1 shares the cell of point 0 and point 2 does
        // not, a run of three segments keeps points 0, 2 and 3 and segments 1 and 2, so segments
        // stays one shorter than points.
        run.segments.append(i - 1);
        keptCell = cell;
    }
    run.scale = scale;
    ++m_simplifications;
}

void MapMultiPointRenderer::strokePoints(QPainter &painter, const MapViewport &viewport, bool closed)
{
    const QList<MapPoint> &pts = cachedPoints();
    if (pts.size() < 2 || lineWidth() <= 0)
        return;
    if (m_runs.empty() || m_runsClosed != closed)
        loadRuns(closed);
    const double scale = viewport.scale;
    // Scale and line width together set the merging grid, so a change in either discards the
    // simplified points. Panning changes neither, and the cached world pixels only need a new
    // origin.
    if (scale != m_runScale || lineWidth() != m_runLineWidth) {
        for (Run &run : m_runs) {
            run.scale = 0;
            run.points = {};
            run.segments = {};
        }
        m_runScale = scale;
        m_runLineWidth = lineWidth();
    }

    // Clipped ends get round caps reaching half the line width. The margin puts them out of sight:
    // at width 4 it is 10 pixels and a cap reaches 2.
    const double margin = lineWidth() * 2 + 2;
    const QRectF clip(-margin, -margin, viewport.size.width() + 2 * margin, viewport.size.height() + 2 * margin);
    // The same margin in map points; the negative inset grows the rectangle.
    const MapRect visible = viewport.visibleRect().insetBy(-margin / scale, -margin / scale);
    // world pixel -> widget pixel
    const QPointF origin(viewport.center.x * scale - viewport.size.width() / 2,
                         viewport.center.y * scale - viewport.size.height() / 2);

    const QRgb defaultColor = strokeColor().rgba();
    // The colour list may be shorter than the line; segments past its end, or with an invalid
    // colour, take the stroke colour.
    auto colorOf = [&](qsizetype segment) {
        if (segment >= m_segmentColors.size())
            return defaultColor;
        const QColor &c = m_segmentColors.at(segment);
        return c.isValid() ? c.rgba() : defaultColor;
    };

    // one path per colour, in the order the colours first appear
    struct Stroke
    {
        QRgb color;
        QPainterPath path;
        // Where the path now ends. NaN equals no point, so the next segment is forced to begin
        // with a moveTo.
        QPointF end;
    };
    std::vector<Stroke> strokes;
    size_t current = 0;
    QPen pen;
    pen.setWidthF(lineWidth());
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setBrush(Qt::NoBrush);
    auto draw = [&](Stroke &stroke) {
        if (stroke.path.isEmpty())
            return;
        pen.setColor(withAlpha(QColor::fromRgba(stroke.color), alpha()));
        painter.setPen(pen);
        painter.drawPath(stroke.path);
        stroke.path.clear();
        stroke.end = QPointF(qQNaN(), qQNaN());
    };
    // Tries the colour used last before searching. A failed search leaves current at the old size,
    // which is the index of the entry then added. The returned reference holds only until the next
    // call, which may grow the vector.
    auto strokeFor = [&](QRgb color) -> Stroke & {
        if (current < strokes.size() && strokes[current].color == color)
            return strokes[current];
        for (current = 0; current < strokes.size(); ++current) {
            if (strokes[current].color == color)
                return strokes[current];
        }
        strokes.push_back({color, QPainterPath(), QPointF(qQNaN(), qQNaN())});
        return strokes.back();
    };

    for (Run &run : m_runs) {
        if (!run.bounds.intersects(visible))
            continue;
        // Simplification waits until a run is visible, so a zoom costs nothing for the runs out of
        // view.
        if (run.scale != scale)
            simplify(run, scale);
        // simplify keeps the run's first point in every case, so index 0 exists.
        QPointF prev = run.points.at(0) - origin;
        bool prevInside = clip.contains(prev);
        for (qsizetype j = 0; j < run.segments.size(); ++j) {
            const QPointF next = run.points.at(j + 1) - origin;
            const bool nextInside = clip.contains(next);
            QPointF a = prev, b = next;
            // Moved on before the clipping test, so a skipped segment still hands its end to the
            // next one.
            prev = next;
            // The rectangle is convex, so a segment with both ends inside needs no clipping. A NaN
            // end counts as outside and is rejected in clipSegment.
            const bool whole = prevInside && nextInside;
            prevInside = nextInside;
            if (!whole && !clipSegment(a, b, clip))
                continue;
            Stroke &stroke = strokeFor(colorOf(run.segments.at(j)));
            // A new subpath starts when the path does not already end here, as after a clipped gap
            // or when another colour was drawn in between.
            if (stroke.end != a)
                stroke.path.moveTo(a);
            stroke.path.lineTo(b);
            stroke.end = b;
            // Reached after one moveTo and 15 joined segments. Drawing resets the end, so the next
            // segment starts afresh at the same point and the round caps cover the seam.
            if (stroke.path.elementCount() >= kPathElements)
                draw(stroke);
        }
    }

    // Draws what is left in paths that stayed below the limit.
    for (Stroke &stroke : strokes)
        draw(stroke);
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
    // Fewer than three points draw nothing, not even an outline.
    if (pts.size() < 3)
        return;
    if (fillColor().isValid() && fillColor().alpha() > 0) {
        QPolygonF poly;
        poly.reserve(pts.size());
        for (const MapPoint &p : pts)
            poly.append(viewport.toPixel(p));
        const double margin = lineWidth() + 2;
        // Clipping keeps the coordinates given to the painter near the widget's size, however far
        // the map is zoomed in. The margin leaves the edges added by clipping outside the widget.
        poly = clipPolygon(poly, QRectF(-margin, -margin, viewport.size.width() + 2 * margin,
                                        viewport.size.height() + 2 * margin));
        if (poly.size() >= 3) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(withAlpha(fillColor(), alpha()));
            painter.drawPolygon(poly, Qt::WindingFill);
        }
    }
    // Stroked after the fill so that the outline lies on top; true adds the closing segment.
    strokePoints(painter, viewport, true);
}
