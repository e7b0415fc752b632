#pragma once

#include "PositionSource.h"

#include <QPointer>
#include <optional>

class ClockTimer;

// Desktop position: a fixed point, an NMEA replay or the machine's positioning, chosen by the
// settings of the [location] group when updates start. The replay and the machine's source come
// from the positioning plugin, opened when one of them first starts.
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

private:
    void request(Authorization wanted);
    void deliver(const GeoPosition &position);
    void fail(const KZError &error);
    // Stops whatever runs, without reporting it.
    void halt();
    void deliverFixed();

    std::optional<Authorization> m_granted; // answer to a request made in this run
    bool m_updating = false;
    GeoPosition m_last;
    ClockTimer *m_fixedTimer = nullptr;
    QPointer<QObject> m_running; // the plugin's source while it runs
};
