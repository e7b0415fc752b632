#pragma once

#include <QList>
#include <QtGlobal>

class MapView;
class MapAnnotation;
class MapAnnotationView;
class MapOverlay;
class MapOverlayRenderer;
class MapUserLocation;
class QWidget;

// What a map asks and tells its delegate; every operation is optional. A delegate that is a
// QObject is followed with a guard (no call after it is destroyed); any other delegate must
// outlive the map or be cleared with setDelegate(nullptr). The map makes no call while it is
// being destroyed.
class MapViewDelegate
{
public:
    virtual ~MapViewDelegate() = default;

    // The view for an annotation: a new one or one from dequeueReusableAnnotationView(). None
    // gives the default view (the user-location dot, a pin for anything else, whose callout shows
    // the title).
    virtual MapAnnotationView *mapViewViewForAnnotation(MapView *mapView, MapAnnotation *annotation)
    {
        Q_UNUSED(mapView) Q_UNUSED(annotation) return nullptr;
    }
    // Views just made for annotations that came into sight.
    virtual void mapViewDidAddAnnotationViews(MapView *mapView, const QList<MapAnnotationView *> &views)
    {
        Q_UNUSED(mapView) Q_UNUSED(views)
    }
    // The renderer of an overlay, asked once when the overlay is added (or when a delegate is set
    // later); the map takes ownership. None leaves the overlay undrawn.
    virtual MapOverlayRenderer *mapViewRendererForOverlay(MapView *mapView, MapOverlay *overlay)
    {
        Q_UNUSED(mapView) Q_UNUSED(overlay) return nullptr;
    }

    virtual void mapViewRegionWillChangeAnimated(MapView *mapView, bool animated)
    {
        Q_UNUSED(mapView) Q_UNUSED(animated)
    }
    virtual void mapViewRegionDidChangeAnimated(MapView *mapView, bool animated)
    {
        Q_UNUSED(mapView) Q_UNUSED(animated)
    }

    virtual void mapViewDidSelectAnnotationView(MapView *mapView, MapAnnotationView *view)
    {
        Q_UNUSED(mapView) Q_UNUSED(view)
    }
    virtual void mapViewDidDeselectAnnotationView(MapView *mapView, MapAnnotationView *view)
    {
        Q_UNUSED(mapView) Q_UNUSED(view)
    }
    // A button among the callout's accessory views was clicked.
    virtual void mapViewAnnotationViewCalloutAccessoryControlTapped(MapView *mapView, MapAnnotationView *view,
                                                                    QWidget *control)
    {
        Q_UNUSED(mapView) Q_UNUSED(view) Q_UNUSED(control)
    }
    // The callout's body (title and subtitle) was tapped.
    virtual void mapViewDidTapCalloutOfAnnotationView(MapView *mapView, MapAnnotationView *view)
    {
        Q_UNUSED(mapView) Q_UNUSED(view)
    }

    virtual void mapViewDidUpdateUserLocation(MapView *mapView, MapUserLocation *userLocation)
    {
        Q_UNUSED(mapView) Q_UNUSED(userLocation)
    }
};
