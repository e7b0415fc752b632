#pragma once

#include "MapAnnotation.h"
#include "ImageView.h"
#include "MapView.h"
#include "Vehicle.h"

#include <QPointer>
#include <memory>

struct RealTrackObj;

// The marker of one vehicle on a map. Every move goes through setCoordinate(), which posts
// vehicle_annotation_moved with the marker as object; the marker's view follows it (re-centring
// the map). Positions are taken in the map's coordinate system as they come, unconverted.
class VehicleAnnotation : public MapAnnotation
{
    Q_OBJECT
public:
    // A marker of `mapView` at (0, 0), turned to 0.
    explicit VehicleAnnotation(MapView *mapView, QObject *parent = nullptr);

    void setCoordinate(MapCoordinate coordinate) override;
    // The projected point of the coordinate.
    MapPoint currentLocation() const { return MapView::mapPointForCoordinate(coordinate()); }

    VehiclePtr vehicle() const { return m_vehicle; }
    // Takes the record and moves the marker to its position. While the map shows a view for the
    // marker, the view then gets its picture (none without a position or a service contract; the
    // grey car while the session's current vehicle is offline), turns to the record's heading in
    // 0.3 s from the angle last shown, and an open callout follows the marker.
    void setVehicle(VehiclePtr vehicle);
    // A live-position record: its posSpeed and posDirection become its speed and direction first.
    void setVehicle(const std::shared_ptr<RealTrackObj> &vehicle);

    MapView *mapView() const { return m_mapView; }
    void setMapView(MapView *mapView) { m_mapView = mapView; }
    // The callout shown for this marker, or none (not owned).
    MapAnnotation *calloutAnnotation() const { return m_calloutAnnotation; }
    void setCalloutAnnotation(MapAnnotation *callout) { m_calloutAnnotation = callout; }
    // The angle (radians, clockwise) the marker's picture was last turned to.
    float lastDirection() const { return m_lastDirection; }

    // The angle of a heading in degrees: direction / 180 * π, turned into (-π, π] for headings
    // beyond 180° (270° gives -π/2).
    static float angleForDirection(float direction);
    // Turns a marker picture from `from` to `to` (radians) in 0.3 s, easing in and out; it keeps
    // the end angle.
    static void turnPicture(ImageView *picture, float from, float to);
    // The picture of a marker for `vehicle`: none without a position or a service contract, else
    // "bsk_common_map_car", or "bsk_common_map_car_disable" while the session's current vehicle is
    // offline. Empty for none.
    static QString imageNameForVehicle(const Vehicle &vehicle);

private:
    VehiclePtr m_vehicle;
    QPointer<MapView> m_mapView;
    QPointer<MapAnnotation> m_calloutAnnotation;
    float m_lastDirection = 0;
};

// The annotation of the callout card above a vehicle marker; it carries the marker's record.
// Moving it posts nothing.
class MYVehicleCalloutAnnotation : public MapAnnotation
{
    Q_OBJECT
public:
    explicit MYVehicleCalloutAnnotation(QObject *parent = nullptr);
    MYVehicleCalloutAnnotation(MapCoordinate coordinate, VehiclePtr vehicle, QObject *parent = nullptr);

    VehiclePtr vehicle() const { return m_vehicle; }
    void setVehicle(VehiclePtr vehicle) { m_vehicle = std::move(vehicle); }

private:
    VehiclePtr m_vehicle;
};
