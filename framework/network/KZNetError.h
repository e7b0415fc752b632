#pragma once

#include "KZError.h"

#include <QByteArray>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>

class HttpTransfer;

// The error values of the request road. The domain is the text meant for the user.
namespace KZNetError {

constexpr int NotJson = 2448;         // the reply body is not JSON
constexpr int NetworkFailure = 2449;  // no connection, refused, time-out, unsupported address
constexpr int ResultNotZero = 2450;   // JSON, but not a success (see KZReplyRule)
constexpr int UploadUnreadable = 2451; // an upload whose file cannot be read or framed
constexpr int ReplyTooLarge = 2452;   // the reply body is above network/maxReplyBytes
constexpr int HttpStatus = 2453;      // a reply with an HTTP status outside 2xx taken as a failure

QString notJsonText();        // "服务器返回数据不是有效的Json格式"
QString networkFailureText(); // "网络不给力，请稍后再试。"
QString protocolErrorText();  // "数据协议错误"
QString replyTooLargeText();  // "服务器返回数据过大"

// 2448: user-info has the reader's details (`error`, `offset`) and `responseString`, the body as
// text, which is left out when the body is not valid UTF-8.
KZError notJson(const QByteArray &body, const QJsonParseError &parseError);
// 2449 (2452 for a reply refused for its size): user-info has the client's details
// (`errorCode`, `errorString`, `url`).
KZError networkFailure(const HttpTransfer &transfer);

// Whether an HTTP status is a success (2xx).
bool isSuccessStatus(int status);
// 2453 for a finished transfer whose status is outside 2xx: user-info has `statusCode` and `url`.
KZError httpStatus(const HttpTransfer &transfer);

// Decodes a reply body the way every reply is read: an object or an array at top level.
// On failure, `error` is set to the 2448 value and the result is undefined.
QJsonValue decodeReply(const QByteArray &body, KZError *error);
// The reply of a finished transfer for a receiver that has no rule of its own for a refusal (an
// upload): decodeReply of its body, and then the 2453 failure when the status is outside 2xx.
QJsonValue decodeReply(const HttpTransfer &transfer, KZError *error);

} // namespace KZNetError
