#include "PublicVehicleAnnotation.h"

#include "MapView.h"
#include "PublicVehicleAnnotationView.h"
#include "VehicleAnnotation.h"

#include <numbers>

PublicVehicleAnnotation::PublicVehicleAnnotation(MapView *mapView, QObject *parent)
    : MapAnnotation(parent), m_mapView(mapView)
{
}

float PublicVehicleAnnotation::angleForDirection(const QString &direction)
{
    // The whole degrees over 180 in single precision, times π; compared with π in double
    // precision, so that 180° (just above π as a float) turns to -π.
    const float angle = float(double(float(int(direction.toDouble())) / 180.0f) * std::numbers::pi);
    if (double(angle) > std::numbers::pi)
        return float(double(angle) - 2 * std::numbers::pi);
    return angle;
}

void PublicVehicleAnnotation::setPublicVehicle(const PublicVehicle &vehicle)
{
    m_publicVehicle = vehicle;
    if (!vehicle.latitude.isEmpty() && !vehicle.longitude.isEmpty())
        setCoordinate(MapCoordinate(vehicle.latitude.toDouble(), vehicle.longitude.toDouble()));

    auto *view = m_mapView ? qobject_cast<PublicVehicleAnnotationView *>(m_mapView->viewForAnnotation(this)) : nullptr;
    if (!view)
        return;
    view->setAnnotation(this);
    if (vehicle.serviceType == QLatin1String("204"))
        return;
    const float target = angleForDirection(vehicle.direction);
    VehicleAnnotation::turnPicture(view->imageView(), m_lastDirection, target);
    m_lastDirection = target;
}
