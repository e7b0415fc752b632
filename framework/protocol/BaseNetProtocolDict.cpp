/*
 * Builds request envelopes as JSON objects: the start-up and sign-in builders only supply a
 * command name and parameters, and one shared method wraps them.
 */
#include "BaseNetProtocolDict.h"

#include <QCoreApplication>

QJsonObject BaseNetProtocolDict::packageDataWithCmdWithDictionary(const QString &cmd, const QJsonObject &params)
{
    // Trimming serves this test only; a command that passes is sent exactly as given, surrounding
    // spaces included.
    if (cmd.trimmed().isEmpty())
        return {};
    // For instance, the sign-in builder yields {"cmd": "signin", "params": {"userName": ...,
    // "password": ...}}.
    return QJsonObject{{QStringLiteral("cmd"), cmd}, {QStringLiteral("params"), params}};
}

QString BaseNetProtocolDict::startupCommand()
{
    return QStringLiteral("appInit");
}

QJsonObject BaseNetProtocolDict::init()
{
    return packageDataWithCmdWithDictionary(startupCommand(),
                                            {{QStringLiteral("appName"), QCoreApplication::applicationName()},
                                             {QStringLiteral("mapType"), QStringLiteral("google")}});
}

QJsonObject BaseNetProtocolDict::loginUserNamePassword(const QString &userName, const QString &password)
{
    return packageDataWithCmdWithDictionary(QStringLiteral("signin"),
                                            {{QStringLiteral("userName"), userName},
                                             {QStringLiteral("password"), password}});
}
