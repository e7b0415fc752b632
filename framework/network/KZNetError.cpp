#include "KZNetError.h"

#include "HttpClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace KZNetError {

QString notJsonText()
{
    return QStringLiteral("服务器返回数据不是有效的Json格式");
}

QString networkFailureText()
{
    return QStringLiteral("网络不给力，请稍后再试。");
}

QString protocolErrorText()
{
    return QStringLiteral("数据协议错误");
}

KZError notJson(const QByteArray &body, const QJsonParseError &parseError)
{
    QVariantMap info;
    info.insert(QStringLiteral("error"), parseError.errorString());
    info.insert(QStringLiteral("offset"), parseError.offset);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(body);
    if (!decoder.hasError())
        info.insert(QStringLiteral("responseString"), text);
    return KZError(notJsonText(), NotJson, info);
}

KZError networkFailure(const HttpTransfer &transfer)
{
    QVariantMap info;
    info.insert(QStringLiteral("errorCode"), int(transfer.error()));
    info.insert(QStringLiteral("errorString"), transfer.errorString());
    info.insert(QStringLiteral("url"), transfer.url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    return KZError(networkFailureText(), NetworkFailure, info);
}

QJsonValue decodeReply(const QByteArray &body, KZError *error)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || doc.isNull()) {
        if (parseError.error == QJsonParseError::NoError)
            parseError.error = QJsonParseError::IllegalValue;
        if (error)
            *error = notJson(body, parseError);
        return QJsonValue(QJsonValue::Undefined);
    }
    if (doc.isArray())
        return doc.array();
    return doc.object();
}

} // namespace KZNetError
