/*
 * Moves a vehicle's marker and keeps its picture, heading and callout in line with the latest
 * record. Data enters through setVehicle(), which stores the record, then sets the coordinate, and
 * that posts the move for the marker's view to act on. Picture, turn and callout follow only if
 * the map has a view for the marker. The angle last shown is kept between records, so that the
 * next turn starts where the previous one ended.
 */
#include "VehicleAnnotation.h"

#include "FenwoldImage.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "RealTrackReplies.h"
#include "Session.h"
#include "UserData.h"
#include "VehicleAnnotationView.h"

#include <QEasingCurve>
#include <numbers>

namespace {
constexpr int kTurnMs = 300;

// The standard ease-in-ease-out timing: a cubic Bézier through (0.42, 0) and (0.58, 1).
QEasingCurve easeInEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The third point, (1, 1), is the end of the curve; QEasingCurve needs a spline that ends
    // there.
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}
} // namespace

VehicleAnnotation::VehicleAnnotation(MapView *mapView, QObject *parent)
    : MapAnnotation(parent), m_mapView(mapView)
{
}

void VehicleAnnotation::setCoordinate(MapCoordinate coordinate)
{
    // The coordinate is stored before the post, because observers such as
    // VehicleAnnotationView::didMoveAnnotation() read it back from the marker.
    MapAnnotation::setCoordinate(coordinate);
    NotificationCenter::defaultCenter().post(QString(NotificationName::vehicle_annotation_moved), this);
}

float VehicleAnnotation::angleForDirection(float direction)
{
    // Single precision, as the angle is kept: 180° stays π rather than tipping over to -π.
    constexpr float pi = std::numbers::pi_v<float>;
    float angle = float(double(direction / 180.0f) * std::numbers::pi);
    // One full turn is taken off, which is enough for headings from 0 to 360: 350° becomes about
    // 6.11, then -0.17.
    if (angle > pi)
        angle -= 2 * pi;
    return angle;
}

void VehicleAnnotation::turnPicture(ImageView *picture, float from, float to)
{
    // Sets the starting angle first, so the animation does not depend on how the picture stood
    // before.
    picture->setRotation(from);
    picture->rotate(to, kTurnMs, easeInEaseOut());
}

QString VehicleAnnotation::imageNameForVehicle(const Vehicle &vehicle)
{
    // A position is missing only if both values are 0; a single 0 is a valid place on the equator
    // or the prime meridian.
    if ((vehicle.longitude == 0 && vehicle.latitude == 0) || vehicle.existsContract == 0)
        return QString();
    const UserDataPtr session = Session::current();
    const VehiclePtr current = session ? session->curSelectedVechile() : nullptr;
    if (current && current->onlineStatus == 0)
        return QStringLiteral("bsk_common_map_car_disable");
    return QStringLiteral("bsk_common_map_car");
}

void VehicleAnnotation::setVehicle(const std::shared_ptr<RealTrackObj> &vehicle)
{
    if (vehicle) {
        vehicle->speed = vehicle->posSpeed;
        vehicle->direction = vehicle->posDirection;
    }
    // The conversion to VehiclePtr selects the other overload; passing the argument as it is would
    // call this one again. A null record goes through too and clears the stored one.
    setVehicle(VehiclePtr(vehicle));
}

void VehicleAnnotation::setVehicle(VehiclePtr vehicle)
{
    m_vehicle = std::move(vehicle);
    // A null record leaves the marker's position, picture and angle as they were.
    if (!m_vehicle)
        return;
    const Vehicle &record = *m_vehicle;
    setCoordinate(MapCoordinate(double(record.latitude), double(record.longitude)));

    MapAnnotationView *view = m_mapView ? m_mapView->viewForAnnotation(this) : nullptr;
    // Without a view m_lastDirection stays unchanged too, since no picture was turned.
    if (!view)
        return;
    const QString image = imageNameForVehicle(record);
    view->setImage(image.isEmpty() ? QPixmap() : Fenwold::Image::pixmapNamed(image));

    if (auto *vehicleView = qobject_cast<VehicleAnnotationView *>(view)) {
        const float target = angleForDirection(record.direction);
        turnPicture(vehicleView->imageView(), m_lastDirection, target);
        m_lastDirection = target;
    }

    if (m_calloutAnnotation)
        m_calloutAnnotation->setCoordinate(coordinate());
}

MYVehicleCalloutAnnotation::MYVehicleCalloutAnnotation(QObject *parent)
    : MapAnnotation(parent)
{
}

MYVehicleCalloutAnnotation::MYVehicleCalloutAnnotation(MapCoordinate coordinate, VehiclePtr vehicle, QObject *parent)
    : MapAnnotation(coordinate, QString(), QString(), parent), m_vehicle(std::move(vehicle))
{
}
