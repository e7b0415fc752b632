#pragma once

#include "MapAnnotation.h"
#include "MapOverlay.h"
#include "MapOverlayRenderer.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>

class MapAnnotationView;
class MapView;
struct SegTrackPath;
struct VehiclePositionDetail;

// The dispatched vehicle's pin.
class CarAnnotation : public MapAnnotation
{
    Q_OBJECT
public:
    explicit CarAnnotation(MapCoordinate coordinate, QObject *parent = nullptr) : MapAnnotation(coordinate, {}, {}, parent) {}
};

// The user's point, where the vehicle is heading.
class AboardLocationAnnotation : public MapAnnotation
{
    Q_OBJECT
public:
    explicit AboardLocationAnnotation(MapCoordinate coordinate, QObject *parent = nullptr)
        : MapAnnotation(coordinate, {}, {}, parent)
    {
    }
};

// A line that grows one coordinate at a time (the live trail).
class CrumbPath : public MapMultiPoint
{
    Q_OBJECT
public:
    explicit CrumbPath(MapCoordinate first, QObject *parent = nullptr);

    // Appends `coordinate`; answers the map area the addition changed (the new segment's bounds).
    MapRect addCoordinate(MapCoordinate coordinate);
};

// Draws a crumb path from its current points at every paint.
class CrumbPathView : public MapOverlayRenderer
{
public:
    explicit CrumbPathView(CrumbPath *crumbs) : MapOverlayRenderer(crumbs) {}
    void draw(QPainter &painter, const MapViewport &viewport) override;
};

// The tracking map: a map view (made through MapView::create, filling its parent and showing the
// phone's position) with the vehicle pin, the user pin, the live trail and the track since
// dispatch. The object lives as long as its map.
class TaxiMapView : public QObject
{
    Q_OBJECT
public:
    static constexpr double lineWidth = 8;
    static constexpr int zoomRetryMsec = 1000;
    static constexpr double zoomMeters = 2000;
    static QColor lineColor(); // "FF00EA"

    explicit TaxiMapView(QWidget *parent);

    MapView *mapView() const { return m_map; }
    CarAnnotation *carAnnotation() const { return m_carAnnotation; }
    AboardLocationAnnotation *aboardAnnotation() const { return m_aboardAnnotation; }
    CrumbPath *crumbs() const { return m_crumbs; }
    // The map area last redrawn for the trail (null before the first growth).
    MapRect lastTrailRedraw() const { return m_lastTrailRedraw; }

    // Until the vehicle pin exists, tries again every second; then shows 2000 m by 2000 m around
    // the pin, animated. The retries end once the map has left the screen.
    void showUserLocation();
    // Moves the vehicle pin, centres the map on it and extends the live trail.
    void addVehiclePath(const VehiclePositionDetail &position);
    // Turns the pin view's picture to the position's heading.
    static void reloteVehicleViewPositon(MapAnnotationView *view, const VehiclePositionDetail &position);
    void addAboardLocationView(MapCoordinate coordinate);
    void removeAboardLocationView();
    void addTaxiView(MapCoordinate coordinate);
    void removeTaxiView();
    // Draws the points as one line and fits the map to it with 10 % margins; nothing for none.
    void addVehiclePathLine(const QList<SegTrackPath> &points);
    void removeAllView();

    // The renderer of one of the map's lines: the trail's own view for the trail, a plain line for
    // any other; both "FF00EA", 8 points. None for other overlays.
    MapOverlayRenderer *rendererForOverlay(MapOverlay *overlay) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void redrawTrail(const MapRect &changed);

    MapView *m_map = nullptr;
    QPointer<CarAnnotation> m_carAnnotation;
    QPointer<AboardLocationAnnotation> m_aboardAnnotation;
    QPointer<CrumbPath> m_crumbs;
    QList<QPointer<MapOverlay>> m_lines;
    MapRect m_lastTrailRedraw = MapRect::null();
    bool m_wasOnScreen = false;
};
