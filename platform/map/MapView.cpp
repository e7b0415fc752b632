/*
 * Shows a map that can be panned and zoomed. A centre in map points and a zoom level form the
 * camera, and the viewport made from them places tiles, overlays, annotation views and the
 * callout. Most camera changes pass through applyCamera(), while a drag moves the centre itself. A
 * region or rectangle set before the widget has a size stays pending until a resize. Annotation
 * views are made near the visible area and pooled by reuse identifier. The delegate may call back
 * into the map at many points, so state is checked again after such calls.
 */
#include "MapView.h"

#include "AppSettings.h"
#include "MapAnnotation.h"
#include "MapAnnotationView.h"
#include "MapCalloutView.h"
#include "MapOverlay.h"
#include "MapTileLoader.h"
#include "MapUserLocationFeed.h"
#include "MapViewDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace {
constexpr double kTileSize = 256;
constexpr double kViewMarginPx = 64; // annotations this close to the edge get views already
// Bounds recursion through the delegate: one that moves the camera from its region callbacks is
// told about four nested levels, after which the camera still moves but without callbacks.
constexpr int kMaxNotifyDepth = 4;

MapView::Factory &factoryRef()
{
    // A function-local static exists from the first call on, so setFactory() works even during
    // static initialisation. While it is empty, create() builds a plain MapView.
    static MapView::Factory factory;
    return factory;
}

double clampZoom(double z)
{
    // std::clamp would let NaN through, so values that are not finite are caught before it.
    if (!std::isfinite(z))
        return MapView::MaximumZoomLevel;
    return std::clamp(z, MapView::MinimumZoomLevel, MapView::MaximumZoomLevel);
}

// Keeps a camera centre on the world square. Nothing wraps around, so panning stops at the world's
// edge.
MapPoint clampPoint(MapPoint p)
{
    return {std::clamp(p.x, 0.0, MapWorldSize), std::clamp(p.y, 0.0, MapWorldSize)};
}
} // namespace

MapView::MapView(QWidget *parent)
    : QWidget(parent), m_tiles(new MapTileLoader(this)), m_background(0xF2, 0xEF, 0xE9)
{
    // paintEvent() fills the whole widget, so Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setProperty("takesHorizontalDrags", true); // a drag pans the map, never a screen-wide back swipe
    const AppSettings &settings = AppSettings::instance();
    m_tiles->setUrlTemplate(settings.string(QStringLiteral("map/tileUrl")));
    m_tileSystem = CoordinateConverter::systemFromName(settings.string(QStringLiteral("map/tileCoordinateSystem"), QStringLiteral("gcj02")));
    m_maxTileZoom = std::clamp(settings.integer(QStringLiteral("map/maxTileZoom"), 19), 0, int(MaximumZoomLevel));
    connect(m_tiles, &MapTileLoader::tileReady, this, qOverload<>(&QWidget::update));

    m_callout = new MapCalloutView(this);
    connect(m_callout, &MapCalloutView::accessoryTapped, this, [this](QWidget *control) {
        MapAnnotationView *view = m_callout->annotationView();
        if (MapViewDelegate *d = delegate(); d && view)
            d->mapViewAnnotationViewCalloutAccessoryControlTapped(this, view, control);
    });
    connect(m_callout, &MapCalloutView::bodyTapped, this, [this] {
        MapAnnotationView *view = m_callout->annotationView();
        if (MapViewDelegate *d = delegate(); d && view)
            d->mapViewDidTapCalloutOfAnnotationView(this, view);
    });

    // The default region is pending from the start, so the first real size turns it into a zoom
    // unless the caller has set something else by then.
    const MapRegion initial = MapRegion::defaultRegion();
    m_center = MapProjection::pointForCoordinate(initial.center);
    m_hasPendingRegion = true;
    m_pendingRegion = initial;
}

MapView::~MapView()
{
    // From here on delegate() returns null and the layout methods return at once, so nothing that
    // happens during teardown calls out or makes views.
    m_destroying = true;
    m_delegate = nullptr;
    // Off the position feed while still a map: the last map's leave clears the fix, and that news
    // must not reach this half-destroyed view.
    if (m_showsUserLocation) {
        MapUserLocationFeed &feed = MapUserLocationFeed::instance();
        disconnect(&feed, nullptr, this, nullptr);
        feed.removeMap(this);
    }
    // Child annotations and overlays are deleted by the base class, after this class's members are
    // gone. Their destroyed signals must not run the handlers that use those members.
    for (MapAnnotation *a : std::as_const(m_annotations))
        if (a)
            disconnect(a, nullptr, this, nullptr);
    for (MapOverlay *o : std::as_const(m_overlays))
        if (o)
            disconnect(o, nullptr, this, nullptr);
    m_renderers.clear();
}

MapView *MapView::create(QWidget *parent)
{
    if (factoryRef())
        return factoryRef()(parent);
    return new MapView(parent);
}

void MapView::setFactory(Factory factory)
{
    factoryRef() = std::move(factory);
}

MapViewDelegate *MapView::delegate() const
{
    // For a delegate that is also a QObject, m_delegateObject becoming null tells that it was
    // deleted, although m_delegate still holds the old address. Any other delegate cannot be
    // watched, so its owner has to call setDelegate(nullptr) before it goes away.
    if (m_destroying || (m_delegateIsObject && !m_delegateObject))
        return nullptr;
    return m_delegate;
}

void MapView::setDelegate(MapViewDelegate *delegate)
{
    m_delegate = delegate;
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateIsObject = m_delegateObject != nullptr;
    if (!delegate)
        return;
    // Overlays added while there was no delegate have no renderer yet. Renderers that an earlier
    // delegate supplied are kept.
    for (MapOverlay *o : std::as_const(m_overlays))
        if (!m_renderers.count(o))
            askRenderer(o);
}

void MapView::setCoordinateSystem(MapCoordinateSystem system)
{
    if (m_system == system)
        return;
    m_system = system;
    // The feed's fix is in WGS-84, so the user's annotation has to be converted again for the new
    // system. Other annotations and overlays keep their coordinates, which are read as being in
    // the map's system.
    if (m_showsUserLocation)
        userFixChanged();
    update();
}

void MapView::setTileCoordinateSystem(MapCoordinateSystem system)
{
    m_tileSystem = system;
    update();
}

QString MapView::tileUrlTemplate() const
{
    return m_tiles->urlTemplate();
}

void MapView::setTileUrlTemplate(const QString &urlTemplate)
{
    m_tiles->setUrlTemplate(urlTemplate);
    update();
}

void MapView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

// ---------------------------------------------------------------- camera

double MapView::scale() const
{
    // At zoom 20 one map point is one pixel, and each level below halves that: zoom 17 gives
    // 0.125, so a view 400 pixels wide covers 3200 map points.
    return std::pow(2.0, m_zoom - 20.0);
}

MapViewport MapView::viewport() const
{
    MapViewport vp;
    vp.center = m_center;
    vp.scale = scale();
    vp.size = QSizeF(width(), height());
    return vp;
}

// Finds the zoom at which both sides fit: the smaller pixels-per-point ratio wins, and its base-2
// logarithm is added to 20. A box of 4000 by 1000 points in 400 by 400 pixels gives min(0.1, 0.4)
// = 0.1, so the zoom is 20 - 3.32 = 16.68 before clamping.
double MapView::zoomToFit(double widthPoints, double heightPoints, QSizeF area) const
{
    if (area.width() <= 0 || area.height() <= 0)
        return m_zoom;
    double s = std::numeric_limits<double>::infinity();
    if (widthPoints > 0)
        s = std::min(s, area.width() / widthPoints);
    if (heightPoints > 0)
        s = std::min(s, area.height() / heightPoints);
    // Neither side is positive, as for a single point, so nothing limits the zoom.
    if (!std::isfinite(s))
        return MaximumZoomLevel;
    return clampZoom(20.0 + std::log2(s));
}

// The zoom at which the region, centred on its centre coordinate, just fits the view.
double MapView::zoomForRegion(const MapRegion &region) const
{
    const MapPoint c = MapProjection::pointForCoordinate(region.center);
    const MapRect r = MapProjection::rectForRegion(region);
    // Mercator stretches the half nearer the pole, so the centre coordinate is not the middle of
    // the rectangle. Twice the longer half keeps both edges in view when that coordinate sits at
    // the view's centre.
    const double halfH = std::max(c.y - r.minY(), r.maxY() - c.y);
    return zoomToFit(r.size.width, 2 * halfH, QSizeF(width(), height()));
}

MapRect MapView::visibleRectFor(MapPoint center, double zoom) const
{
    MapViewport vp;
    vp.center = center;
    vp.scale = std::pow(2.0, zoom - 20.0);
    vp.size = QSizeF(width(), height());
    return vp.visibleRect();
}

MapRegion MapView::regionFor(MapPoint center, double zoom) const
{
    const MapRect r = visibleRectFor(center, zoom);
    const MapCoordinate c = MapProjection::coordinateForPoint(center);
    // At a low zoom the view can reach past the world's top and bottom, so both edges are clamped
    // before they are converted, and the longitude span is capped at the full circle.
    const MapCoordinate top = MapProjection::coordinateForPoint(MapPoint(r.midX(), std::max(0.0, r.minY())));
    const MapCoordinate bottom = MapProjection::coordinateForPoint(MapPoint(r.midX(), std::min(MapWorldSize, r.maxY())));
    const double lonSpan = std::min(360.0, r.size.width / MapWorldSize * 360.0);
    return {c, CoordinateSpan(std::clamp(top.latitude - bottom.latitude, 0.0, 180.0), lonSpan)};
}

MapRegion MapView::region() const
{
    // Before the first size the zoom does not fit what was asked for, so the pending value is
    // handed back instead of the camera's.
    if (m_hasPendingRegion)
        return m_pendingRegion;
    if (m_hasPendingRect)
        return MapProjection::regionForRect(m_pendingRect);
    return regionFor(m_center, m_zoom);
}

MapCoordinate MapView::centerCoordinate() const
{
    if (m_hasPendingRegion)
        return m_pendingRegion.center;
    // A pending rectangle needs no case of its own, because setVisibleMapRect() has already moved
    // m_center to its centre.
    return MapProjection::coordinateForPoint(m_center);
}

MapRect MapView::visibleMapRect() const
{
    if (m_hasPendingRect)
        return m_pendingRect;
    if (m_hasPendingRegion)
        return MapProjection::rectForRegion(m_pendingRegion);
    return visibleRectFor(m_center, m_zoom);
}

MapRegion MapView::regionThatFits(const MapRegion &region) const
{
    if (!region.isValid() || !hasSize())
        return region;
    // The same centre and zoom as in setRegion(), so a caller learns the resulting region without
    // moving the camera.
    return regionFor(MapProjection::pointForCoordinate(region.center), zoomForRegion(region));
}

void MapView::cameraForRect(const MapRect &rect, const QMarginsF &padding, MapPoint &center, double &zoom) const
{
    const QSizeF area(width() - padding.left() - padding.right(), height() - padding.top() - padding.bottom());
    // Padding that leaves no room is ignored for the zoom and the whole view is used; it still
    // shifts the centre below.
    zoom = zoomToFit(rect.size.width, rect.size.height, area.isValid() && !area.isEmpty() ? area : QSizeF(width(), height()));
    const double s = std::pow(2.0, zoom - 20.0);
    // the rectangle's centre sits at the centre of the padded area
    const double dx = (padding.left() - padding.right()) / 2 / s;
    const double dy = (padding.top() - padding.bottom()) / 2 / s;
    // With 100 pixels of padding on the left, none on the right and a scale of 0.5, the centre
    // moves 100 / 2 / 0.5 = 100 map points left, so the rectangle appears 50 pixels right of the
    // view's middle.
    center = clampPoint(MapPoint(rect.midX() - dx, rect.midY() - dy));
}

MapRect MapView::mapRectThatFits(const MapRect &rect, const QMarginsF &edgePadding) const
{
    if (rect.isNull() || !hasSize())
        return rect;
    MapPoint c;
    double z;
    cameraForRect(rect, edgePadding, c, z);
    return visibleRectFor(c, z);
}

// Clamps and stores a new camera between the two delegate calls; the second comes after the
// annotations are laid out. The camera jumps at once, and the animated flag is merely passed on to
// the delegate.
void MapView::applyCamera(MapPoint center, double zoom, bool animated, bool notify)
{
    center = clampPoint(center);
    zoom = clampZoom(zoom);
    // Replacing a pending region or rectangle counts as a move even when centre and zoom stay
    // equal, since region() then reports something else.
    const bool moved = !(center == m_center) || zoom != m_zoom || m_hasPendingRegion || m_hasPendingRect;
    m_hasPendingRegion = false;
    m_hasPendingRect = false;
    if (!moved)
        return;
    notify = notify && m_notifyDepth < kMaxNotifyDepth;
    ++m_notifyDepth;
    if (MapViewDelegate *d = notify ? delegate() : nullptr)
        d->mapViewRegionWillChangeAnimated(this, animated);
    // Stored after the first callback, so a camera the delegate sets inside that callback is
    // overwritten by this one.
    m_center = center;
    m_zoom = zoom;
    update();
    layoutAnnotations();
    // The delegate is looked up again, as the first callback may have replaced or deleted it.
    if (MapViewDelegate *d = notify ? delegate() : nullptr)
        d->mapViewRegionDidChangeAnimated(this, animated);
    --m_notifyDepth;
}

void MapView::setRegion(const MapRegion &region, bool animated)
{
    if (!region.isValid()) {
        qWarning("map: invalid region ignored (%f, %f; %f x %f)", region.center.latitude, region.center.longitude,
                 region.span.latitudeDelta, region.span.longitudeDelta);
        return;
    }
    const MapPoint c = MapProjection::pointForCoordinate(region.center);
    if (!hasSize()) {
        // With both flags cleared beforehand, applyCamera() tells the delegate only if the centre
        // itself changes.
        m_hasPendingRect = false;
        m_hasPendingRegion = false;
        const MapRegion pending = region;
        applyCamera(c, m_zoom, animated);
        // Set after applyCamera(), which clears the pending flags; resizeEvent() works out the
        // zoom later.
        m_hasPendingRegion = true;
        m_pendingRegion = pending;
        return;
    }
    applyCamera(c, zoomForRegion(region), animated);
}

void MapView::setCenterCoordinate(MapCoordinate center, bool animated)
{
    if (!center.isValid()) {
        qWarning("map: invalid centre ignored");
        return;
    }
    // The pending region keeps its span and gets a new centre. Going straight to applyCamera()
    // would lose the span, and with it the zoom to be fitted.
    if (m_hasPendingRegion) {
        MapRegion r = m_pendingRegion;
        r.center = center;
        MapView::setRegion(r, animated);
        return;
    }
    applyCamera(MapProjection::pointForCoordinate(center), m_zoom, animated);
}

void MapView::setVisibleMapRect(const MapRect &rect, bool animated)
{
    setVisibleMapRect(rect, QMarginsF(), animated);
}

void MapView::setVisibleMapRect(const MapRect &rect, const QMarginsF &edgePadding, bool animated)
{
    if (rect.isNull() || !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height)) {
        qWarning("map: null map rectangle ignored");
        return;
    }
    if (!hasSize()) {
        m_hasPendingRegion = false;
        applyCamera(rect.center(), m_zoom, animated);
        // The padding is in pixels, so it is kept with the rectangle until the view's size is
        // known; the centre used meanwhile leaves it out. As in setRegion(), the flag is set after
        // applyCamera() has cleared it.
        m_hasPendingRect = true;
        m_pendingRect = rect;
        m_pendingPadding = edgePadding;
        return;
    }
    MapPoint c;
    double z;
    cameraForRect(rect, edgePadding, c, z);
    applyCamera(c, z, animated);
}

void MapView::setZoomLevel(double zoom, bool animated)
{
    applyCamera(m_center, zoom, animated);
}

void MapView::showAnnotations(const QList<MapAnnotation *> &annotations, bool animated)
{
    MapRect r = MapRect::null();
    for (MapAnnotation *a : annotations)
        if (a && a->coordinate().isValid())
            r = r.united(MapProjection::pointForCoordinate(a->coordinate()));
    if (r.isNull())
        return;
    // A single annotation, or several close together, would otherwise be shown at the closest
    // zoom. Each side is therefore widened to at least 1000 metres, measured at the group's
    // latitude.
    const double minSide = 1000 * MapProjection::pointsPerMeterAtLatitude(MapProjection::coordinateForPoint(r.center()).latitude);
    // A negative inset grows the rectangle on both sides, so each gets half of what is lacking: a
    // width of 400 with a minimum of 1000 grows by 300 left and right.
    if (r.size.width < minSide || r.size.height < minSide)
        r = r.insetBy(-std::max(0.0, (minSide - r.size.width) / 2), -std::max(0.0, (minSide - r.size.height) / 2));
    setVisibleMapRect(r, QMarginsF(30, 30, 30, 30), animated);
}

void MapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!hasSize())
        return;
    // The first real size resolves what is pending into a zoom, without telling the delegate.
    // Later resizes keep centre and zoom and show more or less of the map.
    if (m_hasPendingRegion) {
        const MapRegion r = m_pendingRegion;
        applyCamera(MapProjection::pointForCoordinate(r.center), zoomForRegion(r), false, false);
    } else if (m_hasPendingRect) {
        MapPoint c;
        double z;
        cameraForRect(m_pendingRect, m_pendingPadding, c, z);
        applyCamera(c, z, false, false);
    }
    // Needed even when nothing was pending, because a new size changes which annotations are in
    // reach and where they lie.
    layoutAnnotations();
}

// ---------------------------------------------------------------- conversions

QPointF MapView::convertCoordinateToPoint(MapCoordinate coordinate, const QWidget *toView) const
{
    const QPointF p = viewport().toPixel(MapProjection::pointForCoordinate(coordinate));
    if (!toView || toView == this)
        return p;
    return toView->mapFromGlobal(mapToGlobal(p));
}

MapCoordinate MapView::convertPointToCoordinate(QPointF point, const QWidget *fromView) const
{
    if (fromView && fromView != this)
        point = mapFromGlobal(fromView->mapToGlobal(point));
    return MapProjection::coordinateForPoint(viewport().toMapPoint(point));
}

QRectF MapView::convertRegionToRect(const MapRegion &region, const QWidget *toView) const
{
    const MapRect r = MapProjection::rectForRegion(region);
    const MapViewport vp = viewport();
    QRectF px(vp.toPixel(r.origin), vp.toPixel(MapPoint(r.maxX(), r.maxY())));
    // Just the corner is carried over to the other widget; the size in pixels stays as it is.
    if (toView && toView != this)
        px.moveTopLeft(toView->mapFromGlobal(mapToGlobal(px.topLeft())));
    return px;
}

MapRegion MapView::convertRectToRegion(const QRectF &rect, const QWidget *fromView) const
{
    QRectF r = rect;
    if (fromView && fromView != this)
        r.moveTopLeft(mapFromGlobal(fromView->mapToGlobal(r.topLeft())));
    const MapViewport vp = viewport();
    const MapPoint a = vp.toMapPoint(r.topLeft());
    const MapPoint b = vp.toMapPoint(r.bottomRight());
    return MapProjection::regionForRect(MapRect(a.x, a.y, b.x - a.x, b.y - a.y));
}

// ---------------------------------------------------------------- annotations

void MapView::addAnnotation(MapAnnotation *annotation)
{
    if (!annotation || m_annotations.contains(annotation))
        return;
    // An annotation without a parent becomes the map's child and is deleted with it; one that has
    // a parent stays with its owner. Removing it from the map later does not undo this.
    if (!annotation->parent())
        annotation->setParent(this);
    m_annotations.append(annotation);
    connect(annotation, &MapAnnotation::coordinateChanged, this, [this, annotation] { annotationMoved(annotation); });
    connect(annotation, &MapAnnotation::textChanged, this, [this, annotation] {
        if (m_callout->annotationView() && m_callout->annotationView()->annotation() == annotation) {
            m_callout->refreshTexts();
            positionCallout();
        }
    });
    connect(annotation, &QObject::destroyed, this, [this, annotation] { forgetAnnotation(annotation); });
    // Inside a batch the annotation is merely registered. addAnnotations() lays everything out
    // once at the end, so the delegate hears of the new views together and not one by one.
    if (m_batchDepth == 0)
        annotationMoved(annotation);
}

void MapView::addAnnotations(const QList<MapAnnotation *> &annotations)
{
    ++m_batchDepth;
    for (MapAnnotation *a : annotations)
        addAnnotation(a);
    --m_batchDepth;
    layoutAnnotations();
}

void MapView::removeAnnotation(MapAnnotation *annotation)
{
    // The user's own annotation leaves through setShowsUserLocation(false), which also ends the
    // position updates.
    if (!annotation || annotation == m_userLocation || !m_annotations.contains(annotation))
        return;
    // Deselected while it is still in the list and has its view, so the delegate hears of it with
    // that view.
    if (m_selected == annotation)
        MapView::deselectAnnotation(annotation, false);
    if (!m_annotations.removeOne(annotation))
        return; // the delegate removed it meanwhile
    // From here on, changes to the annotation or its deletion no longer concern this map.
    disconnect(annotation, nullptr, this, nullptr);
    if (MapAnnotationView *view = m_views.value(annotation))
        enqueue(annotation, view);
    m_views.remove(annotation);
}

void MapView::removeAnnotations(const QList<MapAnnotation *> &annotations)
{
    const QList<MapAnnotation *> copy = annotations; // callers pass annotations() itself
    for (MapAnnotation *a : copy)
        removeAnnotation(a);
}

// Runs while the annotation is being destroyed, so its address serves as a key and for comparison,
// and nothing is read through it.
void MapView::forgetAnnotation(MapAnnotation *annotation)
{
    m_annotations.removeOne(annotation);
    if (m_selected == annotation) {
        m_selected = nullptr;
        m_callout->release();
    }
    if (annotation == m_userLocation) {
        m_userLocation = nullptr;
        m_showsUserLocation = false;
    }
    if (MapAnnotationView *view = m_views.take(annotation)) {
        view->setSelected(false, false);
        enqueue(annotation, view);
    }
}

QList<MapAnnotation *> MapView::annotationsInMapRect(const MapRect &rect) const
{
    QList<MapAnnotation *> out;
    for (MapAnnotation *a : m_annotations)
        if (a && rect.contains(MapProjection::pointForCoordinate(a->coordinate())))
            out.append(a);
    return out;
}

MapAnnotationView *MapView::viewForAnnotation(MapAnnotation *annotation) const
{
    return m_views.value(annotation);
}

MapAnnotationView *MapView::dequeueReusableAnnotationView(const QString &identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end())
        return nullptr;
    // Takes the view pooled last and drops entries whose view was deleted while it lay in the
    // pool. The view returned is out of the pool, so whoever asked for it has to use it.
    while (!it->isEmpty()) {
        QPointer<MapAnnotationView> view = it->takeLast();
        if (view)
            return view;
    }
    return nullptr;
}

MapRect MapView::wantedRect() const
{
    // While a region or rectangle is pending the zoom is not the one that will be shown, so no
    // area is wanted yet.
    if (!hasSize() || m_hasPendingRegion || m_hasPendingRect)
        return MapRect::null();
    // The pixel margin in map points: at a scale of 0.125 the area grows by 64 / 0.125 = 512
    // points on each side, so views appear before their annotation reaches the edge.
    const double margin = kViewMarginPx / scale();
    return visibleRectFor(m_center, m_zoom).insetBy(-margin, -margin);
}

// Makes, places and pools views until they match the wanted area. The delegate runs inside and may
// change the map; a nested call then merely asks for another round. There are at most four rounds,
// so a delegate that changes something each time cannot hold the loop forever.
void MapView::layoutAnnotations()
{
    if (m_destroying || m_batchDepth > 0)
        return;
    if (m_inLayout) {
        m_layoutAgain = true;
        return;
    }
    m_inLayout = true;
    int rounds = 0;
    do {
        m_layoutAgain = false;
        const MapRect wanted = wantedRect();
        QList<MapAnnotationView *> added;
        // Making a view asks the delegate, which may add or remove annotations. The loop therefore
        // walks a copy and checks that each entry is still on the map.
        const QList<MapAnnotation *> snapshot = m_annotations;
        for (MapAnnotation *a : snapshot)
            if (m_annotations.contains(a))
                syncAnnotation(a, wanted, added);
        // Still inside the guarded part, so changes the delegate makes here lead to another round.
        if (MapViewDelegate *d = added.isEmpty() ? nullptr : delegate())
            d->mapViewDidAddAnnotationViews(this, added);
    } while (m_layoutAgain && ++rounds < 4);
    m_inLayout = false;
    positionCallout();
}

// The short path for one annotation: it alone is brought up to date. If a layout is already
// running, that one goes round again instead; if something asked for a layout meanwhile, a full
// one follows.
void MapView::annotationMoved(MapAnnotation *annotation)
{
    if (m_destroying || m_batchDepth > 0 || !m_annotations.contains(annotation))
        return;
    if (m_inLayout) {
        m_layoutAgain = true;
        return;
    }
    m_inLayout = true;
    QList<MapAnnotationView *> added;
    syncAnnotation(annotation, wantedRect(), added);
    m_inLayout = false;
    if (MapViewDelegate *d = added.isEmpty() ? nullptr : delegate())
        d->mapViewDidAddAnnotationViews(this, added);
    if (m_layoutAgain)
        layoutAnnotations();
    else
        positionCallout();
}

// Decides whether the annotation needs a view, then makes, pools or places it. The selected
// annotation keeps its view outside the wanted area, so its callout survives panning. A user
// location without a fix and a map without a size override that and show nothing. New views are
// added to the list, which the caller reports to the delegate.
void MapView::syncAnnotation(MapAnnotation *a, const MapRect &wanted, QList<MapAnnotationView *> &added)
{
    bool show = a == m_selected || wanted.contains(MapProjection::pointForCoordinate(a->coordinate()));
    if (a == m_userLocation && !m_userLocation->hasFix())
        show = false;
    if (!hasSize())
        show = false;
    MapAnnotationView *view = m_views.value(a);
    if (show && !view) {
        view = makeView(a);
        if (view)
            added.append(view);
    } else if (!show && view) {
        enqueue(a, view);
        view = nullptr;
    }
    if (view)
        positionView(view);
}

// Asks the delegate for a view first; on null the map takes one of its own from the pool or
// creates it. The view is then bound to the annotation, registered and shown, but not yet placed,
// which is left to syncAnnotation().
MapAnnotationView *MapView::makeView(MapAnnotation *annotation)
{
    MapAnnotationView *view = nullptr;
    if (MapViewDelegate *d = delegate())
        view = d->mapViewViewForAnnotation(this, annotation);
    if (!m_annotations.contains(annotation)) { // removed by the delegate
        // With an identifier the view can serve a later annotation, so the map takes it as a child
        // and pools it; otherwise nobody could ask for it again.
        if (view && !view->reuseIdentifier().isEmpty()) {
            view->setParent(this);
            view->hide();
            m_pool[view->reuseIdentifier()].append(view);
        } else {
            delete view;
        }
        return nullptr;
    }
    if (!view) {
        if (annotation == m_userLocation) {
            view = dequeueReusableAnnotationView(QStringLiteral("MapUserLocation"));
            if (!view)
                view = new MapUserLocationView(annotation, this);
        } else {
            view = dequeueReusableAnnotationView(QStringLiteral("MapPinAnnotation"));
            if (!view) {
                // The map's own pin shows the annotation's title in its callout when selected.
                view = new MapPinAnnotationView(annotation, QStringLiteral("MapPinAnnotation"), this);
                view->setCanShowCallout(true);
            }
        }
    }
    // a view still showing another annotation is taken from it
    for (auto it = m_views.begin(); it != m_views.end(); ++it) {
        // Otherwise, pooling the other annotation's view later would hide this one's. A view is
        // registered for one annotation at most, so the search ends at the first match.
        if (it.value() == view && it.key() != annotation) {
            m_views.erase(it);
            break;
        }
    }
    if (view->parentWidget() != this)
        view->setParent(this);
    if (view->annotation() != annotation)
        view->setAnnotation(annotation);
    // A reused view comes through here again; a second connection would position it twice for each
    // change.
    connect(view, &MapAnnotationView::layoutChanged, this, &MapView::viewLayoutChanged, Qt::UniqueConnection);
    view->setSelected(annotation == m_selected, false);
    m_views.insert(annotation, view);
    view->show();
    if (annotation == m_selected)
        view->raise();
    // A view that has just been added or raised lies on top, so the callout is brought back above
    // it.
    m_callout->raise();
    return view;
}

// Takes a view off the map and either pools it or deletes it. Its entry goes first, so
// viewLayoutChanged() ignores signals the view sends while it is being reset.
void MapView::enqueue(MapAnnotation *annotation, MapAnnotationView *view)
{
    m_views.remove(annotation);
    if (!view)
        return;
    // The callout must let go before the view is reset and perhaps given to another annotation.
    if (m_callout->annotationView() == view)
        m_callout->release();
    view->hide();
    view->setSelected(false, false);
    view->prepareForReuse();
    if (view->reuseIdentifier().isEmpty()) {
        // Deleted later from the event loop, because callers further up may still hold the
        // pointer.
        view->deleteLater();
        return;
    }
    auto &pool = m_pool[view->reuseIdentifier()];
    // If it were in the pool twice, one view could be handed to two annotations.
    if (!pool.contains(view))
        pool.append(view);
}

void MapView::viewLayoutChanged()
{
    auto *view = qobject_cast<MapAnnotationView *>(sender());
    // A pooled view can still send this signal, so just the view now registered for its annotation
    // is placed.
    if (view && view->annotation() && m_views.value(view->annotation()) == view)
        positionView(view);
}

void MapView::positionView(MapAnnotationView *view)
{
    MapAnnotation *a = view->annotation();
    if (!a)
        return;
    // The annotation's pixel plus the offset is the view's centre. A view of 30 by 40 at pixel
    // (200, 100) with an offset of (0, -20) is centred on (200, 80), so its corner goes to (185,
    // 60).
    const QPointF centre = viewport().toPixel(MapProjection::pointForCoordinate(a->coordinate())) + view->centerOffset();
    const QPointF topLeft = centre - QPointF(view->width() / 2.0, view->height() / 2.0);
    // keep far-off views inside the widget coordinate range
    const double limit = 1e6;
    view->move(QPoint(int(std::lround(std::clamp(topLeft.x(), -limit, limit))), int(std::lround(std::clamp(topLeft.y(), -limit, limit)))));
    if (m_callout->annotationView() == view)
        positionCallout();
}

// ---------------------------------------------------------------- selection and callout

QList<MapAnnotation *> MapView::selectedAnnotations() const
{
    if (!m_selected)
        return {};
    return {m_selected};
}

// Replaces the selection: the old annotation is deselected, the new one gets a view if it has
// none, and then its callout. The delegate is called between these steps, hence the repeated
// checks.
void MapView::selectAnnotation(MapAnnotation *annotation, bool animated)
{
    if (!annotation || !m_annotations.contains(annotation) || m_selected == annotation)
        return;
    if (m_selected)
        MapView::deselectAnnotation(m_selected, animated);
    // Deselecting told the delegate, which may have removed this annotation.
    if (!m_annotations.contains(annotation))
        return;
    // Set before syncAnnotation(), which makes a view outside the wanted area for the selected
    // annotation alone.
    m_selected = annotation;
    MapAnnotationView *view = m_views.value(annotation);
    if (!view) {
        QList<MapAnnotationView *> added;
        syncAnnotation(annotation, wantedRect(), added);
        view = m_views.value(annotation);
        if (MapViewDelegate *d = added.isEmpty() ? nullptr : delegate())
            d->mapViewDidAddAnnotationViews(this, added);
    }
    // The delegate may have changed the selection meanwhile, or there may be no view at all, as on
    // a map without a size.
    if (m_selected != annotation || !view)
        return;
    view->setSelected(true, animated);
    view->raise();
    showCallout(view);
    // Told last, when view and callout already show the selection, so the delegate may change it
    // again from here.
    if (MapViewDelegate *d = delegate())
        d->mapViewDidSelectAnnotationView(this, view);
}

void MapView::deselectAnnotation(MapAnnotation *annotation, bool animated)
{
    if (!annotation || m_selected != annotation)
        return;
    // Cleared before the delegate is called, so a nested call for the same annotation returns at
    // once and the layout no longer keeps its view off-screen.
    m_selected = nullptr;
    m_callout->release();
    MapAnnotationView *view = m_views.value(annotation);
    if (view) {
        view->setSelected(false, animated);
        if (MapViewDelegate *d = delegate())
            d->mapViewDidDeselectAnnotationView(this, view);
    }
    if (m_annotations.contains(annotation))
        annotationMoved(annotation); // off-screen views go back to the pool
}

void MapView::showCallout(MapAnnotationView *view)
{
    MapAnnotation *a = view->annotation();
    // Without a title there is no callout, but the annotation stays selected.
    if (!view->canShowCallout() || !a || a->title().isEmpty())
        return;
    m_callout->showFor(view);
    positionCallout();
}

void MapView::positionCallout()
{
    MapAnnotationView *view = m_callout->annotationView();
    // isVisibleTo() tells whether the callout would show once the map does, so it is also placed
    // while the map itself is still hidden.
    if (!view || !m_callout->isVisibleTo(this))
        return;
    // The callout's bottom middle is put on the view's top middle plus the offset. For a view at
    // (185, 60), 30 wide and without an offset, the anchor is (200, 60), and a callout of 120 by
    // 50 goes to (140, 10).
    const QPointF anchor = QPointF(view->x() + view->width() / 2.0, view->y()) + view->calloutOffset();
    m_callout->move(QPoint(int(std::lround(anchor.x() - m_callout->width() / 2.0)), int(std::lround(anchor.y() - m_callout->height()))));
    m_callout->raise();
}

void MapView::handleTap(QPointF position)
{
    MapAnnotationView *hit = nullptr;
    // childAt() returns the innermost widget, which may be a child of the annotation view, so the
    // parents are climbed until such a view or the map is reached.
    for (QWidget *w = childAt(position.toPoint()); w && w != this; w = w->parentWidget()) {
        if (auto *v = qobject_cast<MapAnnotationView *>(w)) {
            hit = v;
            break;
        }
    }
    MapAnnotation *a = hit ? hit->annotation() : nullptr;
    // A view that is not registered for its annotation counts as empty map, and a tap there clears
    // the selection.
    if (a && m_views.value(a) == hit) {
        MapView::selectAnnotation(a, true);
        return;
    }
    if (m_selected)
        MapView::deselectAnnotation(m_selected, true);
}

// ---------------------------------------------------------------- overlays

void MapView::addOverlay(MapOverlay *overlay)
{
    if (!overlay || m_overlays.contains(overlay))
        return;
    if (!overlay->parent())
        overlay->setParent(this);
    m_overlays.append(overlay);
    connect(overlay, &QObject::destroyed, this, [this, overlay] { forgetOverlay(overlay); });
    askRenderer(overlay);
    update();
}

void MapView::addOverlays(const QList<MapOverlay *> &overlays)
{
    for (MapOverlay *o : overlays)
        addOverlay(o);
}

void MapView::removeOverlay(MapOverlay *overlay)
{
    if (!overlay || !m_overlays.removeOne(overlay))
        return;
    disconnect(overlay, nullptr, this, nullptr);
    // Deletes the renderer, so a pointer obtained from rendererForOverlay() is no longer valid
    // after this.
    m_renderers.erase(overlay);
    update();
}

void MapView::removeOverlays(const QList<MapOverlay *> &overlays)
{
    const QList<MapOverlay *> copy = overlays;
    for (MapOverlay *o : copy)
        removeOverlay(o);
}

void MapView::forgetOverlay(MapOverlay *overlay)
{
    m_overlays.removeOne(overlay);
    m_renderers.erase(overlay);
    update();
}

void MapView::askRenderer(MapOverlay *overlay)
{
    MapViewDelegate *d = delegate();
    if (!d)
        return;
    // The map takes ownership, so the delegate has to return a new renderer on each call. If it
    // removed the overlay during the call, the renderer is deleted at once, as no later removal
    // would free it.
    MapOverlayRenderer *renderer = d->mapViewRendererForOverlay(this, overlay);
    if (renderer && m_overlays.contains(overlay))
        m_renderers[overlay].reset(renderer);
    else
        delete renderer;
}

MapOverlayRenderer *MapView::rendererForOverlay(MapOverlay *overlay) const
{
    const auto it = m_renderers.find(overlay);
    return it == m_renderers.end() ? nullptr : it->second.get();
}

// ---------------------------------------------------------------- user location

void MapView::setShowsUserLocation(bool shows)
{
    if (shows == m_showsUserLocation)
        return;
    m_showsUserLocation = shows;
    MapUserLocationFeed &feed = MapUserLocationFeed::instance();
    if (shows) {
        // Made on first use and kept when the location is hidden, so showing it again reuses the
        // same object.
        if (!m_userLocation)
            m_userLocation = new MapUserLocation(this);
        m_userLocation->setUpdating(true);
        m_annotations.prepend(m_userLocation);
        connect(m_userLocation, &MapAnnotation::coordinateChanged, this, [this] { annotationMoved(m_userLocation); });
        connect(&feed, &MapUserLocationFeed::fixChanged, this, &MapView::userFixChanged);
        // A fix the feed already has, for instance because another map follows it, is shown at
        // once. The map joins the feed last, when the connection for new fixes is in place.
        if (feed.hasFix())
            userFixChanged();
        feed.addMap(this);
    } else {
        // If this was the last map, the feed clears its fix and signals that here.
        // m_showsUserLocation is already false, so userFixChanged() ignores it.
        feed.removeMap(this);
        disconnect(&feed, nullptr, this, nullptr);
        if (m_selected == m_userLocation)
            MapView::deselectAnnotation(m_userLocation, false);
        disconnect(m_userLocation, nullptr, this, nullptr);
        m_annotations.removeOne(m_userLocation);
        // Pooled here because removeAnnotation() refuses the user's location.
        if (MapAnnotationView *view = m_views.value(m_userLocation))
            enqueue(m_userLocation, view);
        m_userLocation->setUpdating(false);
    }
}

void MapView::userFixChanged()
{
    if (!m_userLocation || !m_showsUserLocation)
        return;
    const MapUserLocationFeed &feed = MapUserLocationFeed::instance();
    // The feed was cleared, so the annotation loses its fix as well; the delegate is told of new
    // fixes alone.
    if (!feed.hasFix()) {
        m_userLocation->clearFix();
        return;
    }
    m_userLocation->setFix(CoordinateConverter::convert(feed.lastFix(), MapCoordinateSystem::Wgs84, m_system));
    if (MapViewDelegate *d = delegate())
        d->mapViewDidUpdateUserLocation(this, m_userLocation);
}

bool MapView::isUserLocationVisible() const
{
    return m_showsUserLocation && m_userLocation && m_userLocation->hasFix() && hasSize()
        && visibleMapRect().contains(MapProjection::pointForCoordinate(m_userLocation->coordinate()));
}

// ---------------------------------------------------------------- painting and input

void MapView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    if (!hasSize())
        return;
    drawTiles(p);
    p.setRenderHint(QPainter::Antialiasing);
    const MapViewport vp = viewport();
    const MapRect visible = vp.visibleRect();
    // Overlays are drawn over the tiles in the order they were added. Annotation views and the
    // callout are child widgets, so they appear above both.
    for (MapOverlay *o : std::as_const(m_overlays)) {
        MapOverlayRenderer *r = rendererForOverlay(o);
        if (!r)
            continue;
        // A stroke reaches past the overlay's bounding rectangle. At a scale of 0.5, a width of 6
        // adds (6 + 2) / 0.5 = 16 map points on each side, so an overlay just outside the view
        // still shows its edge.
        const double margin = (r->lineWidth() + 2) / vp.scale;
        if (!o->boundingMapRect().insetBy(-margin, -margin).intersects(visible))
            continue;
        // Keeps pens, brushes and transforms of one renderer from reaching the next.
        p.save();
        r->draw(p, vp);
        p.restore();
    }
}

void MapView::drawTiles(QPainter &painter)
{
    if (!m_tiles->isEnabled())
        return;
    // Tiles exist for whole levels, so the nearest is drawn and scaled: at zoom 15.4, level 15
    // appears 2^0.4 = 1.32 times as large as at 15.0. Beyond the highest tile level that level is
    // enlarged further.
    const int tz = std::clamp(int(std::lround(m_zoom)), 0, m_maxTileZoom);
    const double tilesPerSide = std::pow(2.0, tz);
    const double tilePoints = MapWorldSize / tilesPerSide;
    // the tiles' datum differs from the map's: shift by the offset at the centre
    MapPoint centre = m_center;
    if (m_system != m_tileSystem) {
        const MapCoordinate c = CoordinateConverter::convert(MapProjection::coordinateForPoint(m_center), m_system, m_tileSystem);
        centre = MapProjection::pointForCoordinate(c);
    }
    MapViewport vp = viewport();
    // This copy alone gets the shifted centre; overlays and annotations keep the map's own. One
    // offset serves the whole view.
    vp.center = centre;
    const MapRect visible = vp.visibleRect();
    const int maxIndex = int(tilesPerSide) - 1;
    // Clamped to the grid, as the view may reach past the world: level 2 has four tiles a side, so
    // the indices stay within 0 to 3.
    const int x0 = std::clamp(int(std::floor(visible.minX() / tilePoints)), 0, maxIndex);
    const int x1 = std::clamp(int(std::floor(visible.maxX() / tilePoints)), 0, maxIndex);
    const int y0 = std::clamp(int(std::floor(visible.minY() / tilePoints)), 0, maxIndex);
    const int y1 = std::clamp(int(std::floor(visible.maxY() / tilePoints)), 0, maxIndex);
    QList<MapTileLoader::TileKey> wanted;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const MapTileLoader::TileKey key{tz, x, y};
            wanted.append(key);
            const QImage image = m_tiles->tile(key);
            // The background shows through until tileReady() brings another paint.
            if (image.isNull())
                continue;
            const QPointF a = vp.toPixel(MapPoint(x * tilePoints, y * tilePoints));
            const QPointF b = vp.toPixel(MapPoint((x + 1) * tilePoints, (y + 1) * tilePoints));
            // Rounded outwards, so neighbouring tiles overlap a little instead of leaving thin
            // gaps: a tile from 10.3 to 266.3 is drawn from 10 to 267.
            const QRectF target(QPointF(std::floor(a.x()), std::floor(a.y())), QPointF(std::ceil(b.x()), std::ceil(b.y())));
            painter.drawImage(target, image);
        }
    }
    // Called after the loop, when the list holds all visible tiles, so queued downloads for places
    // the map has since left are dropped.
    m_tiles->retainOnly(wanted);
}

void MapView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressPos = event->position();
    // Each move is measured from the centre at the press and not from the last event, so rounding
    // and clamping do not add up.
    m_pressCenter = m_center;
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent *event)
{
    // With scrolling off a press never becomes a drag, so its release still counts as a tap.
    if (!m_pressed || !m_scrollEnabled)
        return;
    const QPointF delta = event->position() - m_pressPos;
    if (!m_dragging) {
        // A small movement of the pointer still counts as a tap.
        if (delta.manhattanLength() < QApplication::startDragDistance())
            return;
        m_dragging = true;
        // Sent once, when the drag begins; the matching call follows when the button is released.
        if (MapViewDelegate *d = delegate())
            d->mapViewRegionWillChangeAnimated(this, false);
    }
    const double s = scale();
    // The map follows the pointer, so the centre moves the other way: 100 pixels to the right at a
    // scale of 0.5 move it 200 map points left.
    m_center = clampPoint(MapPoint(m_pressCenter.x - delta.x() / s, m_pressCenter.y - delta.y() / s));
    // A drag bypasses applyCamera(), so what is pending has to be dropped here, or region() would
    // go on reporting it.
    m_hasPendingRegion = m_hasPendingRect = false;
    update();
    layoutAnnotations();
}

void MapView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (m_dragging) {
        m_dragging = false;
        if (MapViewDelegate *d = delegate())
            d->mapViewRegionDidChangeAnimated(this, false);
        // A drag does not end in a tap, so the selection stays.
        return;
    }
    handleTap(event->position());
}

void MapView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_zoomEnabled || event->button() != Qt::LeftButton || !hasSize())
        return;
    const QPointF pos = event->position();
    const MapPoint anchor = viewport().toMapPoint(pos);
    const double zoom = clampZoom(m_zoom + 1);
    const double s = std::pow(2.0, zoom - 20.0);
    // The centre is chosen so that the clicked map point keeps its pixel. For a click 100 pixels
    // right of the middle and a new scale of 0.5, it lies 100 / 0.5 = 200 map points left of that
    // point.
    applyCamera(MapPoint(anchor.x - (pos.x() - width() / 2.0) / s, anchor.y - (pos.y() - height() / 2.0) / s), zoom, true);
}

void MapView::wheelEvent(QWheelEvent *event)
{
    if (!m_zoomEnabled || !hasSize()) {
        event->ignore();
        return;
    }
    // A usual wheel reports 120 per notch, and a notch changes the zoom by half a level, so two
    // notches double the scale. Finer devices give fractions of a step.
    const double steps = event->angleDelta().y() / 120.0;
    // A purely horizontal scroll does not change the zoom.
    if (steps == 0)
        return;
    const QPointF pos = event->position();
    const MapPoint anchor = viewport().toMapPoint(pos);
    const double zoom = clampZoom(m_zoom + steps * 0.5);
    const double s = std::pow(2.0, zoom - 20.0);
    // As for a double click, the map point under the pointer stays where it is.
    applyCamera(MapPoint(anchor.x - (pos.x() - width() / 2.0) / s, anchor.y - (pos.y() - height() / 2.0) / s), zoom, false);
    event->accept();
}
