#pragma once

#include "NamedRegistry.h"
#include "RequestContext.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <functional>

// Every request builder registers one call with fixed arguments under its name, so tools
// (protodump) and the envelope tests can run the whole catalogue under fixed sessions.
//
//     VELMOR_REGISTER_BUILDER(getMsgRemind, NetProtocolDict::getMsgRemind(QStringLiteral("V1")))
//
// once per builder, next to its definition.
class BuilderRegistry
{
public:
    using Call = std::function<QJsonObject()>;
    using Pending = PendingRegistration<QJsonObject (*)()>;
    // VELMOR_REGISTER_BUILDER's registrations not yet taken over by instance().
    static inline Pending *pending = nullptr;

    struct Fixture
    {
        QString name;
        RequestContextValues values;
    };

    static BuilderRegistry &instance();

    bool add(const QString &builderName, Call call) { return m_calls.add(builderName, std::move(call)); }
    bool contains(const QString &builderName) const { return m_calls.contains(builderName); }
    QStringList builderNames() const { return m_calls.names(); }
    // Runs the builder's registered call under the context currently installed; an unknown name
    // gives an empty object and sets *known to false.
    QJsonObject run(const QString &builderName, bool *known = nullptr) const;

    // The sessions the catalogue is run under: "loggedOut" and "loggedIn" (with a current
    // vehicle and a push token), with fixed device values.
    static QList<Fixture> fixtures();

private:
    NamedRegistry<Call> m_calls;
};

#define VELMOR_BUILDER_CONCAT_(a, b) a##b
#define VELMOR_BUILDER_CONCAT(a, b) VELMOR_BUILDER_CONCAT_(a, b)
#define VELMOR_REGISTER_BUILDER(Name, ...)                                                                  \
    static BuilderRegistry::Pending VELMOR_BUILDER_CONCAT(velmorBuilderRegistered_, Name)(                   \
        #Name, [] { return QJsonObject(__VA_ARGS__); }, BuilderRegistry::pending);
