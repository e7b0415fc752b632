#include "FakeMediaSession.h"

#include <QMetaEnum>

void FakeProximitySensor::setMonitoringEnabled(bool enabled)
{
    monitoringCalls << enabled;
    monitoring = enabled;
}

void FakeProximitySensor::setNear(bool isNear)
{
    const bool changed = near != isNear;
    near = isNear;
    // Calling setNear(true) twice signals once; with monitoring off, the new position is stored
    // silently.
    if (changed && monitoring)
        emit nearChanged(isNear);
}

bool FakeAudioSession::setCategory(Category category)
{
    calls << QStringLiteral("category:%1").arg(QString::fromLatin1(QMetaEnum::fromType<Category>().valueToKey(int(category))));
    if (refuse)
        return false;
    current = category;
    return true;
}

bool FakeAudioSession::setActive(bool isActive)
{
    calls << QStringLiteral("active:%1").arg(isActive ? QStringLiteral("true") : QStringLiteral("false"));
    if (refuse)
        return false;
    active = isActive;
    return true;
}
