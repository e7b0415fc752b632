#pragma once

#include "PlatformTypes.h"

#include <QObject>

// One fix of the phone's position (WGS-84, as the phone's receiver reports it).
struct GeoPosition
{
    GeoCoordinate coordinate;
    double altitude = 0;
    double horizontalAccuracy = -1; // metres; negative when unknown
    double speed = -1;              // m/s; negative when unknown
    double course = -1;             // degrees from north; negative when unknown
    QDateTime timestamp;

    bool isValid() const { return timestamp.isValid() && coordinate.isValid(); }
};
Q_DECLARE_METATYPE(GeoPosition)

// The phone's position and the user's location authorisation.
//
// Desktop: the source named by the setting location/source ("fixed": location/latitude and
// location/longitude; "nmea": replay of the file location/nmeaFile; "system": the machine's own
// positioning), the authorisation from location/authorization ("notDetermined", "restricted",
// "denied", "always", "whenInUse").
class PositionSource : public QObject
{
    Q_OBJECT
public:
    // Values as the phone platform numbers them.
    enum Authorization { NotDetermined = 0, Restricted = 1, Denied = 2, AuthorizedAlways = 3, AuthorizedWhenInUse = 4 };
    Q_ENUM(Authorization)

    using QObject::QObject;

    static PositionSource &instance();
    // Installs a service (not owned; tests install fakes); nullptr restores the desktop one.
    static void setInstance(PositionSource *source);

    virtual Authorization authorizationStatus() const = 0;
    virtual void requestWhenInUseAuthorization() = 0;
    virtual void requestAlwaysAuthorization() = 0;
    // Whether location services are switched on for the whole device.
    virtual bool locationServicesEnabled() const = 0;

    // Continuous updates: positionUpdated for every fix until stopUpdatingLocation().
    virtual void startUpdatingLocation() = 0;
    virtual void stopUpdatingLocation() = 0;
    virtual bool isUpdating() const = 0;
    virtual GeoPosition lastKnownPosition() const = 0;

    static Authorization authorizationFromText(const QString &text, Authorization fallback = NotDetermined);
    static QString authorizationText(Authorization status);

signals:
    void positionUpdated(const GeoPosition &position);
    // Updates failed (no source, not authorised); updates stop.
    void updateFailed(const KZError &error);
    // Running updates were stopped by stopUpdatingLocation() (a failure reports updateFailed only).
    void updatesStopped();
    void authorizationChanged(PositionSource::Authorization status);
};
