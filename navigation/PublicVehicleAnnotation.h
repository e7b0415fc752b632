#pragma once

#include "MapAnnotation.h"
#include "PublicVehicleReplies.h"

#include <QPointer>

#include "MapView.h"

// The callout shown above a selected public-vehicle pin; it carries the pin's vehicle.
class PublicVehicleCalloutAnnotation : public MapAnnotation
{
    Q_OBJECT
public:
    explicit PublicVehicleCalloutAnnotation(QObject *parent = nullptr) : MapAnnotation(parent) {}

    const PublicVehicle &publicVehicle() const { return m_publicVehicle; }
    void setPublicVehicle(const PublicVehicle &vehicle) { m_publicVehicle = vehicle; }

private:
    PublicVehicle m_publicVehicle;
};

// The pin of another user's shared vehicle (GCJ-02), drawn by PublicVehicleAnnotationView with
// the icon of its service type, turned to its heading and labelled with its alias or plate.
class PublicVehicleAnnotation : public MapAnnotation
{
    Q_OBJECT
public:
    // A pin of `mapView` (not owned), turned to 0.
    explicit PublicVehicleAnnotation(MapView *mapView, QObject *parent = nullptr);

    const PublicVehicle &publicVehicle() const { return m_publicVehicle; }
    // Stores the vehicle and moves the pin to its position when both coordinates are given. When
    // the map already shows a PublicVehicleAnnotationView for the pin, the view is refreshed and,
    // unless the service type is "204", its icon turns in 0.3 s from the last angle to the heading.
    void setPublicVehicle(const PublicVehicle &vehicle);

    // 1 shows the plain car whatever the service type.
    int imageType() const { return m_imageType; }
    void setImageType(int type) { m_imageType = type; }
    PublicVehicleCalloutAnnotation *calloutAnnotation() const { return m_calloutAnnotation; }
    void setCalloutAnnotation(PublicVehicleCalloutAnnotation *callout) { m_calloutAnnotation = callout; }
    MapView *mapView() const { return m_mapView; }
    // The icon's angle for a heading in degrees (text): 90 gives π/2, 270 gives -π/2.
    static float angleForDirection(const QString &direction);
    // The angle (radians) the icon was last turned to.
    float lastDirection() const { return m_lastDirection; }

private:
    PublicVehicle m_publicVehicle;
    QPointer<MapView> m_mapView;
    QPointer<PublicVehicleCalloutAnnotation> m_calloutAnnotation;
    int m_imageType = 0;
    float m_lastDirection = 0;
};
