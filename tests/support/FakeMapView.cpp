/*
 * Notes what the app asks of the map, then passes each overridden call on to the real MapView, so
 * the map still behaves normally while the lists fill up. The simulate functions stand in for the
 * user; where they move the camera or deselect directly they name MapView:: explicitly, which goes
 * round the recording overrides and leaves the app's records alone. An Installation puts a factory
 * into MapView for as long as it lives and remembers the maps that factory made.
 */
#include "FakeMapView.h"

#include "MapAnnotation.h"
#include "MapAnnotationView.h"
#include "MapOverlay.h"
#include "MapUserLocationFeed.h"
#include "MapViewDelegate.h"

FakeMapView::FakeMapView(QWidget *parent)
    : MapView(parent)
{
    resize(320, 480);
}

FakeMapView::~FakeMapView() = default;

MapRegion FakeMapView::lastRequestedRegion() const
{
    // Searched from the newest call back, skipping other kinds: after region A, region B and a
    // centre call, the answer is B.
    for (auto it = cameraCalls.crbegin(); it != cameraCalls.crend(); ++it)
        if (it->kind == CameraCall::Region)
            return it->region;
    // The negative span marks the result as no real region, for when setRegion was not called
    // since the last clear.
    return MapRegion(MapCoordinate(), CoordinateSpan(-1, -1));
}

void FakeMapView::clearRecords()
{
    // Only the lists are emptied; annotations, overlays and the camera stay as they are.
    cameraCalls.clear();
    addedAnnotations.clear();
    addedTitles.clear();
    removedAnnotations.clear();
    addedOverlays.clear();
    removedOverlays.clear();
    selectCalls.clear();
    deselectCalls.clear();
    showsUserLocationCalls.clear();
}

void FakeMapView::simulateUserRegionChange(const MapRegion &region)
{
    if (!region.isValid())
        return;
    // Same path as a drag: the camera moves without a recorded call.
    MapView::setRegion(region, false);
}

bool FakeMapView::simulateTapAnnotation(MapAnnotation *annotation)
{
    if (!annotation || !annotations().contains(annotation))
        return false;
    // An annotation may have no view yet. Centring the map on it gives the map a reason to make
    // one, so the view is looked up a second time afterwards.
    MapAnnotationView *view = viewForAnnotation(annotation);
    if (!view) {
        MapView::setCenterCoordinate(annotation->coordinate(), false);
        view = viewForAnnotation(annotation);
    }
    if (!view)
        return false;
    // Views can overlap, so this one is put above its siblings before its centre is tapped.
    view->raise();
    handleTap(QRectF(view->geometry()).center());
    // Answers from the resulting selection, so an annotation that was already selected and stays
    // so also gives true.
    return selectedAnnotations().contains(annotation);
}

void FakeMapView::simulateTapEmptyMap()
{
    // a corner point where no view stands, else a deselect
    for (QPointF p : {QPointF(1, 1), QPointF(width() - 2, 1), QPointF(1, height() - 2), QPointF(width() - 2, height() - 2)}) {
        // At 320 x 480 the points tried are (1,1), (318,1), (1,478) and (318,478); the first one
        // not covered by a child widget is tapped.
        if (!childAt(p.toPoint())) {
            handleTap(p);
            return;
        }
    }
    const QList<MapAnnotation *> selected = selectedAnnotations();
    for (MapAnnotation *a : selected)
        MapView::deselectAnnotation(a, true);
}

void FakeMapView::simulateUserLocation(MapCoordinate wgs84)
{
    MapUserLocationFeed::instance().reportFix(wgs84);
}

FakeMapView::Installation::Installation()
{
    // The lambda keeps a pointer to this guard, which is why the guard cannot be copied and must
    // clear the factory before it goes. The maps are held weakly in made, so their parent or the
    // caller still owns them.
    MapView::setFactory([this](QWidget *parent) {
        auto *map = new FakeMapView(parent);
        made.append(map);
        return map;
    });
}

FakeMapView::Installation::~Installation()
{
    MapView::setFactory({});
}

// The reference points into cameraCalls and holds only until the list next changes. Callers
// therefore fill in their fields before calling MapView, which could lead to another recorded
// call.
FakeMapView::CameraCall &FakeMapView::record(CameraCall::Kind kind, bool animated)
{
    CameraCall call;
    call.kind = kind;
    call.animated = animated;
    cameraCalls.append(call);
    return cameraCalls.last();
}

void FakeMapView::setRegion(const MapRegion &region, bool animated)
{
    CameraCall &call = record(CameraCall::Region, animated);
    call.region = region;
    MapView::setRegion(region, animated);
}

void FakeMapView::setCenterCoordinate(MapCoordinate center, bool animated)
{
    CameraCall &call = record(CameraCall::Center, animated);
    call.center = center;
    MapView::setCenterCoordinate(center, animated);
}

void FakeMapView::setVisibleMapRect(const MapRect &rect, const QMarginsF &edgePadding, bool animated)
{
    CameraCall &call = record(CameraCall::VisibleMapRect, animated);
    call.rect = rect;
    call.padding = edgePadding;
    MapView::setVisibleMapRect(rect, edgePadding, animated);
}

void FakeMapView::setZoomLevel(double zoom, bool animated)
{
    CameraCall &call = record(CameraCall::ZoomLevel, animated);
    call.zoom = zoom;
    MapView::setZoomLevel(zoom, animated);
}

void FakeMapView::addAnnotation(MapAnnotation *annotation)
{
    addedAnnotations.append(annotation);
    // A null annotation is recorded but has no title, so addedTitles can be shorter than
    // addedAnnotations.
    if (annotation)
        addedTitles.append(annotation->title());
    MapView::addAnnotation(annotation);
}

void FakeMapView::removeAnnotation(MapAnnotation *annotation)
{
    removedAnnotations.append(annotation);
    MapView::removeAnnotation(annotation);
}

void FakeMapView::selectAnnotation(MapAnnotation *annotation, bool animated)
{
    selectCalls.append(annotation);
    MapView::selectAnnotation(annotation, animated);
}

void FakeMapView::deselectAnnotation(MapAnnotation *annotation, bool animated)
{
    deselectCalls.append(annotation);
    MapView::deselectAnnotation(annotation, animated);
}

void FakeMapView::addOverlay(MapOverlay *overlay)
{
    addedOverlays.append(overlay);
    MapView::addOverlay(overlay);
}

void FakeMapView::removeOverlay(MapOverlay *overlay)
{
    removedOverlays.append(overlay);
    MapView::removeOverlay(overlay);
}

void FakeMapView::setShowsUserLocation(bool shows)
{
    showsUserLocationCalls.append(shows);
    MapView::setShowsUserLocation(shows);
}
