#pragma once

#include <QJsonObject>
#include <QString>

// The framework's request builder: wraps a command and its parameters into a request envelope.
// The app's NetProtocolDict declares the same three operations with its own envelope (auth block,
// device block); these are the framework's versions. An empty object means "no request".
class BaseNetProtocolDict
{
public:
    // {"cmd": cmd, "params": params}; no request when `cmd` is empty or only white space.
    static QJsonObject packageDataWithCmdWithDictionary(const QString &cmd, const QJsonObject &params);
    // The framework's start-up request: params `appName` and `mapType` "google".
    static QJsonObject init();
    // `signin` with params `userName` and `password`.
    static QJsonObject loginUserNamePassword(const QString &userName, const QString &password);

    static QString startupCommand();

protected:
    BaseNetProtocolDict() = default;
};
