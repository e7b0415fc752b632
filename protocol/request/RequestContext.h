#pragma once

#include <QString>
#include <optional>

// What the request builders read about the caller: the logged-in session and this device.
//
// Session values are std::nullopt while nobody is logged in (or the session has no value); the
// builders then leave their keys out. An empty text is a value and is sent as "". The device
// values have defaults read from the settings and the system; the app session overrides the
// session values only.
//
// Builders read RequestContext::current() at the moment they run. The app session installs
// itself after a login and uninstalls itself when the session ends; tests and tools install a
// ValueRequestContext (RequestContext::Scope restores the previous one).
class RequestContext
{
public:
    virtual ~RequestContext() = default;

    // The session.
    virtual std::optional<QString> userName() const = 0;
    virtual std::optional<QString> password() const = 0;
    virtual std::optional<QString> userId() const = 0;
    virtual std::optional<QString> operatorCorpId() const = 0;
    virtual std::optional<QString> operatorDeptId() const = 0;
    // `authId` of the current vehicle: the dealer the vehicle belongs to.
    virtual std::optional<QString> currentVehicleAuthId() const = 0;
    // The push device token as text.
    virtual std::optional<QString> deviceToken() const = 0;

    // The device and the app. Defaults: settings app/name and app/version when set, else the
    // application's name and version; the kernel and processor for the model; the operating
    // system's version; the installation's global device identifier ("" when none).
    virtual QString appName() const;
    virtual QString appVersion() const;
    virtual QString deviceModel() const;
    virtual QString osVersion() const;
    virtual QString deviceId() const;

    // The installed context, else a logged-out one with the device defaults.
    static const RequestContext &current();
    // Not owned: the caller keeps it alive while installed. nullptr uninstalls.
    static void install(const RequestContext *context);
    static const RequestContext *installed();

    // Installs a context for the lifetime of the guard, then restores the one before.
    class Scope
    {
    public:
        explicit Scope(const RequestContext &context);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        const RequestContext *m_previous;
    };
};

// Plain values for every member of RequestContext.
struct RequestContextValues
{
    std::optional<QString> userName;
    std::optional<QString> password;
    std::optional<QString> userId;
    std::optional<QString> operatorCorpId;
    std::optional<QString> operatorDeptId;
    std::optional<QString> currentVehicleAuthId;
    std::optional<QString> deviceToken;
    QString appName;
    QString appVersion;
    QString deviceModel;
    QString osVersion;
    QString deviceId;
};

// A context that answers from fixed values (tests, tools).
class ValueRequestContext final : public RequestContext
{
public:
    explicit ValueRequestContext(RequestContextValues values = {}) : values(std::move(values)) {}

    std::optional<QString> userName() const override { return values.userName; }
    std::optional<QString> password() const override { return values.password; }
    std::optional<QString> userId() const override { return values.userId; }
    std::optional<QString> operatorCorpId() const override { return values.operatorCorpId; }
    std::optional<QString> operatorDeptId() const override { return values.operatorDeptId; }
    std::optional<QString> currentVehicleAuthId() const override { return values.currentVehicleAuthId; }
    std::optional<QString> deviceToken() const override { return values.deviceToken; }
    QString appName() const override { return values.appName; }
    QString appVersion() const override { return values.appVersion; }
    QString deviceModel() const override { return values.deviceModel; }
    QString osVersion() const override { return values.osVersion; }
    QString deviceId() const override { return values.deviceId; }

    RequestContextValues values;
};
