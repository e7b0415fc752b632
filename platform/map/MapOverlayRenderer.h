#pragma once

#include "MapGeometry.h"
#include "MapOverlay.h"

#include <QColor>
#include <QList>
#include <QPointer>

#include <vector>

class MapOverlay;
class MapMultiPoint;
class QPainter;

// The part of the map plane a paint covers: map point -> widget pixel.
struct MapViewport
{
    MapPoint center;        // map point at the widget's centre
    double scale = 1;       // pixels per map point
    QSizeF size;            // widget size in pixels

    QPointF toPixel(MapPoint p) const
    {
        return {(p.x - center.x) * scale + size.width() / 2, (p.y - center.y) * scale + size.height() / 2};
    }
    MapPoint toMapPoint(QPointF px) const
    {
        return {(px.x() - size.width() / 2) / scale + center.x, (px.y() - size.height() / 2) / scale + center.y};
    }
    MapRect visibleRect() const
    {
        return {center.x - size.width() / 2 / scale, center.y - size.height() / 2 / scale,
                size.width() / scale, size.height() / scale};
    }
};

// Draws one overlay. The map's delegate makes a renderer for each overlay; the map owns it.
class MapOverlayRenderer
{
public:
    explicit MapOverlayRenderer(MapOverlay *overlay);
    virtual ~MapOverlayRenderer();

    MapOverlay *overlay() const { return m_overlay; }

    QColor strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const QColor &c) { m_strokeColor = c; }
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor &c) { m_fillColor = c; }
    // Width in points; 0 draws no line.
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double w) { m_lineWidth = w; }
    double alpha() const { return m_alpha; }
    void setAlpha(double a) { m_alpha = a; }

    virtual void draw(QPainter &painter, const MapViewport &viewport) = 0;

private:
    QPointer<MapOverlay> m_overlay;
    QColor m_strokeColor;
    QColor m_fillColor;
    double m_lineWidth = 0;
    double m_alpha = 1;
};

// Stroke (and fill) of a polyline or polygon. Segment i runs from point i to point i + 1 (for a
// polygon the last segment closes the ring); a segment without its own colour uses strokeColor().
//
// Long lines are drawn in time: the points are grouped in runs of consecutive segments with their
// bounding rectangles; runs off the screen are skipped, and each run on it is simplified to the
// pixel grid of the zoom level (consecutive points in one cell of the grid merge; a cell is a
// pixel, or half the line's width for wider lines) once and kept until the zoom level changes, so
// panning reuses it. Segments of one colour are stroked together as one path.
class MapMultiPointRenderer : public MapOverlayRenderer
{
public:
    explicit MapMultiPointRenderer(MapMultiPoint *overlay);
    ~MapMultiPointRenderer() override;

    QList<QColor> segmentColors() const { return m_segmentColors; }
    void setSegmentColors(const QList<QColor> &colors) { m_segmentColors = colors; }

    // How many runs were simplified so far (for tests: panning reuses them, a new zoom rebuilds).
    int simplifications() const { return m_simplifications; }

protected:
    const QList<MapPoint> &cachedPoints();
    void strokePoints(QPainter &painter, const MapViewport &viewport, bool closed);

private:
    struct Run;
    void loadRuns(bool closed);
    void simplify(Run &run, double scale);

    QList<QColor> m_segmentColors;
    QList<MapPoint> m_points;
    bool m_pointsLoaded = false;
    std::vector<Run> m_runs;
    bool m_runsClosed = false;
    double m_runScale = 0; // the scale and line width the simplified runs belong to
    double m_runLineWidth = 0;
    int m_simplifications = 0;
};

class MapPolylineRenderer : public MapMultiPointRenderer
{
public:
    explicit MapPolylineRenderer(MapMultiPoint *polyline);
    void draw(QPainter &painter, const MapViewport &viewport) override;
};

class MapPolygonRenderer : public MapMultiPointRenderer
{
public:
    explicit MapPolygonRenderer(MapMultiPoint *polygon);
    void draw(QPainter &painter, const MapViewport &viewport) override;
};
