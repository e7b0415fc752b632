#pragma once

#include "PlatformTypes.h"

#include <QString>

class Button;
class Label;
class MapAnnotation;
class MapAnnotationView;
class MapView;
class PublicVehicleAnnotation;
class QObject;
class QWidget;

// What the public vehicle map and the one-vehicle map share: the pin and callout views, the
// opening of a pin's callout, the information panel and the navigation hand-off.
namespace PublicVehicleMapParts {

// A vehicle pin: a reused or new PublicVehicleAnnotationView ("vehicleAnnotation"); a callout: a
// PublicVehicleCalloutAnnotationView ("vehicleCallAnnotation") offset 90 upward; else nullptr
// (the map's default view).
MapAnnotationView *viewForAnnotation(MapView *mapView, MapAnnotation *annotation);
// A new callout annotation with the pin's coordinate, title, subtitle and vehicle, kept by the pin
// and added to the map.
void openCallout(MapView *mapView, PublicVehicleAnnotation *pin, QObject *owner);
// Removes and forgets the pin's callout annotation, if any.
void closeCallout(MapView *mapView, PublicVehicleAnnotation *pin);

struct InfoPanel
{
    Label *lpnoLabel = nullptr;
    Label *serviceTypeDesc = nullptr;
    Button *navigationButton = nullptr;
};
// Builds the panel into `panel`: pattern "bsk_location_navi2", the shadow strip above it, the
// plate (bold 17) and service text (13, any number of lines) in `textColor`, and "导  航" 60 x 74.
InfoPanel buildInfoPanel(QWidget *panel, const QColor &textColor);

// Hands the two GCJ-02 points, converted to WGS-84, to the turn-by-turn kit.
void navigate(const GeoCoordinate &fromGcj, const GeoCoordinate &toGcj, const QString &toName);

} // namespace PublicVehicleMapParts
