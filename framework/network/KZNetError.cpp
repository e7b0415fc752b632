/*
 * Builds the error values for failed HTTP exchanges and decodes reply bodies. Each error combines
 * a text for the user, a numeric code and a map of details. The decodeReply() overload for raw
 * bytes judges only the JSON, while the one for a transfer calls it and then also requires a 2xx
 * status.
 */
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

QString replyTooLargeText()
{
    return QStringLiteral("服务器返回数据过大");
}

KZError notJson(const QByteArray &body, const QJsonParseError &parseError)
{
    QVariantMap info;
    info.insert(QStringLiteral("error"), parseError.errorString());
    info.insert(QStringLiteral("offset"), parseError.offset);
    // Stateless makes a multi-byte character cut off at the end of the body count as an error
    // instead of being held back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() is meaningful only after
    // this line.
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
    // User info and query are stripped, which keeps credentials and parameters in the address out
    // of the error details.
    info.insert(QStringLiteral("url"), transfer.url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    if (transfer.isReplyTooLarge())
        return KZError(replyTooLargeText(), ReplyTooLarge, info);
    return KZError(networkFailureText(), NetworkFailure, info);
}

QJsonValue decodeReply(const QByteArray &body, KZError *error)
{
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || doc.isNull()) {
        // A null document without a parse error would otherwise be described as "no error
        // occurred".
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

bool isSuccessStatus(int status)
{
    // Both ends count: 200 and 299 pass, while 199, 300 and a status of 0 do not.
    return status >= 200 && status <= 299;
}

KZError httpStatus(const HttpTransfer &transfer)
{
    QVariantMap info;
    info.insert(QStringLiteral("statusCode"), transfer.statusCode());
    info.insert(QStringLiteral("url"), transfer.url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    return KZError(networkFailureText(), HttpStatus, info);
}

QJsonValue decodeReply(const HttpTransfer &transfer, KZError *error)
{
    KZError decodeError;
    const QJsonValue reply = decodeReply(transfer.responseData(), &decodeError);
    // The JSON error takes precedence: an HTML page sent with a 502 is reported as 2448, not 2453.
    if (decodeError.isNull() && !isSuccessStatus(transfer.statusCode()))
        decodeError = httpStatus(transfer);
    if (error)
        *error = decodeError;
    // A reply that decoded well is still withheld when its status made it a failure.
    return decodeError.isNull() ? reply : QJsonValue(QJsonValue::Undefined);
}

} // namespace KZNetError
