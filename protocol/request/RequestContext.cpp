/*
 * Answers what request builders ask about the session and the device through one process-wide
 * pointer. current() returns the installed context or, when none is set, a logged-out fallback
 * whose session values are all absent, so callers get a usable reference either way. install() and
 * Scope only swap that pointer, which is neither owned nor locked here.
 */
#include "RequestContext.h"

#include "AppSettings.h"
#include "DeviceIdentifier.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace {

class LoggedOutContext final : public RequestContext
{
public:
    std::optional<QString> userName() const override { return std::nullopt; }
    std::optional<QString> password() const override { return std::nullopt; }
    std::optional<QString> userId() const override { return std::nullopt; }
    std::optional<QString> operatorCorpId() const override { return std::nullopt; }
    std::optional<QString> operatorDeptId() const override { return std::nullopt; }
    std::optional<QString> currentVehicleAuthId() const override { return std::nullopt; }
    std::optional<QString> deviceToken() const override { return std::nullopt; }
};

const RequestContext *g_installed = nullptr;

// The setting is trimmed before the test, so one made of spaces counts as unset and gives the
// fallback.
QString settingOr(const char *key, const QString &fallback)
{
    const QString value = AppSettings::instance().string(QLatin1StringView(key)).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString RequestContext::appName() const
{
    return settingOr("app/name", QCoreApplication::applicationName());
}

QString RequestContext::appVersion() const
{
    return settingOr("app/version", QCoreApplication::applicationVersion());
}

QString RequestContext::deviceModel() const
{
    return QStringLiteral("%1 %2").arg(QSysInfo::kernelType(), QSysInfo::currentCpuArchitecture());
}

QString RequestContext::osVersion() const
{
    return QSysInfo::productVersion();
}

QString RequestContext::deviceId() const
{
    return Fenwold::Device::uniqueGlobalDeviceIdentifier();
}

const RequestContext &RequestContext::current()
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid.
    static const LoggedOutContext loggedOut;
    return g_installed ? *g_installed : loggedOut;
}

void RequestContext::install(const RequestContext *context)
{
    g_installed = context;
}

const RequestContext *RequestContext::installed()
{
    return g_installed;
}

// The previous pointer is saved before the body overwrites it. Nested guards must end in reverse
// order, or an outdated context is put back.
RequestContext::Scope::Scope(const RequestContext &context) : m_previous(g_installed)
{
    g_installed = &context;
}

RequestContext::Scope::~Scope()
{
    g_installed = m_previous;
}
