#pragma once

#include <QObject>

// The phone's proximity sensor (the ear near the screen), watched while monitoring is on.
class ProximitySensor : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    static ProximitySensor &instance();
    static void setInstance(ProximitySensor *sensor);

    virtual void setMonitoringEnabled(bool enabled) = 0;
    virtual bool isMonitoringEnabled() const = 0;
    // Whether something is near; false while monitoring is off.
    virtual bool isNear() const = 0;

signals:
    // While monitoring, each time the state changes.
    void nearChanged(bool near);
};

// The desktop has no sensor: monitoring is kept as asked, nothing is ever near.
class DesktopProximitySensor : public ProximitySensor
{
    Q_OBJECT
public:
    using ProximitySensor::ProximitySensor;

    void setMonitoringEnabled(bool enabled) override { m_monitoring = enabled; }
    bool isMonitoringEnabled() const override { return m_monitoring; }
    bool isNear() const override { return false; }

private:
    bool m_monitoring = false;
};
