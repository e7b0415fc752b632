#pragma once

#include "KZError.h"

#include <QJsonValue>
#include <QString>

// The one success rule for API replies, shared by the screen base, the block request manager and
// the application delegate: a reply succeeds only when it is a JSON object whose `result` is the
// number 0 or a text that reads as the integer 0 ("0", " 0", "+0"). Anything else (no `result`,
// null, "", "ok", 0.5, an array) is a failure, reported as error 2450.
class KZReplyRule
{
public:
    enum class Message {
        NoteFirst,      // `note`, else `resultNote`, else "数据协议错误"
        ResultNoteOnly, // `resultNote`, else "数据协议错误" (the application delegate)
    };

    static bool isSuccess(const QJsonValue &reply);
    static QString failureMessage(const QJsonValue &reply, Message rule = Message::NoteFirst);
    // Error 2450 whose domain is failureMessage() and whose user-info is the reply (when an object).
    static KZError failureError(const QJsonValue &reply, Message rule = Message::NoteFirst);
};
