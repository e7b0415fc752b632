#pragma once

#include "AudioSession.h"
#include "ProximitySensor.h"

#include <QList>
#include <QStringList>

// A sensor the test moves: setNear() tells while monitoring is on.
class FakeProximitySensor : public ProximitySensor
{
    Q_OBJECT
public:
    FakeProximitySensor() { ProximitySensor::setInstance(this); }
    ~FakeProximitySensor() override { ProximitySensor::setInstance(nullptr); }

    void setMonitoringEnabled(bool enabled) override;
    bool isMonitoringEnabled() const override { return monitoring; }
    bool isNear() const override { return monitoring && near; }
    void setNear(bool isNear);

    bool monitoring = false;
    bool near = false;
    QList<bool> monitoringCalls;
};

// Records the session's requests ("category:Playback", "active:true", …) and grants them unless
// `refuse` is set.
class FakeAudioSession : public AudioSession
{
    Q_OBJECT
public:
    FakeAudioSession() { AudioSession::setInstance(this); }
    ~FakeAudioSession() override { AudioSession::setInstance(nullptr); }

    Category category() const override { return current; }
    bool setCategory(Category category) override;
    bool isActive() const override { return active; }
    bool setActive(bool isActive) override;

    bool refuse = false;
    Category current = Category::Playback;
    bool active = false;
    QStringList calls;
};
