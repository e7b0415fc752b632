/*
 * Runs request builders by name and supplies fixed context values, logged out and logged in, as
 * fixtures.
 */
#include "BuilderRegistry.h"

BuilderRegistry &BuilderRegistry::instance()
{
    static BuilderRegistry registry;
    // Stands outside the static's initialisation, so it runs on every call and not just the first.
    registry.m_calls.take(pending);
    return registry;
}

QJsonObject BuilderRegistry::run(const QString &builderName, bool *known) const
{
    const Call *call = m_calls.find(builderName);
    if (known)
        *known = call != nullptr;
    // An unknown name gives an empty object, which a builder could also return; only `known` tells
    // them apart.
    return call ? (*call)() : QJsonObject();
}

QList<BuilderRegistry::Fixture> BuilderRegistry::fixtures()
{
    RequestContextValues device;
    device.appName = QStringLiteral("velmor");
    device.appVersion = QStringLiteral("0.1.0");
    device.deviceModel = QStringLiteral("linux x86_64");
    device.osVersion = QStringLiteral("12");
    device.deviceId = QStringLiteral("5f0c3a9e-1d2b-4c6a-9e21-7b3d8f4a0c11");

    // Starts as a copy, so both fixtures share the device values and differ only in the session
    // ones.
    RequestContextValues session = device;
    session.userName = QStringLiteral("13800000001");
    session.password = QStringLiteral("fixture-pass");
    session.userId = QStringLiteral("U1001");
    session.operatorCorpId = QStringLiteral("C01");
    session.operatorDeptId = QStringLiteral("D01");
    session.currentVehicleAuthId = QStringLiteral("S4S01");
    session.deviceToken = QStringLiteral("a1b2c3d4e5f6");

    return {{QStringLiteral("loggedOut"), device}, {QStringLiteral("loggedIn"), session}};
}
