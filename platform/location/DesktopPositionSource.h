#pragma once

#include "PositionSource.h"

#include <QPointer>
#include <optional>

class ClockTimer;
class QFile;
class QGeoPositionInfo;
class QGeoPositionInfoSource;

// Desktop position: a fixed point, an NMEA replay or the machine's positioning (QtPositioning),
// chosen by the settings of the [location] group when updates start.
class DesktopPositionSource : public PositionSource
{
    Q_OBJECT
public:
    explicit DesktopPositionSource(QObject *parent = nullptr);
    ~DesktopPositionSource() override;

    Authorization authorizationStatus() const override;
    void requestWhenInUseAuthorization() override;
    void requestAlwaysAuthorization() override;
    bool locationServicesEnabled() const override;

    void startUpdatingLocation() override;
    void stopUpdatingLocation() override;
    bool isUpdating() const override { return m_updating; }
    GeoPosition lastKnownPosition() const override { return m_last; }

    static GeoPosition fromQt(const QGeoPositionInfo &info);

private:
    void request(Authorization wanted);
    void deliver(const GeoPosition &position);
    void fail(const KZError &error);
    void deliverFixed();

    std::optional<Authorization> m_granted; // answer to a request made in this run
    bool m_updating = false;
    GeoPosition m_last;
    ClockTimer *m_fixedTimer = nullptr;
    QPointer<QGeoPositionInfoSource> m_qtSource;
    QFile *m_nmeaFile = nullptr;
};
