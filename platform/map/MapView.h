#pragma once

#include "CoordinateConverter.h"
#include "MapGeometry.h"
#include "MapOverlayRenderer.h"

#include <QHash>
#include <QList>
#include <QMarginsF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <unordered_map>

class MapAnnotation;
class MapAnnotationView;
class MapCalloutView;
class MapOverlay;
class MapTileLoader;
class MapUserLocation;
class MapViewDelegate;

// The map widget: a Web-Mercator plane with pan (drag) and zoom (wheel, double click), tiles from
// the [map] tileUrl setting (a plain background without one), annotations drawn by reusable
// annotation views with callouts, overlays drawn by renderers, and the user-location dot.
//
// Coordinates given to and returned by the map are in its coordinateSystem() (GCJ-02 unless set);
// map points are the plain projection of those coordinates. Tiles are drawn in the
// tileCoordinateSystem() and shifted by the datum offset at the centre of the view. Camera changes
// are immediate; `animated` is passed on to the delegate. A region set while the widget has no
// size is applied once it gets one.
class MapView : public QWidget
{
    Q_OBJECT
public:
    using Factory = std::function<MapView *(QWidget *parent)>;

    explicit MapView(QWidget *parent = nullptr);
    ~MapView() override;

    // Screens make their maps here so tests can substitute a recording map.
    static MapView *create(QWidget *parent = nullptr);
    static void setFactory(Factory factory);

    MapViewDelegate *delegate() const;
    void setDelegate(MapViewDelegate *delegate);

    MapCoordinateSystem coordinateSystem() const { return m_system; }
    void setCoordinateSystem(MapCoordinateSystem system);
    MapCoordinateSystem tileCoordinateSystem() const { return m_tileSystem; }
    void setTileCoordinateSystem(MapCoordinateSystem system);
    QString tileUrlTemplate() const;
    void setTileUrlTemplate(const QString &urlTemplate);
    MapTileLoader *tileLoader() const { return m_tiles; }

    // ---- camera
    virtual MapRegion region() const;
    virtual void setRegion(const MapRegion &region, bool animated = false);
    virtual MapCoordinate centerCoordinate() const;
    virtual void setCenterCoordinate(MapCoordinate center, bool animated = false);
    virtual MapRect visibleMapRect() const;
    virtual void setVisibleMapRect(const MapRect &rect, bool animated = false);
    virtual void setVisibleMapRect(const MapRect &rect, const QMarginsF &edgePadding, bool animated = false);
    // 0 shows the world in 256 pixels; each level doubles the scale.
    double zoomLevel() const { return m_zoom; }
    virtual void setZoomLevel(double zoom, bool animated = false);
    // Shows every given annotation with a margin.
    void showAnnotations(const QList<MapAnnotation *> &annotations, bool animated = false);

    // The region the map would show for `region`: same centre, spans widened to the view's shape.
    MapRegion regionThatFits(const MapRegion &region) const;
    // The rectangle the map would show for `rect` inside the view less `edgePadding`.
    MapRect mapRectThatFits(const MapRect &rect, const QMarginsF &edgePadding = QMarginsF()) const;

    static constexpr double MinimumZoomLevel = 0;
    static constexpr double MaximumZoomLevel = 20;

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isZoomEnabled() const { return m_zoomEnabled; }
    void setZoomEnabled(bool enabled) { m_zoomEnabled = enabled; }
    // The map never rotates; kept for callers that switch rotation off.
    bool isRotateEnabled() const { return false; }
    void setRotateEnabled(bool) {}

    // ---- conversions (points in `view`'s coordinates, the map's own when none)
    QPointF convertCoordinateToPoint(MapCoordinate coordinate, const QWidget *toView = nullptr) const;
    MapCoordinate convertPointToCoordinate(QPointF point, const QWidget *fromView = nullptr) const;
    QRectF convertRegionToRect(const MapRegion &region, const QWidget *toView = nullptr) const;
    MapRegion convertRectToRegion(const QRectF &rect, const QWidget *fromView = nullptr) const;
    static MapPoint mapPointForCoordinate(MapCoordinate c) { return MapProjection::pointForCoordinate(c); }
    static MapCoordinate coordinateForMapPoint(MapPoint p) { return MapProjection::coordinateForPoint(p); }
    MapViewport viewport() const;

    // ---- annotations
    QList<MapAnnotation *> annotations() const { return m_annotations; }
    virtual void addAnnotation(MapAnnotation *annotation);
    void addAnnotations(const QList<MapAnnotation *> &annotations);
    // The user location is not removed this way (see setShowsUserLocation).
    virtual void removeAnnotation(MapAnnotation *annotation);
    void removeAnnotations(const QList<MapAnnotation *> &annotations);
    QList<MapAnnotation *> annotationsInMapRect(const MapRect &rect) const;
    // The view showing the annotation, or none while it is out of sight.
    MapAnnotationView *viewForAnnotation(MapAnnotation *annotation) const;
    // A pooled view with that identifier, ready to be given a new annotation, or none.
    MapAnnotationView *dequeueReusableAnnotationView(const QString &identifier);

    QList<MapAnnotation *> selectedAnnotations() const;
    virtual void selectAnnotation(MapAnnotation *annotation, bool animated = false);
    virtual void deselectAnnotation(MapAnnotation *annotation, bool animated = false);
    MapCalloutView *calloutView() const { return m_callout; }

    // ---- overlays
    QList<MapOverlay *> overlays() const { return m_overlays; }
    virtual void addOverlay(MapOverlay *overlay);
    void addOverlays(const QList<MapOverlay *> &overlays);
    virtual void removeOverlay(MapOverlay *overlay);
    void removeOverlays(const QList<MapOverlay *> &overlays);
    MapOverlayRenderer *rendererForOverlay(MapOverlay *overlay) const;

    // ---- user location (fed by MapUserLocationFeed)
    bool showsUserLocation() const { return m_showsUserLocation; }
    virtual void setShowsUserLocation(bool shows);
    MapUserLocation *userLocation() const { return m_userLocation; }
    bool isUserLocationVisible() const;

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

    // Moves the camera; with `notify` the delegate hears will/did-change (not when nothing moves).
    void applyCamera(MapPoint center, double zoom, bool animated, bool notify = true);
    // A tap at a point of the map: selects the annotation view there or deselects.
    void handleTap(QPointF position);

private slots:
    void viewLayoutChanged();

private:
    bool hasSize() const { return width() > 0 && height() > 0; }
    double scale() const;
    double zoomToFit(double widthPoints, double heightPoints, QSizeF area) const;
    double zoomForRegion(const MapRegion &region) const;
    void cameraForRect(const MapRect &rect, const QMarginsF &padding, MapPoint &center, double &zoom) const;
    MapRect visibleRectFor(MapPoint center, double zoom) const;
    MapRegion regionFor(MapPoint center, double zoom) const;
    void layoutAnnotations();
    void syncAnnotation(MapAnnotation *annotation, const MapRect &wanted, QList<MapAnnotationView *> &added);
    MapRect wantedRect() const;
    MapAnnotationView *makeView(MapAnnotation *annotation);
    void enqueue(MapAnnotation *annotation, MapAnnotationView *view);
    void positionView(MapAnnotationView *view);
    void positionCallout();
    void showCallout(MapAnnotationView *view);
    void annotationMoved(MapAnnotation *annotation);
    void forgetAnnotation(MapAnnotation *annotation);
    void forgetOverlay(MapOverlay *overlay);
    void askRenderer(MapOverlay *overlay);
    void userFixChanged();
    void drawTiles(QPainter &painter);

    MapViewDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateIsObject = false;
    bool m_destroying = false;

    MapCoordinateSystem m_system = MapCoordinateSystem::Gcj02;
    MapCoordinateSystem m_tileSystem = MapCoordinateSystem::Gcj02;
    MapTileLoader *m_tiles = nullptr;
    int m_maxTileZoom = 19;
    QColor m_background;

    MapPoint m_center;
    double m_zoom = 3;
    bool m_hasPendingRegion = false;
    MapRegion m_pendingRegion;
    bool m_hasPendingRect = false;
    MapRect m_pendingRect;
    QMarginsF m_pendingPadding;
    int m_notifyDepth = 0;

    QList<MapAnnotation *> m_annotations;
    QHash<MapAnnotation *, QPointer<MapAnnotationView>> m_views;
    QHash<QString, QList<QPointer<MapAnnotationView>>> m_pool;
    MapAnnotation *m_selected = nullptr;
    MapCalloutView *m_callout = nullptr;
    bool m_inLayout = false;
    bool m_layoutAgain = false;
    int m_batchDepth = 0;

    QList<MapOverlay *> m_overlays;
    std::unordered_map<MapOverlay *, std::unique_ptr<MapOverlayRenderer>> m_renderers;

    bool m_showsUserLocation = false;
    MapUserLocation *m_userLocation = nullptr;

    bool m_scrollEnabled = true;
    bool m_zoomEnabled = true;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressPos;
    MapPoint m_pressCenter;
};
