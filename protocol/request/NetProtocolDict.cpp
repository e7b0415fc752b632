/*
 * Builds the JSON envelopes for start-up and sign-in. Each builder extends the parameters from
 * deviceBlock() and passes them to packageDataWithCmdWithDictionary(), which has the base class
 * form the envelope and then adds auth. Session and device values come from
 * RequestContext::current() on every call, so the intended context must be installed before a
 * builder runs.
 */
#include "NetProtocolDict.h"

#include "BuilderRegistry.h"
#include "RequestContext.h"

QJsonObject NetProtocolDict::packageDataWithCmdWithDictionary(const QString &cmd, const QJsonObject &params)
{
    QJsonObject result = BaseNetProtocolDict::packageDataWithCmdWithDictionary(cmd, params);
    // Inserting auth into an empty result would make it non-empty, and callers could no longer
    // recognise "no request".
    if (result.isEmpty())
        return result;
    const RequestContext &context = RequestContext::current();
    RequestParams auth;
    auth.set(QStringLiteral("userName"), context.userName());
    auth.set(QStringLiteral("password"), context.password());
    auth.set(QStringLiteral("mapType"), mapType());
    auth.set(QStringLiteral("appName"), context.appName());
    result.insert(QStringLiteral("auth"), auth.object());
    return result;
}

QJsonObject NetProtocolDict::bareEnvelope(const QString &cmd, const QJsonObject &params)
{
    // The qualified call bypasses this class's version, which would add auth.
    return BaseNetProtocolDict::packageDataWithCmdWithDictionary(cmd, params);
}

RequestParams NetProtocolDict::deviceBlock()
{
    const RequestContext &context = RequestContext::current();
    RequestParams params;
    params.set(QStringLiteral("mapType"), mapType())
        .set(QStringLiteral("ua"), context.deviceModel())
        .set(QStringLiteral("sdk"), context.osVersion())
        .set(QStringLiteral("imei"), context.deviceId())
        .set(QStringLiteral("imsi"), QStringLiteral(""))
        .set(QStringLiteral("appVersion"), context.appVersion())
        .set(QStringLiteral("productVersion"), productVersion())
        .set(QStringLiteral("platform"), platform());
    return params;
}

QJsonObject NetProtocolDict::init()
{
    RequestParams params = deviceBlock();
    // appName goes out twice: here in params and again in auth.
    params.set(QStringLiteral("appName"), RequestContext::current().appName())
        .set(QStringLiteral("platformType"), platformType());
    return packageDataWithCmdWithDictionary(QStringLiteral("init"), params.object());
}

QJsonObject NetProtocolDict::loginUserNamePassword(const QString &userName, const QString &password)
{
    RequestParams params = deviceBlock();
    // With session A open, signing in B gives params.userName B but auth.userName A.
    params.set(QStringLiteral("userName"), userName).set(QStringLiteral("password"), password);
    // A login while a session is open (adding an account) is sent in that session's name.
    return packageDataWithCmdWithDictionary(QStringLiteral("signin"), params.object());
}

// The macro wraps the call in a lambda, so init() runs when the catalogue invokes it, not during
// static initialisation.
VELMOR_REGISTER_BUILDER(init, NetProtocolDict::init())
VELMOR_REGISTER_BUILDER(loginUserNamePassword,
                        NetProtocolDict::loginUserNamePassword(QStringLiteral("13900000002"), QStringLiteral("new-pass")))
